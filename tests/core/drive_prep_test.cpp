// Drive preparation through the main object: disks tied to the partition
// entries of an lshw listing, and host requests that run the fake
// preparation script in the working directory.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/halvex.h"
#include "plugin/host_channel.h"
#include "storage/disk.h"
#include "tests/storage/test_objects.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

constexpr char kScript[] = "scripts/driveprep.sh";

std::string Record(const std::string& name, int status) {
    return "<?xml ?><Kivo><Storage ID=\"3604480\"><Disk Name=\"" + name + "\" PrepStatus=\"" +
           std::to_string(status) + "\" /></Storage></Kivo>";
}

class DrivePrep : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FakeTools::Available()) GTEST_SKIP() << "fake tool not built";
        fakes.Install("lspci");
        fakes.Answer("lspci", {"-n"}, "00:17.0 0106: 8086:a102 (rev 31)\n");
        fakes.Install(kScript);

        // The machine of the lshw fixture: four plain disks, a 3ware
        // controller with a single-disk unit and a RAID-5 unit, a storcli
        // controller with a JBOD drive and a drive of a virtual drive.
        tw->units.push_back(Unit("u0", "3QK0AB7C4D2E00771A2B", "SINGLE"));
        tw->units.push_back(Unit("u1", "3QK0AB7C5E3F00881B3C", "RAID-5"));
        tw->units.push_back(Unit("u2", "", "SINGLE"));
        Disk("/dev/sda", "PHYS7310042K120BGN");
        Disk("/dev/sdb", "WX21D94HT2AC");
        Disk("/dev/sdc", "WX21D94HT3BD");
        Disk("/dev/sdd", "WX21D94HT4CE");
        Disk("/c0/p0", "WD-WCC4E1UA0001", kKindTwCli, tw.get(), "u0");
        Disk("/c0/p1", "WD-WCC4E1UA0002", kKindTwCli, tw.get(), "u1");
        Disk("/c0/p2", "WD-WCC4E1UA0003", kKindTwCli, tw.get(), "u1");
        Disk("/c1/e252/s0", "ZDH3QW7K", kKindStorcli, lsi.get(), "", "JBOD");
        Disk("/c1/e252/s1", "ZDH3QX2M", kKindStorcli, lsi.get(), "", "Onln");
        Disk("/dev/sdj", "");
        halvex.systemInfo.ParseLshw(ReadFile(TestDataPath("lshw/drive-prep/xml.xml")));
        ASSERT_EQ(halvex.systemInfo.PartitionEntries().size(), 9u);
        host.Clear();
    }

    static std::shared_ptr<CRaidUnit> Unit(const std::string& name, const std::string& serial,
                                           const std::string& type) {
        auto unit = std::make_shared<StubUnit>(name, serial);
        unit->Type = type;
        return unit;
    }

    CDisk& Disk(const std::string& name, const std::string& serial, int32_t kind = kKindNone,
                CController* controller = nullptr, const std::string& unit = "",
                const std::string& status = "OK") {
        auto disk = std::make_shared<CDisk>(name);
        disk->SerialNumber = serial;
        disk->kind = kind;
        disk->controller = controller;
        disk->UnitName = unit;
        disk->Status = status;
        disk->isNew = false;
        halvex.disks.push_back(disk);
        return *disk;
    }

    CDisk& Find(const std::string& name) {
        auto it = FindStorageElementByName(halvex.disks, name);
        EXPECT_NE(it, halvex.disks.end()) << name;
        return **it;
    }

    // A disk that may be prepared and needs it, after the start-up scan.
    CDisk& Ready(const std::string& name) {
        halvex.MatchPartitionRecords();
        CDisk& disk = Find(name);
        EXPECT_TRUE(disk.SupportsPrep);
        EXPECT_EQ(disk.PrepStatus, 1);
        host.Clear();
        return disk;
    }

    TempDir temp;
    HostCapture host;
    FakeTools fakes{temp.path()};
    std::shared_ptr<StubController> tw = std::make_shared<StubController>("/c0", kKindTwCli);
    std::shared_ptr<StubController> lsi = std::make_shared<StubController>("/c1", kKindStorcli);
    CHalvex halvex;
};

}  // namespace

