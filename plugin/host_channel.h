// The message channel to the host: request and reply blocks of the host
// callback and the senders every layer uses.  No dependency on the exports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TiXmlDocument;
class TiXmlNode;

constexpr uint32_t kModuleId = 3604480;  // 0x370000
constexpr const char* kModuleName = "ZevuzoZE";

// Message codes and classes.
constexpr uint32_t kCodeLog = 64;
constexpr uint32_t kCodeConfig = 256;  // announcement and configuration document
constexpr uint32_t kCodeStatus = 4;    // status document, drive-preparation record
constexpr uint32_t kCodeWatchdog = 32;
constexpr uint32_t kCodeRelease = 512;
constexpr uint32_t kClassDocument = 16777232;  // 0x1000010
constexpr uint32_t kClassWatchdog = 16777216;  // 0x1000000
constexpr uint32_t kClassRelease = 0;
constexpr uint32_t kClassArgDocument = 67108880;  // 0x4000010

// Log levels.
constexpr int kLogTrace = 0;  // formatted and dropped
constexpr int kLogInfo = 25;
constexpr int kLogWarning = 50;
constexpr int kLogError = 75;

struct HostRequest {
    uint32_t size;       // 184
    uint32_t version;    // 1
    uint32_t length;     // payload length without the terminating NUL
    const void* payload;
    uint32_t sender;     // module id
    uint32_t argument;
    uint32_t code;
    uint32_t msgClass;
    uint8_t reserved[152];
};

struct HostReply {
    uint32_t size;     // 12
    uint32_t version;  // 1
    int32_t error;
};

#if defined(__i386__)
static_assert(sizeof(HostRequest) == 184, "HostRequest layout");
static_assert(offsetof(HostRequest, length) == 0x08, "HostRequest layout");
static_assert(offsetof(HostRequest, payload) == 0x0C, "HostRequest layout");
static_assert(offsetof(HostRequest, sender) == 0x10, "HostRequest layout");
static_assert(offsetof(HostRequest, argument) == 0x14, "HostRequest layout");
static_assert(offsetof(HostRequest, code) == 0x18, "HostRequest layout");
static_assert(offsetof(HostRequest, msgClass) == 0x1C, "HostRequest layout");
static_assert(offsetof(HostRequest, reserved) == 0x20, "HostRequest layout");
#endif
static_assert(sizeof(HostReply) == 12, "HostReply layout");
static_assert(offsetof(HostReply, error) == 0x08, "HostReply layout");

extern "C" {
typedef int32_t (*HostCallback)(HostRequest* request, HostReply* reply);
}

// The process-wide host callback, stored by Load.
void SetHostCallback(HostCallback callback);
HostCallback GetHostCallback();

// Formats (printf) at most 509 characters and sends them as a log_msg
// document.  Level 0 is dropped.  Text from tools, files or the host must be
// an argument, never the format.
void SendHostLogMessage(uint32_t moduleId, HostCallback callback, int level, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Shorthand: this module's id and the stored callback.
void HostLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Prints the document compactly and sends it with the given code.
void SendXmlToHost(const TiXmlDocument& document, uint32_t code);

// Sends a document with code 4, class 0x4000010 and the given argument word.
void SendXmlToHostWithArgument(const TiXmlDocument& document, uint32_t argument);

// Hands a host buffer back (code 512).
void ReleaseHostBuffer(const void* buffer);

// Watchdog event (code 32) for the keep-alive loop.
void SendWatchdogEvent();

// The Modules/Module announcement, code 256.
void AnnounceModule();

// "%d.%d.%d.%d" of the build's version numbers.
std::string ModuleVersionText();

// The compact form that the host receives.
std::string PrintCompact(const TiXmlNode& node);
