/*
 * Runs three self-rearming timers and the handling of host events on one worker thread, so they
 * take turns. StartWorker launches the thread, Run arms the timers and serves the queue, and other
 * threads hand over work by posting to it. The timers count on the wall clock, so WatchClock, a
 * loop that blocks its caller, has them restarted when the clock goes back. Stop ends both loops
 * and joins the worker.
 */
#include "core/jobloop.h"

#include <exception>

#include <boost/bind/bind.hpp>
#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "exec/clock.h"
#include "plugin/host_channel.h"

namespace {
const char* const kTimerNames[3] = {"sensor job", "storage pass", "SMART refresh"};
}

WallClockTraits::time_type WallClockTraits::now() {
    static const boost::posix_time::ptime epoch(boost::gregorian::date(1970, 1, 1));
    return epoch + boost::posix_time::microseconds(WallClockMicros());
}

CJobLoop::CJobLoop(Timer a, Timer b, Timer c, EventHandler onEvent)
    : timers_{std::move(a), std::move(b), std::move(c)}, onEvent_(std::move(onEvent)) {
    // Keeps io_.run() from returning when no handler or wait is pending.
    work_ = std::make_unique<boost::asio::io_service::work>(io_);
    timerA_ = std::make_unique<WallTimer>(io_);
    timerB_ = std::make_unique<WallTimer>(io_);
    timerC_ = std::make_unique<WallTimer>(io_);
}

CJobLoop::~CJobLoop() {
    // A worker that still runs here was never stopped: detach rather than
    // block the host.
    if (worker_ && worker_->joinable()) worker_->detach();
    timerC_.reset();
    timerB_.reset();
    timerA_.reset();
    ReleasePendingEvents();
}

void CJobLoop::StartWorker() {
    worker_ = std::make_unique<boost::thread>([this] { Run(); });
}

void CJobLoop::Run() {
    for (int i = 0; i < 3; ++i) Arm(i);
    for (;;) {
        try {
            io_.run();
            return;
        } catch (const std::exception& e) {
            HostLog(kLogError, "Worker event loop failed: %s", e.what());
        } catch (...) {
            HostLog(kLogError, "Worker event loop failed: %s", "unknown exception");
        }
        // An exception leaves the queue intact, so run() is entered again for the remaining
        // handlers unless Stop was called.
        if (stopFlag_) return;
    }
}

void CJobLoop::Arm(int index) {
    WallTimer* timer = index == 0 ? timerA_.get() : index == 1 ? timerB_.get() : timerC_.get();
    // Without a period function the timer gets 1000 ms; a negative period becomes 0, due at once.
    long ms = timers_[index].periodMs ? timers_[index].periodMs() : 1000;
    if (ms < 0) ms = 0;
    // Setting the expiry also cancels a wait still pending, so the timer never has two.
    timer->expires_from_now(boost::posix_time::milliseconds(ms));
    timer->async_wait(boost::bind(&CJobLoop::OnTimer, this, index, boost::placeholders::_1));
}

void CJobLoop::RunGuarded(const char* what, const std::function<void()>& job) {
    try {
        if (job) job();
    } catch (const std::exception& e) {
        HostLog(kLogError, "The %s failed: %s", what, e.what());
    } catch (...) {
        HostLog(kLogError, "The %s failed: %s", what, "unknown exception");
    }
}

void CJobLoop::OnTimer(int index, const boost::system::error_code& error) {
    // A wait cancelled by RestartTimers ends here without rearming, because its replacement is
    // already set.
    if (error) return;
    RunGuarded(kTimerNames[index], timers_[index].job);
    if (stopFlag_) return;
    // Arming after the job counts the period from its end: 1000 ms with a 300 ms job gives starts
    // 1300 ms apart.
    Arm(index);
}

void CJobLoop::PostRestartTimers() {
    io_.post([this] { RestartTimers(); });
}

void CJobLoop::RestartTimers() {
    WallTimer* timers[3] = {timerA_.get(), timerB_.get(), timerC_.get()};
    for (int i = 0; i < 3; ++i) {
        timers[i]->cancel();
        Arm(i);
    }
}

bool CJobLoop::PostHostEvent(int32_t kind, const void* data, uint32_t length) {
    auto record = std::make_unique<HostEvent>(HostEvent{kind, length, data});
    const HostEvent* raw = record.get();
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        // Listed before the post so that the handler finds it; the list owns the record, and `raw`
        // serves only as a lookup key.
        pending_.push_back(std::move(record));
    }
    io_.post([this, raw] { OnHostEvent(raw); });
    return true;
}

void CJobLoop::OnHostEvent(const HostEvent* event) {
    std::unique_ptr<HostEvent> record;
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->get() == event) {
                record = std::move(*it);
                pending_.erase(it);
                break;
            }
        }
    }
    if (!record) return;
    RunGuarded("handling of a host document", [&] {
        if (onEvent_) onEvent_(*record);
    });
    // Reached even when the handler threw, since RunGuarded swallows the exception.
    ReleaseHostBuffer(record->data);
}

size_t CJobLoop::PendingEvents() const {
    std::lock_guard<std::mutex> lock(pendingMutex_);
    return pending_.size();
}

void CJobLoop::ReleasePendingEvents() {
    std::list<std::unique_ptr<HostEvent>> left;
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        left.swap(pending_);
    }
    for (const auto& record : left) ReleaseHostBuffer(record->data);
}

bool CJobLoop::WatchClock() {
    time_t last = WallClockSeconds();
    for (;;) {
        if (watcherSem_.wait(1000)) {
            watcherSem_.post();  // leave the count for any other watcher
            return true;
        }
        if (stopFlag_) return true;
        time_t now = WallClockSeconds();
        long d = static_cast<long>(now - last);
        // About 1 is normal after a one-second wait. With the clock set back 3600 s, a timer due
        // in 60 s would otherwise wait 3660 s.
        if (d <= 0) {
            PostRestartTimers();
            HostLog(kLogTrace, "Timers restarted after date/time change: %d", static_cast<int>(d));
        }
        last = now;
    }
}

void CJobLoop::Stop() {
    stopFlag_ = true;
    watcherSem_.post();
    io_.stop();
    // A thread cannot join itself, so a Stop called from a job skips this.
    if (worker_ && worker_->joinable() && worker_->get_id() != boost::this_thread::get_id()) {
        worker_->join();
    }
    // The timers belong to the worker until it has ended; their cancelled
    // waits are never run.
    boost::system::error_code ignored;
    timerA_->cancel(ignored);
    timerB_->cancel(ignored);
    timerC_->cancel(ignored);
}
