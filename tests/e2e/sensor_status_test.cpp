// The sensor path of the status document, over the simulated W83627DHG and
// the host stand-in: the sensor job of the worker (every 5 seconds) reads the
// chip and sends a status document only when a sensor's alarm changed.  The
// chip's readings and alarm word are sequences in "simsuperio.conf", one
// value per sensor read: the configuration document at Open reads first,
// then each sensor job.  The test runs three sensor jobs (about 15 s).
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "tests/e2e/sim_machine.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"
#include "tools/hostsim/hostsim.h"

namespace {

// Reads: 1 the configuration document at Open, 2..4 the sensor jobs at about
// 5, 10 and 15 s; the last value of a sequence stays.
//   CPU Core (0x020, 8 mV a step): 1000 mV, 1000, 1008, 1008
//   CPU      (0x027, offset 0):    45 C, 75, 76, 45 (limit 70)
//   alarm word A (0x459), bit 4 = CPU temperature: 0, 1, 1, 0
//   CPU Fan  (0x028 at divisor 2, 0x047 bits 5:4 = 1): 7500 RPM throughout
const char* const kPreset =
    "chip w83627dhg\n"
    "hwm 0x020 0x7d 0x7d 0x7e\n"
    "hwm 0x027 0x2d 0x4b 0x4c 0x2d\n"
    "hwm 0x459 0x00 0x10 0x10 0x00\n"
    "hwm 0x047 0x10\n"
    "hwm 0x028 0x5a\n";

// A sensor element as "Name Attr=value ...", in attribute order; the value of
// Time is checked against [earliest, latest] and written as "*".
std::string Describe(const TiXmlElement& element, time_t earliest, time_t latest) {
    std::string text = element.Value();
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
        std::string value = a->Value();
        if (std::string(a->Name()) == "Time") {
            const long seconds = std::stol(value);
            EXPECT_GE(seconds, static_cast<long>(earliest)) << text;
            EXPECT_LE(seconds, static_cast<long>(latest)) << text;
            value = "*";
        }
        text += std::string(" ") + a->Name() + "=" + value;
    }
    return text;
}

// The sensor elements of a status document, after checking its frame: Kivo
// with an empty Storage and then Sensors, both with the module's id.
std::vector<std::string> StatusSensors(const std::string& xml, time_t earliest, time_t latest) {
    TiXmlDocument document;
    document.Parse(xml.c_str());
    const TiXmlElement* root = document.RootElement();
    if (!root) {
        ADD_FAILURE() << "not a document: " << xml;
        return {};
    }
    EXPECT_STREQ(root->Value(), "Kivo") << xml;
    const TiXmlElement* storage = root->FirstChildElement();
    const TiXmlElement* sensors = storage ? storage->NextSiblingElement() : nullptr;
    if (!storage || !sensors) {
        ADD_FAILURE() << "no Storage and Sensors: " << xml;
        return {};
    }
    EXPECT_STREQ(storage->Value(), "Storage") << xml;
    EXPECT_STREQ(storage->Attribute("ID"), "3604480") << xml;
    EXPECT_EQ(storage->FirstChild(), nullptr) << xml;
    EXPECT_STREQ(sensors->Value(), "Sensors") << xml;
    EXPECT_EQ(Describe(*sensors, earliest, latest), "Sensors ID=3604480") << xml;
    EXPECT_EQ(sensors->NextSiblingElement(), nullptr) << xml;
    std::vector<std::string> elements;
    for (const TiXmlElement* e = sensors->FirstChildElement(); e; e = e->NextSiblingElement()) {
        elements.push_back(Describe(*e, earliest, latest));
    }
    return elements;
}

bool StatusDocuments(const std::vector<HostMessage>& messages, size_t count) {
    size_t found = 0;
    for (const HostMessage& message : messages) found += message.code == 4;
    return found >= count;
}

class SensorStatus : public ::testing::Test {
protected:
    SensorStatus() : fakes(dir.path()) {
        SetUpSimBoard(dir, fakes);
        // No disks: the status documents carry sensors alone, whatever the
        // machine has.
        fakes.Install("smartctl");
        fakes.Answer("smartctl", {"--scan"}, "");
        dir.Write("simsuperio.conf", kPreset);
    }

    void TearDown() override {
        if (!sim) return;
        if (sim->IsOpen()) sim->Close();
        for (const std::string& problem : sim->Problems()) ADD_FAILURE() << problem;
    }

    TempDir dir;
    FakeTools fakes;
    std::unique_ptr<HostSim> sim;
};

TEST_F(SensorStatus, AnAlarmAndItsClearAreReportedAndAQuietSensorJobSendsNothing) {
    sim = std::make_unique<HostSim>();
    std::string error;
    ASSERT_TRUE(sim->Load(ZZ_SIM_MODULE_PATH, error)) << error;
    const time_t opened = std::time(nullptr);
    sim->Open();
    ASSERT_TRUE(sim->HasLog("Hardware monitoring configuration successfully loaded for intel corporation "
                            "motherboard dh55tc",
                            25));
    // The start sequence runs before the chip is known and finds no disk:
    // no status document.
    EXPECT_EQ(sim->Count(4), 0u);

    // First sensor job: the CPU temperature is in alarm.  Every sensor's
    // alarm state is new to the host, so each element carries it.
    ASSERT_TRUE(sim->WaitFor([](const std::vector<HostMessage>& m) { return StatusDocuments(m, 1); }, 9000));
    const time_t alarmed = std::time(nullptr);
    std::vector<std::string> documents = sim->Documents(4);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(StatusSensors(documents[0], opened, alarmed),
              (std::vector<std::string>{
                  "Voltage ID=1000 Label=CPU Core Value=1000 Alarm=0 Time=* Message=CPU Core value is in normal range",
                  "Temperature ID=2000 Label=CPU Value=75 Alarm=1 Time=* Message=CPU value exceeds threshold",
                  "FanSpeed ID=3000 Label=CPU Fan Value=7500 Alarm=0 Time=* Message=CPU Fan value is in normal range",
              }))
        << documents[0];

    // Second job: new voltage and temperature values, the alarm unchanged:
    // nothing is sent.  Third job: the temperature is back within its limit;
    // the voltage changed since the last document and comes along without
    // an alarm, the unchanged fan stays out.  That this document clears the
    // alarm shows the second job read the chip too.
    ASSERT_TRUE(sim->WaitFor([](const std::vector<HostMessage>& m) { return StatusDocuments(m, 2); }, 13000));
    const time_t cleared = std::time(nullptr);
    sim->Close();
    documents = sim->Documents(4);
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(StatusSensors(documents[1], alarmed, cleared),
              (std::vector<std::string>{
                  "Voltage ID=1000 Label=CPU Core Value=1008",
                  "Temperature ID=2000 Label=CPU Value=45 Alarm=0 Time=* Message=CPU value is in normal range",
              }))
        << documents[1];
}

}  // namespace
