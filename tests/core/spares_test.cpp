// Hot spares: adding and removing the role with storcli and tw_cli (fake
// tools in the working directory), the refusals, configError, the host's
// requests by disk name, the count, and the automatic hot spare of a scan.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/halvex.h"
#include "raid/tw_controller.h"
#include "raid/tw_unit.h"
#include "storage/disk.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

// These paths name recorded tool outputs that the fake tools replay. The file name repeats the
// command it was recorded for, but nothing enforces the match: FailedRemoveAndLaterSuccess replays
// the s4 add failure for s5, which works because only configError is checked there.
const char kStorcliAddFailed[] = "storcli/hotspare-add-failed/c0_e252_s4_add_hotsparedrive.txt";
const char kStorcliAddOk[] = "storcli/hotspare-add-ok/c0_e252_s4_add_hotsparedrive.txt";
const char kStorcliSetGoodOk[] = "storcli/hotspare-add-ok/c0_e252_s4_set_good_force.txt";
const char kStorcliDeleteFailed[] = "storcli/hotspare-delete-failed/c0_e252_s5_delete_hotsparedrive.txt";
const char kTwAddFailed[] = "tw_cli/hotspare-add-failed/c0_add_type_spare_disk_3.txt";
const char kTwAddOk[] = "tw_cli/hotspare-add-ok/c0_add_type_spare_disk_3.txt";

// A fake answer is looked up by its argument list, so these lists serve both as the key of an
// answer and as the value that recorded calls are compared with. They leave out the tool's name,
// which AllCalls puts in front.
const FakeArgs kStorcliAdd = {"/c0/e252/s4", "add", "hotsparedrive"};
const FakeArgs kStorcliSetGood = {"/c0/e252/s4", "set", "good", "force"};
const FakeArgs kStorcliDelete = {"/c0/e252/s5", "delete", "hotsparedrive"};
const FakeArgs kTwAdd = {"/c0", "add", "type=spare", "disk=3"};

// Gives each test both fake tools and a tw_cli controller /c0 with three units. The controller is
// owned here while the tw_cli disks hold a raw pointer to it, so disks made in a test body must
// not outlive the fixture.
class HotSpare : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so controller stays null when the fake tool is missing.
        // googletest then does not run the test body, and nothing dereferences it.
        if (!FakeTools::Available()) GTEST_SKIP() << "fake tool not built";
        fakes.Install("storcli");
        fakes.Install("tw_cli");
        controller = MakeTwController("/c0");
        // The units serve the removal cases: /c0/u1 is the spare unit, /c0/u0 a data unit, and
        // /c0/u10 has a name that begins with /c0/u1, so a lookup by a part of the name would find
        // the wrong unit.
        AddUnit("/c0/u0", "RAID-5");
        AddUnit("/c0/u1", "SPARE");
        AddUnit("/c0/u10", "RAID-1");
    }

    // Appends to controller->units, so controller must be set before the first call.
    void AddUnit(const std::string& name, const std::string& type) {
        auto unit = MakeTwUnit(name);
        unit->Type = type;
        controller->units.push_back(unit);
    }

    // The kind selects storcli, and Status decides how many commands an add takes: "UGood" needs
    // one, while "UBad" first needs set good force. The controller pointer is left alone, because
    // the storcli commands name the drive by its full path.
    std::shared_ptr<CDisk> StorcliDisk(const std::string& name, const std::string& status) {
        auto disk = std::make_shared<CDisk>(name);
        disk->kind = kKindStorcli;
        disk->ControllerName = "/c0";
        disk->Status = status;
        return disk;
    }

    // The kind selects tw_cli. The add command is built from the controller and the port, not from
    // the disk's path: port 3 gives "/c0 add type=spare disk=3". Thus name and port must agree in
    // a test, as nothing here derives one from the other.
    std::shared_ptr<CDisk> TwDisk(const std::string& name, int32_t port) {
        auto disk = std::make_shared<CDisk>(name);
        disk->kind = kKindTwCli;
        disk->ControllerName = controller->Name;
        disk->controller = controller.get();
        disk->OtherName = name;
        disk->port = port;
        disk->Status = "OK";
        return disk;
    }

    // Lists the storcli calls first and the tw_cli calls after them, each with its tool's name in
    // front. The order within one tool is kept, but the order between the two tools is lost. An
    // empty result means that neither tool ran.
    FakeCalls AllCalls() const {
        FakeCalls calls;
        for (const FakeArgs& args : fakes.Calls("storcli")) {
            FakeArgs call{"storcli"};
            call.insert(call.end(), args.begin(), args.end());
            calls.push_back(call);
        }
        for (const FakeArgs& args : fakes.Calls("tw_cli")) {
            FakeArgs call{"tw_cli"};
            call.insert(call.end(), args.begin(), args.end());
            calls.push_back(call);
        }
        return calls;
    }

    // The order of these members matters: fakes takes the path of temp when it is built, so temp
    // must come first. Destruction runs the other way round, so the directory outlives the fakes
    // that use it.
    TempDir temp;
    HostCapture host;
    FakeTools fakes{temp.path()};
    std::shared_ptr<CTwController> controller;
};

