// A disk's smartctl readings through the fake smartctl: identity, switching
// SMART on, the attribute table and how readings merge into it.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "storage/disk.h"
#include "storage/merge.h"
#include "storage/smart_config.h"
#include "tests/storage/test_objects.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

// Column header for tables written inside a test. Output without a table leaves a disk's state as
// it was, so inline rows need this line in front of them.
const char kHeader[] =
    "ID# ATTRIBUTE_NAME          FLAG     VALUE WORST THRESH TYPE      UPDATED  WHEN_FAILED RAW_VALUE\n";

// Gives each test its own fake smartctl and captured host messages. The rules in CSmartConfig are
// static and outlive a test, so they are cleared both before and after it; otherwise thresholds
// loaded by one test would change the readings of the next.
class DiskSmart : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FakeTools::Available()) GTEST_SKIP() << "fake tool not built";
        CSmartConfig::Clear();
        fakes.Install("smartctl");
    }
    void TearDown() override { CSmartConfig::Clear(); }

    // Takes only the Disk elements and adds the root element that Load is given.
    static void LoadRules(const std::string& disks) {
        TiXmlDocument document;
        document.Parse(("<SmartConfig>" + disks + "</SmartConfig>").c_str());
        CSmartConfig::Load(document.RootElement());
    }

    TempDir temp;
    // Must stay declared after temp: members are built in order of declaration, and this one needs
    // the finished directory's path.
    FakeTools fakes{temp.path()};
    HostCapture host;
};

}  // namespace

