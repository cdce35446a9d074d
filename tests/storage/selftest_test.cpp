// The self-test tool's report: its parser and what a disk takes from it.
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exec/clock.h"
#include "storage/disk.h"
#include "storage/selftest_parse.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

// 2023-11-14 22:30:00 UTC: half past the hour, so that whole-hour results do
// not move while a test runs.
constexpr int64_t kPinnedNow = 1700001000;
// This is kPinnedNow rounded down to a whole hour: 1700001000 - 1800 = 1699999200 = 472222 * 3600.
// Times that the disk works out in hours are compared with this value, not with kPinnedNow.
constexpr int32_t kPinnedHour = 1699999200;

// The offset is set to zero first because WallClockSeconds() would otherwise still include an
// earlier offset, and the new difference would be wrong by that amount. The clock is shifted, not
// stopped, so it runs on from the given second.
void PinWallClock(int64_t seconds) {
    SetWallClockOffset(0);
    SetWallClockOffset(seconds - static_cast<int64_t>(WallClockSeconds()));
}

// Builds a log entry whose status text follows the code: 3 reads as a failure, other codes as a
// pass. A null failLba leaves that field empty, which is a different case from the "-" that a
// passed test carries. The hours are a power-on hour count, not a wall-clock time.
SelfTestLogEntry Entry(int32_t id, int32_t code, const char* failLba = nullptr, int32_t hours = 100) {
    SelfTestLogEntry entry;
    entry.id = id;
    entry.type = "Short offline";
    entry.status = code == 3 ? "Completed: read failure" : "Completed without error";
    entry.statusCode = code;
    entry.timestamp = hours;
    if (failLba) entry.failLba = failLba;
    return entry;
}

// The status is filled in here while pcRemain stays empty, so a test of progress has to set it and
// a test of a missing status has to reset selfTestStatus.
SelfTestDiskReport DiskReport(const std::string& name, int32_t status, std::vector<SelfTestLogEntry> entries = {}) {
    SelfTestDiskReport report;
    report.name = name;
    report.selfTestStatus = status;
    report.entries = std::move(entries);
    return report;
}

// A new fixture object is built for each test, so the disk starts without a model, attributes or
// an earlier result. The clock offset outlives the fixture, which is why TearDown puts it back to
// zero for the tests that follow.
class SelfTestDisk : public ::testing::Test {
protected:
    void SetUp() override { PinWallClock(kPinnedNow); }
    void TearDown() override { SetWallClockOffset(0); }

    // Attribute 9 is where the disk finds its power-on hours. Tests leave it out on purpose to see
    // what happens when log hours cannot be turned into a time.
    void AddPowerOnHours(uint32_t hours) { disk.attributes.emplace(9, SmartAttribute(9, 0x32, 99, 99, 0, hours)); }

    TempDir temp;
    HostCapture host;
    CDisk disk{"/dev/sdb"};
};

}  // namespace

// Entries keep the order of the document, with the newest test in front: the older one of /dev/sdb
// sits at index 1 and has id 2. The size checks are ASSERTs because the lines after them index
// into the vectors.
TEST(SelfTestParse, ReadsDisksAndTheirLogEntries) {
    const auto report = ParseSelfTestReport(ReadFile(TestDataPath("zizavuduzo/running/report.xml")));
    ASSERT_TRUE(report);
    ASSERT_EQ(report->size(), 2u);
    const SelfTestDiskReport& sda = (*report)[0];
    EXPECT_EQ(sda.name, std::optional<std::string>("/dev/sda"));
    EXPECT_EQ(sda.selfTestStatus, std::optional<int32_t>(1));
    EXPECT_EQ(sda.pcRemain, std::optional<int32_t>(70));
    ASSERT_EQ(sda.entries.size(), 1u);
    const SelfTestDiskReport& sdb = (*report)[1];
    ASSERT_EQ(sdb.entries.size(), 2u);
    const SelfTestLogEntry& older = sdb.entries[1];
    EXPECT_EQ(older.id, std::optional<int32_t>(2));
    EXPECT_EQ(older.type, std::optional<std::string>("Extended offline"));
    EXPECT_EQ(older.status, std::optional<std::string>("Completed without error"));
    EXPECT_EQ(older.statusCode, std::optional<int32_t>(0));
    EXPECT_EQ(older.timestamp, std::optional<int32_t>(30870));
    // The dash is kept as text here; turning it into an address is left to ParseFailLba, which
    // gives 0 for it.
    EXPECT_EQ(older.failLba, std::optional<std::string>("-"));
}

