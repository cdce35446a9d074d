// Discovery of the storcli controllers and the controller refresh, with the
// fake storcli in the working directory.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/halvex.h"
#include "raid/lsi_controller.h"
#include "raid/lsi_unit.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

// These are the overview of all controllers, the details of /c0 and its enclosures; the final J
// asks storcli for JSON. The fake chooses its answer by the argument list and fails for a list
// that has none.
const FakeArgs kShow = {"show", "J"};
const FakeArgs kC0ShowAll = {"/c0", "show", "all", "J"};
const FakeArgs kC0Enclosures = {"/c0/eall", "show", "J"};
const char kShowFailed[] = "'storcli show' Command execution failed";
// The message ends in a blank, which the capture's XML reader drops.
const char kEnclosuresFailed[] = "Error executing /c0/eall show J command ";  // sent with its trailing blank

// A test sets the answers and then calls DiscoverLsiControllers, which reads the overview and
// refreshes the controllers listed there. The results are read back from halvex through Controller
// and Unit, and the log through Count.
class StorcliDiscovery : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FakeTools::Available()) GTEST_SKIP() << "fake tool not built";
        // Some failure messages are logged only once per process. Without this reset a failure in
        // an earlier test would use up the message that a later test counts. Controllers and units
        // keep separate flags, so both are reset.
        CLsiController::ForgetOneTimeMessages();
        CLsiUnit::ForgetOneTimeMessages();
        fakes.Install("storcli");
        halvex.toolMask = 0x10;
    }

    // The machine with /c0 (two virtual drives, five drives) and /c1, whose
    // show all fails.
    void AnswerDegradedMachine() {
        fakes.AnswerFile("storcli", kShow, "storcli/two-controllers/show_J.json");
        fakes.AnswerFile("storcli", kC0ShowAll, "storcli/degraded-rebuild/c0_show_all_J.json");
        fakes.AnswerFile("storcli", kC0Enclosures, "storcli/degraded-rebuild/c0_eall_show_J.json");
        fakes.AnswerFile("storcli", {"/c0/v0", "show", "all", "J"}, "storcli/degraded-rebuild/c0_v0_show_all_J.json");
        fakes.AnswerFile("storcli", {"/c0/v1", "show", "all", "J"}, "storcli/degraded-rebuild/c0_v1_show_all_J.json");
        // Empty output with status 1 fails the details of /c1 only. The overview still lists it,
        // so the controller is added with what the overview says.
        fakes.Answer("storcli", {"/c1", "show", "all", "J"}, "", 1);
    }

    // at() throws for an index that is out of range, and a dynamic_cast to a reference throws
    // std::bad_cast for another type. A wrong assumption therefore fails the test instead of
    // giving a null pointer.
    CLsiController& Controller(size_t index) {
        return dynamic_cast<CLsiController&>(*halvex.controllers.at(index));
    }
    CLsiUnit& Unit(size_t controller, size_t index) {
        return dynamic_cast<CLsiUnit&>(*Controller(controller).units.at(index));
    }
    // Counts the lines equal to the whole text, so a missing trailing blank already makes a
    // difference. The default level of -1 takes the lines of all levels.
    int Count(const std::string& text, int level = -1) const {
        int count = 0;
        for (const std::string& log : host.Logs(level)) count += log == text;
        return count;
    }

    TempDir temp;
    HostCapture host;
    FakeTools fakes{temp.path()};
    CHalvex halvex;
};

