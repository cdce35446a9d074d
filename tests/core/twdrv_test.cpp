// tw_cli drive details: one drive's reading with the fake tw_cli in the
// working directory, the hot-spare role from the controller's units, the
// one-time failure messages, and the RAID disks of a disk scan.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/halvex.h"
#include "core/tool_mask.h"
#include "raid/tw_controller.h"
#include "raid/tw_unit.h"
#include "storage/disk.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

// The trailing space and newline count: LoggedTheFirstTimeOnly compares the logged command output
// with this text character by character.
const char kUnknownPort[] = "Error: (CLI:008) Invalid ID specified. Found a specified ID is not applicable. \n";

// Gives each test a temporary directory with a fake tw_cli and a controller /c0 with three units.
// Only u1 has the type SPARE, and u10 is there because its name begins with u1's, so a lookup by
// prefix would take it for the spare.
class TwDrive : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip returns from here with the controller still null. That is harmless because the
        // test body does not run after a skip in SetUp.
        if (!FakeTools::Available()) GTEST_SKIP() << "fake tool not built";
        fakes.Install("tw_cli");
        controller = MakeTwController("/c0");
        AddUnit("/c0/u0", "RAID-5");
        AddUnit("/c0/u1", "SPARE");
        AddUnit("/c0/u10", "RAID-1");
    }

    void AddUnit(const std::string& name, const std::string& type) {
        auto unit = MakeTwUnit(name);
        unit->Type = type;
        controller->units.push_back(unit);
    }

    // A record as the disk scan makes it for a port.
    std::shared_ptr<CDisk> Record(const std::string& path, int32_t port) {
        // Speed, Capacity and LinkSpeed are left as the constructor sets them, so a test can tell
        // a value that was read from one that was not.
        auto disk = std::make_shared<CDisk>();
        disk->source = kSourcePortMap;
        disk->ControllerName = controller->Name;
        disk->Name = path;
        // ReadTwDriveDetails depends on this path: with OtherName empty it returns 1 and runs no
        // command.
        disk->OtherName = path;
        // A raw pointer into the fixture's shared_ptr, so a record must not be used after the
        // fixture is gone.
        disk->controller = controller.get();
        disk->kind = controller->kind;
        disk->port = port;
        return disk;
    }

    // The order of these members matters: fakes is built from temp.path(), and since members are
    // destroyed in reverse order, the directory outlives the fake tools in it.
    TempDir temp;
    HostCapture host;
    FakeTools fakes{temp.path()};
    std::shared_ptr<CTwController> controller;
};

TEST_F(TwDrive, ReadsAUnitMember) {
    fakes.AnswerFile("tw_cli", {"/c0/p0", "show", "all"}, "tw_cli/drive-sata-9650/c0_p0_show_all.txt");
    auto disk = Record("/c0/p0", 0);

    EXPECT_EQ(disk->ReadTwDriveDetails(), 0);
    // The whole call list is compared, so a second query or another argument order fails here.
    EXPECT_EQ(fakes.Calls("tw_cli"), (FakeCalls{{"/c0/p0", "show", "all"}}));
    EXPECT_EQ(disk->Status, "OK");
    EXPECT_EQ(disk->Model, "WDC WD5000AAKS-00V1A0");
    EXPECT_EQ(disk->FirmwareVersion, "05.01D05");
    EXPECT_EQ(disk->SerialNumber, "WD-WCAWF3318826");
    EXPECT_EQ(disk->UnitName, "/c0/u0");
    EXPECT_EQ(disk->Speed, 7200);
    EXPECT_EQ(disk->Capacity, 465);
    EXPECT_DOUBLE_EQ(disk->LinkSpeed, 3.0);
    EXPECT_FALSE(disk->Hotspare);
    // The scan's values stay.
    EXPECT_EQ(disk->Name, "/c0/p0");
    EXPECT_EQ(disk->port, 0);
    EXPECT_TRUE(host.Logs().empty());
}

