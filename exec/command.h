// Runs external tools: lookup in the working directory and PATH, output of
// stdout and stderr captured together, exit status decoded.
#pragma once

#include <string>
#include <vector>

// Full path of the first regular file named `name` in the working directory
// or a PATH element; empty when there is none.
std::string FindInPath(const std::string& name);

// Process-wide: log every command line at level 25 (else level 0).
void SetLogCommandline(bool on);
bool GetLogCommandline();

class CCommand {
public:
    // Run (output, tool, arg..., nullptr).  Results: the exit code (0..255)
    // of a normal end; the raw wait status when a signal ended the tool; 255
    // when the file cannot be executed; -1 when the tool is not found, could
    // not be started or waited for, ran past the time limit or was aborted;
    // 1 when an exception left the run.
    int Run(std::string& output, const char* tool, ...) __attribute__((sentinel));

    // Same with the arguments as a list (no terminating null).
    int RunArgs(std::string& output, const std::string& tool, const std::vector<std::string>& args);

    // Runs a file that was already looked up, with the results above (a file
    // gone since the lookup gives -1 and "Error: Couldn't run '<path>' -
    // missing executable" on standard error).
    int RunFile(std::string& output, const std::string& path, const std::vector<std::string>& args);

    // A run that lasts longer is killed with its process group (default 10
    // minutes; 0 or less: no limit).  Process-wide; tests lower it.
    static void SetTimeLimitMs(long ms);
    static long GetTimeLimitMs();

    // While aborting: the running tool is killed and new runs return -1 at
    // once.  Set by the stop sequence (from any thread), cleared by the next
    // start.
    static void SetAborting(bool on);
    static bool IsAborting();
};
