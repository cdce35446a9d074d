/*
 * Pins the starting values, identity rules and merge behaviour of the RAID model objects, which
 * are built in memory rather than read from a tool. The factories are tested first, and later
 * tests set just the fields that decide a match and leave the rest at factory values. Matching
 * takes the listed object first and the newly read one second. The merge tests then check how
 * matching, miss counts and the returned number of changes act together on a list that is updated
 * in place.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "raid/lsi_controller.h"
#include "raid/lsi_unit.h"
#include "raid/tw_controller.h"
#include "raid/tw_unit.h"
#include "storage/merge.h"

namespace {

// Name and kind are left to the caller, because they differ by factory. The -1 marks a number that
// has not been read and keeps it apart from a real 0.
void ExpectControllerDefaults(const CController& c) {
    EXPECT_EQ(c.DriverVersion, "");
    EXPECT_EQ(c.FirmwareVersion, "");
    EXPECT_EQ(c.SerialNumber, "");
    EXPECT_EQ(c.Status, "");
    EXPECT_EQ(c.Model, "");
    EXPECT_EQ(c.missCount, 0);
    EXPECT_TRUE(c.isNew);
    EXPECT_FALSE(c.alarmReported);
    EXPECT_EQ(c.NumUnits, -1);
    EXPECT_EQ(c.NumDrives, -1);
    EXPECT_EQ(c.NumPhys, -1);
    EXPECT_EQ(c.JBODExportPolicy, -1);
    EXPECT_EQ(c.AutoCarvingPolicy, -1);
    EXPECT_EQ(c.AutoRebuildPolicy, -1);
    EXPECT_EQ(c.DiskSpinupPolicy, -1);
    EXPECT_EQ(c.AutoCarvingSize, -1);
    EXPECT_EQ(c.SpinupStaggerTime, -1);
    EXPECT_TRUE(c.units.empty());
    EXPECT_TRUE(c.portMap.empty());
    EXPECT_TRUE(c.alarms.empty());
}

TEST(RaidFactories, ControllersCarryNameAndTool) {
    std::shared_ptr<CController> lsi = MakeLsiController("/c0");
    std::shared_ptr<CController> tw = MakeTwController("/c1");
    EXPECT_EQ(lsi->Name, "/c0");
    EXPECT_EQ(lsi->kind, kKindStorcli);
    // The literal beside the constant pins the number itself, so renumbering the kinds fails here
    // even though the named comparison would still hold.
    EXPECT_EQ(lsi->kind, 2);
    ExpectControllerDefaults(*lsi);
    EXPECT_EQ(tw->Name, "/c1");
    EXPECT_EQ(tw->kind, kKindTwCli);
    EXPECT_EQ(tw->kind, 1);
    ExpectControllerDefaults(*tw);
    for (const auto& c : {lsi, tw}) {
        auto xml = c->ToXml();
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(xml->ValueStr(), "Controller");
    }
}

TEST(RaidFactories, UnitsStartUnread) {
    auto lsi = MakeLsiUnit("/c0/v1");
    auto tw = MakeTwUnit("/c0/u0");
    EXPECT_EQ(lsi->Name, "/c0/v1");
    EXPECT_EQ(lsi->VdNumber, "");
    EXPECT_EQ(lsi->State, "");
    EXPECT_EQ(tw->Name, "/c0/u0");
    EXPECT_TRUE(tw->volumes.empty());
    // The two factories return different pointer types, and a braced list needs one element type,
    // so both are converted to the base pointer.
    for (const std::shared_ptr<CRaidUnit>& unit : {std::shared_ptr<CRaidUnit>(lsi),
                                                  std::shared_ptr<CRaidUnit>(tw)}) {
        SCOPED_TRACE(unit->Name);
        EXPECT_EQ(unit->kind, kKindNone);
        EXPECT_EQ(unit->missCount, 0);
        EXPECT_TRUE(unit->isNew);
        EXPECT_EQ(unit->SerialNumber, "");
        EXPECT_EQ(unit->Status, "");
        EXPECT_EQ(unit->Size, -1);
        EXPECT_EQ(unit->NumVolumes, -1);
        EXPECT_EQ(unit->Percent, -1);
        EXPECT_EQ(unit->ControllerName, "");
        EXPECT_EQ(unit->Type, "");
        auto xml = unit->ToXml();
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(xml->ValueStr(), "Volume");
    }
}

std::shared_ptr<CTwUnit> Unit(const std::string& name, const std::string& serial) {
    auto unit = MakeTwUnit(name);
    unit->SerialNumber = serial;
    return unit;
}

// A new serial that is not empty matches when the listed serial begins with it, whatever the
// names; otherwise the names must be equal, case included. The arguments are therefore not
// interchangeable: listed 3QD0A2Z1X matches new 3QD0A2Z1 even as /c0/u0 and /c0/u5, but the other
// way round the longer serial is no prefix and the names decide. An empty serial is a prefix of
// any text, so it has to go to the name comparison.
TEST(IsSameUnit, SerialPrefixThenName) {
    struct Case {
        const char* what;
        const char* listedName;
        const char* listedSerial;
        const char* newName;
        const char* newSerial;
        bool same;
    } cases[] = {
        {"equal serials", "/c0/u0", "3QD0A2Z1X", "/c0/u0", "3QD0A2Z1X", true},
        {"new serial is a prefix", "/c0/u0", "3QD0A2Z1X", "/c0/u5", "3QD0A2Z1", true},
        {"listed serial is only a prefix of the new one", "/c0/u0", "3QD0A2Z1", "/c0/u5",
         "3QD0A2Z1X", false},
        {"other serial, other name", "/c0/u0", "3QD0A2Z1X", "/c0/u1", "3QD0B7", false},
        {"other serial, same name", "/c0/u0", "3QD0A2Z1X", "/c0/u0", "3QD0B7", true},
        {"serials compare with case", "/c0/u0", "ABC123", "/c0/u1", "abc", false},
        {"empty new serial, other name", "/c0/u0", "3QD0A2Z1X", "/c0/u1", "", false},
        {"empty new serial, same name", "/c0/u1", "3QD0A2Z1X", "/c0/u1", "", true},
        {"both serials empty, other name", "/c0/u0", "", "/c0/u1", "", false},
        {"both serials empty, same name", "/c0/u0", "", "/c0/u0", "", true},
        {"names compare with case", "/c0/u0", "", "/C0/U0", "", false},
    };
    for (const auto& c : cases) {
        auto listed = Unit(c.listedName, c.listedSerial);
        auto fresh = Unit(c.newName, c.newSerial);
        EXPECT_EQ(CRaidUnit::IsSameUnit(*listed, *fresh), c.same) << c.what;
    }
}

TEST(IsSameUnit, UnitsWithoutSerialFindTheirOwnUnit) {
    // The controller refresh takes the first listed unit that matches; a new
    // unit whose own refresh failed before its serial line must still find
    // its own unit, not the first of the list.
    std::vector<std::shared_ptr<CTwUnit>> listed{Unit("/c0/u0", "SER0"), Unit("/c0/u1", "SER1"),
                                                 Unit("/c0/u2", "SER2")};
    for (size_t expected = 0; expected < listed.size(); ++expected) {
        auto fresh = Unit("/c0/u" + std::to_string(expected), "");
        // One past the last index stands for no match, so a search that finds nothing cannot equal
        // expected.
        size_t found = listed.size();
        for (size_t i = 0; i < listed.size(); ++i) {
            if (CRaidUnit::IsSameUnit(*listed[i], *fresh)) {
                found = i;
                break;
            }
        }
        EXPECT_EQ(found, expected);
    }
    auto unknown = Unit("/c0/u7", "");
    for (const auto& unit : listed)
        EXPECT_FALSE(CRaidUnit::IsSameUnit(*unit, *unknown));
}

std::shared_ptr<CTwVolume> Volume(const std::string& name, const std::string& unit, int32_t size = -1,
                                  int32_t miss = 0) {
    auto volume = MakeTwVolume(name);
    volume->UnitName = unit;
    volume->Size = size;
    volume->missCount = miss;
    return volume;
}

// Both the listed name and the listed unit name must begin with the new ones, case included. Thus
// new u0/v finds listed u0/v0, while new u0/v00 does not, being longer than the listed name.
TEST(MatchesNamePrefix, NameAndUnitNameBeginWithTheNewOnes) {
    struct Case {
        const char* listedName;
        const char* listedUnit;
        const char* newName;
        const char* newUnit;
        bool match;
    } cases[] = {
        {"u0/v0", "/c0/u0", "u0/v0", "/c0/u0", true},
        {"u0/v0", "/c0/u0", "u0/v", "/c0/u0", true},
        {"u0/v0", "/c0/u0", "u0/v0", "/c0/u", true},
        {"u0/v0", "/c0/u0", "u0/v1", "/c0/u0", false},
        {"u0/v0", "/c0/u0", "u0/v0", "/c0/u1", false},
        {"u0/v0", "/c0/u0", "u0/v00", "/c0/u0", false},
        {"u0/v0", "/c0/u0", "U0/V0", "/c0/u0", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesNamePrefix(*Volume(c.listedName, c.listedUnit), *Volume(c.newName, c.newUnit)),
                  c.match)
            << c.listedName << ' ' << c.listedUnit << " / " << c.newName << ' ' << c.newUnit;
    }
}

TEST(MergeVolumes, PairsByPrefixAndKeepsTheListedValues) {
    struct Read {
        const char* name;
        const char* unit;
        int32_t size;
    };
    // The unit name is not compared, so in the last case the two volumes called u0/v0 are told
    // apart by their sizes, 100 and 7.
    struct After {
        const char* name;
        int32_t size;
        int32_t miss;
    };
    struct Case {
        const char* what;
        std::vector<int32_t> listedMiss;  // of u0/v0 and u0/v1 on /c0/u0, sizes 100 and 200
        std::vector<Read> read;
        // A change is counted when a volume returns after a miss, is paired under a different
        // name, or is appended. Becoming missed does not count, nor does a different size: reading
        // 150 for the listed 100 gives 0 changes and leaves 100. With u0/v read twice, the first
        // takes u0/v0 and the second, finding that one claimed, takes u0/v1, which makes 2.
        int changes;
        std::vector<After> after;
    } cases[] = {
        {"nothing read", {0, 0}, {}, 0, {{"u0/v0", 100, 1}, {"u0/v1", 200, 1}}},
        {"both seen again", {0, 0}, {{"u0/v0", "/c0/u0", 150}, {"u0/v1", "/c0/u0", 250}}, 0,
         {{"u0/v0", 100, 0}, {"u0/v1", 200, 0}}},
        {"one back after a miss", {1, 0}, {{"u0/v0", "/c0/u0", 100}}, 1,
         {{"u0/v0", 100, 0}, {"u0/v1", 200, 1}}},
        {"prefix pairs and counts the other name", {0, 0}, {{"u0/v", "/c0/u0", 5}}, 1,
         {{"u0/v0", 100, 0}, {"u0/v1", 200, 1}}},
        {"prefix pairs the next unclaimed volume", {0, 0}, {{"u0/v", "/c0/u0", 5}, {"u0/v", "/c0/u0", 6}},
         2, {{"u0/v0", 100, 0}, {"u0/v1", 200, 0}}},
        {"new volume appended", {0, 0}, {{"u0/v2", "/c0/u0", 300}, {"u0/v0", "/c0/u0", 100}}, 1,
         {{"u0/v0", 100, 0}, {"u0/v1", 200, 1}, {"u0/v2", 300, 0}}},
        {"same name on another unit is another volume", {0, 0}, {{"u0/v0", "/c0/u1", 7}}, 1,
         {{"u0/v0", 100, 1}, {"u0/v1", 200, 1}, {"u0/v0", 7, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::shared_ptr<CTwVolume>> listed{Volume("u0/v0", "/c0/u0", 100, c.listedMiss[0]),
                                                       Volume("u0/v1", "/c0/u0", 200, c.listedMiss[1])};
        for (auto& v : listed)
            v->isNew = false;
        std::vector<std::shared_ptr<CTwVolume>> read;
        for (const auto& r : c.read)
            read.push_back(Volume(r.name, r.unit, r.size));

        EXPECT_EQ(CTwUnit::MergeVolumes(read, listed), c.changes);

        // A wrong length ends the test here, because the loop below uses the same index into both
        // lists.
        ASSERT_EQ(listed.size(), c.after.size());
        for (size_t i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(listed[i]->Name, c.after[i].name) << i;
            EXPECT_EQ(listed[i]->Size, c.after[i].size) << i;
            EXPECT_EQ(listed[i]->missCount, c.after[i].miss) << i;
            // This covers appended volumes too, so a volume that has just joined the list must
            // also come out with isNew false.
            EXPECT_FALSE(listed[i]->isNew) << i;
        }
    }
}

TEST(MergeControllerInventory, WorksOnTheToolControllers) {
    std::vector<std::shared_ptr<CController>> inventory;
    EXPECT_EQ(MergeControllerInventory({MakeTwController("/c0"), MakeTwController("/c1")}, inventory),
              2);
    // Holding the pointer lets the second merge prove that the listed object itself stays: the
    // fresh /c0 has an empty Model, which must not replace the one set here.
    auto first = inventory[0];
    first->Model = "9650SE-8LPML";
    // Missing /c1 raises its missCount to 1 but is not a change, so the result is 0 and the
    // controller stays listed.
    EXPECT_EQ(MergeControllerInventory({MakeTwController("/c0")}, inventory), 0);
    ASSERT_EQ(inventory.size(), 2u);
    EXPECT_EQ(inventory[0], first);
    EXPECT_EQ(first->Model, "9650SE-8LPML");
    EXPECT_EQ(first->missCount, 0);
    EXPECT_EQ(inventory[1]->missCount, 1);
}

}  // namespace
