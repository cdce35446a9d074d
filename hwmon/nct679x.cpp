#include "hwmon/nct679x.h"

namespace {

constexpr uint8_t kDevice0D = 0x0D;

// Configuration registers.
constexpr uint8_t kMultiFunction = 0x28;  // global; bit 4 cleared for the monitor
constexpr uint8_t kAcpiControl = 0xF7;    // ACPI: bit 2 = watchdog event enabled
constexpr uint8_t kDevice0DControl = 0xF0;

constexpr VoltageInput kVoltages[] = {
    {1000, 0x480, 0x02B, 0x02C}, {1001, 0x484, 0x033, 0x034}, {1002, 0x482, 0x02F, 0x030},
    {1003, 0x483, 0x031, 0x032}, {1004, 0x481, 0x02D, 0x02E}, {1005, 0x48C, 0x55E, 0x55F},
    {1006, 0x48D, 0x560, 0x561}, {1007, 0x487, 0x554, 0x555}, {1008, 0x488, 0x556, 0x557},
};
constexpr double kVoltageStepMv = 8.0;

// The CPU core voltage: bits 47:32 of the performance-status MSR, in units
// of 1/8192 V.
constexpr int32_t kCoreVoltageId = 1200;
constexpr uint32_t kPerfStatusMsr = 0x198;

constexpr SelectedTemperatureInput kTemperatures[] = {
    {2000, 0x621, 0x01, 0x027, 0x454, 0x039, 0x03A},
    {2001, 0x622, 0x02, 0x150, 0x455, 0x155, 0x153},
};

// Alarm words A, B, C, D.
constexpr uint16_t kAlarmRegisters[] = {0x459, 0x45A, 0x45B, 0x568};
constexpr uint8_t A = 0, B = 1, C = 2, D = 3;
constexpr AlarmBit kAlarms[] = {
    {1000, A, 0}, {1001, B, 0}, {1002, A, 2}, {1003, A, 3}, {1004, A, 1}, {1005, D, 3},
    {1006, D, 4}, {1007, C, 0}, {1008, C, 1}, {1200, kLimitAlarm, 0}, {2000, A, 4}, {2001, A, 5},
    {2002, B, 5}, {3000, A, 6}, {3001, A, 7}, {3003, B, 3}, {3004, B, 2}, {3005, C, 7},
};

}  // namespace

CNct679x::CNct679x(uint16_t deviceId, uint8_t indexPort, const char* description, bool hasWatchdog,
                   Table<FanWordInput> fans, uint8_t watchdogEnable)
    : CW83627(deviceId, indexPort, description, hasWatchdog), fans_(fans), watchdogEnable_(watchdogEnable) {
    SetMsrSensor(kCoreVoltageId);
}

void CNct679x::SelectDevice0D() { SelectLogicalDevice(kDevice0D); }
void CNct679x::ExitDevice0D() { ExitConfigMode(); }

void CNct679x::EnableWatchdogEvent() {
    SelectAcpiDevice();
    UpdateConfigReg(kAcpiControl, 0xFF, 0x04);
    ExitAcpiDevice();
}

void CNct679x::StartWatchdog(uint8_t timeout) {
    CW83627::StartWatchdog(timeout);
    SelectDevice0D();
    UpdateConfigReg(kDevice0DControl, 0xFF, watchdogEnable_);
    ExitDevice0D();
}

bool CNct679x::InitHardwareMonitor() {
    if (!CSuperIo::InitHardwareMonitor()) return false;
    if (!OpenMonitor()) return false;
    UpdateConfigReg(kMultiFunction, 0xEF, 0x00);
    UpdateHwmReg(0x040, 0xFF, 0x01);  // start monitoring
    UpdateHwmReg(0x05D, 0xFF, 0x01);
    ExitHwmDevice();
    return true;
}

void CNct679x::UpdateSensors() {
    UpdateVoltages();
    UpdateTemperatures();
    UpdateFans();
    UpdateAlarms();
}

void CNct679x::UpdateVoltages() {
    SelectHwmDevice();
    // Without a usable conversion there is no limit to program: the limit
    // registers are left as they are.
    const Table<VoltageInput> voltages(kVoltages);
    for (SensorRecord& record : SensorList()) {
        if (voltages.Find(record.id) && !(record.conversion > 0)) record.limitsWritten = true;
    }
    ReadVoltages(voltages, kVoltageStepMv);
    ReadCoreVoltage();
    ExitHwmDevice();
}

void CNct679x::ReadCoreVoltage() {
    for (SensorRecord& record : SensorList()) {
        if (record.id != kCoreVoltageId) continue;
        const uint64_t units = (ReadMsr(kPerfStatusMsr) >> 32) & 0xFFFF;
        record.limitsWritten = true;  // no limit registers: the driver compares itself
        record.StoreValue(static_cast<int32_t>(units * 1000 / 8192));
    }
}

void CNct679x::UpdateTemperatures() {
    SelectHwmDevice();
    ReadSelectedTemperatures(kTemperatures);
    ExitHwmDevice();
}

void CNct679x::UpdateFans() {
    SelectHwmDevice();
    ReadFanWords(fans_);
    ExitHwmDevice();
}

void CNct679x::UpdateAlarms() {
    ReadAlarms(kAlarmRegisters, kAlarms);
}
