/*
 * Exercises a counting semaphore whose wait takes a limit in milliseconds and reports whether a
 * count was taken: zero polls, and -1 waits until a post arrives. Single-threaded cases balance
 * posts against waits, while the threaded ones check wake-ups and that no post is lost. The
 * deadline arithmetic is tested by itself, with fixed times instead of the clock.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "core/timedsem.h"

namespace {

using Clock = std::chrono::steady_clock;

long ElapsedMs(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(TimedSem, PostBeforeWaitIsTakenAtOnce) {
    pt::timedsem sem(0);
    sem.post();
    auto start = Clock::now();
    EXPECT_TRUE(sem.wait(60000));
    EXPECT_LT(ElapsedMs(start), 1000);
    EXPECT_FALSE(sem.wait(0));
}

TEST(TimedSem, TwoPostsThreeWaits) {
    pt::timedsem sem(0);
    sem.post();
    sem.post();
    EXPECT_TRUE(sem.wait(100));
    EXPECT_TRUE(sem.wait(100));
    auto start = Clock::now();
    EXPECT_FALSE(sem.wait(100));
    // ElapsedMs cuts off fractions, so the bound sits 5 ms below the 100 ms limit.
    EXPECT_GE(ElapsedMs(start), 95);
}

TEST(TimedSem, InitialCountCounts) {
    pt::timedsem sem(2);
    EXPECT_TRUE(sem.wait(0));
    EXPECT_TRUE(sem.wait(0));
    EXPECT_FALSE(sem.wait(0));
}

TEST(TimedSem, UnlimitedWaitReturnsOnlyAfterPost) {
    pt::timedsem sem(0);
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        EXPECT_TRUE(sem.wait(-1));
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());
    sem.post();
    waiter.join();
    EXPECT_TRUE(returned.load());
}

TEST(TimedSem, PostWakesATimedWaiter) {
    pt::timedsem sem(0);
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        sem.post();
    });
    auto start = Clock::now();
    EXPECT_TRUE(sem.wait(10000));
    EXPECT_LT(ElapsedMs(start), 5000);
    poster.join();
}

TEST(TimedSem, ResetDropsCounts) {
    pt::timedsem sem(0);
    sem.post();
    sem.reset();
    EXPECT_FALSE(sem.wait(0));
}

// 10 s 600000000 ns plus 1500 ms gives 11 s 1100000000 ns, which carries to 12 s 100000000 ns. A
// sum of exactly 1000000000 ns must carry too, hence the row ending in 11 s and 0 ns.
TEST(TimedSem, DeadlineCarriesNanosecondsIntoSeconds) {
    struct Case {
        long sec, nsec;
        int ms;
        long wantSec, wantNsec;
    } cases[] = {
        {10, 0, 1500, 11, 500000000},
        {10, 600000000, 1500, 12, 100000000},
        {10, 500000000, 500, 11, 0},
        {10, 999999999, 0, 10, 999999999},
        {10, 1, 999, 10, 999000001},
    };
    for (const Case& c : cases) {
        struct timespec now;
        now.tv_sec = c.sec;
        now.tv_nsec = c.nsec;
        struct timespec deadline = pt::AddMilliseconds(now, c.ms);
        EXPECT_EQ(deadline.tv_sec, c.wantSec) << c.ms;
        EXPECT_EQ(deadline.tv_nsec, c.wantNsec) << c.ms;
    }
}

// Four posters and four waiters do 200 rounds each, so 800 posts meet 800 waits. A lost post shows
// up as a timed-out wait, a surplus one in the final poll.
TEST(TimedSem, ManyThreadsPostAndWait) {
    pt::timedsem sem(0);
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int j = 0; j < 200; ++j) sem.post();
        });
        threads.emplace_back([&] {
            for (int j = 0; j < 200; ++j) {
                if (sem.wait(5000)) ++taken;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(taken.load(), 800);
    EXPECT_FALSE(sem.wait(0));
}

}  // namespace
