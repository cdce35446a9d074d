/*
 * Runs real shell scripts, written into a temporary directory by each test, through CCommand and
 * checks the result, the collected output, the log and what the child process inherits. A bare
 * tool name reaches its script because FindInPath looks in the working directory before PATH. The
 * abort flag, the time limit and the command-line logging are shared by all runs, so the fixture
 * sets them before a test and puts them back afterwards. Results fall into three groups: exit
 * codes, raw wait statuses after a signal, and -1 for a run that did not start or was cut short.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "exec/command.h"
#include "tests/support/test_util.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sends everything written on descriptor 2 to a file until the end of the
// object.
class StderrCapture {
public:
    StderrCapture() : path_("stderr.capture") {
        // The duplicate has to be taken first, because dup2 below closes the old descriptor 2.
        saved_ = dup(STDERR_FILENO);
        int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~StderrCapture() { Restore(); }
    std::string Text() {
        // Restoring first ends the capture, so whatever is written to descriptor 2 after this call
        // is no longer in the file.
        Restore();
        return ReadFile(path_);
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        // Marks the work as done; without it the destructor would, after Text(), close a
        // descriptor number that may belong to something else by then.
        saved_ = -1;
    }
    std::string path_;
    int saved_ = -1;
};

// Sets or removes PATH until the end of the object.
class PathGuard {
public:
    PathGuard() {
        if (const char* path = getenv("PATH")) {
            had_ = true;
            // Copied into a string, since the pointer from getenv may become invalid once setenv
            // changes PATH.
            previous_ = path;
        }
    }
    ~PathGuard() {
        if (had_) {
            setenv("PATH", previous_.c_str(), 1);
        } else {
            unsetenv("PATH");
        }
    }
    void Set(const std::string& value) { setenv("PATH", value.c_str(), 1); }
    void Unset() { unsetenv("PATH"); }

private:
    // Tells an unset PATH from an empty one, which previous_ alone could not.
    bool had_ = false;
    std::string previous_;
};

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogCommandline(false);
        // A flag left set by an earlier test would make the runs of this one give -1.
        CCommand::SetAborting(false);
        // Bounds every test that would otherwise hang.
        CCommand::SetTimeLimitMs(20000);
    }
    void TearDown() override {
        SetLogCommandline(false);
        CCommand::SetAborting(false);
        // 10 * 60 * 1000 is 600000 ms, ten minutes; it replaces the short limits some tests set.
        CCommand::SetTimeLimitMs(10L * 60 * 1000);
    }

    // A shell script as a tool in the working directory.
    void Tool(const std::string& name, const std::string& body, int mode = 0755) {
        // The name may hold a folder, as in "bin/tool". The shebang line lets the kernel start the
        // script directly, without a shell on the caller's side.
        temp.Write(name, "#!/bin/sh\n" + body + "\n", mode);
    }
    std::string Path(const std::string& name) const { return temp.path() + "/" + name; }

    static long long MsSince(Clock::time_point start) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    }

    TempDir temp;
    CCommand command;
};

// Whether the process is gone or only a zombie, waiting up to two seconds.
bool ProcessEnds(pid_t pid) {
    for (int i = 0; i < 200; ++i) {
        std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        // The process name stands in parentheses and may itself contain blanks or parentheses, so
        // the state is looked for after the last one. In "1234 (sleep) Z 1" the four characters
        // from there are ") Z ".
        size_t paren = stat.rfind(')');
        // A zombie counts as ended: it has been killed, and only its new parent has yet to collect
        // it.
        if (stat.empty() || (paren != std::string::npos && stat.compare(paren, 4, ") Z ") == 0)) {
            return true;
        }
        usleep(10000);
    }
    return false;
}

struct EndCase {
    const char* body;
    int result;
    const char* output;
};

TEST_F(CommandTest, ResultOfAToolThatEnds) {
    // An exit code keeps its low eight bits, so 256 comes back as 0. A signal gives its bare
    // number, so 9 alone does not tell "exit 9" from a kill. "ulimit -c 0" prevents a core dump,
    // which would turn 11 into 139.
    const EndCase cases[] = {
        {"printf 'all fine\\n'; exit 0", 0, "all fine\n"},
        {"printf 'partial'; exit 3", 3, "partial"},
        // A tool's own 127 is not a start failure.
        {"exit 127", 127, ""},
        {"exit 255", 255, ""},
        {"exit 256", 0, ""},
        // Output closed well before the end: the run waits for the status.
        {"printf 'x'; exec >&- 2>&-; sleep 0.2; exit 5", 5, "x"},
        // Signals: the raw wait status.
        {"printf 'x'; kill -9 $$", 9, "x"},
        {"kill -TERM $$", 15, ""},
        {"ulimit -c 0; kill -SEGV $$", 11, ""},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.body);
        Tool("tool", c.body);
        // The old text must be gone afterwards: a run replaces the output and does not append to
        // it.
        std::string output = "previous";
        StderrCapture err;
        EXPECT_EQ(command.Run(output, "tool", nullptr), c.result);
        EXPECT_EQ(output, c.output);
        // For 127 and 255 this shows that a tool's own code is not reported as a failed start.
        EXPECT_EQ(err.Text(), "");
    }
}

TEST_F(CommandTest, SegmentationFaultWithCoreDumpGivesTheCoreFlag) {
    Tool("tool", "ulimit -c unlimited 2>/dev/null; kill -SEGV $$");
    std::string output;
    int result = command.Run(output, "tool", nullptr);
    bool coreWritten = false;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
        // Where a core goes depends on the kernel's core pattern. A file here proves the dump, but
        // its absence proves nothing, so the check below then accepts both 11 and 139 (11 + 128).
        if (entry.path().filename().string().rfind("core", 0) == 0) coreWritten = true;
    }
    // The flag is 128; the kernel sets it only when it dumped the core.
    if (coreWritten) {
        EXPECT_EQ(result, 139);
    } else {
        EXPECT_TRUE(result == 11 || result == 139) << result;
    }
}

TEST_F(CommandTest, FileThatCannotBeExecutedGives255AndTheMessage) {
    // The second literal is split after \x7f because the E of ELF is a hexadecimal digit and would
    // be taken into the escape. The trace shows the modes in decimal: 420 for 0644, 493 for 0755.
    struct Case {
        const char* content;
        int mode;
    } cases[] = {
        {"#!/bin/sh\necho never\n", 0644},           // no execute permission
        {"\x7f" "ELF garbage\x01\x02\n", 0755},    // not a program
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        temp.Write("tool", c.content, c.mode);
        // The search has to succeed, so that the failure below comes from the start itself; a
        // failed search would give -1.
        ASSERT_EQ(FindInPath("tool"), Path("tool"));
        std::string output = "previous";
        StderrCapture err;
        EXPECT_EQ(command.Run(output, "tool", "-a", nullptr), 255);
        EXPECT_EQ(output, "");
        // The message is what tells this 255 from a tool that ends with "exit 255".
        EXPECT_EQ(err.Text(), "Couldn't run '" + Path("tool") + "'\n");
    }
}

TEST_F(CommandTest, ToolNotFoundLeavesTheOutputAndLogsNothing) {
    HostCapture host;
    // With logging on, the empty log at the end shows that a command line is not logged when its
    // tool is not found.
    SetLogCommandline(true);
    std::filesystem::create_directory(Path("tool"));  // a directory is no tool
    for (const char* name : {"nosuchtool", "tool"}) {
        SCOPED_TRACE(name);
        std::string output = "previous";
        StderrCapture err;
        EXPECT_EQ(command.Run(output, name, "-a", nullptr), -1);
        // Unlike a failed start, a failed search leaves the caller's text alone.
        EXPECT_EQ(output, "previous");
        EXPECT_EQ(err.Text(), "");
    }
    EXPECT_TRUE(host.Logs().empty());
}

TEST_F(CommandTest, FileGoneBeforeTheStartGivesMinusOne) {
    std::string output = "previous";
    StderrCapture err;
    // RunFile takes the path as given, so the missing file is noticed only after the output has
    // been cleared.
    EXPECT_EQ(command.RunFile(output, Path("gone"), {"-a"}), -1);
    EXPECT_EQ(output, "");
    EXPECT_EQ(err.Text(), "Error: Couldn't run '" + Path("gone") + "' - missing executable\n");
}

TEST_F(CommandTest, ArgumentsReachTheToolUnchangedWithoutAShell) {
    Tool("tool", "for a in \"$@\"; do printf '[%s]' \"$a\"; done; printf '%s' \"$0\"");
    std::string output;
    // A shell would expand $HOME and *, drop the unquoted empty argument and split the last one at
    // ; and |. The kernel hands a script the path it was executed by, so $0 shows the full path.
    EXPECT_EQ(command.RunArgs(output, "tool", {"a b", "$HOME", "*", "", "x;y|z"}), 0);
    EXPECT_EQ(output, "[a b][$HOME][*][][x;y|z]" + Path("tool"));
}

TEST_F(CommandTest, StandardOutputAndErrorInTheOrderWritten) {
    // Both descriptors lead to one pipe, which keeps the order of the writes, even for "four",
    // written by a separate process.
    Tool("tool",
         "echo one\n"
         "echo two >&2\n"
         "echo three\n"
         "/bin/echo four >&2\n"
         "exit 2");
    std::string output;
    EXPECT_EQ(command.Run(output, "tool", nullptr), 2);
    EXPECT_EQ(output, "one\ntwo\nthree\nfour\n");
}

TEST_F(CommandTest, CommandLineIsLoggedAsTextOnlyWhenSwitchedOn) {
    Tool("smartctl", "exit 0");
    HostCapture host;
    std::string output;
    EXPECT_EQ(command.Run(output, "smartctl", "-a", "/dev/sda", nullptr), 0);
    EXPECT_TRUE(host.Logs().empty());

    SetLogCommandline(true);
    EXPECT_EQ(command.Run(output, "smartctl", "-a", "/dev/sda", nullptr), 0);
    // Percent signs must come out literally; used as a printf format, this line would read
    // arguments that do not exist.
    EXPECT_EQ(command.Run(output, "smartctl", "100%s", "%d%n", nullptr), 0);
    EXPECT_EQ(host.Logs(),
              (std::vector<std::string>{Path("smartctl") + " -a /dev/sda",
                                        Path("smartctl") + " 100%s %d%n"}));
    EXPECT_EQ(host.Logs(kLogInfo).size(), 2u);
}

TEST_F(CommandTest, StandardInputIsDevNull) {
    // Our own standard input has a line waiting; the tool must not see it.
    int ends[2];
    // The write end stays open until after the run, so a tool that inherited this pipe would read
    // the line and not see an end of file.
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "secret\n", 7), 7);
    int savedInput = dup(STDIN_FILENO);
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);

    Tool("tool",
         "if read -r line; then echo \"read: $line\"; else echo eof; fi\n"
         "readlink /proc/$$/fd/0");
    std::string output;
    int result = command.Run(output, "tool", nullptr);
    // Put back before the checks, so the test program has its own input again whatever they find.
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
    close(ends[1]);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(output, "eof\n/dev/null\n");
}

TEST_F(CommandTest, OnlyTheStandardDescriptorsReachTheTool) {
    int file = open(Path("held-open.txt").c_str(), O_WRONLY | O_CREAT, 0644);  // no close-on-exec
    ASSERT_GE(file, 0);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    struct stat pipeStat;
    ASSERT_EQ(fstat(ends[0], &pipeStat), 0);
    // This is how /proc names a pipe: by its inode number, which identifies the test's own pipe in
    // the tool's listing.
    const std::string testPipe = "pipe:[" + std::to_string(pipeStat.st_ino) + "]";

    Tool("tool", "for f in /proc/$$/fd/*; do echo \"${f##*/} $(readlink $f)\"; done");
    std::string output;
    EXPECT_EQ(command.Run(output, "tool", nullptr), 0);
    close(file);
    close(ends[0]);
    close(ends[1]);

    // Looks for the two known descriptors and does not compare the whole list, because the shell
    // may hold one of its own for the script.
    EXPECT_EQ(output.find("held-open.txt"), std::string::npos) << output;
    EXPECT_EQ(output.find(testPipe), std::string::npos) << output;
    EXPECT_NE(output.find("0 /dev/null\n"), std::string::npos) << output;
    // Standard output and error are the one pipe.
    std::istringstream lines(output);
    std::string line, out, err;
    while (std::getline(lines, line)) {
        if (line.rfind("1 ", 0) == 0) out = line.substr(2);
        if (line.rfind("2 ", 0) == 0) err = line.substr(2);
    }
    EXPECT_EQ(out.rfind("pipe:[", 0), 0u) << output;
    EXPECT_EQ(out, err);
}

