// A small fork+exec runner for the tool tests, independent of the module's
// own command runner, so that the fake can be checked on its own.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

struct ProgramResult {
    int status = -1;   // raw wait status, -1 when nothing ran
    std::string out;   // standard output (everything when merged)
    std::string err;   // standard error (empty when merged)

    bool Exited() const { return status != -1 && WIFEXITED(status); }
    int ExitCode() const { return Exited() ? WEXITSTATUS(status) : -1; }
    int Signal() const { return status != -1 && WIFSIGNALED(status) ? WTERMSIG(status) : 0; }
};

// Runs `path` with argv[0] = `argv0` (the path when empty) and the arguments.
// With `merged` standard error goes into `out` like the module's runner does.
// A bare `path` without a slash is looked up on PATH (execvp).
inline ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                                bool merged = false, const std::string& argv0 = "") {
    ProgramResult result;
    int outPipe[2];
    int errPipe[2] = {-1, -1};
    if (pipe2(outPipe, O_CLOEXEC) != 0) return result;
    if (!merged && pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    std::vector<std::string> strings;
    strings.push_back(argv0.empty() ? path : argv0);
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(&s[0]);
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        if (!merged) {
            close(errPipe[0]);
            close(errPipe[1]);
        }
        return result;
    }
    if (pid == 0) {
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        dup2(outPipe[1], 1);
        dup2(merged ? outPipe[1] : errPipe[1], 2);
        if (path.find('/') == std::string::npos) {
            execvp(path.c_str(), argv.data());
        } else {
            execv(path.c_str(), argv.data());
        }
        _exit(127);
    }
    close(outPipe[1]);
    if (!merged) close(errPipe[1]);

    struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {merged ? -1 : errPipe[0], POLLIN, 0}};
    int remaining = merged ? 1 : 2;
    while (remaining > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --remaining;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            }
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd >= 0) close(fds[i].fd);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return result;
    }
    result.status = status;
    return result;
}

// The first executable `name` on PATH; empty when there is none.
inline std::string FindExecutable(const std::string& name) {
    const char* path = getenv("PATH");
    std::string list = path ? path : "";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string candidate = list.substr(start, end - start) + "/" + name;
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return std::string();
}
