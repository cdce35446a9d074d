// The sensor engine shared by the chip drivers: register tables in, sensor
// records out.
#include "hwmon/sensor_engine_math.h"
#include "hwmon/superio.h"

using sensor_math::FanLimit;
using sensor_math::kFanClock;
using sensor_math::TruncateToInt32;
using sensor_math::VoltageLimit;

void CSuperIo::ReadVoltages(Table<VoltageInput> table, double stepMv) {
    ReadVoltageInputs(table, stepMv, false);
}

void CSuperIo::ReadConvertedVoltages(Table<VoltageInput> table, double stepMv) {
    ReadVoltageInputs(table, stepMv, true);
}

void CSuperIo::ReadVoltageInputs(Table<VoltageInput> table, double stepMv, bool needConversion) {
    for (SensorRecord& record : SensorList()) {
        const VoltageInput* input = table.Find(record.id);
        if (!input) continue;
        uint8_t raw = ReadHwmReg(input->reading);
        if (!record.limitsWritten && (!needConversion || record.conversion > 0)) {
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

int CSuperIo::ReadFanDivisor(const RegisterField& low, const RegisterField& high) {
    return ReadField(low) | ReadField(high) << 2;
}

void CSuperIo::StepFanDivisor(const RegisterField& low, const RegisterField& high, int e) {
    int next = (e + 1) % 8;
    WriteField(low, static_cast<uint8_t>(next & 3));
    WriteField(high, static_cast<uint8_t>(next >> 2));
}

void CSuperIo::ReadFans(Table<FanInput> table) {
    ReadCountFans(table, false);
}

void CSuperIo::ReadFansLimitOnce(Table<FanInput> table) {
    ReadCountFans(table, true);
}

void CSuperIo::ReadCountFans(Table<FanInput> table, bool limitOnce) {
    for (SensorRecord& record : SensorList()) {
        const FanInput* input = table.Find(record.id);
        if (!input) continue;
        uint8_t count = ReadHwmReg(input->count);
        int e = ReadFanDivisor(input->divisorLow, input->divisorHigh);
        if (count == 0 || count == 255) {
            // No usable count at this divisor: try the next one.
            StepFanDivisor(input->divisorLow, input->divisorHigh, e);
            continue;
        }
        if (record.min > 0 && !(limitOnce && record.limitsWritten)) {
            WriteHwmReg(input->limit, FanLimit(record.min, e));
            if (limitOnce) record.limitsWritten = true;
        }
        record.StoreValue(static_cast<int32_t>(kFanClock / (static_cast<int64_t>(count) << e)));
    }
}

size_t CSuperIo::ReadAlarmWords(Table<uint16_t> registers, uint8_t (&words)[kAlarmWords]) {
    size_t count = 0;
    for (; count < registers.size() && count < kAlarmWords; ++count) words[count] = ReadHwmReg(registers[count]);
    return count;
}

void CSuperIo::ReadAlarms(Table<uint16_t> registers, Table<AlarmBit> bits) {
    uint8_t words[kAlarmWords] = {};
    size_t count = ReadAlarmWords(registers, words);
    StoreAlarms(words, count, bits);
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
