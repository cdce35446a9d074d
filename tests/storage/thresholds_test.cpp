/*
 * Drives a disk through raising, refreshing and clearing alarms, and compares return values, the
 * alarm list and the host's log. CheckThresholds holds the attribute readings against the
 * thresholds and the status against the healthy states. It returns how many alarms it raised or
 * cleared, so a steady state gives 0. A threshold alarm carries the attribute's id, the
 * drive-state alarm the id 255. The wall-clock offset is state shared beyond a single disk, and
 * the fixture sets it back to 0 after each test.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exec/clock.h"
#include "storage/disk.h"
#include "storage/strconv.h"
#include "tests/support/test_util.h"

namespace {

SmartAttribute Reading(int32_t id, int32_t current) {
    return SmartAttribute(id, 0x0022, current, current, 0, 0);
}

// The disk name is a parameter because SetThreshold and ClearAlarm compare it while
// CheckThresholds does not, so a test can give a disk a threshold filed under another name.
ThresholdRecord Limit(const std::string& diskName, int32_t id, int32_t min, int32_t max) {
    ThresholdRecord threshold;
    threshold.diskName = diskName;
    threshold.Id = id;
    threshold.Min = min;
    threshold.Max = max;
    return threshold;
}

// A present, healthy disk with one reading of attribute 194.
struct DiskFixture : ::testing::Test {
    DiskFixture() {
        disk.Status = "OK";
        SetValue(194, 35);
    }
    // RaisedOnceAndClearedOnce leaves the clock moved by 1000 seconds. Resetting it here also
    // covers a test that a failed ASSERT ends early.
    ~DiskFixture() override { SetWallClockOffset(0); }

    void SetValue(int32_t id, int32_t value) {
        // In a map, emplace leaves an existing key as it is, so without the erase a second
        // SetValue for the same id would keep the old reading.
        disk.attributes.erase(id);
        disk.attributes.emplace(id, Reading(id, value));
    }
    // Keeps the order of the alarm list, so a comparison checks the order of raising as well as
    // which alarms exist.
    std::vector<int32_t> AlarmIds() const {
        std::vector<int32_t> ids;
        for (const AlarmRecord& alarm : disk.alarms)
            ids.push_back(alarm.Id);
        return ids;
    }

    // Members are built in this order and destroyed in reverse, so the capture is in place before
    // the disk exists and outlives it.
    HostCapture host;
    CDisk disk{"/dev/sda"};
};

using Thresholds = DiskFixture;

// Reaching a limit is enough: a reading is within range only if min < value < max. With 20 to 50,
// the readings 21 and 49 pass while 20 and 50 raise an alarm. With 30 to 30 nothing lies strictly
// between, so 30 is exceeded too.
TEST_F(Thresholds, LimitsCountAsExceeded) {
    const struct {
        int32_t min, max, value;
        bool exceeded;
    } cases[] = {
        {20, 50, 19, true},   {20, 50, 20, true},   {20, 50, 21, false}, {20, 50, 35, false},
        {20, 50, 49, false},  {20, 50, 50, true},   {20, 50, 51, true},  {0, 60, 0, true},
        {0, 60, 1, false},    {-10, 10, -10, true}, {-10, 10, -9, false}, {30, 30, 30, true},
        // An empty range (min above max) is exceeded by every value.
        {50, 20, 35, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "min " << c.min << " max " << c.max << " value " << c.value);
        // Each case needs a new disk: an alarm left by the case before would only be refreshed,
        // and the check would return 0 instead of 1.
        CDisk fresh("/dev/sdb");
        fresh.Status = "OK";
        fresh.attributes.emplace(194, Reading(194, c.value));
        fresh.AddThreshold(Limit("/dev/sdb", 194, c.min, c.max));
        EXPECT_EQ(fresh.CheckThresholds(), c.exceeded ? 1 : 0);
        ASSERT_EQ(fresh.alarms.size(), c.exceeded ? 1u : 0u);
        if (c.exceeded) {
            const AlarmRecord& alarm = fresh.alarms[0];
            EXPECT_EQ(alarm.Id, 194);
            EXPECT_TRUE(alarm.isThreshold);
            EXPECT_EQ(alarm.Severity, 3);
            EXPECT_EQ(alarm.Message, "");
            EXPECT_EQ(alarm.Source, "/dev/sdb");
        }
    }
}

TEST_F(Thresholds, RaisedOnceAndClearedOnce) {
    disk.AddThreshold(Limit("/dev/sda", 194, 20, 50));
    SetValue(194, 20);
    EXPECT_EQ(disk.CheckThresholds(), 1);
    EXPECT_EQ(host.Logs(kLogWarning),
              std::vector<std::string>{"Disk=/dev/sda SMART attribute=194 Value=20 exceeds user-defined threshold "
                                       "(min=20 max=50)\n"});
    ASSERT_EQ(disk.alarms.size(), 1u);
    const int32_t raised = disk.alarms[0].Timestamp;

    // Still 20 a little later: nothing new, the alarm's time moves.
    host.Clear();
    // Moves the clock instead of waiting. Real time also passes between the two checks, hence "at
    // least 1000 later" below and not an exact value.
    SetWallClockOffset(1000);
    EXPECT_EQ(disk.CheckThresholds(), 0);
    EXPECT_TRUE(host.Logs().empty());
    ASSERT_EQ(disk.alarms.size(), 1u);
    EXPECT_GE(disk.alarms[0].Timestamp, raised + 1000);

    SetValue(194, 50);
    EXPECT_EQ(disk.CheckThresholds(), 0) << "the other limit: the same alarm";
    // 21 is the first value inside 20 to 50. The 1 returned here counts an alarm cleared, not one
    // raised.
    SetValue(194, 21);
    EXPECT_EQ(disk.CheckThresholds(), 1);
    EXPECT_TRUE(disk.alarms.empty());
    EXPECT_EQ(disk.CheckThresholds(), 0);
    EXPECT_TRUE(host.Logs().empty()) << "clearing logs nothing";

    SetValue(194, 49);
    EXPECT_EQ(disk.CheckThresholds(), 0);
    SetValue(194, 51);
    EXPECT_EQ(disk.CheckThresholds(), 1);
    EXPECT_EQ(host.Logs(kLogWarning).size(), 1u) << "a new alarm logs again";
}

TEST_F(Thresholds, ThresholdAndAttributeMustMeet) {
    // No threshold on 5, no reading of 9: neither raises anything.
    SetValue(5, 0);
    disk.AddThreshold(Limit("/dev/sda", 9, 20, 50));
    // The threshold's disk name does not matter to the check.
    disk.AddThreshold(Limit("/dev/other", 194, 40, 60));
    // The one change is attribute 194: the fixture's reading of 35 lies below the minimum of 40.
    EXPECT_EQ(disk.CheckThresholds(), 1);
    EXPECT_EQ(AlarmIds(), std::vector<int32_t>{194});
}

// Readings and thresholds are both added with 200 before 3, so the expected order 3, 200 can only
// come from the check going by id and not by insertion.
TEST_F(Thresholds, AttributesAreCheckedInAscendingId) {
    SetValue(200, 1);
    SetValue(3, 1);
    disk.AddThreshold(Limit("/dev/sda", 200, 10, 20));
    disk.AddThreshold(Limit("/dev/sda", 3, 10, 20));
    EXPECT_EQ(disk.CheckThresholds(), 2);
    EXPECT_EQ(AlarmIds(), (std::vector<int32_t>{3, 200}));
    EXPECT_EQ(host.Logs(kLogWarning),
              (std::vector<std::string>{
                  "Disk=/dev/sda SMART attribute=3 Value=1 exceeds user-defined threshold (min=10 max=20)\n",
                  "Disk=/dev/sda SMART attribute=200 Value=1 exceeds user-defined threshold (min=10 max=20)\n"}));
}

// The case of the letters does not matter for "onln", but the whole text does: the trailing blank
// in "Onln " makes the state unhealthy.
TEST_F(Thresholds, DriveStateAlarm) {
    const struct {
        const char* status;
        bool healthy;
    } cases[] = {
        {"", true},       {"OK", true},   {"onln", true},   {"ONLN", true},
        {"ugood", true},  {"JBOD", true}, {"GHS", true},    {"DHS", true},
        {"Completed without error", true}, {"Self test in progress", true},
        {"UBad", false},  {"Offln", false}, {"Onln ", false}, {"FAILED", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        host.Clear();
        CDisk fresh("/c0/e252/s3");
        fresh.kind = kKindStorcli;
        fresh.Status = c.status;
        EXPECT_EQ(fresh.IsStatusGood(), c.healthy);
        EXPECT_EQ(fresh.CheckThresholds(), c.healthy ? 0 : 1);
        // A second check returns 0 for both kinds of case: a healthy disk has nothing to raise,
        // and an unhealthy one already has its alarm.
        EXPECT_EQ(fresh.CheckThresholds(), 0);
        if (c.healthy) {
            EXPECT_TRUE(fresh.alarms.empty());
            EXPECT_TRUE(host.Logs().empty());
            continue;
        }
        ASSERT_EQ(fresh.alarms.size(), 1u);
        EXPECT_EQ(fresh.alarms[0].Id, 255);
        EXPECT_FALSE(fresh.alarms[0].isThreshold);
        EXPECT_EQ(host.Logs(kLogWarning),
                  std::vector<std::string>{"Disk = /c0/e252/s3 Status = " + std::string(c.status) + "\n"});
    }
}

// The fixture's reading has no threshold here, so both counts come from the drive-state alarm
// alone. The single log line belongs to the raising; clearing adds none.
TEST_F(Thresholds, DriveStateAlarmClearsWhenTheStateIsHealthyAgain) {
    disk.Status = "UBad";
    EXPECT_EQ(disk.CheckThresholds(), 1);
    disk.Status = "Onln";
    EXPECT_EQ(disk.CheckThresholds(), 1);
    EXPECT_TRUE(disk.alarms.empty());
    EXPECT_EQ(host.Logs().size(), 1u);
}

// With missCount at 1 the check itself overwrites the stored "OK", with DEGRADED for kKindTwCli
// and Offline for the other two kinds. That status is unhealthy, so the same call raises the alarm
// 255 next to the threshold alarm.
TEST_F(Thresholds, MissingDiskIsOfflineOrDegraded) {
    const struct {
        int32_t kind;
        const char* status;
    } cases[] = {{kKindNone, "Offline"}, {kKindStorcli, "Offline"}, {kKindTwCli, "DEGRADED"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        host.Clear();
        CDisk fresh("/c0/p1");
        fresh.kind = c.kind;
        fresh.Status = "OK";
        fresh.attributes.emplace(194, Reading(194, 70));
        fresh.AddThreshold(Limit("/c0/p1", 194, 0, 60));
        // 70 is above the maximum of 60, so a threshold alarm exists before the disk goes missing.
        EXPECT_EQ(fresh.CheckThresholds(), 1);

        // Missing: the attributes are emptied, the threshold alarm stays.
        fresh.missCount = 1;
        fresh.attributes.clear();
        EXPECT_EQ(fresh.CheckThresholds(), 1);
        EXPECT_EQ(fresh.Status, c.status);
        ASSERT_EQ(fresh.alarms.size(), 2u);
        EXPECT_EQ(fresh.alarms[0].Id, 194);
        EXPECT_EQ(fresh.alarms[1].Id, 255);
        EXPECT_TRUE(host.HasLog("Disk = /c0/p1 Status = " + std::string(c.status) + "\n", kLogWarning));
        EXPECT_EQ(fresh.CheckThresholds(), 0);
    }
}

// The host deletes a threshold by sending the complete set without it:
// the alarm it raised must not outlive it.
TEST_F(Thresholds, AlarmOfADeletedThresholdIsClearedByTheNextCheck) {
    disk.AddThreshold(Limit("/dev/sda", 194, 20, 50));
    disk.AddThreshold(Limit("/dev/sda", 5, 0, 10));
    // Both readings raise an alarm: 60 is above 50, and 0 equals the minimum of the threshold on
    // 5.
    SetValue(194, 60);
    SetValue(5, 0);
    EXPECT_EQ(disk.CheckThresholds(), 2);

    disk.thresholds.clear();
    disk.AddThreshold(Limit("/dev/sda", 5, 0, 10));
    // The one change is the cleared alarm of 194. The threshold on 5 was added again and 0 still
    // reaches its minimum, so that alarm stays.
    EXPECT_EQ(disk.CheckThresholds(), 1);
    EXPECT_EQ(AlarmIds(), std::vector<int32_t>{5});

    // Also on a missing disk, whose attributes are no longer looked at;
    // its drive-state alarm is no threshold alarm and stays.
    disk.missCount = 1;
    disk.attributes.clear();
    // The one change is the new drive-state alarm. The alarm of 5 stays although its reading is
    // gone, because its threshold still exists.
    EXPECT_EQ(disk.CheckThresholds(), 1);
    EXPECT_EQ(AlarmIds(), (std::vector<int32_t>{5, 255}));
    disk.thresholds.clear();
    EXPECT_EQ(disk.CheckThresholds(), 1);
    EXPECT_EQ(AlarmIds(), std::vector<int32_t>{255});
}

TEST_F(Thresholds, SetThresholdAddsUpdatesAndRemoves) {
    disk.SetThreshold(194, 20, 50, false);
    ASSERT_EQ(disk.thresholds.size(), 1u);
    EXPECT_EQ(disk.thresholds[0].diskName, "/dev/sda");
    EXPECT_EQ(disk.thresholds[0].Min, 20);
    EXPECT_EQ(disk.thresholds[0].Max, 50);
    EXPECT_TRUE(disk.alarms.empty()) << "setting a threshold checks nothing";

    disk.SetThreshold(194, 30, 40, false);
    ASSERT_EQ(disk.thresholds.size(), 1u);
    EXPECT_EQ(disk.thresholds[0].Min, 30);
    EXPECT_EQ(disk.thresholds[0].Max, 40);
    EXPECT_EQ(disk.CheckThresholds(), 0);
    // 30 is within the first limits, 20 to 50, but reaches the new minimum, so the alarm proves
    // that the update took effect.
    SetValue(194, 30);
    EXPECT_EQ(disk.CheckThresholds(), 1);

    disk.SetThreshold(9, 0, 0, true);
    EXPECT_EQ(disk.thresholds.size(), 1u) << "removing what is not there changes nothing";
    EXPECT_EQ(disk.alarms.size(), 1u);

    // Removal goes by id and name, not by limits: 0 and 0 remove the threshold set to 30 and 40.
    // Its alarm goes at once, without another CheckThresholds.
    disk.SetThreshold(194, 0, 0, true);
    EXPECT_TRUE(disk.thresholds.empty());
    EXPECT_TRUE(disk.alarms.empty());
}

TEST_F(Thresholds, SetThresholdMatchesByNamePrefix) {
    // Set under a shorter name: the disk's name begins with it.
    disk.AddThreshold(Limit("/dev/sd", 194, 20, 50));
    // Set under another disk's name: not this disk's.
    disk.thresholds.push_back(Limit("/dev/sdab", 5, 20, 50));
    disk.SetThreshold(194, 1, 2, false);
    disk.SetThreshold(5, 3, 4, false);
    // Two entries became three. The call for 194 changed the first in place; the call for 5 left
    // "/dev/sdab" alone, since "/dev/sda" does not begin with it, and appended an entry under the
    // disk's full name.
    ASSERT_EQ(disk.thresholds.size(), 3u);
    EXPECT_EQ(disk.thresholds[0].Min, 1);
    EXPECT_EQ(disk.thresholds[1].Min, 20);
    EXPECT_EQ(disk.thresholds[2].diskName, "/dev/sda");
    EXPECT_EQ(disk.thresholds[2].Id, 5);
    EXPECT_EQ(disk.thresholds[2].Min, 3);
}

// Both thresholds match the disk, and one SetThreshold call removes just the first, leaving 10 to
// 60. A reading of 5 is still beyond that, so the alarm stays. A reading of 15 was outside 20 to
// 50 but is inside 10 to 60, so the alarm goes.
TEST_F(Thresholds, RemovingOneOfTwoThresholdsKeepsTheAlarmWhileTheOtherHoldsIt) {
    const struct {
        int32_t value;
        bool kept;
    } cases[] = {{5, true}, {15, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        CDisk fresh("/dev/sda");
        fresh.attributes.emplace(194, Reading(194, c.value));
        fresh.thresholds.push_back(Limit("/dev/sd", 194, 20, 50));
        fresh.thresholds.push_back(Limit("/dev/sda", 194, 10, 60));
        // Raises the alarm directly, without CheckThresholds, so the removal alone decides whether
        // it stays.
        EXPECT_TRUE(fresh.RaiseSmartAlarm(194, true));
        fresh.SetThreshold(194, 0, 0, true);
        ASSERT_EQ(fresh.thresholds.size(), 1u);
        EXPECT_EQ(fresh.thresholds[0].diskName, "/dev/sda");
        EXPECT_EQ(fresh.alarms.size(), c.kept ? 1u : 0u);
    }
}

TEST_F(Thresholds, ClearAlarmKeepsAThresholdAlarmOnlyForTheDisksOwnExceededThreshold) {
    SetValue(194, 70);
    disk.AddThreshold(Limit("/dev/sda", 194, 0, 60));
    EXPECT_EQ(disk.CheckThresholds(), 1);
    EXPECT_FALSE(disk.ClearAlarm(194));
    EXPECT_FALSE(disk.ClearAlarm(7)) << "no alarm of that id";
    // Filing the threshold under another disk ends its hold on the alarm, although 70 is still
    // above 60.
    disk.thresholds[0].diskName = "/dev/sdb";
    EXPECT_TRUE(disk.ClearAlarm(194));
    EXPECT_TRUE(disk.alarms.empty());
}

// The result tells a new alarm (true) from one that was only refreshed (false). The id and
// isThreshold both belong to an alarm's identity, so two alarms of id 194 can stand side by side.
TEST_F(Thresholds, RaiseSmartAlarmRefreshesAnEqualAlarm) {
    EXPECT_TRUE(disk.RaiseSmartAlarm(194, true));
    EXPECT_FALSE(disk.RaiseSmartAlarm(194, true));
    EXPECT_TRUE(disk.RaiseSmartAlarm(194, false)) << "another kind is another alarm";
    EXPECT_TRUE(disk.RaiseSmartAlarm(5, true));
    EXPECT_EQ(AlarmIds(), (std::vector<int32_t>{194, 194, 5}));

    CDisk raid("");
    raid.OtherName = "/c0/p2";
    EXPECT_TRUE(raid.RaiseSmartAlarm(255, false));
    EXPECT_EQ(raid.alarms[0].Source, "/c0/p2") << "without a Name the alarm comes from the OtherName";
}

// The order of the arguments matters: the candidate's Source must begin with the stored one.
// "/dev/sda" begins with "/dev/sd" and matches; "/dev/s" is shorter and does not.
TEST(AlarmMatches, SameIdKindAndPrefixes) {
    AlarmRecord stored;
    stored.Id = 194;
    stored.isThreshold = true;
    stored.Source = "/dev/sd";
    const struct {
        int32_t id;
        bool isThreshold;
        const char* source;
        const char* message;
        bool matches;
    } cases[] = {
        {194, true, "/dev/sda", "", true},  {194, true, "/dev/sd", "x", true}, {194, true, "/dev/s", "", false},
        {194, false, "/dev/sda", "", false}, {5, true, "/dev/sda", "", false},
    };
    for (const auto& c : cases) {
        AlarmRecord candidate;
        candidate.Id = c.id;
        candidate.isThreshold = c.isThreshold;
        candidate.Source = c.source;
        candidate.Message = c.message;
        EXPECT_EQ(AlarmRecord::Matches(candidate, stored), c.matches) << c.id << " " << c.source;
    }
    // The message follows the same prefix rule: "ab" does not begin with the stored "abc",
    // although all other fields are equal.
    stored.Message = "abc";
    AlarmRecord candidate = stored;
    candidate.Message = "ab";
    EXPECT_FALSE(AlarmRecord::Matches(candidate, stored));
}

}  // namespace
