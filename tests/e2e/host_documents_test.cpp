// The host's documents through the real module and the host stand-in: a
// configuration update with thresholds, a status update asking for a sensor
// refresh, and documents that must change nothing.  Every host buffer comes
// back once.
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/sim_machine.h"
#include "tests/e2e/e2e_util.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"
#include "tools/hostsim/hostsim.h"

namespace {

// The maximum of 100 lies below the simulated value of 113, so accepting this update must lead to
// an alarm. Delta="1" matters: the same content under Delta="0" is refused in
// MalformedDocumentsChangeNothing.
const char kThresholdUpdate[] =
    "<?xml version=\"1.0\" ?><Kivo Delta=\"1\"><Storage ID=\"3604480\">"
    "<Disk Name=\"/dev/sda\"><Thresholds><Threshold Id=\"194\" Min=\"0\" Max=\"100\" /></Thresholds></Disk>"
    "</Storage></Kivo>";

// Two smartctl disks, /dev/sda's temperature attribute at a value of 113,
// a storage pass every second and no threshold in the file.
class HostDocumentsRoad : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FakeTools::Available()) GTEST_SKIP() << "fake tool not built";
        fakes.Install("lshw");
        fakes.AnswerFile("lshw", {"-xml"}, "lshw/vm-no-list/xml.xml");
        fakes.Install("smartctl");
        fakes.AnswerFile("smartctl", {"-V"}, "smartctl/version-7.3/V.txt");
        fakes.AnswerFile("smartctl", {"--scan"}, "smartctl/two-disks-hot/scan.txt");
        fakes.AnswerFile("smartctl", {"-i", "/dev/sda"}, "smartctl/plain-disks/i_sda.txt");
        fakes.AnswerFile("smartctl", {"-i", "/dev/sdb"}, "smartctl/plain-disks/i_sdb.txt");
        fakes.AnswerFile("smartctl", {"-s", "on", "/dev/sdb"}, "smartctl/plain-disks/s_on_sdb.txt");
        fakes.AnswerFile("smartctl", {"-A", "/dev/sda"}, "smartctl/two-disks-hot/A_normal.txt");
        fakes.AnswerFile("smartctl", {"-A", "/dev/sdb"}, "smartctl/two-disks-hot/A_normal.txt");
        // Written before the module is loaded, so the settings are there when it first reads them.
        // The report time is worked out from the clock: at 15:20 it is (15 + 12) % 24 = 3, so
        // "3:00".
        dir.Write("zevuzoze.xml", "<?xml ?><Kivo Delta=\"0\"><Storage ID=\"3604480\" RefreshIntervalSec=\"1\" DailyLogTime=\"" +
                                      FarDailyLogTime() + "\"></Storage></Kivo>");
        std::string error;
        // A failed load ends the test here, as the body is not run after a fatal failure in SetUp.
        ASSERT_TRUE(sim.Load(ZZ_SIM_MODULE_PATH, error)) << error;
    }
    void TearDown() override {
        // TearDown also runs after a skip or a failed load, when nothing was opened, and the tests
        // normally close the module themselves.
        if (sim.IsOpen()) sim.Close();
        // Checked after closing, when the module has no more reason to hold a buffer. The wait
        // allows for buffers that come back a little late.
        EXPECT_TRUE(sim.WaitForBuffersBack(2000)) << sim.OutstandingBuffers() << " host buffers kept";
        for (const auto& problem : sim.Problems()) ADD_FAILURE() << problem;
    }

    // Destruction runs in reverse order, so the simulated host goes first, while the fake tools
    // and the directory still exist.
    TempDir dir;
    FakeTools fakes{dir.path()};
    HostSim sim;
};

// Looks only at messages of code 64 that parse as a log entry and passes over the others. The
// comparison is by prefix, so a log text may go on after the given start.
bool LogStartsWith(const std::vector<HostMessage>& messages, const std::string& start) {
    for (const auto& message : messages) {
        int level = 0;
        std::string text;
        if (message.code == 64 && HostSim::ParseLog(message.text, level, text) && text.rfind(start, 0) == 0) return true;
    }
    return false;
}

TEST_F(HostDocumentsRoad, ThresholdsFromTheHostAreSavedSentAndRaiseTheirAlarm) {
    sim.Open();
    // Drops the messages of the start-up, so that the waits below can be met only by what follows
    // the update.
    sim.ClearMessages();
    sim.SendConfigUpdate(kThresholdUpdate);
    ASSERT_TRUE(sim.WaitFor(
        [](const std::vector<HostMessage>& messages) {
            return LogStartsWith(messages, "Disk=/dev/sda SMART attribute=194 Value=113 exceeds user-defined threshold (min=0 max=100)");
        },
        5000));
    // The alarm must reach the host in a status document too, not only in the log.
    ASSERT_TRUE(sim.WaitFor(
        [](const std::vector<HostMessage>& messages) {
            for (const auto& message : messages) {
                if (message.code == 4 && Holds(message.text, "Alarm=\"1\"")) return true;
            }
            return false;
        },
        5000));
    // Closed before the file is read, so the module is no longer writing to it.
    sim.Close();

    const auto configs = sim.Documents(256);
    ASSERT_FALSE(configs.empty());
    // The check is on the earliest of the configuration documents, so none without the new
    // threshold may come before it.
    EXPECT_TRUE(Holds(configs.front(), "<Threshold Id=\"194\" Min=\"0\" Max=\"100\" />")) << configs.front();
    const std::string saved = dir.Read("zevuzoze.xml");
    EXPECT_TRUE(Holds(saved, "<Threshold Id=\"194\" Min=\"0\" Max=\"100\" />")) << saved;
}

