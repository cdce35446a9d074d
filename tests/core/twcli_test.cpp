// The 3ware controllers, units and volumes of the main object, read through
// a fake tw_cli in the working directory.
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/halvex.h"
#include "raid/tw_controller.h"
#include "raid/tw_unit.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

const char kUnitHeading[] =
    "Unit     UnitType  Status         %RCmpl  %V/I/M  Port  Stripe  Size(GB)\n"
    "------------------------------------------------------------------------\n";

// A unit's "show all" with the given key status, serial and table rows.
std::string UnitOutput(const std::string& path, const std::string& status,
                       const std::string& serial, const std::string& rows) {
    return path + " status = " + status + "\n" + path + " is not rebuilding, its current state is " +
           status + "\n" + path + " is not verifying, its current state is " + status + "\n" +
           path + " volume(s) = 1\n" + path + " serial number = " + serial + " \n\n" +
           kUnitHeading + rows + "\n";
}

class TwCli : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FakeTools::Available()) GTEST_SKIP() << "fake tool not built";
        fakes.Install("tw_cli");
    }

    std::unique_ptr<CHalvex> MakeHalvex() {
        auto halvex = std::make_unique<CHalvex>();
        halvex->toolMask = 0x02;
        host.Clear();
        return halvex;
    }

    // Two controllers: a 9650SE with one RAID-5 unit and a 9750 behind two
    // enclosures with a RAID-1 and a RAID-5 unit.
    void AnswerTwoControllers() {
        fakes.AnswerFile("tw_cli", {"show"}, "tw_cli/two-controllers/show.txt");
        fakes.AnswerFile("tw_cli", {"/c0", "show", "all"}, "tw_cli/raid5-9650se/c0_show_all.txt");
        fakes.AnswerFile("tw_cli", {"/c0/u0", "show", "all"}, "tw_cli/raid5-ok/c0_u0_show_all.txt");
        fakes.AnswerFile("tw_cli", {"/c1", "show", "all"}, "tw_cli/two-enclosures/c1_show_all.txt");
        fakes.Answer("tw_cli", {"/c1/u0", "show", "all"},
                     UnitOutput("/c1/u0", "OK", "OCZ1B2C3D40000A1", "u0 RAID-1 OK - - - - 55.8820 \n"));
        fakes.Answer("tw_cli", {"/c1/u1", "show", "all"},
                     UnitOutput("/c1/u1", "OK", "Z1F2G3H40000B7", "u1 RAID-5 OK - - - 256K 8381.85 \n"));
    }

    static CTwUnit& Unit(const CController& controller, std::size_t index) {
        return dynamic_cast<CTwUnit&>(*controller.units.at(index));
    }

    int CountLogs(const std::string& text) const {
        int count = 0;
        for (const std::string& log : host.Logs()) count += log == text;
        return count;
    }

    TempDir temp;
    HostCapture host;
    FakeTools fakes{temp.path()};
};

