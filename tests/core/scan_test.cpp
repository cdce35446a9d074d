// Disk discovery, rescans and the SMART refresh of the main object, with the
// fake smartctl in the working directory.
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/halvex.h"
#include "storage/disk.h"
#include "storage/smart_config.h"
#include "tests/storage/test_objects.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

// Builds the removal message word for word; the tests compare whole strings, so a change of
// wording in the scan has to be made here too.
std::string Removed(const std::string& name) {
    return "Plugin detected disk '" + name + "' has been removed";
}

// A unit whose alarm state the test sets.
class AlarmUnit : public CRaidUnit {
public:
    explicit AlarmUnit(const std::string& name) : CRaidUnit(name) {}
    int Refresh() override { return 0; }
    // The flag is the return value, and the text is what the scan quotes when it deletes a missing
    // member, as in "unit status OK".
    bool GetStatusText(std::string& text) override {
        text = alarmed ? "DEGRADED" : "OK";
        return alarmed;
    }
    // Starts alarmed, the state in which a missing tw_cli disk of this unit is kept in the list.
    bool alarmed = true;
};

// An lshw listing with two disks: /dev/sda on SCSI host 0 and two
// removable devices.
const char kLshw[] = R"(<?xml version="1.0" standalone="yes" ?>
<list>
<node id="recorder" claimed="true" class="system" handle="DMI:0001">
 <description>Rack Mount Chassis</description>
  <node id="core" claimed="true" class="bus" handle="DMI:0002">
   <description>Motherboard</description>
   <product>X11SCL-F</product>
    <node id="disk:0" claimed="true" class="disk" handle="SCSI:00:00:00:00">
     <businfo>scsi@0:0.0.0</businfo>
     <logicalname>/dev/sda</logicalname>
     <serial>WD-WCC1P0731552</serial>
     <capabilities>
      <capability id="partitioned" >Partitioned disk</capability>
     </capabilities>
    </node>
    <node id="disk:1" claimed="true" class="disk" handle="SCSI:06:00:00:00">
     <businfo>scsi@6:0.0.0</businfo>
     <logicalname>/dev/sdj</logicalname>
     <serial>0401a1b2c3d4</serial>
     <capabilities>
      <capability id="removable" >support is removable</capability>
     </capabilities>
    </node>
    <node id="disk:2" claimed="true" class="disk" handle="SCSI:07:00:00:00">
     <businfo>scsi@7:0.0.0</businfo>
     <logicalname>/dev/sd%s%n</logicalname>
     <capabilities>
      <capability id="removable" >support is removable</capability>
     </capabilities>
    </node>
  </node>
</node>
</list>
)";

// Fixture for running a CHalvex against prepared tool answers. A test sets the answers, makes the
// object with MakeHalvex, scans, and then compares return value, disk records, tool calls and host
// messages. ScanDisks(true) takes in new devices from the smartctl list, ScanDisks(false) only
// looks after those already known. Both return the number of changes.
class Scan : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FakeTools::Available()) GTEST_SKIP() << "fake tool not built";
        // The per-model rules are static, so rules left by one test would otherwise apply in the
        // next; TearDown clears them again.
        CSmartConfig::Clear();
        fakes.Install("smartctl");
    }
    void TearDown() override { CSmartConfig::Clear(); }

    std::unique_ptr<CHalvex> MakeHalvex() {
        auto halvex = std::make_unique<CHalvex>();
        // Bit 0x01 stands for smartctl; without it no attributes are read. Tests that take disks
        // from a port map set 0x10.
        halvex->toolMask = 0x01;
        // The folder does not exist unless a test creates it, so by default no disk gets a slot
        // from a link.
        halvex->diskBySlotDir = temp.path() + "/by-slot/";
        host.Clear();
        return halvex;
    }

    // The plain disks of the "plain-disks" machine.
    void AnswerPlainDisks() {
        fakes.AnswerFile("smartctl", {"--scan"}, "smartctl/plain-disks/scan.txt");
        for (char c = 'a'; c <= 'h'; ++c) {
            const std::string device = std::string("/dev/sd") + c;
            fakes.AnswerFile("smartctl", {"-i", device}, std::string("smartctl/plain-disks/i_sd") + c + ".txt");
        }
        fakes.AnswerFile("smartctl", {"-i", "/dev/sdi"}, "smartctl/plain-disks/i_sdi.txt", 2);
        // Only sdb has an answer here, as it is the one disk taken in with SMART switched off.
        fakes.AnswerFile("smartctl", {"-s", "on", "/dev/sdb"}, "smartctl/plain-disks/s_on_sdb.txt");
    }

    static std::vector<std::string> Names(const CHalvex& halvex) {
        std::vector<std::string> names;
        for (const auto& disk : halvex.disks) names.push_back(disk->Name);
        return names;
    }

    // Puts a record in the list as if an earlier scan had found it. isNew is off, and the source
    // follows the kind: a disk of no kind counts as found by smartctl, any other as found in a
    // controller's port map.
    static std::shared_ptr<CDisk> AddDisk(CHalvex& halvex, const std::string& name, int32_t kind = kKindNone) {
        auto disk = std::make_shared<CDisk>(name);
        disk->kind = kind;
        disk->source = kind == kKindNone ? kSourceSmartctl : kSourcePortMap;
        disk->isNew = false;
        halvex.disks.push_back(disk);
        return disk;
    }

    int CountLogs(const std::string& text) const {
        int count = 0;
        for (const std::string& log : host.Logs()) count += log == text;
        return count;
    }

    // Order matters: fakes is built from the path of temp, and members are constructed in the
    // order of declaration and destroyed in reverse.
    TempDir temp;
    HostCapture host;
    FakeTools fakes{temp.path()};
};

}  // namespace

