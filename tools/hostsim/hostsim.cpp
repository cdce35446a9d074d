#include "tools/hostsim/hostsim.h"
#include "tools/hostsim/log_text.h"

#include <cstdio>
#include <cstring>
#include <set>

#include <dlfcn.h>

#include <tinyxml.h>

namespace {

HostSim* g_sim = nullptr;
std::set<uintptr_t> g_released;  // guarded by the sim's mutex

uint32_t GetU32(const uint8_t* block, size_t offset) {
    uint32_t value;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

void PutU32(uint8_t* block, size_t offset, uint32_t value) {
    std::memcpy(block + offset, &value, sizeof value);
}

uintptr_t GetPtr(const uint8_t* block, size_t offset) {
    uintptr_t value = 0;
    std::memcpy(&value, block + offset, sizeof(void*));
    return value;
}

void PutPtr(uint8_t* block, size_t offset, const void* pointer) {
    std::memcpy(block + offset, &pointer, sizeof(void*));
}

// Blocks the host lays out for each call: larger than any field used.
struct Block {
    std::array<uint8_t, 256> bytes{};
    uint8_t* data() { return bytes.data(); }
};

}  // namespace

HostSim::HostSim() : HostSim(Options{}) {}

HostSim::HostSim(const Options& options) : options_(options), start_(std::chrono::steady_clock::now()) {
    g_sim = this;
    loadBlock_.fill(0xEE);
    answerThread_ = std::thread([this] { AnswerLoop(); });
}

HostSim::~HostSim() {
    if (open_) Close();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopAnswers_ = true;
    }
    changed_.notify_all();
    if (answerThread_.joinable()) answerThread_.join();
    Unload();
    if (g_sim == this) g_sim = nullptr;
}

HostSim::Export HostSim::Find(const char* name) const {
    if (!handle_) return nullptr;
    return reinterpret_cast<Export>(dlsym(handle_, name));
}

bool HostSim::Load(const std::string& modulePath, std::string& error) {
    handle_ = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = dlerror();
        error = reason ? reason : "dlopen failed";
        return false;
    }
    for (const char* name : {"Load", "Unload", "Open", "Close", "Read", "Write", "Seek", "IOCTL"}) {
        if (!Find(name)) {
            error = std::string("missing export ") + name;
            return false;
        }
    }
    Block in;
    PutPtr(in.data(), 0x0C, reinterpret_cast<const void*>(&HostSim::Callback));
    Call("Load", in.data(), loadBlock_.data());
    return true;
}

void HostSim::Unload() {
    if (!handle_) return;
    Block out;
    Call("Unload", nullptr, out.data());
    dlclose(handle_);
    handle_ = nullptr;
}

int32_t HostSim::Call(const char* name, void* in, void* out) {
    Export function = Find(name);
    return function ? function(in, out) : -1;
}

void HostSim::Open() {
    closed_ = false;
    readReturned_ = false;
    keepAliveReturned_ = false;
    readResult_ = -2;
    Block in, out;
    Call("Open", in.data(), out.data());
    open_ = true;
    readThread_ = std::thread([this] {
        Block readIn, readOut;
        readIn.bytes[0x0C] = 1;
        Call("Read", readIn.data(), readOut.data());
        readResult_ = static_cast<int32_t>(GetU32(readOut.data(), 0x10));
        readReturned_ = true;
    });
    keepAliveThread_ = std::thread([this] {
        Block ioIn, ioOut;
        PutU32(ioIn.data(), 0x08, 1);
        Call("IOCTL", ioIn.data(), ioOut.data());
        keepAliveReturned_ = true;
    });
}

void HostSim::Close() {
    Block in, out;
    Call("Close", in.data(), out.data());
    closed_ = true;
    open_ = false;
    if (readThread_.joinable()) readThread_.join();
    if (keepAliveThread_.joinable()) keepAliveThread_.join();
}

const char* HostSim::KeepBuffer(const std::string& xml) {
    auto buffer = std::make_unique<std::string>(xml);
    const char* data = buffer->c_str();
    std::lock_guard<std::mutex> lock(mutex_);
    g_released.erase(reinterpret_cast<uintptr_t>(data));
    buffers_[reinterpret_cast<uintptr_t>(data)] = std::move(buffer);
    return data;
}

void HostSim::SendConfigUpdate(const std::string& xml) {
    const char* data = KeepBuffer(xml);
    Block in, out;
    PutU32(in.data(), 0x08, 2);
    PutU32(in.data(), 0x14, static_cast<uint32_t>(xml.size()));
    PutPtr(in.data(), 0x18, data);
    Call("IOCTL", in.data(), out.data());
}

void HostSim::SendStatusUpdate(const std::string& xml, uint32_t sender, uint32_t code) {
    const char* data = KeepBuffer(xml);
    Block in, out;
    PutU32(in.data(), 0x10, static_cast<uint32_t>(xml.size()));
    PutPtr(in.data(), 0x14, data);
    PutU32(in.data(), 0x18, sender);
    PutU32(in.data(), 0x20, code);
    Call("Write", in.data(), out.data());
}

