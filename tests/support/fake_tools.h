// Fake external tools for the tests.
//
// One program (tests/fakes/faketool.cpp) stands in for every tool.  A
// FakeTools object installs it under tool names in one folder and writes its
// answers there; the module then finds the tools through the working
// directory (make the folder the TempDir) or PATH (PrependToPath).
//
//   TempDir temp;
//   FakeTools fakes(temp.path());
//   fakes.Install("smartctl");
//   fakes.AnswerFile("smartctl", {"-i", "/dev/sda"}, "smartctl/plain-disk/i.txt");
//   fakes.Answer("smartctl", {"--scan"}, "/dev/sda -d sat # /dev/sda, ATA device\n");
//   ... run the module ...
//   EXPECT_EQ(fakes.Calls("smartctl"), (FakeCalls{{"--scan"}, {"-i", "/dev/sda"}}));
//
// Layout in the folder, for the tool "smartctl":
//   smartctl            symbolic link to the fake program
//   smartctl.d/calls    one line per call: the arguments, encoded as below
//   smartctl.d/case.N/  one answer: "args" (the exact argument list), the
//                       steps 1.out / 1.err / 1.exit / 1.signal, 2.out ...,
//                       optional "delay_ms", and the fake's counter "count"
// A tool name with a slash ("scripts/driveprep.sh") makes the subfolder.
//
// Matching is exact: the whole argument list, empty arguments included.  A
// call with arguments that have no answer prints
// "FAKETOOL: unexpected arguments: '<arg>' ..." on standard output and
// standard error and exits with 1.  A sequence answers call 1 with its first
// step, call 2 with its second, ..., and every later call with its last one.
// Standard output is written before standard error, so the runner's merged
// text is the output followed by the error text.
//
// Argument encoding (the "args" files and the lines of "calls"): arguments
// joined by a tab; in each a backslash is "\\", a tab "\t", a line feed
// "\n", a carriage return "\r"; an empty argument is "\e".
#pragma once

#include <string>
#include <utility>
#include <vector>

using FakeArgs = std::vector<std::string>;
using FakeCalls = std::vector<FakeArgs>;

// The marker the fake prints for arguments it has no answer for.
extern const char kFakeUnexpectedMarker[];

// One answer of a tool.
struct FakeStep {
    FakeStep() = default;
    FakeStep(std::string out, int exit = 0, std::string err = std::string(), int signal = 0)
        : out(std::move(out)), exit(exit), err(std::move(err)), signal(signal) {}

    std::string out;  // standard output, byte for byte
    int exit = 0;     // exit code (0..255)
    std::string err;  // standard error, written after the output
    int signal = 0;   // when not 0 the fake kills itself with it after writing
};

class FakeTools {
public:
    // `dir` is created when missing.  Nothing is removed at the end: put it in
    // a TempDir.
    explicit FakeTools(const std::string& dir);
    // Puts PATH back when PrependToPath changed it.
    ~FakeTools();
    FakeTools(const FakeTools&) = delete;
    FakeTools& operator=(const FakeTools&) = delete;

    // Whether the fake program was built (32-bit builds only).
    static bool Available();

    const std::string& dir() const { return dir_; }
    // Full path of the installed tool.
    std::string Path(const std::string& tool) const;

    // Installs the fake under the tool's name (again after Remove).
    void Install(const std::string& tool);
    // Removes the tool's program; its answers and calls stay, so that Install
    // brings it back as it was.
    void Remove(const std::string& tool);

    // Answers for one argument list; a new answer for the same list replaces
    // the old one and restarts its sequence.
    void Answer(const std::string& tool, const FakeArgs& args, const std::string& out,
                int exit = 0);
    void Answer(const std::string& tool, const FakeArgs& args, const FakeStep& step);
    void AnswerSequence(const std::string& tool, const FakeArgs& args,
                        const std::vector<FakeStep>& steps);
    // Standard output from a fixture: relative paths are taken under the
    // test data folder (tests/data).
    void AnswerFile(const std::string& tool, const FakeArgs& args, const std::string& fixture,
                    int exit = 0);
    // The answer for these arguments waits this long first (the answer must
    // exist already).
    void Delay(const std::string& tool, const FakeArgs& args, long ms);

    // Every call of the tool so far, oldest first, and how often it was called
    // with these arguments.
    FakeCalls Calls(const std::string& tool) const;
    int CallCount(const std::string& tool, const FakeArgs& args) const;
    // Forgets the calls (not the answers, nor their sequence positions).
    void ClearCalls(const std::string& tool);

    // Puts the folder first on PATH until the end of this object.
    void PrependToPath();

    // The encoding of the fake's files (see above).
    static std::string EncodeArgs(const FakeArgs& args);
    static FakeArgs DecodeArgs(const std::string& line);

private:
    std::string CaseRoot(const std::string& tool) const;
    // The case folder for these arguments, emptied, or a new one.
    std::string FreshCase(const std::string& tool, const FakeArgs& args);
    std::string FindCase(const std::string& tool, const FakeArgs& args) const;

    std::string dir_;
    bool pathChanged_ = false;
    bool hadPath_ = false;
    std::string previousPath_;
};

// Fixture path under tests/data.
std::string TestDataPath(const std::string& relative);
