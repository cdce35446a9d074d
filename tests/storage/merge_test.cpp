/*
 * Checks how a merge folds freshly read disk and controller records into a long-lived known list,
 * and how a known disk takes over values from the record paired with it. Table rows build both
 * lists, run one merge and compare its return value, the list order and the identity of the
 * objects in it. The take-over cases snapshot a disk by value, edit the snapshot into the expected
 * result and compare field by field. The merge changes the known list and its disks in place, so
 * whatever a test compares against has to be saved before the call.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/disk.h"
#include "storage/merge.h"
#include "tests/storage/test_objects.h"

namespace {

// A disk record as a case describes it.
struct Rec {
    std::string name;
    std::string serial;
    std::string other;
    std::string controllerName;
    // The defaults describe a disk read by smartctl, outside any RAID and seen in the last merge,
    // so a table row states just what differs from that.
    int32_t kind = kKindNone;
    int32_t port = -1;
    int32_t source = kSourceSmartctl;
    int32_t miss = 0;

    // The setters below return the object itself, so a row can chain them on a temporary, as in
    // Rec(sda).Serial("S1").Miss(1). The vector in the row copies the result before the temporary
    // ends.
    explicit Rec(std::string n) : name(std::move(n)) {}
    Rec& Serial(std::string s) { serial = std::move(s); return *this; }
    Rec& Other(std::string o) { other = std::move(o); return *this; }
    // Also switches source to the port map, so a later Source() call is needed if a RAID record is
    // to come from elsewhere.
    Rec& Raid(int32_t k, std::string c, int32_t p) {
        kind = k; controllerName = std::move(c); port = p; source = kSourcePortMap;
        return *this;
    }
    Rec& Source(int32_t s) { source = s; return *this; }
    Rec& Miss(int32_t m) { miss = m; return *this; }
};

// Builds a new object on each call, which lets the tests tell a known disk from an equal-looking
// fresh one by its pointer. A known disk starts with isNew false and a fresh one with true, so a
// false flag on a fresh record afterwards is the work of the merge.
std::shared_ptr<CDisk> Make(const Rec& r, bool known) {
    auto disk = std::make_shared<CDisk>(r.name);
    disk->SerialNumber = r.serial;
    disk->OtherName = r.other;
    disk->ControllerName = r.controllerName;
    disk->kind = r.kind;
    disk->port = r.port;
    disk->source = r.source;
    disk->missCount = r.miss;
    disk->isNew = !known;
    return disk;
}

// One element of the known list after the merge: the object it is (the
// known disk or the fresh record at that index), its Name and missCount.
struct After {
    char from;  // 'k' known, 'f' fresh
    // Counts within the list as it stood before the merge, not within the merged list.
    size_t index;
    // The name after the merge, which for a known disk may be the one taken over from its record.
    std::string name;
    int32_t miss;
};

struct MergeCase {
    const char* what;
    std::vector<Rec> known;
    std::vector<Rec> fresh;
    // The expected return value: one for each return after a miss, each changed name and each
    // appended record. A disk that goes missing adds nothing, so a merge with an empty fresh list
    // gives 0.
    int changes;
    std::vector<After> after;
};

// These must stay above the table. They are built at program start in the order of their
// definitions, and the table copies them while it is being built.
const std::string sda = "/dev/sda", sdb = "/dev/sdb", sdc = "/dev/sdc";

// A pair needs an equal name, an equal non-empty serial, an equal non-empty other name, or an
// equal port and controller name when the known disk has a RAID kind. Take the row where the first
// known disk claims the record: sda has serial S1 and so does the fresh sdb, so sda becomes sdb,
// and the known sdb finds no record left and goes to missCount 1. The list then holds two disks
// named sdb, and the result is 1 for the new name alone.
const MergeCase kCases[] = {
    {"an empty fresh list raises every missCount",
     {Rec(sda), Rec(sdb).Miss(1), Rec(sdc)}, {}, 0,
     {{'k', 0, sda, 1}, {'k', 1, sdb, 2}, {'k', 2, sdc, 1}}},
    {"seen in consecutive merges: no change",
     {Rec(sda)}, {Rec(sda)}, 0, {{'k', 0, sda, 0}}},
    {"seen again after one missed merge",
     {Rec(sda).Miss(1)}, {Rec(sda)}, 1, {{'k', 0, sda, 0}}},
    {"seen again after three missed merges",
     {Rec(sda).Miss(3)}, {Rec(sda)}, 1, {{'k', 0, sda, 0}}},
    {"serial pairs under another name, which is taken over",
     {Rec(sda).Serial("S1")}, {Rec(sdc).Serial("S1")}, 1, {{'k', 0, sdc, 0}}},
    {"a return and a rename count one each",
     {Rec(sda).Serial("S1").Miss(1)}, {Rec(sdc).Serial("S1")}, 2, {{'k', 0, sdc, 0}}},
    {"empty serials do not pair",
     {Rec(sda)}, {Rec(sdb)}, 1, {{'k', 0, sda, 1}, {'f', 0, sdb, 0}}},
    {"names compare with case",
     {Rec(sda)}, {Rec("/dev/SDA")}, 1, {{'k', 0, sda, 1}, {'f', 0, "/dev/SDA", 0}}},
    {"other name pairs",
     {Rec(sdb).Other("/c0/p3")}, {Rec(sdc).Other("/c0/p3")}, 1, {{'k', 0, sdc, 0}}},
    {"empty other names do not pair",
     {Rec(sdb)}, {Rec(sdc)}, 1, {{'k', 0, sdb, 1}, {'f', 0, sdc, 0}}},
    {"port pairs on the same controller",
     {Rec("/c0/p3").Raid(kKindTwCli, "/c0", 3)}, {Rec("/c0/p3x").Raid(kKindTwCli, "/c0", 3)}, 1,
     {{'k', 0, "/c0/p3x", 0}}},
    {"storcli slot pairs on the same controller",
     {Rec("/c0/e252/s3").Raid(kKindStorcli, "/c0", 3)},
     {Rec("/c0/e8/s3").Raid(kKindStorcli, "/c0", 3)}, 1, {{'k', 0, "/c0/e8/s3", 0}}},
    {"the same port of another controller is another disk",
     {Rec("/c0/p3").Raid(kKindTwCli, "/c0", 3)}, {Rec("/c1/p3").Raid(kKindTwCli, "/c1", 3)}, 1,
     {{'k', 0, "/c0/p3", 1}, {'f', 0, "/c1/p3", 0}}},
    {"the port test needs a RAID kind on the known disk",
     {Rec(sda).Raid(kKindNone, "/c0", 3)}, {Rec(sdb).Raid(kKindTwCli, "/c0", 3)}, 1,
     {{'k', 0, sda, 1}, {'f', 0, sdb, 0}}},
    {"the port test looks at the known disk's kind only",
     {Rec("/c0/p3").Raid(kKindTwCli, "/c0", 3)}, {Rec(sdb).Raid(kKindNone, "/c0", 3)}, 1,
     {{'k', 0, sdb, 0}}},
    {"different ports do not pair",
     {Rec("/c0/p3").Raid(kKindTwCli, "/c0", 3)}, {Rec("/c0/p4").Raid(kKindTwCli, "/c0", 4)}, 1,
     {{'k', 0, "/c0/p3", 1}, {'f', 0, "/c0/p4", 0}}},
    {"the first known disk that pairs claims the record",
     {Rec(sda).Serial("S1"), Rec(sdb)}, {Rec(sdb).Serial("S1")}, 1,
     {{'k', 0, sdb, 0}, {'k', 1, sdb, 1}}},
    {"a record with the name of a claimed disk is appended",
     {Rec(sda)}, {Rec(sda), Rec(sda)}, 1, {{'k', 0, sda, 0}, {'f', 1, sda, 0}}},
    {"two records of one name claim two known disks",
     {Rec(sda), Rec(sda)}, {Rec(sda), Rec(sda)}, 0, {{'k', 0, sda, 0}, {'k', 1, sda, 0}}},
    {"a claimed disk is passed over for the next that pairs",
     {Rec(sda).Serial("S1"), Rec(sdb).Serial("S1")}, {Rec(sda), Rec(sdc).Serial("S1")}, 1,
     {{'k', 0, sda, 0}, {'k', 1, sdc, 0}}},
    {"records that pair with nothing are appended in their order",
     {Rec(sda)}, {Rec(sdc), Rec(sda), Rec(sdb)}, 2,
     {{'k', 0, sda, 0}, {'f', 0, sdc, 0}, {'f', 2, sdb, 0}}},
    {"an empty known list takes every record",
     {}, {Rec(sdb), Rec(sda)}, 2, {{'f', 0, sdb, 0}, {'f', 1, sda, 0}}},
    {"a record pairing with none of two missing disks",
     {Rec(sda).Miss(2), Rec(sdb).Miss(5)}, {Rec(sdc)}, 1,
     {{'k', 0, sda, 3}, {'k', 1, sdb, 6}, {'f', 0, sdc, 0}}},
};

// Runs every row through one merge on newly built disks, so no row sees the flags or counters left
// by another.
TEST(MergeDiskInventory, PairsCountsAndAppendsByTheRules) {
    for (const auto& c : kCases) {
        // Adds the row's text to each failure message raised in this pass of the loop.
        SCOPED_TRACE(c.what);
        std::vector<std::shared_ptr<CDisk>> known, fresh;
        for (const auto& r : c.known)
            known.push_back(Make(r, true));
        for (const auto& r : c.fresh)
            fresh.push_back(Make(r, false));
        // Copies the pointers, not the disks. The merge may append to the known list, and the
        // identity check below needs the list as it was, while the objects themselves stay shared.
        const auto knownBefore = known;

        EXPECT_EQ(MergeDiskInventory(fresh, known), c.changes);

        // Must be fatal, because the loop below indexes the expected rows by position in the
        // merged list. A failure here also ends the remaining rows.
        ASSERT_EQ(known.size(), c.after.size());
        for (size_t i = 0; i < known.size(); ++i) {
            const After& a = c.after[i];
            // Picks the list the row's index refers to. For {'f', 2, sdb, 0} that is the third
            // fresh record.
            const auto& origin = a.from == 'k' ? knownBefore : fresh;
            ASSERT_LT(a.index, origin.size());
            // Compares pointers: a paired disk has to remain the known object, and an appended one
            // has to be the fresh record itself and not a copy.
            EXPECT_EQ(known[i], origin[a.index]) << "position " << i;
            EXPECT_EQ(known[i]->Name, a.name) << "position " << i;
            EXPECT_EQ(known[i]->missCount, a.miss) << "position " << i;
            // The flag marks a claimed disk during a merge. It has to be down again afterwards, on
            // appended records too, or the next merge would start with disks that look claimed.
            EXPECT_FALSE(known[i]->matched) << "position " << i;
        }
        // Holds for records that were paired as well as for those appended.
        for (const auto& record : fresh)
            EXPECT_FALSE(record->isNew);
    }
}

// Port 3 is the one thing the two disks share. Their names, serials and controller names differ
// and the known disk has no other name, so no rule may pair them.
TEST(MergeDiskInventory, PulledDiskKeepsItsRecordWhenAnotherControllerUsesThePort) {
    // A disk has left port 3 of /c0; port 3 of /c1 holds another disk.
    StubController c0("/c0"), c1("/c1");
    auto pulled = std::make_shared<CDisk>("/c0/p3");
    pulled->source = kSourcePortMap;
    pulled->kind = kKindTwCli;
    pulled->controller = &c0;
    pulled->ControllerName = "/c0";
    pulled->port = 3;
    pulled->SerialNumber = "WD-OLD";
    pulled->UnitName = "/c0/u0";
    pulled->isNew = false;
    // The threshold and the alarm belong to the pulled disk. If the port number alone made a pair,
    // they would end up attached to the disk in the other controller.
    pulled->AddThreshold({"/c0/p3", 194, 0, 50});
    pulled->alarms.push_back(AlarmRecord{255, false, 3, 1700000000, "", "/c0/p3"});
    std::vector<std::shared_ptr<CDisk>> known{pulled};

    auto other = std::make_shared<CDisk>("/c1/p3");
    other->source = kSourcePortMap;
    other->kind = kKindTwCli;
    other->controller = &c1;
    other->ControllerName = "/c1";
    other->OtherName = "/c1/p3";
    other->port = 3;
    other->SerialNumber = "WD-NEW";
    other->UnitName = "/c1/u0";

    // The 1 is for the appended disk; the pulled one going missing is not a change.
    EXPECT_EQ(MergeDiskInventory({other}, known), 1);
    ASSERT_EQ(known.size(), 2u);
    // The known disk keeps its place and the new one goes to the end.
    EXPECT_EQ(known[0], pulled);
    EXPECT_EQ(pulled->Name, "/c0/p3");
    EXPECT_EQ(pulled->SerialNumber, "WD-OLD");
    // Still points at its old controller, although the disk was not read this time.
    EXPECT_EQ(pulled->controller, &c0);
    EXPECT_EQ(pulled->UnitName, "/c0/u0");
    EXPECT_EQ(pulled->missCount, 1);
    EXPECT_EQ(pulled->thresholds.size(), 1u);
    EXPECT_EQ(pulled->alarms.size(), 1u);
    EXPECT_EQ(known[1], other);
    // A disk that is appended brings its own empty lists and inherits nothing from the one that
    // left.
    EXPECT_TRUE(other->thresholds.empty());
    EXPECT_TRUE(other->alarms.empty());
}

// Everything of a disk that a merge could touch.
struct DiskView {
    // Values are copied out, so a view taken before a merge does not move with the disk.
    std::string Name, Model, SerialNumber, FirmwareVersion, DriverVersion, Status;
    int32_t Capacity, SmartAvailable, SmartEnabled;
    std::string ControllerName;
    // Compared by address, which tells the known controller from the fresh one.
    const CController* controller;
    std::string UnitName, OtherName, deviceName;
    int32_t Speed;
    double LinkSpeed;
    int32_t kind, port, source, did;
    bool Hotspare;
    // never taken over
    std::string Vendor;
    // Lists are reduced to their sizes, which is enough to see one being emptied or added to.
    size_t thresholds, alarms, attributes, drives;
    int32_t Percent, SelfTestStatus;
    bool selfTestChanged;
    int32_t SelfTestTime;
    uint32_t selfTestStamp;
    int32_t PrepStatus;
    std::string partitionSerial, passThroughDevice, lastAlarmText;
    bool alarmReported;
    int32_t configError;
    bool SupportsPrep;
};

// The initializers go by position and must follow the member order of DiskView; two swapped
// neighbours of one type would still compile. A new field has to be added in the struct, here and
// in ExpectView, or it goes unchecked.
DiskView View(const CDisk& d) {
    return DiskView{d.Name, d.Model, d.SerialNumber, d.FirmwareVersion, d.DriverVersion, d.Status,
                    d.Capacity, d.SmartAvailable, d.SmartEnabled, d.ControllerName, d.controller,
                    d.UnitName, d.OtherName, d.deviceName, d.Speed, d.LinkSpeed, d.kind, d.port,
                    d.source, d.did, d.Hotspare, d.Vendor, d.thresholds.size(), d.alarms.size(),
                    d.attributes.size(), d.Drives.size(), d.Percent, d.SelfTestStatus,
                    d.selfTestChanged, d.SelfTestTime, d.selfTestStamp, d.PrepStatus,
                    d.partition.serial, d.passThroughDevice, d.lastAlarmText, d.alarmReported,
                    d.configError, d.SupportsPrep};
}

// Takes the actual view first and the expected one second. The checks are not fatal, so one run
// lists every field that differs.
void ExpectView(const DiskView& a, const DiskView& e) {
// Appends the field's name to the message, since a failure inside this helper would otherwise be
// hard to tie to the disk's field.
#define ZZ_SAME(field) EXPECT_EQ(a.field, e.field) << #field
    ZZ_SAME(Name); ZZ_SAME(Model); ZZ_SAME(SerialNumber); ZZ_SAME(FirmwareVersion);
    ZZ_SAME(DriverVersion); ZZ_SAME(Status); ZZ_SAME(Capacity); ZZ_SAME(SmartAvailable);
    ZZ_SAME(SmartEnabled); ZZ_SAME(ControllerName); ZZ_SAME(controller); ZZ_SAME(UnitName);
    // Exact comparison of LinkSpeed holds because the values are copied and never computed, and
    // 3.0, 6.0 and -1.0 have exact binary forms.
    ZZ_SAME(OtherName); ZZ_SAME(deviceName); ZZ_SAME(Speed); ZZ_SAME(LinkSpeed); ZZ_SAME(kind);
    ZZ_SAME(port); ZZ_SAME(source); ZZ_SAME(did); ZZ_SAME(Hotspare); ZZ_SAME(Vendor);
    ZZ_SAME(thresholds); ZZ_SAME(alarms); ZZ_SAME(attributes); ZZ_SAME(drives); ZZ_SAME(Percent);
    ZZ_SAME(SelfTestStatus); ZZ_SAME(selfTestChanged); ZZ_SAME(SelfTestTime);
    ZZ_SAME(selfTestStamp); ZZ_SAME(PrepStatus); ZZ_SAME(partitionSerial);
    ZZ_SAME(passThroughDevice); ZZ_SAME(lastAlarmText); ZZ_SAME(alarmReported);
    ZZ_SAME(configError); ZZ_SAME(SupportsPrep);
#undef ZZ_SAME
}

// Two objects at namespace scope, so they outlive the disks that point at them and can be reached
// from the plain functions that edit an expected view.
StubController gKnownController("/c0");
StubController gFreshController("/c1");

// A known disk with every field set, paired with the fresh one by serial.
std::shared_ptr<CDisk> KnownDisk(int32_t source) {
    auto d = std::make_shared<CDisk>("/c0/p3");
    d->Model = "Known Model";
    // The same serial as in FreshDisk. Name, other name, port and controller all differ between
    // the two, so the serial rule is what pairs them.
    d->SerialNumber = "S1";
    d->FirmwareVersion = "KFW";
    d->DriverVersion = "KDRV";
    d->Status = "Onln";
    d->Capacity = 500;
    d->SmartAvailable = 0;
    d->SmartEnabled = 0;
    d->ControllerName = "/c0";
    d->controller = &gKnownController;
    d->UnitName = "/c0/u0";
    d->OtherName = "/c0/e252/s3";
    d->deviceName = "/dev/sdk";
    d->Speed = 5400;
    d->LinkSpeed = 3.0;
    d->kind = kKindStorcli;
    d->port = 3;
    d->source = source;
    d->did = 7;
    d->Hotspare = false;
    // From here on the values are ones a merge must leave alone. Each differs from what FreshDisk
    // holds or from the default it keeps, so a field copied by mistake would show.
    d->Vendor = "KV";
    d->thresholds.push_back({"/c0/p3", 194, 0, 50});
    d->alarms.push_back(AlarmRecord{194, true, 3, 1, "", "/c0/p3"});
    d->attributes.emplace(194, SmartAttribute(194, 0x22, 40, 30, 0, 40));
    d->Drives.insert("/media/video1");
    d->Percent = 50;
    d->SelfTestStatus = 1;
    d->selfTestChanged = true;
    d->SelfTestTime = 100;
    d->selfTestStamp = 5;
    d->PrepStatus = 1;
    d->partition.serial = "S1";
    d->passThroughDevice = "/dev/sg0";
    d->lastAlarmText = "Threshold Exceeded";
    d->alarmReported = true;
    d->configError = 2;
    d->SupportsPrep = true;
    // Puts the disk in the state of one that has been through a merge before.
    d->isNew = false;
    return d;
}

// Apart from the serial, its values differ from those of KnownDisk, and its lists stay empty. Two
// calls with the same source give equal disks, so a second call can serve as the reference for an
// untouched record.
std::shared_ptr<CDisk> FreshDisk(int32_t source) {
    auto d = std::make_shared<CDisk>("/dev/sdf");
    d->Model = "Fresh Model";
    d->SerialNumber = "S1";
    d->FirmwareVersion = "FFW";
    d->DriverVersion = "FDRV";
    d->Status = "UGood";
    d->Capacity = 1000;
    d->SmartAvailable = 1;
    d->SmartEnabled = 1;
    d->ControllerName = "/c1";
    d->controller = &gFreshController;
    d->UnitName = "/c1/u2";
    d->OtherName = "/c1/e8/s9";
    d->deviceName = "/dev/sdq";
    d->Speed = 7200;
    d->LinkSpeed = 6.0;
    d->kind = kKindTwCli;
    d->port = 9;
    d->source = source;
    d->did = 11;
    d->Hotspare = true;
    d->Vendor = "FV";
    d->Percent = 10;
    d->SelfTestStatus = 3;
    d->SelfTestTime = 200;
    d->PrepStatus = 4;
    d->passThroughDevice = "/dev/sg9";
    d->lastAlarmText = "Healthy";
    d->configError = 1;
    return d;
}

// Edits an expected view of KnownDisk for a smartctl disk that pairs with a port-map record. Name,
// port, source and deviceName are left out on purpose: the port stays 3 although the record says
// 9.
void TakeRaidSide(DiskView& v) {
    v.OtherName = "/c1/e8/s9";
    v.ControllerName = "/c1";
    v.UnitName = "/c1/u2";
    v.controller = &gFreshController;
    v.LinkSpeed = 6.0;
    v.Capacity = 1000;
    v.Speed = 7200;
    v.Status = "UGood";
    v.kind = kKindTwCli;
    v.did = 11;
    v.Hotspare = true;
}

// The reverse case, a RAID disk pairing with a smartctl record. Status, Capacity and the RAID
// fields keep their known values.
void TakeDeviceSide(DiskView& v) {
    // This is the known disk's own Name, not the other name of the record.
    v.OtherName = "/c0/p3";
    // Comes from the record's Name, not from its deviceName, which is /dev/sdq.
    v.deviceName = "/dev/sdf";
    v.SmartAvailable = 1;
    v.SmartEnabled = 1;
}

// The full take-over, used when both records have the same source or the known one came from a
// file. Unlike the two partial ones it also replaces Name, port and source.
void TakeFieldByField(DiskView& v, int32_t source) {
    v.Name = "/dev/sdf";
    v.Model = "Fresh Model";
    v.SerialNumber = "S1";
    v.FirmwareVersion = "FFW";
    v.DriverVersion = "FDRV";
    v.Capacity = 1000;
    v.SmartAvailable = 1;
    v.SmartEnabled = 1;
    v.ControllerName = "/c1";
    v.controller = &gFreshController;
    v.UnitName = "/c1/u2";
    v.OtherName = "/c1/e8/s9";
    v.Speed = 7200;
    v.LinkSpeed = 6.0;
    v.kind = kKindTwCli;
    v.Status = "UGood";
    v.port = 9;
    // Becomes the source of the fresh record, so a disk first known from a file is treated as a
    // smartctl or port-map disk in later merges.
    v.source = source;
    v.did = 11;
    v.Hotspare = true;
    // Here the record's deviceName is taken as it is, where the device side uses the record's
    // Name.
    v.deviceName = "/dev/sdq";
}

struct TakeOverCase {
    const char* what;
    int32_t knownSource;
    int32_t freshSource;
    // Turns the view of the known disk into the expected one. It is a plain function pointer, so
    // the lambdas in the table cannot capture anything; an empty body expects no change at all.
    void (*expect)(DiskView&);
};

// The pair of sources decides how much is taken. A file record changes nothing on a disk that was
// really read, while a known file record gives way to any of the three sources.
const TakeOverCase kTakeOver[] = {
    {"smartctl disk takes the RAID side", kSourceSmartctl, kSourcePortMap, TakeRaidSide},
    {"RAID disk takes the device side", kSourcePortMap, kSourceSmartctl, TakeDeviceSide},
    {"RAID disk ignores a file record", kSourcePortMap, kSourceConfigFile, [](DiskView&) {}},
    {"smartctl disk ignores a file record", kSourceSmartctl, kSourceConfigFile, [](DiskView&) {}},
    {"unset source ignores a smartctl record", -1, kSourceSmartctl, [](DiskView&) {}},
    {"file record becomes a port-map record", kSourceConfigFile, kSourcePortMap,
     [](DiskView& v) { TakeFieldByField(v, kSourcePortMap); }},
    {"file record becomes a smartctl record", kSourceConfigFile, kSourceSmartctl,
     [](DiskView& v) { TakeFieldByField(v, kSourceSmartctl); }},
    {"file record and file record", kSourceConfigFile, kSourceConfigFile,
     [](DiskView& v) { TakeFieldByField(v, kSourceConfigFile); }},
    {"port-map records", kSourcePortMap, kSourcePortMap,
     [](DiskView& v) { TakeFieldByField(v, kSourcePortMap); }},
    {"smartctl records", kSourceSmartctl, kSourceSmartctl,
     [](DiskView& v) { TakeFieldByField(v, kSourceSmartctl); }},
};

TEST(MergeDiskInventory, KnownDiskTakesOverBySource) {
    for (const auto& c : kTakeOver) {
        SCOPED_TRACE(c.what);
        auto known = KnownDisk(c.knownSource);
        auto fresh = FreshDisk(c.freshSource);
        // Has to be taken before the merge, which writes into the same object.
        DiskView expected = View(*known);
        c.expect(expected);
        std::vector<std::shared_ptr<CDisk>> list{known};

        // The count is 1 even in the rows where the known disk keeps its old Name: a pair whose
        // names differ counts, whether or not the name is taken.
        EXPECT_EQ(MergeDiskInventory({fresh}, list), 1);  // the names differ

        ASSERT_EQ(list.size(), 1u);
        ExpectView(View(*known), expected);
        EXPECT_EQ(known->missCount, 0);
        EXPECT_FALSE(known->matched);
        // The record itself is left as it was.
        ExpectView(View(*fresh), View(*FreshDisk(c.freshSource)));
    }
}

// Both disks have the smartctl source, so the full take-over runs, this time with a record holding
// nothing but defaults. One group of fields treats -1 or an empty text as not read and keeps the
// known value; the other is overwritten even by a default.
TEST(MergeDiskInventory, FieldByFieldKeepsWhatTheRecordDidNotRead) {
    auto known = KnownDisk(kSourceSmartctl);
    auto fresh = std::make_shared<CDisk>("/c0/p3");  // same name, nothing read
    fresh->source = kSourceSmartctl;
    // Starts from the known disk, so each field not edited below is expected to keep its value.
    DiskView expected = View(*known);
    // Taken only when read: Name, Model, serial, versions, Capacity, SMART flags.
    // Always taken:
    expected.ControllerName = "";
    expected.controller = nullptr;
    expected.UnitName = "";
    expected.OtherName = "";
    expected.Speed = -1;
    expected.LinkSpeed = -1.0;
    expected.kind = kKindNone;
    expected.Status = "";
    expected.port = -1;
    expected.did = -1;
    expected.Hotspare = false;
    // deviceName is taken too, but an empty one never replaces the device
    // already known (a quick scan's RAID record carries none).
    std::vector<std::shared_ptr<CDisk>> list{known};

    // Zero although many fields change, since the count looks at names, returns and new disks and
    // not at the other values.
    EXPECT_EQ(MergeDiskInventory({fresh}, list), 0);
    ExpectView(View(*known), expected);
    EXPECT_EQ(known->deviceName, "/dev/sdk");
}

// The names are equal and so are the sources, which sends the serial through the full take-over.
TEST(MergeDiskInventory, TakenSerialIsTrimmed) {
    auto known = std::make_shared<CDisk>("/dev/sda");
    known->source = kSourceSmartctl;
    auto fresh = std::make_shared<CDisk>("/dev/sda");
    fresh->source = kSourceSmartctl;
    // Blanks, a tab and a line end surround the serial, and both ends have to be stripped.
    // Untrimmed text would not equal the same serial read elsewhere.
    fresh->SerialNumber = " \tWD-WCC4E1234567  \r\n";
    std::vector<std::shared_ptr<CDisk>> list{known};
    EXPECT_EQ(MergeDiskInventory({fresh}, list), 0);
    EXPECT_EQ(known->SerialNumber, "WD-WCC4E1234567");
}

// In the second row both name and serial agree, and the OK shows that the name is tested first. In
// the third only the serial agrees and the disk keeps Onln.
TEST(MergeDiskInventory, OnlyTheNameRuleCopiesTheStatus) {
    // A RAID record takes no Status from a smartctl record, so what the
    // known disk shows afterwards tells which rule paired them.
    struct Case {
        const char* what;
        const char* freshName;
        const char* freshSerial;
        const char* status;
    } cases[] = {
        {"paired by name", "/c0/e252/s3", "", "OK"},
        {"paired by name before serial", "/c0/e252/s3", "S1", "OK"},
        {"paired by serial", "/dev/sdb", "S1", "Onln"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto known = std::make_shared<CDisk>("/c0/e252/s3");
        known->source = kSourcePortMap;
        known->SerialNumber = "S1";
        known->Status = "Onln";
        auto fresh = std::make_shared<CDisk>(c.freshName);
        fresh->source = kSourceSmartctl;
        fresh->SerialNumber = c.freshSerial;
        fresh->Status = "OK";
        std::vector<std::shared_ptr<CDisk>> list{known};
        MergeDiskInventory({fresh}, list);
        // One disk left means the record was paired and not appended; without that the Status
        // check would say nothing about the rule.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(known->Status, c.status);
    }
}

// Runs two merges on one list, as the second record has to find the first already there.
TEST(MergeDiskInventory, StorcliDiskPairsWithItsSmartctlDevice) {
    // The scan's own list: the storcli record first, then the smartctl one.
    StubController controller("/c0", kKindStorcli);
    auto raid = std::make_shared<CDisk>("/c0/e252/s3");
    raid->source = kSourcePortMap;
    raid->OtherName = "/c0/e252/s3";
    raid->ControllerName = "/c0";
    raid->controller = &controller;
    raid->kind = kKindStorcli;
    raid->port = 3;
    raid->SerialNumber = "Z1Z2Z3";
    raid->Status = "Onln";
    std::vector<std::shared_ptr<CDisk>> scan;
    // An empty list takes the record object itself, so later checks can go through the raid
    // pointer.
    EXPECT_EQ(MergeDiskInventory({raid}, scan), 1);

    auto device = std::make_shared<CDisk>("/dev/sdb");
    device->source = kSourceSmartctl;
    device->SerialNumber = "Z1Z2Z3";
    device->SmartAvailable = 1;
    // Zero is a value that was read, unlike -1, and must be taken over as such.
    device->SmartEnabled = 0;
    device->Status = "OK";
    EXPECT_EQ(MergeDiskInventory({device}, scan), 1);  // the names differ

    ASSERT_EQ(scan.size(), 1u);
    // The smartctl record is used up by the pairing and does not enter the list.
    EXPECT_EQ(scan[0], raid);
    EXPECT_EQ(raid->Name, "/c0/e252/s3");
    EXPECT_EQ(raid->OtherName, "/c0/e252/s3");
    EXPECT_EQ(raid->deviceName, "/dev/sdb");
    EXPECT_EQ(raid->SmartAvailable, 1);
    EXPECT_EQ(raid->SmartEnabled, 0);
    // The pair was made by serial, so the OK of the smartctl record is not copied.
    EXPECT_EQ(raid->Status, "Onln");
    EXPECT_EQ(raid->source, kSourcePortMap);
    EXPECT_EQ(raid->controller, &controller);
}

// Update has two conditions of its own: matched must be set on the known disk, and the two
// arguments must be different objects. The fields of the disks differ, so a copy made in the first
// call would be seen.
TEST(DiskUpdate, NeedsAPairingAndAnotherObject) {
    auto known = KnownDisk(kSourceSmartctl);
    auto fresh = FreshDisk(kSourceSmartctl);
    const DiskView before = View(*known);

    CDisk::Update(*known, *fresh);  // matched not set
    ExpectView(View(*known), before);

    // With the flag set, the same-object test is what is left to stop the second call.
    known->matched = true;
    CDisk::Update(*known, *known);
    ExpectView(View(*known), before);
    EXPECT_TRUE(known->matched);
}

// A caller cannot read matched as the result of the last comparison: a failed one neither sets nor
// clears it. The return value is what counts.
TEST(DiskMatches, FailedMatchLeavesMatchedAsItWas) {
    CDisk known("/dev/sda");
    CDisk fresh("/dev/sdb");
    EXPECT_FALSE(CDisk::Matches(known, fresh));
    EXPECT_FALSE(known.matched);
    known.matched = true;
    EXPECT_FALSE(CDisk::Matches(known, fresh));
    EXPECT_TRUE(known.matched);
    // A disk pairs with itself by name, which is why Update has to test for the same object
    // separately.
    EXPECT_TRUE(CDisk::Matches(fresh, fresh));
}

// Makes a controller as an earlier merge leaves it. Fresh controllers are built directly in the
// tests and keep isNew true.
std::shared_ptr<StubController> Controller(const std::string& name, int32_t miss = 0) {
    auto c = std::make_shared<StubController>(name);
    c->missCount = miss;
    c->isNew = false;
    return c;
}

// Controllers differ from disks here: a paired record hands over none of its values, and the known
// object keeps its model, counts, units and port map.
TEST(MergeControllerInventory, PairsByNameAndKeepsTheKnownValues) {
    auto known = Controller("/c0");
    known->Model = "9750-4i";
    known->NumUnits = 2;
    known->units.push_back(std::make_shared<StubUnit>("/c0/u0"));
    known->portMap.emplace(3, "/c0/p3");
    // The list holds base pointers, while the test keeps its own pointer to the same object to
    // read the result.
    std::vector<std::shared_ptr<CController>> list{known};

    auto fresh = std::make_shared<StubController>("/c0");
    fresh->Model = "other";
    fresh->NumUnits = 5;
    // The record differs in Model and NumUnits, but neither is a change that counts.
    EXPECT_EQ(MergeControllerInventory({fresh}, list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(known->Model, "9750-4i");
    EXPECT_EQ(known->NumUnits, 2);
    EXPECT_EQ(known->units.size(), 1u);
    EXPECT_EQ(known->portMap.size(), 1u);
    EXPECT_EQ(known->missCount, 0);
    EXPECT_FALSE(fresh->isNew);
}

// Names are compared with case and a known controller is claimed once. With /c1, /c0 and /C0 read,
// /c0 pairs and the other two are appended for a result of 2; with /c0 read twice, the second is
// appended for 1.
TEST(MergeControllerInventory, CountsReturnsAndAppends) {
    struct Case {
        const char* what;
        int32_t miss;  // of the known /c0
        std::vector<const char*> fresh;
        int changes;
        std::vector<const char*> after;
        int32_t knownMiss;
    } cases[] = {
        {"nothing read", 0, {}, 0, {"/c0"}, 1},
        {"seen again", 0, {"/c0"}, 0, {"/c0"}, 0},
        {"back after a miss", 1, {"/c0"}, 1, {"/c0"}, 0},
        {"new ones appended, names with case", 0, {"/c1", "/c0", "/C0"}, 2,
         {"/c0", "/c1", "/C0"}, 0},
        {"one name twice", 0, {"/c0", "/c0"}, 1, {"/c0", "/c0"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::shared_ptr<CController>> list{Controller("/c0", c.miss)};
        std::vector<std::shared_ptr<CController>> fresh;
        for (const char* name : c.fresh)
            fresh.push_back(std::make_shared<StubController>(name));
        EXPECT_EQ(MergeControllerInventory(fresh, list), c.changes);
        ASSERT_EQ(list.size(), c.after.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i]->Name, c.after[i]);
            EXPECT_FALSE(list[i]->isNew);
        }
        // Index 0 is the known /c0 in every row, because new controllers go to the end.
        EXPECT_EQ(list[0]->missCount, c.knownMiss);
    }
}

}  // namespace