TEST_F(Scan, FullScanOfPlainDisks) {
    AnswerPlainDisks();
    auto halvex = MakeHalvex();
    // Nine devices are listed and three taken in; the return value counts the changes, here one
    // for each new disk.
    EXPECT_EQ(halvex->ScanDisks(true), 3);

    ASSERT_EQ(Names(*halvex), (std::vector<std::string>{"/dev/sda", "/dev/sdb", "/dev/sdd"}));
    const CDisk& sda = *halvex->disks[0];
    EXPECT_EQ(sda.Model, "WDC WD2000FYYZ-01UL1B1");
    EXPECT_EQ(sda.SerialNumber, "WD-WCC1P0731552");
    EXPECT_EQ(sda.FirmwareVersion, "01.01K02");
    EXPECT_EQ(sda.Status, "OK");
    EXPECT_EQ(sda.SmartAvailable, 1);
    EXPECT_EQ(sda.SmartEnabled, 1);
    EXPECT_EQ(sda.source, kSourceSmartctl);
    EXPECT_EQ(sda.kind, kKindNone);
    EXPECT_EQ(sda.port, -1);
    EXPECT_EQ(sda.missCount, 0);
    // The scan itself has lowered the mark for new disks by the time it returns.
    EXPECT_FALSE(sda.isNew);
    const CDisk& sdb = *halvex->disks[1];
    EXPECT_EQ(sdb.SerialNumber, "WJG1K7QX");
    EXPECT_EQ(sdb.SmartAvailable, 1);
    EXPECT_EQ(sdb.SmartEnabled, 0);  // until a SMART reading shows it on
    // The SAS disk: its serial comes from the SCSI form "Serial number"; it
    // has no model or firmware line, and the vendor keeps its padding.
    const CDisk& sdd = *halvex->disks[2];
    EXPECT_EQ(sdd.SerialNumber, "Z1Z4K2QM0000C512A7BD");
    EXPECT_EQ(sdd.Vendor, "    SEAGATE");
    EXPECT_EQ(sdd.Model, "");
    EXPECT_EQ(sdd.FirmwareVersion, "");
    EXPECT_EQ(sdd.Status, "OK");
    EXPECT_EQ(sdd.SmartAvailable, 1);
    EXPECT_EQ(sdd.SmartEnabled, 1);
    EXPECT_EQ(sdd.source, kSourceSmartctl);
    EXPECT_EQ(sdd.kind, kKindNone);
    EXPECT_EQ(sdd.port, -1);

    // No serial (sdc); LSI vendor (sde) and virtual product (sdh), both in
    // spite of their SCSI serial; SMART unavailable (sdf) or ambiguous
    // (sdg); "-i" failed (sdi).
    EXPECT_EQ(halvex->ignoredDevices, (std::set<std::string>{"/dev/sdc", "/dev/sde", "/dev/sdf", "/dev/sdg",
                                                              "/dev/sdh", "/dev/sdi"}));
    // An LSI device is not monitored itself but remembered as the way to the disks behind the
    // controller.
    EXPECT_EQ(halvex->passThroughDevice, "/dev/sde");

    // The order of calls is part of the check: the list first, then one "-i" for each device in
    // list order, and SMART switched on only after all are identified.
    FakeCalls expected{{"--scan"}};
    for (char c = 'a'; c <= 'i'; ++c) expected.push_back({"-i", std::string("/dev/sd") + c});
    expected.push_back({"-s", "on", "/dev/sdb"});
    EXPECT_EQ(fakes.Calls("smartctl"), expected);

    // The product keeps the padding of the SCSI form (the value is the line
    // from its 19th character on).
    EXPECT_EQ(host.Logs(25), (std::vector<std::string>{"/dev/sdd Product:     ST4000NM0023",
                                                        "/dev/sde Product:     MR9361-8i",
                                                        "/dev/sdh Product:     VIRTUAL-DISK",
                                                        "SMART enabled on drive '/dev/sdb'"}));
    EXPECT_EQ(host.Logs().size(), 4u);
}

