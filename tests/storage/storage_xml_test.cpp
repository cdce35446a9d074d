#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "plugin/host_channel.h"
#include "storage/controller.h"
#include "storage/disk.h"
#include "storage/raid_unit.h"
#include "storage/strconv.h"
#include "tests/storage/test_objects.h"

namespace {

// The compact text; a Time attribute, which must lie between the clock
// readings around the call, is printed as "NOW".
std::string Text(const std::unique_ptr<TiXmlElement>& element, int32_t before, int32_t after) {
    if (!element)
        return "(none)";
    if (const char* time = element->Attribute("Time")) {
        const int32_t value = StrToLong(time);
        EXPECT_GE(value, before);
        EXPECT_LE(value, after);
        element->SetAttribute("Time", "NOW");
    }
    return PrintCompact(*element);
}

// Runs the builder and prints what it gave.
template <class Build>
std::string Built(Build build) {
    const int32_t before = Now();
    std::unique_ptr<TiXmlElement> element = build();
    return Text(element, before, Now());
}

SmartAttribute Attribute(int32_t id, int16_t flag, int32_t current, int32_t worst, int32_t threshold,
                         uint32_t raw) {
    return SmartAttribute(id, flag, current, worst, threshold, raw);
}

ThresholdRecord Limit(const std::string& diskName, int32_t id, int32_t min, int32_t max) {
    ThresholdRecord threshold;
    threshold.diskName = diskName;
    threshold.Id = id;
    threshold.Min = min;
    threshold.Max = max;
    return threshold;
}

TEST(AttributeXml, AllFieldsInOrder) {
    // Flag 0x1B: pre-failure, offline collection, error rate, error count;
    // current below the threshold sets the pre-failure bit.
    EXPECT_EQ(PrintCompact(*Attribute(5, 0x1B, 3, 2, 10, 12).ToXml()),
              "<Attribute Id=\"5\" Flag=\"27\" CurrentValue=\"3\" WorstValue=\"2\" RawValue=\"12\" "
              "ThresholdValue=\"10\" AdvisoryBit=\"0\" PreFailBit=\"1\" OfflineCollectionBit=\"1\" "
              "PerformanceBit=\"0\" ErrorRateBit=\"1\" ErrorCountBit=\"1\" SelfPreserving=\"0\" />");
    // Flag 0x24 without bit 0: an advisory attribute; a raw value from 2^31
    // on is written as a negative number, the flag's sign is kept.
    EXPECT_EQ(PrintCompact(*Attribute(194, static_cast<int16_t>(0x8024), 30, 25, 40, 0x80000001u).ToXml()),
              "<Attribute Id=\"194\" Flag=\"-32732\" CurrentValue=\"30\" WorstValue=\"25\" "
              "RawValue=\"-2147483647\" ThresholdValue=\"40\" AdvisoryBit=\"1\" PreFailBit=\"0\" "
              "OfflineCollectionBit=\"0\" PerformanceBit=\"1\" ErrorRateBit=\"0\" ErrorCountBit=\"0\" "
              "SelfPreserving=\"1\" />");
}

TEST(AttributeXml, NoElementForIdZeroAndForNoReading) {
    const struct {
        int32_t id, current;
        bool element;
    } cases[] = {{0, 100, false}, {1, 0, false}, {1, 254, false}, {1, 255, false},
                 {1, 253, true},  {1, 1, true},  {1, 256, true},  {1, -1, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(Attribute(c.id, 0, c.current, 0, 0, 0).ToXml() != nullptr, c.element)
            << c.id << " " << c.current;
    }
}

TEST(ThresholdXml, IdMinMax) {
    EXPECT_EQ(PrintCompact(*Limit("/dev/sda", 194, -5, 55).ToXml()), "<Threshold Id=\"194\" Min=\"-5\" Max=\"55\" />");
}

TEST(ConfigDiskXml, PlainDiskWithoutChildren) {
    CDisk disk("/dev/sda");
    EXPECT_EQ(PrintCompact(*disk.ToXml()),
              "<Disk Name=\"/dev/sda\" Model=\"\" SerialNumber=\"\" FirmwareVersion=\"\" DriverVersion=\"\" "
              "Capacity=\"-1\" SmartAvailable=\"-1\" SmartEnabled=\"-1\" ControllerName=\"\" UnitName=\"\" "
              "OtherName=\"\" Speed=\"-1\" LinkSpeed=\"-1.000000\" Hotspare=\"0\" Attached=\"1\" "
              "NonRaidPort=\"-1\" SupportsPrep=\"0\" />");
}

TEST(ConfigDiskXml, RaidDiskWithDrivesAttributesAndThresholds) {
    CDisk disk("/c0/e252/s3");
    disk.kind = kKindStorcli;
    disk.Model = "ST4000NM";
    disk.SerialNumber = "Z1Z2";
    disk.FirmwareVersion = "SN04";
    disk.DriverVersion = "07.705";
    disk.Capacity = 4000;
    disk.SmartAvailable = 1;
    disk.SmartEnabled = 0;
    disk.ControllerName = "/c0";
    disk.UnitName = "/c0/v1";
    disk.OtherName = "/dev/sdc";
    disk.Speed = 7200;
    disk.LinkSpeed = 6.0;
    disk.port = 3;
    disk.SupportsPrep = true;
    disk.Drives = {"/media/b", "/media/a"};
    disk.attributes.emplace(194, Attribute(194, 0x22, 36, 20, 0, 36));
    disk.attributes.emplace(9, Attribute(9, 0x32, 90, 90, 0, 8000));
    disk.attributes.emplace(190, Attribute(190, 0x22, 254, 20, 0, 36));
    disk.thresholds = {Limit("/c0/e252/s3", 194, 10, 55), Limit("/dev/sdc", 194, 0, 60),
                       Limit("/c0/e252/s3", 5, 0, 10)};
    EXPECT_EQ(PrintCompact(*disk.ToXml()),
              "<Disk Name=\"/c0/e252/s3\" Model=\"ST4000NM\" SerialNumber=\"Z1Z2\" FirmwareVersion=\"SN04\" "
              "DriverVersion=\"07.705\" Capacity=\"4000\" SmartAvailable=\"1\" SmartEnabled=\"0\" "
              "ControllerName=\"/c0\" UnitName=\"/c0/v1\" OtherName=\"/dev/sdc\" Speed=\"7200\" "
              "LinkSpeed=\"6.000000\" Hotspare=\"0\" Attached=\"1\" RaidPort=\"3\" SupportsPrep=\"1\">"
              "<Drives><Drive Name=\"/media/a\" /><Drive Name=\"/media/b\" /></Drives>"
              "<Attributes>"
              "<Attribute Id=\"9\" Flag=\"50\" CurrentValue=\"90\" WorstValue=\"90\" RawValue=\"8000\" "
              "ThresholdValue=\"0\" AdvisoryBit=\"0\" PreFailBit=\"0\" OfflineCollectionBit=\"1\" "
              "PerformanceBit=\"0\" ErrorRateBit=\"0\" ErrorCountBit=\"1\" SelfPreserving=\"1\" "
              "Threshold=\"0\" MinThreshold=\"-1\" MaxThreshold=\"-1\" />"
              "<Attribute Id=\"194\" Flag=\"34\" CurrentValue=\"36\" WorstValue=\"20\" RawValue=\"36\" "
              "ThresholdValue=\"0\" AdvisoryBit=\"0\" PreFailBit=\"0\" OfflineCollectionBit=\"1\" "
              "PerformanceBit=\"0\" ErrorRateBit=\"0\" ErrorCountBit=\"0\" SelfPreserving=\"1\" "
              "Threshold=\"1\" MinThreshold=\"10\" MaxThreshold=\"55\" />"
              "</Attributes>"
              "<Thresholds><Threshold Id=\"194\" Min=\"10\" Max=\"55\" /><Threshold Id=\"194\" Min=\"0\" "
              "Max=\"60\" /><Threshold Id=\"5\" Min=\"0\" Max=\"10\" /></Thresholds>"
              "</Disk>");
}

TEST(ConfigDiskXml, AttributesWithoutReadingsLeaveAnEmptyList) {
    CDisk disk("/dev/sda");
    disk.attributes.emplace(194, Attribute(194, 0x22, 255, 20, 0, 36));
    const std::unique_ptr<TiXmlElement> element = disk.ToXml();
    const TiXmlElement* list = element->FirstChildElement("Attributes");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(PrintCompact(*list), "<Attributes />");
    EXPECT_EQ(element->FirstChildElement("Thresholds"), nullptr);
    EXPECT_EQ(element->FirstChildElement("Drives"), nullptr);
}

TEST(ConfigDiskXml, HotSpareAttachedAndPortByKind) {
    const struct {
        int32_t kind, missCount;
        bool hotspare;
        const char* unitName;
        const char* attached;
        const char* portName;
    } cases[] = {
        {kKindNone, 0, false, "/c0/u0", "1", "NonRaidPort"},  {kKindNone, 2, false, "/c0/u0", "0", "NonRaidPort"},
        {kKindStorcli, 0, false, "/c0/u0", "1", "RaidPort"}, {kKindStorcli, 1, false, "/c0/u0", "0", "RaidPort"},
        {kKindTwCli, 0, false, "/c0/u0", "1", "RaidPort"},   {kKindTwCli, 3, false, "/c0/u0", "1", "RaidPort"},
        {kKindTwCli, 0, true, "", "1", "RaidPort"},          {kKindStorcli, 0, true, "", "1", "RaidPort"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " missCount " << c.missCount << " spare "
                                        << c.hotspare);
        CDisk disk("/c0/p5");
        disk.kind = c.kind;
        disk.missCount = c.missCount;
        disk.Hotspare = c.hotspare;
        disk.UnitName = "/c0/u0";
        disk.port = 5;
        const std::unique_ptr<TiXmlElement> element = disk.ToXml();
        EXPECT_STREQ(element->Attribute("UnitName"), c.unitName);
        EXPECT_STREQ(element->Attribute("Hotspare"), c.hotspare ? "1" : "0");
        EXPECT_STREQ(element->Attribute("Attached"), c.attached);
        EXPECT_STREQ(element->Attribute(c.portName), "5");
        EXPECT_EQ(element->Attribute(std::string(c.portName) == "RaidPort" ? "NonRaidPort" : "RaidPort"), nullptr);
    }
}

TEST(ControllerXml, ConfigurationElement) {
    StubController unread("/c1", kKindStorcli);
    EXPECT_EQ(PrintCompact(*unread.ToXml()),
              "<Controller Name=\"/c1\" Model=\"\" SerialNumber=\"\" DriverVersion=\"\" FirmwareVersion=\"\" "
              "NumUnits=\"-1\" NumPhys=\"-1\" NumDrives=\"-1\" JBODExportPolicy=\"0\" DiskSpinupPolicy=\"0\" "
              "SpinupStaggerTime=\"-1\" AutoCarvingPolicy=\"-1\" AutoCarvingSize=\"-1\" AutoRebuildPolicy=\"0\" "
              "SupportsPrep=\"0\" />");

    StubController read("/c0", kKindTwCli);
    read.Model = "9650SE-8LPML";
    read.SerialNumber = "L3261";
    read.DriverVersion = "2.26.02.014";
    read.FirmwareVersion = "FE9X 4.10";
    read.NumUnits = 2;
    read.NumPhys = 8;
    read.NumDrives = 6;
    read.JBODExportPolicy = 1;
    read.DiskSpinupPolicy = 2;
    read.SpinupStaggerTime = 2;
    read.AutoCarvingPolicy = 0;
    read.AutoCarvingSize = 2048;
    read.AutoRebuildPolicy = 1;
    EXPECT_EQ(PrintCompact(*read.ToXml()),
              "<Controller Name=\"/c0\" Model=\"9650SE-8LPML\" SerialNumber=\"L3261\" DriverVersion=\"2.26.02.014\" "
              "FirmwareVersion=\"FE9X 4.10\" NumUnits=\"2\" NumPhys=\"8\" NumDrives=\"6\" JBODExportPolicy=\"1\" "
              "DiskSpinupPolicy=\"0\" SpinupStaggerTime=\"2\" AutoCarvingPolicy=\"0\" AutoCarvingSize=\"2048\" "
              "AutoRebuildPolicy=\"1\" SupportsPrep=\"0\" />");
}

TEST(VolumeXml, ConfigurationElement) {
    StubUnit unit("/c0/u1");
    EXPECT_EQ(PrintCompact(*unit.ToXml()), "<Volume Name=\"/c0/u1\" Type=\"\" Size=\"-1\" SupportsPrep=\"0\" />");
    unit.Type = "RAID-5";
    unit.Size = 5587;
    EXPECT_EQ(PrintCompact(*unit.ToXml()),
              "<Volume Name=\"/c0/u1\" Type=\"RAID-5\" Size=\"5587\" SupportsPrep=\"0\" />");
}

// A present disk with the given alarms (ids; 255 is the drive state).
CDisk DiskWithAlarms(std::initializer_list<int32_t> ids, const std::string& status = "OK") {
    CDisk disk("/dev/sda");
    disk.Status = status;
    for (int32_t id : ids) {
        AlarmRecord alarm;
        alarm.Id = id;
        alarm.isThreshold = id != 255;
        disk.alarms.push_back(alarm);
    }
    return disk;
}

TEST(StatusDiskXml, HealthyDiskOnceThenNothing) {
    CDisk disk("/dev/sda");
    EXPECT_EQ(Built([&] { return disk.BuildAlarmXml(true); }),
              "<Disk Name=\"/dev/sda\" Time=\"NOW\" Milliseconds=\"0\" Alarm=\"0\" Message=\"Healthy\" "
              "SelfTestStatus=\"0\" SelfTestTime=\"0\" />");
    EXPECT_EQ(Built([&] { return disk.BuildAlarmXml(true); }), "(none)") << "an unchanged text, even when forced";
    EXPECT_EQ(Built([&] { return disk.BuildAlarmXml(false); }), "(none)");

    CDisk unforced("/dev/sdb");
    EXPECT_EQ(Built([&] { return unforced.BuildAlarmXml(false); }),
              "<Disk Name=\"/dev/sdb\" Message=\"Healthy\" SelfTestStatus=\"0\" SelfTestTime=\"0\" />");
}

TEST(StatusDiskXml, HealthText) {
    const struct {
        std::initializer_list<int32_t> alarms;
        const char* status;
        int32_t missCount, configError, selfTestStatus;
        bool hotspare;
        const char* text;
        const char* alarm;
    } cases[] = {
        {{}, "OK", 0, 0, 0, false, "Healthy", "0"},
        {{194, 5, 255}, "UBad", 0, 0, 0, false, "Threshold Exceeded, UBad", "1"},
        {{255, 194}, "UBad", 0, 0, 0, false, "UBad, Threshold Exceeded", "1"},
        {{194, 255}, "Offline", 1, 0, 0, false, "Offline", "1"},
        {{194}, "DEGRADED", 1, 0, 0, false, "Healthy", "1"},
        // A text that already holds the state does not repeat it.
        {{255, 255}, "Bad", 0, 0, 0, false, "Bad", "1"},
        {{}, "OK", 0, 1, 0, false, "Configuration Error", "1"},
        {{}, "OK", 0, 0, 0, true, "Hot Spare", "0"},
        {{}, "OK", 0, 0, 3, false, "self-test failure", "1"},
        {{}, "OK", 0, 0, 2, false, "Healthy", "0"},
        {{7}, "OK", 0, 2, 3, true, "Threshold Exceeded, Configuration Error, Hot Spare, self-test failure", "1"},
        {{}, "OK", 0, 1, 0, true, "Configuration Error, Hot Spare", "1"},
    };
    for (const auto& c : cases) {
        CDisk disk = DiskWithAlarms(c.alarms, c.status);
        SCOPED_TRACE(c.text);
        disk.missCount = c.missCount;
        disk.configError = c.configError;
        disk.SelfTestStatus = c.selfTestStatus;
        disk.Hotspare = c.hotspare;
        const std::unique_ptr<TiXmlElement> element = disk.BuildAlarmXml(true);
        ASSERT_NE(element, nullptr);
        EXPECT_STREQ(element->Attribute("Message"), c.text);
        EXPECT_STREQ(element->Attribute("Alarm"), c.alarm);
        EXPECT_EQ(disk.lastAlarmText, c.text);
        EXPECT_EQ(disk.alarmReported, c.alarms.size() != 0);
    }
}

TEST(StatusDiskXml, AlarmTimeFollowsTheAlarmListAndTheSelfTest) {
    CDisk disk = DiskWithAlarms({194});
    disk.BuildAlarmXml(false);
    EXPECT_TRUE(disk.alarmReported);
    disk.alarmReported = false;  // a SMART refresh asks for the time again

    // A second threshold alarm leaves the text as it was: nothing to send,
    // but the reported state follows the list.
    disk.alarms.push_back(disk.alarms[0]);
    disk.alarms[1].Id = 5;
    EXPECT_EQ(Built([&] { return disk.BuildAlarmXml(false); }), "(none)");
    EXPECT_TRUE(disk.alarmReported);

    // A changed self-test gives an element with the time, text unchanged.
    disk.selfTestChanged = true;
    disk.SelfTestStatus = 1;
    disk.SelfTestTime = 1700000000;
    disk.Percent = 40;
    EXPECT_EQ(Built([&] { return disk.BuildAlarmXml(false); }),
              "<Disk Name=\"/dev/sda\" Time=\"NOW\" Milliseconds=\"0\" Alarm=\"1\" Message=\"Threshold Exceeded\" "
              "SelfTestStatus=\"1\" SelfTestTime=\"1700000000\" Percent=\"40\" />");
    EXPECT_FALSE(disk.selfTestChanged);

    // The alarms go: new text, and the time because the state changed.
    disk.alarms.clear();
    disk.SupportsPrep = true;
    disk.PrepStatus = 2;
    EXPECT_EQ(Built([&] { return disk.BuildAlarmXml(false); }),
              "<Disk Name=\"/dev/sda\" Time=\"NOW\" Milliseconds=\"0\" Alarm=\"0\" Message=\"Healthy\" "
              "SelfTestStatus=\"1\" SelfTestTime=\"1700000000\" Percent=\"40\" PrepStatus=\"2\" />");
    EXPECT_FALSE(disk.alarmReported);

    // A new text without a change of the alarm state: no time.
    disk.Hotspare = true;
    EXPECT_EQ(Built([&] { return disk.BuildAlarmXml(false); }),
              "<Disk Name=\"/dev/sda\" Message=\"Hot Spare\" SelfTestStatus=\"1\" SelfTestTime=\"1700000000\" "
              "Percent=\"40\" PrepStatus=\"2\" />");
}

TEST(StatusDiskXml, NameFallsBackToTheOtherName) {
    CDisk raid("");
    raid.OtherName = "/c0/p1";
    EXPECT_EQ(Built([&] { return raid.BuildAlarmXml(false); }),
              "<Disk Name=\"/c0/p1\" Message=\"Healthy\" SelfTestStatus=\"0\" SelfTestTime=\"0\" />");
    CDisk nameless("");
    EXPECT_EQ(Built([&] { return nameless.BuildAlarmXml(false); }),
              "<Disk Message=\"Healthy\" SelfTestStatus=\"0\" SelfTestTime=\"0\" />");
}

TEST(StatusControllerXml, ForcedAlwaysOtherwiseOnAChange) {
    StubController controller("/c0");
    EXPECT_EQ(Built([&] { return controller.MakeAlarmElement(false); }), "(none)");
    const std::string healthy = "<Controller Name=\"/c0\" Alarm=\"0\" Time=\"NOW\" Message=\"Healthy\" />";
    EXPECT_EQ(Built([&] { return controller.MakeAlarmElement(true); }), healthy);
    EXPECT_EQ(Built([&] { return controller.MakeAlarmElement(true); }), healthy);

    controller.alarms.emplace_back();
    const std::string alarmed = "<Controller Name=\"/c0\" Alarm=\"1\" Time=\"NOW\" Message=\"ALARMED\" />";
    EXPECT_EQ(Built([&] { return controller.MakeAlarmElement(false); }), alarmed);
    EXPECT_EQ(Built([&] { return controller.MakeAlarmElement(false); }), "(none)");
    EXPECT_EQ(Built([&] { return controller.MakeAlarmElement(true); }), alarmed);
    controller.alarms.clear();
    EXPECT_EQ(Built([&] { return controller.MakeAlarmElement(false); }), healthy);
}

// A unit whose status text and alarm the test sets.
class TextUnit : public CRaidUnit {
public:
    explicit TextUnit(const std::string& name) : CRaidUnit(name) {}
    int Refresh() override { return 0; }
    bool GetStatusText(std::string& text) override {
        text += statusText;
        return alarmed;
    }
    std::string statusText;
    bool alarmed = false;
};

TEST(StatusVolumeXml, OnlyAChangedTextIsReported) {
    TextUnit unit("/c0/u0");
    unit.statusText = "OK";
    EXPECT_EQ(Built([&] { return unit.MakeAlarmElement(true); }),
              "<Volume Name=\"/c0/u0\" Time=\"NOW\" Alarm=\"0\" Message=\"OK\" />");
    EXPECT_EQ(Built([&] { return unit.MakeAlarmElement(true); }), "(none)") << "not even when forced";

    unit.statusText = "OK (20% Complete) ";
    EXPECT_EQ(Built([&] { return unit.MakeAlarmElement(false); }),
              "<Volume Name=\"/c0/u0\" Message=\"OK (20% Complete) \" />");

    unit.statusText = "DEGRADED";
    unit.alarmed = true;
    EXPECT_EQ(Built([&] { return unit.MakeAlarmElement(false); }),
              "<Volume Name=\"/c0/u0\" Time=\"NOW\" Alarm=\"1\" Message=\"DEGRADED\" />");
    EXPECT_TRUE(unit.alarmReported);
    EXPECT_EQ(unit.lastAlarmText, "DEGRADED");

    TextUnit fresh("/c0/v1");
    fresh.statusText = "Dgrd,Foreign";
    fresh.alarmed = true;
    EXPECT_EQ(Built([&] { return fresh.MakeAlarmElement(false); }),
              "<Volume Name=\"/c0/v1\" Time=\"NOW\" Alarm=\"1\" Message=\"Dgrd,Foreign\" />");
}

}  // namespace
