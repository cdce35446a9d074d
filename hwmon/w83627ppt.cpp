/*
 * Reads the fans as RPM words and takes voltages and temperatures from CW83627 unchanged.
 */
#include "hwmon/w83627ppt.h"

namespace {

constexpr RpmFanInput kFans[] = {
    {3000, 0x650, 0x651, 0x028, {0x047, 4, 2}, {0x05D, 5, 1}, 0x03B},
    {3001, 0x652, 0x653, 0x029, {0x047, 6, 2}, {0x05D, 6, 1}, 0x03C},
    {3002, 0x656, 0x657, 0x03F, {0x059, 0, 2}, {0x04C, 7, 1}, 0x03E},
    {3003, 0x654, 0x655, 0x02A, {0x04B, 6, 2}, {0x05D, 7, 1}, 0x03D},
    {3004, 0x658, 0x659, 0x553, {0x059, 2, 2}, {0x059, 7, 1}, 0x55C},
};

}  // namespace

// The Update methods are not virtual: without this override the base's UpdateSensors would call
// its own UpdateFans and UpdateAlarms.
void CW83627PPT::UpdateSensors() {
    UpdateVoltages();
    UpdateTemperatures();
    UpdateFans();
    UpdateAlarms();
}

void CW83627PPT::UpdateFans() {
    SelectHwmDevice();
    ReadRpmFans(kFans);
    ExitHwmDevice();
}

void CW83627PPT::UpdateAlarms() {
    SelectHwmDevice();
    // The class name is needed here; an unqualified call would recurse.
    CW83627::UpdateAlarms();
    ExitHwmDevice();
}
