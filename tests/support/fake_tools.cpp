/*
 * Turns calls on a FakeTools object into files that the fake program works from, and reads its
 * call log back. Both Answer forms and AnswerFile end in AnswerSequence, which gets an emptied
 * case folder from FreshCase and writes one group of files per step. FindCase recognises a case by
 * its encoded argument list, for replacing an answer as well as for Delay, which therefore has to
 * come after the answer. Answers and calls live only on disk, so two objects on the same folder
 * share them; the object itself remembers just the folder and the PATH to restore.
 */
#include "tests/support/fake_tools.h"
#include "tests/fakes/arg_encoding.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

const char kFakeUnexpectedMarker[] = "FAKETOOL: unexpected arguments:";

namespace {

void WriteBytes(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, is still
    // seen by the check below.
    out.close();
    if (!out) throw std::runtime_error("FakeTools: cannot write " + path);
}

// A file that cannot be opened reads as empty, with no error. Calls relies on this for a tool that
// was never called; AnswerFile checks for the file first.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Cutting at the first line feed loses nothing of an argument list, because line feeds inside
// arguments are escaped.
std::string ReadLine(const std::string& path) {
    std::string text = ReadBytes(path);
    size_t end = text.find('\n');
    if (end != std::string::npos) text.erase(end);
    return text;
}

}  // namespace

std::string TestDataPath(const std::string& relative) {
#ifdef ZZ_TEST_DATA_DIR
    return std::string(ZZ_TEST_DATA_DIR) + "/" + relative;
#else
    // Without the macro the path is taken from the working directory, which a TempDir changes.
    return relative;
#endif
}

FakeTools::FakeTools(const std::string& dir) : dir_(dir) {
    fs::create_directories(dir_);
}

FakeTools::~FakeTools() {
    if (!pathChanged_) return;
    // An unset PATH and an empty one are different states, so each is put back as it was.
    if (hadPath_) {
        setenv("PATH", previousPath_.c_str(), 1);
    } else {
        unsetenv("PATH");
    }
}

bool FakeTools::Available() {
#ifdef ZZ_FAKE_TOOL
    return true;
#else
    return false;
#endif
}

std::string FakeTools::Path(const std::string& tool) const {
    return dir_ + "/" + tool;
}

std::string FakeTools::CaseRoot(const std::string& tool) const {
    return Path(tool) + ".d";
}

void FakeTools::Install(const std::string& tool) {
#ifdef ZZ_FAKE_TOOL
    fs::path link = Path(tool);
    // A tool name may contain a slash, in which case the link's own folder has to exist first.
    fs::create_directories(link.parent_path());
    fs::create_directories(CaseRoot(tool));
    std::error_code ec;
    // create_symlink fails when the name is taken, so an earlier link goes first. An error here is
    // ignored, since the link creation below throws if the old entry is still there.
    fs::remove(link, ec);
    fs::create_symlink(ZZ_FAKE_TOOL, link);
#else
    (void)tool;
    throw std::runtime_error("FakeTools: the fake tool program is not built here");
#endif
}

void FakeTools::Remove(const std::string& tool) {
    std::error_code ec;
    fs::remove(Path(tool), ec);
    // Removing a tool that is not installed sets no error, so this throws only when the removal
    // really failed.
    if (ec) throw std::runtime_error("FakeTools: cannot remove " + Path(tool));
}

std::string FakeTools::FindCase(const std::string& tool, const FakeArgs& args) const {
    std::error_code ec;
    std::string wanted = EncodeArgs(args);
    // With the error code, a missing case folder gives an empty loop instead of an exception, and
    // the result is the empty string for "not found".
    for (const fs::directory_entry& entry : fs::directory_iterator(CaseRoot(tool), ec)) {
        if (!entry.is_directory()) continue;
        std::string argsFile = entry.path().string() + "/args";
        // The existence check matters because ReadLine returns an empty text both for a missing
        // file and for an empty first line.
        if (fs::exists(argsFile) && ReadLine(argsFile) == wanted) return entry.path().string();
    }
    return std::string();
}

std::string FakeTools::FreshCase(const std::string& tool, const FakeArgs& args) {
    std::string root = CaseRoot(tool);
    fs::create_directories(root);
    std::string found = FindCase(tool, args);
    if (!found.empty()) {
        // Deleting the whole folder also drops the old steps, delay and counter. Otherwise a
        // one-step answer that replaces three steps would still have 2.out and 3.out behind it.
        fs::remove_all(found);
    } else {
        // Zero-padded numbers keep the fake's name order the order of creation.
        for (int number = 1;; ++number) {
            char name[32];
            snprintf(name, sizeof name, "case.%04d", number);
            if (!fs::exists(root + "/" + name)) {
                found = root + "/" + name;
                break;
            }
        }
    }
    fs::create_directories(found);
    // The line feed is only the line's end; ReadLine takes it off before FindCase compares.
    WriteBytes(found + "/args", EncodeArgs(args) + "\n");
    return found;
}

