/*
 * Saves four disks with one CHalvex and checks what a second one reads back in its constructor.
 * The first instance is destroyed before the second is built, so a value compared at the end has
 * gone through the written XML. The two helpers fill in the fields that identify a disk or a
 * limit, and the test sets the others by hand.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/halvex.h"
#include "storage/disk.h"
#include "tests/support/test_util.h"

namespace {

std::shared_ptr<CDisk> Disk(const std::string& name, const std::string& serial, int32_t kind, int32_t port) {
    auto disk = std::make_shared<CDisk>(name);
    disk->SerialNumber = serial;
    disk->kind = kind;
    disk->port = port;
    return disk;
}

ThresholdRecord Limit(const std::string& diskName, int32_t id, int32_t min, int32_t max) {
    ThresholdRecord threshold;
    threshold.diskName = diskName;
    threshold.Id = id;
    threshold.Min = min;
    threshold.Max = max;
    return threshold;
}

TEST(ConfigDisks, SavedDisksAreReadBack) {
    TempDir dir;
    HostCapture host;
    {
        CHalvex halvex;
        auto storcli = Disk("/c0/e252/s3", "Z1Z2", kKindStorcli, 3);
        storcli->OtherName = "/dev/sdc";
        storcli->Model = "ST4000NM";
        storcli->ControllerName = "/c0";
        storcli->UnitName = "/c0/v1";
        storcli->missCount = 2;
        storcli->attributes.emplace(194, SmartAttribute(194, 0x22, 36, 20, 0, 36));
        // The limits must come back in this order, and the minimum of -1 as a negative number.
        storcli->thresholds = {Limit("/c0/e252/s3", 194, 10, 55), Limit("/c0/e252/s3", 5, -1, 10)};
        auto tw = Disk("/c1/p0", "WD-77", kKindTwCli, 0);
        tw->ControllerName = "/c1";
        tw->UnitName = "/c1/u0";
        // Quotes and angle brackets are special in XML, so this model comes back intact only when
        // writing escapes them and reading undoes it.
        tw->Model = "WDC WD20 \"RE\" <4>";
        auto plain = Disk("/dev/sda", "S3Z9", kKindNone, 2);
        plain->Model = "Samsung SSD";
        plain->Drives = {"/media/v1"};
        // The disk without a serial is placed last, so the indexes 0 to 2 below belong to the
        // other three.
        auto noSerial = Disk("/dev/sdb", "", kKindNone, -1);
        halvex.disks = {storcli, tw, plain, noSerial};
        halvex.SaveConfiguration();
    }
    CHalvex halvex;
    // Asserted rather than expected, because the references below index up to 2 and would run past
    // a shorter list.
    ASSERT_EQ(halvex.disks.size(), 3u) << "a disk without a serial number is not read back";

    const CDisk& storcli = *halvex.disks[0];
    EXPECT_EQ(storcli.Name, "/c0/e252/s3");
    EXPECT_EQ(storcli.SerialNumber, "Z1Z2");
    EXPECT_EQ(storcli.OtherName, "/dev/sdc");
    EXPECT_EQ(storcli.Model, "ST4000NM");
    EXPECT_EQ(storcli.ControllerName, "/c0");
    EXPECT_EQ(storcli.UnitName, "/c0/v1");
    EXPECT_EQ(storcli.port, 3);
    ASSERT_EQ(storcli.thresholds.size(), 2u);
    EXPECT_EQ(storcli.thresholds[0].diskName, "/c0/e252/s3");
    EXPECT_EQ(storcli.thresholds[0].Id, 194);
    EXPECT_EQ(storcli.thresholds[0].Min, 10);
    EXPECT_EQ(storcli.thresholds[0].Max, 55);
    EXPECT_EQ(storcli.thresholds[1].Id, 5);
    EXPECT_EQ(storcli.thresholds[1].Min, -1);
    EXPECT_EQ(storcli.thresholds[1].Max, 10);

    const CDisk& tw = *halvex.disks[1];
    EXPECT_EQ(tw.Name, "/c1/p0");
    EXPECT_EQ(tw.SerialNumber, "WD-77");
    EXPECT_EQ(tw.Model, "WDC WD20 \"RE\" <4>");
    EXPECT_EQ(tw.ControllerName, "/c1");
    EXPECT_EQ(tw.UnitName, "/c1/u0");
    // Port 0 is a real port and must not be confused with the unset -1.
    EXPECT_EQ(tw.port, 0);
    EXPECT_TRUE(tw.thresholds.empty());

    const CDisk& plain = *halvex.disks[2];
    EXPECT_EQ(plain.Name, "/dev/sda");
    EXPECT_EQ(plain.SerialNumber, "S3Z9");
    EXPECT_EQ(plain.Model, "Samsung SSD");
    EXPECT_EQ(plain.OtherName, "");
    EXPECT_EQ(plain.port, -1) << "the bay slot of a plain disk is written as NonRaidPort and not read";
}

}  // namespace
