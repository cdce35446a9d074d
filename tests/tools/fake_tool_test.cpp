// The fake tool program and its helper, run with a fork+exec of the test's
// own (tests/tools/run_program.h).

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"
#include "tests/tools/run_program.h"

namespace fs = std::filesystem;

namespace {

// The caller passes each argument in single quotes with a space before it, such as " '-i'",
// because the marker is followed directly by this text.
std::string Unexpected(const std::string& quotedArgs) {
    return std::string(kFakeUnexpectedMarker) + quotedArgs + "\n";
}

// Tests the fake by itself, without the module's command runner, so a failure here points at the
// tool or its helper. Each test starts with smartctl installed but unanswered. The fake's state
// lives in files next to its name, which is how answers, step counts and the call log pass between
// the test and the processes it starts.
class FakeToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FakeTools::Available()) GTEST_SKIP() << "the fake tool program is not built";
        fakes_.Install("smartctl");
    }

    // With merged set, standard error arrives in out after the standard output; otherwise the two
    // are kept apart.
    ProgramResult Run(const FakeArgs& args, bool merged = false) {
        return RunProgram(fakes_.Path("smartctl"), args, merged);
    }

    TempDir temp_;
    FakeTools fakes_{temp_.path()};
};

TEST_F(FakeToolTest, AnswersOnlyTheExactArgumentList) {
    // Real padding, trailing blanks, a CR and no final line feed survive.
    const std::string text = "=== START OF INFORMATION SECTION ===\r\n"
                             "Device Model:     WDC WD20EFRX-68EUZN0  \n"
                             "User Capacity:    2,000,398,934,016 bytes [2.00 TB]";
    fakes_.Answer("smartctl", {"-i", "/dev/sda"}, text);
    fakes_.Answer("smartctl", {"-s", "on", ""}, "empty device\n");
    fakes_.Answer("smartctl", {}, "no arguments\n", 4);

    struct Case {
        FakeArgs args;
        std::string out;
        int exit;
    };
    // The first three rows match and the rest are near misses: a missing or an extra empty
    // argument, a shortened one, two joined into one, swapped order and a different letter case.
    // Each must get the marker and exit 1, not the closest answer.
    const std::vector<Case> cases = {
        {{"-i", "/dev/sda"}, text, 0},
        {{"-s", "on", ""}, "empty device\n", 0},
        {{}, "no arguments\n", 4},
        {{"-i"}, Unexpected(" '-i'"), 1},
        {{"-i", "/dev/sda", ""}, Unexpected(" '-i' '/dev/sda' ''"), 1},
        {{"-i", "/dev/sd"}, Unexpected(" '-i' '/dev/sd'"), 1},
        {{"-i /dev/sda"}, Unexpected(" '-i /dev/sda'"), 1},
        {{"/dev/sda", "-i"}, Unexpected(" '/dev/sda' '-i'"), 1},
        {{"-s", "on"}, Unexpected(" '-s' 'on'"), 1},
        {{"-I", "/dev/sda"}, Unexpected(" '-I' '/dev/sda'"), 1},
    };
    for (const Case& c : cases) {
        // The encoded form makes an empty argument visible in a failure message.
        SCOPED_TRACE(FakeTools::EncodeArgs(c.args));
        ProgramResult result = Run(c.args);
        EXPECT_EQ(result.ExitCode(), c.exit);
        EXPECT_EQ(result.out, c.out);
    }
}

TEST_F(FakeToolTest, UnexpectedArgumentsGoToBothStreamsAndAreLogged) {
    // Nothing was registered for these arguments, and the call must still be logged, so a test can
    // find out what the module asked for.
    ProgramResult result = Run({"-A", "/dev/sdb"});
    EXPECT_EQ(result.ExitCode(), 1);
    EXPECT_EQ(result.out, Unexpected(" '-A' '/dev/sdb'"));
    EXPECT_EQ(result.err, Unexpected(" '-A' '/dev/sdb'"));
    EXPECT_EQ(fakes_.Calls("smartctl"), (FakeCalls{{"-A", "/dev/sdb"}}));

    // Special characters are shown escaped, so the marker stays one line.
    result = Run({"a\tb", "c\nd"});
    EXPECT_EQ(result.out, Unexpected(" 'a\\tb' 'c\\nd'"));

    // Without any case folder the fake still answers with the marker.
    fs::remove_all(fakes_.Path("smartctl") + ".d");
    result = Run({"--scan"});
    EXPECT_EQ(result.ExitCode(), 1);
    EXPECT_EQ(result.out, Unexpected(" '--scan'"));
}

