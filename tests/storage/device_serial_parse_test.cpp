// The serial-number readers of udisks and sdparm output.
#include <string>

#include <gtest/gtest.h>

#include "storage/device_serial_parse.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

// Both tests below share this row type. The text is a std::string, not a C string, so a case can
// carry zero bytes, and serial is compared in every row, also where found is false.
struct SerialCase {
    const char* what;
    std::string text;
    bool found;
    std::string serial;
};

std::string Fixture(const char* relative) {
    return ReadFile(TestDataPath(relative));
}

}  // namespace

TEST(UdisksSerial, Cases) {
    // A blank serial still counts as found, with an empty result, while output without the label
    // is not found. The binary row passes its length because a zero byte would end the literal
    // early: 8 bytes of label and blank plus 4 more make 12.
    const SerialCase cases[] = {
        {"drive of a RAID unit", Fixture("udisks/raid-unit/show_info_sdd.txt"), true, "9QJ2B7HK5C1D0A38"},
        {"blank serial line", Fixture("udisks/no-serial/show_info.txt"), true, ""},
        {"cut inside the serial", Fixture("udisks/truncated/show_info.txt"), true, "9QJ2"},
        {"only the first serial line counts", "  serial: AAA1\n  serial: BBB2\n", true, "AAA1"},
        {"trailing blanks are kept", "    serial:   W1X2  \n", true, "W1X2  "},
        {"label is case-sensitive", "    Serial:  W1X2\n", false, ""},
        {"empty output", "", false, ""},
        {"garbage", "Error: no such device\n\x1b[0m%s%n\n", false, ""},
        {"binary after the label", std::string("serial: \x01\0\xff\n", 12), true, std::string("\x01\0\xff", 3)},
    };
    for (const SerialCase& c : cases) {
        // The variable starts filled, so the rows that expect an empty serial prove that the
        // parser empties its output even when it returns false.
        std::string serial = "stale";
        EXPECT_EQ(ParseUdisksSerial(c.text, serial), c.found) << c.what;
        EXPECT_EQ(serial, c.serial) << c.what;
    }
}

TEST(SdparmSerial, Cases) {
    // The serial is taken from the line after the page header, with its indent removed. An empty
    // line there ends the search with an empty serial, so the Z8A1 that follows it is not picked
    // up.
    const SerialCase cases[] = {
        {"quiet page", Fixture("sdparm/raid-unit/page_sn_sdd.txt"), true, "9QJ2B7HK5C1D0A38E4F2"},
        {"header only", Fixture("sdparm/truncated/page_sn.txt"), false, ""},
        {"device line first",
         "    /dev/sdd: AMCC      9650SE-4LPML DIS  4.10\nUnit serial number VPD page:\n  Z8A1\n", true, "Z8A1"},
        {"repeated page header is skipped", "Unit serial number VPD page:\nUnit serial number VPD page:\n  Z8A1\n",
         true, "Z8A1"},
        {"no line feed at the end", "Unit serial number VPD page:\n  Z8A1", true, "Z8A1"},
        {"empty line after the header", "Unit serial number VPD page:\n\n  Z8A1\n", true, ""},
        {"serial before the header is not taken", "  Z8A1\n", false, ""},
        {"empty output", "", false, ""},
        {"failure text", "sdparm: no such page\n", false, ""},
        {"binary", std::string("\0\xfe\x80\n\x7f", 5), false, ""},
    };
    for (const SerialCase& c : cases) {
        std::string serial = "stale";
        EXPECT_EQ(ParseSdparmSerial(c.text, serial), c.found) << c.what;
        EXPECT_EQ(serial, c.serial) << c.what;
    }
}
