// Host drive names from the partition entries and the mount list, device to
// RAID unit through udisks and sdparm, and the bay layout of the server model.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/halvex.h"
#include "core/tool_mask.h"
#include "storage/disk.h"
#include "tests/storage/test_objects.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

using Names = std::set<std::string>;

// Gives a test a fresh CHalvex with an empty disk list and one tw_cli controller, c0, whose units
// u0 and u1 are told apart by serial number. The tests add disks, call one mapping method and
// compare the mount points collected in Drives, plus the tool calls the fakes recorded.
class Drives : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body is not run, so nothing touches halvex
        // while it is still null. Keep this check ahead of the setup below.
        if (!FakeTools::Available()) GTEST_SKIP() << "fake tool not built";
        halvex = std::make_unique<CHalvex>();
        // The mask is set by hand, so the lookup order does not depend on the tools of the machine
        // running the tests. DeviceToRaidUnit overwrites it to take single tools away.
        halvex->toolMask = kToolSmartctl | kToolUdisks | kToolSdparm;
        halvex->filesystemsPath = TestDataPath("exec/filesystems");
        // Only the path is set here. A test that needs a mount list writes the file itself, and
        // one test relies on it being absent.
        halvex->mtabPath = temp.path() + "/mtab";
        for (const char* tool : {"udisks", "sdparm"}) fakes.Install(tool);
        // A 3ware controller with two units.
        controller = std::make_shared<StubController>("c0", kKindTwCli);
        controller->units.push_back(std::make_shared<StubUnit>("u0", "9QJ2B7HK5C1D0A38E4F2"));
        controller->units.push_back(std::make_shared<StubUnit>("u1", "KX77SERIAL0002"));
        halvex->controllers.push_back(controller);
        host.Clear();
    }

    // The returned pointer shares the object in halvex->disks, so a test sees what the mapping
    // adds to Drives. Only tw_cli disks get the controller, as a raw pointer; the fixture and
    // halvex->controllers keep that object alive.
    std::shared_ptr<CDisk> AddDisk(const std::string& name, const std::string& serial, int32_t kind = kKindNone,
                                   const std::string& unit = std::string()) {
        auto disk = std::make_shared<CDisk>(name);
        disk->SerialNumber = serial;
        disk->kind = kind;
        disk->UnitName = unit;
        if (kind == kKindTwCli) disk->controller = controller.get();
        halvex->disks.push_back(disk);
        return disk;
    }

    // Gives udisks a recorded answer and leaves sdparm without one for this device, so a unit
    // found with both tools enabled must come from the udisks text.
    void AnswerSdd() {
        fakes.AnswerFile("udisks", {"--show-info", "/dev/sdd"}, "udisks/raid-unit/show_info_sdd.txt");
    }

    // Declared ahead of fakes, which takes temp.path() in its initializer. Members are built in
    // declaration order, so swapping the two would read an unbuilt object.
    TempDir temp;
    HostCapture host;
    FakeTools fakes{temp.path()};
    std::unique_ptr<CHalvex> halvex;
    std::shared_ptr<StubController> controller;
};

}  // namespace

