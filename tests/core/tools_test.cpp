/*
 * Checks how CHalvex finds its command-line tools, keeps them as bits in toolMask, reads their
 * versions and reports them in the configuration document. The fixture offers fake tools from a
 * temporary folder and hides the real ones, so each table row decides exactly what can be found.
 * Detection and version probes are separate steps: DetectTools only looks tools up, while the
 * Update and Get version calls run them. Captured host messages are cleared just before the step
 * under test, so that the comparisons see that step's output alone.
 */
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/halvex.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

using Lines = std::vector<std::string>;

// InstallOnly removes only tools named here; one left out would stay installed from an earlier
// table row.
const char* const kAllTools[] = {"smartctl", "tw_cli", "storcli", "udisks", "sdparm", "zizavuduzo"};

const char* const kNoSmartctl = "smartctl not found. Disabling SMART feature";
const char* const kNoTwCli = "3Ware executable not found. Disabling the feature";
const char* const kNoStorcli = "storcli executable not found. Disabling the feature";
const char* const kNoUdisks = "udisks executable not found.";
const char* const kNoSdparm = "sdparm executable not found.";
const char* const kNoSelfTestTool = "zizavuduzo executable not found. Disabling the feature";

// PATH holds only an empty folder while the object lives, so that only the
// fakes in the working directory are found (the machine has a real smartctl
// and sdparm).
class OnlyWorkingDirectory {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may not outlive a change to the environment.
    explicit OnlyWorkingDirectory(const std::string& emptyDir) {
        const char* path = getenv("PATH");
        hadPath_ = path != nullptr;
        if (path) previous_ = path;
        mkdir(emptyDir.c_str(), 0755);
        setenv("PATH", emptyDir.c_str(), 1);
    }
    ~OnlyWorkingDirectory() {
        // A variable that was unset must become unset again; restoring it as an empty string would
        // be a different state for later tests.
        if (hadPath_) {
            setenv("PATH", previous_.c_str(), 1);
        } else {
            unsetenv("PATH");
        }
    }
    // A copy would restore PATH a second time, possibly while the first object still needs it
    // changed.
    OnlyWorkingDirectory(const OnlyWorkingDirectory&) = delete;
    OnlyWorkingDirectory& operator=(const OnlyWorkingDirectory&) = delete;

private:
    bool hadPath_ = false;
    std::string previous_;
};

class Tools : public ::testing::Test {
protected:
    // Skipping here keeps the test body from running. The members are already constructed by then,
    // so PATH is changed and put back even for a skipped test.
    void SetUp() override {
        if (!FakeTools::Available()) GTEST_SKIP() << "fake tools are built for 32-bit only";
    }
    // Exactly these tools installed.
    void InstallOnly(const std::set<std::string>& tools) {
        for (const char* tool : kAllTools) {
            if (tools.count(tool)) {
                fakes.Install(tool);
            } else {
                fakes.Remove(tool);
            }
        }
    }
    // Cuts the Modules element, both tags included, out of the only captured document; 10 is the
    // length of the closing tag. With no document or no such element it returns an empty string,
    // so the caller's comparison fails without reading out of range. EXPECT is used because ASSERT
    // macros need a function returning void.
    std::string ModulesElement() {
        auto documents = host.Documents(256);
        EXPECT_EQ(documents.size(), 1u);
        if (documents.empty()) return std::string();
        size_t start = documents.back().find("<Modules>");
        size_t end = documents.back().find("</Modules>");
        if (start == std::string::npos || end == std::string::npos) return std::string();
        return documents.back().substr(start, end + 10 - start);
    }

    // The order matters: fakes and path are built from dir, so dir comes first. Destruction runs
    // backwards, which restores PATH before dir is destroyed.
    TempDir dir;
    HostCapture host;
    FakeTools fakes{dir.path()};
    OnlyWorkingDirectory path{dir.path() + "/empty-path"};
};

