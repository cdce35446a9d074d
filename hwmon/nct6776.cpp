#include "hwmon/nct6776.h"

namespace {

// Configuration registers.
constexpr uint8_t kMultiFunction = 0x2B;  // global; bit 2 routes the watchdog output on the NCT5573D
constexpr uint8_t kActivate = 0x30;
constexpr uint8_t kAcpiStatus = 0xF4;     // ACPI: bit 2 = reset by the watchdog
constexpr uint8_t kAcpiControl = 0xF7;    // ACPI: bit 2 = watchdog event enabled
constexpr uint8_t kWdtControl = 0xF5;     // bit 1: reset pulse to KBRST#, bit 3: minute mode
constexpr uint8_t kWdtCounter = 0xF6;
constexpr uint8_t kWdtStatus = 0xF7;
constexpr uint8_t kResetByWatchdog = 0x04;
constexpr uint8_t kMinuteMode = 0x08;

constexpr VoltageInput kVoltages[] = {
    {1000, 0x020, 0x02B, 0x02C}, {1001, 0x021, 0x02D, 0x02E}, {1002, 0x022, 0x02F, 0x030},
    {1003, 0x023, 0x031, 0x032}, {1004, 0x024, 0x033, 0x034}, {1005, 0x025, 0x035, 0x036},
    {1006, 0x026, 0x037, 0x038}, {1007, 0x550, 0x554, 0x555}, {1008, 0x551, 0x556, 0x557},
};
constexpr double kVoltageStepMv = 8.0;

constexpr SelectedTemperatureInput kTemperatures[] = {
    {2000, 0x621, 0x01, 0x027, 0x454, 0x039, 0x03A},
    {2001, 0x622, 0x02, 0x150, 0x455, 0x155, 0x153},
    {2002, 0x623, 0x03, 0x250, 0x456, 0x255, 0x253},
    {2003, 0x624, 0x0C, 0x62B, kNoRegister, 0x672, 0x673},
    {2004, 0x625, 0x0E, 0x62C, kNoRegister, 0x677, 0x678},
};

constexpr FanWordInput kFans[] = {
    {3000, 0x656, 0x657, 0x63A, 0x63B}, {3001, 0x658, 0x659, 0x63C, 0x63D},
    {3003, 0x65A, 0x65B, 0x63E, 0x63F}, {3004, 0x65C, 0x65D, 0x640, 0x641},
    {3005, 0x65E, 0x65F, 0x642, 0x643},
};

constexpr uint16_t kAlarmRegisters[] = {0x459, 0x45A, 0x45B};
constexpr uint8_t A = 0, B = 1, C = 2;
constexpr AlarmBit kAlarms[] = {
    {1000, A, 0}, {1001, A, 1}, {1002, A, 2}, {1003, A, 3}, {1004, B, 0}, {1005, C, 5},
    {1006, C, 4}, {1007, C, 0}, {1008, C, 1}, {2000, A, 4}, {2001, A, 5}, {2002, B, 5},
    {2003, kMaxAlarm, 0}, {2004, kMaxAlarm, 0},
    {3000, A, 6}, {3001, A, 7}, {3003, B, 3}, {3004, B, 2}, {3005, C, 7},
};

}  // namespace

void CNct6776::EnableWatchdogEvent() {
    if (!acpiWatchdogUsable_) return;
    SelectAcpiDevice();
    UpdateConfigReg(kAcpiControl, 0xFF, 0x04);
    ExitAcpiDevice();
}

bool CNct6776::WasResetByWatchdog() {
    if (!acpiWatchdogUsable_) return false;
    SelectAcpiDevice();
    uint8_t status = ReadConfigReg(kAcpiStatus);
    WriteConfigReg(kAcpiStatus, status);  // writing the bits back clears them
    ExitAcpiDevice();
    return (status & kResetByWatchdog) != 0;
}

void CNct6776::StartWatchdog(uint8_t timeout) {
    SelectWatchdogDevice();
    if (Description().find("NCT5573D") != std::string::npos) {
        UpdateConfigReg(kMultiFunction, 0xFB, 0x00);
    }
    UpdateConfigReg(kActivate, 0xFF, 0x01);
    // Seconds mode: firmware may have left minute mode set.
    UpdateConfigReg(kWdtControl, static_cast<uint8_t>(~kMinuteMode), 0x02);
    WriteConfigReg(kWdtCounter, timeout);
    SetReloadValue(timeout);
    UpdateConfigReg(kWdtStatus, 0x0F, 0x00);
    ExitWatchdogDevice();
}

void CNct6776::UpdateSensors() {
    UpdateVoltages();
    UpdateTemperatures();
    UpdateFans();
    UpdateAlarms();
}

void CNct6776::UpdateVoltages() {
    SelectHwmDevice();
    ReadConvertedVoltages(kVoltages, kVoltageStepMv);
    ExitHwmDevice();
}

void CNct6776::UpdateTemperatures() {
    SelectHwmDevice();
    ReadSelectedTemperatures(kTemperatures);
    ExitHwmDevice();
}

void CNct6776::UpdateFans() {
    SelectHwmDevice();
    ReadFanWords(kFans);
    ExitHwmDevice();
}

void CNct6776::UpdateAlarms() {
    ReadAlarms(kAlarmRegisters, kAlarms);
}