// An attribute that is absent or does not start with a number leaves its optional empty and does
// not reject the element around it. "running" gives no status, while " 12%" gives 12, because
// leading blanks and trailing text are accepted. The Note element between the two reports is
// passed over, so the entry with StatusCode -3 is found at index 1.
TEST(SelfTestParse, MissingAndWrongTypedAttributesStayEmpty) {
    const auto report = ParseSelfTestReport(
        "<R><Other Name=\"/dev/sdz\"/><Disk SelfTestStatus=\"running\" PcRemain=\" 12%\">"
        "<Report ID=\"x\" Timestamp=\"99999999999\"/><Note/><Report StatusCode=\"-3\"/></Disk></R>");
    ASSERT_TRUE(report);
    ASSERT_EQ(report->size(), 1u);  // only Disk elements count
    const SelfTestDiskReport& disk = (*report)[0];
    EXPECT_FALSE(disk.name);
    EXPECT_FALSE(disk.selfTestStatus);
    EXPECT_EQ(disk.pcRemain, std::optional<int32_t>(12));  // read like "%d"
    ASSERT_EQ(disk.entries.size(), 2u);
    EXPECT_FALSE(disk.entries[0].id);
    EXPECT_FALSE(disk.entries[0].type);
    EXPECT_FALSE(disk.entries[0].failLba);
    EXPECT_EQ(disk.entries[0].timestamp, std::optional<int32_t>(2147483647));  // clamped
    EXPECT_EQ(disk.entries[1].statusCode, std::optional<int32_t>(-3));
}

TEST(SelfTestParse, TextThatIsNoDocumentGivesNothing) {
    // The explicit length is needed because the text begins with a NUL: built from the bare
    // pointer, the string would be empty and only repeat the first case.
    const std::string binary("\x00\xff\xfe<Disk\x01", 8);
    for (const std::string& text : {std::string(), std::string("FAKETOOL: unexpected arguments\n"), binary,
                                    ReadFile(TestDataPath("zizavuduzo/truncated/report.xml")),
                                    ReadFile(TestDataPath("zizavuduzo/garbage/report.txt"))}) {
        EXPECT_FALSE(ParseSelfTestReport(text)) << text;
    }
    // A document without disks is a report all the same.
    const auto empty = ParseSelfTestReport("<SelfTestReport/>");
    ASSERT_TRUE(empty);
    // The outer optional tells "not readable" from "readable, but no disks", so callers must test
    // it before they look at the vector.
    EXPECT_TRUE(empty->empty());
}

