// One physical disk: on a controller port or attached directly.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

#include "storage/alarm_record.h"
#include "storage/selftest_parse.h"
#include "storage/smart_attribute.h"
#include "storage/storage_element.h"
#include "storage/threshold_record.h"
#include "sysinfo/lshw_parse.h"

class CController;

// Orders texts without regard to case (strcasecmp).
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

// Where a disk record came from.
enum : int32_t {
    kSourceConfigFile = 0,
    kSourcePortMap = 1,
    kSourceSmartctl = 2,
};

class CDisk : public CStorageElement {
public:
    CDisk();
    explicit CDisk(const std::string& name);
    ~CDisk() override;

    // The "Disk" element of the configuration document.
    std::unique_ptr<TiXmlElement> ToXml() const override;

    // Sets the scalar fields that a tool fills back to "not read" and fills
    // goodStates; strings, lists and base fields are left alone.
    void Reset();

    // A background task runs on the RAID unit that holds the disk.
    bool IsUnitActive() const;
    // The serial number of the disk's RAID unit; the text keeps what it
    // held when the disk is in no known unit.
    void GetUnitSerial(std::string& serial) const;

    // Sends the disk's drive-preparation record to the host.
    void ReportPrepStatus();
    // Drive preparation: ties the disk to its partition entry (SupportsPrep,
    // partition, PrepStatus 1 when it needs preparing); whether it still
    // needs it; runs the preparation script on a host request (true when
    // the script ended with status 0).
    void SetPartitionInfo(const PartitionEntry& entry);
    bool NeedsPrep() const;
    bool RunDrivePrep();

    // Appends the threshold unless one with the same Id is there already.
    void AddThreshold(const ThresholdRecord& threshold);
    // Adds, updates or (remove) deletes the disk's threshold for the id.
    void SetThreshold(int32_t id, int32_t min, int32_t max, bool remove);

    // Compares the attributes with the thresholds and the drive state with
    // goodStates, raising and clearing alarms; returns how many changed.
    int CheckThresholds();
    // Appends an alarm; false when an equal one was only refreshed.
    bool RaiseSmartAlarm(int32_t id, bool isThreshold);
    // Removes the first alarm of the id unless a threshold of the disk still
    // holds it; true when one was removed.
    bool ClearAlarm(int32_t id);
    // Status is empty or one of goodStates.
    bool IsStatusGood() const;

    // The "Disk" element of the status document, or null when the health
    // text is unchanged; force writes the alarm time in any case.
    std::unique_ptr<TiXmlElement> BuildAlarmXml(bool force);

    // smartctl: identity (0 when the disk is to be monitored, 1 otherwise),
    // switching SMART on (1 when the tool ran but did not confirm) and the
    // attribute table.
    int ReadIdentity();
    int EnableSmart();
    void ReadSmartAttributes();
    // Inserts a new attribute (true) or takes the current and raw values of
    // a fresh reading into the stored one, marking it changed when either
    // moved (false).
    bool UpsertSmartAttribute(const SmartAttribute& attribute);
    // storcli's SMART page, else its temperature.
    void ReadStorcliSmart();

    // Drive details from the RAID tools and the hot-spare role (defined
    // with their tools; see storage/pending_disk.cpp for the ones not built
    // yet).
    int ReadTwDriveDetails();
    int ReadStorcliDriveInfo();
    bool ReadStorcliSmartData();
    void ReadStorcliTemperature();
    void SetHotSpare(bool remove);

    // Self-tests: applies the tool's report (every "Disk" element with the
    // disk's name; full applies the latest result and logs the whole
    // self-test log again), and its parts.
    void UpdateSelfTestStatus(const std::vector<SelfTestDiskReport>& report, bool full);
    void ParseSelfTestReports(const std::vector<SelfTestLogEntry>& entries);
    void LogSelfTestReports(const std::vector<SelfTestLogEntry>& entries) const;
    // The whole hour, in seconds since 1970, at which a test ran at the
    // given power-on hours; 0 without a power-on-hours attribute.
    uint32_t SelfTestTimeFromPoh(uint32_t testHours) const;
    // 2 for a failure in the known bad range of a drive model, else the status.
    int32_t FilterSelfTestError(int32_t status, uint64_t address) const;
    bool IsSelfTestFailed() const { return SelfTestStatus == 3; }
    // storcli disks: "set good force" before adding a disk in state UBad.
    void SetUnconfiguredGood();

    // The disk match rule of the merge; a pairing sets the known disk's
    // matched flag.
    static bool Matches(CDisk& known, const CDisk& fresh);
    // The known disk takes over the fresh record's values, by the records'
    // sources; only after Matches paired them.
    static void Update(CDisk& known, const CDisk& fresh);

    int32_t SmartAvailable = -1;  // -1 not read, 0 no usable SMART, 1 available
    int32_t SmartEnabled = -1;    // -1 not read, 0 disabled, 1 enabled
    int32_t Capacity = -1;        // GB
    int32_t Speed = -1;           // rpm
    std::string ControllerName;
    std::string UnitName;
    std::string OtherName;        // drive path of a RAID disk
    std::string deviceName;       // operating-system device of a RAID disk
    std::vector<AlarmRecord> alarms;
    std::vector<ThresholdRecord> thresholds;
    std::map<int32_t, SmartAttribute> attributes;
    std::set<std::string> Drives;  // host drive names on the disk
    CController* controller = nullptr;  // not owning
    bool matched = false;
    int32_t source = -1;
    int32_t port = -1;            // controller port, enclosure slot or bay slot
    std::string lastAlarmText;
    bool markedForRemoval = false;
    std::set<std::string, NoCaseLess> goodStates;
    double LinkSpeed = -1.0;      // Gbit/s
    int32_t did = -1;             // storcli device id
    std::string Vendor;
    bool Hotspare = false;
    int32_t Percent = -1;         // self-test progress
    int32_t SelfTestStatus = 0;
    bool selfTestChanged = false;
    int32_t SelfTestTime = 0;     // seconds since 1970
    uint32_t selfTestStamp = 0;   // monotonic ms of the last short self-test start
    int32_t PrepStatus = 0;
    PartitionEntry partition;
    std::string passThroughDevice;
};

// Sends the disk's drive-preparation record (applied to every disk of the
// inventory, in order, by the start sequence).
void SendDiskRecord(std::shared_ptr<CDisk>& disk);