TEST_F(FakeToolTest, CallsLogReadsBackEveryArgumentExactly) {
    // Chosen to collide if the log were careless: no argument against one empty argument, tabs and
    // line feeds that could look like separators, and texts that already look like escapes, such
    // as a backslash followed by e. The literal with hex escapes is split because its final e
    // would otherwise be read as another hex digit.
    const FakeCalls calls = {
        {},
        {""},
        {"", ""},
        {"-s", "on", ""},
        {"tab\there", "line\nfeed", "cr\rhere"},
        {"back\\slash", "\\t", "\\e", "\\"},
        {"%s %d", "Gr\xc3\xb6\xc3\x9f" "e", " lead and trail "},
    };
    for (const FakeArgs& args : calls) {
        fakes_.Answer("smartctl", args, "ok\n");
        EXPECT_EQ(Run(args).out, "ok\n") << FakeTools::EncodeArgs(args);
    }
    // Compares order as well as content, so the log has to keep the calls in the order they were
    // made.
    EXPECT_EQ(fakes_.Calls("smartctl"), calls);
    for (const FakeArgs& args : calls) {
        EXPECT_EQ(FakeTools::DecodeArgs(FakeTools::EncodeArgs(args)), args);
    }
    // The encoding itself, as the files hold it.
    EXPECT_EQ(FakeTools::EncodeArgs({"-s", "on", ""}), "-s\ton\t\\e");
    // A tab separates arguments, so a tab inside one is written as backslash and t, a line feed as
    // backslash and n, and a backslash is doubled. An empty argument becomes backslash and e, as
    // in the line above.
    EXPECT_EQ(FakeTools::EncodeArgs({"a\tb\\", "c\n"}), "a\\tb\\\\\tc\\n");

    // Counting needs the whole list to match: the same call without its trailing empty argument
    // counts zero.
    EXPECT_EQ(fakes_.CallCount("smartctl", {"-s", "on", ""}), 1);
    EXPECT_EQ(fakes_.CallCount("smartctl", {"-s", "on"}), 0);
    fakes_.ClearCalls("smartctl");
    EXPECT_TRUE(fakes_.Calls("smartctl").empty());
}

TEST_F(FakeToolTest, SequenceAdvancesPerCallAndRepeatsItsLastStep) {
    // A disk that answers, vanishes and comes back.
    fakes_.AnswerSequence("smartctl", {"-A", "/dev/sda"},
                          {{"first\n", 0}, {"gone\n", 2}, {"back\n", 0, "note\n"}});
    fakes_.Answer("smartctl", {"--scan"}, "other\n");
    // Five calls for three steps; calls four and five repeat the third. Its text is output and
    // error joined, because the calls are merged.
    const std::vector<std::pair<std::string, int>> expected = {
        {"first\n", 0}, {"gone\n", 2}, {"back\nnote\n", 0}, {"back\nnote\n", 0},
        {"back\nnote\n", 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i + 1);
        ProgramResult result = Run({"-A", "/dev/sda"}, true);
        EXPECT_EQ(result.out, expected[i].first);
        EXPECT_EQ(result.ExitCode(), expected[i].second);
        // Another case keeps its own count.
        EXPECT_EQ(Run({"--scan"}).out, "other\n");
    }

    // A new answer for the same arguments starts again from its first step.
    fakes_.AnswerSequence("smartctl", {"-A", "/dev/sda"}, {{"10%\n", 0}, {"20%\n", 0}});
    // The earlier sequence was already at its end, so getting the first text shows that the count
    // was reset along with the answer.
    EXPECT_EQ(Run({"-A", "/dev/sda"}).out, "10%\n");
    EXPECT_EQ(Run({"-A", "/dev/sda"}).out, "20%\n");
    EXPECT_EQ(Run({"-A", "/dev/sda"}).out, "20%\n");
}

TEST_F(FakeToolTest, StandardErrorIsSeparateAndFollowsTheOutputWhenMerged) {
    FakeStep step;
    step.out = "a";
    step.err = "b\n";
    step.exit = 5;
    fakes_.Answer("smartctl", {"-x"}, step);

    ProgramResult apart = Run({"-x"});
    EXPECT_EQ(apart.out, "a");
    EXPECT_EQ(apart.err, "b\n");
    EXPECT_EQ(apart.ExitCode(), 5);

    ProgramResult merged = Run({"-x"}, true);
    // The output "a" has no line feed, so the error text follows on the same line.
    EXPECT_EQ(merged.out, "ab\n");
    EXPECT_EQ(merged.ExitCode(), 5);

    // Only standard error, nothing on standard output.
    fakes_.Answer("smartctl", {"-y"}, FakeStep{"", 0, "only error\n"});
    ProgramResult onlyErr = Run({"-y"});
    EXPECT_EQ(onlyErr.out, "");
    EXPECT_EQ(onlyErr.err, "only error\n");
}

