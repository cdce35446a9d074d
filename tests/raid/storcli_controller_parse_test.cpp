// The readers of storcli's controller, enclosure and virtual-drive documents,
// over fixtures in storcli's JSON form.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "raid/storcli_controller_parse.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

// An empty text would let cases that expect a failed parse pass for the wrong reason, so it is
// reported here with the fixture's name. The check does not stop the calling test.
std::string Fixture(const std::string& name) {
    const std::string text = ReadFile(TestDataPath("storcli/" + name));
    EXPECT_FALSE(text.empty()) << name;
    return text;
}

TEST(StorcliOverview, ListsEveryControllerWithItsCounts) {
    std::vector<StorcliOverviewEntry> entries;
    ASSERT_TRUE(ParseStorcliOverview(Fixture("two-controllers/show_J.json"), entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].ctl, 0);
    EXPECT_EQ(entries[0].ports, 8);
    EXPECT_EQ(entries[0].pds, 5);
    EXPECT_EQ(entries[0].vds, 2);
    EXPECT_EQ(entries[1].ctl, 1);
    EXPECT_EQ(entries[1].ports, 4);
    EXPECT_EQ(entries[1].pds, 0);
    EXPECT_EQ(entries[1].vds, 0);
}

TEST(StorcliOverview, SkipsEntriesWithoutAControllerNumberAndValuesOfAnotherKind) {
    std::vector<StorcliOverviewEntry> entries;
    ASSERT_TRUE(ParseStorcliOverview(Fixture("wrong-types/show_J.json"), entries));
    // "0" (a string), -1, an array and an entry without "Ctl" give nothing.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].ctl, 3);
    // The controller number alone decides whether an entry is kept. A count of the wrong kind
    // costs just that count and is not converted: the string "8" does not become 8.
    EXPECT_EQ(entries[0].ports, std::nullopt);  // "8"
    EXPECT_EQ(entries[0].pds, std::nullopt);    // 4.0
    EXPECT_EQ(entries[0].vds, std::nullopt);    // null
    // Integers past 32 bits keep their low 32 bits.
    EXPECT_EQ(entries[1].ctl, 2);
    // For example, 4294967312, which is 2^32 + 16, keeps 16, and 4294967295 becomes -1. A negative
    // count can therefore come out of the parser as a value.
    EXPECT_EQ(entries[1].ports, 16);
    EXPECT_EQ(entries[1].pds, -1);
    EXPECT_EQ(entries[1].vds, std::nullopt);    // true
}

// A document is readable when it parses and its top level is an object whose "Controllers",
// spelled in that case, is an array. An empty array is readable and gives no entries, which keeps
// a machine without controllers apart from output that could not be read.
TEST(StorcliOverview, UnreadableDocumentsAndDocumentsWithoutControllers) {
    struct Case {
        std::string text;
        bool readable;
    } cases[] = {
        {Fixture("no-controllers/show_J.json"), true},
        {Fixture("binary/show_J.json"), false},
        {Fixture("two-controllers/show_J.json").substr(0, 700), false},
        {"", false},
        {"[]", false},
        {"\"Controllers\"", false},
        {R"({"Controllers":{"Response Data":{}}})", false},
        {R"({"controllers":[]})", false},
        {R"({"Controllers":[]})", true},
    };
    for (const Case& c : cases) {
        // One entry is there beforehand, so the empty result below also shows that a successful
        // parse drops what the vector held. After a failed parse its content is not checked.
        std::vector<StorcliOverviewEntry> entries(1);
        EXPECT_EQ(ParseStorcliOverview(c.text, entries), c.readable) << c.text.substr(0, 40);
        if (c.readable) {
            EXPECT_TRUE(entries.empty());
        }
    }
}