TEST_F(TwCli, DiscoversControllersUnitsAndPorts) {
    AnswerTwoControllers();
    auto halvex = MakeHalvex();
    // Each new controller: its refresh (1, the first unit count) and 1; then
    // the merge appends both (2).
    EXPECT_EQ(halvex->DiscoverTwControllers(), 6);
    ASSERT_EQ(halvex->controllers.size(), 2u);

    const CController& c0 = *halvex->controllers[0];
    EXPECT_NE(dynamic_cast<const CTwController*>(&c0), nullptr);
    EXPECT_EQ(c0.Name, "/c0");
    EXPECT_EQ(c0.kind, 1);
    EXPECT_FALSE(c0.isNew);
    EXPECT_EQ(c0.Model, "9650SE-12ML");
    EXPECT_EQ(c0.SerialNumber, "L326017A8190044");
    EXPECT_EQ(c0.NumPhys, 12);
    EXPECT_EQ(c0.NumDrives, 6);
    EXPECT_EQ(c0.NumUnits, 1);
    EXPECT_EQ(c0.AutoCarvingPolicy, 1);
    EXPECT_EQ(c0.AutoCarvingSize, 1024);
    EXPECT_EQ(c0.SpinupStaggerTime, 2);
    const std::map<int32_t, std::string> c0Ports = {
        {0, "/c0/p0"}, {1, "/c0/p1"}, {2, "/c0/p2"}, {3, "/c0/p3"},
        {4, "/c0/p4"}, {5, "/c0/p5"}, {6, "/c0/p6"}, {7, "/c0/p7"}};
    EXPECT_EQ(c0.portMap, c0Ports);
    ASSERT_EQ(c0.units.size(), 1u);
    const CTwUnit& u0 = Unit(c0, 0);
    EXPECT_EQ(u0.Name, "/c0/u0");
    EXPECT_EQ(u0.ControllerName, "/c0");
    EXPECT_EQ(u0.Type, "RAID-5");
    EXPECT_EQ(u0.Status, "OK");
    EXPECT_EQ(u0.Size, 931);
    EXPECT_EQ(u0.NumVolumes, 1);
    EXPECT_EQ(u0.SerialNumber, "3QD0A2Z1X0000B12F4A0");
    EXPECT_EQ(u0.Percent, -1);
    EXPECT_EQ(u0.missCount, 0);
    ASSERT_EQ(u0.volumes.size(), 1u);
    EXPECT_EQ(u0.volumes[0]->Name, "u0/v0");
    EXPECT_EQ(u0.volumes[0]->UnitName, "/c0/u0");
    EXPECT_EQ(u0.volumes[0]->Size, 931);

    const CController& c1 = *halvex->controllers[1];
    EXPECT_EQ(c1.Name, "/c1");
    EXPECT_EQ(c1.Model, "9750-4i");
    EXPECT_EQ(c1.NumPhys, 8);
    EXPECT_EQ(c1.NumDrives, 5);
    EXPECT_EQ(c1.NumUnits, 2);
    // Keys the output does not hold stay unread.
    EXPECT_EQ(c1.JBODExportPolicy, -1);
    EXPECT_EQ(c1.DiskSpinupPolicy, -1);
    // Slot 3 of the second enclosure is taken by slot 3 of the first: that
    // drive goes in under its port number.
    const std::map<int32_t, std::string> c1Ports = {
        {1, "/c1/p10"}, {3, "/c1/p8"}, {6, "/c1/p9"}, {11, "/c1/p11"}, {12, "/c1/p12"}};
    EXPECT_EQ(c1.portMap, c1Ports);
    ASSERT_EQ(c1.units.size(), 2u);
    EXPECT_EQ(Unit(c1, 0).Type, "RAID-1");
    EXPECT_EQ(Unit(c1, 0).Size, 55);
    EXPECT_EQ(Unit(c1, 1).Name, "/c1/u1");
    EXPECT_EQ(Unit(c1, 1).Size, 8381);
    EXPECT_TRUE(host.Logs(75).empty());
}

