/*
 * Checks GetWritableMounts against prepared files and the 32-bit millisecond clock against
 * hand-computed times. The function takes the paths of the type list and of the mount table, so no
 * real mounts are needed. It fills a map from "device:mount point" to mount point and returns
 * whether it found any. MillisecondsOf is tested with fixed times around the wrap, MonotonicMs
 * with a short real sleep.
 */
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "exec/oshelpers.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

extern char** environ;

namespace {

using Mounts = std::map<std::string, std::string>;

const std::string kFilesystems = TestDataPath("exec/filesystems");

TEST(WritableMounts, RecordingServerMountTable) {
    // The old entry must not survive the call.
    Mounts mounts = {{"stale", "entry"}};
    EXPECT_TRUE(GetWritableMounts(mounts, kFilesystems, TestDataPath("exec/mtab")));
    // Mount points end in exactly one slash, and the root stays "/". The device is part of the
    // key, so sdb1 and sdg1 on the same mount point both stay.
    const Mounts expected = {
        {"/dev/sda1:/", "/"},
        {"/dev/sda3:/var/log/", "/var/log/"},
        {"/dev/sdb1:/media/recordings/disk1/", "/media/recordings/disk1/"},
        {"/dev/sdc1:/media/recordings/disk2/", "/media/recordings/disk2/"},
        {"/dev/sde1:/media/archive/", "/media/archive/"},
        // "rw" inside a longer option counts.
        {"/dev/sdf1:/media/old disk/", "/media/old disk/"},
        {"/dev/sdg1:/media/recordings/disk1/", "/media/recordings/disk1/"},
        {"//nas01/video:/mnt/nas/", "/mnt/nas/"},
    };
    EXPECT_EQ(mounts, expected);
}

struct FailureCase {
    const char* name;
    const char* filesystems;  // nullptr: the file is missing
    const char* mtab;
};

TEST(WritableMounts, FailuresGiveFalseAndAnEmptyMap) {
    // A writable share, so a failure with this table comes from the type list and not from the
    // mounts.
    const char* cifsOnly = "//nas01/video /mnt/nas cifs rw,relatime 0 0\n";
    const FailureCase cases[] = {
        {"no filesystems file", nullptr, cifsOnly},
        {"no block-device type", "nodev\tsysfs\nnodev\ttmpfs\n\n", cifsOnly},
        {"empty filesystems file", "", cifsOnly},
        {"no mount table", "\text4\n", nullptr},
        {"empty mount table", "\text4\n", ""},
        {"nothing writable",
         "\text4\nnodev\ttmpfs\n",
         "/dev/sda1 / ext4 ro,relatime 0 0\n"
         "tmpfs /run tmpfs rw,nosuid 0 0\n"
         "//nas02/backup /mnt/nas2 cifs ro 0 0\n"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        // nullptr leaves the file out, while "" creates an empty one; both must fail alike.
        if (c.filesystems) temp.Write("filesystems", c.filesystems);
        if (c.mtab) temp.Write("mtab", c.mtab);
        Mounts mounts = {{"stale", "entry"}};
        EXPECT_FALSE(GetWritableMounts(mounts, temp.path() + "/filesystems", temp.path() + "/mtab"));
        EXPECT_TRUE(mounts.empty());
    }
}

TEST(WritableMounts, MalformedLinesDoNotHideTheGoodOnes) {
    TempDir temp;
    // Odd lines of the type list: several pieces, blanks, trailing blanks.
    temp.Write("filesystems", "nodev\ttmpfs\n \t \n\text4  \nx y z\n\txfs");
    // Both ext4, with blanks after it, and xfs, without a line feed, must be recognised, or /a, /b
    // and /c would be missing below.
    std::string mtab;
    mtab += "# comment line\n\n";
    mtab += "/dev/sda1 /a ext4 rw 0 0\n";
    // The rest of the overlong line must not spoil the entry for /b that follows.
    mtab += "/dev/sdx1 /long ext4 " + std::string(6000, 'o') + ",rw 0 0\n";  // cut: no "rw"
    mtab += "/dev/sdb1 /b xfs rw 0 0\n";
    mtab += "onlyonefield\n";
    mtab += "/dev/sdy1 /notype\n";
    mtab += "\xff\xfe\x80 \x81\x82 \x90\x91\x92 rw\n";
    mtab += "/dev/sdc1 /c ext4 rw,noatime";  // no line feed at the end
    temp.Write("mtab", mtab);
    Mounts mounts;
    EXPECT_TRUE(GetWritableMounts(mounts, temp.path() + "/filesystems", temp.path() + "/mtab"));
    const Mounts expected = {
        {"/dev/sda1:/a/", "/a/"},
        {"/dev/sdb1:/b/", "/b/"},
        {"/dev/sdc1:/c/", "/c/"},
    };
    EXPECT_EQ(mounts, expected);
}

TEST(MonotonicMs, DifferenceAcrossTheWrap) {
    // 2^32 ms is 4294967.296 s.
    struct timespec before = {4294967, 286000000};  // 10 ms before the wrap
    struct timespec after = {4294967, 306000000};   // 10 ms after it
    EXPECT_EQ(MillisecondsOf(before), 4294967286u);
    EXPECT_EQ(MillisecondsOf(after), 10u);
    // Unsigned subtraction wraps as well: 10 - 4294967286 gives 20. Differences therefore hold
    // across a wrap while the real time between is below 2^32 ms, about 49 days.
    EXPECT_EQ(static_cast<uint32_t>(MillisecondsOf(after) - MillisecondsOf(before)), 20u);
    // Milliseconds are rounded down; many wraps later the value still wraps.
    struct timespec late = {10000000, 999999999};
    // 10000000999 less two wraps (8589934592) is 1410066407.
    EXPECT_EQ(MillisecondsOf(late), static_cast<uint32_t>(10000000999ull % 4294967296ull));
}

TEST(MonotonicMs, FollowsTheMonotonicClock) {
    uint32_t first = MonotonicMs();
    usleep(20000);
    uint32_t elapsed = MonotonicMs() - first;
    // Rounding down both times cannot make a difference of at least 20 ms smaller than 20. The
    // upper bound is loose because a busy machine may wake the test late.
    EXPECT_GE(elapsed, 20u);
    EXPECT_LT(elapsed, 60000u);
}


}  // namespace
