// Driver of the Winbond W83627DHG: logical devices 0x08 (watchdog), 0x0A
// (ACPI) and 0x0B (hardware monitor), monitor banks through register 0x4E.
#pragma once

#include "hwmon/superio.h"

class CW83627 : public CSuperIo {
public:
    CW83627(uint16_t deviceId, uint8_t indexPort, const char* description, bool hasWatchdog)
        : CSuperIo(deviceId, indexPort, description, hasWatchdog) {}

    void SelectAcpiDevice() override;
    void SelectWatchdogDevice() override;
    void SelectHwmDevice() override;
    void ExitAcpiDevice() override;
    void ExitWatchdogDevice() override;
    void ExitHwmDevice() override;
    void EnableWatchdogEvent() override;
    bool WasResetByWatchdog() override;
    void StartWatchdog(uint8_t timeout) override;
    void KickWatchdog() override;
    void StopWatchdog() override;
    void TriggerWatchdog() override;
    bool InitHardwareMonitor() override;
    void UpdateSensors() override;

    void UpdateVoltages();
    void UpdateTemperatures();
    void UpdateFans();
    void UpdateAlarms();

protected:
    // ActivateMonitor on bank register 0x4E and the port message; the
    // monitor device stays selected when it succeeds.
    bool OpenMonitor();
};
