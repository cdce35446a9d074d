// The storage road through the real module and the host stand-in: fake
// smartctl and lshw in the module's working directory, a one-second storage
// interval.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "tests/e2e/e2e_util.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"
#include "tools/hostsim/hostsim.h"

namespace {

std::string Fixture(const std::string& relative) {
    return ReadFile(TestDataPath(relative));
}

size_t CountOf(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
}

class StorageRoad : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FakeTools::Available()) GTEST_SKIP() << "fake tool not built";
        fakes.Install("lshw");
        fakes.AnswerFile("lshw", {"-xml"}, "lshw/vm-no-list/xml.xml");
        fakes.Install("smartctl");
        fakes.AnswerFile("smartctl", {"-V"}, "smartctl/version-7.3/V.txt");
        fakes.AnswerFile("smartctl", {"-i", "/dev/sda"}, "smartctl/plain-disks/i_sda.txt");
        fakes.AnswerFile("smartctl", {"-i", "/dev/sdb"}, "smartctl/plain-disks/i_sdb.txt");
        fakes.AnswerFile("smartctl", {"-s", "on", "/dev/sdb"}, "smartctl/plain-disks/s_on_sdb.txt");
        fakes.AnswerFile("smartctl", {"-A", "/dev/sdb"}, "smartctl/two-disks-hot/A_normal.txt");
        std::string error;
        ASSERT_TRUE(sim.Load(ZZ_SIM_MODULE_PATH, error)) << error;
    }
    void TearDown() override {
        if (sim.IsOpen()) sim.Close();
        for (const auto& problem : sim.Problems()) ADD_FAILURE() << problem;
    }

    // A configuration file with a one-second storage pass and a threshold on
    // /dev/sda's temperature attribute (194).
    void WriteConfig(int maxTemperature) {
        dir.Write("zevuzoze.xml",
                  "<?xml ?><Kivo Delta=\"0\"><Storage ID=\"3604480\" RefreshIntervalSec=\"1\" DailyLogTime=\"" +
                      FarDailyLogTime() + "\">"
                  "<Disk Name=\"/dev/sda\" SerialNumber=\"WD-WCC1P0731552\"><Thresholds>"
                  "<Threshold Id=\"194\" Min=\"0\" Max=\"" + std::to_string(maxTemperature) +
                  "\" /></Thresholds></Disk></Storage></Kivo>");
    }

    std::vector<std::string> StatusDocuments() {
        std::vector<std::string> status;
        for (const std::string& document : sim.Documents(4)) {
            if (!IsPrepRecord(document)) status.push_back(document);
        }
        return status;
    }
    std::vector<std::string> PrepRecords() {
        std::vector<std::string> records;
        for (const std::string& document : sim.Documents(4)) {
            if (IsPrepRecord(document)) records.push_back(document);
        }
        return records;
    }

    TempDir dir;
    FakeTools fakes{dir.path()};
    HostSim sim;
};

TEST_F(StorageRoad, FirstStatusReportsEveryDiskAndAQuietMachineSendsNoMore) {
    WriteConfig(200);
    fakes.AnswerFile("smartctl", {"--scan"}, "smartctl/two-disks-hot/scan.txt");
    fakes.AnswerFile("smartctl", {"-A", "/dev/sda"}, "smartctl/two-disks-hot/A_normal.txt");
    sim.Open();

    // The start sequence sends each disk's drive-preparation record.
    EXPECT_EQ(PrepRecords(),
              (std::vector<std::string>{
                  "<?xml ?><Kivo><Storage ID=\"3604480\"><Disk Name=\"/dev/sda\" PrepStatus=\"0\" /></Storage></Kivo>",
                  "<?xml ?><Kivo><Storage ID=\"3604480\"><Disk Name=\"/dev/sdb\" PrepStatus=\"0\" /></Storage></Kivo>"}));
    auto status = StatusDocuments();
    ASSERT_EQ(status.size(), 1u) << "the first full pass sends one status document";
    EXPECT_TRUE(Holds(status[0], "<Disk Name=\"/dev/sda\"")) << status[0];
    EXPECT_TRUE(Holds(status[0], "<Disk Name=\"/dev/sdb\"")) << status[0];

    // The configuration document holds both disks with the file's threshold.
    auto configs = sim.Documents(256);
    ASSERT_GE(configs.size(), 2u);
    const std::string& config = configs[configs.size() - 2];  // the last one before the announcement
    EXPECT_TRUE(Holds(config, "SerialNumber=\"WD-WCC1P0731552\"")) << config;
    EXPECT_TRUE(Holds(config, "SerialNumber=\"WJG1K7QX\"")) << config;
    EXPECT_TRUE(Holds(config, "<Threshold Id=\"194\" Min=\"0\" Max=\"200\"")) << config;
    EXPECT_TRUE(Holds(config, "<Library Name=\"smartctl\" Filename=\"smartctl\" Version=\"7.3.5338\" />")) << config;

    // Several quiet passes: no status traffic, no configuration save.
    size_t configsBefore = sim.Documents(256).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_GE(fakes.CallCount("smartctl", {"--scan"}), 3) << "the storage pass runs every second";
    EXPECT_EQ(StatusDocuments().size(), 1u);
    EXPECT_EQ(sim.Documents(256).size(), configsBefore);
    sim.Close();

    // The saved file reads back with the disks and the threshold.
    std::string saved = dir.Read("zevuzoze.xml");
    EXPECT_TRUE(Holds(saved, "<Threshold Id=\"194\" Min=\"0\" Max=\"200\" />")) << saved;
}

