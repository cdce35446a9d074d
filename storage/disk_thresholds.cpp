// User thresholds and the alarm list of a disk.
#include <algorithm>

#include "plugin/host_channel.h"
#include "storage/disk.h"
#include "storage/strconv.h"

namespace {

// Keeps a disk's user thresholds and derives its alarm list from them, from the SMART attributes
// and from the drive state. SetThreshold edits the limits; CheckThresholds then compares them with
// the stored attributes and raises or clears alarms through RaiseSmartAlarm and ClearAlarm. Both
// report whether the list really changed, so a standing alarm is counted and logged once and
// afterwards only gets a new time.
constexpr int32_t kAlarmSeverity = 3;

bool BeginsWith(const std::string& text, const std::string& prefix) {
    // A text shorter than the prefix does not match, while an empty prefix matches every text.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The limits themselves count as exceeded.
bool Exceeds(const SmartAttribute& attribute, const ThresholdRecord& threshold) {
    // With min 5 and max 60, the values 5 and 60 raise an alarm, 6 and 59 do not.
    return attribute.CurrentValue <= threshold.Min || attribute.CurrentValue >= threshold.Max;
}

}  // namespace

bool AlarmRecord::Matches(const AlarmRecord& candidate, const AlarmRecord& stored) {
    // The arguments cannot be swapped: the stored text must be the beginning of the candidate's,
    // so a stored "/c0" matches "/c0/p1" but not the reverse.
    return candidate.Id == stored.Id && candidate.isThreshold == stored.isThreshold &&
           BeginsWith(candidate.Source, stored.Source) && BeginsWith(candidate.Message, stored.Message);
}

bool ThresholdRecord::Matches(const ThresholdRecord& candidate, const ThresholdRecord& stored) {
    return candidate.Id == stored.Id && BeginsWith(candidate.diskName, stored.diskName);
}

void CDisk::SetThreshold(int32_t id, int32_t min, int32_t max, bool remove) {
    const ThresholdRecord candidate{Name, id, min, max};
    auto found = std::find_if(thresholds.begin(), thresholds.end(), [&](const ThresholdRecord& stored) {
        return ThresholdRecord::Matches(candidate, stored);
    });
    if (found != thresholds.end()) {
        if (remove) {
            // Erased before ClearAlarm is called, because ClearAlarm keeps an alarm that a
            // threshold still in the list holds.
            thresholds.erase(found);
            ClearAlarm(id);
        } else {
            // Alarms are left alone here; the next CheckThresholds judges them by the new limits.
            found->Min = min;
            found->Max = max;
        }
    } else if (!remove) {
        thresholds.push_back(candidate);
    }
}

int CDisk::CheckThresholds() {
    int count = 0;
    for (const auto& entry : attributes) {
        const SmartAttribute& attribute = entry.second;
        for (const ThresholdRecord& threshold : thresholds) {
            if (threshold.Id != entry.first)
                continue;
            if (Exceeds(attribute, threshold)) {
                if (RaiseSmartAlarm(threshold.Id, true)) {
                    HostLog(kLogWarning,
                            "Disk=%s SMART attribute=%d Value=%d exceeds user-defined threshold (min=%d max=%d)\n",
                            Name.c_str(), static_cast<int>(threshold.Id), static_cast<int>(attribute.CurrentValue),
                            static_cast<int>(threshold.Min), static_cast<int>(threshold.Max));
                    ++count;
                }
            } else if (ClearAlarm(threshold.Id)) {
                ++count;
            }
        }
    }

    // A threshold alarm whose threshold is gone (the host deleted it) has
    // nothing left that could clear it: drop it here.
    const auto orphaned = [this](const AlarmRecord& alarm) {
        return alarm.isThreshold &&
               std::none_of(thresholds.begin(), thresholds.end(),
                            [&](const ThresholdRecord& threshold) { return threshold.Id == alarm.Id; });
    };
    const auto kept = std::remove_if(alarms.begin(), alarms.end(), orphaned);
    // Counted before the erase, which invalidates both iterators; remove_if has only moved the
    // alarms to keep to the front.
    count += static_cast<int>(alarms.end() - kept);
    alarms.erase(kept, alarms.end());

    // Must come before the state check below, so that a missed disk is judged by this text and not
    // by the state it last reported.
    if (missCount > 0)
        Status = kind == kKindTwCli ? "DEGRADED" : "Offline";

    if (IsStatusGood()) {
        if (ClearAlarm(kDriveStateAlarmId))
            ++count;
    } else if (RaiseSmartAlarm(kDriveStateAlarmId, false)) {
        HostLog(kLogWarning, "Disk = %s Status = %s\n", Name.c_str(), Status.c_str());
        ++count;
    }
    return count;
}

bool CDisk::RaiseSmartAlarm(int32_t id, bool isThreshold) {
    AlarmRecord candidate;
    candidate.Id = id;
    candidate.isThreshold = isThreshold;
    candidate.Severity = kAlarmSeverity;
    candidate.Timestamp = Now();
    // A disk without a name is identified by its drive path.
    candidate.Source = Name.empty() ? OtherName : Name;
    for (AlarmRecord& alarm : alarms) {
        if (AlarmRecord::Matches(candidate, alarm)) {
            alarm.Timestamp = candidate.Timestamp;
            return false;
        }
    }
    alarms.push_back(candidate);
    return true;
}

bool CDisk::ClearAlarm(int32_t id) {
    auto alarm = std::find_if(alarms.begin(), alarms.end(), [id](const AlarmRecord& a) { return a.Id == id; });
    if (alarm == alarms.end())
        return false;
    if (alarm->isThreshold) {
        const auto attribute = attributes.find(id);
        // The alarm stays while a threshold of this disk is still exceeded. Without a stored
        // attribute there is no value to compare, so nothing holds it.
        for (const ThresholdRecord& threshold : thresholds) {
            if (threshold.Id == id && threshold.diskName == Name && attribute != attributes.end() &&
                Exceeds(attribute->second, threshold))
                return false;
        }
    }
    alarms.erase(alarm);
    return true;
}

bool CDisk::IsStatusGood() const {
    // An empty status, as before the first reading, raises no alarm; goodStates ignores case, so
    // "ok" finds "OK".
    return Status.empty() || goodStates.count(Status) != 0;
}