TEST_F(FakeToolTest, ExitCodesAndSignals) {
    // Covers both ends of the range an exit status can hold. 127 is also what a failed exec gives
    // here, so the printed "x" is what shows that the tool really ran.
    for (int code : {0, 1, 3, 127, 255}) {
        fakes_.Answer("smartctl", {"-H", std::to_string(code)}, "x", code);
        ProgramResult result = Run({"-H", std::to_string(code)});
        EXPECT_EQ(result.ExitCode(), code);
        EXPECT_EQ(result.out, "x");
    }
    for (int signal : {SIGKILL, SIGTERM}) {
        fakes_.Answer("smartctl", {"-k"}, FakeStep{"partial", 0, "", signal});
        ProgramResult result = Run({"-k"}, true);
        // An end by signal has no exit code, so the status must be asked for the signal instead.
        EXPECT_FALSE(result.Exited());
        EXPECT_EQ(result.Signal(), signal);
        EXPECT_EQ(result.out, "partial");  // written before the signal
    }
}

TEST_F(FakeToolTest, DelayWaitsBeforeAnswering) {
    fakes_.Answer("smartctl", {"-t", "long", "/dev/sda"}, "started\n");
    // A delay is attached to an existing answer, so Answer() has to come first. For arguments
    // without one Delay() throws, as checked at the end.
    fakes_.Delay("smartctl", {"-t", "long", "/dev/sda"}, 200);
    auto start = std::chrono::steady_clock::now();
    ProgramResult result = Run({"-t", "long", "/dev/sda"});
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.out, "started\n");
    EXPECT_EQ(result.ExitCode(), 0);
    // Only a lower limit is checked, since a busy machine may take longer. The steady clock keeps
    // changes of the system time out of the measurement.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 200);

    EXPECT_THROW(fakes_.Delay("smartctl", {"-t", "short"}, 10), std::runtime_error);
}

TEST_F(FakeToolTest, ParallelCallsEachGetTheirOwnStep) {
    const int kCalls = 12;
    std::vector<FakeStep> steps;
    // Each step has its own text, so a step handed out twice or skipped can be seen in the
    // results.
    for (int i = 1; i <= kCalls; ++i) steps.push_back({"step " + std::to_string(i) + "\n", 0});
    fakes_.AnswerSequence("smartctl", {"-A", "/dev/sdc"}, steps);

    std::vector<pid_t> children;
    const std::string fake = fakes_.Path("smartctl");
    for (int i = 0; i < kCalls; ++i) {
        // Built before the fork, so the child has no string to allocate and goes straight to open,
        // dup2 and exec.
        std::string outFile = temp_.path() + "/out." + std::to_string(i);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // _exit leaves without running the test program's exit handlers or flushing its copied
            // buffers. The codes differ, 126 for the file and 127 for the exec, so a failed child
            // shows where it stopped.
            if (fd < 0) _exit(126);
            dup2(fd, 1);
            execl(fake.c_str(), fake.c_str(), "-A", "/dev/sdc", static_cast<char*>(nullptr));
            _exit(127);
        }
        children.push_back(pid);
    }
    // Waiting starts only after the last child was forked; waiting inside the first loop would run
    // them one after another and test nothing in parallel.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The children may take their steps in any order, so the texts are compared without order. A
    // multiset keeps duplicates, so two children with the same step would not match.
    std::multiset<std::string> outputs;
    for (int i = 0; i < kCalls; ++i) outputs.insert(ReadFile(temp_.path() + "/out." + std::to_string(i)));
    std::multiset<std::string> expected;
    for (const FakeStep& step : steps) expected.insert(step.out);
    EXPECT_EQ(outputs, expected);
    EXPECT_EQ(fakes_.CallCount("smartctl", {"-A", "/dev/sdc"}), kCalls);
    // The next call repeats the last step.
    EXPECT_EQ(Run({"-A", "/dev/sdc"}).out, "step 12\n");
}

