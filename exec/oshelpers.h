// Small questions to the operating system: writable mounts, a monotonic
// millisecond clock and whether a mkfs is running.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>

// Fills `mounts` with the writable mounts of block-device and CIFS file
// systems: key "<device>:<directory>/", value "<directory>/".  True when at
// least one was found; false with an empty map when a file cannot be read or
// no block-device file-system type is known.
bool GetWritableMounts(std::map<std::string, std::string>& mounts,
                       const std::string& filesystemsPath = "/proc/filesystems",
                       const std::string& mtabPath = "/etc/mtab");

// Milliseconds of the monotonic clock, wrapping modulo 2^32 (about every 49.7
// days).  Subtract two readings as uint32_t.
uint32_t MonotonicMs();

// Shifts MonotonicMs by the given milliseconds (tests only; 0 in
// production), like the wall clock's offset in exec/clock.h.
void SetMonotonicOffsetMs(uint32_t ms);
uint32_t GetMonotonicOffsetMs();

// The same for a given clock reading.
uint32_t MillisecondsOf(const struct timespec& ts);

// True when a process whose first argument (the program as started) contains
// "mkfs" in any case is running.
bool IsMkfsRunning();