// Checks one complete discovery. NumPhys shows how the documents build on each other: the
// overview's Ports set it to 8 for /c0, and the enclosure query then replaces that with 12. For
// /c1 the refresh stops at show all, so its overview value of 4 stays.
TEST_F(StorcliDiscovery, FindsControllersWithIdentityPoliciesUnitsAndPorts) {
    AnswerDegradedMachine();
    // Each new controller counts once when found and once when merged.
    EXPECT_EQ(halvex.DiscoverLsiControllers(), 4);
    ASSERT_EQ(halvex.controllers.size(), 2u);

    CLsiController& c0 = Controller(0);
    EXPECT_EQ(c0.Name, "/c0");
    EXPECT_EQ(c0.kind, 2);
    EXPECT_EQ(c0.Model, "AVAGO MegaRAID SAS 9361-8i");
    EXPECT_EQ(c0.SerialNumber, "SV71234567");
    EXPECT_EQ(c0.DriverVersion, "07.714.04.00-rc1");
    EXPECT_EQ(c0.FirmwareVersion, "4.680.00-8465");
    EXPECT_EQ(c0.NumUnits, 2);
    EXPECT_EQ(c0.NumDrives, 5);
    EXPECT_EQ(c0.NumPhys, 12) << "enclosure 253's 12 slots; 254 holds no drive";
    EXPECT_EQ(c0.JBODExportPolicy, 1);
    EXPECT_EQ(c0.AutoRebuildPolicy, 1);
    EXPECT_EQ(c0.DiskSpinupPolicy, 1);
    EXPECT_EQ(c0.SpinupStaggerTime, 12);
    EXPECT_EQ(c0.AutoCarvingPolicy, -1);
    EXPECT_EQ(c0.AutoCarvingSize, -1);
    // The key is the slot number without the enclosure, so equal slots of two enclosures collide
    // and the entry already there stays. That is why five drives give only four ports.
    const std::map<int32_t, std::string> ports = {
        {0, "/c0/e252/s0"}, {1, "/c0/e252/s1"}, {3, "/c0/e252/s3"}, {12, "/c0/e252/s12"}};
    EXPECT_EQ(c0.portMap, ports) << "253:3 does not replace 252:3";

    ASSERT_EQ(c0.units.size(), 2u);
    CLsiUnit& v0 = Unit(0, 0);
    EXPECT_EQ(v0.Name, "/c0/v0");
    EXPECT_EQ(v0.VdNumber, "0");
    EXPECT_EQ(v0.ControllerName, "/c0");
    // A unit's path doubles as its serial number.
    EXPECT_EQ(v0.SerialNumber, "/c0/v0");
    EXPECT_EQ(v0.State, "Optl");
    EXPECT_EQ(v0.Type, "RAID1");
    EXPECT_EQ(v0.Size, 557);
    EXPECT_EQ(v0.Status, "None");
    EXPECT_EQ(v0.Percent, -1);
    CLsiUnit& v1 = Unit(0, 1);
    EXPECT_EQ(v1.Name, "/c0/v1");
    EXPECT_EQ(v1.State, "Dgrd");
    EXPECT_EQ(v1.Size, 1817);
    EXPECT_EQ(v1.Percent, 15);

    // /c1: the discovery's values only, no enclosure query.
    CLsiController& c1 = Controller(1);
    EXPECT_EQ(c1.Name, "/c1");
    EXPECT_EQ(c1.NumPhys, 4);
    EXPECT_EQ(c1.NumDrives, 0);
    EXPECT_EQ(c1.NumUnits, 0);
    EXPECT_EQ(c1.Model, "");
    EXPECT_EQ(c1.JBODExportPolicy, -1);
    EXPECT_TRUE(c1.units.empty());
    EXPECT_TRUE(c1.portMap.empty());
    EXPECT_EQ(fakes.CallCount("storcli", {"/c1/eall", "show", "J"}), 0);
    EXPECT_EQ(Count("/c1 show all J command execution failed", kLogError), 1);
    // The flag is cleared for both controllers, also for /c1, whose details could not be read.
    for (const auto& controller : halvex.controllers) EXPECT_FALSE(controller->isNew);
}

// A second discovery updates the objects it already has and returns 0, because nothing new was
// found. The addresses taken here are compared afterwards: pointers to controllers and units have
// to stay valid from one discovery to the next.
TEST_F(StorcliDiscovery, KnownControllersAreRefreshedInPlaceAndFailuresLoggedOnce) {
    AnswerDegradedMachine();
    ASSERT_EQ(halvex.DiscoverLsiControllers(), 4);
    CLsiController* c0 = &Controller(0);
    CLsiUnit* v1 = &Unit(0, 1);

    EXPECT_EQ(halvex.DiscoverLsiControllers(), 0);
    ASSERT_EQ(halvex.controllers.size(), 2u);
    EXPECT_EQ(&Controller(0), c0);
    ASSERT_EQ(c0->units.size(), 2u) << "units pair by path";
    EXPECT_EQ(&Unit(0, 1), v1);
    EXPECT_EQ(v1->missCount, 0);
    EXPECT_EQ(Count("/c1 show all J command execution failed"), 1) << "first time in the process only";

    // A unit whose refresh now fails keeps counting its misses; the units'
    // message has a flag of its own.
    fakes.Answer("storcli", {"/c0/v1", "show", "all", "J"}, "", 1);
    EXPECT_EQ(halvex.DiscoverLsiControllers(), 0);
    EXPECT_EQ(v1->missCount, 1);
    EXPECT_EQ(Unit(0, 0).missCount, 0);
    EXPECT_EQ(Count("/c0/v1 show all J command execution failed", kLogError), 1);
    EXPECT_EQ(v1->State, "Dgrd");
}

