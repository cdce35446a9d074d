// Helpers shared by the tests: a temporary working directory and a capture
// of everything the module sends through the host callback.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/host_channel.h"

// Creates a fresh directory under /tmp, makes it the working directory and
// restores the previous one (and removes the directory) at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Writes a file (relative to the directory unless absolute).
    void Write(const std::string& name, const std::string& content, int mode = 0644) const;
    std::string Read(const std::string& name) const;

private:
    std::string path_;
    std::string previous_;
};

struct CapturedMessage {
    uint32_t code = 0;
    uint32_t msgClass = 0;
    uint32_t sender = 0;
    uint32_t argument = 0;
    uint32_t length = 0;
    const void* payload = nullptr;
    std::string text;  // the payload as text (empty for events and releases)
};

// Installs a host callback that records every message; the previous callback
// comes back at the end.  One at a time.
class HostCapture {
public:
    HostCapture();
    ~HostCapture();
    HostCapture(const HostCapture&) = delete;
    HostCapture& operator=(const HostCapture&) = delete;

    std::vector<CapturedMessage> Messages() const;
    // Texts of the log messages (the log_msg element's text, unescaped) at the
    // given level, or at every level when level < 0.
    std::vector<std::string> Logs(int level = -1) const;
    // Payload texts of the documents with the given code.
    std::vector<std::string> Documents(uint32_t code) const;
    bool HasLog(const std::string& text, int level = -1) const;
    void Clear();
    // The callback's result and reply error for later calls.
    void SetResult(int32_t result, int32_t error);

private:
    static int32_t Callback(HostRequest* request, HostReply* reply);
    HostCallback previous_;
};

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
