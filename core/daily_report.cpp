// The daily SMART report: once a day, near the user's time of day, every
// present disk's SMART table goes into the host's log.
#include <cstdint>
#include <ctime>
#include <string>

#include "core/halvex.h"
#include "exec/clock.h"
#include "plugin/host_channel.h"
#include "storage/disk.h"
#include "storage/time_of_day.h"

namespace {

const char kDefaultDailyLogTime[] = "1:00 AM";

// Seconds since 1970 of the given local date at the given time of day.
int64_t LocalTimeOn(const struct tm& date, int hour, int minute, int second) {
    struct tm moment = date;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    moment.tm_sec = second;
    moment.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&moment));
}

void LogDiskTable(const CDisk& disk, const std::string& stamp) {
    HostLog(kLogInfo, " ");
    HostLog(kLogInfo, "Disk %s overall health assessment : %s", disk.Name.c_str(), disk.Status.c_str());
    HostLog(kLogInfo, "| %s | %s | %s | %s | %s |", "Time", "Device", "SMART ID", "Value", "Threshold");
    for (const auto& entry : disk.attributes) {  // the map is ordered by Id
        const SmartAttribute& attribute = entry.second;
        HostLog(kLogInfo, "| %s | %s | %03d | %03d | %03d |", stamp.c_str(), disk.Name.c_str(),
                static_cast<int>(attribute.Id), static_cast<int>(attribute.CurrentValue),
                static_cast<int>(attribute.ThresholdValue));
    }
}

}  // namespace

void CHalvex::DailySmartReport() {
    const struct tm local = WallClockLocal();
    struct tm probe = local;
    const int64_t now = static_cast<int64_t>(mktime(&probe));

    TimeOfDay when;
    const bool valid = ParseTimeOfDay(DailyLogTime, when);
    if (!valid) DailyLogTime = kDefaultDailyLogTime;  // saved with the next save

    // A new report is owed from 00:01 local on: a check during that minute
    // raises the flag, and so does the first check after the mark, so that a
    // day is not skipped when no check falls into the minute (refresh
    // intervals above a minute, passes that drift by their own duration).
    const int64_t mark = LocalTimeOn(local, 0, 1, 0);
    const bool inMarkMinute = local.tm_hour == 0 && local.tm_min == 1;
    const bool passedMark = now >= mark && lastDailyReportCheck < mark;
    if (!dailyReportDue && (inMarkMinute || passedMark)) dailyReportDue = true;
    lastDailyReportCheck = now;
    if (!valid) return;

    const int64_t target = LocalTimeOn(local, when.hour, when.minute, when.second);
    const int64_t window = refreshIntervalMs / 1000;
    if (now < target - window || now > target + window) return;
    if (!dailyReportDue) return;

    char stamp[128];
    if (strftime(stamp, sizeof stamp, "%c", &local) == 0) stamp[0] = '\0';
    for (const auto& disk : disks) {
        if (!disk || disk->missCount != 0 || disk->attributes.empty()) continue;
        LogDiskTable(*disk, stamp);
    }
    dailyReportDue = false;
    SaveConfiguration();
}
