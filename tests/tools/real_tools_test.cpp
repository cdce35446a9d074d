// The real tools that the module runs on every machine: each is run once
// through the command runner, to show that it is there and prints the form
// the parsers read.  A missing tool is skipped; nothing that varies between
// machines is checked.

#include <string>
#include <vector>

#include <regex.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "exec/command.h"

namespace {

// POSIX extended match anywhere in the text; the groups from 1 on.
bool Match(const std::string& pattern, const std::string& text, std::vector<std::string>* groups = nullptr) {
    regex_t re;
    if (regcomp(&re, pattern.c_str(), REG_EXTENDED) != 0) {
        ADD_FAILURE() << "bad pattern " << pattern;
        return false;
    }
    regmatch_t match[10];
    bool found = regexec(&re, text.c_str(), 10, match, 0) == 0;
    if (found && groups) {
        groups->clear();
        for (size_t i = 1; i <= re.re_nsub && i < 10; ++i) {
            groups->push_back(match[i].rm_so < 0 ? std::string()
                                                 : text.substr(match[i].rm_so, match[i].rm_eo - match[i].rm_so));
        }
    }
    regfree(&re);
    return found;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

struct ToolResult {
    int code = -1;
    std::string out;
    int ExitCode() const { return code; }
};

// Runs a tool through the module's own runner (found in the working directory
// or on PATH, standard output and error merged); skips when it is missing.
#define RUN_TOOL_OR_SKIP(result, tool, ...)                                  \
    if (FindInPath(#tool).empty()) GTEST_SKIP() << #tool " is not installed"; \
    ToolResult result;                                                       \
    result.code = CCommand().RunArgs(result.out, #tool, {__VA_ARGS__})

TEST(RealToolsTest, SmartctlVersionLineGivesMajorMinorRevision) {
    RUN_TOOL_OR_SKIP(result, smartctl, "-V");
    ASSERT_EQ(result.ExitCode(), 0) << result.out;
    std::vector<std::string> lines = Lines(result.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("smartctl ", 0), 0u) << lines[0];
    // The module's version pattern finds major, minor and revision in it.
    std::vector<std::string> groups;
    bool found = false;
    for (const std::string& line : lines) {
        if (Match("[A-Za-z *] ([0-9]+).([0-9]+) [A-Za-z0-9[./.].%-]+ r([0-9]+)", line, &groups)) {
            found = true;
            break;
        }
    }
    ASSERT_TRUE(found) << result.out;
    ASSERT_EQ(groups.size(), 3u);
    for (const std::string& group : groups) EXPECT_TRUE(Match("^[0-9]+$", group)) << group;
}

TEST(RealToolsTest, LshwXmlIsOneDocumentWithASystemNode) {
    // Without root lshw warns on standard error, which the runner merges in
    // front of the document.
    if (geteuid() != 0) GTEST_SKIP() << "lshw -xml needs root";
    RUN_TOOL_OR_SKIP(result, lshw, "-xml");
    if (result.ExitCode() != 0) GTEST_SKIP() << "lshw -xml failed here (not root?): " << result.out;
    TiXmlDocument document;
    document.Parse(result.out.c_str());
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    const TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr);
    // One machine is a "node", several a "list" of them.
    const TiXmlElement* node = root->ValueStr() == "list" ? root->FirstChildElement("node") : root;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->ValueStr(), "node");
    ASSERT_NE(node->Attribute("class"), nullptr);
    EXPECT_STREQ(node->Attribute("class"), "system");
}

TEST(RealToolsTest, LspciNumericLinesStartWithASlotAndIds) {
    RUN_TOOL_OR_SKIP(result, lspci, "-n");
    if (result.ExitCode() != 0) GTEST_SKIP() << "lspci -n failed here: " << result.out;
    for (const std::string& line : Lines(result.out)) {
        EXPECT_TRUE(Match("^([0-9a-f]{4}:)?[0-9a-f]{2}:[0-9a-f]{2}\\.[0-7] [0-9a-f]{4}: [0-9a-f]{4}:[0-9a-f]{4}", line))
            << line;
    }
}

TEST(RealToolsTest, UnamePrintsOneWord) {
    for (const char* option : {"-m", "-r"}) {
        SCOPED_TRACE(option);
        RUN_TOOL_OR_SKIP(result, uname, option);
        EXPECT_EQ(result.ExitCode(), 0);
        EXPECT_TRUE(Match("^[^ \n]+\n$", result.out)) << result.out;
    }
}

TEST(RealToolsTest, ReleaseFileHoldsKeyValueLines) {
    std::string file;
    for (const char* candidate : {"/etc/lsb-release", "/etc/os-release"}) {
        if (access(candidate, R_OK) == 0) {
            file = candidate;
            break;
        }
    }
    if (file.empty()) GTEST_SKIP() << "no release file";
    RUN_TOOL_OR_SKIP(result, cat, file);
    ASSERT_EQ(result.ExitCode(), 0);
    bool any = false;
    for (const std::string& line : Lines(result.out)) {
        if (line.empty() || line[0] == '#') continue;
        EXPECT_TRUE(Match("^[A-Z_][A-Z0-9_]*=", line)) << line;
        any = true;
    }
    EXPECT_TRUE(any) << file << " is empty";
}

TEST(RealToolsTest, SdparmReportsItsVersion) {
    RUN_TOOL_OR_SKIP(result, sdparm, "--version");
    EXPECT_EQ(result.ExitCode(), 0);
    EXPECT_TRUE(Match("version: [0-9]+\\.[0-9]+", result.out)) << result.out;
}

}  // namespace