TEST_F(DrivePrep, StartUpScanDecidesWhichDisksMayBeAndNeedToBePrepared) {
    halvex.MatchPartitionRecords();
    struct Expected {
        const char* name;
        bool supportsPrep;
        int32_t prepStatus;
        const char* serial;      // of the partition entry taken
        const char* mountPoint;
    };
    const Expected expected[] = {
        // The system disk may never be prepared; not below /mnt/kivo it
        // still counts as needing it.
        {"/dev/sda", false, 1, "PHYS7310042K120BGN", "/"},
        // ext4 mounted once below /mnt/kivo: prepared already.
        {"/dev/sdb", true, 0, "WX21D94HT2AC", "/mnt/kivo/drive1/"},
        // Mounted twice.
        {"/dev/sdc", true, 1, "WX21D94HT3BD", "/mnt/kivo/drive3/"},
        // No partition at all.
        {"/dev/sdd", true, 1, "WX21D94HT4CE", ""},
        // tw_cli disks are found by their unit's serial number; only the
        // single-disk unit's may be prepared.
        {"/c0/p0", true, 1, "3QK0AB7C4D2E00771A2B", ""},
        {"/c0/p1", false, 1, "3QK0AB7C5E3F00881B3C", ""},
        {"/c0/p2", false, 1, "3QK0AB7C5E3F00881B3C", ""},
        {"/c1/e252/s0", true, 1, "ZDH3QW7K", ""},
        {"/c1/e252/s1", false, 1, "ZDH3QX2M", ""},
        // No serial: the USB stick's entry without serial is no match.
        {"/dev/sdj", false, 0, "", ""},
    };
    ASSERT_EQ(halvex.disks.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const CDisk& disk = *halvex.disks[i];
        SCOPED_TRACE(disk.Name);
        EXPECT_EQ(disk.Name, expected[i].name);
        EXPECT_EQ(disk.SupportsPrep, expected[i].supportsPrep);
        EXPECT_EQ(disk.PrepStatus, expected[i].prepStatus);
        EXPECT_EQ(disk.partition.serial, expected[i].serial);
        EXPECT_EQ(disk.partition.mountPoint, expected[i].mountPoint);
    }
    EXPECT_TRUE(Find("/dev/sda").partition.systemDisk);
    EXPECT_EQ(Find("/dev/sdc").partition.mountCount, 2);
    EXPECT_TRUE(host.Messages().empty()) << "the scan sends nothing";
}

TEST_F(DrivePrep, StartUpRecordsReportEveryDisk) {
    halvex.MatchPartitionRecords();
    halvex.ReportPrepStatusOfDisks();
    std::vector<std::string> expected;
    for (const auto& disk : halvex.disks) expected.push_back(Record(disk->Name, disk->PrepStatus));
    EXPECT_EQ(host.Documents(kCodeStatus), expected);
    EXPECT_EQ(expected[1], Record("/dev/sdb", 0));
    for (const CapturedMessage& message : host.Messages()) EXPECT_EQ(message.msgClass, kClassDocument);
}

TEST_F(DrivePrep, SuccessfulPreparationIsReportedBeforeAndAfterAndNotRepeated) {
    Ready("/dev/sdd");
    fakes.Answer(kScript, {"prep", "WX21D94HT4CE"}, "partitioned\nformatted\nmounted\n");

    EXPECT_TRUE(halvex.StartDrivePrep("/dev/sdd"));
    EXPECT_EQ(Find("/dev/sdd").PrepStatus, 3);
    EXPECT_EQ(fakes.Calls(kScript), (FakeCalls{{"prep", "WX21D94HT4CE"}}));
    EXPECT_EQ(host.Documents(kCodeStatus),
              (std::vector<std::string>{Record("/dev/sdd", 2), Record("/dev/sdd", 3)}));
    EXPECT_EQ(host.Logs(25), (std::vector<std::string>{"Starting Drive Prep on disk /dev/sdd \n"}));
    EXPECT_TRUE(host.Logs(50).empty());

    // Prepared: a second request does nothing.
    host.Clear();
    EXPECT_FALSE(halvex.StartDrivePrep("/dev/sdd"));
    EXPECT_EQ(fakes.Calls(kScript).size(), 1u);
    EXPECT_TRUE(host.Messages().empty());
}

TEST_F(DrivePrep, TwCliDiskIsPreparedByItsUnitsSerialNumber) {
    Ready("/c0/p0");
    fakes.Answer(kScript, {"prep", "3QK0AB7C4D2E00771A2B"}, "");
    EXPECT_TRUE(halvex.StartDrivePrep("/c0/p0"));
    EXPECT_EQ(fakes.Calls(kScript), (FakeCalls{{"prep", "3QK0AB7C4D2E00771A2B"}}));
    EXPECT_EQ(Find("/c0/p0").PrepStatus, 3);

    // A storcli JBOD drive goes by its own serial number.
    Ready("/c1/e252/s0");
    fakes.Answer(kScript, {"prep", "ZDH3QW7K"}, "");
    EXPECT_TRUE(halvex.StartDrivePrep("/c1/e252/s0"));
    EXPECT_EQ(fakes.Calls(kScript).back(), (FakeArgs{"prep", "ZDH3QW7K"}));
}