// The capacity is in whole units of 2^30 bytes, rounded down: 3904920000 * 512 = 1999319040000
// bytes, divided by 1073741824 gives 1862.01, so 1862.
TEST_F(TwDrive, LargeSasDrive) {
    fakes.AnswerFile("tw_cli", {"/c0/p1", "show", "all"}, "tw_cli/drive-sas-2tb/c0_p1_show_all.txt");
    auto disk = Record("/c0/p1", 1);

    EXPECT_EQ(disk->ReadTwDriveDetails(), 0);
    EXPECT_EQ(disk->SerialNumber, "Z1X0PQ4R0000C3147GHT");
    // 3904920000 blocks of 512 bytes, not the "1" of "1.818 TB".
    EXPECT_EQ(disk->Capacity, 1862);
    EXPECT_DOUBLE_EQ(disk->LinkSpeed, 6.0);
}

TEST_F(TwDrive, HotSpareFromTheUnitType) {
    struct Case {
        const char* unitLine;
        const char* unitName;
        bool hotspare;
    };
    // The short unit name in the output becomes a full one, u1 to /c0/u1, and that full name must
    // equal a unit of the controller whose type is SPARE. N/A gives an empty name, and an unlisted
    // unit keeps its name but makes no spare.
    const Case cases[] = {
        {"/c0/p4 Belongs to Unit = u1\n", "/c0/u1", true},
        {"/c0/p4 Belongs to Unit = u0\n", "/c0/u0", false},
        // u10 is no member of the SPARE unit u1.
        {"/c0/p4 Belongs to Unit = u10\n", "/c0/u10", false},
        {"/c0/p4 Belongs to Unit = N/A\n", "", false},
        // A unit the controller does not list.
        {"/c0/p4 Belongs to Unit = u7\n", "/c0/u7", false},
    };
    for (const Case& c : cases) {
        // The command is the same in each round, so the checks hold only if this answer replaces
        // the one of the round before.
        fakes.Answer("tw_cli", {"/c0/p4", "show", "all"}, std::string("/c0/p4 Status = OK\n") + c.unitLine);
        // A fresh record is needed each time: a reading does not clear Hotspare, so the true of
        // the u1 case would carry over into the u0 case.
        auto disk = Record("/c0/p4", 4);
        EXPECT_EQ(disk->ReadTwDriveDetails(), 0) << c.unitLine;
        EXPECT_EQ(disk->UnitName, c.unitName) << c.unitLine;
        EXPECT_EQ(disk->Hotspare, c.hotspare) << c.unitLine;
    }
}

TEST_F(TwDrive, SpareSsd) {
    fakes.AnswerFile("tw_cli", {"/c0/p10", "show", "all"}, "tw_cli/drive-ssd-spare/c0_p10_show_all.txt");
    auto disk = Record("/c0/p10", 10);
    EXPECT_EQ(disk->ReadTwDriveDetails(), 0);
    EXPECT_EQ(disk->UnitName, "/c0/u1");
    EXPECT_TRUE(disk->Hotspare);
    // Zero is a value that was read, as a speed missing from the output would stay at -1.
    EXPECT_EQ(disk->Speed, 0);
    EXPECT_EQ(disk->Capacity, 55);
}

// Unit u0 is RAID-5, so the unit lookup alone would give false. The reading may only set the flag,
// and a value from elsewhere survives it. The answer has no Status line, which is no failure
// either.
TEST_F(TwDrive, HotSpareIsNeverClearedHere) {
    fakes.Answer("tw_cli", {"/c0/p2", "show", "all"}, "/c0/p2 Belongs to Unit = u0\n");
    auto disk = Record("/c0/p2", 2);
    disk->Hotspare = true;
    EXPECT_EQ(disk->ReadTwDriveDetails(), 0);
    EXPECT_TRUE(disk->Hotspare);
}