// Disks and partition entries meet through serial numbers. The disks below differ in which serial
// counts: their own, or that of the RAID unit they belong to.
TEST_F(Drives, PartitionMountPointsGoToTheirDisks) {
    for (const char* tool : {"lshw", "lspci", "cat", "uname"}) fakes.Install(tool);
    fakes.AnswerFile("lshw", {"-xml"}, "lshw/recording-drives/xml.xml");
    fakes.AnswerFile("lspci", {"-n"}, "lspci/intel-ahci/n.txt");
    fakes.AnswerFile("cat", {"/etc/lsb-release"}, "lsb-release/ubuntu-18.04/lsb-release");
    fakes.Answer("uname", {"-m"}, "x86_64\n");

    auto system = AddDisk("/dev/sda", "PHYS8273005J240AGN");
    auto recording = AddDisk("/dev/sdb", "VK1RD2TX");
    // A mount point already known must survive the update, which adds to the set and does not
    // rebuild it.
    recording->Drives.insert("/mnt/kivo/old/");
    auto unmounted = AddDisk("/dev/sdc", "VK1RE5LM");
    // The disk's own serial is not the one that counts here: u0 exists on c0, so the entry is
    // found by the serial of u0 and yields array1.
    auto inUnit = AddDisk("/c0/p0", "WD-WMC4N0H5X1A2", kKindTwCli, "u0");
    // Outside any unit a tw_cli disk (an exported single disk) keeps its own serial.
    auto single = AddDisk("/c0/p5", "VK1RD2TX", kKindTwCli, "u7");
    // A disk whose serial is not read yet is not the serial-less USB stick.
    auto unread = AddDisk("/c1/e252/s3", "", kKindStorcli);
    // A storcli disk keeps its own serial even in a unit.
    auto storcli = AddDisk("/c1/e252/s4", "9QJ2B7HK5C1D0A38E4F2", kKindStorcli, "u0");

    halvex->UpdateDrivePartitions();

    // One lshw listing serves the whole disk list; the tool is not run again for each disk.
    EXPECT_EQ(fakes.CallCount("lshw", {"-xml"}), 1);
    EXPECT_EQ(system->Drives, Names{});  // the system disk, "/mnt/kivo/system/" notwithstanding
    EXPECT_EQ(recording->Drives, (Names{"/mnt/kivo/drive1/", "/mnt/kivo/old/"}));
    EXPECT_EQ(unmounted->Drives, Names{});
    EXPECT_EQ(inUnit->Drives, Names{"/mnt/kivo/array1/"});
    // Unit u7 is not on the controller, so the lookup falls back to VK1RD2TX. That is also the
    // serial of /dev/sdb, and both disks end up with drive1.
    EXPECT_EQ(single->Drives, Names{"/mnt/kivo/drive1/"});
    EXPECT_EQ(unread->Drives, Names{});
    // This disk carries the serial of u0 as its own, so it reaches array1 without going through a
    // unit.
    EXPECT_EQ(storcli->Drives, Names{"/mnt/kivo/array1/"});
    EXPECT_TRUE(host.Logs(75).empty());

    // A second run finds the same and adds nothing twice.
    halvex->UpdateDrivePartitions();
    EXPECT_EQ(recording->Drives, (Names{"/mnt/kivo/drive1/", "/mnt/kivo/old/"}));
}

TEST_F(Drives, MountListNamesDisksAndRaidUnits) {
    // Besides the mounts to be mapped, the list holds lines to be dropped: mount points outside
    // /mnt/kivo, a tmpfs and a read-only mount. /dev/sdc2 appears twice and keeps just its
    // /mnt/kivo mount point. The read-only /dev/sdg1 belongs to no disk, yet it causes no udisks
    // call, so it is dropped before the lookup.
    temp.Write("mtab",
               "/dev/sda1 / ext4 rw,relatime,errors=remount-ro 0 0\n"
               "tmpfs /mnt/kivo/tmp tmpfs rw,nosuid 0 0\n"
               "/dev/sdb1 /mnt/kivo/drive1 ext4 rw,noatime 0 0\n"
               "/dev/sdb2 /mnt/kivo/drive1b ext4 rw,noatime 0 0\n"
               "/dev/sdc2 /mnt/kivo/drive2 ext4 rw,noatime 0 0\n"
               "/dev/sdc2 /media/x ext4 rw,noatime 0 0\n"
               "/dev/sde1 /media/y ext4 rw,noatime 0 0\n"
               "/dev/sdab1 /mnt/kivo/drive27 xfs rw,noatime 0 0\n"
               "/dev/sdd1 /mnt/kivo/array1 ext4 rw,noatime 0 0\n"
               "/dev/sdf1 /mnt/kivo/array2 ext4 rw,noatime 0 0\n"
               "/dev/sdg1 /mnt/kivo/readonly ext4 ro,noatime 0 0\n"
               "/dev/sdh1 /mnt/kivo/cam:07 ext4 rw,noatime 0 0\n");
    AnswerSdd();
    // The failing exit status makes the lookup go on to sdparm, whose serial KX77SERIAL0002
    // belongs to u1.
    fakes.Answer("udisks", {"--show-info", "/dev/sdf"}, FakeStep("", 1, "Error: no such device\n"));
    fakes.Answer("sdparm", {"--quiet", "--page=sn", "/dev/sdf"}, "Unit serial number VPD page:\n  KX77SERIAL0002\n");
    // A mount point found through a RAID unit is given to the disks only if the host lists it. The
    // listed name ends in a slash while the mount list has none, so the slash is added before
    // comparing. Disks found directly by device name need no such entry: drive1 is not listed and
    // still reaches /dev/sdb.
    halvex->hostDrives.insert(HostDrive{true, "/mnt/kivo/array1/"});
    halvex->hostDrives.insert(HostDrive{false, "/mnt/kivo/unused/"});

    auto sda = AddDisk("/dev/sda", "S1");
    auto sdab = AddDisk("/dev/sdab", "S2");
    auto sdb = AddDisk("/dev/sdb", "S3");
    sdb->Drives.insert("/mnt/kivo/before/");
    auto sdc = AddDisk("/dev/sdc", "S4");
    auto sde = AddDisk("/dev/sde", "S5");
    auto sdh = AddDisk("/dev/sdh", "S6");
    auto p0 = AddDisk("/c0/p0", "S7", kKindTwCli, "u0");
    auto p1 = AddDisk("/c0/p1", "S8", kKindTwCli, "u0");
    auto p2 = AddDisk("/c0/p2", "S9", kKindTwCli, "u1");

    halvex->MapDrivesToDisks();

    EXPECT_EQ(sda->Drives, Names{});  // "/dev/sdab1" is not on /dev/sda
    EXPECT_EQ(sdab->Drives, Names{"/mnt/kivo/drive27/"});
    EXPECT_EQ(sdb->Drives, (Names{"/mnt/kivo/before/", "/mnt/kivo/drive1/", "/mnt/kivo/drive1b/"}));
    EXPECT_EQ(sdc->Drives, Names{"/mnt/kivo/drive2/"});
    EXPECT_EQ(sde->Drives, Names{});
    EXPECT_EQ(sdh->Drives, Names{"/mnt/kivo/cam:07/"});
    // A unit's mount point goes to all its member disks, here p0 and p1 of u0.
    EXPECT_EQ(p0->Drives, Names{"/mnt/kivo/array1/"});
    EXPECT_EQ(p1->Drives, Names{"/mnt/kivo/array1/"});
    // Unit u1 holds /dev/sdf, but the host does not list its mount point.
    EXPECT_EQ(p2->Drives, Names{});

    // Only the devices that no disk holds are looked up, shortened to the disk.
    EXPECT_EQ(fakes.Calls("udisks"), (FakeCalls{{"--show-info", "/dev/sdd"}, {"--show-info", "/dev/sdf"}}));
    // udisks already gave the serial for /dev/sdd, so sdparm is asked about /dev/sdf alone.
    EXPECT_EQ(fakes.Calls("sdparm"), (FakeCalls{{"--quiet", "--page=sn", "/dev/sdf"}}));
    EXPECT_TRUE(host.Logs().empty());
}