TEST_F(DrivePrep, FailedPreparationTellsTheStepFromTheOutput) {
    struct Case {
        FakeStep step;
        int32_t status;
    };
    const Case cases[] = {
        {FakeStep("mkfs.ext4: cannot format /dev/sdd1\n", 1), -2},
        {FakeStep("format done\n", 1, "mount: /mnt/kivo/drive4: wrong fs type\n"), -1},
        {FakeStep("", 2, "parted: cannot write the partition table\n"), -3},
        {FakeStep("Partition failed\n", 1), -4},  // the words are matched in lower case
        {FakeStep("", 1), -4},
        {FakeStep("formatting\n", 0, "", 9), -2},  // ended by a signal
    };
    CDisk& disk = Ready("/dev/sdd");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step.out + c.step.err);
        host.Clear();
        fakes.Answer(kScript, {"prep", "WX21D94HT4CE"}, c.step);
        // A failed preparation can be asked for again.
        EXPECT_FALSE(halvex.StartDrivePrep("/dev/sdd"));
        EXPECT_EQ(disk.PrepStatus, c.status);
        EXPECT_EQ(host.Documents(kCodeStatus),
                  (std::vector<std::string>{Record("/dev/sdd", 2), Record("/dev/sdd", c.status)}));
        EXPECT_EQ(host.Logs(50), (std::vector<std::string>{"Drive Prep Error: " + c.step.out + c.step.err}));
    }
    EXPECT_EQ(fakes.Calls(kScript).size(), std::size(cases));

    // And it succeeds at last.
    fakes.Answer(kScript, {"prep", "WX21D94HT4CE"}, "");
    EXPECT_TRUE(halvex.StartDrivePrep("/dev/sdd"));
    EXPECT_EQ(disk.PrepStatus, 3);
}

TEST_F(DrivePrep, MissingScriptIsAFailure) {
    CDisk& disk = Ready("/dev/sdc");
    fakes.Remove(kScript);
    EXPECT_FALSE(halvex.StartDrivePrep("/dev/sdc"));
    EXPECT_EQ(disk.PrepStatus, -4);
    EXPECT_EQ(host.Documents(kCodeStatus),
              (std::vector<std::string>{Record("/dev/sdc", 2), Record("/dev/sdc", -4)}));
    EXPECT_EQ(host.Logs(50), (std::vector<std::string>{"Drive Prep Error: "}));
}

TEST_F(DrivePrep, RequestsThatRunNothing) {
    halvex.MatchPartitionRecords();
    host.Clear();
    // No disk of that name, no name, a disk that needs nothing (0) and the
    // disk without a partition entry.
    for (const char* name : {"/dev/sdx", "", "/dev/sdb", "/dev/sdj"}) EXPECT_FALSE(halvex.StartDrivePrep(name)) << name;
    EXPECT_FALSE(halvex.StartDrivePrep(nullptr));
    EXPECT_TRUE(host.Messages().empty());

    // The system disk and the members of a RAID-5 unit need preparing by
    // the rule above, but the host may not have them prepared: the script
    // would wipe the system or the array.
    for (const char* name : {"/dev/sda", "/c0/p1", "/c1/e252/s1"}) {
        SCOPED_TRACE(name);
        host.Clear();
        EXPECT_FALSE(halvex.StartDrivePrep(name));
        EXPECT_EQ(Find(name).PrepStatus, 1);
        EXPECT_TRUE(host.Documents(kCodeStatus).empty());
        EXPECT_EQ(host.Logs(50),
                  (std::vector<std::string>{std::string("Drive Prep refused on disk ") + name +
                                            ": the disk may not be prepared"}));
    }
    EXPECT_TRUE(fakes.Calls(kScript).empty());
}

TEST_F(DrivePrep, SerialNumbersTheScriptCouldMisreadAreRefused) {
    const char* const serials[] = {"", "-rf", "--all", "../../etc", "WX21 D94", "WX21/D94", ".hidden",
                                   "WX21\nD94", "WX21;reboot", "WX21\xc3\xa9"};
    CDisk& disk = Ready("/dev/sdd");
    for (const char* serial : serials) {
        SCOPED_TRACE(serial);
        host.Clear();
        disk.PrepStatus = 1;
        disk.SerialNumber = serial;
        EXPECT_FALSE(halvex.StartDrivePrep("/dev/sdd"));
        EXPECT_EQ(disk.PrepStatus, -4);
        EXPECT_EQ(host.Documents(kCodeStatus), (std::vector<std::string>{Record("/dev/sdd", -4)}));
        EXPECT_EQ(host.Logs(50), (std::vector<std::string>{"Drive Prep refused on disk /dev/sdd: unusable serial number '" +
                                                           std::string(serial) + "'"}));
        EXPECT_TRUE(host.Logs(25).empty());
    }
    EXPECT_TRUE(fakes.Calls(kScript).empty());

    // A tw_cli disk whose unit has no serial number is refused too, rather
    // than prepared by its own serial.
    CDisk& twDisk = Disk("/c0/p3", "WD-WCC4E1UA0004", kKindTwCli, tw.get(), "u2");
    PartitionEntry entry;
    entry.serial = "WD-WCC4E1UA0004";
    twDisk.SetPartitionInfo(entry);
    ASSERT_TRUE(twDisk.SupportsPrep);
    ASSERT_EQ(twDisk.PrepStatus, 1);
    EXPECT_FALSE(halvex.StartDrivePrep("/c0/p3"));
    EXPECT_EQ(twDisk.PrepStatus, -4);
    EXPECT_TRUE(fakes.Calls(kScript).empty());

    // Serials in the forms the tools give pass.
    disk.SerialNumber = "WD-WCC4E1UA_0001.A:2";
    disk.PrepStatus = 1;
    fakes.Answer(kScript, {"prep", "WD-WCC4E1UA_0001.A:2"}, "");
    EXPECT_TRUE(halvex.StartDrivePrep("/dev/sdd"));
}