TEST_F(Scan, QuickScanTakesOnlyKnownDevices) {
    AnswerPlainDisks();
    auto halvex = MakeHalvex();
    // Nothing known yet: no device is taken, none identified.
    EXPECT_EQ(halvex->ScanDisks(false), 0);
    EXPECT_TRUE(halvex->disks.empty());
    EXPECT_EQ(fakes.Calls("smartctl"), (FakeCalls{{"--scan"}}));

    halvex->ScanDisks(true);
    // A device listed for the first time after start-up is not taken in;
    // the known ones (the SAS disk /dev/sdd too) are all still listed.
    fakes.Answer("smartctl", {"--scan"},
                 "/dev/sda -d sat # /dev/sda [SAT], ATA device\n/dev/sdb -d sat # /dev/sdb [SAT], ATA device\n"
                 "/dev/sdd -d scsi # /dev/sdd, SCSI device\n/dev/sdk -d sat # /dev/sdk [SAT], ATA device\n");
    fakes.ClearCalls("smartctl");
    // /dev/sdk is in the list, yet nothing changes: a quick scan neither adds it nor asks "-i"
    // about it.
    EXPECT_EQ(halvex->ScanDisks(false), 0);
    EXPECT_EQ(Names(*halvex), (std::vector<std::string>{"/dev/sda", "/dev/sdb", "/dev/sdd"}));
    EXPECT_EQ(halvex->disks[0]->SerialNumber, "WD-WCC1P0731552");
    // SMART is switched on again until a reading shows it on.
    EXPECT_EQ(fakes.Calls("smartctl"), (FakeCalls{{"--scan"}, {"-s", "on", "/dev/sdb"}}));

    fakes.AnswerFile("smartctl", {"-A", "/dev/sda"}, "smartctl/attribute-table/A.txt");
    fakes.AnswerFile("smartctl", {"-A", "/dev/sdb"}, "smartctl/attribute-table/A.txt");
    // A SAS disk answers "-A" without an attribute table.
    fakes.Answer("smartctl", {"-A", "/dev/sdd"},
                 "=== START OF READ SMART DATA SECTION ===\nCurrent Drive Temperature:     34 C\n"
                 "Drive Trip Temperature:        68 C\n");
    halvex->RefreshSmart();
    // The attribute table is the reading that proves SMART is on, so the next scan has no reason
    // for "-s on".
    EXPECT_EQ(halvex->disks[1]->SmartEnabled, 1);
    // No table came for the SAS disk, and its flag must survive that; losing it would bring a "-s
    // on" in the next scan.
    EXPECT_EQ(halvex->disks[2]->SmartEnabled, 1);
    fakes.ClearCalls("smartctl");
    halvex->ScanDisks(false);
    EXPECT_EQ(fakes.Calls("smartctl"), (FakeCalls{{"--scan"}}));
}

TEST_F(Scan, FailedDeviceListMissesPlainDisks) {
    AnswerPlainDisks();
    auto halvex = MakeHalvex();
    halvex->ScanDisks(true);
    fakes.Answer("smartctl", {"--scan"}, "", 1);
    // An unreadable list counts as an empty one: each of the three disks is missed once, which
    // makes three changes, and the records stay with a miss count of 1.
    EXPECT_EQ(halvex->ScanDisks(false), 3);
    EXPECT_EQ(halvex->disks.size(), 3u);
    EXPECT_EQ(halvex->disks[0]->missCount, 1);
    EXPECT_EQ(halvex->disks[2]->missCount, 1);
    EXPECT_TRUE(host.HasLog(Removed("/dev/sda"), 50));
    EXPECT_TRUE(host.HasLog(Removed("/dev/sdb"), 50));
    EXPECT_TRUE(host.HasLog(Removed("/dev/sdd"), 50));
}