TEST_F(CommandTest, RunPastTheTimeLimitIsKilled) {
    CCommand::SetTimeLimitMs(300);
    // The second script closes its output and sleeps on. The end of the pipe arrives early there,
    // so the limit must also cover the wait for the exit status.
    for (const char* body : {"echo before\nsleep 30\necho after",
                             "echo before\nexec >&- 2>&-\nsleep 30"}) {
        SCOPED_TRACE(body);
        Tool("tool", body);
        HostCapture host;
        std::string output;
        auto start = Clock::now();
        EXPECT_EQ(command.Run(output, "tool", "-x", nullptr), -1);
        // Generous for a slow machine, yet well below the 30 seconds the script would sleep.
        EXPECT_LT(MsSince(start), 10000);
        // What was written before the kill is kept.
        EXPECT_EQ(output, "before\n");
        auto errors = host.Logs(kLogError);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(Path("tool") + " -x"), std::string::npos) << errors[0];
    }
}

TEST_F(CommandTest, ChildThatKeepsThePipeOpenDoesNotHoldTheRun) {
    CCommand::SetTimeLimitMs(300);
    struct Case {
        const char* body;
        bool killedWithGroup;
    } cases[] = {
        {"sleep 30 &\necho $!", true},
        // Left the group: the run still ends at the limit.
        {"setsid sleep 30 &\necho $!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Tool("tool", c.body);
        HostCapture host;
        std::string output;
        auto start = Clock::now();
        EXPECT_EQ(command.Run(output, "tool", nullptr), -1);
        EXPECT_LT(MsSince(start), 10000);
        EXPECT_EQ(host.Logs(kLogError).size(), 1u);
        pid_t child = static_cast<pid_t>(std::atol(output.c_str()));
        // Guards the calls below: kill with 0 or -1 would signal a whole group or nearly every
        // process, and 1 is init.
        ASSERT_GT(child, 1) << output;
        if (c.killedWithGroup) {
            EXPECT_TRUE(ProcessEnds(child));
        } else {
            // Nothing else ends this one before its 30 seconds are over.
            kill(child, SIGKILL);
        }
    }
}

TEST_F(CommandTest, AbortKillsTheRunningToolAndRefusesNewRuns) {
    Tool("tool", "touch started\necho running\nsleep 30");
    Tool("other", "touch other-ran");
    HostCapture host;
    std::string output;
    std::atomic<int> result{0};
    std::atomic<bool> done{false};
    // Run blocks until the tool ends, so it needs its own thread; output belongs to that thread
    // until join.
    std::thread worker([&] {
        result = command.Run(output, "tool", nullptr);
        done = true;
    });
    // Waits up to 5 seconds (500 * 10 ms) for the script's marker, so that the abort meets a
    // running tool and not one yet to start.
    for (int i = 0; i < 500 && !std::filesystem::exists(Path("started")); ++i) usleep(10000);
    ASSERT_TRUE(std::filesystem::exists(Path("started")));
    auto start = Clock::now();
    CCommand::SetAborting(true);
    worker.join();
    EXPECT_LT(MsSince(start), 5000);
    EXPECT_EQ(result.load(), -1);
    EXPECT_EQ(output, "running\n");
    // An abort is wanted, so unlike the time limit it logs no error.
    EXPECT_TRUE(host.Logs(kLogError).empty());

    std::string kept = "previous";
    EXPECT_EQ(command.Run(kept, "other", nullptr), -1);
    EXPECT_EQ(kept, "previous");
    EXPECT_FALSE(std::filesystem::exists(Path("other-ran")));

    CCommand::SetAborting(false);
    // The same script now runs, so its missing marker before was due to the flag.
    EXPECT_EQ(command.Run(kept, "other", nullptr), 0);
    EXPECT_TRUE(std::filesystem::exists(Path("other-ran")));
}

TEST_F(CommandTest, OutputBeyond16MiBIsDroppedWithOneWarning) {
    // 20971520 bytes are 20 MiB, 4 more than are kept. The pipe must still be read to the end, or
    // head would block and the script would never reach "exit 4".
    Tool("tool", "head -c 20971520 /dev/zero\nexit 4");
    HostCapture host;
    std::string output;
    EXPECT_EQ(command.Run(output, "tool", nullptr), 4);
    EXPECT_EQ(output.size(), 16u * 1024 * 1024);
    EXPECT_EQ(output.find_first_not_of('\0'), std::string::npos);
    auto warnings = host.Logs(kLogWarning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(Path("tool")), std::string::npos) << warnings[0];
}

TEST_F(CommandTest, OutputOfExactly16MiBIsKeptWithoutWarning) {
    // 16777216 is 16 * 1024 * 1024: the limit itself is still allowed.
    Tool("tool", "head -c 16777216 /dev/zero");
    HostCapture host;
    std::string output;
    EXPECT_EQ(command.Run(output, "tool", nullptr), 0);
    EXPECT_EQ(output.size(), 16u * 1024 * 1024);
    EXPECT_TRUE(host.Logs().empty());
}

// The guard is built anew for each test, so PATH is restored whatever the test did to it.
class FindInPathTest : public CommandTest {
protected:
    PathGuard path;
};

TEST_F(FindInPathTest, WorkingDirectoryComesBeforePath) {
    Tool("tool", "exit 0");
    Tool("bin/tool", "exit 0");
    Tool("bin/other", "exit 0");
    path.Set(Path("bin") + ":/usr/bin:/bin");
    EXPECT_EQ(FindInPath("tool"), Path("tool"));
    EXPECT_EQ(FindInPath("other"), Path("bin/other"));
    EXPECT_EQ(FindInPath("missing"), "");
}

TEST_F(FindInPathTest, EmptyElementsOfPath) {
    // "bin/sh" under an empty element is "/bin/sh"; the working directory
    // has none.
    struct Case {
        const char* path;
        const char* found;
    } cases[] = {
        {"/nonexistent::/nonexistent2", "/bin/sh"},
        {":/nonexistent", "/bin/sh"},
        {":", "/bin/sh"},
        {"/nonexistent:", ""},  // a trailing empty element is dropped
        {"", ""},
        {"/nonexistent", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        path.Set(c.path);
        EXPECT_EQ(FindInPath("bin/sh"), c.found);
    }
}

TEST_F(FindInPathTest, PathUnsetSearchesOnlyTheWorkingDirectory) {
    Tool("tool", "exit 0");
    Tool("bin/other", "exit 0");
    path.Unset();
    EXPECT_EQ(FindInPath("tool"), Path("tool"));
    EXPECT_EQ(FindInPath("other"), "");
    // An unset PATH is not replaced by a default list, as execvp would do.
    EXPECT_EQ(FindInPath("sh"), "");
}

TEST_F(FindInPathTest, WhatCountsAsATool) {
    Tool("scripts/driveprep.sh", "exit 0");
    Tool("plain", "exit 0", 0600);
    std::filesystem::create_directory(Path("adir"));
    Tool("bin/tool", "exit 0");
    std::filesystem::create_symlink(Path("bin/tool"), Path("link"));
    std::filesystem::create_symlink(Path("adir"), Path("dirlink"));
    std::filesystem::create_symlink(Path("nowhere"), Path("dangling"));
    // Leaves the working directory as the only place where a name can be found.
    path.Set("/nonexistent");
    struct Case {
        const char* name;
        bool found;
    } cases[] = {
        {"scripts/driveprep.sh", true},
        {"plain", true},  // the execute permission is not looked at
        {"link", true},
        {"adir", false},
        {"dirlink", false},
        {"dangling", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Links are followed to decide whether the target is a file, but the path returned is that
        // of the link.
        EXPECT_EQ(FindInPath(c.name), c.found ? Path(c.name) : "");
    }
}

}  // namespace
