// The fake tool as the module sees it: through the command runner.

#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "exec/command.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

// Starts fakes through CCommand to pin down what its callers get back: the text, the status and
// what happens when no program is found. A test installs a fake in the working directory,
// registers answers by exact argument list, calls Run() with those arguments ended by nullptr,
// then compares text, status and sometimes the call log.
class FakeRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FakeTools::Available()) GTEST_SKIP() << "the fake tool program is not built";
    }

    TempDir temp_;  // the working directory, searched first
    FakeTools fakes_{temp_.path()};
};

TEST_F(FakeRunnerTest, RunnerGetsTheMergedAnswerAndExitCode) {
    fakes_.Install("smartctl");
    fakes_.Answer("smartctl", {"-i", "/dev/sda"}, FakeStep{"Device Model:     X\n", 0, "warning\n"});
    fakes_.Answer("smartctl", {"-s", "on", ""}, "SMART Enabled.\n", 4);

    CCommand command;
    // Filled beforehand to show that a run replaces the text instead of appending to it.
    std::string output = "old";
    EXPECT_EQ(command.Run(output, "smartctl", "-i", "/dev/sda", nullptr), 0);
    EXPECT_EQ(output, "Device Model:     X\nwarning\n");
    // The empty string is a real argument and has to reach the tool; only nullptr ends the list.
    EXPECT_EQ(command.Run(output, "smartctl", "-s", "on", "", nullptr), 4);
    EXPECT_EQ(output, "SMART Enabled.\n");

    // Arguments it has no answer for: exit 1 and the marker, once from each
    // stream.
    EXPECT_EQ(command.Run(output, "smartctl", "-A", "100%", nullptr), 1);
    const std::string marker = std::string(kFakeUnexpectedMarker) + " '-A' '100%'\n";
    EXPECT_EQ(output, marker + marker);

    EXPECT_EQ(fakes_.Calls("smartctl"),
              (FakeCalls{{"-i", "/dev/sda"}, {"-s", "on", ""}, {"-A", "100%"}}));
}

TEST_F(FakeRunnerTest, SequenceLetsADiskVanishAndComeBack) {
    fakes_.Install("smartctl");
    fakes_.AnswerSequence("smartctl", {"--scan"},
                          {{"/dev/sda -d sat\n/dev/sdb -d sat\n"}, {"/dev/sda -d sat\n"},
                           {"/dev/sda -d sat\n/dev/sdb -d sat\n"}});
    CCommand command;
    std::string output;
    // Four runs for three steps, as the last step repeats.
    const char* expected[] = {"/dev/sda -d sat\n/dev/sdb -d sat\n", "/dev/sda -d sat\n",
                              "/dev/sda -d sat\n/dev/sdb -d sat\n",
                              "/dev/sda -d sat\n/dev/sdb -d sat\n"};
    for (const char* text : expected) {
        EXPECT_EQ(command.Run(output, "smartctl", "--scan", nullptr), 0);
        EXPECT_EQ(output, text);
    }
}

TEST_F(FakeRunnerTest, WorkingDirectoryComesBeforePathAndRemovalMeansMissing) {
    // A second set of fakes in a folder reached only through PATH, with a different answer, so the
    // text shows which copy ran.
    FakeTools onPath(temp_.path() + "/bin");
    onPath.Install("storcli");
    onPath.Answer("storcli", {"-v"}, "from PATH\n");
    onPath.PrependToPath();
    fakes_.Install("storcli");
    fakes_.Answer("storcli", {"-v"}, "from the working directory\n");

    CCommand command;
    std::string output;
    EXPECT_EQ(command.Run(output, "storcli", "-v", nullptr), 0);
    EXPECT_EQ(output, "from the working directory\n");

    fakes_.Remove("storcli");
    EXPECT_EQ(command.Run(output, "storcli", "-v", nullptr), 0);
    EXPECT_EQ(output, "from PATH\n");

    onPath.Remove("storcli");
    output = "unchanged";
    // When nothing can be started the result is -1 and the output is left untouched, unlike a tool
    // that ran and printed nothing.
    EXPECT_EQ(command.Run(output, "storcli", "-v", nullptr), -1);
    EXPECT_EQ(output, "unchanged");
    EXPECT_TRUE(FindInPath("storcli").empty());
}

TEST_F(FakeRunnerTest, ToolEndedBySignalGivesTheRawStatus) {
    fakes_.Install("tw_cli");
    fakes_.Answer("tw_cli", {"show"}, FakeStep{"Ctl\n", 0, "", SIGKILL});
    CCommand command;
    std::string output;
    // The signal number itself comes back, 9 for SIGKILL, and text written before the signal is
    // still delivered.
    EXPECT_EQ(command.Run(output, "tw_cli", "show", nullptr), SIGKILL);
    EXPECT_EQ(output, "Ctl\n");
}

TEST_F(FakeRunnerTest, ScriptInASubfolderOfTheWorkingDirectory) {
    // The name includes its folder, and the same name is used to answer, run and read the calls.
    fakes_.Install("scripts/driveprep.sh");
    fakes_.Answer("scripts/driveprep.sh", {"/dev/sdb"}, "done\n");
    CCommand command;
    std::string output;
    EXPECT_EQ(command.Run(output, "scripts/driveprep.sh", "/dev/sdb", nullptr), 0);
    EXPECT_EQ(output, "done\n");
    EXPECT_EQ(fakes_.Calls("scripts/driveprep.sh"), (FakeCalls{{"/dev/sdb"}}));
}

}  // namespace