TEST_F(Scan, VanishedDiskReportedOnceAndKeepsThresholds) {
    const std::string both =
        "/dev/sda -d sat # /dev/sda [SAT], ATA device\n/dev/sdb -d sat # /dev/sdb [SAT], ATA device\n";
    const std::string one = "/dev/sda -d sat # /dev/sda [SAT], ATA device\n";
    // One step for each of the four scans below: both disks, sdb gone twice, both again. An extra
    // ScanDisks call would shift the steps.
    fakes.AnswerSequence("smartctl", {"--scan"}, {FakeStep(both), FakeStep(one), FakeStep(one), FakeStep(both)});
    fakes.AnswerFile("smartctl", {"-i", "/dev/sda"}, "smartctl/plain-disks/i_sda.txt");
    fakes.AnswerFile("smartctl", {"-i", "/dev/sdb"}, "smartctl/plain-disks/i_sdb.txt");
    fakes.AnswerFile("smartctl", {"-s", "on", "/dev/sdb"}, "smartctl/plain-disks/s_on_sdb.txt");
    fakes.AnswerFile("smartctl", {"-A", "/dev/sda"}, "smartctl/attribute-table/A.txt");
    fakes.AnswerFile("smartctl", {"-A", "/dev/sdb"}, "smartctl/attribute-table/A.txt");
    auto halvex = MakeHalvex();

    EXPECT_EQ(halvex->ScanDisks(true), 2);
    // Held through its own pointer, so the checks below follow this one record through loss and
    // return.
    std::shared_ptr<CDisk> sdb = halvex->disks[1];
    sdb->AddThreshold(ThresholdRecord{"/dev/sdb", 194, 10, 200});
    halvex->RefreshSmart();
    EXPECT_EQ(sdb->attributes.size(), 10u);

    // Gone: one message, one change; the disk stays.
    EXPECT_EQ(halvex->ScanDisks(false), 1);
    EXPECT_EQ(sdb->missCount, 1);
    EXPECT_EQ(Names(*halvex), (std::vector<std::string>{"/dev/sda", "/dev/sdb"}));
    fakes.ClearCalls("smartctl");
    halvex->RefreshSmart();
    // The old readings of a missing disk are dropped, not kept, and smartctl is not called for it.
    EXPECT_TRUE(sdb->attributes.empty());
    EXPECT_EQ(fakes.Calls("smartctl"), (FakeCalls{{"-A", "/dev/sda"}}));

    // Still gone: no second message, no change.
    EXPECT_EQ(halvex->ScanDisks(false), 0);
    // The count grows with each missed scan; the message and the change belong to the step from 0
    // to 1.
    EXPECT_EQ(sdb->missCount, 2);

    // Back: one change, no message; its thresholds are still there and its
    // attributes come back unmarked.
    EXPECT_EQ(halvex->ScanDisks(false), 1);
    EXPECT_EQ(sdb->missCount, 0);
    // The returned disk is matched with its old record; a second one would come without the
    // thresholds.
    EXPECT_EQ(halvex->disks.size(), 2u);
    ASSERT_EQ(sdb->thresholds.size(), 1u);
    EXPECT_EQ(sdb->thresholds[0].Id, 194);
    EXPECT_EQ(sdb->thresholds[0].Max, 200);
    halvex->RefreshSmart();
    EXPECT_EQ(sdb->attributes.size(), 10u);
    // The attributes were emptied while the disk was away, so there is no earlier value to differ
    // from.
    for (const auto& [id, attribute] : sdb->attributes) EXPECT_FALSE(attribute.changed) << id;

    EXPECT_EQ(CountLogs(Removed("/dev/sdb")), 1);
    EXPECT_EQ(CountLogs(Removed("/dev/sda")), 0);
}

TEST_F(Scan, RemovableDevicesAreNeverMonitored) {
    fakes.Install("lspci");
    fakes.Answer("lspci", {"-n"}, "00:17.0 0106: 8086:a352 (rev 10)\n");
    fakes.Answer("smartctl", {"--scan"},
                 "/dev/sda -d sat # /dev/sda [SAT], ATA device\n/dev/sdj -d sat # /dev/sdj [SAT], ATA device\n"
                 "/dev/sd%s%n -d sat # /dev/sd%s%n [SAT], ATA device\n");
    fakes.AnswerFile("smartctl", {"-i", "/dev/sda"}, "smartctl/plain-disks/i_sda.txt");
    auto halvex = MakeHalvex();
    // Gives the object the serial numbers, SCSI hosts and the removable mark that the scan looks
    // up.
    halvex->systemInfo.ParseLshw(kLshw);
    host.Clear();

    halvex->ScanDisks(true);
    halvex->ScanDisks(false);
    EXPECT_EQ(Names(*halvex), std::vector<std::string>{"/dev/sda"});
    EXPECT_EQ(halvex->ignoredDevices, (std::set<std::string>{"/dev/sdj", "/dev/sd%s%n"}));
    // The lshw data settles the matter before smartctl is asked to identify the device.
    EXPECT_EQ(fakes.CallCount("smartctl", {"-i", "/dev/sdj"}), 0);
    // Every scan that meets the device says so.
    EXPECT_EQ(CountLogs("Not monitoring removable disk /dev/sdj"), 2);
    // The device name contains %s and %n and must appear unchanged, so it has to reach the log as
    // data and not as a format string.
    EXPECT_EQ(CountLogs("Not monitoring removable disk /dev/sd%s%n"), 2);
    // Without a controller the slot comes from the serial number (host 0
    // is the first slot).
    EXPECT_EQ(halvex->disks[0]->port, 1);
}

TEST_F(Scan, SlotBySerialOnlyWithoutControllers) {
    fakes.Install("lspci");
    fakes.Answer("lspci", {"-n"}, "00:17.0 0106: 8086:a352 (rev 10)\n");
    fakes.Answer("smartctl", {"--scan"}, "/dev/sda -d sat # /dev/sda [SAT], ATA device\n");
    fakes.AnswerFile("smartctl", {"-i", "/dev/sda"}, "smartctl/plain-disks/i_sda.txt");
    auto halvex = MakeHalvex();
    halvex->systemInfo.ParseLshw(kLshw);
    // The same data as in the test before gives port 1 without a controller. With one in the list
    // the serial number is not used and the port stays -1.
    halvex->controllers.push_back(std::make_shared<StubController>("/c0", kKindStorcli));
    halvex->ScanDisks(true);
    ASSERT_EQ(halvex->disks.size(), 1u);
    EXPECT_EQ(halvex->disks[0]->port, -1);
}

