// The smartctl parsers over fixtures in the tool's own forms.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/smartctl_parse.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

std::string Fixture(const std::string& relative) {
    return ReadFile(TestDataPath("smartctl/" + relative));
}

// A row as the test expects it: id, flags, value, worst, threshold, raw.
struct Row {
    int32_t id;
    uint32_t flags;
    int32_t value;
    int32_t worst;
    std::string threshold;
    uint64_t raw;
};

std::vector<Row> Rows(const SmartctlAttributeTable& table) {
    std::vector<Row> rows;
    for (const SmartctlAttributeRow& r : table.rows)
        rows.push_back({r.id, r.flags, r.value, r.worst, r.threshold, r.raw});
    return rows;
}

bool operator==(const Row& a, const Row& b) {
    return a.id == b.id && a.flags == b.flags && a.value == b.value && a.worst == b.worst &&
           a.threshold == b.threshold && a.raw == b.raw;
}

std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "{" << r.id << ", 0x" << std::hex << r.flags << std::dec << ", " << r.value << ", "
               << r.worst << ", '" << r.threshold << "', " << r.raw << "}";
}

}  // namespace

TEST(SmartctlParse, SplitLines) {
    EXPECT_EQ(SplitLines(""), std::vector<std::string>{});
    EXPECT_EQ(SplitLines("a\nb\n"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitLines("\n"), std::vector<std::string>{""});
}

TEST(SmartctlParse, ScanLines) {
    struct Case {
        const char* text;
        std::vector<std::string> devices;
    } cases[] = {
        {"/dev/sda -d sat # /dev/sda [SAT], ATA device\n/dev/sdb -d scsi # /dev/sdb, SCSI device\n",
         {"/dev/sda", "/dev/sdb"}},
        // A line of one character is skipped; one without a blank is the device.
        {"x\n/dev/sdc\n\n", {"/dev/sdc"}},
        {"/dev/twl0 -d 3ware,0 # /dev/twl0 [3ware_disk_000], ATA device", {"/dev/twl0"}},
        {"", {}},
        {"\n\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseSmartctlScan(c.text), c.devices) << c.text;

    EXPECT_EQ(ParseSmartctlScan(Fixture("plain-disks/scan.txt")),
              (std::vector<std::string>{"/dev/sda", "/dev/sdb", "/dev/sdc", "/dev/sdd", "/dev/sde", "/dev/sdf",
                                        "/dev/sdg", "/dev/sdh", "/dev/sdi"}));
}

TEST(SmartctlParse, IdentityForms) {
    using Opt = std::optional<std::string>;
    struct Case {
        const char* fixture;
        Opt model, serial, firmware, vendor;
        std::vector<std::string> products;
        int32_t available, enabled;
    } cases[] = {
        {"plain-disks/i_sda.txt", Opt("WDC WD2000FYYZ-01UL1B1"), Opt("WD-WCC1P0731552"), Opt("01.01K02"),
         std::nullopt, {}, 1, 1},
        // The serial number loses its blanks; the model keeps the text as is.
        {"plain-disks/i_sdb.txt", Opt("ST4000NM002A-2HZ101"), Opt("WJG1K7QX"), Opt("SN03"), std::nullopt, {}, 1, 0},
        {"plain-disks/i_sdc.txt", Opt("SATA SSD"), std::nullopt, Opt("SBFM61.3"), std::nullopt, {}, 1, 1},
        // SCSI form: the value starts at the 19th character, so the padding
        // stays; "Serial number" (small n) is the serial too, without blanks.
        {"plain-disks/i_sdd.txt", std::nullopt, Opt("Z1Z4K2QM0000C512A7BD"), std::nullopt, Opt("    SEAGATE"),
         {"    ST4000NM0023"}, 1, 1},
        {"plain-disks/i_sde.txt", std::nullopt, Opt("00e2d6910cb3f4a127805c2ed0b00506"), std::nullopt,
         Opt("    LSI"), {"    MR9361-8i"}, -1, -1},
        // "Unavailable" holds none of the tested words.
        {"plain-disks/i_sdf.txt", Opt("Flash Module 16G"), Opt("FM16G20230917A1"), Opt("P1021A"), std::nullopt,
         {}, -1, -1},
        {"plain-disks/i_sdg.txt", Opt("Hitachi HDS721010CLA332"), Opt("JP2940HZ1A2B3C"), Opt("JP4OA3MA"),
         std::nullopt, {}, 0, 1},
        {"plain-disks/i_sdh.txt", std::nullopt, Opt("beaf11"), std::nullopt, Opt("    IET"), {"    VIRTUAL-DISK"},
         -1, -1},
        {"plain-disks/i_sdi.txt", std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, -1, -1},
        {"empty/A.txt", std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, -1, -1},
    };
    for (const Case& c : cases) {
        SmartctlIdentity identity = ParseSmartctlIdentity(Fixture(c.fixture), -1, -1);
        EXPECT_EQ(identity.model, c.model) << c.fixture;
        EXPECT_EQ(identity.serial, c.serial) << c.fixture;
        EXPECT_EQ(identity.firmware, c.firmware) << c.fixture;
        EXPECT_EQ(identity.vendor, c.vendor) << c.fixture;
        EXPECT_EQ(identity.products, c.products) << c.fixture;
        EXPECT_EQ(identity.smartAvailable, c.available) << c.fixture;
        EXPECT_EQ(identity.smartEnabled, c.enabled) << c.fixture;
    }
}

TEST(SmartctlParse, IdentityLineRules) {
    // A line shorter than 19 characters gives an empty value.
    SmartctlIdentity shortLine = ParseSmartctlIdentity("Device Model: X\nSerial Number:\n", -1, -1);
    EXPECT_EQ(shortLine.model, std::string());
    EXPECT_EQ(shortLine.serial, std::string());

    // "Available" counts only while availability is unknown; the other
    // words count always, in the order of the lines.
    struct Case {
        const char* text;
        int32_t availableBefore, enabledBefore, available, enabled;
    } cases[] = {
        {"SMART support is: Available - device has SMART capability.\n", 0, -1, 0, -1},
        {"SMART support is: Available - device has SMART capability.\n", 1, -1, 1, -1},
        {"SMART support is: Available\nSMART support is: Ambiguous\n", -1, -1, 0, -1},
        {"SMART support is: Disabled\nSMART support is: Enabled\n", -1, -1, -1, 1},
        {"SMART support is: Enabled\nSMART support is: Disabled\n", -1, 1, -1, 0},
        // Case-sensitive: neither "available" nor "enabled" in lower case.
        {"SMART support is: available, enabled\n", -1, -1, -1, -1},
        // Only the "SMART support is:" lines count.
        {"Temperature Warning:  Enabled\n", -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SmartctlIdentity identity = ParseSmartctlIdentity(c.text, c.availableBefore, c.enabledBefore);
        EXPECT_EQ(identity.smartAvailable, c.available) << c.text;
        EXPECT_EQ(identity.smartEnabled, c.enabled) << c.text;
    }

    // The first matching text takes the line: a "Device Model" line that
    // also names a vendor is the model.
    SmartctlIdentity first = ParseSmartctlIdentity("Device Model:     Vendor Product X\n", -1, -1);
    EXPECT_EQ(first.model, std::string("Vendor Product X"));
    EXPECT_FALSE(first.vendor);
    EXPECT_TRUE(first.products.empty());

    SmartctlIdentity two = ParseSmartctlIdentity("Product:              A\nProduct:              B\n", -1, -1);
    EXPECT_EQ(IdentityProduct(two), "    B");
    EXPECT_EQ(IdentityProduct(ParseSmartctlIdentity("", -1, -1)), "");
}

TEST(SmartctlParse, EnableConfirmation) {
    EXPECT_TRUE(SmartctlConfirmsEnabled(Fixture("plain-disks/s_on_sdb.txt")));
    EXPECT_FALSE(SmartctlConfirmsEnabled(Fixture("enable-scsi/s_on.txt")));
    EXPECT_FALSE(SmartctlConfirmsEnabled(""));
    EXPECT_FALSE(SmartctlConfirmsEnabled("SMART Enabled"));
}

TEST(SmartctlParse, AttributeRows) {
    struct Case {
        const char* line;
        bool taken;
        Row row;
    } cases[] = {
        {"  9 Power_On_Hours          0x0032   099   099   000    Old_age   Always       -       123", true,
         {9, 0x32, 99, 99, "000", 123}},
        {"170 Unknown_Attribute       0x0003   100   100   ---    Pre-fail  Always       -       0", true,
         {170, 0x03, 100, 100, "---", 0}},
        {"190 Airflow_Temperature_Cel 0x0022   063   052   045    Old_age   Always       -       37 (Min/Max 34/38)",
         true, {190, 0x22, 63, 52, "045", 37}},
        {"  5 Reallocated_Sector_Ct   0x0033   005   005   010    Pre-fail  Always   FAILING_NOW 1890", true,
         {5, 0x33, 5, 5, "010", 1890}},
        // Blanks and tabs are white space alike.
        {"\t12 Power_Cycle_Count\t0x0032\t100\t100\t000\tOld_age\tAlways\t-\t85", true,
         {12, 0x32, 100, 100, "000", 85}},
        // A value of dashes, the smartctl -x flag letters, the header, a
        // missing raw column and an id of four digits do not scan.
        {"200 Multi_Zone_Error_Rate   0x0008   ---   ---   ---    Old_age   Offline      -       0", false, {}},
        {"  1 Raw_Read_Error_Rate     PO-R--   100   100   016    -    0", false, {}},
        {"ID# ATTRIBUTE_NAME          FLAG     VALUE WORST THRESH TYPE      UPDATED  WHEN_FAILED RAW_VALUE", false,
         {}},
        {"  9 Power_On_Hours          0x0032   099   099   000    Old_age   Always       -", false, {}},
        {"1000 Made_Up_Attribute      0x0032   100   100   000    Old_age   Always       -       7", false, {}},
        {"", false, {}},
        {"   ", false, {}},
        // -1 marks a field that cannot be used.
        {"  9 Power_On_Hours          0x0032   -1    094   000    Old_age   Always       -       47396", false, {}},
        {" -1 Power_On_Hours          0x0032   099   094   000    Old_age   Always       -       47396", false, {}},
        // A threshold of more than 7 characters shifts the columns.
        {"  7 Seek_Error_Rate         0x000b   100   100   12345678 Pre-fail  Always       -       0", false, {}},
    };
    for (const Case& c : cases) {
        SmartctlAttributeRow parsed;
        ASSERT_EQ(ParseSmartctlAttributeRow(c.line, parsed), c.taken) << c.line;
        if (c.taken) {
            EXPECT_EQ((Row{parsed.id, parsed.flags, parsed.value, parsed.worst, parsed.threshold, parsed.raw}), c.row)
                << c.line;
        }
    }
}

TEST(SmartctlParse, AttributeTables) {
    struct Case {
        const char* fixture;
        bool header;
        bool linesAfter;
        SmartctlTableEnd end;
        std::vector<Row> rows;
    } cases[] = {
        {"attribute-table/A.txt", true, true, SmartctlTableEnd::EndOfText,
         {{1, 0x2f, 200, 200, "051", 0},
          {3, 0x27, 172, 170, "021", 4366},
          {5, 0x33, 5, 5, "010", 1890},
          {9, 0x32, 99, 99, "000", 123},
          {10, 0x32, 100, 253, "000", 0},
          {170, 0x03, 100, 100, "---", 0},
          {190, 0x22, 63, 52, "045", 37},
          {194, 0x22, 113, 96, "000", 300},
          {199, 0x32, 200, 200, "000", 0},
          {241, 0x32, 99, 99, "000", 232349537446ull}}},
        // Blank lines of one space, older banner.
        {"old-version-5.43/A.txt", true, true, SmartctlTableEnd::EndOfText,
         {{5, 0x33, 99, 99, "010", 1}, {9, 0x32, 93, 93, "000", 33117}, {177, 0x13, 31, 31, "000", 1411}}},
        {"smart-disabled/A.txt", false, false, SmartctlTableEnd::Disabled, {}},
        {"smart-unavailable/A.txt", false, false, SmartctlTableEnd::Unavailable, {}},
        // Cut in the middle of a row: the complete rows count.
        {"truncated/A.txt", true, true, SmartctlTableEnd::EndOfText,
         {{1, 0x0b, 100, 100, "016", 0}, {3, 0x07, 130, 130, "024", 594}}},
        // Numbers past their types, 2^64-1, -1 and shifted columns are
        // skipped; 2^64-2 is still a raw value.
        {"huge-values/A.txt", true, true, SmartctlTableEnd::EndOfText,
         {{12, 0x32, 100, 100, "000", 18446744073709551614ull}}},
        // Bytes that are no text: a NUL is no blank, so it stays in the
        // name column; a row behind stray bytes does not scan.
        {"binary/A.txt", true, true, SmartctlTableEnd::EndOfText, {{9, 0x32, 99, 99, "000", 123}}},
        {"empty/A.txt", false, false, SmartctlTableEnd::EndOfText, {}},
        // Identity output has no table.
        {"plain-disks/i_sda.txt", false, false, SmartctlTableEnd::EndOfText, {}},
    };
    for (const Case& c : cases) {
        SmartctlAttributeTable table = ParseSmartctlAttributes(Fixture(c.fixture));
        EXPECT_EQ(table.headerSeen, c.header) << c.fixture;
        EXPECT_EQ(table.linesAfterHeader, c.linesAfter) << c.fixture;
        EXPECT_EQ(table.end, c.end) << c.fixture;
        EXPECT_EQ(Rows(table), c.rows) << c.fixture;
    }
}

TEST(SmartctlParse, TableEndsAnywhere) {
    const std::string header =
        "ID# ATTRIBUTE_NAME          FLAG     VALUE WORST THRESH TYPE      UPDATED  WHEN_FAILED RAW_VALUE\n";
    const std::string row =
        "  9 Power_On_Hours          0x0032   099   099   000    Old_age   Always       -       123\n";
    const std::string late =
        "  12 Power_Cycle_Count      0x0032   100   100   000    Old_age   Always       -       85\n";

    // Rows before the header do not count.
    SmartctlAttributeTable before = ParseSmartctlAttributes(row + header);
    EXPECT_TRUE(before.headerSeen);
    EXPECT_FALSE(before.linesAfterHeader);
    EXPECT_TRUE(before.rows.empty());

    // "SMART Disabled" after a row ends the reading: the row is kept, what
    // follows is not read.
    SmartctlAttributeTable disabled = ParseSmartctlAttributes(header + row + "SMART Disabled.\n" + late);
    EXPECT_EQ(disabled.end, SmartctlTableEnd::Disabled);
    EXPECT_TRUE(disabled.linesAfterHeader);
    EXPECT_EQ(Rows(disabled), (std::vector<Row>{{9, 0x32, 99, 99, "000", 123}}));

    // Right after the header: no line after it was read.
    SmartctlAttributeTable unavailable =
        ParseSmartctlAttributes(header + "SMART support is: Unavailable - device lacks SMART capability.\n" + row);
    EXPECT_EQ(unavailable.end, SmartctlTableEnd::Unavailable);
    EXPECT_FALSE(unavailable.linesAfterHeader);
    EXPECT_TRUE(unavailable.rows.empty());
}
