#include "exec/command.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "plugin/host_channel.h"

extern char** environ;

namespace {

constexpr long kDefaultTimeLimitMs = 10L * 60 * 1000;
constexpr size_t kOutputCap = 16u * 1024 * 1024;
constexpr size_t kReadBlock = 64 * 1024;
// Longest sleep of a run: an abort or the deadline is noticed within it.
constexpr int kPollSliceMs = 100;
// How long a killed tool may take to go before the run gives up on it.
constexpr int kKillGraceMs = 5000;

std::atomic<bool> g_logCommandline{false};
std::atomic<long> g_timeLimitMs{kDefaultTimeLimitMs};
std::atomic<bool> g_aborting{false};

// Process groups of the running tools, for the aborting thread.  A group is
// listed only while its leader is not reaped, so its id cannot be reused.
std::mutex& RunningMutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<pid_t>& RunningGroups() {
    static std::set<pid_t> groups;
    return groups;
}

void WriteStderr(const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(STDERR_FILENO, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    void Reset(int fd = -1) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

class SpawnActions {
public:
    SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnActions() {
        if (ok_) posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    // The pipe's write end on 1 and 2, /dev/null on 0, nothing else open.
    bool Prepare(int writeEnd) {
        return ok_ && posix_spawn_file_actions_adddup2(&actions_, writeEnd, STDOUT_FILENO) == 0 &&
               posix_spawn_file_actions_adddup2(&actions_, writeEnd, STDERR_FILENO) == 0 &&
               posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0) ==
                   0 &&
               posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1) == 0;
    }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
    bool ok_ = false;
};

class SpawnAttributes {
public:
    SpawnAttributes() { ok_ = posix_spawnattr_init(&attr_) == 0; }
    ~SpawnAttributes() {
        if (ok_) posix_spawnattr_destroy(&attr_);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    // The child leads a process group of its own, so that it can be killed
    // with everything it started.
    bool Prepare() {
        return ok_ && posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETPGROUP) == 0 &&
               posix_spawnattr_setpgroup(&attr_, 0) == 0;
    }
    const posix_spawnattr_t* get() const { return &attr_; }

private:
    posix_spawnattr_t attr_;
    bool ok_ = false;
};

int OpenPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    long fd = syscall(SYS_pidfd_open, pid, 0);
    return fd >= 0 ? static_cast<int>(fd) : -1;
#else
    return -1;
#endif
}

// A started tool: listed among the running groups until it is reaped, and
// killed with its group when the run leaves before it ended.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {
        std::lock_guard<std::mutex> lock(RunningMutex());
        RunningGroups().insert(pid_);
        // An abort that came between the caller's check and the start.
        if (g_aborting.load()) Kill();
    }
    ~Child() {
        if (!reaped_) {
            Kill();
            Reap(kKillGraceMs);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Descriptor that polls readable when the child ends (-1 when the kernel
    // has none).  Opened when first needed: most tools end with their output.
    int pidfd() {
        if (!pidfdTried_) {
            pidfdTried_ = true;
            pidfd_.Reset(OpenPidfd(pid_));
        }
        return pidfd_.get();
    }

    void Kill() const {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);  // in case it left its group
    }

    // Whether the child has ended, without reaping it.  A child that cannot
    // be waited for any more counts as ended (the reap then fails).
    bool HasEnded() const {
        siginfo_t info;
        std::memset(&info, 0, sizeof info);
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
            return info.si_pid == pid_;
        }
        return errno != EINTR;
    }

    // Waits at most `ms` (no bound when negative) for the end and reaps the
    // child.  The wait status, or -1 when the wait failed or timed out
    // (`gaveUp` tells the latter).
    int Reap(int ms, bool* gaveUp = nullptr) {
        if (gaveUp) *gaveUp = false;
        reaped_ = true;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        int backoffMs = 1;
        while (ms >= 0 && !HasEnded()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
            if (left <= 0) {
                Unlist();
                if (gaveUp) *gaveUp = true;
                return -1;
            }
            int slice = static_cast<int>(std::min<long long>(left, kPollSliceMs));
            if (pidfd() >= 0) {
                struct pollfd pfd = {pidfd(), POLLIN, 0};
                poll(&pfd, 1, slice);
            } else {
                usleep(static_cast<useconds_t>(std::min(slice, backoffMs)) * 1000);
                backoffMs = std::min(backoffMs * 2, 50);
            }
        }
        Unlist();
        int status = 0;
        pid_t r;
        do {
            r = waitpid(pid_, &status, 0);
        } while (r < 0 && errno == EINTR);
        return r == pid_ ? status : -1;
    }

private:
    void Unlist() const {
        std::lock_guard<std::mutex> lock(RunningMutex());
        RunningGroups().erase(pid_);
    }

    pid_t pid_;
    Fd pidfd_;
    bool pidfdTried_ = false;
    bool reaped_ = false;
};

