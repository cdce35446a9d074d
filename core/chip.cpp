// The Super I/O chip's life cycle: detection, watchdog, hardware monitor and
// release.  Every operation takes the chip mutex itself; the flags that host
// threads read without it are atomic.
#include <mutex>

#include "core/halvex.h"
#include "hwmon/detect.h"
#include "hwmon/port_io.h"
#include "hwmon/superio.h"
#include "plugin/host_channel.h"

void CHalvex::DetectSuperIo() {
    uint16_t unsupportedId = 0;
    {
        std::lock_guard<std::mutex> lock(chipMutex);
        if (!chip) {
            if (!PortIo().RequestPrivilege()) {
                HostLog(kLogWarning, "Cannot change the privilege level to start the watchdog");
                return;
            }
            uint16_t id = 0;
            uint8_t port = 0;
            if (!DetectWinbondSuperIo(id, port)) DetectIteSuperIo(id, port);
            chip = CreateSuperIo(id, port, systemInfo.BoardVendor());
            if (!chip) unsupportedId = static_cast<uint16_t>(id & 0xFFF0);
        }
        if (chip) {
            if (!chipPresent) HostLog(kLogInfo, "%s found in the system", chip->Description().c_str());
            chip->SetBoard(systemInfo.BoardVendor(), systemInfo.BoardModel());
            chipPresent = true;
            return;
        }
    }
    HostLog(kLogError, "Unsupported or no super i/o found in the system. Device id [0x%04X]", unsupportedId);
    ReleaseSuperIo();
}

void CHalvex::InitHardwareMonitor() {
    bool loadMsr = false;
    {
        std::lock_guard<std::mutex> lock(chipMutex);
        if (monitorInitialised || !chipPresent || !sensorsEnabled || !chip) return;
        monitorInitialised = chip->InitHardwareMonitor();
        loadMsr = monitorInitialised && chip->NeedsMsr();
    }
    // Runs a tool: outside the chip mutex, before the worker thread starts.
    if (loadMsr) LoadMsrModuleOnce();
}

void CHalvex::StartWatchdog() {
    std::lock_guard<std::mutex> lock(chipMutex);
    if (watchdogRunning || !chipPresent || !watchdogEnabled || !chip || !chip->HasWatchdog() || !portIoAllowed) {
        return;
    }
    chip->EnableWatchdogEvent();
    if (chip->WasResetByWatchdog()) HostLog(kLogWarning, "Unexpected errors caused the system to reboot");
    chip->StartWatchdog(static_cast<uint8_t>(watchdogTimeout & 0xFF));
    watchdogRunning = true;
    HostLog(kLogInfo, "Watchdog timer started successfully");
}

void CHalvex::KickWatchdog() {
    std::lock_guard<std::mutex> lock(chipMutex);
    if (chip && watchdogEnabled && watchdogRunning) chip->KickWatchdog();
}

void CHalvex::ReadSensors() {
    std::lock_guard<std::mutex> lock(chipMutex);
    if (chip && monitorInitialised) chip->UpdateSensors();
}

void CHalvex::StopWatchdog() {
    std::lock_guard<std::mutex> lock(chipMutex);
    // Cleared before the chip is stopped, under the mutex: an answer waiting
    // for the mutex then finds the watchdog stopped and cannot re-arm it.
    const bool wasRunning = watchdogRunning.exchange(false);
    if (!chip || !wasRunning) return;
    HostLog(kLogInfo, "Stopping the watchdog timer");
    chip->StopWatchdog();
}

void CHalvex::ReleaseSuperIo() {
    std::lock_guard<std::mutex> lock(chipMutex);
    chip.reset();
    chipPresent = false;
}

void CHalvex::ShutdownHardwareMonitor() {
    std::lock_guard<std::mutex> lock(chipMutex);
    if (!monitorInitialised || !chipPresent || !sensorsEnabled || !chip) return;
    chip->ClearSensors();
    monitorInitialised = false;
}
