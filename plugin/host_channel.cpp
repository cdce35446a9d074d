#include "plugin/host_channel.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <tinyxml.h>

#include "plugin/xml_util.h"

namespace {

std::atomic<HostCallback> g_callback{nullptr};

HostRequest MakeRequest(uint32_t sender, uint32_t code, uint32_t msgClass, const void* payload,
                        uint32_t length) {
    HostRequest request;
    std::memset(&request, 0, sizeof request);
    request.size = sizeof(HostRequest);
    request.version = 1;
    request.length = length;
    request.payload = payload;
    request.sender = sender;
    request.argument = 0;
    request.code = code;
    request.msgClass = msgClass;
    return request;
}

HostReply MakeReply() {
    HostReply reply;
    reply.size = sizeof(HostReply);
    reply.version = 1;
    reply.error = 0;
    return reply;
}

void SendText(HostCallback callback, uint32_t sender, uint32_t code, uint32_t msgClass,
              uint32_t argument, const std::string& text) {
    if (!callback) return;
    HostRequest request = MakeRequest(sender, code, msgClass, text.c_str(),
                                      static_cast<uint32_t>(text.size()));
    request.argument = argument;
    HostReply reply = MakeReply();
    callback(&request, &reply);
}

void VSendLog(uint32_t moduleId, HostCallback callback, int level, const char* format, va_list args) {
    char text[512];
    std::memset(text, 0, sizeof text);
    // At most 510 bytes with the NUL: 509 characters.
    std::vsnprintf(text, 510, format, args);
    if (level == kLogTrace) return;

    TiXmlDocument document;
    AddDeclaration(document);
    TiXmlElement* element = AddElement(document, "log_msg");
    element->SetAttribute("level", level);
    AddText(*element, text);
    SendText(callback, moduleId, kCodeLog, kClassDocument, 0, PrintCompact(document));
}

}  // namespace

void SetHostCallback(HostCallback callback) {
    g_callback.store(callback);
}

HostCallback GetHostCallback() {
    return g_callback.load();
}

std::string PrintCompact(const TiXmlNode& node) {
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    node.Accept(&printer);
    return printer.Str();
}

void SendHostLogMessage(uint32_t moduleId, HostCallback callback, int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    VSendLog(moduleId, callback, level, format, args);
    va_end(args);
}

void HostLog(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    VSendLog(kModuleId, GetHostCallback(), level, format, args);
    va_end(args);
}

void SendXmlToHost(const TiXmlDocument& document, uint32_t code) {
    SendText(GetHostCallback(), kModuleId, code, kClassDocument, 0, PrintCompact(document));
}

void SendXmlToHostWithArgument(const TiXmlDocument& document, uint32_t argument) {
    SendText(GetHostCallback(), kModuleId, kCodeStatus, kClassArgDocument, argument,
             PrintCompact(document));
}

void ReleaseHostBuffer(const void* buffer) {
    HostCallback callback = GetHostCallback();
    if (!callback) return;
    HostRequest request = MakeRequest(kModuleId, kCodeRelease, kClassRelease, buffer, 0);
    HostReply reply = MakeReply();
    int32_t result = callback(&request, &reply);
    if (result != 0 || reply.error != 0) {
        std::fprintf(stderr, "decref failed %d", static_cast<int>(reply.error));
    }
}

void SendWatchdogEvent() {
    HostCallback callback = GetHostCallback();
    if (!callback) return;
    HostRequest request = MakeRequest(kModuleId, kCodeWatchdog, kClassWatchdog, nullptr, 0);
    HostReply reply = MakeReply();
    int32_t result = callback(&request, &reply);
    if (result != 0 || reply.error != 0) {
        std::fprintf(stderr, "Halvex: watch dog event ret %d error %d", static_cast<int>(result),
                     static_cast<int>(reply.error));
    }
}

std::string ModuleVersionText() {
    char text[100];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", ZZ_VERSION_MAJOR, ZZ_VERSION_MINOR,
                  ZZ_VERSION_RELEASE, ZZ_VERSION_BUILD);
    return text;
}

void AnnounceModule() {
    TiXmlDocument document;
    AddDeclaration(document);
    TiXmlElement* root = AddElement(document, "Kivo");
    root->SetAttribute("Delta", 0);
    TiXmlElement* modules = AddElement(*root, "Modules");
    TiXmlElement* module = AddElement(*modules, "Module");
    module->SetAttribute("Name", kModuleName);
    module->SetAttribute("ID", static_cast<int>(kModuleId));
    module->SetAttribute("Version", ModuleVersionText());
    SendXmlToHost(document, kCodeConfig);
}
