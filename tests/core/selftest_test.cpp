// Self-test requests, the schedule, the tool's report and the stall rule of
// the main object, with the fake self-test tool in the working directory.
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/halvex.h"
#include "exec/clock.h"
#include "exec/oshelpers.h"
#include "storage/disk.h"
#include "tests/storage/test_objects.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

// Drives one CHalvex object with two disks through self-test requests, schedule checks and stall
// checks, and judges it by the command lines the fake tools recorded, the captured host logs and
// documents, and the fields left on the disks. A case registers the tool answers first, then calls
// the object, then compares. Command lists are compared whole and in order, so an extra or missing
// tool call fails the case. Time passes by shifting the wall clock and monotonic offsets, which
// are shared state outside the fixture.
const FakeArgs kReport{"-c", "report"};
// The age at which a watched test counts as stalled: the stall case expects no stop shortly before
// 180000 ms and a stop once it is reached.
constexpr uint32_t kThreeMinutesMs = 180000;

class SelfTests : public ::testing::Test {
protected:
    // A skip returns before halvex is created, so the pointer stays null. TearDown still runs
    // after a skip and must therefore not touch halvex.
    void SetUp() override {
        if (!FakeTools::Available()) GTEST_SKIP() << "fake tool not built";
        fakes.Install("zizavuduzo");
        fakes.Install("smartctl");
        halvex = std::make_unique<CHalvex>();
        halvex->toolMask = 0x20;
        sda = AddDisk("/dev/sda", "WDC WD2000FYYZ-01UL1B1");
        sdb = AddDisk("/dev/sdb", "ST4000NM0033-9ZM170");
        // Several cases compare the complete log list, so whatever the setup produced has to be
        // dropped here.
        host.Clear();
    }
    // The offsets outlive the fixture object. Without this reset the next test would start on a
    // shifted clock.
    void TearDown() override {
        SetWallClockOffset(0);
        SetMonotonicOffsetMs(0);
    }

    // The returned pointer shares the object stored in halvex->disks, so a test sees what halvex
    // writes to the disk and can preset its fields.
    std::shared_ptr<CDisk> AddDisk(const std::string& name, const std::string& model) {
        auto disk = std::make_shared<CDisk>(name);
        disk->Model = model;
        disk->isNew = false;
        halvex->disks.push_back(disk);
        return disk;
    }

    // The report arguments are the same for every scenario. A later call replaces the earlier
    // answer, which is how a case moves from "running" to "idle".
    void AnswerReport(const std::string& scenario) {
        fakes.AnswerFile("zizavuduzo", kReport, "zizavuduzo/" + scenario + "/report.xml");
    }

    // Local wall clock at the time of day on Wednesday, 13 March 2024, with
    // at least half a second before the next second begins.
    void SetLocalTime(int hour, int minute, int second) {
        struct tm local {};
        // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024.
        local.tm_year = 124;
        local.tm_mon = 2;
        local.tm_mday = 13;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        // A negative value lets mktime work out whether daylight saving time applies in the local
        // zone.
        local.tm_isdst = -1;
        const time_t target = mktime(&local);
        // The offset must be zero before the clock is read below, or the shift left by a previous
        // call would be counted into the new one.
        SetWallClockOffset(0);
        const int64_t micros = WallClockMicros() % 1000000;
        // The offset moves whole seconds only, so the fraction of the real clock remains. At
        // 700000 microseconds this sleeps 300000 to reach the next second; at 400000 it goes on
        // with 600000 left.
        if (micros > 500000) std::this_thread::sleep_for(std::chrono::microseconds(1000000 - micros));
        SetWallClockOffset(static_cast<int64_t>(target) - static_cast<int64_t>(WallClockSeconds()));
    }

    int CountLogs(const std::string& text) const {
        int count = 0;
        for (const std::string& log : host.Logs()) count += log == text;
        return count;
    }

    // Must stay declared before fakes, whose initializer uses temp.path(); members are constructed
    // in declaration order.
    TempDir temp;
    HostCapture host;
    FakeTools fakes{temp.path()};
    std::unique_ptr<CHalvex> halvex;
    std::shared_ptr<CDisk> sda;
    std::shared_ptr<CDisk> sdb;
};

}  // namespace

