// Driver of the Nuvoton NCT6776F/D and NCT5573D: the W83627DHG's layout with
// temperatures behind source selects, RPM fan words and, on the NCT5573D, no
// usable ACPI watchdog registers.
#pragma once

#include "hwmon/w83627.h"

class CNct6776 : public CW83627 {
public:
    CNct6776(uint16_t deviceId, uint8_t indexPort, const char* description, bool hasWatchdog, bool acpiUsable)
        : CW83627(deviceId, indexPort, description, hasWatchdog), acpiWatchdogUsable_(acpiUsable) {}

    void EnableWatchdogEvent() override;
    bool WasResetByWatchdog() override;
    void StartWatchdog(uint8_t timeout) override;
    void UpdateSensors() override;

    void UpdateVoltages();
    void UpdateTemperatures();
    void UpdateFans();
    void UpdateAlarms();

    bool AcpiWatchdogUsable() const { return acpiWatchdogUsable_; }

private:
    bool acpiWatchdogUsable_;
};