// A missing file and an empty one must end the same way: no mount points, no tool calls and no log
// entry.
TEST_F(Drives, MountListThatCannotBeReadChangesNothing) {
    auto sdb = AddDisk("/dev/sdb", "S3");
    halvex->MapDrivesToDisks();  // no mtab in the folder
    temp.Write("mtab", "");
    halvex->MapDrivesToDisks();
    EXPECT_EQ(sdb->Drives, Names{});
    EXPECT_TRUE(fakes.Calls("udisks").empty());
    EXPECT_TRUE(host.Logs().empty());
}

TEST_F(Drives, DeviceToRaidUnit) {
    AnswerSdd();
    fakes.AnswerFile("udisks", {"--show-info", "/dev/sdf"}, "udisks/no-serial/show_info.txt");
    fakes.Answer("udisks", {"--show-info", "/dev/sdx"}, "  serial:    UNKNOWN77\n");
    fakes.AnswerFile("sdparm", {"--quiet", "--page=sn", "/dev/sdd"}, "sdparm/raid-unit/page_sn_sdd.txt");
    fakes.AnswerFile("sdparm", {"--quiet", "--page=sn", "/dev/sdf"}, "sdparm/truncated/page_sn.txt");

    // The expected calls are part of a case because an empty unit name alone would not show
    // whether a tool was asked in vain or not asked at all.
    struct Case {
        const char* device;
        uint32_t mask;
        const char* unit;
        FakeCalls udisks;
        FakeCalls sdparm;
    };
    const uint32_t both = kToolUdisks | kToolSdparm;
    // The name is cut to the disk before a tool sees it: /dev/sdd1 and /dev/sdd-12 both become
    // /dev/sdd. The bare prefix /dev/sd names no disk and runs nothing, and neither does a mask
    // without udisks and sdparm.
    const Case cases[] = {
        {"/dev/sd", both, "", {}, {}},
        {"/dev/sdd", both, "u0", {{"--show-info", "/dev/sdd"}}, {}},
        {"/dev/sdd1", both, "u0", {{"--show-info", "/dev/sdd"}}, {}},
        {"/dev/sdd-12", both, "u0", {{"--show-info", "/dev/sdd"}}, {}},
        // A two-letter device stays whole; udisks has no answer, sdparm neither.
        {"/dev/sdab1", both, "", {{"--show-info", "/dev/sdab1"}}, {{"--quiet", "--page=sn", "/dev/sdab1"}}},
        // udisks ran but printed no serial: sdparm is not asked.
        {"/dev/sdf1", both, "", {{"--show-info", "/dev/sdf"}}, {}},
        {"/dev/sdd2", kToolSdparm, "u0", {}, {{"--quiet", "--page=sn", "/dev/sdd"}}},
        {"/dev/sdf", kToolSdparm, "", {}, {{"--quiet", "--page=sn", "/dev/sdf"}}},
        {"/dev/sdd", kToolSmartctl, "", {}, {}},
        // A serial that no unit holds.
        {"/dev/sdx", kToolUdisks, "", {{"--show-info", "/dev/sdx"}}, {}},
    };
    for (const Case& c : cases) {
        // The fakes keep adding to their call lists, so without clearing them a case would also
        // see the calls of the cases before it.
        fakes.ClearCalls("udisks");
        fakes.ClearCalls("sdparm");
        halvex->toolMask = c.mask;
        EXPECT_EQ(halvex->ResolveDeviceName(c.device), c.unit) << c.device;
        EXPECT_EQ(fakes.Calls("udisks"), c.udisks) << c.device;
        EXPECT_EQ(fakes.Calls("sdparm"), c.sdparm) << c.device;
    }

    // The first unit, in controller and unit order, that holds the serial.
    auto first = std::make_shared<StubController>("c1", kKindTwCli);
    // This serial differs from that of u0, yet the same udisks answer leads to either unit, so the
    // match is looser than equality. The two share the stretch 9QJ2B7HK5C1D0A38.
    first->units.push_back(std::make_shared<StubUnit>("u3", "XX9QJ2B7HK5C1D0A38"));
    // Put in front of c0, so that u3 is reached before u0. Appended at the end, it would leave the
    // result at u0.
    halvex->controllers.insert(halvex->controllers.begin(), first);
    halvex->toolMask = kToolUdisks;
    EXPECT_EQ(halvex->ResolveDeviceName("/dev/sdd1"), "u3");
    EXPECT_TRUE(host.Logs().empty());
}

