// Drive preparation rules of a disk: SupportsPrep and PrepStatus from a
// partition entry, the failure status from the script's output, the serial
// numbers handed to the script and the drive-preparation record.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "plugin/host_channel.h"
#include "storage/disk.h"
#include "storage/disk_prep.h"
#include "tests/storage/test_objects.h"
#include "tests/support/test_util.h"

namespace {

// Builds an entry with a fixed serial, since the rules tested here turn on the other four fields
// only. The arguments follow the order filesystem, mount point, mount count, system disk flag.
PartitionEntry Entry(const std::string& filesystem, const std::string& mountPoint, int32_t mounts,
                     bool systemDisk = false) {
    PartitionEntry entry;
    entry.serial = "S1";
    entry.filesystem = filesystem;
    entry.mountPoint = mountPoint;
    entry.mountCount = mounts;
    entry.systemDisk = systemDisk;
    return entry;
}

}  // namespace

// All three conditions must hold together: the exact name ext4, a mount point that contains the
// folder, and a mount count of exactly 1. Each failing row but the last breaks just one of them,
// so a lost check shows up as one failed row.
TEST(DiskPrep, NeedsPrepUnlessExt4MountedOnceBelowTheRecordingFolder) {
    struct Case {
        PartitionEntry entry;
        bool needs;
    };
    const Case cases[] = {
        {Entry("ext4", "/mnt/kivo/drive1/", 1), false},
        {Entry("ext4", "/srv/mnt/kivo/", 1), false},  // "contains"
        {Entry("ext4", "/mnt/kivo/drive1/", 2), true},
        {Entry("ext4", "/mnt/kivo/drive1/", 0), true},
        {Entry("ext3", "/mnt/kivo/drive1/", 1), true},
        {Entry("EXT4", "/mnt/kivo/drive1/", 1), true},
        {Entry("ext4", "/media/drive1/", 1), true},
        {Entry("", "", 0), true},
    };
    for (const Case& c : cases) {
        CDisk disk("/dev/sdb");
        // The entry is assigned directly, not through SetPartitionInfo, so that only the rule
        // itself is tested and no status is touched.
        disk.partition = c.entry;
        EXPECT_EQ(disk.NeedsPrep(), c.needs) << c.entry.filesystem << " " << c.entry.mountPoint << " "
                                             << c.entry.mountCount;
    }
    EXPECT_TRUE(CDisk("/dev/sdb").NeedsPrep()) << "no partition entry";
}