TEST_F(TwDrive, WithoutControllerNoHotSpare) {
    fakes.Answer("tw_cli", {"/c0/p4", "show", "all"}, "/c0/p4 Belongs to Unit = u1\n");
    auto disk = Record("/c0/p4", 4);
    // ControllerName and the path stay set, so the full unit name can still be formed. Only the
    // unit's type is out of reach, and without it u1 does not count as a spare.
    disk->controller = nullptr;
    EXPECT_EQ(disk->ReadTwDriveDetails(), 0);
    EXPECT_EQ(disk->UnitName, "/c0/u1");
    EXPECT_FALSE(disk->Hotspare);
}

TEST_F(TwDrive, KeysThatDoNotOccurKeepTheirValues) {
    // The truncated fixture must come last, because its answer is used once more after the loop.
    for (const char* fixture : {"tw_cli/drive-binary/c0_p0_show_all.txt", "tw_cli/drive-truncated/c0_p2_show_all.txt"}) {
        fakes.AnswerFile("tw_cli", {"/c0/p0", "show", "all"}, fixture);
        auto disk = Record("/c0/p0", 0);
        disk->Status = "OK";
        disk->UnitName = "/c0/u0";
        // The result is 0 although keys are missing: it tells whether the command worked, not how
        // much of its output could be used.
        EXPECT_EQ(disk->ReadTwDriveDetails(), 0) << fixture;
        EXPECT_EQ(disk->UnitName, "/c0/u0") << fixture;
        EXPECT_EQ(disk->Speed, -1) << fixture;
        EXPECT_DOUBLE_EQ(disk->LinkSpeed, -1.0) << fixture;
        EXPECT_TRUE(host.Logs().empty()) << fixture;
    }
    // The truncated output is read up to its cut.
    auto disk = Record("/c0/p0", 0);
    disk->ReadTwDriveDetails();
    EXPECT_EQ(disk->Status, "DEVICE-ERROR");
    EXPECT_EQ(disk->SerialNumber, "9VP4JK1M");
    EXPECT_EQ(disk->Capacity, 931);
}

TEST_F(TwDrive, NoDrivePathRunsNothing) {
    auto disk = Record("/c0/p0", 0);
    disk->OtherName.clear();
    // The same result as for a failed command, so a caller cannot tell the two apart by it.
    EXPECT_EQ(disk->ReadTwDriveDetails(), 1);
    EXPECT_TRUE(fakes.Calls("tw_cli").empty());
}

// The failure messages come once in the life of the process, so each
// check runs in a process of its own, started afresh.
class TwDriveFailure : public TwDrive {
protected:
    void SetUp() override {
        // In this style the child process starts the test program again and runs this test from
        // its beginning, so the once-only state is fresh. The flag has to be set before
        // EXPECT_EXIT is reached.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        TwDrive::SetUp();
    }
};

// The first failing drive logs both messages; a second one (killed by a
// signal here) and the first one again log nothing.
TEST_F(TwDriveFailure, LoggedTheFirstTimeOnly) {
    fakes.Answer("tw_cli", {"/c0/p9", "show", "all"}, kUnknownPort, 1);
    fakes.Answer("tw_cli", {"/c0/p8", "show", "all"}, FakeStep("", 0, "", 9));
    auto first = Record("/c0/p9", 9);
    auto second = Record("/c0/p8", 8);
    // Runs in the child process, where a failed EXPECT would not reach the parent's result. It
    // therefore returns a bool, which becomes the exit code.
    auto check = [&]() {
        if (first->ReadTwDriveDetails() != 1) return false;
        const std::vector<std::string> expected{"'/c0/p9 show all' failed",
                                                std::string("Command Output: ") + kUnknownPort};
        // The unfiltered count must be 2 as well, which shows that nothing was logged besides the
        // two expected messages.
        if (host.Logs(75) != expected || host.Logs().size() != 2) return false;
        // Without this the messages of the first failure would still be there, and the check for
        // an empty log below would fail.
        host.Clear();
        if (second->ReadTwDriveDetails() != 1 || first->ReadTwDriveDetails() != 1) return false;
        // The output of a failed command is not taken over into the record, so its fields are
        // still empty.
        return host.Logs().empty() && first->Status.empty() && first->UnitName.empty();
    };
    // Exit code 0 means that each step held and 3 that one did not. The empty pattern accepts
    // whatever the child writes to stderr.
    EXPECT_EXIT(std::exit(check() ? 0 : 3), ::testing::ExitedWithCode(0), "");
}

