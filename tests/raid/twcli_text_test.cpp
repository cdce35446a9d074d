// The tw_cli text parsers, over fixtures in tw_cli's own forms.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "raid/twcli_text.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

std::string Fixture(const std::string& name) {
    return ReadFile(TestDataPath("tw_cli/" + name));
}

std::vector<std::pair<int32_t, std::string>> Ports(const TwControllerRecord& record) {
    std::vector<std::pair<int32_t, std::string>> ports;
    for (const TwPortRow& row : record.ports)
        ports.emplace_back(row.number, row.word);
    return ports;
}

using PortList = std::vector<std::pair<int32_t, std::string>>;

// A string literal with its NUL bytes (without the terminating one).
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

TEST(TwCliLines, KeyValueFirstWordAndSplit) {
    EXPECT_EQ(TwKeyValue("/c0 Model = 9650SE-4LPML"), "9650SE-4LPML");
    // Only the first "=" counts; the value runs to the end of the line.
    EXPECT_EQ(TwKeyValue("/c0/u0 name = a = b  "), "a = b  ");
    // The line ends at or right after the "=": empty value.
    EXPECT_EQ(TwKeyValue("/c0 Model ="), "");
    EXPECT_EQ(TwKeyValue("/c0 Model = "), "");
    EXPECT_EQ(TwKeyValue("/c0 Model"), "");
    EXPECT_EQ(TwFirstWord("2048 GB"), "2048");
    EXPECT_EQ(TwFirstWord("u0"), "u0");
    EXPECT_EQ(TwFirstWord(" c0"), "");
    EXPECT_EQ(SplitLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitLines("a\n"), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(SplitLines("").empty());
}

TEST(TwCliShow, ControllerIds) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> ids;
    };
    const std::vector<Case> cases = {
        // The enclosure table after the controllers adds nothing.
        {"two controllers", Fixture("two-controllers/show.txt"), {"c0", "c1"}},
        {"no controller", Fixture("no-controller/show.txt"), {}},
        {"empty", "", {}},
        {"no dashes", "No controller found.\nc0 9650SE\n", {}},
        // Blank lines inside the table do not end it; a line of blanks has
        // no id and gives no controller.
        {"blank lines", "Ctl Model\n-----\nc0 9650SE 4\n\n   \nc1 9750 8\n", {"c0", "c1"}},
        // An enclosure row ends the table even without its heading.
        {"enclosure row", "Ctl Model\n-----\n/c0/e0 8 4\nc1 9750 8\n", {}},
        // Cut in the middle of the second row.
        {"truncated", "Ctl Model\n-----\nc0 9650SE 4 4\nc1 97", {"c0", "c1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseTwShow(c.text), c.ids) << c.name;
}

TEST(TwCliShow, BinaryOutputDoesNotCrash) {
    std::string text = Bytes("\x7f" "ELF\x01\x00\x00\n\x00\x00---\xff\xfe\n\x00\x00\x00\n");
    text += std::string(5000, '\xff') + "\n";
    const std::vector<std::string> ids = ParseTwShow(text);
    // The NUL line has no id before its first blank.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], std::string("\x00\x00\x00", 3));
    EXPECT_EQ(ids[1].size(), 5000u);
}

TEST(TwCliControllerShowAll, OlderKeyNamesAndPlainPortTable) {
    const TwControllerRecord r = ParseTwControllerShowAll(Fixture("raid5-9650se/c0_show_all.txt"));
    EXPECT_EQ(r.DriverVersion, std::optional<std::string>("2.26.02.014"));
    EXPECT_EQ(r.Model, std::optional<std::string>("9650SE-12ML"));
    EXPECT_EQ(r.FirmwareVersion, std::optional<std::string>("FE9X 4.10.00.027"));
    EXPECT_EQ(r.SerialNumber, std::optional<std::string>("L326017A8190044"));
    EXPECT_EQ(r.NumPhys, std::optional<int32_t>(12));
    EXPECT_EQ(r.NumDrives, std::optional<int32_t>(6));
    EXPECT_EQ(r.JBODExportPolicy, std::optional<int32_t>(0));
    EXPECT_EQ(r.DiskSpinupPolicy, std::optional<int32_t>(1));
    EXPECT_EQ(r.SpinupStaggerTime, std::optional<int32_t>(2));
    EXPECT_EQ(r.AutoCarvingPolicy, std::optional<int32_t>(1));
    EXPECT_EQ(r.AutoCarvingSize, std::optional<int32_t>(1024));
    EXPECT_EQ(r.AutoRebuildPolicy, std::optional<int32_t>(0));
    EXPECT_EQ(r.unitWords, (std::vector<std::string>{"u0"}));
    EXPECT_TRUE(r.sawPortTable);
    EXPECT_EQ(Ports(r), (PortList{{0, "p0"}, {1, "p1"}, {2, "p2"}, {3, "p3"}, {4, "p4"},
                                  {5, "p5"}, {6, "p6"}, {7, "p7"}}));
}

TEST(TwCliControllerShowAll, NewKeyNamesAndPhyLayout) {
    const TwControllerRecord r =
        ParseTwControllerShowAll(Fixture("raid5-verifying-9750/c0_show_all.txt"));
    EXPECT_EQ(r.Model, std::optional<std::string>("9750-8i"));
    EXPECT_EQ(r.SerialNumber, std::optional<std::string>("SV20304815"));
    // "Controller Phys" and "Active Drives 5 of 127"; "Drives = 5 of 127" is
    // no key.
    EXPECT_EQ(r.NumPhys, std::optional<int32_t>(8));
    EXPECT_EQ(r.NumDrives, std::optional<int32_t>(5));
    EXPECT_EQ(r.JBODExportPolicy, std::nullopt);
    EXPECT_EQ(r.AutoCarvingPolicy, std::optional<int32_t>(0));
    EXPECT_EQ(r.AutoCarvingSize, std::optional<int32_t>(2048));
    EXPECT_EQ(r.AutoRebuildPolicy, std::optional<int32_t>(1));
    EXPECT_EQ(r.unitWords, (std::vector<std::string>{"u0", "u1"}));
    // The BBU table after the ports is not read.
    EXPECT_EQ(Ports(r), (PortList{{0, "p0"}, {1, "p1"}, {2, "p2"}, {3, "p3"}, {5, "p5"}}));
}

TEST(TwCliControllerShowAll, EnclosureSlots) {
    const TwControllerRecord r = ParseTwControllerShowAll(Fixture("two-enclosures/c1_show_all.txt"));
    EXPECT_EQ(Ports(r), (PortList{{3, "p8"}, {6, "p9"}, {1, "p10"}, {3, "p11"}, {12, "p12"}}));
    std::vector<int32_t> portNumbers;
    for (const TwPortRow& row : r.ports)
        portNumbers.push_back(row.portNumber);
    EXPECT_EQ(portNumbers, (std::vector<int32_t>{8, 9, 10, 11, 12}));
}

TEST(TwCliControllerShowAll, PortRowLayouts) {
    const std::string phyHeading = "VPort Status         Unit Size      Type  Phy Encl-Slot    Model\n";
    const std::string plainHeading = "Port   Status           Unit   Size        Blocks        Serial\n";
    struct Case {
        const char* name;
        std::string text;
        PortList ports;
    };
    const std::vector<Case> cases = {
        {"phy column", phyHeading + "p0    OK             u0   1.82 TB   SATA  0   -            WDC\n",
         {{0, "p0"}}},
        {"enclosure slot", phyHeading + "p8    OK             u0   1.82 TB   SATA  -   /c0/e0/slt5  WDC\n",
         {{5, "p8"}}},
        // A not-present port has neither: no word and -1.
        {"phy layout, no pattern", phyHeading + "p6    NOT-PRESENT    -    -         -     -   -            -\n",
         {{-1, ""}}},
        {"plain", plainHeading + "p3     OK               u0     465.76 GB   976773168     9QG0Z1XZ\n",
         {{3, "p3"}}},
        {"plain, not a port word", plainHeading + "xyz    OK               u0     465.76 GB\n",
         {{-1, "xyz"}}},
        {"port number past 32 bits", plainHeading + "p99999999999 OK          u0\n",
         {{-1, "p99999999999"}}},
        // Once seen, the phy layout stays for a later plain table (whose
        // block count then reads as the phy column); each heading starts the
        // port list again.
        {"second heading", phyHeading + "p0    OK             u0   1.82 TB   SATA  0   -   WDC\n\n" +
                               plainHeading + "p3     OK               u0     465.76 GB   976773168     9QG0Z1XZ\n",
         {{976773168, "p3"}}},
    };
    for (const Case& c : cases) {
        // A key line and the blank line that ends the key block first.
        const TwControllerRecord r = ParseTwControllerShowAll("/c0 Model = 9750-4i\n\n" + c.text);
        EXPECT_TRUE(r.sawPortTable) << c.name;
        EXPECT_EQ(Ports(r), c.ports) << c.name;
    }
}

TEST(TwCliControllerShowAll, BlocksAndMalformedOutput) {
    // Output that begins with a blank line has no key block.
    TwControllerRecord r = ParseTwControllerShowAll("\n/c0 Model = 9650SE\n/c0 Number of Ports = 4\n");
    EXPECT_EQ(r.Model, std::nullopt);
    EXPECT_EQ(r.NumPhys, std::nullopt);

    // Key lines without a value: empty text and 0.
    r = ParseTwControllerShowAll("/c0 Model =\n/c0 JBOD Export Policy =\n/c0 Controller Phys\n");
    EXPECT_EQ(r.Model, std::optional<std::string>(""));
    EXPECT_EQ(r.JBODExportPolicy, std::optional<int32_t>(0));
    EXPECT_EQ(r.NumPhys, std::optional<int32_t>(0));

    // Numbers past 32 bits give -1.
    r = ParseTwControllerShowAll("/c0 Number of Drives = 99999999999\n");
    EXPECT_EQ(r.NumDrives, std::optional<int32_t>(-1));

    // No unit or port table at all.
    r = ParseTwControllerShowAll("/c0 Model = 9650SE-4LPML\n");
    EXPECT_TRUE(r.unitWords.empty());
    EXPECT_FALSE(r.sawPortTable);

    // Cut in the middle of the port table: the rows read so far count.
    r = ParseTwControllerShowAll(Fixture("truncated/c0_show_all.txt"));
    EXPECT_EQ(r.Model, std::optional<std::string>("9650SE-4LPML"));
    EXPECT_EQ(r.unitWords, (std::vector<std::string>{"u0"}));
    EXPECT_EQ(Ports(r), (PortList{{0, "p0"}, {1, "p1"}}));

    // Bytes that are not text: nothing is read, nothing breaks.
    std::string binary = Bytes("\x00\x01\x02=\xff\xfe\n---\x00\nUnit\x00\x00\x00\x00\x00\x00\n");
    binary += std::string(20000, '\x80') + "\n" + Bytes("\x00Port Phy \x00\n") +
              std::string(20000, 'p') + "\n";
    r = ParseTwControllerShowAll(binary);
    EXPECT_EQ(r.Model, std::nullopt);
    ASSERT_EQ(r.unitWords.size(), 1u);
    EXPECT_EQ(r.unitWords[0].size(), 20000u);
    EXPECT_EQ(Ports(r), (PortList{{-1, ""}}));
}

TEST(TwCliUnitShowAll, UnitRows) {
    struct Case {
        const char* name;
        std::string text;
        std::string unitWord;
        std::optional<std::string> status;
        std::optional<std::string> type;
        std::optional<int32_t> size;
        int32_t percent;
    };
    const std::string heading =
        "Unit     UnitType  Status         %RCmpl  %V/I/M  Port  Stripe  Size(GB)\n"
        "------------------------------------------------------------------------\n";
    const std::vector<Case> cases = {
        {"ok", "/c0/u0 status = OK\n\n" + heading +
                   "u0       RAID-5    OK             -       -       -     256K    931.303   \n",
         "u0", "OK", "RAID-5", 931, -1},
        {"rebuild column", heading + "u0 RAID-5 REBUILDING 45% - - 256K 931.303 \n", "u0",
         "REBUILDING", "RAID-5", 931, 45},
        // The mark goes first; then the fifth column counts.
        {"verify column with mark", heading + "u0 RAID-5 VERIFYING - 12%(A) - 256K 931.303 \n",
         "u0", "VERIFYING", "RAID-5", 931, 12},
        {"initialising, mark (P)", heading + "u0 RAID-6 INITIALIZING - 3%(P) - 256K 931.303 \n",
         "u0", "INITIALIZING", "RAID-6", 931, 3},
        {"zero percent", heading + "u0 RAID-1 REBUILDING 0% - - - 465.651 \n", "u0",
         "REBUILDING", "RAID-1", 465, 0},
        {"single", heading + "u2 SINGLE OK - - - - 1862.63 \n", "u2", "OK", "SINGLE", 1862, -1},
        {"spare", heading + "u3 SPARE OK - - - - 1862.63 \n", "u3", "OK", "SPARE", 1862, -1},
        // The status column admits "*".
        {"status with star", heading + "u0 RAID-5 OK* - - - 256K 931.303 \n", "u0", "OK*",
         "RAID-5", 931, -1},
        // The key line's status stays when the table has no row for the unit.
        {"no own row", "/c0/u0 status = DEGRADED\n\n" + heading +
                           "u0-0 DISK OK - - p0 - 1862.63 \n",
         "u0", "DEGRADED", std::nullopt, std::nullopt, -1},
        // A row of another unit is not this unit's.
        {"other unit", heading + "u1 RAID-5 REBUILDING 45% - - 256K 931.303 \n", "u0",
         std::nullopt, std::nullopt, std::nullopt, -1},
        // Fewer than eight columns.
        {"short row", heading + "u0 RAID-5 OK \n", "u0", std::nullopt, std::nullopt,
         std::nullopt, -1},
        {"huge size", heading + "u0 RAID-5 OK - - - 256K 99999999999.5 \n", "u0", "OK",
         "RAID-5", -1, -1},
    };
    for (const Case& c : cases) {
        const TwUnitRecord r = ParseTwUnitShowAll(c.text, c.unitWord);
        EXPECT_EQ(r.Status, c.status) << c.name;
        EXPECT_EQ(r.Type, c.type) << c.name;
        EXPECT_EQ(r.Size, c.size) << c.name;
        EXPECT_EQ(r.Percent, c.percent) << c.name;
        EXPECT_TRUE(r.volumes.empty()) << c.name;
    }
}

TEST(TwCliUnitShowAll, KeyLinesOfARealUnit) {
    const TwUnitRecord r = ParseTwUnitShowAll(Fixture("raid5-ok/c0_u0_show_all.txt"), "u0");
    EXPECT_EQ(r.Status, std::optional<std::string>("OK"));
    EXPECT_EQ(r.RebuildLine,
              std::optional<std::string>("/c0/u0 is not rebuilding, its current state is OK"));
    EXPECT_EQ(r.VerifyLine,
              std::optional<std::string>("/c0/u0 is not verifying, its current state is OK"));
    EXPECT_EQ(r.InitLine, std::optional<std::string>("/c0/u0 is initialized."));
    EXPECT_EQ(r.NumVolumes, std::optional<int32_t>(1));
    EXPECT_EQ(r.SerialNumber, std::optional<std::string>("3QD0A2Z1X0000B12F4A0"));
    EXPECT_EQ(r.Type, std::optional<std::string>("RAID-5"));
    EXPECT_EQ(r.Size, std::optional<int32_t>(931));
    EXPECT_EQ(r.Percent, -1);
    ASSERT_EQ(r.volumes.size(), 1u);
    EXPECT_EQ(r.volumes[0].word, "u0/v0");
    EXPECT_EQ(r.volumes[0].size, 931);
}

TEST(TwCliUnitShowAll, VolumesAndSubUnits) {
    TwUnitRecord r = ParseTwUnitShowAll(Fixture("two-volumes/c0_u0_show_all.txt"), "u0");
    // The key line decides the volume count, whatever the table shows.
    EXPECT_EQ(r.NumVolumes, std::optional<int32_t>(2));
    ASSERT_EQ(r.volumes.size(), 2u);
    EXPECT_EQ(r.volumes[0].word, "u0/v0");
    EXPECT_EQ(r.volumes[0].size, 500);
    EXPECT_EQ(r.volumes[1].word, "u0/v1");
    EXPECT_EQ(r.volumes[1].size, 430);

    // The type "Volume" in any letter case.
    r = ParseTwUnitShowAll("Unit\nu0/v0 VOLUME - - - - - 12.0 \nu0/v1 Volumes - - - - - 1.0 \n", "u0");
    ASSERT_EQ(r.volumes.size(), 1u);
    EXPECT_EQ(r.volumes[0].word, "u0/v0");

    // RAID-10: the mirrored pairs do not overwrite the unit's own type and
    // size; their progress counts only when the unit's row has none.
    r = ParseTwUnitShowAll(Fixture("raid10-rebuilding/c0_u0_show_all.txt"), "u0");
    EXPECT_EQ(r.Type, std::optional<std::string>("RAID-10"));
    EXPECT_EQ(r.Status, std::optional<std::string>("REBUILDING"));
    EXPECT_EQ(r.Size, std::optional<int32_t>(1862));
    EXPECT_EQ(r.Percent, 30);
    r = ParseTwUnitShowAll("Unit\nu0 RAID-10 REBUILDING - - - 64K 1862.61 \n"
                           "u0-1 RAID-1 REBUILDING 70% - - - - \n",
                           "u0");
    EXPECT_EQ(r.Status, std::optional<std::string>("REBUILDING"));
    EXPECT_EQ(r.Percent, 70);
}

TEST(TwCliUnitShowAll, MalformedOutput) {
    // Cut in the middle of the key block.
    TwUnitRecord r = ParseTwUnitShowAll(Fixture("truncated/c0_u0_show_all.txt"), "u0");
    EXPECT_EQ(r.Status, std::optional<std::string>("DEGRADED"));
    EXPECT_EQ(r.NumVolumes, std::optional<int32_t>(1));
    EXPECT_EQ(r.SerialNumber, std::nullopt);
    EXPECT_EQ(r.Type, std::nullopt);

    // Key lines without values.
    r = ParseTwUnitShowAll("/c0/u0 status = \n/c0/u0 volume(s) = \n/c0/u0 serial number = ", "u0");
    EXPECT_EQ(r.Status, std::optional<std::string>(""));
    EXPECT_EQ(r.NumVolumes, std::optional<int32_t>(0));
    EXPECT_EQ(r.SerialNumber, std::optional<std::string>(""));

    // Key lines after the first blank line are not read.
    r = ParseTwUnitShowAll("\n/c0/u0 status = OK\n", "u0");
    EXPECT_EQ(r.Status, std::nullopt);

    // Binary and very long lines.
    std::string binary = Bytes("\x00\xff status = \x01\x02\n\nUnit\n\x00\x00\x00 RAID \x00\n");
    binary += std::string(30000, 'A') + " RAID-5 \n";
    std::string longRow;
    for (int i = 0; i < 2000; ++i)
        longRow += "u0 RAID-5 ";
    binary += longRow + "\n";
    r = ParseTwUnitShowAll(binary, "u0");
    // The repeated row reads as its first eight words.
    EXPECT_EQ(r.Status, std::optional<std::string>("u0"));
    EXPECT_EQ(r.Type, std::optional<std::string>("RAID-5"));
    EXPECT_EQ(r.Size, std::optional<int32_t>(0));
    EXPECT_EQ(r.Percent, -1);
}

}  // namespace