TEST(DiskPrep, SupportsPrepOnlyForDisksThatStandAlone) {
    StubController tw("/c0", kKindTwCli);
    // Only the first pair names its type. The element type of the list is deduced from it, and the
    // bare braces after it convert to that type, so it has to stay spelled out when rows are
    // moved.
    for (const auto& [name, type] : {std::pair<const char*, const char*>{"u0", "SINGLE"},
                                     {"u1", "JBOD"}, {"u2", "RAID-5"}, {"u3", "single"}}) {
        auto unit = std::make_shared<StubUnit>(name, std::string("SER") + name);
        unit->Type = type;
        tw.units.push_back(unit);
    }
    StubController lsi("/c1", kKindStorcli);
    struct Case {
        const char* label;
        int32_t kind;
        CController* controller;
        const char* unitName;
        const char* status;
        bool systemDisk;
        bool supports;
    };
    // Three rules meet here. A plain disk qualifies by itself, a tw disk through the Type of the
    // unit it names, and a storcli disk through its own Status. The texts are compared with case,
    // and a system disk is refused in all three kinds.
    const Case cases[] = {
        {"plain", kKindNone, nullptr, "", "OK", false, true},
        {"plain system disk", kKindNone, nullptr, "", "OK", true, false},
        {"tw SINGLE", kKindTwCli, &tw, "u0", "OK", false, true},
        {"tw SINGLE system disk", kKindTwCli, &tw, "u0", "OK", true, false},
        {"tw JBOD", kKindTwCli, &tw, "u1", "OK", false, true},
        {"tw RAID-5", kKindTwCli, &tw, "u2", "OK", false, false},
        {"tw type in lower case", kKindTwCli, &tw, "u3", "OK", false, false},
        {"tw unit unknown", kKindTwCli, &tw, "u9", "OK", false, false},
        {"tw no unit", kKindTwCli, &tw, "", "OK", false, false},
        {"storcli JBOD", kKindStorcli, &lsi, "", "JBOD", false, true},
        {"storcli JBOD system disk", kKindStorcli, &lsi, "", "JBOD", true, false},
        {"storcli Onln", kKindStorcli, &lsi, "", "Onln", false, false},
        {"storcli jbod", kKindStorcli, &lsi, "", "jbod", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CDisk disk("/c0/p1");
        disk.kind = c.kind;
        disk.controller = c.controller;
        disk.UnitName = c.unitName;
        disk.Status = c.status;
        // A system disk gets the mount point "/", outside the recording folder, so it needs
        // preparation and PrepStatus becomes 1. The other rows get a prepared entry and stay at 0,
        // even where SupportsPrep is false: the two results do not depend on each other.
        const PartitionEntry entry = Entry("ext4", c.systemDisk ? "/" : "/mnt/kivo/drive1/", 1, c.systemDisk);
        disk.SetPartitionInfo(entry);
        EXPECT_EQ(disk.SupportsPrep, c.supports);
        EXPECT_EQ(disk.partition, entry);
        EXPECT_EQ(disk.PrepStatus, c.systemDisk ? 1 : 0);
    }
}

TEST(DiskPrep, PrepStatusOnlyRisesToNeedsPrep) {
    CDisk disk("/dev/sdc");
    disk.SetPartitionInfo(Entry("", "", 0));
    EXPECT_EQ(disk.PrepStatus, 1);
    // A later entry of a prepared drive replaces the copy but keeps the status.
    disk.SetPartitionInfo(Entry("ext4", "/mnt/kivo/drive2/", 1));
    EXPECT_EQ(disk.PrepStatus, 1);
    EXPECT_EQ(disk.partition.mountPoint, "/mnt/kivo/drive2/");
    // A failure status is kept in the same way: -2, the code for a failed format, survives an
    // entry that by itself needs no preparation.
    disk.PrepStatus = -2;
    disk.SetPartitionInfo(Entry("ext4", "/mnt/kivo/drive2/", 1));
    EXPECT_EQ(disk.PrepStatus, -2);
}

TEST(DiskPrep, FailureStatusFromTheScriptsOutput) {
    struct Case {
        const char* output;
        int32_t status;
    };
    // The words are looked for in the fixed order mount, format, partition, and the first one
    // present decides, wherever it stands in the text. "partition ok, format failed" therefore
    // gives -2, not -3. The search is a plain substring match with case, so "remount" counts as
    // mount, and output with none of the words gives -4.
    const Case cases[] = {
        {"could not mount /dev/sdb1", -1},
        {"format failed", -2},
        {"partition failed", -3},
        {"format ok, mount failed", -1},
        {"partition ok, format failed", -2},
        {"remount, reformat, repartition", -1},
        {"Mount FORMAT Partition", -4},
        {"", -4},
        {"killed", -4},
    };
    for (const Case& c : cases) EXPECT_EQ(PrepFailureStatus(c.output), c.status) << c.output;
    // The length is given because the text starts with a zero byte: 3 bytes before the word and 9
    // for "partition" make 12. A search that stopped at the zero would return -4.
    EXPECT_EQ(PrepFailureStatus(std::string("\0\xff partition", 12)), -3);
}

TEST(DiskPrep, UsableSerialNumbers) {
    // The last serial is 64 characters long, the longest accepted; the list of refused ones ends
    // with the same digits and one more.
    for (const char* serial : {"WD-WCC1P0731552", "Z1Z4K2QM0000C512A7BD", "S3Z_9NB0.K:12", "a",
                               "0123456789012345678901234567890123456789012345678901234567890123"}) {
        EXPECT_TRUE(IsUsablePrepSerial(serial)) << serial;
    }
    // The serial is handed to a script, so whatever could act as an option, a path or shell syntax
    // is refused: a leading dash, slashes, the names "." and "..", blanks, quotes, "$" and "*".
    // Bytes outside ASCII are refused too.
    for (const char* serial : {"", "-x", ".", "..", "../dev/sda", "a/b", "a b", " a", "a\t", "a\n",
                               "a$b", "a'b", "a*", "\xc3\xa9",
                               "01234567890123456789012345678901234567890123456789012345678901234"}) {
        EXPECT_FALSE(IsUsablePrepSerial(serial)) << serial;
    }
    // Read as a C string this would be the usable serial "ab", so the check has to cover the full
    // length of 5.
    EXPECT_FALSE(IsUsablePrepSerial(std::string("ab\0cd", 5)));
}

TEST(DiskPrep, RecordNamesTheDiskAndItsStatus) {
    HostCapture host;
    // The name holds every character that needs escaping in the record. As it contains double
    // quotes, the expected attribute is wrapped in single quotes, unlike the others.
    CDisk disk("/c0/e252/s3 \"<&>\"");
    disk.PrepStatus = -3;
    disk.ReportPrepStatus();
    const auto messages = host.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].code, kCodeStatus);
    EXPECT_EQ(messages[0].msgClass, kClassDocument);
    EXPECT_EQ(messages[0].sender, kModuleId);
    EXPECT_EQ(messages[0].text,
              "<?xml ?><Kivo><Storage ID=\"3604480\"><Disk Name='/c0/e252/s3 &quot;&lt;&amp;&gt;&quot;' "
              "PrepStatus=\"-3\" /></Storage></Kivo>");
}