int32_t HostSim::Callback(void* request, void* reply) {
    HostSim* sim = g_sim;
    if (!sim) return 0;
    return sim->OnMessage(static_cast<const uint8_t*>(request), static_cast<uint8_t*>(reply));
}

int32_t HostSim::OnMessage(const uint8_t* request, uint8_t* reply) {
    HostMessage message;
    message.length = GetU32(request, 0x08);
    message.payload = GetPtr(request, 0x0C);
    message.sender = GetU32(request, 0x10);
    message.argument = GetU32(request, 0x14);
    message.code = GetU32(request, 0x18);
    message.msgClass = GetU32(request, 0x1C);
    message.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    message.afterClose = closed_;
    if (message.code != 512 && message.payload && message.length) {
        message.text.assign(reinterpret_cast<const char*>(message.payload), message.length);
    }

    std::vector<std::string> problems;
    if (GetU32(request, 0x00) != 184 || GetU32(request, 0x04) != 1) problems.push_back("bad request header");
    for (size_t i = 0x20; i < 184; ++i) {
        if (request[i] != 0) {
            problems.push_back("reserved request bytes not zero");
            break;
        }
    }
    if (GetU32(reply, 0x00) != 12 || GetU32(reply, 0x04) != 1 || GetU32(reply, 0x08) != 0) {
        problems.push_back("bad reply header");
    }
    if (message.afterClose) problems.push_back("message after Close returned: code " + std::to_string(message.code));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (message.code == 512) {
            auto it = buffers_.find(message.payload);
            if (it != buffers_.end()) {
                buffers_.erase(it);
                g_released.insert(message.payload);
            } else if (g_released.count(message.payload)) {
                problems.push_back("buffer handed back twice");
            } else {
                problems.push_back("unknown buffer handed back");
            }
        } else if (message.code == 32 && options_.answerWatchdog) {
            ++pendingAnswers_;
        }
        for (auto& problem : problems) problems_.push_back(problem);
        messages_.push_back(message);
    }
    changed_.notify_all();
    Echo(message);
    PutU32(reply, 0x08, 0);
    return 0;
}

void HostSim::AnswerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopAnswers_ || pendingAnswers_ > 0; });
        if (stopAnswers_) return;
        --pendingAnswers_;
        lock.unlock();
        if (!closed_ && handle_) {
            Block in, out;
            PutU32(in.data(), 0x18, kModuleId);
            PutU32(in.data(), 0x20, 32);
            Call("Write", in.data(), out.data());
            ++watchdogAnswers_;
        }
        lock.lock();
    }
}

void HostSim::Echo(const HostMessage& message) {
    if (!options_.echo) return;
    char head[128];
    std::snprintf(head, sizeof head, "[%9.3f] code %u class %u", message.seconds, message.code,
                  message.msgClass);
    std::string line = head;
    int level = 0;
    std::string text;
    if (message.code == 64 && ParseLog(message.text, level, text)) {
        line += " log level " + std::to_string(level) + ": " + text;
    } else if (message.code == 32) {
        line += " watchdog event";
    } else if (message.code == 512) {
        line += " buffer release";
    } else {
        line += options_.indent ? "\n" + Indent(message.text) : " " + message.text;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    *options_.echo << line << std::endl;
}

std::vector<HostMessage> HostSim::Messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

std::vector<std::string> HostSim::Documents(uint32_t code) const {
    std::vector<std::string> result;
    for (const HostMessage& message : Messages()) {
        if (message.code == code) result.push_back(message.text);
    }
    return result;
}

std::vector<std::string> HostSim::Logs(int level) const {
    std::vector<std::string> result;
    for (const HostMessage& message : Messages()) {
        int messageLevel = 0;
        std::string text;
        if (message.code == 64 && ParseLog(message.text, messageLevel, text) &&
            (level < 0 || level == messageLevel)) {
            result.push_back(text);
        }
    }
    return result;
}

bool HostSim::HasLog(const std::string& text, int level) const {
    for (const std::string& log : Logs(level)) {
        if (log == text) return true;
    }
    return false;
}

size_t HostSim::Count(uint32_t code) const {
    size_t count = 0;
    for (const HostMessage& message : Messages()) count += message.code == code;
    return count;
}

void HostSim::ClearMessages() {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
}

bool HostSim::WaitFor(const std::function<bool(const std::vector<HostMessage>&)>& predicate,
                      int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return predicate(messages_); });
}

bool HostSim::WaitForBuffersBack(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return buffers_.empty(); });
}

size_t HostSim::OutstandingBuffers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return buffers_.size();
}

std::vector<std::string> HostSim::Problems() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return problems_;
}

bool HostSim::ParseLog(const std::string& document, int& level, std::string& text) {
    return ParseLogMessage(document, level, text);
}

std::string HostSim::Indent(const std::string& document) {
    TiXmlDocument parsed;
    parsed.Parse(document.c_str());
    if (parsed.Error()) return document;
    TiXmlPrinter printer;
    printer.SetIndent("  ");
    parsed.Accept(&printer);
    return printer.Str();
}
