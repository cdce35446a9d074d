// The parser of "tw_cli /cN/pM show all": key lines, the three scanned
// numbers, the end at the SMART dump, and malformed output.
#include <cctype>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "storage/tw_drive_parse.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

// The fields that were found, in a fixed order: "status=OK capacity=465".
std::string Describe(const TwDriveDetails& d) {
    // A field that was not found adds nothing, so a row's expected text also checks which fields
    // must stay unset. The order here is the order the expected strings must use.
    std::string text;
    auto add = [&text](const char* key, const std::string& value) {
        if (!text.empty()) text += ' ';
        text += key;
        text += '=';
        text += value;
    };
    // The brackets make padding and empty values visible: "status=[]" is a status that was found
    // but empty, while no "status" at all means it was never set.
    if (d.status) add("status", "[" + *d.status + "]");
    if (d.model) add("model", "[" + *d.model + "]");
    if (d.firmware) add("firmware", "[" + *d.firmware + "]");
    if (d.serial) add("serial", "[" + *d.serial + "]");
    if (d.unit) add("unit", "[" + *d.unit + "]");
    if (d.speed) add("speed", std::to_string(*d.speed));
    if (d.capacity) add("capacity", std::to_string(*d.capacity));
    if (d.linkSpeed) {
        char number[32];
        // %g drops trailing zeros, so 3.0 prints as "3" and 1.5 would print as "1.5".
        std::snprintf(number, sizeof number, "%g", *d.linkSpeed);
        add("link", number);
    }
    return text;
}

// One parser input and the Describe text it must give. An empty expected text means that no field
// may be set. The name also becomes part of the test's name.
struct LineCase {
    const char* name;
    const char* text;
    const char* expected;
};

// Capacities come out in whole units of 1024^3 bytes, cut and not rounded. With a block count,
// 3904920000 * 512 / 1024^3 = 1862.01 gives 1862, where 1.818 * 1024 = 1861.6 would give 1861;
// without one, 2.73 * 1024 = 2795.5 gives 2795. N/A reads as 0 and a number that does not fit as
// -1, which keeps both apart from a field that is missing. In "missing values", "Status = " with
// its trailing blank yields an empty string, while "Model =" without one sets nothing.
const LineCase kLineCases[] = {
    {"status", "/c0/p0 Status = OK\n", "status=[OK]"},
    {"model", "/c0/p0 Model = WDC WD5000AAKS\n", "model=[WDC WD5000AAKS]"},
    {"firmware", "/c0/p0 Firmware Version = 01.03B01\n", "firmware=[01.03B01]"},
    {"unit", "/c0/p0 Belongs to Unit = u0\n", "unit=[u0]"},
    {"serial trimmed", "/c0/p0 Serial =   WD-WMAYP0981234    \n", "serial=[WD-WMAYP0981234]"},
    {"model keeps its padding", "/c0/p8 Model = SEAGATE ST3146855SS \n", "model=[SEAGATE ST3146855SS ]"},
    {"identify status is no status", "/c0/p0 Identify Status = N/A\n", ""},
    {"spindle speed", "/c0/p0 Spindle Speed = 7200 RPM\n", "speed=7200"},
    {"spindle speed N/A", "/c0/p0 Spindle Speed = N/A\n", "speed=0"},
    {"capacity GB", "/c0/p0 Capacity = 465.76 GB (976773168 Blocks)\n", "capacity=465"},
    {"capacity TB from blocks", "/c0/p1 Capacity = 1.818 TB (3904920000 Blocks)\n", "capacity=1862"},
    {"capacity TB without blocks", "/c0/p1 Capacity = 2.73 TB\n", "capacity=2795"},
    {"capacity N/A", "/c0/p6 Capacity = N/A\n", "capacity=0"},
    {"capacity past 32 bits", "/c0/p0 Capacity = 99999999999 GB\n", "capacity=-1"},
    {"capacity TB past 32 bits", "/c0/p0 Capacity = 9999999.5 TB\n", "capacity=-1"},
    {"block count past 64 bits", "/c0/p0 Capacity = 1.00 TB (999999999999999999999 Blocks)\n",
     "capacity=-1"},
    {"link speeds supported", "/c0/p0 Link Speed Supported = 1.5 Gbps and 3.0 Gbps\n", ""},
    {"link speed", "/c0/p0 Link Speed = 3.0 Gbps\n", "link=3"},
    {"link speed 6", "/c0/p1 Link Speed = 6.0 Gbps\n", "link=6"},
    {"link speed out of range", "/c0/p0 Link Speed = 1e999 Gbps\n", "link=-1"},
    {"scan needs the drive path", "Capacity = 465.76 GB\n", ""},
    {"missing values",
     "/c0/p0 Status = \n/c0/p0 Belongs to Unit = \n/c0/p0 Link Speed = \n/c0/p0 Model =\n",
     "status=[] unit=[]"},
    {"line of 9 characters", "Model = X\n", ""},
    {"line of 10 characters", "Model = XY\n", "model=[XY]"},
    {"dashes", "--- /c0/p0 Status = OK\n", ""},
    {"later line wins", "/c0/p0 Status = INITIALIZING\n/c0/p0 Status = OK\n", "status=[OK]"},
    {"nothing after the SMART dump",
     "/c0/p0 Status = OK\n/c0/p0 Drive SMART Data:\n/c0/p0 Model = WDC WD5000AAKS\n", "status=[OK]"},
    {"last line without line feed", "/c0/p0 Status = OK", "status=[OK]"},
    {"empty", "", ""},
};

