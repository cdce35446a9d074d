// Members of CIteChip; included by the one source file of each ITE chip,
// which instantiates the template for its table.
#pragma once

#include "hwmon/ite_chip.h"
#include "hwmon/port_io.h"
#include "plugin/host_channel.h"

namespace ite {

constexpr uint8_t kConfigControl = 0x02;  // bit 1: leave configuration mode
constexpr uint8_t kLeaveConfig = 0x02;
constexpr uint8_t kEnterKey[] = {0x87, 0x01, 0x55, 0x55};
constexpr uint8_t kDeviceSelect = 0x07;
constexpr uint8_t kWatchdogDevice = 0x07;
constexpr uint8_t kHwmDevice = 0x04;

constexpr uint8_t kWdtControl = 0x71;       // bit 0: time-out status, bit 1: force time-out
constexpr uint8_t kWdtConfig = 0x72;
constexpr uint8_t kWdtTimeoutLow = 0x73;
constexpr uint8_t kWdtTimeoutHigh = 0x74;
constexpr uint8_t kWdtStatus = 0x01;
constexpr uint8_t kWdtForce = 0x02;
constexpr int kStopTries = 10;
constexpr unsigned kStopPauseMs = 100;

constexpr uint8_t kBankRegister = 0x00;
constexpr uint16_t kMonitorConfig = 0x00;
constexpr uint16_t kAlarmRegisters[] = {0x01, 0x02, 0x03};
constexpr double kVoltageStepMv = 12.0;

// Rows the chips share.
// Temperatures 2100 to 2102.
constexpr PlainTemperatureInput kTemperatures[] = {
    {2100, 0x29, 0x40, 0x41},
    {2101, 0x2A, 0x42, 0x43},
    {2102, 0x2B, 0x44, 0x45},
};
// Fans 3100 to 3102 on fan inputs 1 to 3.
constexpr FanCount16Input kFans[] = {
    {3100, 0x0D, 0x18, 0x10, 0x1B},
    {3101, 0x0E, 0x19, 0x11, 0x1C},
    {3102, 0x0F, 0x1A, 0x12, 0x1D},
};
// Alarm words: 0 fans, 1 voltages, 2 temperatures.
constexpr uint8_t F = 0, V = 1, T = 2;
// The alarms of a chip whose voltage 1107 has no limit registers: its alarm
// is its value against Min and Max.
constexpr AlarmBit kAlarmsLimit1107[] = {
    {1100, V, 0}, {1101, V, 1}, {1102, V, 2}, {1103, V, 3}, {1104, V, 4}, {1105, V, 5},
    {1106, V, 6}, {1107, kLimitAlarm, 0}, {2100, T, 0}, {2101, T, 1}, {2102, T, 2}, {3100, F, 0},
    {3101, F, 1}, {3102, F, 2},
};

}  // namespace ite

template <const IteChipTable& Chip>
void CIteChip<Chip>::ExitConfigMode() {
    WriteConfigReg(ite::kConfigControl, ite::kLeaveConfig);
}

template <const IteChipTable& Chip>
void CIteChip<Chip>::EnterConfigMode() {
    ExitConfigMode();
    for (uint8_t key : ite::kEnterKey) WriteIoPort8(IndexPort(), key);
}

template <const IteChipTable& Chip>
void CIteChip<Chip>::SelectWatchdogDevice() {
    EnterConfigMode();
    WriteConfigReg(ite::kDeviceSelect, ite::kWatchdogDevice);
}

template <const IteChipTable& Chip>
void CIteChip<Chip>::SelectHwmDevice() {
    EnterConfigMode();
    WriteConfigReg(ite::kDeviceSelect, ite::kHwmDevice);
}

template <const IteChipTable& Chip>
void CIteChip<Chip>::ExitWatchdogDevice() {
    ExitConfigMode();
}

template <const IteChipTable& Chip>
void CIteChip<Chip>::ExitHwmDevice() {
    ExitConfigMode();
}

