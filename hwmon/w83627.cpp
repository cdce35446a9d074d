/*
 * Drives the chip by opening configuration mode on one logical device, changing its registers and
 * leaving again. The watchdog calls each run a whole enter/leave cycle and share the reload value,
 * which StartWatchdog and StopWatchdog set and KickWatchdog writes back to the counter.
 * InitHardwareMonitor has to succeed before UpdateSensors, since it loads the sensor list and sets
 * the monitor ports. UpdateSensors then hands the tables below to the base's sensor engine, which
 * matches rows to sensors by id.
 */
#include "hwmon/w83627.h"

#include "hwmon/port_io.h"
#include "plugin/host_channel.h"

namespace {

constexpr uint8_t kWatchdogDevice = 0x08;
constexpr uint8_t kAcpiDevice = 0x0A;
constexpr uint8_t kHwmDevice = 0x0B;

// Configuration registers of the selected logical device.
constexpr uint8_t kActivate = 0x30;       // bit 0: device enabled
constexpr uint8_t kAcpiStatus = 0xF4;     // ACPI: bit 2 = reset by the watchdog
constexpr uint8_t kAcpiControl = 0xF7;    // ACPI: bit 2 = watchdog event enabled
constexpr uint8_t kWdtControl = 0xF5;     // bit 1: reset pulse to KBRST#, bit 3: minute mode
constexpr uint8_t kWdtCounter = 0xF6;     // time-out; 0 stops the counter
constexpr uint8_t kWdtStatus = 0xF7;      // bit 5: trigger, bits 7:4 events and status

constexpr uint8_t kResetByWatchdog = 0x04;
constexpr uint8_t kMinuteMode = 0x08;
constexpr int kStopTries = 10;
constexpr unsigned kStopPauseMs = 100;

constexpr uint8_t kBankSelect = 0x4E;

// An address is bank << 8 | register, so 0x550 is register 0x50 of bank 5. With the 8 mV step, a
// raw 150 and a conversion of 1 give 1200 mV.
constexpr VoltageInput kVoltages[] = {
    {1000, 0x020, 0x02B, 0x02C}, {1001, 0x021, 0x02D, 0x02E}, {1002, 0x022, 0x02F, 0x030},
    {1003, 0x023, 0x031, 0x032}, {1004, 0x024, 0x033, 0x034}, {1005, 0x025, 0x035, 0x036},
    {1006, 0x026, 0x037, 0x038}, {1007, 0x550, 0x554, 0x555}, {1008, 0x551, 0x556, 0x557},
};
constexpr double kVoltageStepMv = 8.0;

constexpr TemperatureInput kTemperatures[] = {
    {2000, 0x027, 0x454, 0x039, 0x03A},
    {2001, 0x150, 0x455, 0x155, 0x153},
    {2002, 0x250, 0x456, 0x255, 0x253},
};

// The divisor exponent is split over two registers: for 3000, 0x047 bits 5:4 = 3 and 0x05D bit 5 =
// 0 give e = 3, so a count of 150 means 1350000 / (150 << 3) = 1125 RPM.
constexpr FanInput kFans[] = {
    {3000, 0x028, {0x047, 4, 2}, {0x05D, 5, 1}, 0x03B},
    {3001, 0x029, {0x047, 6, 2}, {0x05D, 6, 1}, 0x03C},
    {3002, 0x03F, {0x059, 0, 2}, {0x04C, 7, 1}, 0x03E},
    {3003, 0x02A, {0x04B, 6, 2}, {0x05D, 7, 1}, 0x03D},
    {3004, 0x553, {0x059, 2, 2}, {0x059, 7, 1}, 0x55C},
};

// Alarm words A, B, C.
constexpr uint16_t kAlarmRegisters[] = {0x459, 0x45A, 0x45B};
constexpr uint8_t A = 0, B = 1, C = 2;
// A row names a word by its index in kAlarmRegisters, then a bit in it: 1005 takes bit 5 of 0x45B.
// Fan 3002 has no row, so its alarm is stored as 0.
constexpr AlarmBit kAlarms[] = {
    {1000, A, 0}, {1001, A, 1}, {1002, A, 2}, {1003, A, 3}, {1004, B, 0}, {1005, C, 5},
    {1006, C, 4}, {1007, C, 0}, {1008, C, 1}, {2000, A, 4}, {2001, A, 5}, {2002, B, 5},
    {3000, A, 6}, {3001, A, 7}, {3003, B, 3}, {3004, C, 7},
};

}  // namespace

