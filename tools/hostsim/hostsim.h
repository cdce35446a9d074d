// A stand-in for the host video-recording server: loads the module with
// dlopen, hands it a callback that records every message, parks one thread in
// Read (flag set) and one in IOCTL request 1, answers watchdog events with
// Write (sender 3604480, code 32) and sends documents as configuration or
// status updates.  Written from the host interface alone: the blocks are raw
// bytes at their documented offsets.  One HostSim at a time per process.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

struct HostMessage {
    uint32_t code = 0;
    uint32_t msgClass = 0;
    uint32_t sender = 0;
    uint32_t argument = 0;
    uint32_t length = 0;
    uintptr_t payload = 0;
    std::string text;  // payload text of documents and log messages
    double seconds = 0;  // since the HostSim was created
    bool afterClose = false;
};

class HostSim {
public:
    static constexpr uint32_t kModuleId = 3604480;

    struct Options {
        std::ostream* echo = nullptr;  // print every message here
        bool indent = false;           // print documents indented
        bool answerWatchdog = true;
    };

    HostSim();
    explicit HostSim(const Options& options);
    ~HostSim();
    HostSim(const HostSim&) = delete;
    HostSim& operator=(const HostSim&) = delete;

    // dlopen and Load; false with the reason when the module cannot be used.
    bool Load(const std::string& modulePath, std::string& error);
    // The output block Load filled (64 bytes, preset to 0xEE).
    const std::array<uint8_t, 64>& LoadBlock() const { return loadBlock_; }
    // Open, then park the Read and IOCTL 1 threads.
    void Open();
    // Close, then join the parked threads.
    void Close();
    // Unload and dlclose.
    void Unload();
    bool IsOpen() const { return open_; }

    // IOCTL request 2 with the text in a buffer kept until handed back.
    void SendConfigUpdate(const std::string& xml);
    // Write from another sender with the text in a kept buffer.
    void SendStatusUpdate(const std::string& xml, uint32_t sender = 1, uint32_t code = 4);

    // Raw access to an export (nullptr blocks allowed).
    int32_t Call(const char* name, void* in, void* out);

    std::vector<HostMessage> Messages() const;
    std::vector<std::string> Documents(uint32_t code) const;
    std::vector<std::string> Logs(int level = -1) const;
    bool HasLog(const std::string& text, int level = -1) const;
    size_t Count(uint32_t code) const;
    void ClearMessages();
    // Waits until the predicate over the messages holds (or the time-out).
    bool WaitFor(const std::function<bool(const std::vector<HostMessage>&)>& predicate,
                 int timeoutMs);

    // Host buffers not yet handed back, and what went wrong with releases
    // (a buffer handed back twice, an unknown pointer, a message after Close).
    size_t OutstandingBuffers() const;
    // Waits until every host buffer has been handed back (or the time-out).
    bool WaitForBuffersBack(int timeoutMs);
    std::vector<std::string> Problems() const;
    size_t WatchdogAnswers() const { return watchdogAnswers_; }
    // Results of the parked Read call: -2 while it runs.
    int32_t ReadResult() const { return readResult_; }
    bool ReadReturned() const { return readReturned_; }
    bool KeepAliveReturned() const { return keepAliveReturned_; }

    // The text of a log_msg document, unescaped; level through `level`.
    static bool ParseLog(const std::string& document, int& level, std::string& text);
    static std::string Indent(const std::string& document);

private:
    static int32_t Callback(void* request, void* reply);
    int32_t OnMessage(const uint8_t* request, uint8_t* reply);
    void Echo(const HostMessage& message);
    void AnswerLoop();
    // Copies the text into a host buffer kept until it is handed back.
    const char* KeepBuffer(const std::string& xml);
    using Export = int32_t (*)(void*, void*);
    Export Find(const char* name) const;

    Options options_;
    void* handle_ = nullptr;
    std::array<uint8_t, 64> loadBlock_{};
    bool open_ = false;
    std::thread readThread_;
    std::thread keepAliveThread_;
    std::thread answerThread_;
    std::atomic<int32_t> readResult_{-2};
    std::atomic<bool> readReturned_{false};
    std::atomic<bool> keepAliveReturned_{false};
    std::atomic<bool> closed_{false};
    std::atomic<size_t> watchdogAnswers_{0};

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<HostMessage> messages_;
    std::map<uintptr_t, std::unique_ptr<std::string>> buffers_;
    std::vector<std::string> problems_;
    int pendingAnswers_ = 0;
    bool stopAnswers_ = false;
    std::chrono::steady_clock::time_point start_;
};
