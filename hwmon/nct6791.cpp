#include "hwmon/nct6791.h"

namespace {

constexpr FanWordInput kFans[] = {
    {3000, 0x4C0, 0x4C1, 0x63A, 0x63B}, {3001, 0x4C2, 0x4C3, 0x63C, 0x63D}, {3003, 0x4C4, 0x4C5, 0x63E, 0x63F},
    {3004, 0x4C6, 0x4C7, 0x640, 0x641}, {3005, 0x4C8, 0x4C9, 0x642, 0x643},
};

constexpr uint8_t kWatchdogEnable = 0x40;

}  // namespace

CNCT6791::CNCT6791(uint16_t deviceId, uint8_t indexPort, const char* description, bool hasWatchdog)
    : CNct679x(deviceId, indexPort, description, hasWatchdog, kFans, kWatchdogEnable) {}