TEST_F(TwDriveFailure, MissingToolIsAFailure) {
    fakes.Remove("tw_cli");
    auto disk = Record("/c0/p0", 0);
    auto check = [&]() {
        if (disk->ReadTwDriveDetails() != 1) return false;
        const std::vector<std::string> logs = host.Logs(75);
        // Only the start of the second message is compared, as the test gives no output text for a
        // tool that is not there.
        return logs.size() == 2 && logs[0] == "'/c0/p0 show all' failed" &&
               logs[1].rfind("Command Output:", 0) == 0;
    };
    EXPECT_EXIT(std::exit(check() ? 0 : 3), ::testing::ExitedWithCode(0), "");
}

// A quick scan builds the RAID disks of the port map: readable ports give
// disks, a port whose query fails gives none.
TEST_F(TwDrive, ScanKeepsTheReadablePorts) {
    fakes.AnswerFile("tw_cli", {"/c0/p0", "show", "all"}, "tw_cli/drive-sata-9650/c0_p0_show_all.txt");
    fakes.AnswerFile("tw_cli", {"/c0/p1", "show", "all"}, "tw_cli/drive-sas-2tb/c0_p1_show_all.txt");
    // This query succeeds and reports an empty port, so the port still gives a disk. Port 9
    // differs in that its command exits with 1.
    fakes.AnswerFile("tw_cli", {"/c0/p6", "show", "all"}, "tw_cli/drive-not-present/c0_p6_show_all.txt");
    fakes.Answer("tw_cli", {"/c0/p9", "show", "all"}, kUnknownPort, 1);
    controller->portMap = {{0, "/c0/p0"}, {1, "/c0/p1"}, {6, "/c0/p6"}, {9, "/c0/p9"}};

    auto halvex = std::make_unique<CHalvex>();
    halvex->toolMask = kToolTwCli;
    // The test creates no such directory, so the slots of the machine it runs on cannot add disks
    // to the result.
    halvex->diskBySlotDir = temp.path() + "/by-slot/";
    halvex->controllers.push_back(controller);
    host.Clear();

    halvex->ScanDisks(false);
    // Has to be an ASSERT, since the lines below index the list. They also rely on the disks
    // coming in port order.
    ASSERT_EQ(halvex->disks.size(), 3u);
    const CDisk& p0 = *halvex->disks[0];
    const CDisk& p1 = *halvex->disks[1];
    const CDisk& p6 = *halvex->disks[2];
    EXPECT_EQ(p0.Name, "/c0/p0");
    EXPECT_EQ(p0.UnitName, "/c0/u0");
    EXPECT_EQ(p0.kind, kKindTwCli);
    EXPECT_EQ(p0.controller, controller.get());
    EXPECT_EQ(p1.Name, "/c0/p1");
    EXPECT_EQ(p1.Capacity, 1862);
    EXPECT_EQ(p1.port, 1);
    EXPECT_EQ(p6.Name, "/c0/p6");
    EXPECT_EQ(p6.Status, "NOT-PRESENT");
    EXPECT_EQ(p6.UnitName, "");
    // Port 9 was asked once: it is missing because its query failed, not because it was skipped,
    // and the query was not repeated.
    EXPECT_EQ(fakes.CallCount("tw_cli", {"/c0/p9", "show", "all"}), 1);
}

}  // namespace
