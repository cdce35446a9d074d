// One active alarm of a disk or a controller.
#pragma once

#include <cstdint>
#include <string>

// Id of the alarm that a drive state outside the healthy states raises.
constexpr int32_t kDriveStateAlarmId = 255;

struct AlarmRecord {
    int32_t Id = 0;            // SMART attribute id, or 255 for the drive state
    bool isThreshold = false;  // raised by a threshold (not the drive state)
    int32_t Severity = 3;
    int32_t Timestamp = 0;     // seconds since 1970: raised or last found active
    std::string Message;
    std::string Source;        // the disk's Name, or its OtherName

    // The candidate stands for the stored alarm: same Id and kind, and the
    // candidate's Source and Message each begin with the stored one's.
    static bool Matches(const AlarmRecord& candidate, const AlarmRecord& stored);
};
