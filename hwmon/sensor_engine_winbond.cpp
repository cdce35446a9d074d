// Engine steps of the later Winbond and Nuvoton monitors: voltage limits
// only with a usable conversion, fan limits written once, fans that give an
// RPM word, and alarms from words the driver has read itself.
#include <cmath>
#include <limits>

#include "hwmon/superio.h"

namespace {

constexpr int64_t kFanClock = 1350000;
constexpr uint8_t kNoCount = 255;
constexpr uint8_t kLargestFanLimit = 254;

int32_t TruncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// limit / (step x conversion) truncated and clamped to the 8-bit register;
// only called with a conversion above 0.
uint8_t VoltageLimit(int32_t limit, double stepMv, double conversion) {
    double steps = std::trunc(static_cast<double>(limit) / (stepMv * conversion));
    if (!(steps > 0)) return 0;
    return steps >= 255 ? 255 : static_cast<uint8_t>(steps);
}

// The fan count that matches `minRpm` at divisor 2^e; 254 when it does not
// fit the 8-bit register.
uint8_t FanLimit(int32_t minRpm, int e) {
    int64_t count = kFanClock / (static_cast<int64_t>(minRpm) << e);
    return count > kLargestFanLimit ? kLargestFanLimit : static_cast<uint8_t>(count);
}

}  // namespace

void CSuperIo::ReadConvertedVoltages(Table<VoltageInput> table, double stepMv) {
    for (SensorRecord& record : SensorList()) {
        const VoltageInput* input = table.Find(record.id);
        if (!input) continue;
        uint8_t raw = ReadHwmReg(input->reading);
        if (!record.limitsWritten && record.conversion > 0) {
            WriteHwmReg(input->highLimit, VoltageLimit(record.max, stepMv, record.conversion));
            WriteHwmReg(input->lowLimit, VoltageLimit(record.min, stepMv, record.conversion));
            record.limitsWritten = true;
        }
        record.StoreValue(TruncateToInt32(raw * stepMv * record.conversion));
    }
}

void CSuperIo::ReadFansLimitOnce(Table<FanInput> table) {
    for (SensorRecord& record : SensorList()) {
        const FanInput* input = table.Find(record.id);
        if (!input) continue;
        uint8_t count = ReadHwmReg(input->count);
        int e = ReadField(input->divisorLow) | ReadField(input->divisorHigh) << 2;
        if (count == 0 || count == kNoCount) {
            int next = (e + 1) % 8;
            WriteField(input->divisorLow, static_cast<uint8_t>(next & 3));
            WriteField(input->divisorHigh, static_cast<uint8_t>(next >> 2));
            continue;
        }
        if (!record.limitsWritten && record.min > 0) {
            WriteHwmReg(input->limit, FanLimit(record.min, e));
            record.limitsWritten = true;
        }
        record.StoreValue(static_cast<int32_t>(kFanClock / (static_cast<int64_t>(count) << e)));
    }
}

void CSuperIo::ReadRpmFans(Table<RpmFanInput> table) {
    for (SensorRecord& record : SensorList()) {
        const RpmFanInput* input = table.Find(record.id);
        if (!input) continue;
        uint8_t high = ReadHwmReg(input->high);
        uint8_t low = ReadHwmReg(input->low);
        if (input->count != kNoRegister && ReadHwmReg(input->count) == kNoCount) {
            // The count overflows at this divisor: take the next one.
            int e = ReadField(input->divisorLow) | ReadField(input->divisorHigh) << 2;
            int next = (e + 1) % 8;
            WriteField(input->divisorLow, static_cast<uint8_t>(next & 3));
            WriteField(input->divisorHigh, static_cast<uint8_t>(next >> 2));
            continue;
        }
        if (!record.limitsWritten && record.min > 0 && input->limit != kNoRegister) {
            int e = ReadField(input->divisorLow) | ReadField(input->divisorHigh) << 2;
            WriteHwmReg(input->limit, FanLimit(record.min, e));
            record.limitsWritten = true;
        }
        record.StoreValue(high << 8 | low);
    }
}

void CSuperIo::StoreAlarms(const uint8_t* words, size_t count, Table<AlarmBit> bits) {
    for (SensorRecord& record : SensorList()) {
        const AlarmBit* bit = bits.Find(record.id);
        bool state = false;
        if (bit && bit->word == kMaxAlarm) {
            state = record.value >= record.max;
        } else if (bit && bit->word == kLimitAlarm) {
            state = record.value < record.min || record.value > record.max;
        } else if (bit && bit->word < count) {
            state = (words[bit->word] >> bit->bit) & 1;
        }
        record.StoreAlarm(state);
    }
}
