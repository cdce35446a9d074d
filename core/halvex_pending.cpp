// Operations whose behaviour comes with later work: they exist so that the
// start sequence, the timers and the host events can call them, and do
// nothing yet.
#include "core/halvex.h"

#include "hwmon/superio.h"

void CHalvex::LoadSmartConfig(const TiXmlElement*) {}

int CHalvex::StoragePass(bool) { return 0; }
int CHalvex::DetectToolsAndScan(bool) { return 0; }
void CHalvex::SendStatus() {}
void CHalvex::BuildStorageMessage(TiXmlDocument&) {}
void CHalvex::ReadSensorsAndSendStatus() {}

void CHalvex::HandleConfigUpdate(const char*, uint32_t) {}
void CHalvex::HandleStatusUpdate(const char*, uint32_t) {}

void CHalvex::UpdateDrivePartitions() {}
void CHalvex::RefreshSmart() {}
void CHalvex::ReportPrepStatusOfDisks() {}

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
