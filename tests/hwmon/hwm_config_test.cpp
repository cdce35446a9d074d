// "hwmconfig.xml" board matching, the loading of the sensor list with its
// messages, and the sensor elements of the documents.
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "exec/clock.h"
#include "hwmon/hwm_config.h"
#include "hwmon/superio.h"
#include "plugin/host_channel.h"
#include "tests/hwmon/chip_fixture.h"

namespace {

// The fields a record takes straight from its Sensor element. The kind is not listed because the
// test derives it as id / 1000, so Id 2000 must give kind 2.
struct Expected {
    int id;
    std::string label;
    double conversion;
    int max;
    int min;
};

TEST(BoardSensors, MatchingAndSensorRules) {
    struct Case {
        const char* what;
        std::string xml;
        // Both strings are given in lower case. The entry's Vendor and Name are lower-cased and
        // looked for inside them: "ASUS" is found in "asustek computer inc." and "P5QL" in
        // "p5ql-e".
        std::string vendor, model;
        // The Chip attribute is decimal text: "40992" equals 0xA020. Reading stops at the first
        // character that is no digit, so "0xA020" gives 0 and matches no chip used here.
        uint16_t chip;
        bool matched;
        // Stays empty for the unmatched cases, where the size check in the loop then demands that
        // no sensor is handed over with a failed match.
        std::vector<Expected> sensors;
    } cases[] = {
        {"vendor and name are lower-cased pieces of the board strings",
         "<H><Motherboard Vendor=\"ASUS\" Name=\"P5QL\" Chip=\"40992\">"
         "<Sensor Label=\"Vcore\" Id=\"1000\" Conversion=\"1.0\" Max=\"1500\" Min=\"800\"/></Motherboard></H>",
         "asustek computer inc.", "p5ql-e", 0xA020, true, {{1000, "Vcore", 1.0, 1500, 800}}},
        {"the chip must match too",
         "<H><Motherboard Vendor=\"ASUS\" Name=\"P5QL\" Chip=\"40992\">"
         "<Sensor Label=\"Vcore\" Id=\"1000\" Conversion=\"1.0\" Max=\"1500\" Min=\"800\"/></Motherboard></H>",
         "asustek computer inc.", "p5ql-e", 0xB070, false, {}},
        {"the first match wins; an entry without Vendor and Name matches every board",
         "<H><Motherboard Chip=\"40992\"><Sensor Label=\"any\" Id=\"1001\" Conversion=\"1\" Max=\"1\" Min=\"0\"/>"
         "</Motherboard><Motherboard Vendor=\"intel\" Chip=\"40992\">"
         "<Sensor Label=\"late\" Id=\"1002\" Conversion=\"1\" Max=\"1\" Min=\"0\"/></Motherboard></H>",
         "intel corporation", "dh55tc", 0xA020, true, {{1001, "any", 1.0, 1, 0}}},
        {"a more specific earlier entry wins over a general one",
         "<H><Motherboard Vendor=\"Intel\" Name=\"DH55\" Chip=\"40992\">"
         "<Sensor Label=\"specific\" Id=\"1001\" Conversion=\"1\" Max=\"1\" Min=\"0\"/></Motherboard>"
         "<Motherboard Chip=\"40992\"><Sensor Label=\"any\" Id=\"1002\" Conversion=\"1\" Max=\"1\" Min=\"0\"/>"
         "</Motherboard></H>",
         "intel corporation", "dh55tc", 0xA020, true, {{1001, "specific", 1.0, 1, 0}}},
        {"a hexadecimal Chip reads as 0 and never matches; an entry without Chip is skipped",
         "<H><Motherboard Chip=\"0xA020\"><Sensor Label=\"hex\" Id=\"1001\" Conversion=\"1\" Max=\"1\" Min=\"0\"/>"
         "</Motherboard><Motherboard><Sensor Label=\"none\" Id=\"1002\" Conversion=\"1\" Max=\"1\" Min=\"0\"/>"
         "</Motherboard><Motherboard Chip=\"x\"/></H>",
         "intel corporation", "dh55tc", 0xA020, false, {}},
        {"incomplete or malformed sensors are skipped, the others kept in order",
         "<H><Motherboard Chip=\"40992\">"
         "<Sensor Label=\"no min\" Id=\"1000\" Conversion=\"1\" Max=\"1500\"/>"
         "<Sensor Id=\"1001\" Conversion=\"2.5\" Max=\"5000\" Min=\"-4\"/>"
         "<Sensor Label=\"bad id\" Id=\"abc\" Conversion=\"1\" Max=\"1\" Min=\"0\"/>"
         "<Sensor Label=\"bad conversion\" Id=\"1002\" Conversion=\"x1\" Max=\"1\" Min=\"0\"/>"
         "<Sensor Label=\"nan\" Id=\"1003\" Conversion=\"nan\" Max=\"1\" Min=\"0\"/>"
         "<Sensor Label=\"empty max\" Id=\"1004\" Conversion=\"1\" Max=\"\" Min=\"0\"/>"
         "<Sensor Label=\"trailing text\" Id=\"2000abc\" Conversion=\" 1.5V\" Max=\"70C\" Min=\"65\"/>"
         "<Sensor Label=\"huge\" Id=\"3000\" Conversion=\"1\" Max=\"99999999999\" Min=\"-99999999999\"/>"
         "</Motherboard></H>",
         "intel corporation", "dh55tc", 0xA020, true,
         {{1001, "", 2.5, 5000, -4}, {2000, "trailing text", 1.5, 70, 65}, {3000, "huge", 1.0, INT_MAX, INT_MIN}}},
        {"only the first element's Motherboard children count",
         "<H><Other><Motherboard Chip=\"40992\"><Sensor Label=\"deep\" Id=\"1001\" Conversion=\"1\" Max=\"1\" "
         "Min=\"0\"/></Motherboard></Other></H>",
         "intel corporation", "dh55tc", 0xA020, false, {}},
        {"a matching entry without sensors", "<H><Motherboard Chip=\"40992\"/></H>", "a", "b", 0xA020, true, {}},
        {"a document without elements matches nothing", "<?xml version=\"1.0\" ?><!-- empty -->", "a", "b", 0xA020,
         false, {}},
    };
    for (const Case& c : cases) {
        TiXmlDocument document;
        document.Parse(c.xml.c_str());
        // A parse failure must end the test here, since a broken document could also yield "not
        // matched" and let the negative cases pass for the wrong reason.
        ASSERT_FALSE(document.Error()) << c.what;
        BoardSensors board = FindBoardSensors(document, c.vendor, c.model, c.chip);
        EXPECT_EQ(board.matched, c.matched) << c.what;
        // Fatal, because the loop below indexes board.sensors with the expected size as its bound.
        ASSERT_EQ(board.sensors.size(), c.sensors.size()) << c.what;
        for (size_t i = 0; i < c.sensors.size(); ++i) {
            const SensorRecord& record = board.sensors[i];
            const Expected& expected = c.sensors[i];
            EXPECT_EQ(record.id, expected.id) << c.what;
            EXPECT_EQ(record.kind, expected.id / 1000) << c.what;
            EXPECT_EQ(record.label, expected.label) << c.what;
            // Numbers are read from the front of the text: " 1.5V" gives 1.5 and "70C" gives 70,
            // while "x1", "nan" and an empty Max make the whole sensor drop out.
            EXPECT_DOUBLE_EQ(record.conversion, expected.conversion) << c.what;
            // Values beyond the int range are clamped instead of wrapping: 99999999999 becomes
            // INT_MAX, and the same figure with a minus sign becomes INT_MIN in Min.
            EXPECT_EQ(record.max, expected.max) << c.what;
            EXPECT_EQ(record.min, expected.min) << c.what;
            EXPECT_EQ(record.value, 0) << c.what;
            // A loaded record starts with both change flags set, so its first status element is
            // sent with the alarm state even if no alarm was ever raised.
            EXPECT_TRUE(record.changed && record.alarmChanged) << c.what;
            // limitsWritten has to start false, because the drivers write voltage and fan limits
            // to the chip only while it is unset.
            EXPECT_FALSE(record.alarm || record.limitsWritten) << c.what;
        }
    }
}

// Adds nothing to CSuperIo but the constructor arguments, so the tests below exercise the base
// class's own loading. The id 0xA020 is the decimal 40992 of the board entries.
class BareChip : public CSuperIo {
public:
    BareChip() : CSuperIo(0xA020, 0x2E, "test chip", true) {}
};

class SensorLoading : public ChipTest {};

TEST_F(SensorLoading, MessagesAndResults) {
    // The tail of three failures: when the file cannot be read, loading does not stop at that
    // message but goes on to report the board as not found, with its strings in lower case.
    const std::string notFound =
        "Hardware monitoring is not available because intel corporation motherboard dh55tc is not found in the "
        "configuration xml";
    const std::string sensor = SensorXml(1000, "CPU", "1.0", 1500, 800);
    struct Case {
        const char* what;
        const char* file;  // null: no file
        std::string vendor, model;
        bool result;
        // Level and text of each message in the order of sending. The list is complete: an extra
        // message fails the count check.
        std::vector<std::pair<int, std::string>> logs;
    } cases[] = {
        {"loaded, board strings lower-cased", nullptr, "Intel Corporation", "DH55TC", true,
         {{25, "Hardware monitoring configuration successfully loaded for intel corporation motherboard dh55tc"}}},
        {"no file", "", "Intel Corporation", "DH55TC", false,
         {{75, "Hardware monitoring is not available because motherboard configuration file cannot be opened"},
          {50, notFound}}},
        {"not well-formed", "<HwmConfig><Motherboard Chip=\"40992\">", "Intel Corporation", "DH55TC", false,
         {{75, "Hardware monitoring is not available because motherboard configuration file cannot be opened"},
          {50, notFound}}},
        {"binary", "\x01\x02\xff\xfe<<\x00", "Intel Corporation", "DH55TC", false,
         {{75, "Hardware monitoring is not available because motherboard configuration file cannot be opened"},
          {50, notFound}}},
        {"no board strings", nullptr, "", "DH55TC", false,
         {{50, "Hardware monitoring is not available because plugin failed to detect motherboard model and vendor"},
          {50, "Hardware monitoring is not available because  motherboard dh55tc is not found in the configuration "
               "xml"}}},
        {"another board", nullptr, "Supermicro", "X9SCL", false,
         {{50, "Hardware monitoring is not available because supermicro motherboard x9scl is not found in the "
               "configuration xml"}}},
    };
    for (const Case& c : cases) {
        host.Clear();
        // Three states of the file: a null pointer writes the default configuration with one
        // sensor, a non-empty text is written as it stands, and an empty string removes the file
        // left by the case before.
        if (!c.file) {
            dir.Write(kHwmConfigFile, HwmConfigXml(sensor));
        } else if (*c.file) {
            // No length travels with the pointer, so a text ends at its first zero byte; the
            // binary case has six bytes before it.
            dir.Write(kHwmConfigFile, c.file);
        } else {
            // The result is ignored, so it does not matter whether the file exists at this point.
            std::remove(kHwmConfigFile);
        }
        // A new chip for each case, because loading appends to the sensor list and a reused chip
        // would carry over the sensor of an earlier case.
        BareChip chip;
        chip.SetBoard(c.vendor, c.model);
        EXPECT_EQ(chip.InitHardwareMonitor(), c.result) << c.what;
        EXPECT_EQ(chip.Sensors().size(), c.result ? 1u : 0u) << c.what;
        // The capture parses the log documents: keep their blanks as sent.
        TiXmlBase::SetCondenseWhiteSpace(false);
        auto texts = host.Logs();
        // The levels are looked up now, while blanks are still kept, and asserted later. The empty
        // vendor leaves two blanks in "because  motherboard"; condensed to one, that text would no
        // longer match.
        std::vector<bool> levels;
        for (const auto& log : c.logs) levels.push_back(host.HasLog(log.second, log.first));
        // The setting is static and shared by all TinyXML parsing in the process. It is restored
        // before the ASSERT below, which on failure would leave the test and take the changed
        // setting into the next one.
        TiXmlBase::SetCondenseWhiteSpace(true);
        ASSERT_EQ(texts.size(), c.logs.size()) << c.what;
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i], c.logs[i].second) << c.what;
            EXPECT_TRUE(levels[i]) << c.what << ": level of " << c.logs[i].second;
        }
        // Lower-casing belongs to SetBoard, so it also holds in the cases where loading failed.
        EXPECT_EQ(chip.BoardVendor(), LowerCase(c.vendor)) << c.what;
    }
}

