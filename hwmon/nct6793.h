// Driver of the Nuvoton NCT6793D: six fans (3000 to 3005), watchdog enable
// bit 7 of CRF0 in logical device 0x0D.
#pragma once

#include "hwmon/nct679x.h"

class CNCT6793 : public CNct679x {
public:
    CNCT6793(uint16_t deviceId, uint8_t indexPort, const char* description, bool hasWatchdog);
};