template <const IteChipTable& Chip>
void CIteChip<Chip>::StartWatchdog(uint8_t timeout) {
    SelectWatchdogDevice();
    WriteConfigReg(ite::kWdtControl, 0x00);
    WriteConfigReg(ite::kWdtConfig, Chip.watchdogConfig);
    WriteConfigReg(ite::kWdtTimeoutLow, timeout);
    WriteConfigReg(ite::kWdtTimeoutHigh, 0x00);
    SetReloadValue(timeout);
    ExitWatchdogDevice();
}

template <const IteChipTable& Chip>
void CIteChip<Chip>::KickWatchdog() {
    SelectWatchdogDevice();
    WriteConfigReg(ite::kWdtTimeoutLow, ReloadValue());
    WriteConfigReg(ite::kWdtTimeoutHigh, 0x00);
    ExitWatchdogDevice();
}

template <const IteChipTable& Chip>
void CIteChip<Chip>::StopWatchdog() {
    SelectWatchdogDevice();
    WriteConfigReg(ite::kWdtTimeoutLow, 0x00);
    WriteConfigReg(ite::kWdtTimeoutHigh, 0x00);
    // The reload value is kept; wait for the status bit to settle.
    for (int attempt = 0; attempt < ite::kStopTries; ++attempt) {
        uint8_t value = ReadConfigReg(ite::kWdtControl);
        PortIo().Pause(ite::kStopPauseMs);
        if ((value & ite::kWdtStatus) == 0) break;
    }
    ExitWatchdogDevice();
}

template <const IteChipTable& Chip>
void CIteChip<Chip>::TriggerWatchdog() {
    SelectWatchdogDevice();
    UpdateConfigReg(ite::kWdtControl, 0xFF, ite::kWdtForce);
}

template <const IteChipTable& Chip>
bool CIteChip<Chip>::InitHardwareMonitor() {
    if (!CSuperIo::InitHardwareMonitor()) {
        ExitHwmDevice();
        return false;
    }
    if (!ActivateMonitor(ite::kBankRegister)) return false;
    HostLog(kLogInfo, "Hardware Monitoring port address = 0x%0X \n", MonitorAddressPort());
    for (const IteSetupStep& step : Chip.monitorSetup) {
        switch (step.op) {
            case IteSetupStep::Write: WriteHwmReg(step.reg, step.value); break;
            case IteSetupStep::Or: UpdateHwmReg(step.reg, 0xFF, step.value); break;
            case IteSetupStep::And: UpdateHwmReg(step.reg, step.value, 0x00); break;
        }
    }
    ExitHwmDevice();
    return true;
}

template <const IteChipTable& Chip>
void CIteChip<Chip>::UpdateSensors() {
    UpdateVoltages();
    UpdateTemperatures();
    UpdateFans();
    UpdateAlarms();
}

template <const IteChipTable& Chip>
void CIteChip<Chip>::UpdateVoltages() {
    SelectHwmDevice();
    ReadVoltages(Chip.voltages, ite::kVoltageStepMv);
    ExitHwmDevice();
}

template <const IteChipTable& Chip>
void CIteChip<Chip>::UpdateTemperatures() {
    SelectHwmDevice();
    ReadPlainTemperatures(Chip.temperatures);
    ExitHwmDevice();
}

template <const IteChipTable& Chip>
void CIteChip<Chip>::UpdateFans() {
    SelectHwmDevice();
    ReadFanCounts16(Chip.fans);
    ExitHwmDevice();
}

template <const IteChipTable& Chip>
void CIteChip<Chip>::UpdateAlarms() {
    SelectHwmDevice();
    ReadAlarms(ite::kAlarmRegisters, Chip.alarms);
    // Every monitor access wrote the bank (0) into HWM 0x00: start again.
    UpdateHwmReg(ite::kMonitorConfig, 0xFF, Chip.startBits);
    ExitHwmDevice();
}
