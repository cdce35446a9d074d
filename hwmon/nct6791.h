// Driver of the Nuvoton NCT6791D: five fans (3000, 3001, 3003 to 3005),
// watchdog enable bit 6 of CRF0 in logical device 0x0D.
#pragma once

#include "hwmon/nct679x.h"

class CNCT6791 : public CNct679x {
public:
    CNCT6791(uint16_t deviceId, uint8_t indexPort, const char* description, bool hasWatchdog);
};
