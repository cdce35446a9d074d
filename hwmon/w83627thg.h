// Driver of the Winbond W83627THF / W83627THG: no usable watchdog, 16 mV
// voltage steps with a special core-voltage mode of input 1000, and a single
// fan.
#pragma once

#include "hwmon/w83627.h"

class CW83627THG : public CW83627 {
public:
    using CW83627::CW83627;

    bool InitHardwareMonitor() override;
    void UpdateSensors() override;

    void UpdateVoltages();
    void UpdateFans();
    void UpdateAlarms();
};
