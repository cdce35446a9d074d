// Disk self-tests through the self-test tool: requests, the schedule, the
// tool's report and the stall rule for short tests.
#include <string>

#include "core/halvex.h"
#include "exec/clock.h"
#include "exec/command.h"
#include "exec/oshelpers.h"
#include "plugin/host_channel.h"
#include "storage/disk.h"
#include "storage/selftest_parse.h"

namespace {

constexpr int32_t kShortTest = 0;
constexpr int32_t kLongTest = 1;
constexpr int32_t kStopTests = 2;
// A short test still running this long after its start is stopped.
constexpr uint32_t kStallLimitMs = 179999;

// Null for an unknown kind, which makes StartSelfTest return before it runs anything.
const char* CommandWord(int32_t kind) {
    switch (kind) {
    case kShortTest: return "startshort";
    case kLongTest: return "startlong";
    case kStopTests: return "stop";
    default: return nullptr;
    }
}

void LogRefusal() {
    HostLog(kLogInfo, "Self-test not started because a RAID bg task is running");
}

// The schedule is due when the weekday's bit is set and the time of day lies
// within one refresh interval from its start.
bool IsDue(const std::map<int32_t, SelfTestSchedule>& schedules, int32_t key, int weekday, uint32_t secondsOfDay,
           uint32_t intervalSec) {
    const auto it = schedules.find(key);
    if (it == schedules.end()) return false;
    // Bit 0 is Sunday, as in tm_wday, so Days 5 means Sunday and Tuesday.
    if ((it->second.Days & (1u << weekday)) == 0) return false;
    // The unsigned subtraction turns a time before the start into a huge value, so one comparison
    // checks both ends. With Start 7200 and an interval of 600, second 7500 gives 300 and is due,
    // 7800 gives 600 and is not, and 7100 wraps to 4294967196 and is not.
    return secondsOfDay - static_cast<uint32_t>(it->second.Start) < intervalSec;
}

}  // namespace

// An empty name addresses all disks at once, and then a single disk in an active unit refuses the
// whole request. A name that is not in the list ends the call without a log line.
void CHalvex::StartSelfTest(int32_t kind, const std::string& diskName) {
    const char* word = CommandWord(kind);
    if (!word) return;
    CCommand command;
    std::string output;

    if (!diskName.empty()) {
        const auto it = FindStorageElementByName(disks, diskName);
        if (it == disks.end()) return;
        CDisk& disk = **it;
        if (disk.IsUnitActive()) {
            LogRefusal();
            return;
        }
        command.Run(output, "zizavuduzo", "-c", word, "-d", disk.Name.c_str(), nullptr);
        if (kind == kShortTest) disk.selfTestStamp = MonotonicMs();
        return;
    }

    for (const auto& disk : disks) {
        if (disk && disk->IsUnitActive()) {
            LogRefusal();
            return;
        }
    }
    const int result = command.Run(output, "zizavuduzo", "-c", word, nullptr);
    if (result != 0) {
        HostLog(kLogWarning, "Self-test command failed: %s", output.c_str());
    } else {
        HostLog(kLogInfo, "Self-tests %s successfully", kind == kStopTests ? "stopped" : "started");
        // This can lead back here through AbortStalledSelfTests, but then with a disk name. That
        // branch returns without another update, which ends the recursion.
        UpdateSelfTests(true);
        SendStatus();
    }
    if (kind == kShortTest) {
        const uint32_t now = MonotonicMs();
        for (const auto& disk : disks) {
            if (disk) disk->selfTestStamp = now;
        }
    }
}

void CHalvex::CheckSelfTestSchedule() {
    // Weekday and seconds come from one reading, so they cannot fall on different sides of
    // midnight.
    const struct tm local = WallClockLocal();
    const int weekday = local.tm_wday;
    const uint32_t secondsOfDay = static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    const uint32_t intervalSec = static_cast<uint32_t>(refreshIntervalMs / 1000);
    if (IsDue(selfTestSchedules, kShortTest, weekday, secondsOfDay, intervalSec)) {
        StartSelfTest(kShortTest, std::string());
        // When both schedules are due, the short test wins and the long one is not started in this
        // pass.
        return;
    }
    if (IsDue(selfTestSchedules, kLongTest, weekday, secondsOfDay, intervalSec))
        StartSelfTest(kLongTest, std::string());
}

void CHalvex::UpdateSelfTests(bool full) {
    CCommand command;
    std::string output;
    command.Run(output, "zizavuduzo", "-c", "report", nullptr);
    if (const auto report = ParseSelfTestReport(output)) {
        for (const auto& disk : disks) {
            if (disk) disk->UpdateSelfTestStatus(*report, full);
        }
    }
    // Runs even when the report could not be parsed, then with the Percent values left from
    // earlier.
    AbortStalledSelfTests();
}

void CHalvex::AbortStalledSelfTests() {
    const uint32_t now = MonotonicMs();
    for (const auto& disk : disks) {
        if (!disk || disk->Percent == -1 || disk->selfTestStamp == 0) continue;
        // The subtraction also holds when the 32-bit millisecond counter wraps: a stamp of
        // 4294967000 and a now of 180000 give 180296, which is over the limit.
        if (now - disk->selfTestStamp > kStallLimitMs) {
            StartSelfTest(kStopTests, disk->Name);
            HostLog(kLogWarning, "%s: aborting stalled self-test", disk->Name.c_str());
        }
    }
}