// The bits are 0x01 smartctl, 0x02 tw_cli, 0x04 udisks, 0x08 sdparm, 0x10 storcli and 0x20
// zizavuduzo. storcli is looked up only when tw_cli is missing, and sdparm only when udisks is
// missing, so with everything installed the mask is 0x01 + 0x02 + 0x04 + 0x20 = 0x27. Without host
// drives a missing udisks or sdparm is not logged, yet an sdparm that is found still sets its bit.
TEST_F(Tools, FirstDetectionSetsTheMaskAndNamesTheMissingTools) {
    struct Case {
        const char* name;
        std::set<std::string> installed;
        bool hostDrives;
        uint32_t mask;
        Lines logs;  // every message sent, all at level 50
    } cases[] = {
        {"nothing, no host drives", {}, false, 0, {kNoSmartctl, kNoTwCli, kNoStorcli, kNoSelfTestTool}},
        {"nothing, host drives", {}, true, 0,
         {kNoSmartctl, kNoTwCli, kNoStorcli, kNoUdisks, kNoSdparm, kNoSelfTestTool}},
        {"everything", {"smartctl", "tw_cli", "storcli", "udisks", "sdparm", "zizavuduzo"}, true, 0x27, {}},
        {"tw_cli before storcli", {"tw_cli", "storcli"}, true, 0x02,
         {kNoSmartctl, kNoUdisks, kNoSdparm, kNoSelfTestTool}},
        {"storcli without tw_cli", {"storcli"}, true, 0x10,
         {kNoSmartctl, kNoTwCli, kNoUdisks, kNoSdparm, kNoSelfTestTool}},
        {"udisks before sdparm", {"udisks", "sdparm"}, true, 0x04,
         {kNoSmartctl, kNoTwCli, kNoStorcli, kNoSelfTestTool}},
        {"sdparm without udisks, host drives", {"sdparm"}, true, 0x08,
         {kNoSmartctl, kNoTwCli, kNoStorcli, kNoUdisks, kNoSelfTestTool}},
        {"sdparm without udisks, no host drives", {"sdparm"}, false, 0x08,
         {kNoSmartctl, kNoTwCli, kNoStorcli, kNoSelfTestTool}},
        {"smartctl and the self-test tool", {"smartctl", "zizavuduzo"}, false, 0x21, {kNoTwCli, kNoStorcli}},
    };
    for (const Case& c : cases) {
        InstallOnly(c.installed);
        CHalvex halvex;
        if (c.hostDrives) halvex.hostDrives.insert(HostDrive{true, "sda"});
        host.Clear();
        // The result is 0 even when the mask goes from 0 to 0x27: leaving an empty mask does not
        // count as a change.
        EXPECT_EQ(halvex.DetectTools(), 0) << c.name;
        EXPECT_EQ(halvex.toolMask, c.mask) << c.name;
        EXPECT_TRUE(halvex.toolsProbed) << c.name;
        EXPECT_EQ(host.Logs(), c.logs) << c.name;
        EXPECT_EQ(host.Logs(50), c.logs) << c.name;
    }
    // Detection only looks the tools up; it runs none of them.
    for (const char* tool : kAllTools) EXPECT_TRUE(fakes.Calls(tool).empty()) << tool;
}

// Finding tw_cli skips the storcli lookup and finding udisks skips sdparm, so 0x10 and 0x08
// survive: 0x18 + 0x02 + 0x04 = 0x1E. The result is 1 because the mask was not empty beforehand
// and has changed.
TEST_F(Tools, BitsOfToolsNotLookedUpKeepTheirValue) {
    InstallOnly({"tw_cli", "udisks"});
    CHalvex halvex;
    halvex.toolMask = 0x18;  // storcli and sdparm from an earlier detection
    EXPECT_EQ(halvex.DetectTools(), 1);
    EXPECT_EQ(halvex.toolMask, 0x1Eu);
}