// Each low bit of the flag maps to one field: 0x01 pre-fail, 0x02 offline collection, 0x04
// performance, 0x08 error rate, 0x10 error count, 0x20 self-preserving. So 0x0032 sets offline,
// error count and self-preserving. Bit 0x01 alone sets nothing: it only chooses whether a value
// below its threshold raises PreFailBit or AdvisoryBit. The value must be strictly below, as the
// row with 10 against 10 shows.
TEST(SmartAttributeBits, DerivedFromFlagsAndThreshold) {
    struct Case {
        int16_t flag;
        int32_t current, threshold;
        bool advisory, prefail, offline, performance, errorRate, errorCount, selfPreserving;
    } cases[] = {
        {0x0032, 99, 0, false, false, true, false, false, true, true},
        {0x0003, 5, 10, false, true, true, false, false, false, false},
        {0x0002, 5, 10, true, false, true, false, false, false, false},
        {0x0003, 10, 10, false, false, true, false, false, false, false},
        {0x002f, 200, 51, false, false, true, true, true, false, true},
        {0x0004, 1, 2, true, false, false, true, false, false, false},
        {0x0008, 1, 2, true, false, false, false, true, false, false},
        // The comparison is signed.
        {0x0001, -5, 0, false, true, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The arguments are id, flag, current, worst, threshold and raw value. Worst is fixed at
        // 99 and lies above most thresholds here, so it cannot be what raises a failure bit.
        SmartAttribute a(9, c.flag, c.current, 99, c.threshold, 0);
        EXPECT_EQ(a.AdvisoryBit, c.advisory) << c.flag << " " << c.current;
        EXPECT_EQ(a.PreFailBit, c.prefail) << c.flag << " " << c.current;
        EXPECT_EQ(a.OfflineCollectionBit, c.offline) << c.flag;
        EXPECT_EQ(a.PerformanceBit, c.performance) << c.flag;
        EXPECT_EQ(a.ErrorRateBit, c.errorRate) << c.flag;
        EXPECT_EQ(a.ErrorCountBit, c.errorCount) << c.flag;
        EXPECT_EQ(a.SelfPreserving, c.selfPreserving) << c.flag;
        EXPECT_FALSE(a.changed);
    }
}

// The return value tells only whether a row was inserted. An update returns false even if it
// changed something; that is visible in the row's changed flag alone.
TEST(DiskUpsert, InsertThenTakeOnlyValues) {
    CDisk disk("/dev/sda");
    SmartAttribute first(5, 0x0033, 100, 100, 10, 0);
    first.changed = true;  // a fresh record's flag is kept as it is
    EXPECT_TRUE(disk.UpsertSmartAttribute(first));
    EXPECT_TRUE(disk.attributes.at(5).changed);
    disk.attributes.at(5).changed = false;

    // Same values: nothing marked.
    EXPECT_FALSE(disk.UpsertSmartAttribute(SmartAttribute(5, 0x0033, 100, 100, 10, 0)));
    EXPECT_FALSE(disk.attributes.at(5).changed);

    // Worst, threshold and flags of a later reading are not taken over; the
    // failure bits follow the new value against the stored threshold.
    EXPECT_FALSE(disk.UpsertSmartAttribute(SmartAttribute(5, 0x0012, 5, 5, 3, 17)));
    const SmartAttribute& a = disk.attributes.at(5);
    EXPECT_EQ(a.CurrentValue, 5);
    EXPECT_EQ(a.RawValue, 17u);
    EXPECT_EQ(a.WorstValue, 100);
    EXPECT_EQ(a.ThresholdValue, 10);
    EXPECT_EQ(a.Flag, 0x0033);
    EXPECT_TRUE(a.changed);
    EXPECT_TRUE(a.PreFailBit);
    EXPECT_FALSE(a.AdvisoryBit);
    EXPECT_TRUE(a.ErrorCountBit);  // bit 4 of the first reading's 0x33
    EXPECT_TRUE(a.OfflineCollectionBit);

    // Back above the threshold: the bit clears again.
    disk.attributes.at(5).changed = false;
    // The raw value stays at 17, so the change mark can only come from the current value going
    // from 5 to 100.
    disk.UpsertSmartAttribute(SmartAttribute(5, 0x0033, 100, 100, 10, 17));
    EXPECT_FALSE(disk.attributes.at(5).PreFailBit);
    EXPECT_TRUE(disk.attributes.at(5).changed);

    // Only the raw value moves: marked as well.
    disk.attributes.at(5).changed = false;
    disk.UpsertSmartAttribute(SmartAttribute(5, 0x0033, 100, 100, 10, 18));
    EXPECT_TRUE(disk.attributes.at(5).changed);
}

TEST_F(DiskSmart, ReadsTableOfPlainDisk) {
    fakes.AnswerFile("smartctl", {"-A", "/dev/sda"}, "smartctl/attribute-table/A.txt");
    CDisk disk("/dev/sda");
    disk.ReadSmartAttributes();

    std::vector<int32_t> ids;
    for (const auto& [id, attribute] : disk.attributes) ids.push_back(id);
    // The expected list is in ascending order, the order in which the container is walked, and
    // also proves that no other line of the output became a row.
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 3, 5, 9, 10, 170, 190, 194, 199, 241}));

    const SmartAttribute& hours = disk.attributes.at(9);
    // The table prints the flag in hexadecimal: 0x0032 is 50.
    EXPECT_EQ(hours.Flag, 50);
    EXPECT_EQ(hours.CurrentValue, 99);
    EXPECT_EQ(hours.WorstValue, 99);
    EXPECT_EQ(hours.ThresholdValue, 0);
    EXPECT_EQ(hours.RawValue, 123u);
    EXPECT_TRUE(hours.OfflineCollectionBit);
    EXPECT_TRUE(hours.ErrorCountBit);
    EXPECT_TRUE(hours.SelfPreserving);
    EXPECT_FALSE(hours.AdvisoryBit);
    EXPECT_FALSE(hours.PreFailBit);
    // Rows of a first reading are inserted unmarked; only a later reading with another value marks
    // them.
    EXPECT_FALSE(hours.changed);

    EXPECT_EQ(disk.attributes.at(170).ThresholdValue, 0);  // "---"
    EXPECT_EQ(disk.attributes.at(190).RawValue, 37u);      // "37 (Min/Max 34/38)"
    EXPECT_TRUE(disk.attributes.at(5).PreFailBit);         // 5 below 10, pre-fail flag
    EXPECT_EQ(disk.attributes.at(241).RawValue, 421303462u);  // low 32 bits
    EXPECT_EQ(disk.SmartAvailable, 1);
    EXPECT_EQ(disk.SmartEnabled, 1);
    EXPECT_TRUE(host.Logs().empty());

    // The same table again changes nothing and marks nothing.
    disk.ReadSmartAttributes();
    for (const auto& [id, attribute] : disk.attributes) EXPECT_FALSE(attribute.changed) << id;
}