TEST(StorcliControllerShowAll, ReadsIdentityPoliciesDrivesAndSlots) {
    std::vector<StorcliControllerSection> sections;
    ASSERT_TRUE(ParseStorcliControllerShowAll(Fixture("degraded-rebuild/c0_show_all_J.json"), sections));
    ASSERT_EQ(sections.size(), 1u);
    const StorcliControllerSection& s = sections[0];
    EXPECT_EQ(s.model, "AVAGO MegaRAID SAS 9361-8i");
    EXPECT_EQ(s.serialNumber, "  SV71234567     ");  // trimmed by the controller
    EXPECT_EQ(s.driverVersion, "07.714.04.00-rc1");
    EXPECT_EQ(s.firmwareVersion, "4.680.00-8465");
    EXPECT_EQ(s.supportJbod, "Yes");
    EXPECT_EQ(s.autoRebuild, "On");
    EXPECT_EQ(s.spinupDelay, 12);
    EXPECT_EQ(s.vdNumbers, (std::vector<std::string>{"0", "1"}));
    EXPECT_TRUE(s.hasPdList);
    ASSERT_EQ(s.pdSlots.size(), 5u);
    // The comparison is by position, so order matters as well. Slot 3 occurs in enclosures 252 and
    // 253, so a slot number alone does not name a drive.
    const char* expected[][2] = {{"252", "0"}, {"252", "1"}, {"252", "3"}, {"252", "12"}, {"253", "3"}};
    for (size_t i = 0; i < s.pdSlots.size(); ++i) {
        EXPECT_EQ(s.pdSlots[i].enclosure, expected[i][0]) << i;
        EXPECT_EQ(s.pdSlots[i].slot, expected[i][1]) << i;
    }
}

TEST(StorcliControllerShowAll, ForeignConfigurationStillListsDrivesButNoSections) {
    // The failing command status is not looked at; the top-level identity
    // keys of this form are not the ones read.
    std::vector<StorcliControllerSection> sections;
    ASSERT_TRUE(ParseStorcliControllerShowAll(Fixture("foreign-config/c0_show_all_J.json"), sections));
    ASSERT_EQ(sections.size(), 1u);
    const StorcliControllerSection& s = sections[0];
    EXPECT_EQ(s.model, std::nullopt);
    EXPECT_EQ(s.serialNumber, std::nullopt);
    EXPECT_EQ(s.driverVersion, std::nullopt);
    EXPECT_EQ(s.vdNumbers, (std::vector<std::string>{"4"}));
    ASSERT_EQ(s.pdSlots.size(), 2u);
    EXPECT_EQ(s.pdSlots[1].enclosure, "35");
    EXPECT_EQ(s.pdSlots[1].slot, "13");
}

TEST(StorcliControllerShowAll, MissingKeysAndWrongKindsGiveNothing) {
    std::vector<StorcliControllerSection> sections;
    ASSERT_TRUE(ParseStorcliControllerShowAll(Fixture("missing-keys/c0_show_all_J.json"), sections));
    ASSERT_EQ(sections.size(), 1u) << "the element without Response Data is passed over";
    EXPECT_EQ(sections[0].model, std::nullopt);
    EXPECT_EQ(sections[0].serialNumber, std::nullopt);
    EXPECT_EQ(sections[0].driverVersion, std::nullopt);
    EXPECT_EQ(sections[0].firmwareVersion, std::nullopt);
    EXPECT_EQ(sections[0].supportJbod, std::nullopt);
    EXPECT_EQ(sections[0].autoRebuild, std::nullopt);
    EXPECT_EQ(sections[0].spinupDelay, std::nullopt);
    EXPECT_TRUE(sections[0].vdNumbers.empty());
    EXPECT_TRUE(sections[0].hasPdList) << "an empty PD LIST is still a PD LIST";
    EXPECT_TRUE(sections[0].pdSlots.empty());

    // The same vector is passed again; one section rather than two shows that the earlier result
    // is replaced, not added to.
    ASSERT_TRUE(ParseStorcliControllerShowAll(Fixture("wrong-types/c3_show_all_J.json"), sections));
    ASSERT_EQ(sections.size(), 1u) << "a number and a Response Data array are passed over";
    const StorcliControllerSection& s = sections[0];
    EXPECT_EQ(s.model, std::nullopt);
    EXPECT_EQ(s.driverVersion, std::nullopt);
    EXPECT_EQ(s.firmwareVersion, std::nullopt);
    EXPECT_EQ(s.supportJbod, std::nullopt);
    EXPECT_EQ(s.autoRebuild, std::nullopt);
    EXPECT_EQ(s.spinupDelay, std::nullopt);
    // The expressions are searched anywhere: "Cac0/7" holds 0/7.
    EXPECT_EQ(s.vdNumbers, (std::vector<std::string>{"7"}));
    ASSERT_EQ(s.pdSlots.size(), 1u);
    EXPECT_EQ(s.pdSlots[0].enclosure, "252");
    EXPECT_EQ(s.pdSlots[0].slot, "99999999999");

    EXPECT_FALSE(ParseStorcliControllerShowAll(Fixture("truncated/c0_show_all_J.json"), sections));
    EXPECT_FALSE(ParseStorcliControllerShowAll(Fixture("binary/show_J.json"), sections));
}