TEST_F(TwCli, KnownControllerIsRefreshedNotAddedAgain) {
    AnswerTwoControllers();
    auto halvex = MakeHalvex();
    halvex->DiscoverTwControllers();
    const std::shared_ptr<CController> c0 = halvex->controllers[0];
    const std::shared_ptr<CRaidUnit> u0 = c0->units[0];

    // Nothing changed: no change counted, the same objects kept.
    EXPECT_EQ(halvex->DiscoverTwControllers(), 0);
    ASSERT_EQ(halvex->controllers.size(), 2u);
    EXPECT_EQ(halvex->controllers[0], c0);
    ASSERT_EQ(c0->units.size(), 1u);
    EXPECT_EQ(c0->units[0], u0);
    EXPECT_EQ(u0->missCount, 0);

    // The unit starts a rebuild and its size reads differently: the size
    // counts, the status and the new task line do not; the line is logged.
    fakes.Answer("tw_cli", {"/c0/u0", "show", "all"},
                 "/c0/u0 status = REBUILDING\n"
                 "/c0/u0 is rebuilding with percent completion = 7%\n"
                 "/c0/u0 is not verifying, its current state is OK\n"
                 "/c0/u0 is initialized.\n"
                 "/c0/u0 volume(s) = 1\n"
                 "/c0/u0 serial number = 3QD0A2Z1X0000B12F4A0 \n\n" +
                     std::string(kUnitHeading) + "u0 RAID-5 REBUILDING 7% - - 256K 930.5 \n");
    host.Clear();
    EXPECT_EQ(halvex->DiscoverTwControllers(), 1);
    EXPECT_EQ(u0->Status, "REBUILDING");
    EXPECT_EQ(u0->Size, 930);
    EXPECT_EQ(u0->Percent, 7);
    EXPECT_EQ(u0->RebuildLine, "/c0/u0 is rebuilding with percent completion = 7%");
    EXPECT_EQ(host.Logs(25),
              (std::vector<std::string>{"/c0/u0 is rebuilding with percent completion = 7%"}));
}

TEST_F(TwCli, UnitThatDisappearsLosesItsStatus) {
    AnswerTwoControllers();
    auto halvex = MakeHalvex();
    halvex->DiscoverTwControllers();
    CController& c1 = *halvex->controllers[1];
    ASSERT_EQ(c1.units.size(), 2u);

    // u1 is no longer listed.
    std::string output = ReadFile(TestDataPath("tw_cli/two-enclosures/c1_show_all.txt"));
    const std::string row = "u1    RAID-5    OK             -       -       256K    8381.85   RiW    ON     \n";
    ASSERT_NE(output.find(row), std::string::npos);
    output.erase(output.find(row), row.size());
    fakes.Answer("tw_cli", {"/c1", "show", "all"}, output);

    EXPECT_EQ(c1.Refresh(), 1);
    EXPECT_EQ(c1.NumUnits, 1);
    ASSERT_EQ(c1.units.size(), 2u);  // never removed
    EXPECT_EQ(Unit(c1, 0).Status, "OK");
    EXPECT_EQ(Unit(c1, 1).missCount, 1);
    EXPECT_EQ(Unit(c1, 1).Status, "");
    EXPECT_EQ(Unit(c1, 1).Type, "RAID-5");
    // Missing again: the unit count is unchanged, nothing counted.
    EXPECT_EQ(c1.Refresh(), 0);
    EXPECT_EQ(Unit(c1, 1).missCount, 2);
}

TEST_F(TwCli, ListingFailuresAreLoggedEveryTime) {
    auto halvex = MakeHalvex();
    fakes.Answer("tw_cli", {"show"}, FakeStep("Error: (CLI:003) Specified controller does not exist.\n", 1));
    EXPECT_EQ(halvex->DiscoverTwControllers(), 0);
    EXPECT_EQ(halvex->DiscoverTwControllers(), 0);
    EXPECT_TRUE(halvex->controllers.empty());
    EXPECT_EQ(CountLogs("'tw_cli show' Command execution failed: "
                        "Error: (CLI:003) Specified controller does not exist.\n : 1"),
              2);

    // The tool is gone.
    fakes.Remove("tw_cli");
    host.Clear();
    EXPECT_EQ(halvex->DiscoverTwControllers(), 0);
    // In the raw payload: the capture's XML reading condenses the blanks.
    ASSERT_EQ(host.Logs(75).size(), 1u);
    EXPECT_NE(host.Messages().at(0).text.find(" Command execution failed:  : -1<"),
              std::string::npos) << host.Messages().at(0).text;

    // No controller in the listing: nothing, silently.
    fakes.Install("tw_cli");
    fakes.AnswerFile("tw_cli", {"show"}, "tw_cli/no-controller/show.txt");
    host.Clear();
    EXPECT_EQ(halvex->DiscoverTwControllers(), 0);
    EXPECT_TRUE(halvex->controllers.empty());
    EXPECT_TRUE(host.Logs().empty());
}

