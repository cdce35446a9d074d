/*
 * The loop tests hand a CJobLoop three timers, each a job paired with a function giving its period
 * in milliseconds, and a host event handler that may be null. The usual path is to construct the
 * loop, call StartWorker, poll with WaitUntil until the worker has got far enough, call Stop and
 * then judge the results. What the worker and the test thread share goes through atomics or the
 * mutex in Recorder. The last tests check a CThreadMan without starting its worker.
 */
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/jobloop.h"
#include "core/threadman.h"
#include "exec/clock.h"
#include "tests/support/test_util.h"

namespace {

using Clock = std::chrono::steady_clock;

// Records when each job starts and ends, on the worker thread.
struct Recorder {
    // Guards both vectors. Code that touches startsB directly has to lock it and must not call Add
    // or Log meanwhile, as std::mutex is not recursive.
    std::mutex mutex;
    std::vector<std::string> log;
    std::vector<Clock::time_point> startsB;
    void Add(const std::string& entry) {
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back(entry);
    }
    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> lock(mutex);
        return log;
    }
};

// Returns as soon as the condition holds, so a long timeout costs time only when a test fails. The
// deadline is on the steady clock, which a moved wall clock does not touch.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// Fills a timer slot that a test does not use: the job is empty and the period of 3600 * 1000 ms
// is an hour, far beyond the longest wait of 10 seconds.
CJobLoop::Timer Never() {
    return {[] {}, [] { return 3600L * 1000; }};
}

// The offset outlives a test, so it is set back to 0 even when an assertion leaves early. Tests
// declare the guard before the loop, which is therefore destroyed first.
class WallClockGuard {
public:
    ~WallClockGuard() { SetWallClockOffset(0); }
};

TEST(JobLoop, PeriodCountsFromTheEndOfTheJob) {
    Recorder recorder;
    std::atomic<int> runs{0};
    CJobLoop loop(Never(),
                  {[&] {
                       {
                           std::lock_guard<std::mutex> lock(recorder.mutex);
                           recorder.startsB.push_back(Clock::now());
                       }
                       std::this_thread::sleep_for(std::chrono::milliseconds(150));
                       ++runs;
                   },
                   [] { return 100L; }},
                  Never(), nullptr);
    loop.StartWorker();
    ASSERT_TRUE(WaitUntil([&] { return runs >= 3; }, 10000));
    loop.Stop();
    std::lock_guard<std::mutex> lock(recorder.mutex);
    for (size_t i = 1; i < recorder.startsB.size(); ++i) {
        auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(recorder.startsB[i] -
                                                                         recorder.startsB[i - 1]);
        // A run sleeps 150 ms and the period is 100 ms, so counting from the end puts the starts
        // 250 ms apart, while counting from the start would give about 150. The limit of 245
        // leaves 5 ms of slack.
        EXPECT_GE(gap.count(), 245) << "runs " << i - 1 << " and " << i;
    }
}

TEST(JobLoop, JobsAndHostEventsRunOneAtATimeInOrder) {
    Recorder recorder;
    std::atomic<int> active{0};
    std::atomic<bool> overlap{false};
    std::atomic<bool> inJob{false};
    // A second job entering while one is active makes the counter 2 and sets overlap, which is
    // never cleared, so a single collision fails the test.
    auto track = [&](const std::string& name, int ms) {
        if (++active > 1) overlap = true;
        recorder.Add(name + " start");
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        recorder.Add(name + " end");
        --active;
    };
    CJobLoop loop({[&] { track("A", 5); }, [] { return 20L; }},
                  {[&] {
                       // Set before the 200 ms of work, so the test thread can post both events
                       // while this pass is running.
                       inJob = true;
                       track("B", 200);
                       inJob = false;
                   },
                   [] { return 50L; }},
                  Never(),
                  [&](const HostEvent& event) {
                      track("event" + std::to_string(event.kind) + ":" +
                                std::string(static_cast<const char*>(event.data), event.length),
                            1);
                  });
    HostCapture host;
    static const char first[] = "one";
    static const char second[] = "two";
    loop.StartWorker();
    ASSERT_TRUE(WaitUntil([&] { return inJob.load(); }, 5000));
    loop.PostHostEvent(2, first, 3);
    loop.PostHostEvent(6, second, 3);
    ASSERT_TRUE(WaitUntil([&] { return loop.PendingEvents() == 0; }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return host.Messages().size() == 2; }, 5000));
    loop.Stop();

    EXPECT_FALSE(overlap.load());
    auto log = recorder.Log();
    // Gives the first position of an entry or -1. B may run more than once, so bEnd belongs to its
    // first pass, the one the events were posted in. An event missing from the log gives -1 and
    // fails the comparison with bEnd.
    auto index = [&](const std::string& entry) {
        for (size_t i = 0; i < log.size(); ++i) {
            if (log[i] == entry) return static_cast<long>(i);
        }
        return -1L;
    };
    long bEnd = index("B end");
    long e1 = index("event2:one start");
    long e2 = index("event6:two start");
    ASSERT_GE(bEnd, 0);
    EXPECT_GT(e1, bEnd) << "an update that arrives during a pass is handled after it";
    EXPECT_GT(e2, e1);
    auto messages = host.Messages();
    EXPECT_EQ(messages[0].code, 512u);
    EXPECT_EQ(messages[0].payload, first);
    EXPECT_EQ(messages[1].payload, second);
}

