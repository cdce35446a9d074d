// Engine steps of the later Winbond and Nuvoton monitors: fans that give an
// RPM word (with or without an overflowing count register).
#include "hwmon/sensor_engine_math.h"
#include "hwmon/superio.h"

using sensor_math::FanLimit;

namespace {

constexpr uint8_t kNoCount = 255;

}  // namespace

void CSuperIo::ReadRpmFans(Table<RpmFanInput> table) {
    for (SensorRecord& record : SensorList()) {
        const RpmFanInput* input = table.Find(record.id);
        if (!input) continue;
        uint8_t high = ReadHwmReg(input->high);
        uint8_t low = ReadHwmReg(input->low);
        if (input->count != kNoRegister && ReadHwmReg(input->count) == kNoCount) {
            // The count overflows at this divisor: take the next one.
            StepFanDivisor(input->divisorLow, input->divisorHigh, ReadFanDivisor(input->divisorLow, input->divisorHigh));
            continue;
        }
        if (!record.limitsWritten && record.min > 0 && input->limit != kNoRegister) {
            int e = ReadFanDivisor(input->divisorLow, input->divisorHigh);
            WriteHwmReg(input->limit, FanLimit(record.min, e));
            record.limitsWritten = true;
        }
        record.StoreValue(high << 8 | low);
    }
}
