// What the Nuvoton NCT6791D and NCT6793D share: the W83627DHG's logical
// devices and watchdog, with the newer register map of the hardware monitor
// (voltages in bank 4, a fourth alarm register, fan speeds as RPM words),
// an extra watchdog enable bit in logical device 0x0D, and the CPU core
// voltage (sensor 1200) read from the processor's performance-status MSR.
// The two chips differ only in their fan registers and in that bit.
#pragma once

#include "hwmon/w83627.h"

class CNct679x : public CW83627 {
public:
    // Enter configuration mode and select logical device 0x0D / leave.
    void SelectDevice0D();
    void ExitDevice0D();

    void EnableWatchdogEvent() override;
    void StartWatchdog(uint8_t timeout) override;
    bool InitHardwareMonitor() override;
    void UpdateSensors() override;

    // The readers of one pass (these replace the W83627DHG's).
    void UpdateVoltages();
    void UpdateTemperatures();
    void UpdateFans();
    void UpdateAlarms();

protected:
    // `fans`: the chip's fan rows; `watchdogEnable`: the bit set in CRF0 of
    // logical device 0x0D when the watchdog is armed.
    CNct679x(uint16_t deviceId, uint8_t indexPort, const char* description, bool hasWatchdog,
             Table<FanWordInput> fans, uint8_t watchdogEnable);

private:
    // Sensor 1200: ((MSR 0x198 >> 32) & 0xFFFF) x 1000 / 8192 mV; 0 (not
    // reported) when the MSR cannot be read.
    void ReadCoreVoltage();

    Table<FanWordInput> fans_;
    uint8_t watchdogEnable_;
};