TEST(JobLoop, StopWaitsForTheJobInProgressAndNothingRunsAfter) {
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::atomic<int> runsAfterStop{0};
    std::atomic<bool> stopped{false};
    CJobLoop loop({[&] {
                       if (stopped) ++runsAfterStop;
                   },
                   [] { return 10L; }},
                  {[&] {
                       if (stopped) ++runsAfterStop;
                       started = true;
                       std::this_thread::sleep_for(std::chrono::milliseconds(300));
                       finished = true;
                   },
                   [] { return 10L; }},
                  Never(), nullptr);
    loop.StartWorker();
    ASSERT_TRUE(WaitUntil([&] { return started.load(); }, 5000));
    loop.Stop();
    // Raised only after Stop has returned: runs that Stop itself waits for are not counted, later
    // ones are.
    stopped = true;
    EXPECT_TRUE(finished.load()) << "Stop returned before the job ended";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(runsAfterStop.load(), 0);
}

TEST(JobLoop, EventsLeftInTheQueueAreHandedBackOnceAtDestruction) {
    HostCapture host;
    static const char a[] = "a";
    static const char b[] = "b";
    std::atomic<bool> inJob{false};
    std::atomic<int> handled{0};
    {
        // The inner scope destroys the loop while host still exists, since the destructor is what
        // hands the queued events back.
        CJobLoop loop({[&] {
                           inJob = true;
                           std::this_thread::sleep_for(std::chrono::milliseconds(200));
                       },
                       [] { return 0L; }},
                      Never(), Never(), [&](const HostEvent&) { ++handled; });
        loop.StartWorker();
        ASSERT_TRUE(WaitUntil([&] { return inJob.load(); }, 5000));
        // Posted while the 200 ms job runs, so Stop comes before the worker can take them: the
        // handler count stays 0 and both remain queued.
        loop.PostHostEvent(2, a, 1);
        loop.PostHostEvent(6, b, 1);
        loop.Stop();
        EXPECT_EQ(handled.load(), 0);
        EXPECT_EQ(loop.PendingEvents(), 2u);
        loop.PostHostEvent(2, a, 1);  // arriving during the stop
    }
    auto messages = host.Messages();
    // Two events left in the queue and the one posted after Stop make three; an event handed back
    // twice would make more.
    ASSERT_EQ(messages.size(), 3u);
    for (const auto& message : messages) EXPECT_EQ(message.code, 512u);
    EXPECT_EQ(messages[0].payload, a);
    EXPECT_EQ(messages[1].payload, b);
}

TEST(JobLoop, AFailingJobIsLoggedAndTheLoopGoesOn) {
    HostCapture host;
    std::atomic<int> runs{0};
    CJobLoop loop(Never(),
                  {[&] {
                       ++runs;
                       throw std::runtime_error("disk on fire");
                   },
                   [] { return 10L; }},
                  Never(), nullptr);
    loop.StartWorker();
    // A second run is possible only if the exception of the first was caught inside the loop.
    ASSERT_TRUE(WaitUntil([&] { return runs >= 2; }, 5000));
    loop.Stop();
    EXPECT_TRUE(host.HasLog("The storage pass failed: disk on fire", kLogError));
}

TEST(JobLoop, WallClockSetBackRestartsTheTimers) {
    WallClockGuard guard;
    std::atomic<int> runs{0};
    CJobLoop loop({[&] { ++runs; }, [] { return 1500L; }}, Never(), Never(), nullptr);
    loop.StartWorker();
    // WatchClock blocks until Stop and then returns true, so it needs its own thread, and Stop
    // must come before join.
    std::thread watcher([&] { EXPECT_TRUE(loop.WatchClock()); });
    // The timer still has about 1300 of its 1500 ms left after this, so the clock moves before the
    // first expiry.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Timer A now expires at a wall-clock point an hour ahead: only the
    // restart brings it back to its period.
    SetWallClockOffset(-3600);
    // EXPECT, not ASSERT: leaving the test here would destroy a joinable thread, which ends the
    // process.
    EXPECT_TRUE(WaitUntil([&] { return runs >= 1; }, 6000));
    loop.Stop();
    watcher.join();
}