// Initialising twice appends the one sensor twice, giving 2 records. A caller that wants a fresh
// list has to call ClearSensors first.
TEST_F(SensorLoading, TheListIsNotEmptiedBeforeLoading) {
    dir.Write(kHwmConfigFile, HwmConfigXml(SensorXml(1000, "CPU", "1", 1, 0)));
    BareChip chip;
    chip.SetBoard("Intel", "DH55");
    EXPECT_TRUE(chip.InitHardwareMonitor());
    EXPECT_TRUE(chip.InitHardwareMonitor());
    EXPECT_EQ(chip.Sensors().size(), 2u);
    chip.ClearSensors();
    EXPECT_TRUE(chip.Sensors().empty());
}

// Builds a record without the loader but with the same kind rule. Conversion and flags keep their
// defaults, with changed and alarmChanged set. The division truncates towards zero, so id -1000
// gives kind -1.
SensorRecord Record(int id, const std::string& label, int value, int max, int min) {
    SensorRecord record;
    record.id = id;
    record.kind = id / 1000;
    record.label = label;
    record.value = value;
    record.max = max;
    record.min = min;
    return record;
}

// Turns a missing element into a text, so that a comparison fails with a readable message instead
// of dereferencing null.
std::string Print(const std::unique_ptr<TiXmlElement>& element) {
    return element ? PrintCompact(*element) : "(null)";
}