// Holds no state; it only ties the table's row type to the test below.
class TwDriveLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(TwDriveLines, Reads) {
    // The text is a C string and ends at its first NUL, so a value with a NUL inside cannot be a
    // row of the table. BinaryValueDoesNotEndTheText covers that with an explicit length.
    EXPECT_EQ(Describe(ParseTwDriveDetails(GetParam().text)), GetParam().expected);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique.
// "capacity N/A" becomes "capacity_N_A", so two rows must not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Cases, TwDriveLines, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// A whole tool output, named by its path under the test data folder, and the Describe text
// expected from it.
struct FixtureCase {
    const char* fixture;
    const char* expected;
};

// A drive that is not present still prints its lines, so its numbers are found and are 0. In the
// truncated output the lines after the cut never came, so unit, speed and link are left out
// altogether.
const FixtureCase kFixtures[] = {
    {"tw_cli/drive-sata-9650/c0_p0_show_all.txt",
     "status=[OK] model=[WDC WD5000AAKS-00V1A0] firmware=[05.01D05] serial=[WD-WCAWF3318826] "
     "unit=[u0] speed=7200 capacity=465 link=3"},
    {"tw_cli/drive-sas-2tb/c0_p1_show_all.txt",
     "status=[OK] model=[SEAGATE ST2000NM0023] firmware=[A001] serial=[Z1X0PQ4R0000C3147GHT] "
     "unit=[u0] speed=7200 capacity=1862 link=6"},
    {"tw_cli/drive-ssd-spare/c0_p10_show_all.txt",
     "status=[OK] model=[OCZ-AGILITY3] firmware=[2.22] serial=[OCZ-7T1M54Q0VX2H6K81] "
     "unit=[u1] speed=0 capacity=55 link=3"},
    {"tw_cli/drive-not-present/c0_p6_show_all.txt",
     "status=[NOT-PRESENT] model=[N/A] firmware=[N/A] serial=[N/A] unit=[N/A] speed=0 "
     "capacity=0 link=0"},
    // Cut in the middle of the capacity line.
    {"tw_cli/drive-truncated/c0_p2_show_all.txt",
     "status=[DEVICE-ERROR] model=[ST31000528AS] firmware=[CC38] serial=[9VP4JK1M] capacity=931"},
    {"tw_cli/drive-binary/c0_p0_show_all.txt", ""},
    // What tw_cli prints for a port it does not know.
    {"tw_cli/drive-failing/c0_p9_show_all.txt", ""},
};

TEST(TwDriveFixtures, Read) {
    for (const FixtureCase& c : kFixtures) {
        const std::string text = ReadFile(TestDataPath(c.fixture));
        // ReadFile returns an empty text for a missing file, and the rows that expect "" would
        // then pass without testing anything. The assertion ends the whole test, so later rows are
        // not checked after it fails.
        ASSERT_FALSE(text.empty()) << c.fixture;
        EXPECT_EQ(Describe(ParseTwDriveDetails(text)), c.expected) << c.fixture;
    }
}

// The length of 40 is 21 bytes for the model line plus 19 for the status line, each with its line
// feed. It must be changed along with the text, since without it the string would end at the NUL.
TEST(TwDriveFixtures, BinaryValueDoesNotEndTheText) {
    // A NUL inside a value stays in it; the lines after are still read.
    const std::string text("/c0/p0 Model = AB\0CD\n/c0/p0 Status = OK\n", 40);
    const TwDriveDetails details = ParseTwDriveDetails(text);
    // Must be an ASSERT: the next line dereferences the optional.
    ASSERT_TRUE(details.model);
    EXPECT_EQ(*details.model, std::string("AB\0CD", 5));
    // Describe puts the status first, so these 11 characters are the whole status entry and the
    // model with its NUL stays out of the comparison.
    EXPECT_EQ(Describe(details).substr(0, 11), "status=[OK]");
}

TEST(TwDriveUnitPath, Joins) {
    EXPECT_EQ(TwDriveUnitPath("/c0", "u0"), "/c0/u0");
    EXPECT_EQ(TwDriveUnitPath("/c1", "u12"), "/c1/u12");
    // N/A, with or without blanks around it, means no unit and gives an empty path. An empty unit
    // name is not treated that way: it is joined like any other and leaves the trailing slash.
    EXPECT_EQ(TwDriveUnitPath("/c0", "N/A"), "");
    EXPECT_EQ(TwDriveUnitPath("/c0", " N/A "), "");
    EXPECT_EQ(TwDriveUnitPath("/c0", ""), "/c0/");
}

}  // namespace