TEST(JobLoop, WithoutAWatcherASetBackClockDelaysTheTimers) {
    WallClockGuard guard;
    std::atomic<int> runs{0};
    CJobLoop loop({[&] { ++runs; }, [] { return 300L; }}, Never(), Never(), nullptr);
    loop.StartWorker();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The pending expiry, some 250 ms away, now lies an hour further ahead on the wall clock, and
    // no watcher restarts the timers. The 1000 ms that follow would otherwise hold three runs.
    SetWallClockOffset(-3600);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(runs.load(), 0);
    loop.Stop();
}

TEST(JobLoop, WatcherReturnsWhenStopped) {
    CJobLoop loop(Never(), Never(), Never(), nullptr);
    loop.StartWorker();
    std::atomic<bool> returned{false};
    std::thread watcher([&] {
        EXPECT_TRUE(loop.WatchClock());
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());
    loop.Stop();
    watcher.join();
    EXPECT_TRUE(returned.load());
}

TEST(ThreadMan, TimerPeriodsComeFromTheSettings) {
    TempDir dir;
    HostCapture host;
    CThreadMan man;
    EXPECT_EQ(man.PeriodA(), 5000);
    EXPECT_EQ(man.PeriodB(), 60000);
    EXPECT_EQ(man.PeriodC(), 3600000);
    man.refreshIntervalMs = 1500;
    // The interval is cut to whole seconds: 1500 ms gives 1 second, so 1000 ms.
    EXPECT_EQ(man.PeriodB(), 1000);
    man.smartIntervalSec = 7200;
    EXPECT_EQ(man.PeriodC(), 7200000);
}

TEST(ThreadMan, EmptyHostDataIsNotQueued) {
    TempDir dir;
    HostCapture host;
    CThreadMan man;
    static const char text[] = "<Kivo/>";
    // A null pointer with a length and a pointer with length 0 are both dropped. No worker was
    // started, so a queued event would still be counted.
    man.PostConfigUpdate(nullptr, 7);
    man.PostStatusUpdate(text, 0);
    EXPECT_EQ(man.Loop().PendingEvents(), 0u);
    man.PostStatusUpdate(text, 7);
    EXPECT_EQ(man.Loop().PendingEvents(), 1u);
    man.Stop();
}

TEST(Halvex, DefaultsWithoutFiles) {
    TempDir dir;
    HostCapture host;
    CThreadMan man;
    EXPECT_FALSE(man.portIoAllowed);
    EXPECT_EQ(man.lastSensorRefresh, 0);
    EXPECT_TRUE(man.controllers.empty());
    EXPECT_TRUE(man.disks.empty());
    EXPECT_TRUE(man.hostDrives.empty());
    EXPECT_TRUE(man.ignoredDevices.empty());
    EXPECT_EQ(man.chip, nullptr);
    EXPECT_FALSE(man.statusSent);
    EXPECT_EQ(man.toolMask, 0u);
    EXPECT_FALSE(man.toolsProbed);
    EXPECT_EQ(man.refreshIntervalMs, 60000);
    EXPECT_EQ(man.smartIntervalSec, 3600);
    EXPECT_EQ(man.watchdogTimeout, 40);
    EXPECT_TRUE(man.watchdogEnabled);
    EXPECT_FALSE(man.watchdogRunning);
    EXPECT_TRUE(man.dailyReportDue);
    EXPECT_EQ(man.DailyLogTime, "1:00 AM");
    EXPECT_FALSE(man.chipPresent);
    EXPECT_TRUE(man.sensorsEnabled);
    EXPECT_FALSE(man.monitorInitialised);
    EXPECT_FALSE(man.sensorRefreshRequested);
    EXPECT_EQ(man.passThroughDevice, "");
    EXPECT_FALSE(man.SeenHotspare);
    EXPECT_TRUE(man.autoSpareSlots.empty());
    EXPECT_EQ(man.StorageRows, -1);
    EXPECT_EQ(man.StorageCols, -1);
    EXPECT_EQ(man.smartctlVersion, "");
    EXPECT_EQ(man.storcliVersion, "");
    EXPECT_EQ(man.twCliVersion, "");
    EXPECT_EQ(man.selfTestToolVersion, "");
    ASSERT_EQ(man.selfTestSchedules.size(), 2u);
    EXPECT_EQ(man.selfTestSchedules[0].Days, 0x7F);
    EXPECT_EQ(man.selfTestSchedules[0].Start, 3600);
    EXPECT_EQ(man.selfTestSchedules[1].Days, 0);
    EXPECT_EQ(man.selfTestSchedules[1].Start, 0);
    EXPECT_TRUE(host.Messages().empty()) << "construction sends nothing";
}

}  // namespace
