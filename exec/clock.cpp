#include "exec/clock.h"

#include <atomic>
#include <sys/time.h>

namespace {
std::atomic<int64_t> g_offsetSeconds{0};
}

int64_t WallClockMicros() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (static_cast<int64_t>(ts.tv_sec) + g_offsetSeconds.load()) * 1000000 + ts.tv_nsec / 1000;
}

time_t WallClockSeconds() {
    return static_cast<time_t>(WallClockMicros() / 1000000);
}

struct tm WallClockLocal() {
    time_t now = WallClockSeconds();
    struct tm result {};
    localtime_r(&now, &result);
    return result;
}

void SetWallClockOffset(int64_t seconds) {
    g_offsetSeconds.store(seconds);
}

int64_t GetWallClockOffset() {
    return g_offsetSeconds.load();
}