// A message depends on the whole set of changed bits. One changed tool is logged, except
// zizavuduzo, and so is smartctl together with tw_cli or storcli when both move the same way. The
// other combinations here return 1 without a message: tw_cli replaced by storcli turns 0x03 into
// 0x11, which changes two bits in opposite directions. Changes from an empty mask give 0 and log
// nothing.
TEST_F(Tools, SecondDetectionLogsTheChangedTools) {
    struct Case {
        const char* name;
        std::set<std::string> before;
        std::set<std::string> after;
        int result;
        Lines logs;  // every message of the second detection, all at level 50
    } cases[] = {
        {"nothing changed", {"smartctl", "tw_cli"}, {"smartctl", "tw_cli"}, 0, {}},
        {"smartctl appears", {"tw_cli"}, {"tw_cli", "smartctl"}, 1, {"smartctl found. Enabling SMART feature"}},
        {"smartctl disappears", {"smartctl", "tw_cli"}, {"tw_cli"}, 1,
         {"smartctl not found. Disabling SMART feature"}},
        {"tw_cli appears", {"smartctl"}, {"smartctl", "tw_cli"}, 1, {"3ware executable found. Enabling the feature"}},
        {"tw_cli disappears", {"smartctl", "tw_cli"}, {"smartctl"}, 1,
         {"3ware executable not found. Disabling the feature"}},
        {"storcli appears", {"smartctl"}, {"smartctl", "storcli"}, 1,
         {"storcli executable found. Enabling the feature"}},
        {"storcli disappears", {"smartctl", "storcli"}, {"smartctl"}, 1,
         {"storcli executable not found. Disabling the feature"}},
        {"udisks appears", {"smartctl"}, {"smartctl", "udisks"}, 1, {"udisks executable found."}},
        {"udisks disappears", {"smartctl", "udisks"}, {"smartctl"}, 1, {"udisks executable not found."}},
        {"sdparm appears", {"smartctl"}, {"smartctl", "sdparm"}, 1, {"sdparm executable found."}},
        {"sdparm disappears", {"smartctl", "sdparm"}, {"smartctl"}, 1, {"sdparm executable not found."}},
        {"smartctl and tw_cli appear", {"udisks"}, {"udisks", "smartctl", "tw_cli"}, 1,
         {"smartctl found. Enabling SMART feature", "3ware executable found. Enabling the feature"}},
        {"smartctl and storcli disappear", {"smartctl", "storcli", "udisks"}, {"udisks"}, 1,
         {"smartctl not found. Disabling SMART feature", "storcli executable not found. Disabling the feature"}},
        {"smartctl appears as tw_cli disappears", {"tw_cli"}, {"smartctl"}, 1, {}},
        {"tw_cli replaced by storcli", {"smartctl", "tw_cli"}, {"smartctl", "storcli"}, 1, {}},
        {"self-test tool appears", {"smartctl"}, {"smartctl", "zizavuduzo"}, 1, {}},
        {"self-test tool disappears", {"smartctl", "zizavuduzo"}, {"smartctl"}, 1, {}},
        {"smartctl and udisks appear", {"sdparm"}, {"sdparm", "smartctl", "udisks"}, 1, {}},
        {"smartctl and the self-test tool appear", {"udisks"}, {"udisks", "smartctl", "zizavuduzo"}, 1, {}},
        {"from an empty mask", {}, {"smartctl"}, 0, {}},
    };
    for (const Case& c : cases) {
        InstallOnly(c.before);
        CHalvex halvex;
        halvex.hostDrives.insert(HostDrive{true, "sda"});
        // This first run only sets the mask that the second is compared with, so both must use the
        // same object. Its messages are dropped by the Clear below.
        halvex.DetectTools();
        InstallOnly(c.after);
        host.Clear();
        EXPECT_EQ(halvex.DetectTools(), c.result) << c.name;
        EXPECT_EQ(host.Logs(), c.logs) << c.name;
        EXPECT_EQ(host.Logs(50), c.logs) << c.name;
    }
}