// A voltage lists Max and Min, a temperature only Max and a fan only Min. Each record here carries
// both numbers, so the 65 of the temperature and the 0 of the fan must not show up.
TEST(SensorElements, FullElementsCarryTypeAndTheLimitsOfTheirKind) {
    SensorRecord voltage = Record(1000, "CPU Core", 1184, 1500, 800);
    SensorRecord temperature = Record(2001, "System", -3, 70, 65);
    SensorRecord fan = Record(3000, "CPU Fan", 2109, 0, 600);
    EXPECT_EQ(Print(voltage.ToXml(true)),
              "<Voltage ID=\"1000\" Label=\"CPU Core\" Value=\"1184\" Type=\"1\" Max=\"1500\" Min=\"800\" />");
    EXPECT_EQ(Print(temperature.ToXml(true)),
              "<Temperature ID=\"2001\" Label=\"System\" Value=\"-3\" Type=\"2\" Max=\"70\" />");
    EXPECT_EQ(Print(fan.ToXml(true)), "<FanSpeed ID=\"3000\" Label=\"CPU Fan\" Value=\"2109\" Type=\"3\" Min=\"600\" />");
    // The full form must not use up a pending change, or building the configuration document would
    // swallow the next status report.
    EXPECT_TRUE(voltage.changed && voltage.alarmChanged) << "the full form leaves the flags";

    // Three reasons for getting no element in either form: a value of 0, which counts as not read,
    // a kind above 3, and a negative kind.
    SensorRecord unread = Record(1001, "unread", 0, 1, 0);
    SensorRecord unknownKind = Record(4000, "other", 5, 1, 0);
    SensorRecord negativeId = Record(-1000, "negative", 5, 1, 0);
    // The list holds pointers because elements of an initializer_list are const, while ToXml may
    // clear flags of the record.
    for (SensorRecord* record : {&unread, &unknownKind, &negativeId}) {
        EXPECT_EQ(record->ToXml(true), nullptr) << record->label;
        EXPECT_EQ(record->ToXml(false), nullptr) << record->label;
    }
}

