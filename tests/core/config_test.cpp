/*
 * Checks how settings travel between the configuration file and a CHalvex. Most tests write a
 * small file into a temporary directory, build a CHalvex, whose constructor reads it, and compare
 * the public fields. The saving side is checked on the document sent to the host, on the file
 * itself, or by building a second instance from it. The files are opened by bare name, so the
 * temporary directory has to be the working directory while a test runs. One test forks a child
 * and kills it during its saves to see that the file stays whole.
 */
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "core/config_file.h"
#include "core/halvex.h"
#include "exec/command.h"
#include "storage/disk.h"
#include "tests/support/test_util.h"

namespace {

// These texts must match the wording that the program logs; the watchdog test tells its two cases
// apart by them.
const char* const kMsgRange = "Watchdog timeout interval must be between 10 and 255 seconds. Using default value.";
const char* const kMsgAdjust = "Adjusting watchdog timeout from old to new default value.";

// The attributes are pasted in as they are, so a caller supplies its own quotes and escapes.
// `inner` lands inside Storage, `rest` after it as a sibling, which is where Watchdogs and Sensors
// are expected.
std::string WithStorage(const std::string& storageAttributes, const std::string& inner = "",
                        const std::string& rest = "") {
    return "<?xml ?><Kivo Delta=\"0\"><Storage ID=\"3604480\" " + storageAttributes + ">" + inner +
           "</Storage>" + rest + "</Kivo>";
}

class Config : public ::testing::Test {
protected:
    // The command-line log flag is set through a free function and outlives any CHalvex. Without
    // this reset, a test that reads LogCommandline="1" would leave it on for the next one.
    ~Config() override { SetLogCommandline(false); }
    TempDir dir;
    // Declared after `dir`, so it is destroyed first and the capture ends while the directory
    // still exists.
    HostCapture host;
};

// Values from 10 to 255 are taken, with one exception: 60 is in range but becomes 40, and only the
// adjusting message is logged. 9, 256 and -1 are out of range, become 40 and log both messages.
// Text without a number ("abc") leaves the default silently, while "30s" is read up to the first
// non-digit as 30.
TEST_F(Config, WatchdogTimeoutRule) {
    struct Case {
        const char* timeout;
        int expected;
        bool rangeMessage;
        bool adjustMessage;
    } cases[] = {
        {"9", 40, true, true},     {"10", 10, false, false}, {"255", 255, false, false},
        {"256", 40, true, true},   {"60", 40, false, true},  {"-1", 40, true, true},
        {"45", 45, false, false},  {"abc", 40, false, false}, {"30s", 30, false, false},
    };
    for (const Case& c : cases) {
        // Drops the log lines of the previous case, which the count at the end of the loop would
        // otherwise include.
        host.Clear();
        dir.Write("zevuzoze.xml", std::string("<Kivo><Watchdogs><Watchdog Enabled=\"1\" Timeout=\"") + c.timeout +
                                      "\"/></Watchdogs></Kivo>");
        CHalvex halvex;
        EXPECT_EQ(halvex.watchdogTimeout, c.expected) << c.timeout;
        EXPECT_EQ(host.HasLog(kMsgRange, 25), c.rangeMessage) << c.timeout;
        EXPECT_EQ(host.HasLog(kMsgAdjust, 25), c.adjustMessage) << c.timeout;
        // The total rules out further log lines: two for "9", one for "60", none for "10".
        EXPECT_EQ(host.Logs().size(), (c.rangeMessage ? 1u : 0u) + (c.adjustMessage ? 1u : 0u)) << c.timeout;
    }
}

// The refresh interval is given in seconds and held in milliseconds, so 30 becomes 30000; zero,
// negative and unreadable values fall back to 60000. 99999999 seconds would be 99999999000 ms,
// more than a 32-bit int holds, and is limited to 2147483000, the last whole second below
// 2147483647. For the SMART interval 60, 0 and -5 all end as 3600, while 7200 is kept.
TEST_F(Config, StorageSettingsRule) {
    struct Case {
        const char* attributes;
        int refreshMs;
        int smartSec;
    } cases[] = {
        {"RefreshIntervalSec=\"30\"", 30000, 3600},
        {"RefreshIntervalSec=\"0\"", 60000, 3600},
        {"RefreshIntervalSec=\"-4\"", 60000, 3600},
        {"RefreshIntervalSec=\"x\"", 60000, 3600},
        {"RefreshIntervalSec=\"99999999\"", 2147483000, 3600},
        {"SmartIntervalSec=\"60\"", 60000, 3600},
        {"SmartIntervalSec=\"7200\"", 60000, 7200},
        {"SmartIntervalSec=\"0\"", 60000, 3600},
        {"SmartIntervalSec=\"-5\"", 60000, 3600},
    };
    for (const Case& c : cases) {
        dir.Write("zevuzoze.xml", WithStorage(c.attributes));
        CHalvex halvex;
        EXPECT_EQ(halvex.refreshIntervalMs, c.refreshMs) << c.attributes;
        EXPECT_EQ(halvex.smartIntervalSec, c.smartSec) << c.attributes;
    }
}

// The slot with ID "x" is skipped without losing the ones around it, and the set orders 7 and 2 as
// 2, 7. The Watchdog element has no Timeout, so only its flag changes and the timeout stays at 40.
TEST_F(Config, FlagsTextsAndSlots) {
    dir.Write("zevuzoze.xml",
              WithStorage("DailyLogTime=\"11:30 PM\" LogCommandline=\"1\" SeenHotspare=\"1\"",
                          "<AutoHotspare><Slot ID=\"7\"/><Slot ID=\"x\"/><Slot ID=\"2\"/></AutoHotspare>",
                          "<Watchdogs><Watchdog Enabled=\"0\"/></Watchdogs><Sensors Enabled=\"0\"/>"));
    CHalvex halvex;
    EXPECT_EQ(halvex.DailyLogTime, "11:30 PM");
    EXPECT_TRUE(GetLogCommandline());
    EXPECT_TRUE(halvex.SeenHotspare);
    EXPECT_EQ(halvex.autoSpareSlots, (std::set<int32_t>{2, 7}));
    EXPECT_FALSE(halvex.watchdogEnabled);
    EXPECT_FALSE(halvex.sensorsEnabled);
    EXPECT_EQ(halvex.watchdogTimeout, 40);
}

// The root's name plays no part: "Other" serves as well as "Kivo". Watchdogs and Sensors are
// looked up independently of Storage, whose settings stay at their defaults when it is absent.
TEST_F(Config, RootWithoutStorageStillReadsWatchdogAndSensors) {
    dir.Write("zevuzoze.xml",
              "<Other><Watchdogs><Watchdog Enabled=\"0\" Timeout=\"20\"/></Watchdogs><Sensors Enabled=\"0\"/></Other>");
    dir.Write("wqsysteminfo.xml", "<Sys><Drives StorageRows=\"2\" StorageCols=\"4\"/></Sys>");
    CHalvex halvex;
    EXPECT_FALSE(halvex.watchdogEnabled);
    EXPECT_EQ(halvex.watchdogTimeout, 20);
    EXPECT_FALSE(halvex.sensorsEnabled);
    EXPECT_EQ(halvex.refreshIntervalMs, 60000);
    EXPECT_EQ(halvex.StorageRows, -1) << "no Storage: the layout file is not read on this path";
}

// The layout file counts only when the configuration does not give both values, and it replaces
// them as a pair. Rows 4 without columns, next to a layout of 3 by 5, gives 3 by 5, not 4 by 5. A
// layout that lacks one value or is cut off changes nothing, so rows 4 with no usable layout stays
// 4 and -1.
TEST_F(Config, LayoutRule) {
    struct Case {
        const char* config;  // nullptr: no file; "" : not well-formed
        const char* layout;  // nullptr: no layout file
        int rows, cols;
    } cases[] = {
        {nullptr, nullptr, -1, -1},
        {nullptr, "<S><Drives StorageRows=\"3\" StorageCols=\"5\"/></S>", 3, 5},
        {"", "<S><Drives StorageRows=\"3\" StorageCols=\"5\"/></S>", 3, 5},
        {nullptr, "<S><Drives StorageRows=\"3\"/></S>", -1, -1},
        {nullptr, "<S><Drives StorageRows=\"3\" StorageCols=\"5\">", -1, -1},
        {"StorageRows=\"4\" StorageCols=\"6\"", "<S><Drives StorageRows=\"3\" StorageCols=\"5\"/></S>", 4, 6},
        {"StorageRows=\"4\"", "<S><Drives StorageRows=\"3\" StorageCols=\"5\"/></S>", 3, 5},
        {"StorageRows=\"4\"", nullptr, 4, -1},
        {"StorageCols=\"6\"", "<S><Drives StorageRows=\"3\" StorageCols=\"5\"/></S>", 3, 5},
        {"StorageRows=\"-1\" StorageCols=\"6\"", nullptr, -1, 6},
    };
    for (const Case& c : cases) {
        // A null entry means that the file must not exist, so both files of the previous case have
        // to go first; otherwise this case would read them.
        std::remove("zevuzoze.xml");
        std::remove("wqsysteminfo.xml");
        if (c.config) dir.Write("zevuzoze.xml", *c.config ? WithStorage(c.config) : "<Kivo><Storage");
        if (c.layout) dir.Write("wqsysteminfo.xml", c.layout);
        CHalvex halvex;
        std::string label = std::string(c.config ? c.config : "(none)") + " / " + (c.layout ? c.layout : "(none)");
        EXPECT_EQ(halvex.StorageRows, c.rows) << label;
        EXPECT_EQ(halvex.StorageCols, c.cols) << label;
    }
}

// The result holds two entries whatever the file says: index 0 is the short test, index 1 the long
// one. Days is a bit mask, and a day claimed by the long test is removed from the short one: 127
// (0x7F) without 65 (0x41) leaves 0x3E. The defaults apply only when the file has no schedule at
// all, which is why a lone long schedule leaves the short one at 0 and not at 0x7F. Days 257 is
// 0x101, so its low 8 bits are 1.
TEST_F(Config, SelfTestSchedules) {
    struct Case {
        const char* inner;
        int shortDays, shortStart, longDays, longStart;
    } cases[] = {
        // No schedule in the file: the defaults.
        {"", 0x7F, 3600, 0, 0},
        // Only a long schedule: a short one of Days 0, Start 0 is added.
        {"<SelfTestSchedule SelfTest=\"1\" Days=\"2\" Start=\"7200\"/>", 0, 0, 2, 7200},
        // A long schedule takes its days out of the short one.
        {"<SelfTestSchedule SelfTest=\"0\" Days=\"127\" Start=\"60\"/><SelfTestSchedule SelfTest=\"1\" Days=\"65\" Start=\"120\"/>",
         0x3E, 60, 65, 120},
        // Types other than 0 and 1, and entries missing a value, are ignored.
        {"<SelfTestSchedule SelfTest=\"2\" Days=\"1\" Start=\"1\"/><SelfTestSchedule SelfTest=\"-1\" Days=\"1\" Start=\"1\"/>"
         "<SelfTestSchedule SelfTest=\"0\" Days=\"3\"/><SelfTestSchedule SelfTest=\"0\" Days=\"5\" Start=\"10\"/>",
         5, 10, 0, 0},
        // Days keeps its low 8 bits.
        {"<SelfTestSchedule SelfTest=\"0\" Days=\"257\" Start=\"10\"/>", 1, 10, 0, 0},
    };
    for (const Case& c : cases) {
        dir.Write("zevuzoze.xml", WithStorage("", c.inner));
        CHalvex halvex;
        // Stops the test before the indexing below if an entry is missing.
        ASSERT_EQ(halvex.selfTestSchedules.size(), 2u) << c.inner;
        EXPECT_EQ(halvex.selfTestSchedules[0].Days, c.shortDays) << c.inner;
        EXPECT_EQ(halvex.selfTestSchedules[0].Start, c.shortStart) << c.inner;
        EXPECT_EQ(halvex.selfTestSchedules[1].Days, c.longDays) << c.inner;
        EXPECT_EQ(halvex.selfTestSchedules[1].Start, c.longStart) << c.inner;
    }
}

// The return value tells whether the schedules differ from those held before. A new instance holds
// Days 127 and Start 3600, so the first list is no change, and Days 1 in the second is one. The
// method takes the first schedule element and not its parent; null, meaning no schedule at all,
// reports no change.
TEST_F(Config, ReadSelfTestSchedulesReportsChanges) {
    CHalvex halvex;
    TiXmlDocument same;
    same.Parse("<S><SelfTestSchedule SelfTest=\"0\" Days=\"127\" Start=\"3600\"/></S>");
    // The element belongs to the document, which therefore has to outlive the call.
    EXPECT_FALSE(halvex.ReadSelfTestSchedules(same.RootElement()->FirstChildElement()));
    TiXmlDocument changed;
    changed.Parse("<S><SelfTestSchedule SelfTest=\"0\" Days=\"1\" Start=\"3600\"/></S>");
    EXPECT_TRUE(halvex.ReadSelfTestSchedules(changed.RootElement()->FirstChildElement()));
    EXPECT_FALSE(halvex.ReadSelfTestSchedules(nullptr));
}

// One SaveConfiguration yields two forms of the same content: an indented file and a compact
// document for the host. The slots are given as 3, 1 and written as 1, 3, because the set keeps
// them sorted.
TEST_F(Config, SavedFileIsIndentedAndSentDocumentCompact) {
    CHalvex halvex;
    halvex.autoSpareSlots = {3, 1};
    halvex.StorageRows = 2;
    halvex.StorageCols = 8;
    halvex.smartctlVersion = "7.3.5338";
    halvex.twCliVersion = "10.2";
    halvex.toolMask = 0x23;
    halvex.SaveConfiguration();

    // The opening tag is the same in both forms, so it is built once. The 60000 ms held in memory
    // appear here as 60 seconds again.
    const std::string storage =
        "<Storage ID=\"3604480\" RefreshIntervalSec=\"60\" SmartIntervalSec=\"3600\" DailyLogTime=\"1:00 AM\" "
        "LogCommandline=\"0\" HasRaidConfig=\"1\" SeenHotspare=\"0\" StorageRows=\"2\" StorageCols=\"8\" "
        "SelfTestSupport=\"1\" CannotDeleteThreshold=\"1\">";
    // The version is taken from the program, so a new module version does not break the
    // comparison.
    const std::string module = "<Module Name=\"ZevuzoZE\" ID=\"3604480\" Version=\"" + ModuleVersionText() + "\">";
    const std::string compact =
        "<?xml ?><Kivo Delta=\"0\">" + storage +
        "<AutoHotspare><Slot ID=\"1\" /><Slot ID=\"3\" /></AutoHotspare>"
        "<SelfTestSchedule SelfTest=\"0\" Start=\"3600\" Days=\"127\" />"
        "<SelfTestSchedule SelfTest=\"1\" Start=\"0\" Days=\"0\" /></Storage>"
        "<Watchdogs ID=\"3604480\" /><Sensors ID=\"3604480\" Enabled=\"1\" Status=\"3\" />"
        "<Modules>" + module +
        "<Library Name=\"smartctl\" Filename=\"smartctl\" Version=\"7.3.5338\" />"
        "<Library Name=\"tw_cli\" Filename=\"tw_cli\" Version=\"10.2\" /></Module></Modules>";
    auto documents = host.Documents(256);
    ASSERT_EQ(documents.size(), 1u);
    // Only the beginning is compared in full. The SystemInfo part that follows depends on the
    // machine running the test, so its presence and the closing tag are all that is checked.
    EXPECT_EQ(documents[0].substr(0, compact.size()), compact);
    EXPECT_NE(documents[0].find("<SystemInfo", compact.size()), std::string::npos);
    // "</Kivo>" has 7 characters; the compact document must end with it, without a trailing line
    // break.
    EXPECT_EQ(documents[0].substr(documents[0].size() - 7), "</Kivo>");

    const std::string saved = dir.Read("zevuzoze.xml");
    const std::string indented =
        "<?xml ?>\n<Kivo Delta=\"0\">\n    " + storage +
        "\n        <AutoHotspare>\n            <Slot ID=\"1\" />\n            <Slot ID=\"3\" />\n"
        "        </AutoHotspare>\n"
        "        <SelfTestSchedule SelfTest=\"0\" Start=\"3600\" Days=\"127\" />\n"
        "        <SelfTestSchedule SelfTest=\"1\" Start=\"0\" Days=\"0\" />\n    </Storage>\n"
        "    <Watchdogs ID=\"3604480\" />\n    <Sensors ID=\"3604480\" Enabled=\"1\" Status=\"3\" />\n"
        "    <Modules>\n        " + module + "\n";
    EXPECT_EQ(saved.substr(0, indented.size()), indented);
}

// Switching the sensors off changes Status from 3 to 2 along with the flag. The other checks show
// that optional parts are left out rather than written empty: no slots, no layout and no tool
// versions were set.
TEST_F(Config, SensorsStatusAndSensorsDisabled) {
    CHalvex halvex;
    halvex.sensorsEnabled = false;
    halvex.SaveConfiguration();
    EXPECT_NE(host.Documents(256)[0].find("<Sensors ID=\"3604480\" Enabled=\"0\" Status=\"2\" />"), std::string::npos);
    EXPECT_EQ(host.Documents(256)[0].find("<AutoHotspare"), std::string::npos);
    EXPECT_EQ(host.Documents(256)[0].find("StorageRows"), std::string::npos);
    EXPECT_EQ(host.Documents(256)[0].find("<Library"), std::string::npos);
}

// The values differ from the defaults, so a setting that was not written or not read shows up as a
// default in the second instance.
TEST_F(Config, ReadingBackRestoresSettingsSlotsAndSchedules) {
    {
        CHalvex halvex;
        halvex.refreshIntervalMs = 30000;
        halvex.smartIntervalSec = 7200;
        halvex.DailyLogTime = "2:15 AM";
        halvex.SeenHotspare = true;
        halvex.StorageRows = 3;
        halvex.StorageCols = 4;
        halvex.autoSpareSlots = {5, 9};
        // The masks 0x15 and 0x40 share no bit. With an overlap, reading would take the long
        // test's days out of the short one and the values would not match.
        halvex.selfTestSchedules[0] = SelfTestSchedule{0x15, 120};
        halvex.selfTestSchedules[1] = SelfTestSchedule{0x40, 7200};
        halvex.watchdogEnabled = false;
        halvex.sensorsEnabled = false;
        SetLogCommandline(true);
        halvex.SaveConfiguration();
    }
    // Switched off before the second instance is built, so the true expected below can only come
    // from the file.
    SetLogCommandline(false);
    CHalvex halvex;
    EXPECT_EQ(halvex.refreshIntervalMs, 30000);
    EXPECT_EQ(halvex.smartIntervalSec, 7200);
    EXPECT_EQ(halvex.DailyLogTime, "2:15 AM");
    EXPECT_TRUE(halvex.SeenHotspare);
    EXPECT_EQ(halvex.StorageRows, 3);
    EXPECT_EQ(halvex.StorageCols, 4);
    EXPECT_EQ(halvex.autoSpareSlots, (std::set<int32_t>{5, 9}));
    EXPECT_EQ(halvex.selfTestSchedules[0].Days, 0x15);
    EXPECT_EQ(halvex.selfTestSchedules[0].Start, 120);
    EXPECT_EQ(halvex.selfTestSchedules[1].Days, 0x40);
    EXPECT_EQ(halvex.selfTestSchedules[1].Start, 7200);
    EXPECT_TRUE(GetLogCommandline());
    EXPECT_TRUE(halvex.sensorsEnabled == false);
    // No chip: no Watchdog element, so the enabled flag is not written back.
    EXPECT_TRUE(halvex.watchdogEnabled);
}

TEST_F(Config, ADirectoryInPlaceOfTheFileIsNotReadAndASaveFailsCleanly) {
    // A plain file cannot be renamed over a directory, which makes the save fail even when the
    // test runs as root, where permission bits would not stop it.
    ASSERT_EQ(mkdir("zevuzoze.xml", 0755), 0);  // cannot be replaced by a file
    CHalvex halvex;
    // Drops what the constructor logged, so that the single error counted below is the save's own.
    host.Clear();
    halvex.SaveConfiguration();
    auto errors = host.Logs(75);
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 finds the text only at the very start; the rest of the message is left
    // open.
    EXPECT_EQ(errors[0].rfind("Cannot save the configuration file: ", 0), 0u) << errors[0];
    // The host still gets its document although the file could not be written.
    EXPECT_EQ(host.Documents(256).size(), 1u);
    // No temporary file is left behind.
    EXPECT_EQ(access(("zevuzoze.xml.tmp." + std::to_string(getpid())).c_str(), F_OK), -1);
}

// A process killed at any point of a save leaves either the previous
// complete file or the new one, never a broken one.
TEST_F(Config, KilledSavesNeverLeaveABrokenFile) {
    // Each round lets the child finish more saves before the kill, from 3 in the first to 80 in
    // the last, and adds a pause below 900 microseconds, so the kills fall at different points of
    // a save.
    for (int round = 0; round < 12; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            SetHostCallback(nullptr);
            CHalvex halvex;
            for (int i = 1;; ++i) {
                // The interval numbers the saves: save i writes RefreshIntervalSec i, so the file
                // itself tells which save it came from.
                halvex.refreshIntervalMs = i * 1000;
                // Each pass adds 50 slots, 100 to 149 and then 200 to 249, so the file grows and a
                // save takes longer.
                for (int slot = 0; slot < 50; ++slot) halvex.autoSpareSlots.insert(i * 100 + slot);
                halvex.SaveConfiguration();
                // Reported only after the save has returned, so each number the parent reads
                // stands for a finished save.
                if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(1);
            }
        }
        // The parent's copy of the write end has to be closed. While it is open, the draining loop
        // after the kill would never see the end of the pipe and would hang.
        close(pipeFds[1]);
        int last = 0, value = 0;
        // Let it save a varying number of times, then kill it mid-way.
        for (int reads = 0; reads < 3 + round * 7; ++reads) {
            if (read(pipeFds[0], &value, sizeof value) == sizeof value) last = value;
        }
        usleep(static_cast<useconds_t>((round * 137) % 900));
        // SIGKILL cannot be caught, so no cleanup runs in the child. Numbers it sent before dying
        // are still in the pipe, and the loop below reads them until the end to find the last one.
        kill(child, SIGKILL);
        while (read(pipeFds[0], &value, sizeof value) == sizeof value) last = value;
        close(pipeFds[0]);
        // Reaps the child, so it is certainly gone before the file is examined.
        waitpid(child, nullptr, 0);

        TiXmlDocument document;
        ASSERT_TRUE(LoadDocument(document, "zevuzoze.xml")) << "round " << round;
        int seconds = 0;
        document.RootElement()->FirstChildElement("Storage")->QueryIntAttribute("RefreshIntervalSec", &seconds);
        // The child may die after replacing the file but before reporting it. With 7 as the last
        // number, the file holds 7 if save 8 was cut short and 8 if only its report was lost.
        EXPECT_TRUE(seconds == last || seconds == last + 1) << "file " << seconds << ", last complete " << last;
        // The next child would otherwise load this file and start with its slots.
        std::remove("zevuzoze.xml");
    }
}

}  // namespace

