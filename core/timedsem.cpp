/*
 * A counting semaphore with a timeout, built from a mutex, a condition variable and a count that
 * the mutex guards. Each post adds one and wakes a waiter; each successful wait takes one away.
 * Timeouts run on the monotonic clock, so setting the wall clock does not shorten or stretch them.
 */
#include "core/timedsem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace pt {

namespace {

[[noreturn]] void Fatal(int code, const char* message) {
    std::fprintf(stderr, "\nInternal [%04x]: %s\n", code, message);
    std::exit(code);
}

constexpr int kFatalCode = 0xC0029;

}  // namespace

struct timespec AddMilliseconds(struct timespec now, int milliseconds) {
    const long seconds = milliseconds / 1000;
    const long nanos = (milliseconds % 1000) * 1000000L;
    now.tv_sec += seconds;
    now.tv_nsec += nanos;
    // One carry is enough, as both parts are below a second: 10.9 s plus 1250 ms gives 11 s and
    // 1150000000 ns, which becomes 12 s and 150000000 ns.
    if (now.tv_nsec >= 1000000000L) {
        now.tv_sec += 1;
        now.tv_nsec -= 1000000000L;
    }
    return now;
}

timedsem::timedsem(int initialCount) : count_(initialCount) {
    if (pthread_mutex_init(&mutex_, nullptr) != 0 || pthread_condattr_init(&condAttr_) != 0 ||
        pthread_condattr_setclock(&condAttr_, CLOCK_MONOTONIC) != 0 ||
        pthread_cond_init(&cond_, &condAttr_) != 0) {
        Fatal(kFatalCode, "Timed semaphore failed");
    }
}

timedsem::~timedsem() {
    pthread_cond_destroy(&cond_);
    pthread_condattr_destroy(&condAttr_);
    pthread_mutex_destroy(&mutex_);
}

void timedsem::post() {
    pthread_mutex_lock(&mutex_);
    ++count_;
    pthread_cond_signal(&cond_);
    pthread_mutex_unlock(&mutex_);
}

// Drops posts that nobody has taken yet; threads already waiting go on waiting.
void timedsem::reset() {
    pthread_mutex_lock(&mutex_);
    count_ = 0;
    pthread_mutex_unlock(&mutex_);
}

// True means one post was taken, false that the time ran out. A negative time waits without limit.
bool timedsem::wait(int milliseconds) {
    pthread_mutex_lock(&mutex_);
    for (;;) {
        if (count_ > 0) {
            --count_;
            pthread_mutex_unlock(&mutex_);
            return true;
        }
        if (milliseconds < 0) {
            pthread_cond_wait(&cond_, &mutex_);
            continue;
        }
        struct timespec now;
        // Has to be the clock set in the constructor, or the deadline would be measured against a
        // different time base.
        clock_gettime(CLOCK_MONOTONIC, &now);
        const struct timespec deadline = AddMilliseconds(now, milliseconds);
        if (pthread_cond_timedwait(&cond_, &mutex_, &deadline) == ETIMEDOUT) {
            pthread_mutex_unlock(&mutex_);
            return false;
        }
    }
}

}  // namespace pt
