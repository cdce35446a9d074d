// The eight entry points the host calls.  Every export returns 0, reports
// through its output block and lets no exception out.
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>

#include "core/threadman.h"
#include "core/timedsem.h"
#include "plugin/blocks.h"
#include "plugin/host_channel.h"

// C linkage keeps the plain names, such as Load, in the symbol table, and default visibility
// exports them even in a build that hides symbols.
#define ZZ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Ends the watchdog keep-alive loop; lives as long as the library.
pt::timedsem g_closeSem(0);

// The open instance.  Host threads reach it only through InstanceRef, which
// counts them in before reading the pointer, so Close can clear the pointer
// and wait until every one has left before the object goes.
std::atomic<CThreadMan*> g_instance{nullptr};
std::atomic<int> g_users{0};

// Scope guard around one use of the instance. The pointer from get() may be null and must not
// outlive the guard.
class InstanceRef {
public:
    InstanceRef() {
        // Count first, load second, both sequentially consistent: either the load sees the null
        // stored by Close, or Close sees the count and waits.
        g_users.fetch_add(1);
        instance_ = g_instance.load();
    }
    ~InstanceRef() { g_users.fetch_sub(1); }
    InstanceRef(const InstanceRef&) = delete;
    InstanceRef& operator=(const InstanceRef&) = delete;
    CThreadMan* get() const { return instance_; }

private:
    CThreadMan* instance_;
};

// A thread that holds an InstanceRef must not call this, as it would wait for itself forever.
void WaitForUsersToLeave() {
    while (g_users.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Runs the body and turns an exception into a log line, so nothing is thrown into the host.
// Whatever the body did before the throw stays done.
template <typename F>
void Guarded(const char* what, F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        HostLog(kLogError, "%s failed: %s", what, e.what());
    } catch (...) {
        HostLog(kLogError, "%s failed: %s", what, "unknown exception");
    }
}

// Stop runs while host threads may still be inside the instance; the object goes only after the
// last one has left. A Stop that throws is logged and does not prevent the release.
void StopAndDestroy(std::unique_ptr<CThreadMan> instance) {
    if (!instance) return;
    Guarded("Stopping the module", [&] { instance->Stop(); });
    WaitForUsersToLeave();
    Guarded("Releasing the module", [&] { instance.reset(); });
}

// Occupies the host thread that sent IOCTL request 1 until Close posts the semaphore.
void KeepAliveLoop() {
    for (;;) {
        if (g_closeSem.wait(1000)) return;
        // Taken after the wait and dropped at the end of each round, so a sleeping loop does not
        // hold up Close.
        InstanceRef ref;
        CThreadMan* instance = ref.get();
        if (instance && instance->chipPresent && instance->watchdogEnabled &&
            instance->watchdogRunning) {
            SendWatchdogEvent();
        }
    }
}

}  // namespace

ZZ_EXPORT int32_t Load(void* in, void* out) {
    auto* input = static_cast<const LoadIn*>(in);
    auto* output = static_cast<LoadOut*>(out);
    if (input) SetHostCallback(input->callback);
    if (output) {
        output->moduleId = kModuleId;
        output->word0C = 0;
        output->word10 = 0;
        output->word14 = 0x3000010;
        output->word18 = 0;
        output->word1C = 0;
        output->word20 = 0x3000000;
        output->word24 = 0x1000000;
        output->word28 = 0;
        output->byte34 = 1;
        output->byte35 = 0;
        output->byte36 = 1;
        output->byte37 = 1;
        output->byte38 = 0;
        output->byte39 = 0;
        output->word3C = 0;
    }
    return 0;
}

ZZ_EXPORT int32_t Unload(void*, void* out) {
    if (out) static_cast<ResultOut*>(out)->result = 0;
    return 0;
}

// Returns 0 on failure too; a failed start shows only in the log and leaves g_instance null.
ZZ_EXPORT int32_t Open(void*, void*) {
    Guarded("Starting the module", [] {
        if (g_instance.load()) {
            HostLog(kLogWarning, "The module is already open");
            return;
        }
        // A close-semaphore post that no keep-alive loop took belongs to the
        // previous instance.
        g_closeSem.reset();
        // Declared outside the try so that the handler can stop a half-started instance. If the
        // constructor itself threw, it is still null and StopAndDestroy returns at once.
        std::unique_ptr<CThreadMan> instance;
        try {
            instance = std::make_unique<CThreadMan>();
            instance->Start();
        } catch (...) {
            StopAndDestroy(std::move(instance));
            throw;
        }
        // Published only after Start has returned, so other exports never see a half-started
        // instance. Ownership rests in the raw pointer until Close takes it back.
        g_instance.store(instance.release());
        AnnounceModule();
    });
    return 0;
}

ZZ_EXPORT int32_t Close(void*, void* out) {
    g_closeSem.post();
    // The exchange hands the pointer to one caller only; a second Close gets null and destroys
    // nothing.
    std::unique_ptr<CThreadMan> instance(g_instance.exchange(nullptr));
    StopAndDestroy(std::move(instance));
    if (out) static_cast<ResultOut*>(out)->result = 0;
    return 0;
}

ZZ_EXPORT int32_t Read(void* in, void* out) {
    auto* input = static_cast<const ReadIn*>(in);
    auto* output = static_cast<ReadOut*>(out);
    // The result stays -1 unless an instance is open and its WatchClock returns true.
    if (output) output->result = -1;
    if (!input || input->flag == 0) return 0;
    Guarded("The clock watcher", [&] {
        InstanceRef ref;
        if (ref.get() && ref.get()->WatchClock() && output) output->result = 0;
    });
    return 0;
}

ZZ_EXPORT int32_t Write(void* in, void* out) {
    auto* input = static_cast<const WriteIn*>(in);
    auto* output = static_cast<WriteOut*>(out);
    if (input && input->flag == 0) {
        Guarded("Handing over a host document", [&] {
            if (input->sender != kModuleId) {
                InstanceRef ref;
                if (ref.get()) ref.get()->PostStatusUpdate(input->data, input->length);
                if (output) output->handedOver = 1;
            } else if (input->code == kCodeWatchdog) {
                InstanceRef ref;
                if (ref.get()) ref.get()->OnWatchdogWrite();
            }
        });
    }
    if (output) output->result = 0;
    return 0;
}

ZZ_EXPORT int32_t Seek(void*, void* out) {
    if (out) static_cast<ResultOut*>(out)->result = -4;
    return 0;
}

// A null input or an unknown request leaves the output block untouched.
ZZ_EXPORT int32_t IOCTL(void* in, void* out) {
    auto* input = static_cast<const IoctlIn*>(in);
    auto* output = static_cast<IoctlOut*>(out);
    if (!input) return 0;
    if (input->request == 1) {
        Guarded("The watchdog keep-alive loop", [] { KeepAliveLoop(); });
        // Reached only once the loop has ended, so the host sees this result after Close.
        if (output) output->result = 0;
    } else if (input->request == 2) {
        Guarded("Handing over a configuration update", [&] {
            InstanceRef ref;
            if (ref.get()) ref.get()->PostConfigUpdate(input->data, input->length);
        });
        if (output) {
            output->result = 0;
            output->queued = 1;
        }
    }
    return 0;
}
