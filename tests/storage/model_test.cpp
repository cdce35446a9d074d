/*
 * Pins down the default state of the storage classes and the small lookups they offer, with no
 * merge involved. The default checks share one helper for the common base and one for disks. The
 * unit tests build a controller with several units and a disk pointing at it, then ask the disk
 * about its unit. The remaining tests cover resetting a disk, XML element names, thresholds, seen
 * units and searching a list by name.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "storage/controller.h"
#include "storage/disk.h"
#include "storage/raid_unit.h"
#include "storage/storage_element.h"
#include "storage/tw_volume.h"
#include "tests/storage/test_objects.h"

namespace {

// Serves disks, controllers, units and volumes alike, since each derives from CStorageElement. A
// new element counts as new and as not missed.
void ExpectBaseDefaults(const CStorageElement& e, const std::string& name) {
    EXPECT_EQ(e.Name, name);
    EXPECT_EQ(e.DriverVersion, "");
    EXPECT_EQ(e.FirmwareVersion, "");
    EXPECT_EQ(e.SerialNumber, "");
    EXPECT_EQ(e.Status, "");
    EXPECT_EQ(e.Model, "");
    EXPECT_EQ(e.missCount, 0);
    EXPECT_TRUE(e.isNew);
    EXPECT_FALSE(e.alarmReported);
    EXPECT_EQ(e.configError, 0);
    EXPECT_FALSE(e.SupportsPrep);
}

// For readings such as Capacity and SmartEnabled, -1 means not read, because 0 can be a real
// reading. The self-test and preparation fields start at 0 instead, Percent apart.
void ExpectDiskDefaults(const CDisk& d) {
    EXPECT_EQ(d.kind, kKindNone);
    EXPECT_EQ(d.SmartAvailable, -1);
    EXPECT_EQ(d.SmartEnabled, -1);
    EXPECT_EQ(d.Capacity, -1);
    EXPECT_EQ(d.Speed, -1);
    EXPECT_EQ(d.ControllerName, "");
    EXPECT_EQ(d.UnitName, "");
    EXPECT_EQ(d.OtherName, "");
    EXPECT_EQ(d.deviceName, "");
    EXPECT_TRUE(d.alarms.empty());
    EXPECT_TRUE(d.thresholds.empty());
    EXPECT_TRUE(d.attributes.empty());
    EXPECT_TRUE(d.Drives.empty());
    EXPECT_EQ(d.controller, nullptr);
    EXPECT_FALSE(d.matched);
    EXPECT_EQ(d.source, -1);
    EXPECT_EQ(d.port, -1);
    EXPECT_EQ(d.lastAlarmText, "");
    EXPECT_FALSE(d.markedForRemoval);
    // The one collection that does not start empty: the constructor fills it.
    EXPECT_EQ(d.goodStates.size(), 8u);
    EXPECT_DOUBLE_EQ(d.LinkSpeed, -1.0);
    EXPECT_EQ(d.did, -1);
    EXPECT_EQ(d.Vendor, "");
    EXPECT_FALSE(d.Hotspare);
    EXPECT_EQ(d.Percent, -1);
    EXPECT_EQ(d.SelfTestStatus, 0);
    EXPECT_FALSE(d.selfTestChanged);
    EXPECT_EQ(d.SelfTestTime, 0);
    EXPECT_EQ(d.selfTestStamp, 0u);
    EXPECT_EQ(d.PrepStatus, 0);
    EXPECT_EQ(d.partition.scsiHost, -1);
    EXPECT_EQ(d.partition.mountCount, 0);
    EXPECT_FALSE(d.partition.systemDisk);
    EXPECT_EQ(d.partition.serial, "");
    EXPECT_EQ(d.partition.filesystem, "");
    EXPECT_EQ(d.partition.mountPoint, "");
    EXPECT_EQ(d.passThroughDevice, "");
}

// Both ways of construction have to give the same state, so a default added to one constructor
// must reach the other.
TEST(DiskModel, BothConstructorsSetEveryDefault) {
    {
        SCOPED_TRACE("without a name");
        CDisk disk;
        ExpectBaseDefaults(disk, "");
        ExpectDiskDefaults(disk);
    }
    {
        SCOPED_TRACE("with a name");
        auto disk = std::make_shared<CDisk>("/dev/sdb");
        ExpectBaseDefaults(*disk, "/dev/sdb");
        ExpectDiskDefaults(*disk);
    }
}

// A lookup ignores case but needs the whole text: "OK " with a trailing blank and the shortened
// "Onl" both fail. An empty Status is not healthy either.
TEST(DiskModel, GoodStatesHoldTheEightHealthyTextsInAnyCase) {
    CDisk disk;
    struct Case {
        const char* status;
        bool healthy;
    };
    const Case cases[] = {
        {"OK", true}, {"ok", true}, {"Ok", true},
        {"Onln", true}, {"onln", true}, {"ONLN", true},
        {"UGood", true}, {"ugood", true}, {"JBOD", true}, {"jbod", true},
        {"GHS", true}, {"dhs", true},
        {"Completed without error", true}, {"COMPLETED WITHOUT ERROR", true},
        {"Self test in progress", true}, {"self TEST in PROGRESS", true},
        {"UBad", false}, {"Offline", false}, {"DEGRADED", false}, {"", false},
        {"OK ", false}, {"Onl", false}, {"Completed", false},
    };
    // The quotes in the message make an empty text or a trailing blank visible.
    for (const auto& c : cases)
        EXPECT_EQ(disk.goodStates.count(c.status) == 1, c.healthy) << '"' << c.status << '"';
}

// The set is a member of the disk and not shared, so a state accepted for one disk does not become
// healthy for the others.
TEST(DiskModel, EachDiskHasItsOwnGoodStates) {
    CDisk a;
    CDisk b;
    a.goodStates.insert("Rebuild");
    EXPECT_EQ(b.goodStates.count("Rebuild"), 0u);
    EXPECT_EQ(b.goodStates.size(), 8u);
}

// Gives the fields non-default values first, so that a field Reset skips can be told from one it
// restores. The unit and controller names survive while the controller pointer does not, so the
// unit lookups find nothing until the pointer is set again.
TEST(DiskModel, ResetRestoresReadFieldsAndKeepsTextsListsAndBase) {
    StubController controller("/c0");
    CDisk disk("/c0/p3");
    disk.SerialNumber = "WD-1";
    disk.Status = "OK";
    disk.missCount = 2;
    disk.isNew = false;
    disk.kind = kKindTwCli;
    disk.configError = 1;
    disk.SmartAvailable = 1;
    disk.SmartEnabled = 1;
    disk.Capacity = 931;
    disk.Speed = 7200;
    disk.ControllerName = "/c0";
    disk.UnitName = "/c0/u0";
    disk.controller = &controller;
    disk.matched = true;
    disk.source = kSourcePortMap;
    disk.port = 3;
    disk.markedForRemoval = true;
    disk.LinkSpeed = 6.0;
    disk.did = 12;
    disk.Hotspare = true;
    disk.Percent = 40;
    disk.SelfTestStatus = 3;
    disk.selfTestChanged = true;
    disk.SelfTestTime = 1700000000;
    disk.selfTestStamp = 99;
    disk.PrepStatus = 2;
    disk.thresholds.push_back({"/c0/p3", 194, 0, 50});
    disk.Drives.insert("/mnt/a");
    disk.lastAlarmText = "Healthy";
    // Leaves seven entries; the eight found after Reset show that the set is filled anew and not
    // just kept.
    disk.goodStates.erase("OK");

    disk.Reset();

    EXPECT_EQ(disk.SmartAvailable, -1);
    EXPECT_EQ(disk.SmartEnabled, -1);
    EXPECT_EQ(disk.Capacity, -1);
    EXPECT_EQ(disk.Speed, -1);
    EXPECT_EQ(disk.controller, nullptr);
    EXPECT_FALSE(disk.matched);
    EXPECT_EQ(disk.source, -1);
    EXPECT_EQ(disk.port, -1);
    EXPECT_FALSE(disk.markedForRemoval);
    EXPECT_DOUBLE_EQ(disk.LinkSpeed, -1.0);
    EXPECT_EQ(disk.did, -1);
    EXPECT_FALSE(disk.Hotspare);
    EXPECT_EQ(disk.Percent, -1);
    EXPECT_FALSE(disk.selfTestChanged);
    EXPECT_EQ(disk.SelfTestTime, 0);
    EXPECT_EQ(disk.SelfTestStatus, 0);
    EXPECT_EQ(disk.selfTestStamp, 0u);
    EXPECT_EQ(disk.PrepStatus, 0);
    EXPECT_EQ(disk.goodStates.size(), 8u);
    // untouched
    EXPECT_EQ(disk.Name, "/c0/p3");
    EXPECT_EQ(disk.SerialNumber, "WD-1");
    EXPECT_EQ(disk.Status, "OK");
    EXPECT_EQ(disk.missCount, 2);
    EXPECT_FALSE(disk.isNew);
    // Stays although port, source and controller are reset, so kind alone does not show that the
    // disk has been read again.
    EXPECT_EQ(disk.kind, kKindTwCli);
    EXPECT_EQ(disk.configError, 1);
    EXPECT_EQ(disk.ControllerName, "/c0");
    EXPECT_EQ(disk.UnitName, "/c0/u0");
    EXPECT_EQ(disk.thresholds.size(), 1u);
    EXPECT_EQ(disk.Drives.size(), 1u);
    EXPECT_EQ(disk.lastAlarmText, "Healthy");
}

// Counts and policies start at -1, which keeps a policy read as 0 apart from one not read.
TEST(ControllerModel, Defaults) {
    StubController controller("/c0", kKindStorcli);
    ExpectBaseDefaults(controller, "/c0");
    EXPECT_EQ(controller.NumUnits, -1);
    EXPECT_EQ(controller.NumDrives, -1);
    EXPECT_EQ(controller.NumPhys, -1);
    EXPECT_EQ(controller.JBODExportPolicy, -1);
    EXPECT_EQ(controller.AutoCarvingPolicy, -1);
    EXPECT_EQ(controller.AutoRebuildPolicy, -1);
    EXPECT_EQ(controller.DiskSpinupPolicy, -1);
    EXPECT_EQ(controller.AutoCarvingSize, -1);
    EXPECT_EQ(controller.SpinupStaggerTime, -1);
    EXPECT_TRUE(controller.units.empty());
    EXPECT_TRUE(controller.portMap.empty());
    EXPECT_TRUE(controller.alarms.empty());
}

TEST(RaidUnitModel, Defaults) {
    StubUnit unit("/c0/u0");
    ExpectBaseDefaults(unit, "/c0/u0");
    EXPECT_EQ(unit.kind, kKindNone);
    EXPECT_EQ(unit.Size, -1);
    EXPECT_EQ(unit.NumVolumes, -1);
    EXPECT_EQ(unit.ControllerName, "");
    EXPECT_EQ(unit.RebuildLine, "");
    EXPECT_EQ(unit.VerifyLine, "");
    EXPECT_EQ(unit.InitLine, "");
    EXPECT_EQ(unit.Type, "");
    // Not above 0, so a unit whose progress was not read does not count as active.
    EXPECT_EQ(unit.Percent, -1);
    EXPECT_EQ(unit.lastAlarmText, "");
}

// A volume has no XML element of its own. Code that calls ToXml through the base class must
// therefore be ready for null.
TEST(TwVolumeModel, DefaultsAndNoElement) {
    auto volume = MakeTwVolume("u0/v0");
    ExpectBaseDefaults(*volume, "u0/v0");
    EXPECT_EQ(volume->kind, kKindNone);
    EXPECT_EQ(volume->Size, -1);
    EXPECT_EQ(volume->UnitName, "");
    const CStorageElement& element = *volume;
    EXPECT_EQ(element.ToXml(), nullptr);
}

// The RAID unit writes an element called Volume, not Unit, which is easy to mix up with the volume
// class that writes none.
TEST(StorageModel, EachClassWritesItsOwnElement) {
    CDisk disk("/dev/sda");
    StubController controller("/c0");
    StubUnit unit("/c0/u0");
    const struct {
        const CStorageElement* element;
        const char* name;
    } cases[] = {{&disk, "Disk"}, {&controller, "Controller"}, {&unit, "Volume"}};
    for (const auto& c : cases) {
        std::unique_ptr<TiXmlElement> xml = c.element->ToXml();
        // Fatal, because the next line dereferences the element.
        ASSERT_NE(xml, nullptr) << c.name;
        EXPECT_EQ(xml->ValueStr(), c.name);
    }
}

// A disk on /c0 in unit /c0/u0, with the controller's units named below.
struct UnitFixture {
    // Declared before the disk, so it is destroyed after it. The disk points into this same
    // fixture, and a copied fixture would still point at the first one's controller.
    StubController controller{"/c0"};
    CDisk disk{"/c0/p1"};
    UnitFixture() {
        // Three units, two of them with one name. The first in the list belongs to no test disk
        // and is busy at 50, so a lookup that ignores names would be caught; the two named /c0/u0
        // differ in serial and percent, which shows which one was found.
        controller.units.push_back(std::make_shared<StubUnit>("/c0/u1", "SER-U1", 50));
        controller.units.push_back(std::make_shared<StubUnit>("/c0/u0", "SER-U0-A", 0));
        controller.units.push_back(std::make_shared<StubUnit>("/c0/u0", "SER-U0-B", 10));
        disk.controller = &controller;
        disk.UnitName = "/c0/u0";
    }
};

TEST(DiskUnit, GetUnitSerialTakesTheFirstUnitOfThatName) {
    UnitFixture f;
    std::string serial = "kept";
    f.disk.GetUnitSerial(serial);
    EXPECT_EQ(serial, "SER-U0-A");
}

// The text is written only when a unit is found. There is no other sign of failure, so a caller
// should set it to a known value beforehand.
TEST(DiskUnit, GetUnitSerialLeavesTheTextWithoutAUnit) {
    const struct {
        const char* what;
        bool withController;
        const char* unitName;
    } cases[] = {
        {"no controller", false, "/c0/u0"},
        {"empty unit name", true, ""},
        {"unit not in the list", true, "/c0/u7"},
        {"names compared with case", true, "/C0/U0"},
    };
    for (const auto& c : cases) {
        // Built anew for each row, since a row may clear the controller pointer.
        UnitFixture f;
        if (!c.withController)
            f.disk.controller = nullptr;
        f.disk.UnitName = c.unitName;
        std::string serial = "kept";
        f.disk.GetUnitSerial(serial);
        EXPECT_EQ(serial, "kept") << c.what;
    }
}

// Active means a Percent above 0 on the first unit of that name. In the row with 0, the second
// /c0/u0 stands at 10 and /c0/u1 at 50, yet the answer is false.
TEST(DiskUnit, IsUnitActiveWhenTheFirstUnitOfThatNameHasProgress) {
    const struct {
        const char* what;
        bool withController;
        const char* unitName;
        int32_t percent;  // of the first /c0/u0
        bool active;
    } cases[] = {
        {"percent 1", true, "/c0/u0", 1, true},
        {"percent 100", true, "/c0/u0", 100, true},
        {"percent 0", true, "/c0/u0", 0, false},
        {"percent -1", true, "/c0/u0", -1, false},
        {"other unit busy", true, "/c0/u9", 0, false},
        {"no controller", false, "/c0/u0", 50, false},
        {"empty unit name", true, "", 50, false},
    };
    for (const auto& c : cases) {
        UnitFixture f;
        // Index 1 is the first /c0/u0; the one at index 0 is /c0/u1.
        f.controller.units[1]->Percent = c.percent;
        if (!c.withController)
            f.disk.controller = nullptr;
        f.disk.UnitName = c.unitName;
        EXPECT_EQ(f.disk.IsUnitActive(), c.active) << c.what;
    }
}

// The Id alone decides. Of the four calls, the third and fourth repeat 194 and are dropped, so 194
// keeps its range of 0 to 50. Adding again is thus no way to change the limits of an existing
// threshold.
TEST(DiskThresholds, AddThresholdKeepsTheFirstOfAnId) {
    CDisk disk("/dev/sda");
    disk.AddThreshold({"/dev/sda", 194, 0, 50});
    disk.AddThreshold({"/dev/sda", 5, 0, 10});
    disk.AddThreshold({"/dev/sda", 194, 10, 60});
    disk.AddThreshold({"/dev/sdz", 194, 20, 70});  // other disk name: same Id still
    ASSERT_EQ(disk.thresholds.size(), 2u);
    EXPECT_EQ(disk.thresholds[0].Id, 194);
    EXPECT_EQ(disk.thresholds[0].Min, 0);
    EXPECT_EQ(disk.thresholds[0].Max, 50);
    EXPECT_EQ(disk.thresholds[0].diskName, "/dev/sda");
    EXPECT_EQ(disk.thresholds[1].Id, 5);
}

TEST(ControllerModel, CountSeenUnitsCountsMissCountZeroOnly) {
    StubController controller("/c0");
    EXPECT_EQ(controller.CountSeenUnits(), 0);
    // Two of the five are 0. The -1 shows that the test is for equality with 0 and not for being
    // at most 0.
    for (int miss : {0, 1, 0, 3, -1}) {
        // The current list size makes the names differ, from /c0/u0 to /c0/u4.
        auto unit = std::make_shared<StubUnit>("/c0/u" + std::to_string(controller.units.size()));
        unit->missCount = miss;
        controller.units.push_back(unit);
    }
    EXPECT_EQ(controller.CountSeenUnits(), 2);
}

// Returns an iterator into the given list, or its end when no name is equal. A different case, a
// mere prefix and an empty name all find nothing, so callers must compare with end before using
// the result.
TEST(StorageElement, FindByNameGivesTheFirstExactMatch) {
    std::vector<std::shared_ptr<CDisk>> disks;
    for (const char* name : {"/dev/sda", "/dev/sdb", "/dev/sdb", "/c0/p1"})
        disks.push_back(std::make_shared<CDisk>(name));
    // The name stands at positions 1 and 2, and the first is returned.
    EXPECT_EQ(FindStorageElementByName(disks, "/dev/sdb") - disks.begin(), 1);
    EXPECT_EQ(FindStorageElementByName(disks, "/c0/p1") - disks.begin(), 3);
    EXPECT_EQ(FindStorageElementByName(disks, "/dev/SDB"), disks.end());
    EXPECT_EQ(FindStorageElementByName(disks, "/dev/sd"), disks.end());
    EXPECT_EQ(FindStorageElementByName(disks, ""), disks.end());
    // A const list has to work as well and gives a const iterator.
    const auto& constDisks = disks;
    EXPECT_EQ(FindStorageElementByName(constDisks, "/dev/sda"), constDisks.begin());
    std::vector<std::shared_ptr<CDisk>> none;
    EXPECT_EQ(FindStorageElementByName(none, "/dev/sda"), none.end());
}

}  // namespace
