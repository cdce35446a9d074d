// Driver of the Nuvoton W83676HG-I / W83677HG: the W83627DHG's configuration
// and watchdog, temperatures behind source selects, fans that give RPM and
// a start-up wait for the chip's status registers.
#pragma once

#include "hwmon/w83627.h"

class CW83677 : public CW83627 {
public:
    using CW83627::CW83627;

    void UpdateSensors() override;

    void UpdateVoltages();
    void UpdateTemperatures();
    void UpdateFans();
    void UpdateAlarms();

    bool InitialStatusPending() const { return initialStatusPending_; }

private:
    // Alarms stay as loaded until the chip's status registers are clear once.
    bool initialStatusPending_ = true;
};
