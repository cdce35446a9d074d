// Engine steps of the unbanked monitors: temperatures without an offset
// register and fans with 16-bit counts.
#include <cstdint>

#include "hwmon/sensor_engine_math.h"
#include "hwmon/superio.h"

using sensor_math::kFanClock;

namespace {

constexpr int64_t kWordFanDivisor = 2;
constexpr uint16_t kNoCount = 0xFFFF;
// The largest limit count below the stopped-fan count.
constexpr int64_t kLargestFanLimit = 0xFFFE;

uint16_t WordFanLimit(int32_t minRpm) {
    int64_t count = kFanClock / (kWordFanDivisor * minRpm);
    return static_cast<uint16_t>(count > kLargestFanLimit ? kLargestFanLimit : count);
}

}  // namespace

void CSuperIo::ReadPlainTemperatures(Table<PlainTemperatureInput> table) {
    for (SensorRecord& record : SensorList()) {
        const PlainTemperatureInput* input = table.Find(record.id);
        if (!input) continue;
        uint8_t raw = ReadHwmReg(input->reading);
        WriteHwmReg(input->highLimit, static_cast<uint8_t>(record.max & 0xFF));
        WriteHwmReg(input->lowLimit, static_cast<uint8_t>(record.min & 0xFF));
        record.StoreValue(static_cast<int8_t>(raw));
    }
}

void CSuperIo::ReadFanCounts16(Table<FanCount16Input> table) {
    for (SensorRecord& record : SensorList()) {
        const FanCount16Input* input = table.Find(record.id);
        if (!input) continue;
        uint8_t low = ReadHwmReg(input->countLow);
        uint8_t high = ReadHwmReg(input->countHigh);
        uint16_t count = static_cast<uint16_t>(high << 8 | low);
        if (count == 0 || count == kNoCount) continue;  // no usable count: keep the last value
        if (!record.limitsWritten && record.min > 0) {
            uint16_t limit = WordFanLimit(record.min);
            WriteHwmReg(input->limitLow, static_cast<uint8_t>(limit & 0xFF));
            WriteHwmReg(input->limitHigh, static_cast<uint8_t>(limit >> 8));
            record.limitsWritten = true;
        }
        record.StoreValue(static_cast<int32_t>(kFanClock / (kWordFanDivisor * count)));
    }
}
