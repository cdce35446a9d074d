/*
 * Ties the main object's passes to the job loop and fixes the order of start and stop. Host
 * threads only queue their documents through the loop, which calls back into the handler that
 * picks the update by kind. Start has to finish its scan before the worker exists, and Stop has to
 * end the worker before the chip is released.
 */
#include "core/threadman.h"

#include "hwmon/port_io.h"

#include "exec/command.h"
#include "plugin/host_channel.h"

CThreadMan::CThreadMan()
    : loop_({[this] { ReadSensorsAndSendStatus(); }, [this] { return PeriodA(); }},
            {[this] { StoragePass(false); }, [this] { return PeriodB(); }},
            {[this] { RefreshSmart(); }, [this] { return PeriodC(); }},
            [this](const HostEvent& event) { OnHostEvent(event); }) {}

CThreadMan::~CThreadMan() {
    // Done here because the loop's jobs call into this object, which must still be whole until the
    // worker is joined.
    if (!stopped_) Stop();
}

void CThreadMan::Start() {
    CCommand::SetAborting(false);
    portIoAllowed = PortIo().RequestPrivilege();
    UpdateDrivePartitions();
    DetectToolsAndScan(true);
    DetectSuperIo();
    StartWatchdog();
    InitHardwareMonitor();
    ReportPrepStatusOfDisks();
    SaveConfiguration();
    // Last, so that no timer job runs alongside the steps above.
    loop_.StartWorker();
}

bool CThreadMan::WatchClock() {
    return loop_.WatchClock();
}

void CThreadMan::PostConfigUpdate(const void* data, uint32_t length) {
    if (!data || length == 0) return;
    loop_.PostHostEvent(2, data, length);
}

void CThreadMan::PostStatusUpdate(const void* data, uint32_t length) {
    if (!data || length == 0) return;
    loop_.PostHostEvent(6, data, length);
}

void CThreadMan::OnHostEvent(const HostEvent& event) {
    const char* text = static_cast<const char*>(event.data);
    if (event.kind == 2) {
        HostLog(kLogTrace, "ZEVUZOZE: Config update ");
        HandleConfigUpdate(text, event.length);
    } else if (event.kind == 6) {
        HostLog(kLogTrace, "ZEVUZOZE: Status Update");
        HandleStatusUpdate(text, event.length);
    }
}

void CThreadMan::OnWatchdogWrite() {
    if (portIoAllowed) KickWatchdog();
}

void CThreadMan::Stop() {
    if (stopped_) return;
    stopped_ = true;
    if (watchdogEnabled && watchdogRunning) StopWatchdog();
    // A tool still running ends now, and the job that ran it soon after.
    CCommand::SetAborting(true);
    loop_.Stop();
    // Cleared only after the worker is joined; earlier, its job could start another tool.
    CCommand::SetAborting(false);
    ReleaseSuperIo();
}