TEST_F(DiskSmart, LaterReadingMarksChangesAndRecomputesFailureBits) {
    // Numbers in the table are padded with zeros but decimal: 010 is a threshold of 10 and 099 a
    // value of 99. Reading them as octal would give 8 for the first and fail on the second.
    const std::string first = std::string(kHeader) +
                              "  5 Reallocated_Sector_Ct   0x0033   100   100   010    Pre-fail  Always       -       0\n"
                              "  9 Power_On_Hours          0x0032   099   099   000    Old_age   Always       -       123\n";
    const std::string second = std::string(kHeader) +
                               "  5 Reallocated_Sector_Ct   0x0033   005   005   050    Pre-fail  Always   FAILING_NOW 900\n"
                               "  9 Power_On_Hours          0x0032   099   080   000    Old_age   Always       -       123\n";
    // The fake gives the first table to the first run and the second table to the next, so the two
    // ReadSmartAttributes calls below see a change.
    fakes.AnswerSequence("smartctl", {"-A", "/dev/sda"}, {FakeStep(first), FakeStep(second)});
    CDisk disk("/dev/sda");
    disk.ReadSmartAttributes();
    EXPECT_FALSE(disk.attributes.at(5).PreFailBit);

    disk.ReadSmartAttributes();
    const SmartAttribute& realloc = disk.attributes.at(5);
    EXPECT_TRUE(realloc.changed);
    EXPECT_EQ(realloc.CurrentValue, 5);
    EXPECT_EQ(realloc.RawValue, 900u);
    EXPECT_EQ(realloc.ThresholdValue, 10);  // the first reading's
    EXPECT_EQ(realloc.WorstValue, 100);
    EXPECT_TRUE(realloc.PreFailBit);         // 5 < 10 on this reading
    // A new worst value alone is no change.
    EXPECT_FALSE(disk.attributes.at(9).changed);
    EXPECT_EQ(disk.attributes.at(9).WorstValue, 99);
}