// A controllers element with a Properties list gives one number, the largest Slots among its
// enclosures that hold drives. In the first case 254 has the most slots, 24, but no drives, so 12
// from 253 wins over 8 from 252. An empty list, or a Slots that is missing, gives 0.
TEST(StorcliEnclosures, LargestSlotCountOfTheEnclosuresWithDrives) {
    struct Case {
        const char* name;
        std::string text;
        bool readable;
        // An element without Properties adds nothing, so positions here do not follow those of the
        // controllers elements: in the case with two numbers, 4 comes from the third element.
        std::vector<int32_t> largest;
    } cases[] = {
        {"252 with 4 drives in 8 slots, 253 with 1 in 12, 254 empty with 24",
         Fixture("degraded-rebuild/c0_eall_show_J.json"), true, {12}},
        {"empty Properties", Fixture("missing-keys/c0_eall_show_J.json"), true, {0}},
        {"Slots as a string counts as -1, PD as a string is passed over",
         Fixture("wrong-types/c3_eall_show_J.json"), true, {6}},
        {"only enclosures with a missing Slots",
         R"({"Controllers":[{"Response Data":{"Properties":[{"PD":3}]}}]})", true, {0}},
        {"two controllers elements", R"({"Controllers":[{"Response Data":{"Properties":[{"PD":4,"Slots":8},
            {"PD":0,"Slots":24}]}},{"Response Data":{}},{"Response Data":{"Properties":[{"PD":1,"Slots":4}]}}]})",
         true, {8, 4}},
        {"truncated", Fixture("degraded-rebuild/c0_eall_show_J.json").substr(0, 300), false, {}},
        {"binary", Fixture("binary/show_J.json"), false, {}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> largest;
        EXPECT_EQ(ParseStorcliEnclosures(c.text, largest), c.readable) << c.name;
        EXPECT_EQ(largest, c.largest) << c.name;
    }
}

// Two keys are looked up separately: the path names the array of rows, and the number selects the
// "VD1 Properties" object that holds the operation.
TEST(StorcliVdShowAll, ReadsTheRowsUnderThePathAndTheActiveOperation) {
    std::vector<StorcliVdSection> sections;
    ASSERT_TRUE(ParseStorcliVdShowAll(Fixture("degraded-rebuild/c0_v1_show_all_J.json"), "/c0/v1", "1", sections));
    ASSERT_EQ(sections.size(), 1u);
    ASSERT_EQ(sections[0].rows.size(), 1u);
    EXPECT_EQ(sections[0].rows[0].state, "Dgrd");
    EXPECT_EQ(sections[0].rows[0].type, "RAID5");
    EXPECT_EQ(sections[0].rows[0].size, "1.818 TB");
    EXPECT_EQ(sections[0].activeOperations, "Rebuild (15%)");

    // Another unit's path and number find neither the rows nor the properties.
    ASSERT_TRUE(ParseStorcliVdShowAll(Fixture("degraded-rebuild/c0_v1_show_all_J.json"), "/c0/v10", "10", sections));
    ASSERT_EQ(sections.size(), 1u);
    // The section exists although nothing in it was found, so a unit absent from a readable
    // document shows as empty rows, not as a failed parse.
    EXPECT_TRUE(sections[0].rows.empty());
    EXPECT_EQ(sections[0].activeOperations, std::nullopt);

    ASSERT_TRUE(ParseStorcliVdShowAll(R"({"Controllers":[{"Response Data":{"/c0/v1":[{"State":1,"TYPE":"RAID1"},
        "row",{"Size":"2 TB"}],"VD1 Properties":{"Active Operations":["None"]}}},{"Command Status":{}}]})",
                                      "/c0/v1", "1", sections));
    ASSERT_EQ(sections.size(), 1u);
    // The text "row" is passed over and leaves no gap, so the third array element becomes rows[1].
    // A value of the wrong kind, such as the number 1 for State, empties just its own field and
    // keeps the row.
    ASSERT_EQ(sections[0].rows.size(), 2u);
    EXPECT_EQ(sections[0].rows[0].state, std::nullopt);
    EXPECT_EQ(sections[0].rows[0].type, "RAID1");
    EXPECT_EQ(sections[0].rows[1].size, "2 TB");
    EXPECT_EQ(sections[0].activeOperations, std::nullopt);

    EXPECT_FALSE(ParseStorcliVdShowAll(Fixture("degraded-rebuild/c0_v1_show_all_J.json").substr(0, 400), "/c0/v1",
                                       "1", sections));
    EXPECT_FALSE(ParseStorcliVdShowAll(Fixture("binary/show_J.json"), "/c0/v1", "1", sections));
}