// Only the enclosure query fails here, with status 3. Units, ports and identity come from show all
// and are read as usual, while NumPhys stays at 8 instead of becoming 12.
TEST_F(StorcliDiscovery, FailedEnclosureQueryKeepsThePortCountAndCounts) {
    AnswerDegradedMachine();
    fakes.Answer("storcli", kC0Enclosures, "", 3);
    EXPECT_EQ(halvex.DiscoverLsiControllers(), 4) << "a new controller's refresh result is not counted";
    CLsiController& c0 = Controller(0);
    EXPECT_EQ(c0.NumPhys, 8) << "Ports of the overview";
    EXPECT_EQ(c0.portMap.size(), 4u);
    EXPECT_EQ(c0.units.size(), 2u);
    EXPECT_EQ(c0.SerialNumber, "SV71234567");
    EXPECT_EQ(Count(kEnclosuresFailed, kLogWarning), 1);

    // A known controller's refresh is counted; the message comes every time.
    EXPECT_EQ(halvex.DiscoverLsiControllers(), 1);
    EXPECT_EQ(Count(kEnclosuresFailed, kLogWarning), 2);

    // An unreadable enclosure document fails the same way.
    for (const std::string& output : {std::string("{\"Controllers\":[{\"Response Data\":{\"Properties\":["),
                                      ReadFile(TestDataPath("storcli/binary/show_J.json")), std::string("[]")}) {
        // The outputs, a cut-off document, binary data and a bare array, come with exit status 0,
        // so the failure is found while reading them. Refresh is called directly, so its result
        // belongs to this controller only.
        fakes.Answer("storcli", kC0Enclosures, output);
        host.Clear();
        EXPECT_EQ(c0.Refresh(), 1);
        EXPECT_EQ(Count("No controllers found", kLogInfo), 1);
        EXPECT_EQ(c0.NumPhys, 8);
    }
}

// A run that fails, by exit status or by signal, is logged as an error. A run that succeeds but
// yields no controllers gives no such line, even if its output cannot be read. The first case has
// valid JSON with status 1, so the status counts before the content.
TEST_F(StorcliDiscovery, FailingOrEmptyOverviewFindsNothing) {
    struct Case {
        const char* name;
        FakeStep answer;
        bool message;
    } cases[] = {
        {"exit status 1", FakeStep("{\"Controllers\":[]}", 1), true},
        {"killed", FakeStep("", 0, "", 9), true},
        {"no controllers", FakeStep(ReadFile(TestDataPath("storcli/no-controllers/show_J.json"))), false},
        {"binary", FakeStep(ReadFile(TestDataPath("storcli/binary/show_J.json"))), false},
        {"truncated",
         FakeStep(ReadFile(TestDataPath("storcli/two-controllers/show_J.json")).substr(0, 900)), false},
        {"root array", FakeStep("[{\"Controllers\":[]}]"), false},
    };
    for (const Case& c : cases) {
        // One halvex serves all the cases, so a controller added by any of them would also show up
        // in the checks that follow.
        fakes.Answer("storcli", kShow, c.answer);
        host.Clear();
        EXPECT_EQ(halvex.DiscoverLsiControllers(), 0) << c.name;
        EXPECT_TRUE(halvex.controllers.empty()) << c.name;
        EXPECT_EQ(Count(kShowFailed, kLogError), c.message ? 1 : 0) << c.name;
    }
    // A tool that cannot be started counts as a failed run. The message was already logged for two
    // of the cases above and comes again, so it has no one-time flag.
    fakes.Remove("storcli");
    host.Clear();
    EXPECT_EQ(halvex.DiscoverLsiControllers(), 0);
    EXPECT_EQ(Count(kShowFailed, kLogError), 1) << "every time";
    EXPECT_TRUE(halvex.controllers.empty());
}

