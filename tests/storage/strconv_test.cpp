#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "exec/clock.h"
#include "storage/strconv.h"

namespace {

struct LongCase {
    const char* text;
    int base;
    int32_t expected;
};

// The expected values hold on the 32-bit build (long of 32 bits) and on
// x86-64 (long of 64 bits) alike.
const LongCase kLongCases[] = {
    // no digits
    {"", 10, 0},
    {"---", 10, 0},
    {"N/A", 10, 0},
    {"   ", 10, 0},
    {"-", 10, 0},
    {"+", 10, 0},
    {"x12", 10, 0},
    // leading blanks, signs, trailing text
    {"42", 10, 42},
    {"  \t42", 10, 42},
    {"\n 7 GB", 10, 7},
    {"+17", 10, 17},
    {"-17", 10, -17},
    {"931.303", 10, 931},
    {"100%", 10, 100},
    {"007", 10, 7},
    {"- 5", 10, 0},
    // the signed 32-bit limits and just beyond them
    {"2147483647", 10, 2147483647},
    {"-2147483648", 10, INT32_MIN},
    {"2147483648", 10, -1},
    {"-2147483649", 10, -1},
    {"4294967295", 10, -1},
    {"4294967296", 10, -1},
    {"9223372036854775807", 10, -1},
    {"99999999999999999999999", 10, -1},
    {"-99999999999999999999999", 10, -1},
    // other bases
    {"ff", 16, 255},
    {"FF", 16, 255},
    {"0x1A", 16, 26},
    {"7fffffff", 16, 2147483647},
    {"80000000", 16, -1},
    {"FFFFFFFF", 16, -1},
    {"g1", 16, 0},
    {"0x1A", 0, 26},
    {"017", 0, 15},
    {"17", 8, 15},
    {"19", 8, 1},
    {"101", 2, 5},
    {"z", 36, 35},
    // a base strtol refuses gives no number
    {"12", 1, 0},
    {"12", 37, 0},
};

TEST(StrToLong, ConvertsTheLeadingNumberWithin32Bits) {
    for (const auto& c : kLongCases) {
        EXPECT_EQ(StrToLong(c.text, c.base), c.expected) << '"' << c.text << "\" base " << c.base;
        EXPECT_EQ(StrToLong(std::string(c.text), c.base), c.expected) << '"' << c.text << '"';
    }
}

TEST(StrToLong, NullTextAndDefaultBase) {
    EXPECT_EQ(StrToLong(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(StrToLong("0x10"), 0);  // base 10 by default: stops at the x
    EXPECT_EQ(StrToLong("010"), 10);
}

TEST(StrToLong, LeavesTheCallersErrnoAlone) {
    errno = EINTR;
    EXPECT_EQ(StrToLong("99999999999", 10), -1);
    EXPECT_EQ(errno, EINTR);
    errno = 0;
    EXPECT_EQ(StrToLong("5", 10), 5);
    EXPECT_EQ(errno, 0);
}

struct DoubleCase {
    const char* text;
    double expected;
};

const DoubleCase kDoubleCases[] = {
    {"6.0", 6.0},
    {"1.5 Gbps", 1.5},
    {"  3.0", 3.0},
    {"-2.25x", -2.25},
    {"+12", 12.0},
    {"465.76 GB", 465.76},
    {"1e3", 1000.0},
    {"", 0.0},
    {"N/A", 0.0},
    {"---", 0.0},
    {".", 0.0},
    {"1e400", -1.0},
    {"-1e400", -1.0},
    {"1e-400", 0.0},  // underflow is no overflow: the value is simply tiny
};

TEST(StrToDouble, ConvertsTheLeadingNumber) {
    for (const auto& c : kDoubleCases) {
        EXPECT_DOUBLE_EQ(StrToDouble(c.text), c.expected) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(StrToDouble(std::string(c.text)), c.expected) << '"' << c.text << '"';
    }
    EXPECT_DOUBLE_EQ(StrToDouble(static_cast<const char*>(nullptr)), 0.0);
}

TEST(Now, FollowsTheModulesWallClock) {
    const int64_t saved = GetWallClockOffset();
    SetWallClockOffset(0);
    const int32_t before = Now();
    SetWallClockOffset(86400);
    const int32_t later = Now();
    SetWallClockOffset(saved);
    // A day ahead, give or take the second that may tick between the reads.
    EXPECT_GE(later - before, 86400);
    EXPECT_LE(later - before, 86401);
    EXPECT_GT(before, 1500000000);  // after 2017: seconds since 1970, not ms
}

TEST(TrimWhiteSpace, RemovesBlanksAtBothEnds) {
    EXPECT_EQ(TrimWhiteSpace("  WD-123 \t\r\n"), "WD-123");
    EXPECT_EQ(TrimWhiteSpace("A B"), "A B");
    EXPECT_EQ(TrimWhiteSpace(" \t "), "");
    EXPECT_EQ(TrimWhiteSpace(""), "");
}

}  // namespace
