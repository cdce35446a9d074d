// A disk's self-test state from the self-test tool's report.
#include <cstdio>
#include <ctime>

#include "plugin/host_channel.h"
#include "storage/disk.h"
#include "storage/strconv.h"

namespace {

// Turns the self-test tool's report into the disk's progress, status, start time and log lines.
// UpdateSelfTestStatus picks the elements with the disk's name and either records a running test
// or, once the test has ended or a full report is asked for, hands the log entries to
// ParseSelfTestReports and then to LogSelfTestReports. Both date entries of WDC drives from the
// stored power-on hours, so the attribute table has to be read beforehand. Failures inside a
// model's suppressed address range are turned into status 2.
constexpr int32_t kSelfTestRunning = 1;
constexpr int32_t kSelfTestSuppressed = 2;
constexpr int32_t kSelfTestFailed = 3;
constexpr int32_t kPowerOnHours = 9;

// Drive models whose self-test reports failures in a fixed address range
// that are not real (both ends included).
struct SuppressedRange {
    const char* model;
    uint64_t first;
    uint64_t last;
    // Serves as the format string of HostLog, which passes the disk's name and then its model: a
    // new entry needs exactly these two %s.
    const char* message;
};

constexpr SuppressedRange kSuppressedRanges[] = {
    {"WD2000FYYZ", 10000000, 20000000, "%s, %s - Self-test error suppressed for LBA range (10000000,20000000)"},
    {"WD4000FYYZ", 15000000, 35000000, "%s, %s - Self-test error suppressed for LBA range (15000000,35000000)"},
};

bool IsWdc(const std::string& model) {
    return model.find("WDC") != std::string::npos;
}

int32_t CurrentHour() {
    // The integer division drops the minutes: 7300 becomes 7200.
    return Now() / 3600 * 3600;
}

// Local date and time in asctime's form (ending with a line feed).
std::string AscTime(uint32_t seconds) {
    const time_t when = static_cast<time_t>(seconds);
    struct tm local {};
    char buffer[64] = {0};
    // asctime_r needs room for at least 26 bytes; a time that cannot be converted gives an empty
    // text.
    if (!localtime_r(&when, &local) || !asctime_r(&local, buffer)) return std::string();
    return buffer;
}

}  // namespace

void CDisk::UpdateSelfTestStatus(const std::vector<SelfTestDiskReport>& report, bool full) {
    for (const SelfTestDiskReport& element : report) {
        if (!element.name || *element.name != Name) continue;
        // A full report counts as a change even when no value differs.
        selfTestChanged = full;
        if (!element.selfTestStatus) continue;

        if (*element.selfTestStatus == kSelfTestRunning) {
            if (!element.pcRemain) continue;
            // The tool reports what remains: 90 left is stored as 10 percent done.
            const int32_t percent = 100 - *element.pcRemain;
            if (Percent != percent) {
                Percent = percent;
                selfTestChanged = true;
                // Only the step from another status to running sets the time and logs the start,
                // so SelfTestStatus must not be set to running before this check.
                if (SelfTestStatus != kSelfTestRunning) {
                    SelfTestTime = CurrentHour();
                    HostLog(kLogInfo, "Self-test started on %s", Name.c_str());
                }
            }
            SelfTestStatus = kSelfTestRunning;
            continue;
        }

        // No test runs.
        if (full) {
            SelfTestTime = 0;
            selfTestStamp = 0;
        } else if (SelfTestStatus != kSelfTestRunning) {
            // Nothing was seen running, so there is no test left to watch:
            // a short test that ended (or never began) between two reports
            // must not be taken for a stalled one later.
            selfTestStamp = 0;
            continue;
        } else {
            // The watched test has ended.
            SelfTestTime = 0;
            selfTestStamp = 0;
            // Has to run before the entries are parsed: SelfTestTimeFromPoh counts back from the
            // stored power-on hours, and a reading from before the test would shift the computed
            // time.
            ReadSmartAttributes();
        }
        ParseSelfTestReports(element.entries);
        LogSelfTestReports(element.entries);
        // Also prepares for the next test: its first progress, say 10, differs from 100 and is
        // therefore noticed as a start.
        Percent = 100;
        selfTestChanged = true;
    }
}

