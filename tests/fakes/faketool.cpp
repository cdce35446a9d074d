// faketool: one program that stands in for any external tool in the tests.
//
// Install it under a tool's name (a symbolic link or a copy, for example
// <dir>/smartctl) and run it by that path.  It takes <dir> and the tool name
// from argv[0] as given (a link is not resolved) and reads its answers from
// the case folder <dir>/<tool>.d/:
//
//   <tool>.d/calls            every call, one line each, appended by the fake
//   <tool>.d/<case>/          one folder per argument list; any name
//       args                  the argument list (argv[1..]), encoded as below,
//                             one line; compared as a whole and exactly
//       delay_ms              optional: milliseconds to wait before answering
//       1.out                 call 1: bytes written to standard output
//       1.err                 call 1: bytes written to standard error, after
//                             the output (optional)
//       1.exit                call 1: exit code in decimal (optional, 0)
//       1.signal              call 1: signal number the fake kills itself
//                             with after writing (optional)
//       2.out 2.err ...       call 2, and so on; a step exists when any of
//                             its files exists, steps are counted from 1 up
//                             to the first missing one, and the last step
//                             answers every further call
//       count                 the case's call counter, kept by the fake
//                             (under flock, so parallel calls count right)
//
// Argument encoding (the args files and the lines of calls): the arguments
// are joined with a tab; in each argument a backslash is written "\\", a tab
// "\t", a line feed "\n", a carriage return "\r", and an empty argument is
// "\e".  No arguments at all is an empty line.
//
// Arguments without a case (or no case folder at all): the line
// "FAKETOOL: unexpected arguments: " followed by the arguments, each in
// single quotes, goes to standard output and standard error, and the exit
// code is 1.  Every call is logged, expected or not, before it is answered.
//
// A plain C++17/POSIX program: it depends on nothing of the project.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include "tests/fakes/arg_encoding.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kMarker[] = "FAKETOOL: unexpected arguments:";

std::string Encode(const std::vector<std::string>& args) {
    return EncodeArgList(args);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whole file as bytes; false when it cannot be read.
bool ReadWhole(const std::string& path, std::string& text) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    text.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            return n == 0;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
}

// Copies a file to a descriptor; a missing file writes nothing.
void Copy(const std::string& path, int to) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || !WriteAll(to, buffer, static_cast<size_t>(n))) break;
    }
    close(fd);
}

// First line of a file as a number; `fallback` when missing or not a number.
long ReadNumber(const std::string& path, long fallback) {
    std::string text;
    if (!ReadWhole(path, text)) return fallback;
    char* end = nullptr;
    errno = 0;
    long value = strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno != 0) return fallback;
    return value;
}

// The args file's line without its line end.
std::string ReadArgsLine(const std::string& path) {
    std::string text;
    if (!ReadWhole(path, text)) return std::string();
    size_t end = text.find('\n');
    if (end != std::string::npos) text.erase(end);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

// Appends one line to the calls log, under an exclusive lock.
void LogCall(const std::string& caseDir, const std::string& line) {
    std::string path = caseDir + "/calls";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {}
    std::string text = line + "\n";
    WriteAll(fd, text.data(), text.size());
    flock(fd, LOCK_UN);
    close(fd);
}

// Increments the case's counter and returns the new value (1 for the first
// call).  The lock makes concurrent fakes count each call once.
long NextCall(const std::string& dir) {
    std::string path = dir + "/count";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return 1;
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {}
    char buffer[32] = {0};
    ssize_t n = pread(fd, buffer, sizeof buffer - 1, 0);
    long count = n > 0 ? strtol(buffer, nullptr, 10) : 0;
    if (count < 0) count = 0;
    ++count;
    int length = snprintf(buffer, sizeof buffer, "%ld\n", count);
    if (ftruncate(fd, 0) == 0) {
        ssize_t written = pwrite(fd, buffer, static_cast<size_t>(length), 0);
        (void)written;
    }
    flock(fd, LOCK_UN);
    close(fd);
    return count;
}

bool StepExists(const std::string& dir, long step) {
    std::string base = dir + "/" + std::to_string(step);
    return Exists(base + ".out") || Exists(base + ".err") || Exists(base + ".exit") ||
           Exists(base + ".signal");
}

void Sleep(long ms) {
    if (ms <= 0) return;
    struct timespec left;
    left.tv_sec = ms / 1000;
    left.tv_nsec = (ms % 1000) * 1000000L;
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

// The case folder whose args match; empty when there is none.  Folders are
// tried in name order so that the answer never depends on directory order.
std::string FindCase(const std::string& caseRoot, const std::string& wanted) {
    DIR* dir = opendir(caseRoot.c_str());
    if (!dir) return std::string();
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string path = caseRoot + "/" + name;
        if (!IsDirectory(path) || !Exists(path + "/args")) continue;
        if (ReadArgsLine(path + "/args") == wanted) return path;
    }
    return std::string();
}

// The directory that holds the program as it was started: argv[0]'s folder,
// or, for a bare name, the first PATH element that has it (as a shell found
// it).
void SplitProgram(const std::string& argv0, std::string& folder, std::string& tool) {
    size_t slash = argv0.rfind('/');
    if (slash != std::string::npos) {
        folder = slash == 0 ? "/" : argv0.substr(0, slash);
        tool = argv0.substr(slash + 1);
        return;
    }
    tool = argv0;
    folder = ".";
    const char* path = getenv("PATH");
    std::string list = path ? path : "";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string element = list.substr(start, end - start);
        if (element.empty()) element = ".";
        if (access((element + "/" + tool).c_str(), X_OK) == 0) {
            folder = element;
            return;
        }
        start = end + 1;
    }
}

std::string Quoted(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) {
        std::vector<std::string> one(1, arg);
        text += " '" + (arg.empty() ? std::string() : Encode(one)) + "'";
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder, tool;
    SplitProgram(argc > 0 && argv[0] ? argv[0] : "faketool", folder, tool);
    std::string caseRoot = folder + "/" + tool + ".d";

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    std::string line = Encode(args);
    LogCall(caseRoot, line);

    std::string caseDir = FindCase(caseRoot, line);
    if (caseDir.empty()) {
        std::string message = std::string(kMarker) + Quoted(args) + "\n";
        WriteAll(1, message.data(), message.size());
        WriteAll(2, message.data(), message.size());
        return 1;
    }

    long call = NextCall(caseDir);
    long step = 1;
    while (step < call && StepExists(caseDir, step + 1)) ++step;
    std::string base = caseDir + "/" + std::to_string(step);

    Sleep(ReadNumber(caseDir + "/delay_ms", 0));
    Copy(base + ".out", 1);
    Copy(base + ".err", 2);

    long signal = ReadNumber(base + ".signal", 0);
    if (signal > 0 && signal < NSIG) {
        // Default action and unblocked, so the signal really ends the fake.
        std::signal(static_cast<int>(signal), SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, static_cast<int>(signal));
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(static_cast<int>(signal));
    }
    return static_cast<int>(ReadNumber(base + ".exit", 0) & 0xff);
}