// Digits are read from the very first character up to the first one that is no digit, so "20000000
// (0x1312d00)" gives 20000000. A leading blank or sign gives 0, unlike the numeric attributes
// above, which accept both. Numbers too large for 64 bits stop at the highest value instead of
// wrapping round.
TEST(SelfTestParse, FailingAddress) {
    const struct {
        const char* text;
        uint64_t value;
    } cases[] = {
        {"12000000", 12000000u},
        {"4310000000", 4310000000u},
        {"18446744073709551615", 18446744073709551615u},
        {"99999999999999999999999", 18446744073709551615u},  // past 64 bits
        {"20000000 (0x1312d00)", 20000000u},
        {"-", 0u},
        {"", 0u},
        {" 15", 0u},
        {"-15", 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseFailLba(c.text), c.value) << c.text;
}

// Both ends of a range belong to it: 10000000 and 20000000 are suppressed for WD2000FYYZ, while
// 9999999 and 20000001 are not. A suppressed error becomes status 2; otherwise the status passed
// in comes back unchanged. The model has to match in full and in case. The sums with 4294967296
// would fall back into the range if the address were cut to its low 32 bits.
TEST_F(SelfTestDisk, ErrorSuppressedOnlyInTheModelsRange) {
    const struct {
        const char* model;
        uint64_t address;
        int32_t status;
    } cases[] = {
        {"WD2000FYYZ", 10000000u, 2},
        {"WD2000FYYZ", 20000000u, 2},
        {"WD2000FYYZ", 9999999u, 3},
        {"WD2000FYYZ", 20000001u, 3},
        {"WD4000FYYZ", 15000000u, 2},
        {"WD4000FYYZ", 35000000u, 2},
        {"WD4000FYYZ", 35000001u, 3},
        {"WD4000FYYZ", 4294967296u + 15000000u, 3},  // not cut to 32 bits
        {"WD2000FYYZ", 4294967296u + 12000000u, 3},
        {"WDC WD2000FYYZ-01UL1B1", 12000000u, 3},     // the whole model text
        {"wd2000fyyz", 12000000u, 3},
        {"ST4000NM0033-9ZM170", 12000000u, 3},
    };
    for (const auto& c : cases) {
        // The capture is emptied per case so that the count below belongs to this call alone: one
        // message when the error is suppressed, none otherwise.
        host.Clear();
        disk.Model = c.model;
        EXPECT_EQ(disk.FilterSelfTestError(3, c.address), c.status) << c.model << " " << c.address;
        EXPECT_EQ(host.Logs().size(), c.status == 2 ? 1u : 0u);
    }
    disk.Model = "WD4000FYYZ";
    host.Clear();
    // Status 7 also turns into 2, so inside the range the result does not depend on the status
    // being 3.
    EXPECT_EQ(disk.FilterSelfTestError(7, 20000000u), 2);
    // The message prints the limits in round brackets although both limits themselves count as
    // inside.
    EXPECT_EQ(host.Logs(25), (std::vector<std::string>{
                                 "/dev/sdb, WD4000FYYZ - Self-test error suppressed for LBA range (15000000,35000000)"}));
}

// The result is the current hour minus the hours run since the test: (20000 - 19990) * 3600 =
// 36000 seconds back. Without attribute 9 there is nothing to subtract from, and the result is 0.
TEST_F(SelfTestDisk, TimeFromPowerOnHours) {
    EXPECT_EQ(disk.SelfTestTimeFromPoh(19990), 0u);  // no power-on hours
    AddPowerOnHours(20000);
    // Ten hours before the current hour.
    EXPECT_EQ(disk.SelfTestTimeFromPoh(19990), static_cast<uint32_t>(kPinnedHour - 36000));
    // A test in the current power-on hour gives the start of the hour, not the half hour the clock
    // shows.
    EXPECT_EQ(disk.SelfTestTimeFromPoh(20000), static_cast<uint32_t>(kPinnedHour));
}

// The first entry decides: its failure stands although the older entry behind it passed. This
// model has no suppressed range, so address 12000000 leaves status 3 as it is.
TEST_F(SelfTestDisk, LatestResultBecomesTheStatus) {
    disk.Model = "ST4000NM0033-9ZM170";
    disk.ParseSelfTestReports({Entry(1, 3, "12000000"), Entry(2, 0, "-")});
    EXPECT_EQ(disk.SelfTestStatus, 3);
    EXPECT_TRUE(disk.IsSelfTestFailed());
    EXPECT_TRUE(disk.selfTestChanged);
    EXPECT_EQ(host.Logs(50), (std::vector<std::string>{"/dev/sdb: self-test status - Completed: read failure"}));

    // The same result again: no change, no second message.
    host.Clear();
    disk.selfTestChanged = false;
    // The disk still holds status 3 from the call above, and the change flag and the message
    // depend on the status differing from it.
    disk.ParseSelfTestReports({Entry(1, 3, "12000000")});
    EXPECT_FALSE(disk.selfTestChanged);
    EXPECT_TRUE(host.Logs().empty());

    // No log entries at all.
    disk.ParseSelfTestReports({});
    // An empty log clears the earlier failure instead of leaving status 3 in place.
    EXPECT_EQ(disk.SelfTestStatus, 0);
}

// Address 12000000 lies in this model's range, so 3 becomes 2, which does not count as failed. The
// suppression message is the sole output: the usual status line is not written as well.
TEST_F(SelfTestDisk, SuppressedFailureOfTheKnownModel) {
    disk.Model = "WD2000FYYZ";
    disk.ParseSelfTestReports({Entry(1, 3, "12000000")});
    EXPECT_EQ(disk.SelfTestStatus, 2);
    EXPECT_FALSE(disk.IsSelfTestFailed());
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{
                               "/dev/sdb, WD2000FYYZ - Self-test error suppressed for LBA range (10000000,20000000)"}));
}