TEST_F(HostDocumentsRoad, MalformedDocumentsChangeNothing) {
    sim.Open();
    // Read after Open, so that anything the start-up itself writes belongs to the state compared
    // at the end.
    const std::string before = dir.Read("zevuzoze.xml");
    sim.ClearMessages();
    // The same storage content as in the valid update, so a document built around it can be
    // refused only for what surrounds it.
    const std::string body =
        "<Storage ID=\"3604480\"><Disk Name=\"/dev/sda\"><Thresholds><Threshold Id=\"194\" Min=\"0\" Max=\"100\" />"
        "</Thresholds></Disk></Storage>";
    // The first 60 characters of the update end right after the Storage start tag (22 + 16 + 22),
    // so its elements stay open. The others are bytes that are not UTF-8, a Delta of 0 or x, a
    // wrong root, a foreign storage ID, and a Storage without ID, which must also keep the good
    // one after it from being applied.
    const std::vector<std::string> documents = {
        std::string(kThresholdUpdate).substr(0, 60),
        std::string("\x01\x02\xff\xfe<Kivo", 9),
        "<Kivo Delta=\"0\">" + body + "</Kivo>",
        "<Kivo Delta=\"x\">" + body + "</Kivo>",
        "<Config Delta=\"1\">" + body + "</Config>",
        "<Kivo Delta=\"1\"><Storage ID=\"1\"><Disk Name=\"/dev/sda\" Hotspare=\"1\" /></Storage></Kivo>",
        "<Kivo Delta=\"1\"><Storage><Disk Name=\"/dev/sda\" /></Storage>" + body + "</Kivo>",
    };
    for (const std::string& document : documents) sim.SendConfigUpdate(document);
    // The name is not one of the two simulated disks, and it holds shell syntax.
    sim.SendStatusUpdate("<Kivo><Storage ID=\"3604480\"><Disk Name=\"$(reboot)\" SelfTest=\"1\" StartPrep=\"1\" /></Storage></Kivo>");
    sim.SendStatusUpdate(std::string(100000, '<'));
    // Waits while the module is still open, so the documents are handed back before closing and
    // not merely dropped by it.
    ASSERT_TRUE(sim.WaitForBuffersBack(5000));
    sim.Close();

    // The start-up's default temperature limits stay; the host's value never arrives.
    for (const std::string& document : sim.Documents(256)) EXPECT_FALSE(Holds(document, "Max=\"100\"")) << document;
    EXPECT_FALSE(Holds(dir.Read("zevuzoze.xml"), "Max=\"100\""));
    // Stricter than the search above: it also notices a change without a maximum in it, such as
    // the Hotspare of the document with storage ID 1.
    EXPECT_EQ(dir.Read("zevuzoze.xml"), before);
}

// The simulated W83627DHG with steady, quiet readings: a sensor job sends
// nothing unless the host asked for a refresh.
const char kQuietChip[] =
    "chip w83627dhg\n"
    "hwm 0x020 0x7d\n"
    "hwm 0x027 0x2d\n"
    "hwm 0x459 0x00\n"
    "hwm 0x047 0x10\n"
    "hwm 0x028 0x5a\n";

// Uses no fixture, as it needs a simulated board and chip instead of the disks, so it repeats the
// closing checks itself.
TEST(HostDocumentsSensors, StatusUpdateAsksForASensorRefresh) {
    if (!FakeTools::Available()) GTEST_SKIP() << "fake tool not built";
    TempDir dir;
    FakeTools fakes{dir.path()};
    SetUpSimBoard(dir, fakes);
    dir.Write("simsuperio.conf", kQuietChip);
    HostSim sim;
    std::string error;
    ASSERT_TRUE(sim.Load(ZZ_SIM_MODULE_PATH, error)) << error;
    sim.Open();
    // Sensors sent during the start-up must not count as the answer to the request.
    sim.ClearMessages();
    // The wait of 8 s leaves 3 s beyond the longest gap between two sensor jobs.
    sim.SendStatusUpdate("<Kivo><Sensors ID=\"3604480\" Refresh=\"1\" /></Kivo>");
    // The next sensor job (at most 5 s away) sends the sensors.
    EXPECT_TRUE(sim.WaitFor(
        [](const std::vector<HostMessage>& messages) {
            // The piece searched for ends with the bracket right after the ID, so an empty element
            // closed with " />" does not match.
            for (const auto& message : messages) {
                // Only a Sensors element with sensors in it is sent.
                if (message.code == 4 && Holds(message.text, "<Sensors ID=\"3604480\">")) return true;
            }
            return false;
        },
        8000));
    // Reached even if the wait above failed, because that is an EXPECT, so the module is closed
    // either way.
    sim.Close();
    EXPECT_TRUE(sim.WaitForBuffersBack(2000));
    for (const auto& problem : sim.Problems()) ADD_FAILURE() << problem;
}

}  // namespace
