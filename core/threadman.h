// The object that Open creates: the main object plus the start sequence, the
// worker thread with its timers and host events, the clock watcher, the
// watchdog answer and the stop sequence.
#pragma once

#include <cstdint>

#include "core/halvex.h"
#include "core/jobloop.h"

class CThreadMan : public CHalvex {
public:
    CThreadMan();
    ~CThreadMan() override;

    // In the host's Open thread.  Throws when the start fails; the caller
    // then runs Stop.
    void Start();
    // In the host's Read thread; returns true when the stop sequence ends it.
    bool WatchClock();
    void PostConfigUpdate(const void* data, uint32_t length);
    void PostStatusUpdate(const void* data, uint32_t length);
    // In the host's Write thread.
    void OnWatchdogWrite();
    // In the host's Close thread, before the object is destroyed.
    void Stop();

    // Timer periods in milliseconds, read each time a timer is armed.
    long PeriodA() const { return 5000; }
    long PeriodB() const { return static_cast<long>(refreshIntervalMs / 1000) * 1000; }
    long PeriodC() const { return static_cast<long>(smartIntervalSec) * 1000; }

    CJobLoop& Loop() { return loop_; }

private:
    void OnHostEvent(const HostEvent& event);

    CJobLoop loop_;
    bool stopped_ = false;
};
