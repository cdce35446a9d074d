// Arithmetic shared by the sensor engine's source files and the drivers
// that convert readings themselves: the fan clock, truncation into the
// record's 32-bit value and the 8-bit limit registers.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace sensor_math {

// The monitors count fan pulses against this clock: RPM = clock / count.
constexpr int64_t kFanClock = 1350000;
// The largest limit of an 8-bit fan count register (255 means no count).
constexpr uint8_t kLargestFanLimit = 254;

// Truncates toward zero into the 32-bit range (NaN gives 0).
inline int32_t TruncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// A limit in register steps, truncated toward zero and clamped to 0..255.
inline uint8_t LimitSteps(double steps) {
    steps = std::trunc(steps);
    if (!(steps > 0)) return 0;
    return steps >= 255 ? 255 : static_cast<uint8_t>(steps);
}

// A voltage limit in register steps: limit / (step x conversion); 0 without
// a usable conversion.
inline uint8_t VoltageLimit(int32_t limit, double stepMv, double conversion) {
    if (!(conversion > 0)) return 0;
    return LimitSteps(static_cast<double>(limit) / (stepMv * conversion));
}

// The 8-bit fan count that matches `minRpm` (> 0) at divisor 2^e; 254 when
// it does not fit.
inline uint8_t FanLimit(int32_t minRpm, int e) {
    int64_t count = kFanClock / (static_cast<int64_t>(minRpm) << e);
    return count > kLargestFanLimit ? kLargestFanLimit : static_cast<uint8_t>(count);
}

}  // namespace sensor_math
