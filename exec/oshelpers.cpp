#include "exec/oshelpers.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include <cerrno>

#include <mntent.h>
#include <strings.h>
#include <sys/types.h>

#include <libproc2/pids.h>

#include "plugin/host_channel.h"

namespace {

// File-system types that need a block device: the lines of
// /proc/filesystems without the "nodev" column.  Empty when unreadable.
std::set<std::string> BlockFilesystemTypes(const std::string& path) {
    std::set<std::string> types;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream pieces(line);
        std::vector<std::string> words;
        std::string word;
        while (pieces >> word) words.push_back(word);
        if (words.size() == 1) types.insert(words[0]);
    }
    return types;
}

bool ContainsNoCase(const char* text, const char* word) {
    size_t length = std::strlen(word);
    for (; *text; ++text) {
        if (strncasecmp(text, word, length) == 0) return true;
    }
    return false;
}

struct MountTableCloser {
    void operator()(FILE* file) const { endmntent(file); }
};

}  // namespace

bool GetWritableMounts(std::map<std::string, std::string>& mounts,
                       const std::string& filesystemsPath, const std::string& mtabPath) {
    mounts.clear();
    std::set<std::string> types = BlockFilesystemTypes(filesystemsPath);
    if (types.empty()) return false;
    types.insert("cifs");

    std::unique_ptr<FILE, MountTableCloser> table(setmntent(mtabPath.c_str(), "r"));
    if (!table) return false;
    struct mntent entry;
    char buffer[4096];
    while (getmntent_r(table.get(), &entry, buffer, sizeof buffer)) {
        if (types.count(entry.mnt_type) == 0) continue;
        if (!std::strstr(entry.mnt_opts, "rw")) continue;
        std::string dir = entry.mnt_dir;
        if (dir.empty() || dir.back() != '/') dir += '/';
        mounts[std::string(entry.mnt_fsname) + ":" + dir] = dir;
    }
    return !mounts.empty();
}

uint32_t MillisecondsOf(const struct timespec& ts) {
    // Unsigned arithmetic: wraps instead of overflowing.
    return static_cast<uint32_t>(ts.tv_sec) * 1000u + static_cast<uint32_t>(ts.tv_nsec / 1000000);
}

namespace {
std::atomic<uint32_t> g_monotonicOffsetMs{0};
}

uint32_t MonotonicMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return MillisecondsOf(ts) + g_monotonicOffsetMs.load();
}

void SetMonotonicOffsetMs(uint32_t ms) {
    g_monotonicOffsetMs.store(ms);
}

uint32_t GetMonotonicOffsetMs() {
    return g_monotonicOffsetMs.load();
}

bool IsMkfsRunning() {
    enum pids_item items[] = {PIDS_CMDLINE_V};
    struct pids_info* info = nullptr;
    if (procps_pids_new(&info, items, 1) < 0 || !info) {
        HostLog(kLogWarning, "Couldn't open the process table to look for mkfs");
        return false;
    }
    int count = 0;
    if (struct pids_fetch* fetched = procps_pids_reap(info, PIDS_FETCH_TASKS_ONLY)) {
        for (int i = 0; i < fetched->counts->total; ++i) {
            char** argv = PIDS_VAL(0, strv, fetched->stacks[i], info);
            // Kernel threads have no arguments.
            if (argv && argv[0] && ContainsNoCase(argv[0], "mkfs")) ++count;
        }
    } else {
        HostLog(kLogWarning, "Couldn't read the process table to look for mkfs");
    }
    procps_pids_unref(&info);
    return count != 0;
}