TEST_F(SelfTests, StartOnAllDisksReportsAndStamps) {
    fakes.Answer("zizavuduzo", {"-c", "startshort"}, "");
    AnswerReport("running");
    // The first argument is the kind: 0 short, 1 long, 2 stop. An empty name addresses all disks,
    // and the command then has no -d option.
    halvex->StartSelfTest(0, "");

    EXPECT_EQ(fakes.Calls("zizavuduzo"), (FakeCalls{{"-c", "startshort"}, kReport}));
    // The full report applied sdb's latest result and logged its entries;
    // the status document carries both disks.
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{
                               "Self-tests started successfully", "Self-test started on /dev/sda",
                               "| /dev/sdb | Self-test #01 | Short offline | Completed without error | -",
                               "| /dev/sdb | Self-test #02 | Extended offline | Completed without error | -"}));
    EXPECT_EQ(sda->Percent, 30);
    EXPECT_EQ(sda->SelfTestStatus, 1);
    EXPECT_EQ(sdb->Percent, 100);
    EXPECT_EQ(sdb->SelfTestStatus, 0);
    ASSERT_EQ(host.Documents(4).size(), 1u);
    EXPECT_NE(host.Documents(4)[0].find("Percent=\"30\""), std::string::npos);
    EXPECT_NE(sda->selfTestStamp, 0u);
    EXPECT_EQ(sdb->selfTestStamp, sda->selfTestStamp);
}

TEST_F(SelfTests, RequestsOfEachKind) {
    fakes.Answer("zizavuduzo", {"-c", "stop"}, "");
    fakes.Answer("zizavuduzo", {"-c", "startlong", "-d", "/dev/sdb"}, "");
    fakes.Answer("zizavuduzo", {"-c", "startshort", "-d", "/dev/sdb"}, "", 1);  // not looked at
    AnswerReport("idle");

    halvex->StartSelfTest(2, "");
    EXPECT_TRUE(host.HasLog("Self-tests stopped successfully", 25));
    EXPECT_EQ(sda->selfTestStamp, 0u);

    // Drops the stop request and its log, so the exact comparisons at the end cover the
    // single-disk requests alone.
    fakes.ClearCalls("zizavuduzo");
    host.Clear();
    halvex->StartSelfTest(1, "/dev/sdb");
    EXPECT_EQ(sdb->selfTestStamp, 0u);  // long tests are not watched
    halvex->StartSelfTest(0, "/dev/sdb");
    EXPECT_NE(sdb->selfTestStamp, 0u);
    EXPECT_EQ(sda->selfTestStamp, 0u);
    halvex->StartSelfTest(0, "/dev/sdx");  // no such disk
    halvex->StartSelfTest(3, "");          // no such kind
    halvex->StartSelfTest(-1, "/dev/sdb");
    // A start for a single disk is not followed by a report call, unlike a start for all disks.
    // The three invalid requests never reach the tool.
    EXPECT_EQ(fakes.Calls("zizavuduzo"),
              (FakeCalls{{"-c", "startlong", "-d", "/dev/sdb"}, {"-c", "startshort", "-d", "/dev/sdb"}}));
    EXPECT_TRUE(host.Logs().empty());
}

// The tool's output goes into the message unchanged, including its newline. No report is requested
// after the failure, so no status document is sent.
TEST_F(SelfTests, FailedStartIsReportedAndStillStamped) {
    fakes.Answer("zizavuduzo", {"-c", "startshort"}, "No disks found\n", 2);
    halvex->StartSelfTest(0, "");
    EXPECT_EQ(fakes.Calls("zizavuduzo"), (FakeCalls{{"-c", "startshort"}}));
    EXPECT_EQ(host.Logs(50), (std::vector<std::string>{"Self-test command failed: No disks found\n"}));
    EXPECT_TRUE(host.Documents(4).empty());
    EXPECT_NE(sda->selfTestStamp, 0u);
}

TEST_F(SelfTests, BackgroundTaskOfARaidUnitRefuses) {
    StubController controller("c0");
    controller.units.push_back(std::make_shared<StubUnit>("u0", "", 5));
    sdb->controller = &controller;
    sdb->UnitName = "u0";
    fakes.Answer("zizavuduzo", {"-c", "startshort", "-d", "/dev/sda"}, "");

    const std::string refusal = "Self-test not started because a RAID bg task is running";
    // One disk in a busy unit is enough to refuse a request for all disks. The next line shows
    // that a stop is refused as well.
    halvex->StartSelfTest(0, "");
    halvex->StartSelfTest(2, "/dev/sdb");
    EXPECT_EQ(CountLogs(refusal), 2);
    EXPECT_EQ(sdb->selfTestStamp, 0u);
    halvex->StartSelfTest(0, "/dev/sda");  // in no unit
    EXPECT_EQ(fakes.Calls("zizavuduzo"), (FakeCalls{{"-c", "startshort", "-d", "/dev/sda"}}));
    EXPECT_EQ(host.Logs().size(), 2u);
}

