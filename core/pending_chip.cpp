// The Super I/O chip life cycle: not built yet (no chip is ever detected).
#include "core/halvex.h"

#include "hwmon/superio.h"

void CHalvex::DetectSuperIo() {}
void CHalvex::InitHardwareMonitor() {}
void CHalvex::StartWatchdog() {}
void CHalvex::KickWatchdog() {}
void CHalvex::ReadSensors() {}
void CHalvex::StopWatchdog() {}
void CHalvex::ReleaseSuperIo() {
    std::lock_guard<std::mutex> lock(chipMutex);
    chip.reset();
    chipPresent = false;
}
void CHalvex::ShutdownHardwareMonitor() {}