TEST_F(SelfTestDisk, OlderFailureAndEntriesWithoutId) {
    disk.Model = "WD2000FYYZ";
    // This entry stands in front and carries a failure, so it would decide the result if entries
    // without an id were not passed over.
    SelfTestLogEntry noId = Entry(1, 3);
    noId.id.reset();
    // The latest test passed; an older failure in the suppressed range marks
    // the result as suppressed, one outside it leaves it alone.
    disk.ParseSelfTestReports({noId, Entry(1, 0, "-"), Entry(2, 3, "15000000")});
    EXPECT_EQ(disk.SelfTestStatus, 2);
    // The disk comes in with status 2 from the call before; the result 0 shows that the earlier
    // suppression does not stick. Address 25000000 is above the upper limit of 20000000.
    disk.ParseSelfTestReports({Entry(1, 0, "-"), Entry(2, 3, "25000000")});
    EXPECT_EQ(disk.SelfTestStatus, 0);
}

TEST_F(SelfTestDisk, WdcDiskTakesTheTestHour) {
    disk.Model = "WDC WD2000FYYZ-01UL1B1";
    disk.ParseSelfTestReports({Entry(1, 0, "-", 19990)});
    EXPECT_EQ(disk.SelfTestTime, 0);  // without power-on hours
    AddPowerOnHours(20000);
    disk.ParseSelfTestReports({Entry(1, 0, "-", 19998)});
    // Two power-on hours lie between the test and now, 20000 - 19998, so the time is 7200 seconds
    // before the full hour.
    EXPECT_EQ(disk.SelfTestTime, kPinnedHour - 7200);
}

// The expected time text depends on the time zone, so the test switches the process to UTC and has
// to restore it at the end. The checks in between are EXPECTs, not ASSERTs: an ASSERT that fails
// would return early and leave the changed zone to later tests.
TEST_F(SelfTestDisk, LogLinesOfTheSelfTestLog) {
    const char* previous = std::getenv("TZ");
    // The value is copied because setenv may invalidate the text getenv pointed to. Later the
    // pointer is used just to tell an unset TZ from an empty one.
    const std::string saved = previous ? previous : "";
    setenv("TZ", "UTC0", 1);
    tzset();

    // Of the four entries two are logged. A missing address still gives a line, with an empty last
    // column, but an entry with zero hours or without a type is left out.
    SelfTestLogEntry noLba = Entry(2, 0, nullptr, 19000);
    SelfTestLogEntry zeroHours = Entry(3, 0, "-", 0);
    SelfTestLogEntry noType = Entry(4, 0, "-", 18000);
    noType.type.reset();
    const std::vector<SelfTestLogEntry> entries{Entry(1, 3, "12000000", 19990), noLba, zeroHours, noType};

    disk.Model = "ST4000NM0033-9ZM170";
    disk.LogSelfTestReports(entries);
    EXPECT_EQ(host.Logs(25), (std::vector<std::string>{
                                 "| /dev/sdb | Self-test #01 | Short offline | Completed: read failure | 12000000",
                                 "| /dev/sdb | Self-test #02 | Short offline | Completed without error | "}));

    host.Clear();
    disk.Model = "WDC WD2000FYYZ-01UL1B1";
    AddPowerOnHours(20000);
    // With this model and known power-on hours the line gains a time column: 20000 - 19990 puts
    // the test ten hours back. The time text ends in a line break of its own, which stays in the
    // middle of the message.
    disk.LogSelfTestReports({entries[0]});
    // Ten hours before 2023-11-14 22:00 UTC.
    EXPECT_EQ(host.Logs(25),
              (std::vector<std::string>{"| /dev/sdb | Self-test #01 | Short offline | Completed: read failure | "
                                        "Tue Nov 14 12:00:00 2023\n | 12000000"}));

    if (previous) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
}

