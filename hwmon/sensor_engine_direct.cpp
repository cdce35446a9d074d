// The sensor engine for chips that give readings directly: temperatures in
// degrees behind a source select, fan speeds as RPM words.
#include "hwmon/sensor_engine_math.h"
#include "hwmon/superio.h"

using sensor_math::kFanClock;

namespace {

// The limit is a 13-bit fan count; the all-ones count is a stopped fan, so
// it disables the low-speed alarm and the largest real limit is one below.
constexpr int32_t kNoFanLimit = 0x1FFF;
constexpr int32_t kLargestFanLimit = 0x1FFE;
// What the chip shows for a fan that is not connected.
constexpr uint16_t kNoFanWord = 0x00A4;

int32_t FanLimitCount(int32_t minRpm) {
    if (minRpm <= 0) return kNoFanLimit;
    int32_t count = static_cast<int32_t>(kFanClock / minRpm);
    return count > kLargestFanLimit ? kLargestFanLimit : count;
}

}  // namespace

void CSuperIo::ReadSelectedTemperatures(Table<SelectedTemperatureInput> table) {
    for (SensorRecord& record : SensorList()) {
        const SelectedTemperatureInput* input = table.Find(record.id);
        if (!input) continue;
        WriteHwmReg(input->select, input->source);
        uint8_t raw = ReadHwmReg(input->reading);
        if (input->offset != kNoRegister) (void)ReadHwmReg(input->offset);  // the chip applies it to the reading already
        if (!record.limitsWritten) {
            WriteHwmReg(input->highLimit, static_cast<uint8_t>(record.max & 0xFF));
            WriteHwmReg(input->hysteresis, static_cast<uint8_t>(record.min & 0xFF));
            record.limitsWritten = true;
        }
        record.StoreValue(static_cast<int8_t>(raw));
    }
}

void CSuperIo::ReadFanWords(Table<FanWordInput> table) {
    for (SensorRecord& record : SensorList()) {
        const FanWordInput* input = table.Find(record.id);
        if (!input) continue;
        uint8_t high = ReadHwmReg(input->high);
        uint8_t low = ReadHwmReg(input->low);
        uint16_t word = static_cast<uint16_t>(high << 8 | low);
        if (!record.limitsWritten) {
            int32_t count = FanLimitCount(record.min);
            WriteHwmReg(input->limitHigh, static_cast<uint8_t>((count >> 5) & 0xFF));
            WriteHwmReg(input->limitLow, static_cast<uint8_t>(count & 0x1F));
            record.limitsWritten = true;
        }
        record.StoreValue(word == kNoFanWord ? 0 : static_cast<int16_t>(word));
    }
}