TEST(SensorElements, StatusElementsReportAnAlarmChangeOnce) {
    SensorRecord fan = Record(3001, "Rear Fan", 900, 0, 1000);
    fan.StoreAlarm(true);
    // ToXml stamps the element with the current time, so the clock is read on both sides of the
    // call. Equal values are allowed, as all three usually fall into the same second.
    time_t before = WallClockSeconds();
    std::unique_ptr<TiXmlElement> element = fan.ToXml(false);
    time_t after = WallClockSeconds();
    ASSERT_NE(element, nullptr);
    int time = 0;
    ASSERT_EQ(element->QueryIntAttribute("Time", &time), TIXML_SUCCESS);
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);
    // The time differs from run to run; without it the rest of the element can be compared
    // literally.
    element->RemoveAttribute("Time");
    EXPECT_EQ(PrintCompact(*element), "<FanSpeed ID=\"3001\" Label=\"Rear Fan\" Value=\"900\" Alarm=\"1\" "
                                      "Message=\"Rear Fan value exceeds threshold\" />");
    // Reporting the alarm clears both flags, which is why the next status call returns null.
    EXPECT_FALSE(fan.changed || fan.alarmChanged);
    EXPECT_EQ(fan.ToXml(false), nullptr) << "nothing new";
    EXPECT_NE(fan.ToXml(true), nullptr) << "the configuration document still lists it";

    // A new value alone: reported again (without Alarm) until the alarm changes.
    fan.StoreValue(950);
    // Only changed is set here, so Alarm, Time and Message are left out. This form does not clear
    // the flag either: the same element comes back on each call until an alarm change is reported.
    EXPECT_EQ(Print(fan.ToXml(false)), "<FanSpeed ID=\"3001\" Label=\"Rear Fan\" Value=\"950\" />");
    EXPECT_EQ(Print(fan.ToXml(false)), "<FanSpeed ID=\"3001\" Label=\"Rear Fan\" Value=\"950\" />");
    EXPECT_TRUE(fan.changed);

    fan.StoreAlarm(false);
    element = fan.ToXml(false);
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->Attribute("Alarm"), "0");
    EXPECT_STREQ(element->Attribute("Message"), "Rear Fan value is in normal range");

    SensorRecord unlabelled = Record(1002, "", 3300, 3500, 3100);
    element = unlabelled.ToXml(false);  // the first report after loading carries the alarm state
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->Attribute("Alarm"), "0");
    unlabelled.StoreAlarm(true);
    element = unlabelled.ToXml(false);
    ASSERT_NE(element, nullptr);
    // The message is the label followed by fixed text, so an empty label leaves a leading blank.
    EXPECT_STREQ(element->Attribute("Message"), " value exceeds threshold");
}

TEST(SensorElements, ARecordStoresOnlyChanges) {
    SensorRecord record = Record(1000, "CPU", 1000, 0, 0);
    // Clears the flags a new record starts with; otherwise the checks below could not tell whether
    // the Store calls had set them.
    record.changed = record.alarmChanged = false;
    record.StoreValue(1000);
    record.StoreAlarm(false);
    EXPECT_FALSE(record.changed || record.alarmChanged);
    record.StoreAlarm(true);
    // An alarm change sets both flags, whereas a new value sets only changed.
    EXPECT_TRUE(record.alarm && record.changed && record.alarmChanged);
    record.changed = record.alarmChanged = false;
    record.StoreValue(0);
    EXPECT_TRUE(record.changed);
    EXPECT_FALSE(record.alarmChanged);
    EXPECT_EQ(record.ToXml(false), nullptr) << "a reading of 0 drops out";
    EXPECT_EQ(record.ToXml(true), nullptr);
}

}  // namespace