// The exit status decides whether a document is used, not its content. With status 0 the units and
// drives are taken even though other sections are missing, and with status 59 the same document is
// dropped as a whole.
TEST_F(StorcliDiscovery, ForeignConfigurationWithSuccessfulRunStillGivesUnitsAndPorts) {
    fakes.Answer("storcli", kShow, R"({"Controllers":[{"Response Data":{"System Overview":[{"Ctl":0,"Ports":8,
        "PDs":2,"VDs":1}]}}]})");
    fakes.AnswerFile("storcli", kC0ShowAll, "storcli/foreign-config/c0_show_all_J.json");
    fakes.AnswerFile("storcli", kC0Enclosures, "storcli/degraded-rebuild/c0_eall_show_J.json");
    fakes.Answer("storcli", {"/c0/v4", "show", "all", "J"},
                 R"({"Controllers":[{"Response Data":{"/c0/v4":[{"State":"Optl","TYPE":"RAID6",
                 "Size":"21.830 TB"}],"VD4 Properties":{"Active Operations":"None"}}}]})");
    EXPECT_EQ(halvex.DiscoverLsiControllers(), 2);
    CLsiController& c0 = Controller(0);
    // This form has no "Basics" nor "Version": identity stays unread.
    EXPECT_EQ(c0.Model, "");
    EXPECT_EQ(c0.SerialNumber, "");
    EXPECT_EQ(c0.DriverVersion, "");
    const std::map<int32_t, std::string> ports = {{12, "/c0/e35/s12"}, {13, "/c0/e35/s13"}};
    EXPECT_EQ(c0.portMap, ports);
    ASSERT_EQ(c0.units.size(), 1u);
    EXPECT_EQ(Unit(0, 0).Name, "/c0/v4");
    // The size text is "21.830 TB" and the expected number is 21829, not 21830: the fraction is
    // cut off, not rounded. Rounding here would change the sizes reported for units.
    EXPECT_EQ(Unit(0, 0).Size, 21829);

    // The same document with a failing exit status counts as a failed run.
    CHalvex other;
    other.toolMask = 0x10;
    fakes.AnswerFile("storcli", kC0ShowAll, "storcli/foreign-config/c0_show_all_J.json", 59);
    EXPECT_EQ(other.DiscoverLsiControllers(), 2);
    ASSERT_EQ(other.controllers.size(), 1u);
    EXPECT_TRUE(other.controllers[0]->units.empty());
    EXPECT_TRUE(other.controllers[0]->portMap.empty());
    EXPECT_EQ(other.controllers[0]->NumPhys, 8);
    EXPECT_EQ(Count("/c0 show all J command execution failed", kLogError), 1);
}

// A value of the wrong JSON type or past 32 bits must not end the discovery. The field concerned
// keeps its default, -1 or an empty text, and the remaining fields are still read.
TEST_F(StorcliDiscovery, WrongKindsAndHugeValuesAreSkipped) {
    fakes.AnswerFile("storcli", kShow, "storcli/wrong-types/show_J.json");
    fakes.AnswerFile("storcli", {"/c3", "show", "all", "J"}, "storcli/wrong-types/c3_show_all_J.json");
    fakes.AnswerFile("storcli", {"/c3/eall", "show", "J"}, "storcli/wrong-types/c3_eall_show_J.json");
    // /c2 (from a number past 32 bits) and /c3/v7 have no answer: the fake fails.
    EXPECT_EQ(halvex.DiscoverLsiControllers(), 4);
    ASSERT_EQ(halvex.controllers.size(), 2u);
    // /c3 stands before /c2, so the list is not sorted by name and an index must not be taken for
    // a controller number.
    CLsiController& c3 = Controller(0);
    EXPECT_EQ(c3.Name, "/c3");
    // Here -1 stands for a number that could not be read, which differs from the 0 drives known
    // for /c1 in the first test.
    EXPECT_EQ(c3.NumDrives, -1);
    EXPECT_EQ(c3.NumUnits, -1);
    EXPECT_EQ(c3.NumPhys, 6);
    EXPECT_EQ(c3.Model, "");
    EXPECT_EQ(c3.FirmwareVersion, "");
    EXPECT_EQ(c3.JBODExportPolicy, -1);
    EXPECT_EQ(c3.AutoRebuildPolicy, -1);
    EXPECT_EQ(c3.DiskSpinupPolicy, -1);
    EXPECT_EQ(c3.SpinupStaggerTime, -1);
    ASSERT_EQ(c3.units.size(), 1u) << "a unit whose refresh fails is kept";
    EXPECT_EQ(Unit(0, 0).Name, "/c3/v7");
    EXPECT_EQ(Unit(0, 0).State, "");
    // A slot past 32 bits becomes key -1.
    const std::map<int32_t, std::string> ports = {{-1, "/c3/e252/s99999999999"}};
    EXPECT_EQ(c3.portMap, ports);
    EXPECT_EQ(Controller(1).Name, "/c2");
    EXPECT_EQ(Controller(1).NumPhys, 16);
    EXPECT_EQ(Controller(1).NumDrives, -1);
}

