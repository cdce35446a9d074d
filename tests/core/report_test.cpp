// The daily SMART report, over a moved wall clock in a fixed time zone.
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/halvex.h"
#include "exec/clock.h"
#include "plugin/host_channel.h"
#include "storage/disk.h"
#include "tests/support/test_util.h"

namespace {

const char kHeader[] = "| Time | Device | SMART ID | Value | Threshold |";

// Each test runs in a fixed time zone with its own directory and host capture. The constructor
// body runs after the members exist, so Clear drops whatever was captured by then. The destructor
// undoes the clock offset and TZ, which belong to the whole process.
class DailyReport : public ::testing::Test {
protected:
    DailyReport() {
        const char* tz = getenv("TZ");
        // Copied at once, because setenv may invalidate the pointer. hadTz_ keeps an unset TZ
        // apart from an empty one.
        if (tz) savedTz_ = tz;
        hadTz_ = tz != nullptr;
        setenv("TZ", "ABC-3", 1);  // three hours east of UTC, no daylight saving
        tzset();
        host.Clear();
    }
    ~DailyReport() override {
        SetWallClockOffset(0);
        if (hadTz_) setenv("TZ", savedTz_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

    // Moves the wall clock to the local time given, early in a real second so
    // that the next reading still falls into it.
    static void SetLocalNow(int year, int month, int day, int hour, int minute, int second) {
        struct tm local {};
        // struct tm counts years from 1900 and months from 0: March 2024 is 124 and 2. mktime also
        // carries overflowing fields, so minute 60 of hour 0 becomes 01:00.
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        local.tm_isdst = -1;
        const time_t wanted = mktime(&local);
        struct timespec real;
        clock_gettime(CLOCK_REALTIME, &real);
        // Past 0.7 s the function sleeps into the next second: at 0.8 s it waits 200 ms plus 1 ms.
        // About 0.3 s or more then remain for the call under test, which should follow directly.
        if (real.tv_nsec > 700000000L) {
            struct timespec rest {0, 1000000000L - real.tv_nsec + 1000000L};
            nanosleep(&rest, nullptr);
            // The sleep crossed into another second, so the offset must be taken from a new
            // reading.
            clock_gettime(CLOCK_REALTIME, &real);
        }
        SetWallClockOffset(static_cast<int64_t>(wanted) - static_cast<int64_t>(real.tv_sec));
    }

    static std::shared_ptr<CDisk> Disk(const std::string& name, const std::string& status,
                                       const std::vector<std::vector<int>>& attributes) {
        auto disk = std::make_shared<CDisk>(name);
        disk->Status = status;
        // Each inner vector is id, value, threshold, so {5, 100, 10} prints as 005, 100 and 010.
        for (const auto& a : attributes)
            disk->attributes.emplace(a[0], SmartAttribute(a[0], 0x33, a[1], a[1], a[2], 0));
        return disk;
    }

    // Config documents sent to the host (one per save).
    size_t Saves() const { return host.Documents(kCodeConfig).size(); }

    TempDir dir;
    HostCapture host;

private:
    std::string savedTz_;
    bool hadTz_ = false;
};

TEST_F(DailyReport, WritesTheTableOfEveryPresentDiskWithAttributes) {
    CHalvex halvex;
    halvex.disks.push_back(Disk("sda", "PASSED", {{194, 36, 0}, {5, 100, 10}, {9, 99, 0}}));
    halvex.disks.push_back(Disk("sdb", "PASSED", {}));  // no attributes
    auto gone = Disk("sdc", "FAILED", {{5, 100, 10}});
    // A disk with a miss count is left out of the report, whatever its status and attributes.
    gone->missCount = 1;
    halvex.disks.push_back(gone);
    // 1234 has four digits: the padding to three is a minimum and cuts nothing.
    halvex.disks.push_back(Disk("sdd", "FAILING_NOW", {{1, 1234, 51}}));
    host.Clear();

    SetLocalNow(2024, 3, 5, 0, 59, 30);
    halvex.DailySmartReport();

    const std::string stamp = "Tue Mar  5 00:59:30 2024";
    // Rows come in order of the attribute id, not in the order given above. sdb and sdc are
    // absent.
    const std::vector<std::string> expected = {
        " ",
        "Disk sda overall health assessment : PASSED",
        kHeader,
        "| " + stamp + " | sda | 005 | 100 | 010 |",
        "| " + stamp + " | sda | 009 | 099 | 000 |",
        "| " + stamp + " | sda | 194 | 036 | 000 |",
        " ",
        "Disk sdd overall health assessment : FAILING_NOW",
        kHeader,
        "| " + stamp + " | sdd | 001 | 1234 | 051 |",
    };
    EXPECT_EQ(host.Logs(kLogInfo), expected);
    // Equal counts over all levels: nothing was logged outside kLogInfo.
    EXPECT_EQ(host.Logs().size(), expected.size());
    EXPECT_FALSE(halvex.dailyReportDue);
    EXPECT_EQ(Saves(), 1u);
    EXPECT_NE(dir.Read("zevuzoze.xml").find("DailyLogTime=\"1:00 AM\""), std::string::npos);
}

TEST_F(DailyReport, WindowIsTheSetTimePlusOrMinusOneRefreshInterval) {
    struct Case {
        int minute, second;
        bool report;
    } cases[] = {
        {58, 59, false}, {59, 0, true}, {59, 30, true}, {60, 0, true}, {61, 0, true}, {61, 1, false},
    };
    // A report lowers the flag, so every case starts with a new object. With 60 seconds the window
    // runs from 00:59:00 to 01:01:00, both ends included.
    for (const Case& c : cases) {
        CHalvex halvex;
        halvex.refreshIntervalMs = 60999;  // whole seconds count: 60
        halvex.disks.push_back(Disk("sda", "PASSED", {{9, 99, 0}}));
        host.Clear();
        SetLocalNow(2024, 3, 5, 0, c.minute, c.second);  // minute 60, 61: 01:00, 01:01
        halvex.DailySmartReport();
        const std::string label = std::to_string(c.minute) + ":" + std::to_string(c.second);
        // One disk with one attribute gives four lines: the blank, the assessment, the header and
        // the row.
        EXPECT_EQ(host.Logs(kLogInfo).size(), c.report ? 4u : 0u) << label;
        EXPECT_EQ(halvex.dailyReportDue, !c.report) << label;
        EXPECT_EQ(Saves(), c.report ? 1u : 0u) << label;
    }
}

TEST_F(DailyReport, OnceAfterEachRaiseAtZeroOhOne) {
    CHalvex halvex;
    halvex.disks.push_back(Disk("sda", "PASSED", {{9, 99, 0}}));
    host.Clear();

    SetLocalNow(2024, 3, 5, 0, 59, 30);
    halvex.DailySmartReport();
    EXPECT_EQ(host.Logs(kLogInfo).size(), 4u);
    SetLocalNow(2024, 3, 5, 1, 0, 30);  // same window: nothing more
    halvex.DailySmartReport();
    EXPECT_EQ(host.Logs(kLogInfo).size(), 4u);
    SetLocalNow(2024, 3, 5, 23, 59, 30);
    halvex.DailySmartReport();
    SetLocalNow(2024, 3, 6, 0, 0, 30);
    halvex.DailySmartReport();
    // Neither 23:59:30 nor 00:00:30 of the new day has raised the flag.
    EXPECT_FALSE(halvex.dailyReportDue);
    SetLocalNow(2024, 3, 6, 0, 1, 30);  // raises the flag, outside the window
    halvex.DailySmartReport();
    EXPECT_TRUE(halvex.dailyReportDue);
    EXPECT_EQ(host.Logs(kLogInfo).size(), 4u);
    SetLocalNow(2024, 3, 6, 1, 0, 0);
    halvex.DailySmartReport();
    EXPECT_EQ(host.Logs(kLogInfo).size(), 8u);
    EXPECT_EQ(host.Logs(kLogInfo).back(), "| Wed Mar  6 01:00:00 2024 | sda | 009 | 099 | 000 |");
    EXPECT_EQ(Saves(), 2u);
}

// With a refresh interval above a minute no pass may fall into the minute
// 00:01; the next day's report must come all the same.
TEST_F(DailyReport, DayIsNotSkippedWhenNoPassFallsIntoZeroOhOne) {
    CHalvex halvex;
    // Five minutes either side of 1:00 AM: the window is 00:55 to 01:05.
    halvex.refreshIntervalMs = 300000;
    halvex.disks.push_back(Disk("sda", "PASSED", {{9, 99, 0}}));
    host.Clear();

    SetLocalNow(2024, 3, 5, 1, 2, 0);
    halvex.DailySmartReport();
    EXPECT_EQ(host.Logs(kLogInfo).size(), 4u);
    SetLocalNow(2024, 3, 5, 23, 58, 0);
    halvex.DailySmartReport();
    SetLocalNow(2024, 3, 6, 0, 3, 0);  // passes skipped 00:01 to 00:02
    halvex.DailySmartReport();
    // The pass before was at 23:58 and this one at 00:03, so the flag has to follow from 00:01
    // having gone by, not from a pass within that minute.
    EXPECT_TRUE(halvex.dailyReportDue);
    SetLocalNow(2024, 3, 6, 0, 58, 0);
    halvex.DailySmartReport();
    EXPECT_EQ(host.Logs(kLogInfo).size(), 8u);
    // Later passes of the day raise nothing.
    SetLocalNow(2024, 3, 6, 1, 3, 0);
    halvex.DailySmartReport();
    SetLocalNow(2024, 3, 6, 12, 0, 0);
    halvex.DailySmartReport();
    // 01:03 was inside the window but the flag was down, and noon must not raise it a second time.
    EXPECT_FALSE(halvex.dailyReportDue);
    EXPECT_EQ(host.Logs(kLogInfo).size(), 8u);
}

TEST_F(DailyReport, UnreadableTimeFallsBackToOneAmAndIsSaved) {
    const std::string cases[] = {"25:00", "", "soon", std::string("\x01\xff\x80", 3)};
    for (const std::string& text : cases) {
        CHalvex halvex;
        halvex.disks.push_back(Disk("sda", "PASSED", {{9, 99, 0}}));
        halvex.DailyLogTime = text;
        host.Clear();
        // The time lies in the window of the default, yet the pass that replaces the text neither
        // reports nor saves; the new value reaches the file with the next report.
        SetLocalNow(2024, 3, 5, 1, 0, 0);
        halvex.DailySmartReport();  // no report in this pass
        EXPECT_EQ(halvex.DailyLogTime, "1:00 AM");
        EXPECT_TRUE(host.Logs().empty());
        EXPECT_EQ(Saves(), 0u);
        SetLocalNow(2024, 3, 5, 1, 0, 30);  // the next pass uses 1:00 AM
        halvex.DailySmartReport();
        EXPECT_EQ(host.Logs(kLogInfo).size(), 4u);
        EXPECT_NE(dir.Read("zevuzoze.xml").find("DailyLogTime=\"1:00 AM\""), std::string::npos);
    }
}

TEST_F(DailyReport, UserTimeIsLocalAndInTwelveOrTwentyFourHours) {
    struct Case {
        const char* text;
        int hour, minute;
    } cases[] = {{"1:30 PM", 13, 30}, {"13:30", 13, 30}, {"noon", 12, 0}, {"12:15 AM", 0, 15}};
    for (const Case& c : cases) {
        CHalvex halvex;
        halvex.DailyLogTime = c.text;
        host.Clear();
        // The clock is set to the very minute the text should mean, so a wrong reading of AM, PM
        // or noon misses the window and leaves the flag up.
        SetLocalNow(2024, 3, 5, c.hour, c.minute, 0);
        halvex.DailySmartReport();
        // No disk at all: only the flag is cleared and the configuration saved.
        EXPECT_FALSE(halvex.dailyReportDue) << c.text;
        EXPECT_TRUE(host.Logs().empty()) << c.text;
        EXPECT_EQ(Saves(), 1u) << c.text;
        // The text stays as the user wrote it; it is not rewritten to one form.
        EXPECT_EQ(halvex.DailyLogTime, c.text);
    }
    // 01:00 UTC is 04:00 here: no report.
    CHalvex halvex;
    host.Clear();
    SetLocalNow(2024, 3, 5, 4, 0, 0);
    halvex.DailySmartReport();
    EXPECT_TRUE(halvex.dailyReportDue);
    EXPECT_EQ(Saves(), 0u);
}

}  // namespace
