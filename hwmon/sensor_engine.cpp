// The sensor engine shared by the chip drivers: register tables in, sensor
// records out.
#include <cmath>
#include <limits>

#include "hwmon/superio.h"

namespace {

constexpr int64_t kFanClock = 1350000;

// Truncates toward zero into the 32-bit range (NaN gives 0).
int32_t TruncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// A voltage limit in register steps: limit / (step x conversion), truncated
// and clamped to the register; 0 without a usable conversion.
uint8_t VoltageLimit(int32_t limit, double stepMv, double conversion) {
    if (!(conversion > 0)) return 0;
    double steps = std::trunc(static_cast<double>(limit) / (stepMv * conversion));
    if (!(steps > 0)) return 0;
    return steps >= 255 ? 255 : static_cast<uint8_t>(steps);
}

// The fan count that matches `minRpm` at divisor 2^e; 254 when it does not
// fit the 8-bit register.
uint8_t FanLimit(int32_t minRpm, int e) {
    int64_t count = kFanClock / (static_cast<int64_t>(minRpm) << e);
    return count > 255 ? 254 : static_cast<uint8_t>(count);
}

}  // namespace

void CSuperIo::ReadVoltages(Table<VoltageInput> table, double stepMv) {
    for (SensorRecord& record : SensorList()) {
        const VoltageInput* input = table.Find(record.id);
        if (!input) continue;
        uint8_t raw = ReadHwmReg(input->reading);
        if (!record.limitsWritten) {
            // An input without limit registers is only marked.
            if (input->highLimit != kNoRegister) {
                WriteHwmReg(input->highLimit, VoltageLimit(record.max, stepMv, record.conversion));
            }
            if (input->lowLimit != kNoRegister) {
                WriteHwmReg(input->lowLimit, VoltageLimit(record.min, stepMv, record.conversion));
            }
            record.limitsWritten = true;
        }
        record.StoreValue(TruncateToInt32(raw * stepMv * record.conversion));
    }
}

void CSuperIo::ReadTemperatures(Table<TemperatureInput> table) {
    for (SensorRecord& record : SensorList()) {
        const TemperatureInput* input = table.Find(record.id);
        if (!input) continue;
        uint8_t raw = ReadHwmReg(input->reading);
        uint8_t offset = ReadHwmReg(input->offset);
        if (!record.limitsWritten) {
            WriteHwmReg(input->highLimit, static_cast<uint8_t>(record.max - offset));
            WriteHwmReg(input->hysteresis, static_cast<uint8_t>((record.min & 0xFF) - offset));
            record.limitsWritten = true;
        }
        record.StoreValue(static_cast<int8_t>(static_cast<uint8_t>(raw + offset)));
    }
}

void CSuperIo::ReadFans(Table<FanInput> table) {
    for (SensorRecord& record : SensorList()) {
        const FanInput* input = table.Find(record.id);
        if (!input) continue;
        uint8_t count = ReadHwmReg(input->count);
        int e = ReadField(input->divisorLow) | ReadField(input->divisorHigh) << 2;
        if (count == 0 || count == 255) {
            // No usable count at this divisor: try the next one.
            int next = (e + 1) % 8;
            WriteField(input->divisorLow, static_cast<uint8_t>(next & 3));
            WriteField(input->divisorHigh, static_cast<uint8_t>(next >> 2));
            continue;
        }
        if (record.min > 0) WriteHwmReg(input->limit, FanLimit(record.min, e));
        record.StoreValue(static_cast<int32_t>(kFanClock / (static_cast<int64_t>(count) << e)));
    }
}

void CSuperIo::ReadAlarms(Table<uint16_t> registers, Table<AlarmBit> bits) {
    uint8_t words[8] = {};
    for (size_t i = 0; i < registers.size() && i < sizeof words; ++i) words[i] = ReadHwmReg(registers[i]);
    for (SensorRecord& record : SensorList()) {
        const AlarmBit* bit = bits.Find(record.id);
        bool state = false;
        if (bit && bit->word == kLimitAlarm) {
            state = record.value < record.min || record.value > record.max;
        } else if (bit) {
            state = bit->word < sizeof words && ((words[bit->word] >> bit->bit) & 1);
        }
        record.StoreAlarm(state);
    }
}