// A version is stored only when the tool exits with 0 and its output holds one; each of the other
// rows breaks one condition. The smartctl version is joined from two places in the text: 7.3 and
// r5338 become 7.3.5338.
TEST_F(Tools, VersionProbes) {
    const std::string smartctlV = "smartctl 7.3 2022-02-28 r5338 [i686-linux-5.10.0-32-686-pae] (local build)\n"
                                  "Copyright (C) 2002-22, Bruce Allen, Christian Franke, www.smartmontools.org\n";
    const std::string storcliV = "      StorCli SAS Customization Utility Ver 1.23.02 Mar 28, 2017\n\n";
    const std::string twCliHelp = "\nCopyright(c) 2004-2009 AMCC/3ware, Inc. All rights reserved.\n\n"
                                  "  3ware CLI (version 2.00.11.022)\n\n";
    const std::string selfTestV = "zizavuduzo: 2.1\n";
    struct Case {
        const char* name;
        int exit;       // -1: tool not installed
        bool matching;  // the output holds a version
        bool stored;
    } cases[] = {
        {"status 0", 0, true, true},
        {"status 1", 1, true, false},
        {"status 0 without a version", 0, false, false},
        {"not installed", -1, true, false},
    };
    for (const Case& c : cases) {
        InstallOnly(c.exit < 0 ? std::set<std::string>{} : std::set<std::string>{"smartctl", "storcli", "tw_cli",
                                                                                   "zizavuduzo"});
        // Answers are registered even for the row without installed tools, where -1 is no usable
        // exit status and is replaced by 0.
        fakes.Answer("smartctl", {"-V"}, c.matching ? smartctlV : "smartctl: bad option\n", c.exit < 0 ? 0 : c.exit);
        fakes.Answer("storcli", {"-v"}, c.matching ? storcliV : "Ver \n", c.exit < 0 ? 0 : c.exit);
        fakes.Answer("tw_cli", {"help"}, c.matching ? twCliHelp : "3ware CLI\n", c.exit < 0 ? 0 : c.exit);
        fakes.Answer("zizavuduzo", {"-v"}, c.matching ? selfTestV : "zizavuduzo\n", c.exit < 0 ? 0 : c.exit);
        CHalvex halvex;
        host.Clear();
        halvex.UpdateSmartctlVersion();
        halvex.UpdateStorcliVersion();
        halvex.UpdateTwCliVersion();
        halvex.UpdateSelfTestToolVersion();
        EXPECT_EQ(halvex.smartctlVersion, c.stored ? "7.3.5338" : "") << c.name;
        EXPECT_EQ(halvex.storcliVersion, c.stored ? "1.23.02" : "") << c.name;
        EXPECT_EQ(halvex.twCliVersion, c.stored ? "2.00.11.022" : "") << c.name;
        EXPECT_EQ(halvex.selfTestToolVersion, c.stored ? "2.1" : "") << c.name;
        // Nothing of the probes' own reaches the host.
        EXPECT_EQ(host.Logs(), Lines{}) << c.name;

        // The getters report the outcome and leave `out` alone when it fails.
        std::string out = "kept";
        // The getter runs the tool again instead of returning the stored version, which is why
        // storcli and tw_cli show two calls below and the other tools one.
        EXPECT_EQ(halvex.GetTwCliVersion(out), c.stored) << c.name;
        EXPECT_EQ(out, c.stored ? "2.00.11.022" : "kept") << c.name;
        out = "kept";
        EXPECT_EQ(halvex.GetStorcliVersion(out), c.stored) << c.name;
        EXPECT_EQ(out, c.stored ? "1.23.02" : "kept") << c.name;

        if (c.exit >= 0) {
            EXPECT_EQ(fakes.Calls("smartctl"), (FakeCalls{{"-V"}})) << c.name;
            EXPECT_EQ(fakes.Calls("storcli"), (FakeCalls{{"-v"}, {"-v"}})) << c.name;
            EXPECT_EQ(fakes.Calls("tw_cli"), (FakeCalls{{"help"}, {"help"}})) << c.name;
            EXPECT_EQ(fakes.Calls("zizavuduzo"), (FakeCalls{{"-v"}})) << c.name;
        }
        // The fakes outlive the loop, so the recorded calls are cleared for the next row to count
        // only its own.
        for (const char* tool : kAllTools) fakes.ClearCalls(tool);
    }
}