TEST_F(TwCli, ControllerAndUnitQueryFailures) {
    auto halvex = MakeHalvex();
    // /c0 cannot be read; /c1 has an unknown model and keys this module does
    // not know, and a unit that cannot be read.
    fakes.Answer("tw_cli", {"show"},
                 "\nCtl   Model        (V)Ports  Drives   Units   NotOpt  RRate   VRate  BBU\n"
                 "------------------------------------------------------------------------\n"
                 "c0    9650SE-4LPML 4         4        1       0       1       1      -        \n"
                 "c1    9999ZX-32    32        2        1       0       1       1      -        \n\n");
    fakes.Answer("tw_cli", {"/c0", "show", "all"}, FakeStep("Error: (CLI:008) Invalid ID.\n", 1));
    fakes.Answer("tw_cli", {"/c1", "show", "all"},
                 "/c1 Model = 9999ZX-32\n"
                 "/c1 Flux Capacity = 3 of 4\n\n" + std::string(kUnitHeading) +
                     "u0    RAID-6    OK             -       -       256K    7450.5    RiW    ON     \n");
    fakes.Answer("tw_cli", {"/c1/u0", "show", "all"}, FakeStep("", 1));

    // /c0: 0 + 1; /c1: 1 (units counted) + 1; the merge appends both.
    EXPECT_EQ(halvex->DiscoverTwControllers(), 5);
    ASSERT_EQ(halvex->controllers.size(), 2u);
    const CController& c0 = *halvex->controllers[0];
    EXPECT_EQ(c0.Name, "/c0");
    EXPECT_EQ(c0.Model, "");
    EXPECT_EQ(c0.NumUnits, -1);
    EXPECT_TRUE(c0.units.empty());
    EXPECT_TRUE(c0.portMap.empty());

    const CController& c1 = *halvex->controllers[1];
    EXPECT_EQ(c1.Model, "9999ZX-32");
    EXPECT_EQ(c1.NumDrives, -1);
    EXPECT_EQ(c1.NumUnits, 1);
    ASSERT_EQ(c1.units.size(), 1u);
    // The unit holds only its path, its controller and the defaults.
    const CTwUnit& u0 = Unit(c1, 0);
    EXPECT_EQ(u0.Name, "/c1/u0");
    EXPECT_EQ(u0.ControllerName, "/c1");
    EXPECT_EQ(u0.Type, "");
    EXPECT_EQ(u0.Size, -1);
    EXPECT_EQ(u0.NumVolumes, -1);
    EXPECT_EQ(u0.Percent, -1);
}

TEST_F(TwCli, BinaryControllerOutputKeepsThePortMap) {
    auto controller = MakeTwController("/c0");
    controller->portMap[2] = "/c0/p2";
    fakes.AnswerFile("tw_cli", {"/c0", "show", "all"}, "tw_cli/binary/c0_show_all.txt");
    // Only the unit count changes (from unread to none).
    EXPECT_EQ(controller->Refresh(), 1);
    EXPECT_EQ(controller->NumUnits, 0);
    EXPECT_TRUE(controller->units.empty());
    // The one line with a key gives its bytes as they are.
    EXPECT_EQ(controller->Model, std::string("\x00\x9f\x92\x96", 4));
    EXPECT_EQ(controller->portMap, (std::map<int32_t, std::string>{{2, "/c0/p2"}}));
    EXPECT_EQ(controller->NumPhys, -1);
}