void CDisk::ParseSelfTestReports(const std::vector<SelfTestLogEntry>& entries) {
    if (entries.empty()) {
        SelfTestStatus = 0;
        return;
    }
    int32_t status = 0;
    std::string statusText;
    for (const SelfTestLogEntry& entry : entries) {
        if (!entry.id) continue;
        // Entry 1 holds the latest result and supplies status, text and time. Another entry
        // matters only if it failed with an address: inside the suppressed range it turns the
        // status into 2, otherwise the status stays as it is.
        if (*entry.id == 1) {
            if (entry.timestamp && IsWdc(Model))
                SelfTestTime = static_cast<int32_t>(SelfTestTimeFromPoh(static_cast<uint32_t>(*entry.timestamp)));
            if (entry.statusCode) status = *entry.statusCode;
            if (entry.failLba) status = FilterSelfTestError(status, ParseFailLba(*entry.failLba));
            statusText = entry.status.value_or(std::string());
        } else if (entry.statusCode && *entry.statusCode == kSelfTestFailed && entry.failLba) {
            status = FilterSelfTestError(status, ParseFailLba(*entry.failLba));
        }
    }
    // A failure that is already known is not logged again with every report.
    if (status == SelfTestStatus) return;
    SelfTestStatus = status;
    selfTestChanged = true;
    if (status == kSelfTestFailed)
        HostLog(kLogWarning, "%s: self-test status - %s", Name.c_str(), statusText.c_str());
}

void CDisk::LogSelfTestReports(const std::vector<SelfTestLogEntry>& entries) const {
    for (const SelfTestLogEntry& entry : entries) {
        if (!entry.type || !entry.status || !entry.id || *entry.id == 0 || !entry.timestamp ||
            *entry.timestamp == 0)
            continue;
        const std::string failLba = entry.failLba.value_or(std::string());
        if (IsWdc(Model)) {
            const std::string when = AscTime(SelfTestTimeFromPoh(static_cast<uint32_t>(*entry.timestamp)));
            HostLog(kLogInfo, "| %s | Self-test #%02d | %s | %s | %s | %s", Name.c_str(), static_cast<int>(*entry.id),
                    entry.type->c_str(), entry.status->c_str(), when.c_str(), failLba.c_str());
        } else {
            HostLog(kLogInfo, "| %s | Self-test #%02d | %s | %s | %s", Name.c_str(), static_cast<int>(*entry.id),
                    entry.type->c_str(), entry.status->c_str(), failLba.c_str());
        }
    }
}

uint32_t CDisk::SelfTestTimeFromPoh(uint32_t testHours) const {
    const auto it = attributes.find(kPowerOnHours);
    if (it == attributes.end()) return 0;
    const uint32_t nowHours = static_cast<uint32_t>(Now()) / 3600u;
    // Hours since the test are taken off the current hour: at hour 480000 with 5000 power-on
    // hours, a test at 4990 ran 10 hours ago, which gives 479990 * 3600 = 1727964000.
    return (nowHours - (it->second.RawValue - testHours)) * 3600u;
}

int32_t CDisk::FilterSelfTestError(int32_t status, uint64_t address) const {
    for (const SuppressedRange& range : kSuppressedRanges) {
        // The model must be equal, not just contained. For WD2000FYYZ the address 20000000 is
        // still suppressed, 20000001 is not.
        if (Model == range.model && address >= range.first && address <= range.last) {
            HostLog(kLogInfo, range.message, Name.c_str(), Model.c_str());
            return kSelfTestSuppressed;
        }
    }
    return status;
}