TEST_F(DiskSmart, SmartStateLines) {
    // Each row gives both state fields before and after one reading. Output that says SMART is
    // disabled writes only SmartEnabled, and output that says it is unavailable writes only
    // SmartAvailable; the other field keeps its old value, be it 1 or -1. A table sets both to 1,
    // even if SmartEnabled was 0 before.
    struct Case {
        const char* fixture;
        int32_t availableBefore, enabledBefore, available, enabled;
        size_t rows;
    } cases[] = {
        {"smartctl/smart-disabled/A.txt", 1, 1, 1, 0, 0},
        {"smartctl/smart-disabled/A.txt", -1, -1, -1, 0, 0},
        {"smartctl/smart-unavailable/A.txt", 1, 1, 0, 1, 0},
        {"smartctl/attribute-table/A.txt", -1, -1, 1, 1, 10},
        {"smartctl/attribute-table/A.txt", 1, 0, 1, 1, 10},
        // No table: nothing changes.
        {"smartctl/plain-disks/i_sda.txt", -1, -1, -1, -1, 0},
        {"smartctl/empty/A.txt", 1, 0, 1, 0, 0},
        {"smartctl/binary/A.txt", -1, -1, 1, 1, 1},
        {"smartctl/huge-values/A.txt", -1, -1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        fakes.AnswerFile("smartctl", {"-A", "/dev/sdb"}, c.fixture);
        // A new disk for every row keeps the attribute count free of rows from the fixture before
        // it.
        CDisk disk("/dev/sdb");
        disk.SmartAvailable = c.availableBefore;
        disk.SmartEnabled = c.enabledBefore;
        disk.ReadSmartAttributes();
        EXPECT_EQ(disk.SmartAvailable, c.available) << c.fixture;
        EXPECT_EQ(disk.SmartEnabled, c.enabled) << c.fixture;
        EXPECT_EQ(disk.attributes.size(), c.rows) << c.fixture;
    }
    EXPECT_TRUE(host.Logs().empty());
}

TEST_F(DiskSmart, FailedRunOnPlainDisk) {
    // The whole output is the message: never a format, so "%s" and "%n"
    // arrive as they are.
    const std::string output = "Smartctl open device: /dev/sdc failed: 100% busy %s%n\n";
    fakes.Answer("smartctl", {"-A", "/dev/sdc"}, output, 2);
    CDisk disk("/dev/sdc");
    // This row stands for an earlier good reading. It has to disappear when the run fails, so that
    // old values are not taken for current ones.
    disk.UpsertSmartAttribute(SmartAttribute(9, 0x32, 99, 99, 0, 5));
    disk.ReadSmartAttributes();
    EXPECT_TRUE(disk.attributes.empty());
    EXPECT_EQ(disk.SmartAvailable, 0);
    EXPECT_EQ(host.Logs(75), std::vector<std::string>{output});

    // Already without SMART: the output is read all the same.
    host.Clear();
    // The exit status is again not zero, but SmartAvailable is 0 by now, so the disk does not give
    // up a second time. The table is parsed, which brings SmartAvailable back to 1, and nothing
    // more is logged.
    fakes.AnswerFile("smartctl", {"-A", "/dev/sdc"}, "smartctl/attribute-table/A.txt", 4);
    disk.ReadSmartAttributes();
    EXPECT_EQ(disk.attributes.size(), 10u);
    EXPECT_EQ(disk.SmartAvailable, 1);
    EXPECT_TRUE(host.Logs().empty());
}

// For a tw disk the controller's model picks the device node: 9750 gives twl0, 9650 gives twa0,
// and other models or no controller give twe0. The port is the number after the "p" in OtherName,
// so "/c1/p11" becomes "3ware,11"; a name without a proper path leaves that argument empty, but it
// is still passed. A storcli disk needs both a pass-through device and a did for the megaraid
// form, falls back to its deviceName, and runs nothing if it has neither.
TEST_F(DiskSmart, CommandByKind) {
    StubController tw9750("/c0"), tw9650("/c1"), twOld("/c2");
    tw9750.Model = "9750-4i";
    tw9650.Model = "9650SE-8LPML";
    twOld.Model = "8006-2LP";
    struct Case {
        const char* label;
        int32_t kind;
        CController* controller;
        const char* otherName;
        std::string passThrough;
        int32_t did;
        std::string deviceName;
        FakeCalls calls;
    } cases[] = {
        {"plain", kKindNone, nullptr, "", "", -1, "", {{"-A", "/dev/sdq"}}},
        {"tw 9750", kKindTwCli, &tw9750, "/c0/p2", "", -1, "", {{"-A", "-d", "3ware,2", "/dev/twl0"}}},
        {"tw 9650", kKindTwCli, &tw9650, "/c1/p11", "", -1, "", {{"-A", "-d", "3ware,11", "/dev/twa0"}}},
        {"tw other", kKindTwCli, &twOld, "/c2/p0", "", -1, "", {{"-A", "-d", "3ware,0", "/dev/twe0"}}},
        {"tw bad path", kKindTwCli, &tw9750, "p2", "", -1, "", {{"-A", "-d", "", "/dev/twl0"}}},
        {"tw no controller", kKindTwCli, nullptr, "/c0/p5", "", -1, "", {{"-A", "-d", "3ware,5", "/dev/twe0"}}},
        {"storcli pass-through", kKindStorcli, nullptr, "", "/dev/sde", 7, "/dev/sdb",
         {{"-A", "-d", "sat+megaraid,7", "/dev/sde"}}},
        {"storcli device", kKindStorcli, nullptr, "", "/dev/sde", -1, "/dev/sdb", {{"-A", "/dev/sdb"}}},
        {"storcli device only", kKindStorcli, nullptr, "", "", 7, "/dev/sdb", {{"-A", "/dev/sdb"}}},
        {"storcli nothing", kKindStorcli, nullptr, "", "", 7, "", {}},
    };
    for (const Case& c : cases) {
        // The fake keeps recording across rows, so without this the comparison would also see the
        // calls of earlier disks.
        fakes.ClearCalls("smartctl");
        CDisk disk("/dev/sdq");
        disk.kind = c.kind;
        disk.controller = c.controller;
        disk.OtherName = c.otherName;
        disk.passThroughDevice = c.passThrough;
        disk.did = c.did;
        disk.deviceName = c.deviceName;
        // Starts at 1 so that the drop to 0 on the plain disk can be told from a value that was
        // never set.
        disk.SmartAvailable = 1;
        disk.ReadSmartAttributes();  // no answer: the fake fails
        EXPECT_EQ(fakes.Calls("smartctl"), c.calls) << c.label;
        // Only the plain disk gives up on SMART when smartctl fails.
        EXPECT_EQ(disk.SmartAvailable, c.kind == kKindNone ? 0 : 1) << c.label;
    }
}

TEST_F(DiskSmart, TwCliDiskReadsOutputOfFailedRun) {
    StubController controller("/c0");
    controller.Model = "9750-4i";
    // Exit status 4 comes with a complete table. On a first reading a plain disk would drop it and
    // log the output, but a tw disk parses whatever was printed.
    fakes.AnswerFile("smartctl", {"-A", "-d", "3ware,2", "/dev/twl0"}, "smartctl/attribute-table/A.txt", 4);
    CDisk disk("/c0/p2");
    disk.kind = kKindTwCli;
    disk.controller = &controller;
    disk.OtherName = "/c0/p2";
    disk.ReadSmartAttributes();
    EXPECT_EQ(disk.attributes.size(), 10u);
}

TEST_F(DiskSmart, PerModelRules) {
    // Both rules apply to the same disk, although one says "wd" and the other "WDC": the model is
    // matched in part and without regard to case. The first rule takes 8 bits of the raw value
    // from offset 0 as the current value, so 300 becomes 300 - 256 = 44 while the raw value stays
    // 300. The second replaces the threshold of attribute 9.
    LoadRules("<Disk Model=\"wd\" Attribute=\"194\" RawOffset=\"0\" Size=\"8\" Threshold=\"0\" Min=\"0\" Max=\"0\"/>"
              "<Disk Model=\"WDC\" Attribute=\"9\" RawOffset=\"0\" Size=\"0\" Threshold=\"42\" Min=\"0\" Max=\"0\"/>");
    fakes.AnswerFile("smartctl", {"-A", "/dev/sda"}, "smartctl/attribute-table/A.txt");
    CDisk wd("/dev/sda");
    wd.Model = "WDC WD2000FYYZ-01UL1B1";
    wd.ReadSmartAttributes();
    EXPECT_EQ(wd.attributes.at(194).CurrentValue, 44);  // raw 300, low 8 bits
    EXPECT_EQ(wd.attributes.at(194).RawValue, 300u);
    EXPECT_EQ(wd.attributes.at(190).CurrentValue, 63);  // no rule for 190
    EXPECT_EQ(wd.attributes.at(9).ThresholdValue, 42);
    EXPECT_EQ(wd.attributes.at(5).ThresholdValue, 10);

    // Reads the same output for a model that no rule matches, so the values 113 and 0 are the
    // table's own and show what the rules changed above.
    CDisk other("/dev/sda");
    other.Model = "ST4000NM002A-2HZ101";
    other.ReadSmartAttributes();
    EXPECT_EQ(other.attributes.at(194).CurrentValue, 113);
    EXPECT_EQ(other.attributes.at(9).ThresholdValue, 0);
}

TEST_F(DiskSmart, EnableSmart) {
    // A result of 1 means that the command ran but did not confirm. A failed run returns 0 like a
    // confirmed one, and only SmartAvailable and the log tell them apart. The last answer contains
    // the words "SMART Enabled." on purpose: with exit status 2 the text must not count.
    struct Case {
        const char* label;
        FakeStep answer;
        int result;
        int32_t available;
        const char* log;
        int level;
    } cases[] = {
        {"confirmed", FakeStep(ReadFile(TestDataPath("smartctl/plain-disks/s_on_sdb.txt"))), 0, -1,
         "SMART enabled on drive '/dev/sdb'", 25},
        {"not confirmed", FakeStep(ReadFile(TestDataPath("smartctl/enable-scsi/s_on.txt"))), 1, 0,
         "Failed to enable SMART on drive '/dev/sdb'", 75},
        {"failed", FakeStep("SMART Enabled.\n", 2), 0, 0, "Enable SMART - Command Execution Failed", 75},
    };
    for (const Case& c : cases) {
        host.Clear();
        fakes.Answer("smartctl", {"-s", "on", "/dev/sdb"}, c.answer);
        CDisk disk("/dev/sdb");
        EXPECT_EQ(disk.EnableSmart(), c.result) << c.label;
        EXPECT_EQ(disk.SmartAvailable, c.available) << c.label;
        // Compares the whole log, so a second message at any level would fail as well; the level
        // itself is checked on the next line.
        EXPECT_EQ(host.Logs(), std::vector<std::string>{c.log}) << c.label;
        EXPECT_TRUE(host.HasLog(c.log, c.level)) << c.label;
    }
}

TEST_F(DiskSmart, EnableSmartCommandLines) {
    StubController tw9750("/c0");
    tw9750.Model = "9750-4i";
    // A storcli disk is addressed here by the disk's own name, as a plain one is, not by OtherName
    // or the megaraid form used for reading attributes. A tw disk uses the same port and device
    // node as for reading.
    struct Case {
        const char* label;
        int32_t kind;
        CController* controller;
        const char* otherName;
        FakeArgs args;
    } cases[] = {
        {"plain", kKindNone, nullptr, "", {"-s", "on", "/dev/sdx"}},
        {"storcli", kKindStorcli, nullptr, "/c0/e252/s3", {"-s", "on", "/dev/sdx"}},
        {"tw", kKindTwCli, &tw9750, "/c0/p2", {"-s", "on", "-d", "3ware,2", "/dev/twl0"}},
        {"tw unset port", kKindTwCli, &tw9750, "/c0/p-1", {"-s", "on", "-d", "", "/dev/twl0"}},
        {"tw no controller", kKindTwCli, nullptr, "/c0/p2", {"-s", "on", ""}},
    };
    for (const Case& c : cases) {
        fakes.ClearCalls("smartctl");
        CDisk disk("/dev/sdx");
        disk.kind = c.kind;
        disk.controller = c.controller;
        disk.OtherName = c.otherName;
        // No answer is set up, so the run fails; only the recorded arguments matter here.
        disk.EnableSmart();
        EXPECT_EQ(fakes.Calls("smartctl"), FakeCalls{c.args}) << c.label;
    }
}

TEST_F(DiskSmart, IdentityDecidesMonitoring) {
    const std::string ata = "=== START OF INFORMATION SECTION ===\n"
                            "Device Model:     QEMU HARDDISK\n"
                            "Serial Number:    QM00005\n";
    // Result 0 means that the disk is to be monitored, 1 that it is not. A missing serial number,
    // a failed run, the vendors Intel and LSI and the virtual products each give 1. Product names
    // are compared with case, so "virtual disk" in lower case still gives 0.
    struct Case {
        std::string text;
        int exit;
        int result;
    } cases[] = {
        {ata + "SMART support is: Available - device has SMART capability.\n", 0, 0},
        {ata + "Product:          VIRTUAL-DISK\n", 0, 1},
        {ata + "Product:          Virtual disk\n", 0, 1},
        {ata + "Product:          virtual disk\n", 0, 0},
        {ata + "Vendor:           Intel\n", 0, 1},
        {ata + "Vendor:           LSI\n", 0, 1},
        {"Device Model:     QEMU HARDDISK\n", 0, 1},
        {ata, 2, 1},
    };
    for (const Case& c : cases) {
        fakes.Answer("smartctl", {"-i", "/dev/sdv"}, FakeStep(c.text, c.exit));
        CDisk disk("/dev/sdv");
        EXPECT_EQ(disk.ReadIdentity(), c.result) << c.text;
        // Status depends on the exit status alone: a disk turned down for its vendor or product
        // still reads "OK", and only a failed run leaves it empty.
        EXPECT_EQ(disk.Status, c.exit == 0 ? "OK" : "") << c.text;
    }

    // The product is logged, as an argument.
    host.Clear();
    // The product is made of format directives. They have to reach the log unchanged, which fails
    // if the text is ever used as the format itself.
    fakes.Answer("smartctl", {"-i", "/dev/sdv"}, ata + "Product:          %s%n%d\n");
    CDisk disk("/dev/sdv");
    disk.ReadIdentity();
    EXPECT_EQ(host.Logs(25), std::vector<std::string>{"/dev/sdv Product: %s%n%d"});
}

TEST(DiskMerge, RaidRecordWithoutDeviceKeepsKnownDevice) {
    // A quick scan's port-map record of a storcli disk carries no device.
    auto known = std::make_shared<CDisk>("/c0/e252/s3");
    known->source = kSourcePortMap;
    known->kind = kKindStorcli;
    known->deviceName = "/dev/sdb";
    known->isNew = false;
    std::vector<std::shared_ptr<CDisk>> inventory{known};

    auto fresh = std::make_shared<CDisk>("/c0/e252/s3");
    fresh->source = kSourcePortMap;
    fresh->kind = kKindStorcli;
    // The merge updates the object already in the inventory instead of replacing it, which is why
    // the checks can go on reading through known. An empty deviceName in the new record means "not
    // given" and must not erase the stored one.
    MergeDiskInventory({fresh}, inventory);
    ASSERT_EQ(inventory.size(), 1u);
    EXPECT_EQ(known->deviceName, "/dev/sdb");

    // A record that carries a device still gives it.
    auto other = std::make_shared<CDisk>("/c0/e252/s3");
    other->source = kSourcePortMap;
    other->deviceName = "/dev/sdc";
    MergeDiskInventory({other}, inventory);
    EXPECT_EQ(known->deviceName, "/dev/sdc");
}