// The number is read in single precision, multiplied by 1000 for TB and cut to whole gigabytes:
// 1.818 becomes about 1.81799996, the product is 1817.99996, and cutting leaves 1817. A product
// rounded to single precision would already be 1818 before the cut. The range counts too, since
// 3000000 TB would be 3000000000, above the 32-bit limit of 2147483647.
TEST(StorcliVdSize, TerabytesAndGigabytesInWholeGigabytes) {
    struct Case {
        const char* text;
        bool read;
        int32_t size;
    } cases[] = {
        {"0.5 TB", true, 500},
        {"1.818 TB", true, 1817},  // single precision: 1.81799996
        {"1.5 tb", true, 1500},
        {"557.861 GB", true, 557},
        {"21.830 TB", true, 21829},  // 21.8299999
        {"3 TB  ", true, 3000},
        {"500 MB", false, 7},
        {"744.687 GiB", false, 7},  // GIB holds neither TB nor GB
        {"1.818", false, 7},
        {"", false, 7},
        {"TB", false, 7},
        {"1.0 TBX", true, 1000},  // the unit word is read up to three characters
        {"3000000 TB", false, 7},  // past 32 bits
        {"1e39 TB", false, 7},     // infinite in single precision
        {"nan GB", false, 7},
        {"-2 GB", true, -2},
    };
    for (const Case& c : cases) {
        // The 7 is a marker that must survive a failed read, which shows that the output is left
        // alone unless the function returns true.
        int32_t size = 7;
        EXPECT_EQ(ParseStorcliVdSizeGb(c.text, size), c.read) << c.text;
        EXPECT_EQ(size, c.size) << c.text;
    }
}

// The name is the text before the bracket and the progress is the number inside it, with or
// without a percent sign. The blank before the bracket stays, so "Rebuild (15%)" gives "Rebuild "
// and 15. Progress that is absent, not a number or past 32 bits becomes -1 without spoiling the
// match. In "(15%)" no name comes before the bracket, so the digits are taken as the name and the
// percent is -1.
TEST(StorcliActiveOperation, NameAndProgress) {
    struct Case {
        std::string text;
        bool matched;
        std::string name;
        int32_t percent;
    } cases[] = {
        {"None", true, "None", -1},
        {"Rebuild (15%)", true, "Rebuild ", 15},
        {"Check Consistency (100%)", true, "Check Consistency ", 100},
        {"Background Initialization (7)", true, "Background Initialization ", 7},
        {"Rebuild (99999999999%)", true, "Rebuild ", -1},
        {"Rebuild (abc%)", true, "Rebuild ", -1},
        {"--> Rebuild", true, " Rebuild", -1},
        {"", false, "kept", 42},
        {"(15%)", true, "15", -1},
        {"--", false, "kept", 42},
        {std::string("\x01\xff", 2), false, "kept", 42},
    };
    for (const Case& c : cases) {
        // Both markers must survive text that does not match. 42 differs from -1, which is what
        // matching text without readable progress writes.
        std::string name = "kept";
        int32_t percent = 42;
        EXPECT_EQ(ParseStorcliActiveOperation(c.text, name, percent), c.matched) << c.text;
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(percent, c.percent) << c.text;
    }
}

}  // namespace
