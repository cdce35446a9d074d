// Driver of the Winbond W83627UHG: the W83627DHG without voltage input 1006
// and with two fans whose limits are written once.
#pragma once

#include "hwmon/w83627.h"

class CW83627UHG : public CW83627 {
public:
    using CW83627::CW83627;

    void UpdateSensors() override;

    void UpdateVoltages();
    void UpdateFans();
    void UpdateAlarms();
};
