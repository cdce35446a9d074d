// The worker thread with its event loop: three periodic timers re-armed at
// the end of their jobs, a queue of host events, the clock watcher and the
// stop sequence.  The timers expire at points of the module's wall clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

#include <boost/asio/basic_deadline_timer.hpp>
#include <boost/asio/io_service.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/thread.hpp>

#include "core/timedsem.h"

// Time traits over the module's wall clock (UTC).
struct WallClockTraits {
    using time_type = boost::posix_time::ptime;
    using duration_type = boost::posix_time::time_duration;
    static time_type now();
    static time_type add(const time_type& t, const duration_type& d) { return t + d; }
    static duration_type subtract(const time_type& a, const time_type& b) { return a - b; }
    static bool less_than(const time_type& a, const time_type& b) { return a < b; }
    static boost::posix_time::time_duration to_posix_duration(const duration_type& d) { return d; }
};
using WallTimer = boost::asio::basic_deadline_timer<boost::posix_time::ptime, WallClockTraits>;

// One host document waiting for the worker.  The buffer stays the host's.
struct HostEvent {
    int32_t kind;  // 2 configuration update, 6 status update
    uint32_t length;
    const void* data;
};

class CJobLoop {
public:
    struct Timer {
        std::function<void()> job;
        std::function<long()> periodMs;  // read each time the timer is armed
    };
    using EventHandler = std::function<void(const HostEvent&)>;

    CJobLoop(Timer a, Timer b, Timer c, EventHandler onEvent);
    ~CJobLoop();
    CJobLoop(const CJobLoop&) = delete;
    CJobLoop& operator=(const CJobLoop&) = delete;

    // Creates the worker thread (arms the timers, runs the loop).
    void StartWorker();
    // Queues a host event; false when the loop no longer takes any.
    bool PostHostEvent(int32_t kind, const void* data, uint32_t length);
    // Re-arms the three timers from now (posted to the worker).
    void PostRestartTimers();
    // Runs in a host thread until the stop sequence ends it.
    bool WatchClock();
    // Stop flag, timers cancelled, watcher released, loop stopped, worker
    // joined.  The job in progress finishes first.
    void Stop();
    // Hands back the buffers of events that were never handled.
    void ReleasePendingEvents();

    bool Stopping() const { return stopFlag_.load(); }
    size_t PendingEvents() const;

private:
    void Run();
    void Arm(int index);
    void OnTimer(int index, const boost::system::error_code& error);
    void RestartTimers();
    void OnHostEvent(const HostEvent* event);
    void RunGuarded(const char* what, const std::function<void()>& job);

    Timer timers_[3];
    EventHandler onEvent_;
    std::atomic<bool> stopFlag_{false};
    std::unique_ptr<boost::thread> worker_;
    pt::timedsem watcherSem_{0};
    boost::asio::io_service io_;
    std::unique_ptr<boost::asio::io_service::work> work_;
    std::unique_ptr<WallTimer> timerA_, timerB_, timerC_;
    mutable std::mutex pendingMutex_;
    std::list<std::unique_ptr<HostEvent>> pending_;
};
