/*
 * Runs the monitor with 16 mV voltage steps and its own reading of input 1000, which the chip can
 * switch to a finer core-voltage scale. UpdateVoltages therefore walks the sensor list itself
 * instead of using the base's voltage reader, while fans and alarms go through the shared engine
 * with shorter tables. Temperatures come from CW83627 unchanged.
 */
#include "hwmon/w83627thg.h"

#include "hwmon/sensor_engine_math.h"

using sensor_math::LimitSteps;
using sensor_math::TruncateToInt32;
using sensor_math::VoltageLimit;

namespace {

constexpr VoltageInput kVoltages[] = {
    {1000, 0x020, 0x02B, 0x02C}, {1001, 0x021, 0x02D, 0x02E}, {1002, 0x022, 0x02F, 0x030},
    {1003, 0x023, 0x031, 0x032}, {1004, 0x024, 0x033, 0x034}, {1007, 0x550, 0x554, 0x555},
    {1008, 0x551, 0x556, 0x557},
};
constexpr double kVoltageStepMv = 16.0;
// Input 1000 in core-voltage mode (HWM 0x018 bit 0): 690 mV + raw x 4.88 mV.
constexpr int32_t kCoreId = 1000;
constexpr uint16_t kCoreModeRegister = 0x018;
constexpr int32_t kCoreBaseMv = 690;
constexpr double kCoreStepMv = 4.88;

constexpr FanInput kFans[] = {
    {3000, 0x028, {0x047, 4, 2}, {0x05D, 5, 1}, 0x03B},
};

constexpr uint16_t kAlarmRegisters[] = {0x459, 0x45A, 0x45B};
constexpr uint8_t A = 0, B = 1, C = 2;
// Input 1004 has no alarm bit of its own here; B bit 0 goes to 1005.
constexpr AlarmBit kAlarms[] = {
    {1000, A, 0}, {1001, A, 1}, {1002, A, 2}, {1003, A, 3}, {1005, B, 0}, {1007, C, 0},
    {1008, C, 1}, {2000, A, 4}, {2001, A, 5}, {2002, B, 5}, {3000, A, 6}, {3001, A, 7},
    {3003, B, 3},
};

}  // namespace

bool CW83627THG::InitHardwareMonitor() {
    if (!CSuperIo::InitHardwareMonitor()) return false;
    if (!OpenMonitor()) return false;
    // The monitor registers need no configuration mode.
    ExitHwmDevice();
    UpdateHwmReg(0x040, 0xFF, 0x01);  // start monitoring
    UpdateHwmReg(0x55D, 0xFF, 0x01);
    return true;
}

void CW83627THG::UpdateSensors() {
    UpdateVoltages();
    UpdateTemperatures();
    UpdateFans();
    UpdateAlarms();
}

void CW83627THG::UpdateVoltages() {
    SelectHwmDevice();
    // Read once ahead of the loop, so the limits and the value of input 1000 use the same scale
    // within a pass.
    const bool coreMode = ReadHwmReg(kCoreModeRegister) & 0x01;
    for (SensorRecord& record : SensorList()) {
        const VoltageInput* input = Table<VoltageInput>(kVoltages).Find(record.id);
        // Sensors of other kinds, and voltage inputs without a row such as 1006, keep the value
        // they have.
        if (!input) continue;
        uint8_t raw = ReadHwmReg(input->reading);
        const bool core = record.id == kCoreId && coreMode;
        // Limits are written once per record. While the conversion is 0 or less they stay pending
        // and are tried again on the next pass.
        if (!record.limitsWritten && record.conversion > 0) {
            // Inverts the core formula: a Max of 1250 mV gives (1250 - 690) / 4.88, about 114.75
            // steps, which LimitSteps turns into the register byte. Widening to 64 bits keeps the
            // subtraction from overflowing for a Max near the lowest 32-bit value.
            uint8_t high = core ? LimitSteps((int64_t{record.max} - kCoreBaseMv) / kCoreStepMv)
                                : VoltageLimit(record.max, kVoltageStepMv, record.conversion);
            uint8_t low = core ? LimitSteps((int64_t{record.min} - kCoreBaseMv) / kCoreStepMv)
                               : VoltageLimit(record.min, kVoltageStepMv, record.conversion);
            WriteHwmReg(input->highLimit, high);
            WriteHwmReg(input->lowLimit, low);
            record.limitsWritten = true;
        }
        double value;
        if (core) {
            // A raw 100 gives 100 x 4.88 + 690 = 1178 mV.
            value = raw * kCoreStepMv + kCoreBaseMv;
        } else if (record.id == kCoreId) {
            value = raw * kVoltageStepMv;  // the conversion does not apply
        } else {
            value = raw * kVoltageStepMv * record.conversion;
        }
        record.StoreValue(TruncateToInt32(value));
    }
    ExitHwmDevice();
}

void CW83627THG::UpdateFans() {
    SelectHwmDevice();
    ReadFans(kFans);
    ExitHwmDevice();
}

void CW83627THG::UpdateAlarms() {
    ReadAlarms(kAlarmRegisters, kAlarms);
}
