/*
 * Gives tests a working directory of their own and records what reaches the host callback. The
 * callback is a static function without an object, so its messages and the reply it gives are kept
 * in globals under one mutex. Logs and Documents filter a copy taken by Messages, and HasLog
 * searches the result of Logs. Since the state is shared, captures must not overlap, and each new
 * one starts by clearing it.
 */
#include "tests/support/test_util.h"
#include "tools/hostsim/log_text.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml.h>

namespace {

std::mutex g_mutex;
std::vector<CapturedMessage> g_messages;
int32_t g_result = 0;
int32_t g_error = 0;

}  // namespace

TempDir::TempDir() {
    char buffer[4096];
    // If this fails, previous_ stays empty and the destructor does not change the directory back.
    if (getcwd(buffer, sizeof buffer)) previous_ = buffer;
    char pattern[] = "/tmp/zztest.XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
}

TempDir::~TempDir() {
    // The old directory comes back first, so the process is not left standing in a folder that is
    // about to be deleted.
    if (!previous_.empty()) (void)chdir(previous_.c_str());
    // The error code keeps a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& content, int mode) const {
    std::string full = name.empty() || name[0] == '/' ? name : path_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    // The stream creates files with default permissions cut by the umask, so the mode is set
    // explicitly, for example 0755 for a script.
    chmod(full.c_str(), mode);
}

std::string TempDir::Read(const std::string& name) const {
    return ReadFile(name.empty() || name[0] == '/' ? name : path_ + "/" + name);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

HostCapture::HostCapture() : previous_(GetHostCallback()) {
    // List and reply are reset before the callback is installed, so nothing from an earlier
    // capture shows up and the first message already gets 0, 0.
    Clear();
    SetResult(0, 0);
    SetHostCallback(&HostCapture::Callback);
}

HostCapture::~HostCapture() {
    SetHostCallback(previous_);
}

int32_t HostCapture::Callback(HostRequest* request, HostReply* reply) {
    CapturedMessage message;
    message.code = request->code;
    message.msgClass = request->msgClass;
    message.sender = request->sender;
    message.argument = request->argument;
    message.length = request->length;
    message.payload = request->payload;
    // The bytes are copied during the call, because the payload pointer may not be valid later.
    // For a release only the pointer is recorded, to be compared and not read.
    if (request->code != kCodeRelease && request->payload && request->length) {
        message.text.assign(static_cast<const char*>(request->payload), request->length);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_messages.push_back(message);
    // Every message gets the same reply until SetResult changes it.
    reply->error = g_error;
    return g_result;
}

std::vector<CapturedMessage> HostCapture::Messages() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Returns a copy, so callers can loop over it without the lock while more messages arrive.
    return g_messages;
}

std::vector<std::string> HostCapture::Logs(int level) const {
    std::vector<std::string> result;
    for (const CapturedMessage& message : Messages()) {
        if (message.code != kCodeLog) continue;
        int messageLevel = -1;
        std::string text;
        // A log message that does not parse is skipped silently and shows up only in Messages or
        // Documents.
        if (!ParseLogMessage(message.text, messageLevel, text)) continue;
        if (level >= 0 && messageLevel != level) continue;
        result.push_back(text);
    }
    return result;
}

std::vector<std::string> HostCapture::Documents(uint32_t code) const {
    std::vector<std::string> result;
    for (const CapturedMessage& message : Messages()) {
        if (message.code == code) result.push_back(message.text);
    }
    return result;
}

bool HostCapture::HasLog(const std::string& text, int level) const {
    for (const std::string& log : Logs(level)) {
        // The whole text must be equal; a part of a message does not count.
        if (log == text) return true;
    }
    return false;
}

void HostCapture::Clear() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_messages.clear();
}

void HostCapture::SetResult(int32_t result, int32_t error) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_result = result;
    g_error = error;
}
