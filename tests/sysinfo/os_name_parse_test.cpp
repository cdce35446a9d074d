// The release file's description and the word size of "uname -m".
#include <gtest/gtest.h>

#include "sysinfo/lsb_parse.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

TEST(LsbParse, ReleaseFiles) {
    // The scenario is a folder under lsb-release, and the name counts only when found is true.
    struct Case {
        const char* scenario;
        bool found;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"ubuntu-8.04", true, "Ubuntu 8.04.4 LTS"},
        {"ubuntu-12.04", true, "Ubuntu 12.04.5 LTS"},
        // unquoted, last line, no line feed: to the end of the text
        {"unquoted-last-line", true, "Debian GNU/Linux 12 (bookworm)"},
        // a quote on a later line belongs to another key
        {"unquoted-then-quoted", true, "Mandriva Linux 2011.0"},
        {"no-description", false, ""},
        {"unclosed-quote", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        std::string text = ReadFile(TestDataPath(std::string("lsb-release/") + c.scenario + "/lsb-release"));
        // Guards the rows that expect no description, which an unreadable fixture would satisfy
        // too.
        ASSERT_FALSE(text.empty());
        // The parser must leave its output alone when it returns false, and this start value shows
        // whether it did.
        std::string name = "untouched";
        EXPECT_EQ(ParseLsbDescription(text, name), c.found);
        EXPECT_EQ(name, c.found ? c.name : "untouched");
    }
}

// The text is a std::string because one row holds a NUL. Its length of 26 is 3 leading bytes, 20
// for the key with its equals sign and 3 for the quoted X.
TEST(LsbParse, ValueForms) {
    struct Case {
        const char* name;
        std::string text;
        bool found;
        const char* value;
    };
    // An empty value is still found: the result is true and the name becomes "". A quote that
    // never closes is different and gives false. With quotes, only the text between them counts,
    // so blanks before and a comment after are dropped.
    const std::vector<Case> cases = {
        {"empty text", "", false, ""},
        {"empty value before line feed", "DISTRIB_DESCRIPTION=\nX=1\n", true, ""},
        {"empty value at end", "DISTRIB_DESCRIPTION=", true, ""},
        {"empty quotes", "DISTRIB_DESCRIPTION=\"\"\n", true, ""},
        {"text around the quotes", "DISTRIB_DESCRIPTION= \"Mageia 5\" # comment\n", true, "Mageia 5"},
        {"first occurrence", "DISTRIB_DESCRIPTION=\"One\"\nDISTRIB_DESCRIPTION=\"Two\"\n", true, "One"},
        {"key inside binary", std::string("\x01\xff\0DISTRIB_DESCRIPTION=\"X\"", 26), true, "X"},
        {"quote not closed at end", "DISTRIB_DESCRIPTION=\"Ubuntu", false, ""},
        {"lower-case key", "distrib_description=\"Ubuntu\"\n", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = "untouched";
        EXPECT_EQ(ParseLsbDescription(c.text, name), c.found);
        // On success even an empty value must replace the start value, so "found but empty" cannot
        // pass for "not written".
        EXPECT_EQ(name, c.found ? c.value : "untouched");
    }
}

// Only the two 64-bit machine names give "64-bit" here. Other names, and empty output as well,
// count as 32-bit, and the line feed at the end makes no difference.
TEST(UnameParse, WordSize) {
    EXPECT_EQ(ArchitectureText("x86_64\n"), "64-bit");
    EXPECT_EQ(ArchitectureText("aarch64\n"), "64-bit");
    EXPECT_EQ(ArchitectureText("i686\n"), "32-bit");
    EXPECT_EQ(ArchitectureText("i386"), "32-bit");
    EXPECT_EQ(ArchitectureText(""), "32-bit");
}

}  // namespace
