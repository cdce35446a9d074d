/*
 * Loads the saved configuration on construction and supplies default self-test schedules when none
 * were read.
 */
#include "core/halvex.h"

#include "hwmon/superio.h"

CHalvex::CHalvex() {
    LoadConfiguration();
    if (selfTestSchedules.empty()) {
        selfTestSchedules[0] = SelfTestSchedule{0x7F, 3600};  // short: every day at 01:00
        selfTestSchedules[1] = SelfTestSchedule{0, 0};        // long: never
    }
}

CHalvex::~CHalvex() = default;