// The report gives what is left, the disk stores what is done: 70 remaining becomes 30 percent, 40
// becomes 60. Reports are matched by name, so the one for /dev/sdc has no effect. The start
// message and the start time belong to the first sighting alone; later calls move the percentage.
TEST_F(SelfTestDisk, RunningTestProgress) {
    SelfTestDiskReport running = DiskReport("/dev/sdb", 1);
    running.pcRemain = 70;
    disk.UpdateSelfTestStatus({DiskReport("/dev/sdc", 1), running}, false);
    EXPECT_EQ(disk.Percent, 30);
    EXPECT_EQ(disk.SelfTestStatus, 1);
    EXPECT_EQ(disk.SelfTestTime, kPinnedHour);
    EXPECT_TRUE(disk.selfTestChanged);
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{"Self-test started on /dev/sdb"}));

    host.Clear();
    disk.selfTestChanged = false;
    disk.SelfTestTime = 12;  // set only when the test is newly seen
    running.pcRemain = 40;
    disk.UpdateSelfTestStatus({running}, false);
    EXPECT_EQ(disk.Percent, 60);
    EXPECT_EQ(disk.SelfTestTime, 12);
    EXPECT_TRUE(disk.selfTestChanged);
    EXPECT_TRUE(host.Logs().empty());

    // The same progress, and a running status without progress: no change.
    disk.selfTestChanged = false;
    SelfTestDiskReport noProgress = DiskReport("/dev/sdb", 1);
    // Both reports are for this disk. The first repeats 60 percent, and the second has no
    // pcRemain, which must neither reset the percentage nor raise the change flag.
    disk.UpdateSelfTestStatus({running, noProgress}, false);
    EXPECT_EQ(disk.Percent, 60);
    EXPECT_FALSE(disk.selfTestChanged);
}

// With true as the second argument the finished result is taken over and the log written out. The
// stamp and the time start with made-up values so that their return to 0 can be seen. Percent
// stays at -1 after a report without a status and goes to 100 once a result is applied.
TEST_F(SelfTestDisk, FullReportAppliesTheLatestResult) {
    disk.Model = "ST4000NM0033-9ZM170";
    disk.selfTestStamp = 1234;
    disk.SelfTestTime = 99;
    SelfTestDiskReport noStatus = DiskReport("/dev/sdb", 0);
    noStatus.selfTestStatus.reset();
    disk.UpdateSelfTestStatus({noStatus}, true);
    EXPECT_EQ(disk.Percent, -1);  // nothing applied
    EXPECT_TRUE(disk.selfTestChanged);

    disk.UpdateSelfTestStatus({DiskReport("/dev/sdb", 0, {Entry(1, 3, "77", 31046)})}, true);
    EXPECT_EQ(disk.Percent, 100);
    EXPECT_EQ(disk.SelfTestStatus, 3);
    EXPECT_EQ(disk.SelfTestTime, 0);
    EXPECT_EQ(disk.selfTestStamp, 0u);
    // The status message comes before the log lines. The list is complete, so the first call,
    // whose report had no status, wrote nothing.
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{
                               "/dev/sdb: self-test status - Completed: read failure",
                               "| /dev/sdb | Self-test #01 | Short offline | Completed: read failure | 77"}));

    // No log entries for the disk.
    disk.UpdateSelfTestStatus({DiskReport("/dev/sdb", 0)}, true);
    EXPECT_EQ(disk.SelfTestStatus, 0);
}

// Percent 100 and status 0 describe a disk with no test in progress. The report carries a failed
// entry, which would turn the status to 3 if it were taken.
TEST_F(SelfTestDisk, QuietReportWithoutAWatchedTest) {
    disk.Percent = 100;
    disk.SelfTestStatus = 0;
    disk.selfTestStamp = 1234;
    disk.UpdateSelfTestStatus({DiskReport("/dev/sdb", 0, {Entry(1, 3, "77")})}, false);
    // No result is taken and nothing logged; the stamp of a short test that
    // was never seen running is dropped.
    EXPECT_EQ(disk.SelfTestStatus, 0);
    EXPECT_FALSE(disk.selfTestChanged);
    EXPECT_EQ(disk.selfTestStamp, 0u);
    EXPECT_TRUE(host.Logs().empty());
}
