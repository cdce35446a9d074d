/*
 * Reads the monitor with a shorter voltage table and two fans, using the engine variants that
 * write limits only once they are usable. Initialisation, watchdog and temperatures are those of
 * CW83627.
 */
#include "hwmon/w83627uhg.h"

namespace {

constexpr VoltageInput kVoltages[] = {
    {1000, 0x020, 0x02B, 0x02C}, {1001, 0x021, 0x02D, 0x02E}, {1002, 0x022, 0x02F, 0x030},
    {1003, 0x023, 0x031, 0x032}, {1004, 0x024, 0x033, 0x034}, {1005, 0x025, 0x035, 0x036},
    {1007, 0x550, 0x554, 0x555}, {1008, 0x551, 0x556, 0x557},
};
constexpr double kVoltageStepMv = 8.0;

constexpr FanInput kFans[] = {
    {3000, 0x028, {0x047, 4, 2}, {0x05D, 5, 1}, 0x03B},
    {3001, 0x029, {0x047, 6, 2}, {0x05D, 6, 1}, 0x03C},
};

constexpr uint16_t kAlarmRegisters[] = {0x459, 0x45A, 0x45B};
constexpr uint8_t A = 0, B = 1, C = 2;
constexpr AlarmBit kAlarms[] = {
    {1000, A, 0}, {1001, A, 1}, {1002, A, 2}, {1003, A, 3}, {1004, B, 0}, {1005, C, 5},
    {1007, C, 0}, {1008, C, 1}, {2000, A, 4}, {2001, A, 5}, {2002, B, 5},
    {3000, A, 6}, {3001, A, 7}, {3003, B, 3}, {3004, C, 7},
};

}  // namespace

// Repeats the base's sequence because the Update methods are not virtual; here the names resolve
// to this class, and only UpdateTemperatures is inherited.
void CW83627UHG::UpdateSensors() {
    UpdateVoltages();
    UpdateTemperatures();
    UpdateFans();
    UpdateAlarms();
}

void CW83627UHG::UpdateVoltages() {
    SelectHwmDevice();
    // A record with a conversion of 0 keeps its limits pending instead of getting zeros; once the
    // conversion is 1, a Max of 1600 mV is written as 1600 / 8 = 200.
    ReadConvertedVoltages(kVoltages, kVoltageStepMv);
    ExitHwmDevice();
}

void CW83627UHG::UpdateFans() {
    SelectHwmDevice();
    ReadFansLimitOnce(kFans);
    ExitHwmDevice();
}

void CW83627UHG::UpdateAlarms() {
    SelectHwmDevice();
    ReadAlarms(kAlarmRegisters, kAlarms);
    ExitHwmDevice();
}