void CW83627::SelectAcpiDevice() { SelectLogicalDevice(kAcpiDevice); }
void CW83627::SelectWatchdogDevice() { SelectLogicalDevice(kWatchdogDevice); }
void CW83627::SelectHwmDevice() { SelectLogicalDevice(kHwmDevice); }
void CW83627::ExitAcpiDevice() { ExitConfigMode(); }
void CW83627::ExitWatchdogDevice() { ExitConfigMode(); }
void CW83627::ExitHwmDevice() { ExitConfigMode(); }

void CW83627::EnableWatchdogEvent() {
    SelectAcpiDevice();
    WriteConfigReg(kActivate, 0x01);
    UpdateConfigReg(kAcpiControl, 0xFF, 0x04);
    ExitAcpiDevice();
}

bool CW83627::WasResetByWatchdog() {
    SelectAcpiDevice();
    uint8_t status = ReadConfigReg(kAcpiStatus);
    WriteConfigReg(kAcpiStatus, status);  // writing the bits back clears them
    ExitAcpiDevice();
    return (status & kResetByWatchdog) != 0;
}

void CW83627::StartWatchdog(uint8_t timeout) {
    SelectWatchdogDevice();
    UpdateConfigReg(kActivate, 0xFF, 0x01);
    // Seconds mode: firmware may have left minute mode set.
    UpdateConfigReg(kWdtControl, static_cast<uint8_t>(~kMinuteMode), 0x02);
    // Drops bits 7:4 and keeps the low four, so 0x35 becomes 0x05, before the new time-out is
    // loaded.
    UpdateConfigReg(kWdtStatus, 0x0F, 0x00);
    WriteConfigReg(kWdtCounter, timeout);
    SetReloadValue(timeout);
    ExitWatchdogDevice();
}

void CW83627::KickWatchdog() {
    SelectWatchdogDevice();
    (void)ReadConfigReg(kActivate);
    WriteConfigReg(kWdtCounter, ReloadValue());
    ExitWatchdogDevice();
}

void CW83627::StopWatchdog() {
    SelectWatchdogDevice();
    // With a reload value of 0, a KickWatchdog after the stop writes 0 and does not start a new
    // count.
    SetReloadValue(0);
    WriteConfigReg(kWdtCounter, 0);
    // Clear only the activation bit; the other bits of CR30 stay as they are.
    for (int attempt = 0; attempt < kStopTries; ++attempt) {
        UpdateConfigReg(kActivate, 0xFE, 0x00);
        uint8_t value = ReadConfigReg(kActivate);
        // The pause runs after a successful try too, so a stop holds the caller for at least 100
        // ms and for about a second when all ten tries are used.
        PortIo().Pause(kStopPauseMs);
        if ((value & 0x01) == 0) break;
    }
    ExitWatchdogDevice();
}

void CW83627::TriggerWatchdog() {
    SelectWatchdogDevice();
    UpdateConfigReg(kWdtStatus, 0xFF, 0x20);
    ExitWatchdogDevice();
}

bool CW83627::InitHardwareMonitor() {
    if (!CSuperIo::InitHardwareMonitor()) return false;
    // On a refused base ActivateMonitor has already left the device, so this return needs no
    // ExitHwmDevice; after success the device is still selected and the exit below pairs with it.
    if (!OpenMonitor()) return false;
    UpdateHwmReg(0x040, 0xFF, 0x01);  // start monitoring
    UpdateHwmReg(0x55D, 0xFF, 0x01);
    ExitHwmDevice();
    return true;
}

bool CW83627::OpenMonitor() {
    if (!ActivateMonitor(kBankSelect)) return false;
    HostLog(kLogInfo, "Hardware monitoring port address = 0x%04X \n", MonitorAddressPort());
    return true;
}

void CW83627::UpdateSensors() {
    UpdateVoltages();
    UpdateTemperatures();
    UpdateFans();
    UpdateAlarms();
}

void CW83627::UpdateVoltages() {
    SelectHwmDevice();
    ReadVoltages(kVoltages, kVoltageStepMv);
    ExitHwmDevice();
}

void CW83627::UpdateTemperatures() {
    SelectHwmDevice();
    ReadTemperatures(kTemperatures);
    ExitHwmDevice();
}

void CW83627::UpdateFans() {
    SelectHwmDevice();
    ReadFans(kFans);
    ExitHwmDevice();
}

void CW83627::UpdateAlarms() {
    ReadAlarms(kAlarmRegisters, kAlarms);
}