std::string CommandLine(const std::string& path, const std::vector<std::string>& args) {
    std::string line = path;
    for (const std::string& arg : args) {
        line += ' ';
        line += arg;
    }
    return line;
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string WorkingDirectory() {
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// Appends a block to the captured text, keeping at most kOutputCap bytes;
// false when something was dropped.
bool AppendCapped(std::string& text, const char* data, size_t length) {
    size_t take = std::min(length, kOutputCap - text.size());
    if (take > 0) {
        // Grow in steps that never overshoot the cap.
        if (text.size() + take > text.capacity()) {
            text.reserve(std::min(kOutputCap, std::max(text.capacity() * 2, text.size() + take)));
        }
        text.append(data, take);
    }
    return take == length;
}

enum class Outcome { kFinished, kTimedOut, kAborted, kFailed };

}  // namespace

std::string FindInPath(const std::string& name) {
    std::string search = WorkingDirectory();
    if (!search.empty()) search += ':';
    if (const char* path = getenv("PATH")) search += path;

    size_t start = 0;
    for (;;) {
        size_t colon = search.find(':', start);
        bool last = colon == std::string::npos;
        std::string element = search.substr(start, last ? std::string::npos : colon - start);
        // A trailing empty element does not count; an inner one stands for
        // the root.
        if (last && element.empty()) break;
        std::string candidate = element + "/" + name;
        if (IsRegularFile(candidate)) return candidate;
        if (last) break;
        start = colon + 1;
    }
    return std::string();
}

void SetLogCommandline(bool on) {
    g_logCommandline.store(on);
}

bool GetLogCommandline() {
    return g_logCommandline.load();
}

void CCommand::SetTimeLimitMs(long ms) {
    g_timeLimitMs.store(ms);
}

long CCommand::GetTimeLimitMs() {
    return g_timeLimitMs.load();
}

void CCommand::SetAborting(bool on) {
    std::lock_guard<std::mutex> lock(RunningMutex());
    g_aborting.store(on);
    if (!on) return;
    for (pid_t group : RunningGroups()) {
        kill(-group, SIGKILL);
        kill(group, SIGKILL);
    }
}

bool CCommand::IsAborting() {
    return g_aborting.load();
}

int CCommand::Run(std::string& output, const char* tool, ...) {
    if (!tool) return -1;
    std::vector<std::string> args;
    va_list list;
    va_start(list, tool);
    try {
        for (const char* arg = va_arg(list, const char*); arg; arg = va_arg(list, const char*)) {
            args.emplace_back(arg);
        }
    } catch (...) {
        va_end(list);
        return 1;
    }
    va_end(list);
    return RunArgs(output, tool, args);
}

int CCommand::RunArgs(std::string& output, const std::string& tool,
                      const std::vector<std::string>& args) {
    try {
        if (g_aborting.load()) {
            HostLog(kLogTrace, "Command not run while stopping: %s", tool.c_str());
            return -1;
        }
        std::string path = FindInPath(tool);
        if (path.empty()) return -1;
        return RunFile(output, path, args);
    } catch (...) {
        return 1;
    }
}

int CCommand::RunFile(std::string& output, const std::string& path,
                      const std::vector<std::string>& args) {
    try {
        const std::string line = CommandLine(path, args);
        if (g_aborting.load()) {
            HostLog(kLogTrace, "Command not run while stopping: %s", line.c_str());
            return -1;
        }
        HostLog(GetLogCommandline() ? kLogInfo : kLogTrace, "%s", line.c_str());

        struct stat st;
        if (stat(path.c_str(), &st) != 0) {
            WriteStderr("Error: Couldn't run '" + path + "' - missing executable\n");
            output.clear();
            return -1;
        }

        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            WriteStderr("Error: pipe() failed\n");
            output.clear();
            return -1;
        }
        Fd readEnd(ends[0]);
        Fd writeEnd(ends[1]);

        std::vector<std::string> strings;
        strings.reserve(args.size() + 1);
        strings.push_back(path);
        strings.insert(strings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& s : strings) argv.push_back(s.data());
        argv.push_back(nullptr);

        SpawnActions actions;
        SpawnAttributes attributes;
        if (!actions.Prepare(writeEnd.get()) || !attributes.Prepare()) {
            WriteStderr("Error: fork() failed\n");
            output.clear();
            return -1;
        }
        pid_t pid = -1;
        int rc = posix_spawn(&pid, path.c_str(), actions.get(), attributes.get(), argv.data(),
                             environ);
        writeEnd.Reset();
        if (rc == EAGAIN || rc == ENOMEM) {
            // No child process could be created.
            WriteStderr("Error: fork() failed\n");
            output.clear();
            return -1;
        }
        if (rc != 0) {
            // The child was created but could not execute the file.
            WriteStderr("Couldn't run '" + path + "'\n");
            output.clear();
            return 255;
        }
        Child child(pid);

        const long limitMs = GetTimeLimitMs();
        const auto startTime = std::chrono::steady_clock::now();
        std::string text;
        std::vector<char> block(kReadBlock);
        bool pipeOpen = true;
        bool ended = false;
        bool dropping = false;
        int backoffMs = 1;
        Outcome outcome = Outcome::kFinished;

        while (pipeOpen || !ended) {
            if (g_aborting.load()) {
                outcome = Outcome::kAborted;
                break;
            }
            int slice = kPollSliceMs;
            if (limitMs > 0) {
                long long elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - startTime)
                                        .count();
                if (elapsed >= limitMs) {
                    outcome = Outcome::kTimedOut;
                    break;
                }
                slice = static_cast<int>(std::min<long long>(slice, limitMs - elapsed));
            }

            struct pollfd fds[2];
            int count = 0;
            int pipeIndex = -1;
            int pidIndex = -1;
            if (pipeOpen) {
                pipeIndex = count;
                fds[count++] = {readEnd.get(), POLLIN, 0};
            }
            // Asked only once the output has ended: a tool's end normally
            // closes it.
            if (!pipeOpen && !ended && child.pidfd() >= 0) {
                pidIndex = count;
                fds[count++] = {child.pidfd(), POLLIN, 0};
            }
            if (count == 0) {
                // Output done, no way to be told of the end: look again soon.
                usleep(static_cast<useconds_t>(std::min(slice, backoffMs)) * 1000);
                backoffMs = std::min(backoffMs * 2, 50);
            } else if (poll(fds, static_cast<nfds_t>(count), slice) < 0) {
                if (errno == EINTR) continue;
                outcome = Outcome::kFailed;
                break;
            }

            if (pipeIndex >= 0 && fds[pipeIndex].revents != 0) {
                ssize_t n = read(readEnd.get(), block.data(), block.size());
                if (n > 0) {
                    if (!AppendCapped(text, block.data(), static_cast<size_t>(n)) && !dropping) {
                        dropping = true;
                        HostLog(kLogWarning, "Output of the command beyond 16 MiB dropped: %s",
                                line.c_str());
                    }
                } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                    pipeOpen = false;
                    readEnd.Reset();
                }
            }
            bool pidReady = pidIndex >= 0 && fds[pidIndex].revents != 0;
            if (!ended && (pidReady || !pipeOpen)) {
                ended = child.HasEnded();
            }
        }

        if (outcome == Outcome::kFinished && g_aborting.load()) outcome = Outcome::kAborted;
        int status = -1;
        if (outcome == Outcome::kFinished) {
            status = child.Reap(-1);
        } else {
            child.Kill();
            // A process that left the group may still hold the pipe: stop
            // reading it.
            readEnd.Reset();
            if (outcome == Outcome::kTimedOut) {
                HostLog(kLogError, "Command killed after running longer than %ld ms: %s", limitMs,
                        line.c_str());
            } else if (outcome == Outcome::kAborted) {
                HostLog(kLogInfo, "Command killed as the module stops: %s", line.c_str());
            } else {
                HostLog(kLogError, "Command killed after its output could not be read: %s",
                        line.c_str());
            }
            bool gaveUp = false;
            child.Reap(kKillGraceMs, &gaveUp);
            if (gaveUp) {
                HostLog(kLogError, "Command did not end after being killed: %s", line.c_str());
            }
        }

        output.swap(text);
        if (outcome != Outcome::kFinished || status == -1) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : status;
    } catch (...) {
        return 1;
    }
}
