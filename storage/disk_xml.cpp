// The disk's elements of the configuration and status documents.
#include <cstdio>

#include <tinyxml.h>

#include "plugin/xml_util.h"
#include "storage/disk.h"
#include "storage/strconv.h"

namespace {

// Value of SelfTestStatus that adds a part to the health text and raises the Alarm attribute.
constexpr int32_t kSelfTestFailed = 3;

// Appends the part to the health text, after ", " when the text has one.
void AppendPart(std::string& text, const std::string& part) {
    if (!text.empty())
        text += ", ";
    text += part;
}

// Like AppendPart, but only when the text does not hold the part yet.
void AppendPartOnce(std::string& text, const std::string& part) {
    // The test is for a substring, so a part that already occurs inside a longer one counts as
    // held.
    if (text.empty())
        text = part;
    else if (text.find(part) == std::string::npos)
        AppendPart(text, part);
}

std::string FormatLinkSpeed(double speed) {
    // "%f" writes six decimals, so a speed of 6 becomes "6.000000"; snprintf cuts a longer number
    // to the 63 characters that fit before the terminating null.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", speed);
    return buffer;
}

}  // namespace

std::unique_ptr<TiXmlElement> ThresholdRecord::ToXml() const {
    auto element = std::make_unique<TiXmlElement>("Threshold");
    element->SetAttribute("Id", Id);
    element->SetAttribute("Min", Min);
    element->SetAttribute("Max", Max);
    return element;
}

std::unique_ptr<TiXmlElement> CDisk::ToXml() const {
    auto element = std::make_unique<TiXmlElement>("Disk");
    element->SetAttribute("Name", Name);
    element->SetAttribute("Model", Model);
    element->SetAttribute("SerialNumber", SerialNumber);
    element->SetAttribute("FirmwareVersion", FirmwareVersion);
    element->SetAttribute("DriverVersion", DriverVersion);
    element->SetAttribute("Capacity", Capacity);
    element->SetAttribute("SmartAvailable", SmartAvailable);
    element->SetAttribute("SmartEnabled", SmartEnabled);
    element->SetAttribute("ControllerName", ControllerName);
    element->SetAttribute("UnitName", Hotspare ? std::string() : UnitName);
    element->SetAttribute("OtherName", OtherName);
    element->SetAttribute("Speed", Speed);
    element->SetAttribute("LinkSpeed", FormatLinkSpeed(LinkSpeed));
    element->SetAttribute("Hotspare", Hotspare ? 1 : 0);
    // tw_cli keeps listing a pulled drive on its port.
    element->SetAttribute("Attached", kind == kKindTwCli || missCount == 0 ? 1 : 0);
    // A RAID disk read from the file keeps kind 0 until a scan sees it; its
    // port came from RaidPort and must go back there, or a restart while the
    // disk is missing would lose it.
    const bool raidPortFromFile = kind == kKindNone && source == kSourceConfigFile && port != -1;
    // With kind kKindNone, source kSourceConfigFile and port 4 this writes RaidPort="4"; with port
    // -1 or another source the same kind gives NonRaidPort.
    element->SetAttribute(kind == kKindNone && !raidPortFromFile ? "NonRaidPort" : "RaidPort", port);
    element->SetAttribute("SupportsPrep", SupportsPrep ? 1 : 0);

    if (!Drives.empty()) {
        TiXmlElement* drives = AddElement(*element, "Drives");
        for (const std::string& drive : Drives)
            AddElement(*drives, "Drive")->SetAttribute("Name", drive);
    }
    if (!attributes.empty()) {
        TiXmlElement* list = AddElement(*element, "Attributes");
        for (const auto& entry : attributes) {
            // ToXml gives null for an attribute without a reading; it is left out, so the list may
            // even end up empty.
            std::unique_ptr<TiXmlElement> attribute = entry.second.ToXml();
            if (!attribute)
                continue;
            const ThresholdRecord* threshold = nullptr;
            for (const ThresholdRecord& candidate : thresholds) {
                // The first threshold with the attribute's id wins; later ones still appear under
                // Thresholds.
                if (candidate.Id == entry.first) {
                    threshold = &candidate;
                    break;
                }
            }
            attribute->SetAttribute("Threshold", threshold ? 1 : 0);
            attribute->SetAttribute("MinThreshold", threshold ? threshold->Min : -1);
            attribute->SetAttribute("MaxThreshold", threshold ? threshold->Max : -1);
            // TinyXML inserts a copy, so the unique_ptr can free the original at the end of the
            // pass.
            list->InsertEndChild(*attribute);
        }
    }
    if (!thresholds.empty()) {
        TiXmlElement* list = AddElement(*element, "Thresholds");
        for (const ThresholdRecord& threshold : thresholds)
            list->InsertEndChild(*threshold.ToXml());
    }
    return element;
}

// Builds the health text first and then decides whether it is worth an element. lastAlarmText,
// alarmReported and selfTestChanged carry the last report from call to call, so each call affects
// what the next one returns. Null means nothing new; force only adds the time and alarm attributes
// and does not get past an unchanged text.
std::unique_ptr<TiXmlElement> CDisk::BuildAlarmXml(bool force) {
    std::string text;
    for (const AlarmRecord& alarm : alarms) {
        // A drive-state alarm contributes the disk's own Status, while alarms with lower ids share
        // one phrase, and only while missCount is 0. Two of those on a present hot spare give
        // "Threshold Exceeded, Hot Spare".
        if (alarm.Id == kDriveStateAlarmId)
            AppendPartOnce(text, Status);
        else if (alarm.Id < kDriveStateAlarmId && missCount == 0)
            AppendPartOnce(text, "Threshold Exceeded");
    }
    if (configError != 0)
        AppendPart(text, "Configuration Error");
    if (Hotspare)
        AppendPart(text, "Hot Spare");
    if (SelfTestStatus == kSelfTestFailed)
        AppendPart(text, "self-test failure");
    if (text.empty())
        text = "Healthy";

    const bool alarmed = !alarms.empty();
    // While lastAlarmText is empty even "Healthy" is reported, and a changed self-test gets
    // through with an unchanged text.
    if (!lastAlarmText.empty() && lastAlarmText == text && !selfTestChanged) {
        alarmReported = alarmed;
        return nullptr;
    }

    lastAlarmText = text;
    auto element = std::make_unique<TiXmlElement>("Disk");
    if (!Name.empty())
        element->SetAttribute("Name", Name);
    else if (!OtherName.empty())
        element->SetAttribute("Name", OtherName);

    if (force || alarmReported != alarmed || selfTestChanged) {
        element->SetAttribute("Time", Now());
        element->SetAttribute("Milliseconds", 0);
        // A hot spare alone is no alarm.
        const bool alarm = alarmed || configError != 0 || SelfTestStatus == kSelfTestFailed;
        element->SetAttribute("Alarm", alarm ? 1 : 0);
    }
    element->SetAttribute("Message", text);
    element->SetAttribute("SelfTestStatus", SelfTestStatus);
    element->SetAttribute("SelfTestTime", SelfTestTime);
    if (Percent != -1)
        element->SetAttribute("Percent", Percent);
    // Cleared only now because the tests above still read it; clearing it earlier would drop Time
    // and Alarm from the report of a self-test change.
    selfTestChanged = false;
    if (SupportsPrep)
        element->SetAttribute("PrepStatus", PrepStatus);
    // Must follow the comparison with alarmed above, which needs the previously reported state.
    alarmReported = alarmed;
    return element;
}
