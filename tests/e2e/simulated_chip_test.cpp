// The module built over the simulated Super I/O chip, driven through the
// host stand-in: detection, "hwmconfig.xml", the configuration document, the
// watchdog events and their answers, and the stop at Close.  The simulated
// chip is set up by "simsuperio.conf" and reports its watchdog events in
// "simsuperio.log" (see hwmon/sim/sim_preset.h).
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "tests/e2e/sim_machine.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"
#include "tools/hostsim/hostsim.h"

namespace {

// A W83627DHG with firmware's minute mode left set, 1000 mV, 45 degrees and
// a fan at 7500 RPM.
std::string Preset(double clockScale) {
    std::ostringstream text;
    // The scale is the number of virtual seconds per real second. The first two readings decode
    // directly: 0x7d is 125 steps of 8 mV, or 1000 mV, and 0x2d is 45 degrees.
    text << "chip w83627dhg\nclock-scale " << clockScale << "\n"
         << "config 0x08 0xf5 0x08\n"
         << "hwm 0x020 0x7d\nhwm 0x027 0x2d\nhwm 0x047 0x10\nhwm 0x028 0x5a\n";
    return text.str();
}

// The kinds of the chip's watchdog events ("armed", "reloaded", ...) and any
// other line the simulated back end wrote.
std::vector<std::string> ChipEvents(const TempDir& dir) {
    std::vector<std::string> kinds;
    std::istringstream lines(dir.Read("simsuperio.log"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string time, kind;
        // A log line starts with the time and then the kind, so "1.25 expired" would give
        // "expired".
        words >> time >> kind;
        // Kept whole, such a line matches no expected kind, and the failure message shows its full
        // text.
        if (line.rfind("violation", 0) == 0 || line.rfind("preset", 0) == 0) kind = line;
        kinds.push_back(kind);
    }
    return kinds;
}

const TiXmlElement* Child(const TiXmlElement* parent, const char* name) {
    // Passing null through lets calls be nested: if Watchdogs is missing, looking for Watchdog
    // inside it gives null instead of a crash.
    return parent ? parent->FirstChildElement(name) : nullptr;
}

class SimulatedChip : public ::testing::Test {
protected:
    SimulatedChip() : fakes(dir.path()) { SetUpSimBoard(dir, fakes); }

    // Not done in SetUp, because each test first writes its own "simsuperio.conf" and chooses
    // whether the host answers watchdog events.
    void Load(bool answerWatchdog) {
        HostSim::Options options;
        options.answerWatchdog = answerWatchdog;
        sim = std::make_unique<HostSim>(options);
        std::string error;
        ASSERT_TRUE(sim->Load(ZZ_SIM_MODULE_PATH, error)) << error;
    }

    void TearDown() override {
        // There is no host when a test ended before Load, or when it released the host itself as
        // the last test does.
        if (!sim) return;
        if (sim->IsOpen()) sim->Close();
        for (const std::string& problem : sim->Problems()) ADD_FAILURE() << problem;
    }

    // The configuration document sent last, at the end of the start sequence.
    const TiXmlElement* ConfigDocument(TiXmlDocument& document) {
        // Each match replaces the one before, so the last document wins. The returned element
        // belongs to the caller's document and lives only as long as it does; the result is null
        // when nothing matched.
        const TiXmlElement* root = nullptr;
        for (const std::string& text : sim->Documents(256)) {
            // Code 256 also carries the module announcement, which has no Watchdogs element.
            if (text.find("<Watchdogs") == std::string::npos) continue;
            document.Clear();
            document.Parse(text.c_str());
            root = document.RootElement();
        }
        return root;
    }

    // Must stay ahead of fakes, whose constructor takes this directory's path; members are built
    // in order of declaration.
    TempDir dir;
    FakeTools fakes;
    std::unique_ptr<HostSim> sim;
};

TEST_F(SimulatedChip, AnsweredEventsReloadTheWatchdogUntilItIsStoppedAtClose) {
    // Four virtual seconds a real one: without answers the 10 s time-out
    // would run out after 2.5 s.
    dir.Write("simsuperio.conf", Preset(4));
    Load(true);
    sim->Open();
    for (const char* text : {"Winbond LPC I/O W83627DHG found in the system", "Watchdog timer started successfully",
                             "Hardware monitoring configuration successfully loaded for intel corporation "
                             "motherboard dh55tc"}) {
        EXPECT_TRUE(sim->HasLog(text, 25)) << text;
    }
    EXPECT_FALSE(sim->HasLog("Unexpected errors caused the system to reboot"));

    TiXmlDocument document;
    const TiXmlElement* root = ConfigDocument(document);
    ASSERT_NE(root, nullptr);
    const TiXmlElement* watchdog = Child(Child(root, "Watchdogs"), "Watchdog");
    ASSERT_NE(watchdog, nullptr);
    EXPECT_STREQ(watchdog->Attribute("Source"), "Winbond LPC I/O W83627DHG");
    EXPECT_STREQ(watchdog->Attribute("Enabled"), "1");
    EXPECT_STREQ(watchdog->Attribute("Timeout"), "10");
    const TiXmlElement* sensors = Child(root, "Sensors");
    ASSERT_NE(sensors, nullptr);
    EXPECT_STREQ(sensors->Attribute("Status"), "0");
    std::vector<std::string> elements;
    for (const TiXmlElement* e = sensors->FirstChildElement(); e; e = e->NextSiblingElement()) {
        TiXmlPrinter printer;
        // Stream printing leaves out indentation and line breaks, so each element can be compared
        // as a single string.
        printer.SetStreamPrinting();
        e->Accept(&printer);
        elements.push_back(printer.Str());
    }
    // The board entry also gives the temperature a Min of 65 and the fan a Max of 0; neither limit
    // appears in the document.
    EXPECT_EQ(elements, (std::vector<std::string>{
                            "<Voltage ID=\"1000\" Label=\"CPU Core\" Value=\"1000\" Type=\"1\" Max=\"1500\" Min=\"800\" />",
                            "<Temperature ID=\"2000\" Label=\"CPU\" Value=\"45\" Type=\"2\" Max=\"70\" />",
                            "<FanSpeed ID=\"3000\" Label=\"CPU Fan\" Value=\"7500\" Type=\"3\" Min=\"600\" />",
                        }));

    ASSERT_TRUE(sim->WaitFor(
        [](const std::vector<HostMessage>& messages) {
            int events = 0;
            for (const HostMessage& message : messages) events += message.code == 32;
            return events >= 3;
        },
        6000));
    // An event is counted when it arrives, but its answer may still be under way, so this allows
    // up to another second (100 times 10 ms).
    for (int i = 0; i < 100 && sim->WatchdogAnswers() < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sim->Close();
    EXPECT_TRUE(sim->HasLog("Stopping the watchdog timer", 25));

    std::vector<std::string> events = ChipEvents(dir);
    // Armed, at least three reloads and stopped make five. The assertion also guards front() and
    // back() against an empty list.
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(events.front(), "armed");
    EXPECT_EQ(events.back(), "stopped");
    size_t reloads = 0;
    // Skips the first and last entries; anything else between them, such as "expired", fails.
    // Writing i + 1 on the left avoids subtracting from an unsigned size.
    for (size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i], "reloaded") << i;
        reloads += events[i] == "reloaded";
    }
    EXPECT_GE(reloads, 3u);
    // A reload without an answer from the host would break this bound. Fewer reloads than answers
    // is allowed, as an answer may come too late before Close.
    EXPECT_LE(reloads, sim->WatchdogAnswers());
}

TEST_F(SimulatedChip, TheCounterExpiresWhenTheHostStopsAnswering) {
    // Eight virtual seconds a real one: the 10 s time-out ends after 1.25 s.
    dir.Write("simsuperio.conf", Preset(8));
    Load(false);
    // Taken before Open, so the 1600 ms below include the start sequence: the counter needs 1250
    // ms from arming, which leaves about 350 ms for everything before that.
    const auto opened = std::chrono::steady_clock::now();
    sim->Open();
    ASSERT_TRUE(sim->WaitFor(
        [](const std::vector<HostMessage>& messages) {
            for (const HostMessage& message : messages) {
                if (message.code == 32) return true;
            }
            return false;
        },
        3000));
    // An absolute deadline, so time already spent waiting for the first event is not added on top.
    std::this_thread::sleep_until(opened + std::chrono::milliseconds(1600));
    sim->Close();
    // The exact list also shows that Close logs no "stopped" once the counter has run out.
    EXPECT_EQ(ChipEvents(dir), (std::vector<std::string>{"armed", "expired"}));
}

TEST_F(SimulatedChip, WithoutPrivilegeOrChipTheModuleRunsWithoutWatchdogAndSensors) {
    // The last case shows that the message gives the device ID with its low four bits cleared:
    // 0x1234 is reported as 0x1230.
    const struct {
        const char* preset;
        const char* message;
        int level;
    } cases[] = {
        {"chip w83627dhg\nprivilege refused\n", "Cannot change the privilege level to start the watchdog", 50},
        {"chip none\n", "Unsupported or no super i/o found in the system. Device id [0x0000]", 75},
        {"chip winbond 0x1234\n", "Unsupported or no super i/o found in the system. Device id [0x1230]", 75},
    };
    for (const auto& c : cases) {
        dir.Write("simsuperio.conf", c.preset);
        Load(true);
        sim->Open();
        EXPECT_TRUE(sim->HasLog(c.message, c.level)) << c.preset;
        EXPECT_FALSE(sim->HasLog("Watchdog timer started successfully")) << c.preset;
        TiXmlDocument document;
        const TiXmlElement* root = ConfigDocument(document);
        ASSERT_NE(root, nullptr) << c.preset;
        EXPECT_EQ(Child(Child(root, "Watchdogs"), "Watchdog"), nullptr) << c.preset;
        // The Sensors element is present even without readings, with status 3 in place of the 0 of
        // a working chip.
        EXPECT_STREQ(Child(root, "Sensors")->Attribute("Status"), "3") << c.preset;
        sim->Close();
        EXPECT_FALSE(sim->HasLog("Stopping the watchdog timer")) << c.preset;
        EXPECT_EQ(sim->Count(32), 0u) << c.preset;
        // An empty list also rules out violation and preset lines, since ChipEvents returns those
        // too.
        EXPECT_EQ(ChipEvents(dir), std::vector<std::string>{}) << c.preset;
        // TearDown sees only the host that is left at the end, so each case checks its own before
        // releasing it. The next case then loads the module anew with its own preset.
        for (const std::string& problem : sim->Problems()) ADD_FAILURE() << problem;
        sim.reset();
    }
}

}  // namespace