TEST_F(SelfTests, ScheduleStartsWithinOneIntervalFromItsStart) {
    fakes.Answer("zizavuduzo", {"-c", "startshort"}, "");
    fakes.Answer("zizavuduzo", {"-c", "startlong"}, "");
    AnswerReport("idle");
    halvex->refreshIntervalMs = 60000;
    // Day bits count from Sunday as bit 0, like tm_wday, so Wednesday is bit 3 and 127 covers the
    // whole week.
    const int wednesday = 1 << 3;
    // With a start at 3600 s and an interval of 60 s, the window runs from 01:00:00 inclusive to
    // 01:01:00 exclusive: 01:00:30 is 30 s in and starts, 01:01:00 is 60 s in and does not.
    const struct {
        int hour, minute, second;
        uint8_t shortDays, longDays;
        const char* expected;  // the start command, or null
    } cases[] = {
        {1, 0, 30, 127, 0, "startshort"},
        {0, 59, 59, 127, 0, nullptr},
        {1, 1, 0, 127, 0, nullptr},
        {1, 0, 0, 127, 0, "startshort"},
        {1, 0, 30, static_cast<uint8_t>(127 & ~wednesday), 0, nullptr},  // not today
        {1, 0, 30, 0, wednesday, "startlong"},
        {1, 0, 30, wednesday, wednesday, "startshort"},                   // the short test wins
    };
    for (const auto& c : cases) {
        // Entry 0 is the short test and entry 1 the long one; 3600 is the start in seconds after
        // local midnight.
        halvex->selfTestSchedules[0] = SelfTestSchedule{c.shortDays, 3600};
        halvex->selfTestSchedules[1] = SelfTestSchedule{c.longDays, 3600};
        fakes.ClearCalls("zizavuduzo");
        SetLocalTime(c.hour, c.minute, c.second);
        halvex->CheckSelfTestSchedule();
        const FakeCalls expected = c.expected ? FakeCalls{{"-c", c.expected}, kReport} : FakeCalls{};
        EXPECT_EQ(fakes.Calls("zizavuduzo"), expected)
            << c.hour << ":" << c.minute << ":" << c.second << " days " << int(c.shortDays) << "/" << int(c.longDays);
    }
}

TEST_F(SelfTests, StalledShortTestIsStopped) {
    // Just before the monotonic counter wraps: the stall rule must not care.
    SetMonotonicOffsetMs(0u - MonotonicMs() - 60000u);
    fakes.Answer("zizavuduzo", {"-c", "startshort"}, "");
    fakes.Answer("zizavuduzo", {"-c", "stop", "-d", "/dev/sda"}, "");
    AnswerReport("running");
    halvex->StartSelfTest(0, "");
    const std::string stalled = "/dev/sda: aborting stalled self-test";

    fakes.ClearCalls("zizavuduzo");
    // The stamp is about 4294907296, so 178000 ms later the 32-bit counter has wrapped to about
    // 118000. Unsigned subtraction still gives 178000, below the limit. The 2000 ms held back
    // leave room for the real time the test itself takes.
    SetMonotonicOffsetMs(GetMonotonicOffsetMs() + kThreeMinutesMs - 2000u);
    halvex->UpdateSelfTests(false);
    EXPECT_EQ(fakes.Calls("zizavuduzo"), (FakeCalls{kReport}));

    SetMonotonicOffsetMs(GetMonotonicOffsetMs() + 2000u);
    halvex->UpdateSelfTests(false);
    // Each pass asks for the report before it applies the stall rule. The stop names sda alone,
    // because the running report shows sdb as finished.
    EXPECT_EQ(fakes.Calls("zizavuduzo"), (FakeCalls{kReport, kReport, {"-c", "stop", "-d", "/dev/sda"}}));
    EXPECT_EQ(host.Logs(50), (std::vector<std::string>{stalled}));
}

TEST_F(SelfTests, LongTestIsNotWatched) {
    fakes.Answer("zizavuduzo", {"-c", "startlong"}, "");
    AnswerReport("running");
    halvex->StartSelfTest(1, "");
    // Thirty minutes, ten times the limit, with the report still showing a running test. A long
    // test leaves the stamp at 0, so there is no age to check.
    SetMonotonicOffsetMs(GetMonotonicOffsetMs() + 10 * kThreeMinutesMs);
    fakes.ClearCalls("zizavuduzo");
    halvex->UpdateSelfTests(false);
    EXPECT_EQ(fakes.Calls("zizavuduzo"), (FakeCalls{kReport}));
    EXPECT_TRUE(host.Logs(50).empty());
}

