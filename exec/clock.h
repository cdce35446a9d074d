// The module's one wall clock.  Everything that reads the time of day goes
// through it, so tests can move it without touching the system clock.
#pragma once

#include <cstdint>
#include <ctime>

// Microseconds since 1970 (UTC), including the offset below.
int64_t WallClockMicros();

// Whole seconds since 1970.
time_t WallClockSeconds();

// Local broken-down time of the wall clock.
struct tm WallClockLocal();

// Shifts the wall clock by the given number of seconds (tests only; 0 in
// production).
void SetWallClockOffset(int64_t seconds);
int64_t GetWallClockOffset();