TEST_F(TwCli, UnitRefreshReadsStatusProgressAndVolumes) {
    auto unit = MakeTwUnit("/c0/u1");
    unit->ControllerName = "/c0";
    fakes.AnswerSequence(
        "tw_cli", {"/c0/u1", "show", "all"},
        {FakeStep(ReadFile(TestDataPath("tw_cli/raid1-rebuilding/c0_u1_show_all.txt"))),
         FakeStep(UnitOutput("/c0/u1", "OK", "9QK7MB2Q00002C0077D1",
                             "u1 RAID-1 OK - - - - 465.651 \n")),
         FakeStep(UnitOutput("/c0/u1", "OK", "9QK7MB2Q00002C0077D1",
                             "u1 RAID-1 OK - - - - 465.651 \nu1/v0 Volume - - - - - 465.651 \n"))});

    EXPECT_EQ(unit->Refresh(), 1);  // the volume is new
    EXPECT_EQ(unit->Status, "REBUILDING");
    EXPECT_EQ(unit->Type, "RAID-1");
    EXPECT_EQ(unit->Size, 465);
    EXPECT_EQ(unit->Percent, 45);
    EXPECT_EQ(unit->SerialNumber, "9QK7MB2Q00002C0077D1");
    std::string text;
    EXPECT_TRUE(unit->GetStatusText(text));
    EXPECT_EQ(text, "REBUILDING (45% Complete) ");

    // The task ended and the volume row is missing: only a status and
    // percentage change, which is not counted.
    EXPECT_EQ(unit->Refresh(), 0);
    EXPECT_EQ(unit->Percent, -1);
    EXPECT_FALSE(unit->GetStatusText(text));
    EXPECT_EQ(text, "OK");
    ASSERT_EQ(unit->volumes.size(), 1u);
    EXPECT_EQ(unit->volumes[0]->missCount, 1);

    // The volume is back.
    EXPECT_EQ(unit->Refresh(), 1);
    ASSERT_EQ(unit->volumes.size(), 1u);
    EXPECT_EQ(unit->volumes[0]->missCount, 0);
}

TEST_F(TwCli, UnitVolumesAreMergedByName) {
    auto unit = MakeTwUnit("/c0/u0");
    fakes.AnswerFile("tw_cli", {"/c0/u0", "show", "all"}, "tw_cli/two-volumes/c0_u0_show_all.txt");
    EXPECT_EQ(unit->Refresh(), 2);
    ASSERT_EQ(unit->volumes.size(), 2u);
    EXPECT_EQ(unit->volumes[0]->Name, "u0/v0");
    EXPECT_EQ(unit->volumes[0]->Size, 500);
    EXPECT_EQ(unit->volumes[1]->Name, "u0/v1");
    EXPECT_EQ(unit->volumes[1]->Size, 430);
    EXPECT_EQ(unit->NumVolumes, 2);
    const std::shared_ptr<CTwVolume> first = unit->volumes[0];
    EXPECT_EQ(unit->Refresh(), 0);
    ASSERT_EQ(unit->volumes.size(), 2u);
    EXPECT_EQ(unit->volumes[0], first);

    // Verifying, with the auto-verify mark: not alarmed.
    fakes.AnswerFile("tw_cli", {"/c0/u0", "show", "all"}, "tw_cli/raid5-verifying/c0_u0_show_all.txt");
    EXPECT_EQ(unit->Refresh(), 0);
    EXPECT_EQ(unit->Percent, 12);
    std::string text;
    EXPECT_FALSE(unit->GetStatusText(text));
    EXPECT_EQ(text, "VERIFYING (12% Complete) ");
}