namespace {

// Thresholds are wrapped only when there are some, so records without that child element are
// covered too.
std::string DiskElement(const std::string& attributes, const std::string& thresholds = "") {
    return "<Disk " + attributes + ">" + (thresholds.empty() ? "" : "<Thresholds>" + thresholds + "</Thresholds>") +
           "</Disk>";
}

// Of the four records only the first enters: the others lack a serial, lack a name or have an
// empty serial. The blanks around "WD-123" are trimmed. For the repeated Id 194 the first entry
// wins, so Max is 55 and not 60.
TEST_F(Config, DiskRecordsAreReadWithTheirFields) {
    dir.Write("zevuzoze.xml",
              WithStorage("", DiskElement("Name=\"/c0/p3\" SerialNumber=\"  WD-123  \" OtherName=\"/dev/sdc\" "
                                          "Model=\"WDC WD40\" RaidPort=\"3\" ControllerName=\"/c0\" UnitName=\"/c0/u1\"",
                                          "<Threshold Id=\"194\" Min=\"0\" Max=\"55\"/>"
                                          "<Threshold Id=\"5\" Min=\"0\" Max=\"x\"/>"
                                          "<Threshold Id=\"194\" Min=\"1\" Max=\"60\"/>") +
                                  DiskElement("Name=\"/dev/sdd\"") + DiskElement("SerialNumber=\"S1\"") +
                                  DiskElement("Name=\"/dev/sde\" SerialNumber=\"\"")));
    CHalvex halvex;
    ASSERT_EQ(halvex.disks.size(), 1u);
    const CDisk& disk = *halvex.disks[0];
    EXPECT_EQ(disk.Name, "/c0/p3");
    EXPECT_EQ(disk.SerialNumber, "WD-123");
    EXPECT_EQ(disk.OtherName, "/dev/sdc");
    EXPECT_EQ(disk.Model, "WDC WD40");
    EXPECT_EQ(disk.port, 3);
    EXPECT_EQ(disk.ControllerName, "/c0");
    EXPECT_EQ(disk.UnitName, "/c0/u1");
    EXPECT_EQ(disk.source, 0);
    ASSERT_EQ(disk.thresholds.size(), 1u) << "a threshold with a bad value, and a second one of the same Id, are not added";
    EXPECT_EQ(disk.thresholds[0].Id, 194);
    EXPECT_EQ(disk.thresholds[0].Max, 55);
    EXPECT_EQ(disk.thresholds[0].diskName, "/c0/p3");
}

// The record of /dev/sdb is dropped as a second A1, but its threshold moves to /dev/sda, which had
// none. It does not spread to B2, whose serial differs.
TEST_F(Config, RecordsOfTheSameSerialEnterOnceAndShareThresholds) {
    dir.Write("zevuzoze.xml",
              WithStorage("", DiskElement("Name=\"/dev/sda\" SerialNumber=\"A1\"") +
                                  DiskElement("Name=\"/dev/sdb\" SerialNumber=\"A1\"",
                                              "<Threshold Id=\"5\" Min=\"0\" Max=\"10\"/>") +
                                  DiskElement("Name=\"/dev/sdc\" SerialNumber=\"B2\"")));
    CHalvex halvex;
    ASSERT_EQ(halvex.disks.size(), 2u);
    EXPECT_EQ(halvex.disks[0]->Name, "/dev/sda");
    ASSERT_EQ(halvex.disks[0]->thresholds.size(), 1u);
    EXPECT_EQ(halvex.disks[0]->thresholds[0].Id, 5);
    EXPECT_EQ(halvex.disks[0]->thresholds[0].diskName, "/dev/sda") << "the copy carries the disk's own name";
    EXPECT_EQ(halvex.disks[1]->Name, "/dev/sdc");
    EXPECT_TRUE(halvex.disks[1]->thresholds.empty());
}

// The blanks are trimmed away, which leaves the shared name /dev/sda as the only link between the
// two records.
TEST_F(Config, WhiteSpaceSerialPairsByNameOnly) {
    dir.Write("zevuzoze.xml",
              WithStorage("", DiskElement("Name=\"/dev/sda\" SerialNumber=\"X9\"",
                                          "<Threshold Id=\"194\" Min=\"0\" Max=\"50\"/>") +
                                  DiskElement("Name=\"/dev/sda\" SerialNumber=\"   \"")));
    CHalvex halvex;
    // The second record's serial reads as empty: it takes the first one's
    // thresholds by name; whether it enters is the merge's match rule.
    ASSERT_GE(halvex.disks.size(), 1u);
    EXPECT_EQ(halvex.disks[0]->SerialNumber, "X9");
    for (const auto& disk : halvex.disks) {
        ASSERT_EQ(disk->thresholds.size(), 1u) << disk->Name << " '" << disk->SerialNumber << "'";
        EXPECT_EQ(disk->thresholds[0].Max, 50);
    }
}

}  // namespace

namespace {

// A RAID disk that no scan has seen since the start keeps its port through a
// save and the next start.
TEST_F(Config, RaidPortOfAnUnseenDiskSurvivesRestarts) {
    // This record is the only source of port 3, as no scan runs in between. The first instance
    // must write back what it read, and the second reads the file saved by the first, not the text
    // given here.
    dir.Write("zevuzoze.xml",
              WithStorage("", DiskElement("Name=\"/c0/p3\" SerialNumber=\"WD-1\" RaidPort=\"3\" ControllerName=\"/c0\"")));
    {
        CHalvex halvex;
        halvex.SaveConfiguration();
    }
    EXPECT_NE(dir.Read("zevuzoze.xml").find("RaidPort=\"3\""), std::string::npos) << dir.Read("zevuzoze.xml");
    CHalvex again;
    ASSERT_EQ(again.disks.size(), 1u);
    EXPECT_EQ(again.disks[0]->port, 3);
}

}  // namespace
