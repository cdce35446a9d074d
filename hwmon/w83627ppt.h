// Driver of the Nuvoton W83627DHG-P / W83627DHG-PT: the W83627DHG with fans
// that give RPM words.
#pragma once

#include "hwmon/w83627.h"

class CW83627PPT : public CW83627 {
public:
    using CW83627::CW83627;

    void UpdateSensors() override;

    void UpdateFans();
    // The W83627DHG's alarm bits, read inside configuration mode.
    void UpdateAlarms();
};
