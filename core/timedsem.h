// Counting semaphore whose timed wait runs on the monotonic clock, so that
// setting the wall clock neither shortens nor stretches a wait.
#pragma once

#include <pthread.h>

namespace pt {

class unknown {
public:
    virtual ~unknown() = default;
};

class timedsem : public unknown {
public:
    explicit timedsem(int initialCount);
    ~timedsem() override;
    timedsem(const timedsem&) = delete;
    timedsem& operator=(const timedsem&) = delete;

    void post();
    // True when a count was taken; false when the time-out ran out first.
    // A negative time-out waits without limit; 0 only takes a count that is
    // already there.
    bool wait(int milliseconds);
    // Drops every count not yet taken.
    void reset();

private:
    int count_;
    pthread_mutex_t mutex_;
    pthread_condattr_t condAttr_;
    pthread_cond_t cond_;
};

// Deadline `milliseconds` after `now`, nanoseconds carried into seconds.
struct timespec AddMilliseconds(struct timespec now, int milliseconds);

}  // namespace pt