TEST_F(SelfTests, WatchedTestEnds) {
    fakes.Answer("zizavuduzo", {"-c", "startshort"}, "");
    fakes.Answer("smartctl", {"-A", "/dev/sda"},
                 "=== START OF READ SMART DATA SECTION ===\n"
                 "ID# ATTRIBUTE_NAME          FLAG     VALUE WORST THRESH TYPE      UPDATED  WHEN_FAILED RAW_VALUE\n"
                 "  9 Power_On_Hours          0x0032   072   072   000    Old_age   Always       -       20000\n");
    AnswerReport("running");
    SetWallClockOffset(0);
    SetWallClockOffset(1700001000 - static_cast<int64_t>(WallClockSeconds()));  // 22:30 UTC
    halvex->StartSelfTest(0, "");
    // The start already logged sdb's entries; clearing them lets the final count cover what the
    // next pass adds for sda.
    host.Clear();

    AnswerReport("idle");
    halvex->UpdateSelfTests(false);
    // The SMART attributes are read again, the latest test at 19990 hours is
    // ten hours before the current hour, and sda's log is logged.
    EXPECT_EQ(fakes.Calls("smartctl"), (FakeCalls{{"-A", "/dev/sda"}}));
    EXPECT_EQ(sda->Percent, 100);
    EXPECT_EQ(sda->SelfTestStatus, 0);
    EXPECT_EQ(sda->selfTestStamp, 0u);
    // 22:30 is rounded down to 22:00, which is 1699999200. The test is 20000 - 19990 = 10 power-on
    // hours old, so 36000 s are subtracted.
    EXPECT_EQ(sda->SelfTestTime, 1699999200 - 36000);
    EXPECT_EQ(host.Logs().size(), 2u);  // the two log entries, sdb untouched
    EXPECT_EQ(sdb->selfTestStamp, 0u);  // never seen running: no watch
}

TEST_F(SelfTests, ShortTestThatEndedUnseenIsNotStoppedLater) {
    // A fast short test ends before a pass sees it running.
    fakes.Answer("zizavuduzo", {"-c", "startshort"}, "");
    fakes.Answer("zizavuduzo", {"-c", "stop", "-d", "/dev/sdb"}, "");
    AnswerReport("idle");
    halvex->StartSelfTest(0, "");
    // These passes must drop the watch. A stamp kept from the first start would be at least 540000
    // ms old by the second one.
    for (int pass = 0; pass < 3; ++pass) {
        SetMonotonicOffsetMs(GetMonotonicOffsetMs() + kThreeMinutesMs);
        halvex->UpdateSelfTests(false);
    }
    // The next day's test is seen running and not stopped at once.
    fakes.ClearCalls("zizavuduzo");
    AnswerReport("running");
    halvex->StartSelfTest(0, "");
    EXPECT_EQ(fakes.Calls("zizavuduzo"), (FakeCalls{{"-c", "startshort"}, kReport}));
    // The host was not cleared in between, so this also covers the three idle passes.
    EXPECT_TRUE(host.Logs(50).empty());
}

TEST_F(SelfTests, ReportThatIsNoDocumentChangesNothing) {
    fakes.Answer("zizavuduzo", {"-c", "stop", "-d", "/dev/sda"}, "");
    fakes.AnswerFile("zizavuduzo", kReport, "zizavuduzo/truncated/report.xml");
    sda->Percent = 40;
    sda->SelfTestStatus = 1;
    // Puts the start exactly at the limit, so the first pass already finds the test stalled.
    sda->selfTestStamp = MonotonicMs() - kThreeMinutesMs;
    halvex->UpdateSelfTests(true);
    EXPECT_EQ(sda->Percent, 40);
    // -1 is the value a disk has before any report was applied to it.
    EXPECT_EQ(sdb->Percent, -1);
    EXPECT_FALSE(sdb->selfTestChanged);
    // The stall check runs all the same.
    EXPECT_EQ(fakes.Calls("zizavuduzo"), (FakeCalls{kReport, {"-c", "stop", "-d", "/dev/sda"}}));
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{"/dev/sda: aborting stalled self-test"}));
}