TEST_F(StorageRoad, VanishingDiskAndThresholdCrossingRaiseAndClearOnce) {
    WriteConfig(120);
    const std::string both = Fixture("smartctl/two-disks-hot/scan.txt");
    const std::string onlySda = Fixture("smartctl/two-disks-hot/scan_sda_only.txt");
    const std::string normal = Fixture("smartctl/two-disks-hot/A_normal.txt");
    const std::string hot = Fixture("smartctl/two-disks-hot/A_hot.txt");
    // Pass 1 (start): both disks, 113 degrees' value.  Pass 2: /dev/sdb gone,
    // /dev/sda at 130, above the threshold.  Pass 3 on: both back, value 113.
    fakes.AnswerSequence("smartctl", {"--scan"}, {FakeStep(both), FakeStep(onlySda), FakeStep(both)});
    fakes.AnswerSequence("smartctl", {"-A", "/dev/sda"}, {FakeStep(normal), FakeStep(hot), FakeStep(normal)});
    sim.Open();
    ASSERT_TRUE(sim.WaitFor(
        [](const std::vector<HostMessage>& messages) {
            int status = 0;
            for (const auto& message : messages) status += message.code == 4 && !IsPrepRecord(message.text);
            return status >= 3;
        },
        10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // a few quiet passes
    sim.Close();

    auto logs = sim.Logs(50);
    EXPECT_EQ(CountOf(logs, "Plugin detected disk '/dev/sdb' has been removed"), 1u);
    size_t exceeded = 0;
    for (const auto& log : logs) exceeded += log.rfind("Disk=/dev/sda SMART attribute=194 Value=130", 0) == 0;
    EXPECT_EQ(exceeded, 1u);

    auto status = StatusDocuments();
    ASSERT_EQ(status.size(), 3u) << "start, the change and the return; nothing while quiet";
    // The change: /dev/sda's threshold alarm and /dev/sdb offline.
    EXPECT_TRUE(Holds(status[1], "Name=\"/dev/sda\"")) << status[1];
    EXPECT_TRUE(Holds(status[1], "Alarm=\"1\"")) << status[1];
    EXPECT_TRUE(Holds(status[1], "Offline")) << status[1];
    // The return: both alarms cleared.
    EXPECT_TRUE(Holds(status[2], "Alarm=\"0\"")) << status[2];
    EXPECT_FALSE(Holds(status[2], "Alarm=\"1\"")) << status[2];

    // /dev/sdb kept its record (and the file its threshold for /dev/sda).
    std::string saved = dir.Read("zevuzoze.xml");
    EXPECT_TRUE(Holds(saved, "SerialNumber=\"WJG1K7QX\"")) << saved;
    EXPECT_TRUE(Holds(saved, "<Threshold Id=\"194\" Min=\"0\" Max=\"120\" />")) << saved;
}

// The plain-disk machine: ATA and SCSI identity forms, a disk without serial,
// an LSI device, SMART unavailable and ambiguous, a virtual product, and a
// device whose identity cannot be read.
TEST_F(StorageRoad, PlainDiskMachineGivesItsInventory) {
    fakes.AnswerFile("smartctl", {"--scan"}, "smartctl/plain-disks/scan.txt");
    for (char c = 'a'; c <= 'h'; ++c) {
        const std::string device = std::string("/dev/sd") + c;
        fakes.AnswerFile("smartctl", {"-i", device}, std::string("smartctl/plain-disks/i_sd") + c + ".txt");
        fakes.AnswerFile("smartctl", {"-A", device}, "smartctl/two-disks-hot/A_normal.txt");
    }
    fakes.AnswerFile("smartctl", {"-i", "/dev/sdi"}, "smartctl/plain-disks/i_sdi.txt", 2);
    sim.Open();
    sim.Close();
    auto configs = sim.Documents(256);
    ASSERT_GE(configs.size(), 2u);
    TiXmlDocument document;
    document.Parse(configs[configs.size() - 2].c_str());
    const TiXmlElement* storage = document.RootElement()->FirstChildElement("Storage");
    std::vector<std::string> names;
    for (const TiXmlElement* disk = storage->FirstChildElement("Disk"); disk; disk = disk->NextSiblingElement("Disk")) {
        names.push_back(disk->Attribute("Name"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"/dev/sda", "/dev/sdb", "/dev/sdd"}));
    EXPECT_EQ(fakes.CallCount("smartctl", {"-A", "/dev/sdc"}), 0);
    EXPECT_EQ(fakes.CallCount("smartctl", {"-A", "/dev/sdh"}), 0);
}

TEST_F(StorageRoad, CloseEndsAToolThatHangs) {
    WriteConfig(200);
    fakes.AnswerFile("smartctl", {"-A", "/dev/sda"}, "smartctl/two-disks-hot/A_normal.txt");
    const std::string both = Fixture("smartctl/two-disks-hot/scan.txt");
    fakes.AnswerSequence("smartctl", {"--scan"}, {FakeStep(both), FakeStep(both)});
    sim.Open();
    // From now on the device list takes ten minutes.
    fakes.Delay("smartctl", {"--scan"}, 600000);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    auto start = std::chrono::steady_clock::now();
    sim.Close();
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0) << "Close waited for the hanging tool";
}

}  // namespace
