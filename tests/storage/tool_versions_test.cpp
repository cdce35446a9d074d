/*
 * Runs four version parsers over tables of captured and hand-made tool output; each returns the
 * version as text, or nullopt if the output does not fit. The parsers share one signature, so the
 * same helper runs their tables. Two further tests use the regex class directly, and the last one
 * sends the output of an installed smartctl through the command runner and the parser.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exec/command.h"
#include "storage/tool_versions.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

using Parser = std::optional<std::string> (*)(const std::string&);

// The text is a std::string because some cases hold NUL bytes, which would end a C string early.
struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> expected;
};

// An empty text yields no version, so an empty fixture would let the cases that expect nullopt
// pass for the wrong reason. The check turns that into a failure that names the path.
std::string Fixture(const std::string& relative) {
    std::string text = ReadFile(TestDataPath(relative));
    EXPECT_FALSE(text.empty()) << relative;
    return text;
}

void RunCases(Parser parse, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.text), c.expected) << c.name;
    }
}

// Bytes that are not text, with NUL bytes right after each parser's key text.
const char kBinaryBytes[] = "\x7f" "ELF\x01\x01\x01\x00\x00\x00\xff\xfe\x80: \x00\x01version \x00 Ver \x00 r\x00";
// The explicit length keeps the bytes after the first NUL, which a construction from the pointer
// alone would drop. The minus 1 leaves out the literal's own closing NUL.
const std::string kBinary(kBinaryBytes, sizeof kBinaryBytes - 1);

TEST(ToolVersions, Smartctl) {
    // The two numbers and the digits after the r are joined with dots, so even "1x2" with r3 comes
    // out as 1.2.3. A field has to stand between number and revision: "smartctl 7.3 r5338" has
    // none and gives nullopt.
    RunCases(ParseSmartctlVersion, {
        {"7.3 -V", Fixture("smartctl/version-7.3/V.txt"), "7.3.5338"},
        {"5.43 -V", Fixture("smartctl/version-5.43/V.txt"), "5.43.3573"},
        {"revision with r", "x 1.2 abc r3", "1.2.3"},
        {"revision without r", "x 1.2 abc 3", std::nullopt},
        {"no build field", "smartctl 7.3 r5338", std::nullopt},
        {"slash in the date field", "smartctl 7.4 2023/10/15 r5530 [x]", "7.4.5530"},
        {"dot and percent in the date field", "smartctl 6.1 a.b%c r10", "6.1.10"},
        {"underscore not in the date field", "smartctl 7.4 2023_10_15 r5530", std::nullopt},
        {"the dot between the numbers is any character", "x 1x2 abc r3", "1.2.3"},
        {"star before the number", "* 1.2 abc r3", "1.2.3"},
        {"digit before the number", "smartctl7 7.3 2022-02-28 r5338", std::nullopt},
        {"case-sensitive revision", "x 1.2 abc R3", std::nullopt},
        {"first matching line wins", "nothing here\nx 1.2 a r3\ny 4.5 b r6\n", "1.2.3"},
        {"no match across lines", "smartctl 7.3\n2022-02-28 r5338\n", std::nullopt},
        {"carriage return line end", "smartctl 7.3 2022-02-28 r5338\r\n", "7.3.5338"},
        {"numbers past 64 bits stay text", "x 123456789012345678901.0 a r99999999999999999999",
         "123456789012345678901.0.99999999999999999999"},
        {"empty", "", std::nullopt},
        {"truncated", Fixture("smartctl/version-truncated/V.txt"), std::nullopt},
        {"binary", Fixture("smartctl/version-binary/V.txt"), std::nullopt},
        {"binary 2", kBinary, std::nullopt},
        {"a storcli text", Fixture("storcli/version-1.23/v.txt"), std::nullopt},
    });
}

TEST(ToolVersions, Storcli) {
    // The version stays text and is not converted, so the leading zeros of 007.0709 survive. Ver
    // needs something before it on its line.
    RunCases(ParseStorcliVersion, {
        {"1.23 -v", Fixture("storcli/version-1.23/v.txt"), "1.23.02"},
        {"007.0709 -v", Fixture("storcli/version-007.0709/v.txt"), "007.0709.0000.0000"},
        {"Ver at the line start", "Ver 1.2", std::nullopt},
        {"Version is not Ver", "StorCli Version 1.2", std::nullopt},
        {"case-sensitive", "StorCli VER 1.2", std::nullopt},
        {"no number", "StorCli Ver x.y", std::nullopt},
        {"first matching line wins", "a Ver 1.1\nb Ver 2.2\n", "1.1"},
        {"a backslash is part of the set", "a Ver 1\\2 x", "1\\2"},
        {"carriage return line end", "  StorCli Ver 1.23.02\r\n", "1.23.02"},
        {"empty", "", std::nullopt},
        {"truncated", "     StorCli SAS Customization Utility Ve", std::nullopt},
        {"binary", kBinary, std::nullopt},
    });
}

TEST(ToolVersions, TwCli) {
    // Unlike Ver in the storcli parser, the word version may open a line.
    RunCases(ParseTwCliVersion, {
        {"help", Fixture("tw_cli/version-2.00.11/help.txt"), "2.00.11.022"},
        {"third line, first wins", "tw_cli\n\nversion 10.2\nversion 9.9\n", "10.2"},
        {"plain line", "tw_cli version 2.00.11.022", "2.00.11.022"},
        {"case-sensitive", "3ware CLI (Version 2.00.11.022)", std::nullopt},
        {"blank needed", "3ware CLI (version2.00)", std::nullopt},
        {"no number", "version x", std::nullopt},
        {"empty", "", std::nullopt},
        {"truncated", Fixture("tw_cli/version-truncated/help.txt"), std::nullopt},
        {"binary", kBinary, std::nullopt},
    });
}

TEST(ToolVersions, SelfTestTool) {
    // This parser takes the output as a whole: the result starts after the last colon and blank
    // that a character follows, and loses its trailing white space. In "a: b: " nothing follows
    // the second pair, so the first one counts and gives "b:". The length 11 in the NUL case is
    // nine characters, the NUL and one byte after it.
    RunCases(ParseSelfTestToolVersion, {
        {"one line", "tool: 2.1\n", "2.1"},
        {"-v", Fixture("zizavuduzo/version-1.4/v.txt"), "1.4.0"},
        {"after the last colon", "a: b: c\n", "c"},
        {"across lines, last colon wins", "version: 3.0\nbuilt on: host1\n", "host1"},
        {"the rest of the output up to its end", "version: 3.0\nbuilt 2024\n\n", "3.0\nbuilt 2024"},
        {"a final colon blank needs a character after it", "a: b: ", "b:"},
        {"only white space after the last colon", "a: b: \n", ""},
        {"no blank after the colon", "tool:2.1", std::nullopt},
        {"nothing after the colon", "tool: ", std::nullopt},
        {"empty", "", std::nullopt},
        {"stops at a NUL byte", std::string("tool: 2.1\0\xff", 11), "2.1"},
        {"binary", kBinary, std::nullopt},
    });
}

TEST(ToolVersions, PatternThatDoesNotCompileIsLoggedAndNeverMatches) {
    HostCapture host;
    // The bracket is never closed, so the pattern cannot compile. The object can still be used:
    // Match returns false and leaves the groups as they were.
    CExtendedRegex regex("([0-9");
    EXPECT_FALSE(regex.Valid());
    std::vector<std::string> groups{"kept"};
    EXPECT_FALSE(regex.Match("123", groups));
    EXPECT_EQ(groups, std::vector<std::string>{"kept"});
    // One entry in all, although the pattern was both compiled and matched against.
    ASSERT_EQ(host.Logs(75).size(), 1u);
    EXPECT_NE(host.Logs(75)[0].find("([0-9"), std::string::npos);
}

TEST(ToolVersions, GroupsOfAMatch) {
    // Group 0 is the whole match, which may start anywhere in the text, hence "ac" without the x.
    // The optional (b) takes no part but still fills its place with an empty string, which keeps c
    // at index 2.
    CExtendedRegex regex("a(b)?(c)");
    std::vector<std::string> groups;
    ASSERT_TRUE(regex.Match("xac", groups));
    EXPECT_EQ(groups, (std::vector<std::string>{"ac", "", "c"}));
}

// The machine's own smartctl, when it has one, through the parser.
TEST(ToolVersions, RealSmartctl) {
    if (FindInPath("smartctl").empty()) GTEST_SKIP() << "no smartctl on this machine";
    TempDir dir;
    CCommand command;
    std::string output;
    ASSERT_EQ(command.Run(output, "smartctl", "-V", nullptr), 0) << output;
    std::optional<std::string> version = ParseSmartctlVersion(output);
    ASSERT_TRUE(version.has_value()) << output;
    // Accepts 7.3 with any build number and nothing else, so the test holds for machines whose
    // smartctl is of that release.
    CExtendedRegex form("^7\\.3\\.[0-9]+$");
    std::vector<std::string> groups;
    EXPECT_TRUE(form.Match(*version, groups)) << *version;
}

}  // namespace