// SetHotSpare(false) adds the role. The UBad disk needs set good before the add and logs a line
// for each of the two steps. The plain disk has no tool, so no command runs, yet the call still
// logs success and resets configError.
TEST_F(HotSpare, AddRunsTheToolOfTheDisk) {
    fakes.AnswerFile("storcli", kStorcliAdd, kStorcliAddOk);
    fakes.AnswerFile("storcli", kStorcliSetGood, kStorcliSetGoodOk);
    fakes.AnswerFile("tw_cli", kTwAdd, kTwAddOk);

    struct Case {
        const char* what;
        std::shared_ptr<CDisk> disk;
        FakeCalls calls;
        std::vector<std::string> logs;
    };
    std::vector<Case> cases = {
        {"storcli UGood", StorcliDisk("/c0/e252/s4", "UGood"),
         {{"storcli", "/c0/e252/s4", "add", "hotsparedrive"}},
         {"Disk /c0/e252/s4 configured as hot spare"}},
        {"storcli UBad", StorcliDisk("/c0/e252/s4", "UBad"),
         {{"storcli", "/c0/e252/s4", "set", "good", "force"}, {"storcli", "/c0/e252/s4", "add", "hotsparedrive"}},
         {"Setting disk /c0/e252/s4 to unconfigured good", "Disk /c0/e252/s4 configured as hot spare"}},
        {"tw_cli port 3", TwDisk("/c0/p3", 3),
         {{"tw_cli", "/c0", "add", "type=spare", "disk=3"}},
         {"Disk /c0/p3 configured as hot spare"}},
        {"plain disk", std::make_shared<CDisk>("/dev/sdb"), {}, {"Disk /dev/sdb configured as hot spare"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share the fixture's fakes and log, so both records are emptied each time.
        // Otherwise the exact comparisons below would also see the commands and lines of the case
        // before.
        fakes.ClearCalls("storcli");
        fakes.ClearCalls("tw_cli");
        host.Clear();
        c.disk->configError = 2;  // an earlier failure is cleared by success
        c.disk->SetHotSpare(false);
        EXPECT_EQ(AllCalls(), c.calls);
        EXPECT_EQ(c.disk->configError, 0);
        // Success lines come with level 25 and tool failures, as the next test shows, with level
        // 75. Checking both levels rules out a success that also reports an error.
        EXPECT_EQ(host.Logs(25), c.logs);
        EXPECT_TRUE(host.Logs(75).empty());
        // The role itself comes from the next scan.
        EXPECT_FALSE(c.disk->Hotspare);
    }
}

// The exit status, 255 for storcli and 1 for tw_cli, makes the add fail. The single line of level
// 75 ends with the tool's output as it came, including the final newline, so trimming the output
// would break these comparisons.
TEST_F(HotSpare, FailedAddSetsConfigErrorOne) {
    struct Case {
        const char* what;
        std::shared_ptr<CDisk> disk;
        std::string expectedLog;
    };
    fakes.AnswerFile("storcli", kStorcliAdd, kStorcliAddFailed, 255);
    fakes.AnswerFile("tw_cli", kTwAdd, kTwAddFailed, 1);
    std::vector<Case> cases = {
        {"storcli fails", StorcliDisk("/c0/e252/s4", "UGood"),
         "Error setting disk /c0/e252/s4 as hot spare: " + ReadFile(TestDataPath(kStorcliAddFailed))},
        {"tw_cli fails", TwDisk("/c0/p3", 3),
         "Error setting disk /c0/p3 as hot spare: Error: (CLI:144) Invalid drive(s) specified or drive(s) is "
         "in use.\n"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.Clear();
        c.disk->SetHotSpare(false);
        EXPECT_EQ(c.disk->configError, 1);
        EXPECT_EQ(host.Logs(75), std::vector<std::string>{c.expectedLog});
        EXPECT_TRUE(host.Logs(25).empty());
    }

    // A tool that is not there fails too.
    fakes.Remove("storcli");
    auto disk = StorcliDisk("/c0/e252/s4", "UGood");
    host.Clear();
    disk->SetHotSpare(false);
    EXPECT_EQ(disk->configError, 1);
    // An ASSERT is used because the next line takes element 0, which does not exist when nothing
    // was logged.
    ASSERT_EQ(host.Logs(75).size(), 1u);
    // The text that follows the prefix for a missing tool is left open. With start position 0,
    // rfind can match only at index 0, so this is a test for the beginning of the line.
    EXPECT_EQ(host.Logs(75)[0].rfind("Error setting disk /c0/e252/s4 as hot spare: ", 0), 0u);

    // A tw_cli disk that lost its controller cannot be added: no command, a
    // failure.
    auto orphan = TwDisk("/c0/p3", 3);
    // ControllerName still says "/c0" at this point. The command depends on the pointer, so the
    // name alone is not enough to run an add.
    orphan->controller = nullptr;
    fakes.ClearCalls("tw_cli");
    orphan->SetHotSpare(false);
    EXPECT_TRUE(fakes.Calls("tw_cli").empty());
    EXPECT_EQ(orphan->configError, 1);
}

// Set good fails with 255, but the add runs all the same and its result alone decides: configError
// ends at 0 and no line of level 75 appears. Stopping after the failed first command would break
// this.
TEST_F(HotSpare, FailedSetGoodIsDecidedByTheAdd) {
    fakes.Answer("storcli", kStorcliSetGood, "Status = Failure\n", 255);
    fakes.AnswerFile("storcli", kStorcliAdd, kStorcliAddOk);
    auto disk = StorcliDisk("/c0/e252/s4", "UBad");
    disk->SetHotSpare(false);
    EXPECT_EQ(fakes.Calls("storcli"), (FakeCalls{kStorcliSetGood, kStorcliAdd}));
    EXPECT_EQ(disk->configError, 0);
    EXPECT_TRUE(host.Logs(75).empty());
    EXPECT_TRUE(host.HasLog("Disk /c0/e252/s4 configured as hot spare", 25));
}

// An add needs a disk that has neither the role nor a unit, and a removal needs a disk that has
// the role. A refusal leaves configError as it was. The cases start from 0, 1 and 2, so both a
// reset and a newly set error would show.
TEST_F(HotSpare, RefusalsRunNothingAndKeepConfigError) {
    struct Case {
        const char* what;
        std::shared_ptr<CDisk> disk;
        bool hotspare;
        std::string unit;
        bool remove;
        int32_t configError;
        std::string log;
    };
    // The second disk has both the role and a unit, either of which forbids an add. The expected
    // line speaks of the role, so that check has to come before the one for the unit.
    std::vector<Case> cases = {
        {"add, already a spare", StorcliDisk("/c0/e252/s5", "GHS"), true, "", false, 0,
         "Disk /c0/e252/s5 is already configured as hotspare"},
        {"add, already a spare in a spare unit", TwDisk("/c0/p4", 4), true, "/c0/u1", false, 1,
         "Disk /c0/p4 is already configured as hotspare"},
        {"add, unit member", TwDisk("/c0/p0", 0), false, "/c0/u0", false, 1,
         "Cannot add RAID disk /c0/p0 because it is in unit /c0/u0"},
        {"add, storcli unit member", StorcliDisk("/c0/e252/s2", "Onln"), false, "/c0/v0", false, 2,
         "Cannot add RAID disk /c0/e252/s2 because it is in unit /c0/v0"},
        {"remove, no spare", StorcliDisk("/c0/e252/s4", "UGood"), false, "", true, 2,
         "Disk /c0/e252/s4 not configured as hotspare"},
        {"remove, plain disk", std::make_shared<CDisk>("/dev/sda"), false, "", true, 1,
         "Disk /dev/sda not configured as hotspare"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.Clear();
        c.disk->Hotspare = c.hotspare;
        c.disk->UnitName = c.unit;
        c.disk->configError = c.configError;
        c.disk->SetHotSpare(c.remove);
        EXPECT_TRUE(AllCalls().empty());
        EXPECT_EQ(c.disk->configError, c.configError);
        // Logs() returns the lines of all levels and Logs(25) those of one level. Together they
        // prove that the refusal is the only line and that it has level 25.
        EXPECT_EQ(host.Logs(), std::vector<std::string>{c.log});
        EXPECT_EQ(host.Logs(25), std::vector<std::string>{c.log});
    }
}

// For storcli the delete command names the drive itself, but for tw_cli it is the disk's unit that
// is deleted: a disk in /c0/u1 gives "/c0/u1 del quiet". Where there is nothing to delete, no
// command runs, and the call still counts as a success with the same log line.
TEST_F(HotSpare, RemoveRunsTheToolOfTheDisk) {
    fakes.Answer("storcli", kStorcliDelete, "Status = Success\nDescription = Delete Hot Spare Succeeded.\n");
    fakes.Answer("tw_cli", {"/c0/u1", "del", "quiet"}, "Deleting unit c0/u1 ...Done.\n");

    struct Case {
        const char* what;
        std::shared_ptr<CDisk> disk;
        std::string unit;
        FakeCalls calls;
    };
    std::vector<Case> cases = {
        {"storcli", StorcliDisk("/c0/e252/s5", "GHS"), "", {{"storcli", "/c0/e252/s5", "delete", "hotsparedrive"}}},
        {"tw_cli spare unit", TwDisk("/c0/p4", 4), "/c0/u1", {{"tw_cli", "/c0/u1", "del", "quiet"}}},
        // Not a spare unit: nothing to delete.
        {"tw_cli RAID-5 unit", TwDisk("/c0/p0", 0), "/c0/u0", {}},
        // /c0/u1 is a spare unit, but the disk's own unit /c0/u10 is a RAID-1
        // that must never be deleted.
        {"tw_cli unit named like a spare unit", TwDisk("/c0/p7", 7), "/c0/u10", {}},
        {"tw_cli unknown unit", TwDisk("/c0/p8", 8), "/c0/u9", {}},
        {"plain disk", std::make_shared<CDisk>("/dev/sdb"), "", {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakes.ClearCalls("storcli");
        fakes.ClearCalls("tw_cli");
        host.Clear();
        // Without the role SetHotSpare(true) would refuse and run nothing. configError starts at 1
        // so that the reset to 0 can be seen.
        c.disk->Hotspare = true;
        c.disk->UnitName = c.unit;
        c.disk->configError = 1;
        c.disk->SetHotSpare(true);
        EXPECT_EQ(AllCalls(), c.calls);
        EXPECT_EQ(c.disk->configError, 0);
        EXPECT_EQ(host.Logs(), std::vector<std::string>{"hot spare disk " + c.disk->Name + " removed successfully"});
        EXPECT_EQ(host.Logs(25).size(), 1u);
        EXPECT_TRUE(c.disk->Hotspare);  // until the next scan
    }
}

// Takes one disk through a failed removal, a failed add and a good removal. configError shows
// which operation failed last, 2 for a removal and 1 for an add, and goes back to 0 on success.
TEST_F(HotSpare, FailedRemoveAndLaterSuccess) {
    // The same delete command gets two answers in turn, a failure with 255 and then a success. The
    // add between them has other arguments, so it does not use up a step.
    fakes.AnswerSequence("storcli", kStorcliDelete,
                         {FakeStep(ReadFile(TestDataPath(kStorcliDeleteFailed)), 255), FakeStep("Status = Success\n")});
    fakes.AnswerFile("storcli", {"/c0/e252/s5", "add", "hotsparedrive"}, kStorcliAddFailed, 255);
    auto disk = StorcliDisk("/c0/e252/s5", "GHS");
    disk->Hotspare = true;

    disk->SetHotSpare(true);
    EXPECT_EQ(disk->configError, 2);
    EXPECT_EQ(host.Logs(75), std::vector<std::string>{"error removing hot spare on disk /c0/e252/s5: " +
                                                      ReadFile(TestDataPath(kStorcliDeleteFailed))});

    // The scan showed the role gone; a failed add then sets 1, and a
    // successful remove after the role came back sets 0.
    disk->Hotspare = false;
    disk->SetHotSpare(false);
    EXPECT_EQ(disk->configError, 1);
    disk->Hotspare = true;
    // The log still holds the lines of the two failures. It is emptied so that the last removal's
    // line can be compared as the only one.
    host.Clear();
    disk->SetHotSpare(true);
    EXPECT_EQ(disk->configError, 0);
    EXPECT_EQ(host.Logs(), std::vector<std::string>{"hot spare disk /c0/e252/s5 removed successfully"});
}

// A disk is found by its whole name. p10 and p11 begin with the name of p1, so a prefix match
// would also send commands for them. The flag runs opposite to that of SetHotSpare: here true adds
// the role and false removes it.
TEST_F(HotSpare, HostRequestReachesOnlyTheNamedDisk) {
    fakes.Answer("tw_cli", {"/c0", "add", "type=spare", "disk=1"}, "Done.\n");
    fakes.Answer("tw_cli", {"/c0/u1", "del", "quiet"}, "Done.\n");
    CHalvex halvex;
    auto p1 = TwDisk("/c0/p1", 1);
    auto p10 = TwDisk("/c0/p10", 10);
    auto p11 = TwDisk("/c0/p11", 11);
    // The null entry makes the lookup prove that it skips empty places, as a name that matches no
    // disk has to pass the whole list.
    halvex.disks = {p1, nullptr, p10, p11};

    halvex.SetHotSpareByName("/c0/p1", true);
    EXPECT_EQ(fakes.Calls("tw_cli"), (FakeCalls{{"/c0", "add", "type=spare", "disk=1"}}));
    EXPECT_EQ(host.Logs(), std::vector<std::string>{"Disk /c0/p1 configured as hot spare"});

    // Removal: value 0 in the host document.
    for (const auto& disk : {p1, p10, p11}) {
        // All three disks get the role and the same unit, so a removal that reached more than p1
        // would show up as a second del of /c0/u1.
        disk->Hotspare = true;
        disk->UnitName = "/c0/u1";
    }
    fakes.ClearCalls("tw_cli");
    halvex.SetHotSpareByName("/c0/p1", false);
    EXPECT_EQ(fakes.Calls("tw_cli"), (FakeCalls{{"/c0/u1", "del", "quiet"}}));

    // Names that are no disk's name reach nothing: a part of a name, an
    // empty name, a name with more after it.
    fakes.ClearCalls("tw_cli");
    host.Clear();
    for (const char* text : {"/c0/p", "", "p1", "/c0/p1 ; reboot", "/c0/p1\n"}) {
        // The disks still have the role here, because only a scan clears it. A wrong match would
        // thus log a refusal for true and run a command for false, which is why both the calls and
        // the log must be empty.
        halvex.SetHotSpareByName(text, true);
        halvex.SetHotSpareByName(text, false);
    }
    EXPECT_TRUE(AllCalls().empty());
    EXPECT_TRUE(host.Logs().empty());
}

// The count is taken from the Hotspare flags at the time of the call: a and c give 2, and clearing
// c gives 1 at once. The status text plays no part, since c counts with "OK". An empty list gives
// 0 and the null entry is skipped.
TEST_F(HotSpare, CountHotSpares) {
    CHalvex halvex;
    EXPECT_EQ(halvex.CountHotSpares(), 0);
    auto a = StorcliDisk("/c0/e252/s4", "GHS");
    auto b = StorcliDisk("/c0/e252/s5", "UGood");
    auto c = TwDisk("/c0/p4", 4);
    a->Hotspare = true;
    c->Hotspare = true;
    halvex.disks = {a, nullptr, b, c};
    EXPECT_EQ(halvex.CountHotSpares(), 2);
    c->Hotspare = false;
    EXPECT_EQ(halvex.CountHotSpares(), 1);
}

// The scan makes a disk in a waiting slot a hot spare and keeps the slot
// waiting while the add fails.
TEST_F(HotSpare, AutomaticHotSpareOfAScan) {
    CHalvex halvex;
    // With this mask the scan sends no storcli query of its own, so the calls compared at the end
    // are those of the hot spare alone.
    halvex.toolMask = 0;
    halvex.diskBySlotDir = temp.path() + "/by-slot/";
    halvex.SeenHotspare = true;
    halvex.autoSpareSlots = {4};
    auto disk = StorcliDisk("/c0/e252/s4", "UBad");
    // The port equals the slot waiting in autoSpareSlots, which ties this disk to the slot.
    disk->port = 4;
    disk->source = kSourcePortMap;
    disk->isNew = false;
    halvex.disks = {disk};

    fakes.AnswerFile("storcli", kStorcliSetGood, kStorcliSetGoodOk);
    fakes.AnswerSequence("storcli", kStorcliAdd,
                         {FakeStep(ReadFile(TestDataPath(kStorcliAddFailed)), 255),
                          FakeStep(ReadFile(TestDataPath(kStorcliAddOk)))});

    // The first add fails with 255, so the scan returns 0 and slot 4 stays in the set for another
    // try.
    EXPECT_EQ(halvex.ScanDisks(false), 0);
    EXPECT_EQ(disk->configError, 1);
    EXPECT_EQ(halvex.autoSpareSlots, std::set<int32_t>{4});

    // The second scan tries again and takes the next answer of the sequence. The add succeeds, the
    // result is 1, and slot 4 no longer waits.
    EXPECT_EQ(halvex.ScanDisks(false), 1);
    EXPECT_EQ(disk->configError, 0);
    EXPECT_TRUE(halvex.autoSpareSlots.empty());
    // Nothing updates Status between the scans, so the disk is still "UBad" and set good runs
    // before each add. That makes two calls for each scan, four in all.
    EXPECT_EQ(fakes.Calls("storcli"),
              (FakeCalls{kStorcliSetGood, kStorcliAdd, kStorcliSetGood, kStorcliAdd}));
}

}  // namespace