TEST_F(FakeToolTest, CasesLiveNextToTheNameItWasStartedBy) {
    // A second folder with its own smartctl: each link reads its own cases.
    FakeTools other(temp_.path() + "/other");
    other.Install("smartctl");
    fakes_.Answer("smartctl", {"-V"}, "first\n");
    other.Answer("smartctl", {"-V"}, "second\n");
    EXPECT_EQ(RunProgram(other.Path("smartctl"), {"-V"}).out, "second\n");
    EXPECT_EQ(Run({"-V"}).out, "first\n");
    EXPECT_EQ(other.Calls("smartctl"), (FakeCalls{{"-V"}}));
    EXPECT_EQ(fakes_.Calls("smartctl"), (FakeCalls{{"-V"}}));

    // A name with a folder, run by a relative path from the working directory.
    fakes_.Install("scripts/driveprep.sh");
    fakes_.Answer("scripts/driveprep.sh", {"/dev/sdb", "1"}, "prepared\n");
    // The answers for a tool are kept in a folder named after it with ".d" added, here inside the
    // subfolder.
    EXPECT_TRUE(fs::is_directory(temp_.path() + "/scripts/driveprep.sh.d"));
    EXPECT_EQ(RunProgram("./scripts/driveprep.sh", {"/dev/sdb", "1"}).out, "prepared\n");
    EXPECT_EQ(fakes_.Calls("scripts/driveprep.sh"), (FakeCalls{{"/dev/sdb", "1"}}));

    // A bare name found on PATH, as a shell would start it.
    fakes_.Install("tw_cli");
    fakes_.Answer("tw_cli", {"show"}, "Ctl   Model\n");
    fakes_.PrependToPath();
    EXPECT_EQ(RunProgram("tw_cli", {"show"}).out, "Ctl   Model\n");

    // A copy of the program instead of a link works the same.
    fs::copy_file(fs::read_symlink(fakes_.Path("tw_cli")), temp_.path() + "/storcli");
    // Install() was not called for this name: answers depend on the name alone, so they work for a
    // copy placed there by hand.
    fakes_.Answer("storcli", {"show", "J"}, "{}\n");
    EXPECT_EQ(RunProgram(fakes_.Path("storcli"), {"show", "J"}).out, "{}\n");
}

TEST_F(FakeToolTest, PrependToPathIsUndoneAtTheEnd) {
    const char* before = getenv("PATH");
    const std::string original = before ? before : "";
    {
        // The inner block ends the helper's life before the second check, as its destructor is
        // what restores PATH.
        FakeTools scoped(temp_.path() + "/scoped");
        scoped.PrependToPath();
        // No colon follows when PATH was empty, because an empty entry would stand for the current
        // directory.
        EXPECT_EQ(std::string(getenv("PATH")), scoped.dir() + (original.empty() ? "" : ":" + original));
    }
    const char* after = getenv("PATH");
    EXPECT_EQ(after ? std::string(after) : std::string(), original);
}

TEST_F(FakeToolTest, RemovedToolIsGoneAndComesBackWithItsAnswers) {
    fakes_.AnswerSequence("smartctl", {"--scan"}, {{"one\n", 0}, {"two\n", 0}});
    EXPECT_EQ(Run({"--scan"}).out, "one\n");
    fakes_.Remove("smartctl");
    EXPECT_FALSE(fs::exists(fakes_.Path("smartctl")));
    // This is the raw wait status, with the exit code in the higher byte: 127 shifted by 8 is
    // 32512.
    EXPECT_EQ(Run({"--scan"}).status, static_cast<int>(127 << 8));  // exec failed
    fakes_.Install("smartctl");
    // The second step, not the first, so the step count survives removal and a new install.
    EXPECT_EQ(Run({"--scan"}).out, "two\n");
    // Three runs but two entries: the one in between never started the fake, so nothing could log
    // it.
    EXPECT_EQ(fakes_.Calls("smartctl"), (FakeCalls{{"--scan"}, {"--scan"}}));
}

TEST_F(FakeToolTest, AnswerFileServesAFixtureByteForByte) {
    // The length is given because the text holds a zero byte and would otherwise end after "bin".
    // The nine bytes are three letters, the zero, three letters, 0xff and the line feed.
    temp_.Write("fixture.txt", std::string("bin\0ary\xff\n", 9));
    fakes_.AnswerFile("smartctl", {"-a", "/dev/sda"}, temp_.path() + "/fixture.txt", 0);
    EXPECT_EQ(Run({"-a", "/dev/sda"}).out, std::string("bin\0ary\xff\n", 9));
    // A missing fixture throws when the answer is registered, so a mistyped name does not pass as
    // empty output.
    EXPECT_THROW(fakes_.AnswerFile("smartctl", {"-a"}, "no/such/fixture.txt"), std::runtime_error);

    // A relative name is a fixture under tests/data.
    fakes_.AnswerFile("smartctl", {"-V"}, "smartctl/version-7.3/V.txt", 0);
    std::string version = Run({"-V"}).out;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(version.rfind("smartctl 7.3 2022-02-28 r5338 [", 0), 0u) << version;
    EXPECT_EQ(version, ReadFile(TestDataPath("smartctl/version-7.3/V.txt")));
}

}  // namespace