TEST_F(TwCli, UnitRefreshFailureKeepsEverything) {
    auto unit = MakeTwUnit("/c0/u0");
    fakes.AnswerFile("tw_cli", {"/c0/u0", "show", "all"}, "tw_cli/raid1-rebuilding/c0_u1_show_all.txt");
    // The rows are those of u1: the key lines count, the table does not.
    unit->Refresh();
    EXPECT_EQ(unit->Status, "REBUILDING");
    EXPECT_EQ(unit->Type, "");
    EXPECT_EQ(unit->Percent, -1);
    unit->Percent = 45;

    fakes.Answer("tw_cli", {"/c0/u0", "show", "all"}, FakeStep("", 1));
    EXPECT_EQ(unit->Refresh(), 0);
    EXPECT_EQ(unit->Status, "REBUILDING");
    EXPECT_EQ(unit->Percent, 45);
    EXPECT_EQ(unit->SerialNumber, "9QK7MB2Q00002C0077D1");

    // A unit without a path runs nothing.
    auto unnamed = MakeTwUnit("");
    fakes.ClearCalls("tw_cli");
    EXPECT_EQ(unnamed->Refresh(), 0);
    EXPECT_TRUE(fakes.Calls("tw_cli").empty());
    auto controller = MakeTwController("");
    EXPECT_EQ(controller->Refresh(), 0);
    EXPECT_TRUE(fakes.Calls("tw_cli").empty());
}

TEST(TwUnitStatusText, AlarmStateAndProgress) {
    struct Case {
        const char* status;
        int32_t percent;
        const char* text;
        bool alarmed;
    };
    const Case cases[] = {
        {"OK", -1, "OK", false},
        {"ok", -1, "ok", false},
        {"OK*", -1, "OK*", false},
        {"Verifying", 50, "Verifying (50% Complete) ", false},
        {"VERIFY-PAUSED", -1, "VERIFY-PAUSED", false},
        {"DEGRADED", -1, "DEGRADED", true},
        {"INITIALIZING", 0, "INITIALIZING (0% Complete) ", true},
        {"REBUILDING", 100, "REBUILDING (100% Complete) ", true},
        {"REBUILDING", 101, "REBUILDING", true},
        {"OKAY", -1, "OKAY", true},
        {"", -1, "", false},
        {"", 0, " (0% Complete) ", false},
    };
    for (const Case& c : cases) {
        CTwUnit unit("/c0/u0");
        unit.Status = c.status;
        unit.Percent = c.percent;
        std::string text = "previous";
        EXPECT_EQ(unit.GetStatusText(text), c.alarmed) << c.status << " " << c.percent;
        EXPECT_EQ(text, c.text) << c.status << " " << c.percent;
    }
}

// The one-shot messages: each check runs in a fresh copy of the test
// program, so that no earlier test has used the flags up.  Exit code 0 when
// the failures of the paths logged exactly the expected messages.
int FailuresLog(const std::vector<std::string>& paths, const std::vector<std::string>& expected) {
    TempDir temp;
    HostCapture host;
    FakeTools fakes(temp.path());
    fakes.Install("tw_cli");
    for (const std::string& path : paths)
        fakes.Answer("tw_cli", {path, "show", "all"}, FakeStep("Error: (CLI:008) Invalid ID.\n", 1));
    for (const std::string& path : paths) {
        if (path.find("/u") != std::string::npos)
            MakeTwUnit(path)->Refresh();
        else
            MakeTwController(path)->Refresh();
    }
    return host.Logs() == expected ? 0 : 1;
}

TEST(TwCliOneShot, ControllerAndUnitFailuresLoggedOnceEach) {
    if (!FakeTools::Available()) GTEST_SKIP() << "fake tool not built";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(FailuresLog({"/c0", "/c1", "/c0"},
                                      {"'/c0 show all' Command execution failed"})),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(FailuresLog({"/c0/u1", "/c0/u0"},
                                      {"'/c0/u1 show all' Command execution failed"})),
                ::testing::ExitedWithCode(0), "");
    // The two flags are separate: a failed controller does not silence the
    // units, nor the other way round.
    EXPECT_EXIT(std::exit(FailuresLog({"/c2", "/c2/u0", "/c2/u1", "/c3"},
                                      {"'/c2 show all' Command execution failed",
                                       "'/c2/u0 show all' Command execution failed"})),
                ::testing::ExitedWithCode(0), "");
}

}  // namespace