void FakeTools::Answer(const std::string& tool, const FakeArgs& args, const std::string& out,
                       int exit) {
    FakeStep step;
    step.out = out;
    step.exit = exit;
    AnswerSequence(tool, args, {step});
}

void FakeTools::Answer(const std::string& tool, const FakeArgs& args, const FakeStep& step) {
    AnswerSequence(tool, args, {step});
}

void FakeTools::AnswerSequence(const std::string& tool, const FakeArgs& args,
                               const std::vector<FakeStep>& steps) {
    // Checked before FreshCase, so a bad call does not wipe an existing answer.
    if (steps.empty()) throw std::invalid_argument("FakeTools: a sequence needs a step");
    std::string dir = FreshCase(tool, args);
    for (size_t i = 0; i < steps.size(); ++i) {
        // Step files count from 1: steps[0] goes to 1.out and 1.exit. The .err and .signal files
        // are written only when the step has them.
        std::string base = dir + "/" + std::to_string(i + 1);
        WriteBytes(base + ".out", steps[i].out);
        WriteBytes(base + ".exit", std::to_string(steps[i].exit) + "\n");
        if (!steps[i].err.empty()) WriteBytes(base + ".err", steps[i].err);
        if (steps[i].signal) WriteBytes(base + ".signal", std::to_string(steps[i].signal) + "\n");
    }
}

void FakeTools::AnswerFile(const std::string& tool, const FakeArgs& args,
                           const std::string& fixture, int exit) {
    std::string path = !fixture.empty() && fixture[0] == '/' ? fixture : TestDataPath(fixture);
    // Without this check a mistyped fixture name would become an empty answer, because ReadBytes
    // does not report a missing file.
    if (!fs::is_regular_file(path)) throw std::runtime_error("FakeTools: no fixture " + path);
    Answer(tool, args, ReadBytes(path), exit);
}

// The delay belongs to the case, not to a step. A new answer for the same arguments clears it, so
// it has to be set again.
void FakeTools::Delay(const std::string& tool, const FakeArgs& args, long ms) {
    std::string dir = FindCase(tool, args);
    if (dir.empty()) throw std::runtime_error("FakeTools: Delay before an answer for " + tool);
    WriteBytes(dir + "/delay_ms", std::to_string(ms) + "\n");
}

FakeCalls FakeTools::Calls(const std::string& tool) const {
    FakeCalls calls;
    std::istringstream lines(ReadBytes(CaseRoot(tool) + "/calls"));
    std::string line;
    while (std::getline(lines, line)) calls.push_back(DecodeArgs(line));
    return calls;
}

int FakeTools::CallCount(const std::string& tool, const FakeArgs& args) const {
    int count = 0;
    for (const FakeArgs& call : Calls(tool)) {
        if (call == args) ++count;
    }
    return count;
}

void FakeTools::ClearCalls(const std::string& tool) {
    std::error_code ec;
    fs::remove(CaseRoot(tool) + "/calls", ec);
}

void FakeTools::PrependToPath() {
    const char* path = getenv("PATH");
    // Only the first call saves the old PATH. A second one would otherwise save the value that
    // already has the folder in it, and the destructor would restore that.
    if (!pathChanged_) {
        pathChanged_ = true;
        hadPath_ = path != nullptr;
        previousPath_ = path ? path : "";
    }
    std::string value = dir_;
    // No colon is added when PATH is unset or empty, as an empty entry in PATH stands for the
    // current directory.
    if (path && *path) value += std::string(":") + path;
    setenv("PATH", value.c_str(), 1);
}

std::string FakeTools::EncodeArgs(const FakeArgs& args) {
    return EncodeArgList(args);
}

FakeArgs FakeTools::DecodeArgs(const std::string& line) {
    FakeArgs args;
    // An empty line is a call without arguments. A single empty argument is written as "\e", which
    // keeps {} and {""} apart.
    if (line.empty()) return args;
    args.emplace_back();
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // A bare tab can only be a separator, as tabs inside arguments are escaped. "-i", a tab
        // and "\e" decode to {"-i", ""}.
        if (c == '\t') {
            args.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            char next = line[++i];
            switch (next) {
            case 't': args.back() += '\t'; break;
            case 'n': args.back() += '\n'; break;
            case 'r': args.back() += '\r'; break;
            case 'e': break;
            // Covers the doubled backslash, which yields one. A lone backslash at the end of the
            // line does not get here and is kept as it is.
            default: args.back() += next;
            }
        } else {
            args.back() += c;
        }
    }
    return args;
}