TEST(BayLayout, ServerModels) {
    TempDir temp;
    struct Case {
        const char* model;
        int32_t rows;
        int32_t cols;
    };
    // The first and last dash-separated parts decide, whatever their case: Rm-Pro-2U gives 2 rows
    // of 4, as RM-2U does. The last part must fit as a whole, so S20x is unknown, and S20 in front
    // does not count. -1 in both fields means no layout is known.
    const Case cases[] = {
        {nullptr, -1, -1},
        {"", -1, -1},
        {"T2", -1, -1},  // one part only
        {"RM-2U", 2, 4},
        {"rm-2u", 2, 4},
        {"Rm-Pro-2U", 2, 4},
        {"RM-4U", 5, 4},
        {"RM-1UL8", 1, 8},
        {"rm-l8", 1, 8},
        {"RM-3U", -1, -1},
        {"RM-", -1, -1},
        {"XR-2U", -1, -1},  // the rack rows belong to one family only
        {"Desk-T2", 1, 2},
        {"RM-T2", 1, 2},   // the first row that fits
        {"NVR-S8", 2, 4},
        {"-S16", 4, 4},
        {"x-y-s16", 4, 4},
        {"NVR-S20", 5, 4},
        {"NVR-S20x", -1, -1},
        {"S20-NVR", -1, -1},
    };
    for (const Case& c : cases) {
        // A new object for each model, because an unknown model leaves the earlier layout in place
        // and would hide a wrong result.
        CHalvex halvex;
        halvex.DecodeServerModel(c.model);
        EXPECT_EQ(halvex.StorageRows, c.rows) << (c.model ? c.model : "(null)");
        EXPECT_EQ(halvex.StorageCols, c.cols) << (c.model ? c.model : "(null)");
    }

    // An unknown model keeps the last layout.
    CHalvex halvex;
    halvex.DecodeServerModel("RM-4U");
    halvex.DecodeServerModel("RM-9U");
    halvex.DecodeServerModel(nullptr);
    EXPECT_EQ(halvex.StorageRows, 5);
    EXPECT_EQ(halvex.StorageCols, 4);
}