// A missing section and an empty one mean different things. A missing section leaves what the
// object holds, be it earlier values or defaults, whereas an empty drive or enclosure list is an
// answer and clears portMap or sets NumPhys to 0.
TEST_F(StorcliDiscovery, MissingSectionsLeaveDefaultsAndAnEmptyDriveListClearsThePorts) {
    AnswerDegradedMachine();
    // This overview lists controller 0 only, so the result is 2, once for finding and once for
    // merging. It also names no port, drive or unit counts.
    fakes.Answer("storcli", kShow, R"({"Controllers":[{"Response Data":{"System Overview":[{"Ctl":0}]}}]})");
    ASSERT_EQ(halvex.DiscoverLsiControllers(), 2);
    CLsiController& c0 = Controller(0);
    ASSERT_EQ(c0.portMap.size(), 4u);

    fakes.AnswerFile("storcli", kC0ShowAll, "storcli/missing-keys/c0_show_all_J.json");
    fakes.AnswerFile("storcli", kC0Enclosures, "storcli/missing-keys/c0_eall_show_J.json");
    EXPECT_EQ(halvex.DiscoverLsiControllers(), 0);
    EXPECT_TRUE(c0.portMap.empty());
    EXPECT_EQ(c0.NumPhys, 0) << "an empty enclosure list";
    // Values read before stay; units stay and count a miss.
    EXPECT_EQ(c0.Model, "AVAGO MegaRAID SAS 9361-8i");
    EXPECT_EQ(c0.SpinupStaggerTime, 12);
    ASSERT_EQ(c0.units.size(), 2u);
    EXPECT_EQ(c0.units[0]->missCount, 1);

    // A fresh controller with the same document keeps every default.
    auto fresh = MakeLsiController("/c0");
    EXPECT_EQ(fresh->Refresh(), 0);
    EXPECT_EQ(fresh->JBODExportPolicy, -1);
    EXPECT_EQ(fresh->AutoRebuildPolicy, -1);
    EXPECT_EQ(fresh->DiskSpinupPolicy, -1);
    EXPECT_EQ(fresh->SpinupStaggerTime, -1);
    EXPECT_EQ(fresh->Model, "");
    EXPECT_TRUE(fresh->units.empty());

    // A truncated document: logged every time, nothing changes, no enclosure query.
    fakes.AnswerFile("storcli", kC0ShowAll, "storcli/truncated/c0_show_all_J.json");
    fakes.ClearCalls("storcli");
    host.Clear();
    // A show all that cannot be read gives 0, unlike a failed enclosure query, for which Refresh
    // returns 1.
    EXPECT_EQ(fresh->Refresh(), 0);
    EXPECT_EQ(fresh->Refresh(), 0);
    EXPECT_EQ(Count("No controllers found", kLogInfo), 2);
    EXPECT_EQ(fakes.CallCount("storcli", kC0Enclosures), 0);
    // The 0 was set by the empty enclosure list of the refresh before; the truncated document did
    // not touch it.
    EXPECT_EQ(fresh->NumPhys, 0);
}

// The texts are matched with regard to case. "No" and "no" switch JBOD off, while "NO" and an
// empty text count as on. Auto rebuild is the other way round: "On" and "on" switch it on, and
// "ON" or an empty text leaves it at 0.
TEST_F(StorcliDiscovery, PolicyTexts) {
    struct Case {
        const char* jbod;
        const char* rebuild;
        int32_t jbodPolicy;
        int32_t rebuildPolicy;
    } cases[] = {
        {"Yes", "On", 1, 1}, {"No", "on", 0, 1}, {"no", "ON", 0, 0}, {"NO", "Off", 1, 0}, {"", "", 1, 0},
    };
    fakes.AnswerFile("storcli", kC0Enclosures, "storcli/degraded-rebuild/c0_eall_show_J.json");
    for (const Case& c : cases) {
        // The raw strings end and begin with the quotes of the JSON values, so the text of a case
        // goes in bare. An empty text still gives valid JSON with an empty value.
        fakes.Answer("storcli", kC0ShowAll,
                     std::string(R"({"Controllers":[{"Response Data":{"Supported Adapter Operations":{"Support JBOD":")") +
                         c.jbod + R"("},"Policies":{"Auto Rebuild":")" + c.rebuild + R"("}}}]})");
        // Each case gets a new controller, because a value kept from the case before could hide a
        // text that was not read.
        auto controller = MakeLsiController("/c0");
        EXPECT_EQ(controller->Refresh(), 0);
        EXPECT_EQ(controller->JBODExportPolicy, c.jbodPolicy) << c.jbod;
        EXPECT_EQ(controller->AutoRebuildPolicy, c.rebuildPolicy) << c.rebuild;
    }
    // Without a name there is no controller path to put into a command, so Refresh returns 0 and
    // runs nothing.
    auto unnamed = MakeLsiController("");
    fakes.ClearCalls("storcli");
    EXPECT_EQ(unnamed->Refresh(), 0);
    EXPECT_TRUE(fakes.Calls("storcli").empty());
}

}  // namespace