TEST_F(Scan, SlotLinksGiveTheirSlotToTheWholeDeviceName) {
    // The links are compared by their resolved target, so the device names have to be built from
    // the resolved path as well; a temporary directory reached through a link would match nothing
    // otherwise.
    char* real = realpath(temp.path().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string root = real;
    std::free(real);
    for (const char* device : {"sda", "sdaa", "sdb", "sdc"}) temp.Write(root + "/dev/" + device, "");
    // Creates the folder; the file in it is no link and gives no slot and no message.
    temp.Write(root + "/by-slot/.keep", "");
    ASSERT_EQ(symlink((root + "/dev/sda").c_str(), (root + "/by-slot/3").c_str()), 0);
    // A relative target counts from the folder of the link: by-slot/../dev/sdb.
    ASSERT_EQ(symlink("../dev/sdb", (root + "/by-slot/bay").c_str()), 0);
    ASSERT_EQ(symlink((root + "/dev/gone").c_str(), (root + "/by-slot/9").c_str()), 0);
    ASSERT_EQ(symlink((root + "/dev/sdc").c_str(), (root + "/by-slot/4").c_str()), 0);
    ASSERT_EQ(symlink((root + "/dev/sdc").c_str(), (root + "/by-slot/5").c_str()), 0);

    auto halvex = MakeHalvex();
    std::string listing;
    for (const char* device : {"sda", "sdaa", "sdb", "sdc"}) {
        // The disks are entered as known, since a quick scan does not take in new ones.
        AddDisk(*halvex, root + "/dev/" + device);
        listing += root + "/dev/" + device + " -d sat # " + device + " [SAT], ATA device\n";
    }
    fakes.Answer("smartctl", {"--scan"}, listing);
    // Giving a disk its slot is not counted as a change.
    EXPECT_EQ(halvex->ScanDisks(false), 0);

    // The slot is the name of the link read as a number: by-slot/3 gives 3.
    EXPECT_EQ(halvex->disks[0]->port, 3);
    EXPECT_EQ(halvex->disks[1]->port, -1);  // /dev/sdaa is not /dev/sda
    EXPECT_EQ(halvex->disks[2]->port, 0);   // a name that is no number
    const int32_t sdc = halvex->disks[3]->port;
    // The order in which a directory is read is not fixed, so either slot is right.
    EXPECT_TRUE(sdc == 4 || sdc == 5) << sdc;  // the later entry wins
    // The broken link: one message for each disk.
    EXPECT_EQ(CountLogs("Error resolving symlink " + root + "/by-slot/9 \n"), 4);
    // The links are gone through for each of the four disks, and the broken one is met each time;
    // .keep and the name bay are not reported.
    EXPECT_EQ(host.Logs().size(), 4u);

    // No folder: no slots, no message.
    halvex->diskBySlotDir = root + "/no-such-folder/";
    host.Clear();
    halvex->ScanDisks(false);
    EXPECT_EQ(halvex->disks[0]->port, -1);
    EXPECT_TRUE(host.Logs().empty());
}

TEST_F(Scan, SmartSwitchedOnWhereAvailable) {
    fakes.Answer("smartctl", {"--scan"}, "/dev/sdm\n/dev/sdn\n/dev/sdo\n");
    fakes.AnswerFile("smartctl", {"-s", "on", "/dev/sdm"}, "smartctl/plain-disks/s_on_sdb.txt");
    fakes.AnswerFile("smartctl", {"-s", "on", "/dev/sdo"}, "smartctl/enable-scsi/s_on.txt");
    auto halvex = MakeHalvex();
    AddDisk(*halvex, "/dev/sdm")->SmartEnabled = 0;  // SmartAvailable still -1
    // Known to have no SMART: it is the one disk for which no "-s on" must appear.
    auto sdn = AddDisk(*halvex, "/dev/sdn");
    sdn->SmartAvailable = 0;
    sdn->SmartEnabled = 0;
    // SMART is available here, but the answer to "-s on" does not confirm it, which makes the scan
    // set SmartAvailable to 0.
    auto sdo = AddDisk(*halvex, "/dev/sdo");
    sdo->SmartAvailable = 1;
    sdo->SmartEnabled = 0;

    halvex->ScanDisks(false);
    EXPECT_EQ(fakes.Calls("smartctl"),
              (FakeCalls{{"--scan"}, {"-s", "on", "/dev/sdm"}, {"-s", "on", "/dev/sdo"}}));
    // Not confirmed: not tried again.
    EXPECT_EQ(sdo->SmartAvailable, 0);
    fakes.ClearCalls("smartctl");
    halvex->ScanDisks(false);
    // sdm is tried again, because its SmartEnabled stays 0 until a reading, while sdo is now
    // treated like sdn.
    EXPECT_EQ(fakes.Calls("smartctl"), (FakeCalls{{"--scan"}, {"-s", "on", "/dev/sdm"}}));
}

TEST_F(Scan, VanishedRaidDisksByKind) {
    auto halvex = MakeHalvex();
    halvex->toolMask = 0;  // nothing is found: every known disk is missed
    auto controller = std::make_shared<StubController>("/c1", kKindTwCli);
    auto unit = std::make_shared<AlarmUnit>("/c1/u0");
    controller->units.push_back(unit);
    halvex->controllers.push_back(controller);

    auto member = AddDisk(*halvex, "/c0/e252/s4", kKindStorcli);
    // The unit name decides: a disk with one is a member whose loss counts, the disk without one
    // below is not.
    member->UnitName = "/c0/v0";
    member->port = 4;
    auto spare = AddDisk(*halvex, "/c0/e252/s5", kKindStorcli);
    spare->port = 5;
    auto twMember = AddDisk(*halvex, "/c1/p2", kKindTwCli);
    twMember->UnitName = "/c1/u0";
    twMember->port = 2;
    twMember->controller = controller.get();

    // Unit members: one message and one change each, their slots wait for a
    // replacement; the disk outside any unit goes silently.  The tw_cli
    // member stays while its unit is alarmed.
    EXPECT_EQ(halvex->ScanDisks(false), 2);
    EXPECT_EQ(host.Logs(50), (std::vector<std::string>{Removed("/c0/e252/s4"), Removed("/c1/p2")}));
    // Slots 4 and 2 of the two members wait; slot 5 of the disk without a unit does not.
    EXPECT_EQ(halvex->autoSpareSlots, (std::set<int32_t>{2, 4}));
    EXPECT_EQ(halvex->disks.size(), 3u);

    host.Clear();
    EXPECT_EQ(halvex->ScanDisks(false), 0);
    EXPECT_TRUE(host.Logs().empty());
    EXPECT_EQ(halvex->disks.size(), 3u);

    // Once the unit is healthy again the missing member leaves.
    unit->alarmed = false;
    // The record is removed, but a loss already counted gives no second change.
    EXPECT_EQ(halvex->ScanDisks(false), 0);
    EXPECT_EQ(host.Logs(50), std::vector<std::string>{
                                 "Deleting missing RAID disk /c1/p2 from xml because RAID unit is no longer alarmed. "
                                 "unit status OK \n"});
    // The two storcli records stay, although they are missing as well; only the tw_cli disk leaves
    // with the end of the alarm.
    EXPECT_EQ(Names(*halvex), (std::vector<std::string>{"/c0/e252/s4", "/c0/e252/s5"}));
    EXPECT_FALSE(halvex->SeenHotspare);
}

TEST_F(Scan, UnitChangeOfKnownDiskCounts) {
    auto halvex = MakeHalvex();
    // Without bit 0x01 the smartctl list plays no part, so the disk comes from the controller's
    // port map alone.
    halvex->toolMask = 0x10;
    auto controller = std::make_shared<StubController>("/c0", kKindStorcli);
    // Maps slot 3 to the disk name; the name matches the record below, so the scan updates it and
    // adds none.
    controller->portMap[3] = "/c0/e252/s3";
    halvex->controllers.push_back(controller);
    auto disk = AddDisk(*halvex, "/c0/e252/s3", kKindStorcli);
    disk->ControllerName = "/c0";
    disk->UnitName = "/c0/v0";
    disk->port = 3;

    // The fresh record (storcli details not read here) is in no unit.
    EXPECT_EQ(halvex->ScanDisks(false), 1);
    // The change from /c0/v0 to no unit is the one counted above; the second scan finds no
    // difference and returns 0.
    EXPECT_EQ(disk->UnitName, "");
    EXPECT_EQ(disk->controller, controller.get());
    EXPECT_EQ(halvex->disks.size(), 1u);
    EXPECT_EQ(halvex->ScanDisks(false), 0);
}

TEST_F(Scan, StorcliDiskKeepsItsDeviceAcrossQuickScans) {
    fakes.Answer("smartctl", {"--scan"}, "/dev/sdb -d scsi # /dev/sdb, SCSI device\n");
    const std::string header =
        "ID# ATTRIBUTE_NAME          FLAG     VALUE WORST THRESH TYPE      UPDATED  WHEN_FAILED RAW_VALUE\n";
    fakes.AnswerSequence(
        "smartctl", {"-A", "/dev/sdb"},
        {FakeStep(header + "194 Temperature_Celsius     0x0022   031   040   000    Old_age   Always       -       31\n"),
         FakeStep(header +
                  "194 Temperature_Celsius     0x0022   035   040   000    Old_age   Always       -       35\n")});
    auto halvex = MakeHalvex();
    halvex->toolMask = 0x11;
    auto controller = std::make_shared<StubController>("/c0", kKindStorcli);
    controller->portMap[3] = "/c0/e252/s3";
    halvex->controllers.push_back(controller);
    auto disk = AddDisk(*halvex, "/c0/e252/s3", kKindStorcli);
    disk->ControllerName = "/c0";
    disk->OtherName = "/c0/e252/s3";
    disk->port = 3;
    // Only the test sets this name; the port map knows the disk as /c0/e252/s3. A quick scan that
    // copied an empty name from its fresh record would cut the way to the attributes.
    disk->deviceName = "/dev/sdb";
    disk->SmartAvailable = 1;
    disk->SmartEnabled = 1;

    halvex->ScanDisks(false);
    EXPECT_EQ(disk->deviceName, "/dev/sdb");
    halvex->RefreshSmart();
    EXPECT_EQ(disk->attributes.at(194).CurrentValue, 31);
    halvex->ScanDisks(false);
    EXPECT_EQ(disk->deviceName, "/dev/sdb");
    halvex->RefreshSmart();
    EXPECT_EQ(disk->attributes.at(194).CurrentValue, 35);
    EXPECT_TRUE(disk->attributes.at(194).changed);
    EXPECT_EQ(fakes.CallCount("smartctl", {"-A", "/dev/sdb"}), 2);
}

TEST_F(Scan, FirstLsiDeviceIsThePassThroughOfEveryStorcliDisk) {
    fakes.Answer("smartctl", {"--scan"},
                 "/dev/sde -d scsi # /dev/sde, SCSI device\n/dev/sdf -d scsi # /dev/sdf, SCSI device\n");
    fakes.AnswerFile("smartctl", {"-i", "/dev/sde"}, "smartctl/plain-disks/i_sde.txt");
    // Both devices give the same LSI identity, so the test can tell whether the first or the last
    // one is kept.
    fakes.AnswerFile("smartctl", {"-i", "/dev/sdf"}, "smartctl/plain-disks/i_sde.txt");
    auto halvex = MakeHalvex();
    halvex->toolMask = 0x11;
    auto controller = std::make_shared<StubController>("/c0", kKindStorcli);
    controller->portMap[3] = "/c0/e252/s3";
    controller->portMap[4] = "/c0/e252/s4";
    halvex->controllers.push_back(controller);

    EXPECT_EQ(halvex->ScanDisks(true), 2);
    EXPECT_EQ(halvex->passThroughDevice, "/dev/sde");
    ASSERT_EQ(Names(*halvex), (std::vector<std::string>{"/c0/e252/s3", "/c0/e252/s4"}));
    for (const auto& disk : halvex->disks) {
        EXPECT_EQ(disk->passThroughDevice, "/dev/sde") << disk->Name;
        EXPECT_EQ(disk->source, kSourcePortMap);
        EXPECT_EQ(disk->kind, kKindStorcli);
        EXPECT_EQ(disk->ControllerName, "/c0");
    }
    EXPECT_EQ(halvex->disks[1]->port, 4);

    // With the storcli device id smartctl reaches the disk through it.
    halvex->disks[0]->did = 7;
    fakes.ClearCalls("smartctl");
    halvex->RefreshSmart();
    // The id goes into the -d option. The second disk has no id set, so no call is made for it.
    EXPECT_EQ(fakes.Calls("smartctl"), (FakeCalls{{"-A", "-d", "sat+megaraid,7", "/dev/sde"}}));
}

TEST_F(Scan, AutomaticHotSpare) {
    // Plain disks get their slots from the slot links at every scan.
    char* real = realpath(temp.path().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string root = real;
    std::free(real);
    temp.Write(root + "/dev/sdb", "");
    temp.Write(root + "/dev/sdc", "");
    temp.Write(root + "/by-slot/.keep", "");
    ASSERT_EQ(symlink((root + "/dev/sdb").c_str(), (root + "/by-slot/4").c_str()), 0);
    ASSERT_EQ(symlink((root + "/dev/sdc").c_str(), (root + "/by-slot/6").c_str()), 0);
    fakes.Answer("smartctl", {"--scan"}, root + "/dev/sdb -d sat # sdb [SAT], ATA device\n");

    auto halvex = MakeHalvex();
    auto healthy = AddDisk(*halvex, root + "/dev/sdb");
    auto failed = AddDisk(*halvex, root + "/dev/sdc");  // gone, and not healthy
    failed->Status = "FAILED";
    halvex->autoSpareSlots = {4, 6};

    // Before any RAID hot spare was seen nothing happens.
    EXPECT_EQ(halvex->ScanDisks(false), 1);  // the removal of sdc
    EXPECT_EQ(healthy->port, 4);
    EXPECT_EQ(halvex->autoSpareSlots, (std::set<int32_t>{4, 6}));
    EXPECT_FALSE(halvex->SeenHotspare);

    // The first RAID hot spare seen (here one that is gone) sets the flag
    // for good.
    auto spare = AddDisk(*halvex, "/c0/e252/s5", kKindStorcli);
    spare->Hotspare = true;
    // With no slot waiting, this scan can only set the flag; the disk is in no port map and has no
    // unit, so its absence gives no change.
    halvex->autoSpareSlots.clear();
    EXPECT_EQ(halvex->ScanDisks(false), 0);
    EXPECT_TRUE(halvex->SeenHotspare);
    // Takes the spare out again, as it was added last. The flag must hold without it.
    halvex->disks.pop_back();
    halvex->autoSpareSlots = {4, 6};

    // The healthy disk in a waiting slot is made a hot spare; the failed
    // one is not.
    host.Clear();
    // The change is the new hot spare; the loss of sdc was counted in the first scan.
    EXPECT_EQ(halvex->ScanDisks(false), 1);
    EXPECT_TRUE(host.HasLog("Automatically configuring disk " + root + "/dev/sdb in slot 4 as hot spare", 25));
    EXPECT_FALSE(host.HasLog("Automatically configuring disk " + root + "/dev/sdc in slot 6 as hot spare"));
    // Slot 4 is served and leaves the set, slot 6 goes on waiting.
    EXPECT_EQ(halvex->autoSpareSlots, std::set<int32_t>{6});
    EXPECT_TRUE(halvex->SeenHotspare);
}

TEST_F(Scan, RefreshSmartRaisesAlarmsAgain) {
    fakes.Answer("smartctl", {"--scan"}, "/dev/sda\n");
    fakes.AnswerFile("smartctl", {"-A", "/dev/sda"}, "smartctl/attribute-table/A.txt");
    auto halvex = MakeHalvex();
    auto disk = AddDisk(*halvex, "/dev/sda");
    disk->AddThreshold(ThresholdRecord{"/dev/sda", 194, 10, 60});
    // As if an earlier alarm had been sent, so that the reset by a new one can be seen.
    disk->alarmReported = true;

    // Without smartctl in the tool mask nothing is read.
    halvex->toolMask = 0;
    halvex->RefreshSmart();
    EXPECT_TRUE(disk->attributes.empty());
    EXPECT_EQ(fakes.CallCount("smartctl", {"-A", "/dev/sda"}), 0);
    EXPECT_TRUE(disk->alarmReported);

    // 113 lies above the user's limit: a new alarm is reported again.
    halvex->toolMask = 0x01;
    halvex->RefreshSmart();
    EXPECT_EQ(disk->attributes.at(194).CurrentValue, 113);
    ASSERT_EQ(disk->alarms.size(), 1u);
    EXPECT_FALSE(disk->alarmReported);

    // Nothing new: the flag stays as the status document left it.
    disk->alarmReported = true;
    // The same 113 over the same limit is no new alarm.
    halvex->RefreshSmart();
    EXPECT_TRUE(disk->alarmReported);
}

TEST_F(Scan, PerModelRuleFromHwmConfig) {
    // Two rules for two attributes match one disk. The models are "wd" and "WDC" and the disk is a
    // "WDC WD2000FYYZ-01UL1B1", so part of the name is enough and case does not count. The first
    // rule takes 8 bits of the raw value from offset 0, the second sets a threshold.
    temp.Write("hwmconfig.xml",
               "<?xml version=\"1.0\" ?>\n<Motherboard Model=\"X11SCL-F\"/>\n<SmartConfig>\n"
               "  <Disk Model=\"wd\" Attribute=\"194\" RawOffset=\"0\" Size=\"8\" Threshold=\"0\" Min=\"0\" Max=\"0\"/>\n"
               "  <Disk Model=\"WDC\" Attribute=\"5\" RawOffset=\"0\" Size=\"0\" Threshold=\"3\" Min=\"0\" Max=\"0\"/>\n"
               "</SmartConfig>\n");
    fakes.Answer("smartctl", {"--scan"}, "/dev/sda -d sat # /dev/sda [SAT], ATA device\n");
    fakes.AnswerFile("smartctl", {"-i", "/dev/sda"}, "smartctl/plain-disks/i_sda.txt");
    fakes.AnswerFile("smartctl", {"-A", "/dev/sda"}, "smartctl/attribute-table/A.txt");
    auto halvex = MakeHalvex();
    halvex->ScanDisks(true);
    halvex->RefreshSmart();
    const CDisk& disk = *halvex->disks.at(0);
    EXPECT_EQ(disk.attributes.at(194).CurrentValue, 44);  // raw 300, low 8 bits
    EXPECT_EQ(disk.attributes.at(5).ThresholdValue, 3);
    EXPECT_FALSE(disk.attributes.at(5).PreFailBit);      // 5 is not below 3
    EXPECT_EQ(disk.attributes.at(190).CurrentValue, 63);
}