// The two probes fail in different ways: smartctl prints a good version but exits with 1, and
// zizavuduzo prints no version. The preset versions differ from the printed 7.3.5338, so an
// overwrite would show.
TEST_F(Tools, FailedProbeKeepsAnEarlierVersion) {
    InstallOnly({"smartctl", "zizavuduzo"});
    fakes.Answer("smartctl", {"-V"}, "smartctl 7.3 2022-02-28 r5338 [x]\n", 1);
    fakes.Answer("zizavuduzo", {"-v"}, "no version here\n");
    CHalvex halvex;
    halvex.smartctlVersion = "7.2.5155";
    halvex.selfTestToolVersion = "1.0";
    halvex.UpdateSmartctlVersion();
    halvex.UpdateSelfTestToolVersion();
    EXPECT_EQ(halvex.smartctlVersion, "7.2.5155");
    EXPECT_EQ(halvex.selfTestToolVersion, "1.0");
}

// A Library element appears only for a tool whose version was read, not for each one installed: in
// the second row tw_cli is present but exits with 1 and is left out. The elements keep a fixed
// order, and version text is taken unchanged, leading zeros included. SelfTestSupport is 1 in just
// the rows that install zizavuduzo.
TEST_F(Tools, LibraryElementsAndSelfTestSupport) {
    const std::string module = "<Module Name=\"ZevuzoZE\" ID=\"3604480\" Version=\"" + ModuleVersionText() + "\"";
    struct Case {
        const char* name;
        std::set<std::string> installed;
        int twCliExit;
        std::string libraries;  // the Module element's children
        const char* selfTestSupport;
    } cases[] = {
        {"every probe succeeds", {"smartctl", "storcli", "tw_cli", "zizavuduzo"}, 0,
         "<Library Name=\"smartctl\" Filename=\"smartctl\" Version=\"7.3.5338\" />"
         "<Library Name=\"storcli\" Filename=\"storcli\" Version=\"007.0709.0000.0000\" />"
         "<Library Name=\"tw_cli\" Filename=\"tw_cli\" Version=\"2.00.11.022\" />"
         "<Library Name=\"zizavuduzo\" Filename=\"zizavuduzo\" Version=\"1.4.0\" />",
         "1"},
        {"tw_cli fails, storcli and the self-test tool missing", {"smartctl", "tw_cli"}, 1,
         "<Library Name=\"smartctl\" Filename=\"smartctl\" Version=\"7.3.5338\" />", "0"},
        {"only the self-test tool", {"zizavuduzo"}, 0,
         "<Library Name=\"zizavuduzo\" Filename=\"zizavuduzo\" Version=\"1.4.0\" />", "1"},
        {"no tool", {}, 0, "", "0"},
    };
    for (const Case& c : cases) {
        InstallOnly(c.installed);
        fakes.AnswerFile("smartctl", {"-V"}, "smartctl/version-7.3/V.txt");
        fakes.AnswerFile("storcli", {"-v"}, "storcli/version-007.0709/v.txt");
        fakes.AnswerFile("tw_cli", {"help"}, "tw_cli/version-2.00.11/help.txt", c.twCliExit);
        fakes.AnswerFile("zizavuduzo", {"-v"}, "zizavuduzo/version-1.4/v.txt");
        CHalvex halvex;
        halvex.DetectTools();
        halvex.UpdateSmartctlVersion();
        halvex.UpdateStorcliVersion();
        halvex.UpdateTwCliVersion();
        halvex.UpdateSelfTestToolVersion();
        host.Clear();
        halvex.SaveConfiguration();
        // The module text stops after its last attribute, so the tag can be closed either way:
        // directly when there are no libraries, or around them.
        const std::string expected = "<Modules>" + module +
                                     (c.libraries.empty() ? " />" : ">" + c.libraries + "</Module>") + "</Modules>";
        EXPECT_EQ(ModulesElement(), expected) << c.name;
        // Reading the documents does not use them up; ModulesElement has already looked at the
        // same one. The size is asserted because the next check indexes the first entry.
        auto documents = host.Documents(256);
        ASSERT_EQ(documents.size(), 1u) << c.name;
        EXPECT_NE(documents[0].find(std::string("SelfTestSupport=\"") + c.selfTestSupport + "\""), std::string::npos)
            << c.name;
    }
}

}  // namespace
