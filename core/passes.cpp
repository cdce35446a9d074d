// The periodic passes and the status document.
#include <memory>
#include <string>

#include <tinyxml.h>

#include "core/halvex.h"
#include "core/tool_mask.h"
#include "exec/oshelpers.h"
#include "hwmon/superio.h"
#include "plugin/host_channel.h"
#include "plugin/xml_util.h"
#include "storage/controller.h"
#include "storage/disk.h"
#include "storage/raid_unit.h"
#include "storage/smart_config.h"

namespace {

// The match is exact, so a unit with an empty or unknown type is reported too.
bool IsReportedUnit(const CRaidUnit& unit) {
    return unit.Type != "SINGLE" && unit.Type != "SPARE";
}

// Looks at direct children only. A successful read of Alarm decides; the value itself is not used.
bool HasIntegerAlarm(const TiXmlElement& sensors) {
    for (const TiXmlElement* child = sensors.FirstChildElement(); child; child = child->NextSiblingElement()) {
        int alarm = 0;
        if (ReadIntAttribute(child, "Alarm", alarm)) return true;
    }
    return false;
}

}  // namespace

// SendStatus uses the root and the Storage element without a null check, so both have to be
// created here even when there is nothing to report.
void CHalvex::BuildStorageMessage(int32_t id, TiXmlDocument& document) {
    AddDeclaration(document);
    TiXmlElement* root = AddElement(document, "Kivo");
    AddElement(*root, "Storage")->SetAttribute("ID", id);
}

// Gathers alarms, changed attributes and sensors into one document. InsertEndChild stores a copy,
// so the temporary elements may be freed at the end of their scope.
void CHalvex::SendStatus() {
    TiXmlDocument document;
    BuildStorageMessage(static_cast<int32_t>(kModuleId), document);
    TiXmlElement* root = document.RootElement();
    TiXmlElement* storage = root->FirstChildElement("Storage");
    int count = 0;
    // Stays true until a document has been passed on, so a first call that finds nothing leaves
    // the next one forced as well.
    const bool force = !statusSent;

    for (const auto& disk : disks) {
        if (!disk) continue;
        std::unique_ptr<TiXmlElement> element = disk->BuildAlarmXml(force);
        for (auto& entry : disk->attributes) {
            SmartAttribute& attribute = entry.second;
            if (!attribute.changed) continue;
            // Cleared on this visit, so a change is picked up once and not again in the next pass.
            attribute.changed = false;
            // A disk without an alarm element still needs a parent for its changed attributes.
            if (!element) {
                element = std::make_unique<TiXmlElement>("Disk");
                element->SetAttribute("Name", disk->Name);
            }
            if (std::unique_ptr<TiXmlElement> child = attribute.ToXml()) element->InsertEndChild(*child);
        }
        if (element) {
            storage->InsertEndChild(*element);
            ++count;
        }
    }
    for (const auto& controller : controllers) {
        if (!controller) continue;
        if (std::unique_ptr<TiXmlElement> element = controller->MakeAlarmElement(force)) {
            storage->InsertEndChild(*element);
            ++count;
        }
        for (const auto& unit : controller->units) {
            if (!unit || !IsReportedUnit(*unit)) continue;
            if (std::unique_ptr<TiXmlElement> element = unit->MakeAlarmElement(force)) {
                storage->InsertEndChild(*element);
                ++count;
            }
        }
    }
    if (chip) {
        TiXmlElement sensors("Sensors");
        sensors.SetAttribute("ID", static_cast<int>(kModuleId));
        chip->AppendSensorsXml(sensors, false);
        const bool alarmed = HasIntegerAlarm(sensors);
        // Readings without an alarm go out only on request. The request stays set until sensors
        // are added, so an empty reading does not use it up.
        if (sensors.FirstChildElement() && (alarmed || sensorRefreshRequested)) {
            root->InsertEndChild(sensors);
            ++count;
            sensorRefreshRequested = false;
        }
    }
    if (count > 0) {
        statusSent = true;
        SendXmlToHost(document, kCodeStatus);
    }
}

void CHalvex::ReadSensorsAndSendStatus() {
    ReadSensors();
    SendStatus();
}

// The disk scan and the unit refresh come first because their change count steers the rest: a
// quick pass with 0 changes skips RefreshSmart and SaveConfiguration, while a single change or a
// full pass runs both.
void CHalvex::StoragePass(bool full) {
    int changes = ScanDisks(full);
    for (const auto& controller : controllers) {
        if (!controller) continue;
        for (const auto& unit : controller->units) {
            if (unit) changes += unit->Refresh();
        }
    }
    if (full || changes != 0) RefreshSmart();
    if (toolMask & kToolSelfTest) {
        CheckSelfTestSchedule();
        UpdateSelfTests(full);
    }
    if (full || changes != 0) SaveConfiguration();
    for (const auto& disk : disks) {
        if (disk) disk->CheckThresholds();
    }
    SendStatus();
    DailySmartReport();
}

// Controllers are discovered before StoragePass because ScanDisks takes the RAID disks from their
// port maps. Without full only the tool detection runs; while mkfs runs the result is 0, whatever
// was detected.
int CHalvex::DetectToolsAndScan(bool full) {
    int result = DetectTools();
    if (IsMkfsRunning()) {
        HostLog(kLogInfo, "Skipping disk scan because mkfs is running on the system \n");
        return 0;
    }
    if (!full) return result;
    if (toolMask & kToolTwCli) {
        result += DiscoverTwControllers();
    } else if (toolMask & kToolStorcli) {
        result += DiscoverLsiControllers();
    }
    StoragePass(true);
    ReadSensorsAndSendStatus();
    UpdateSmartctlVersion();
    if (toolMask & kToolStorcli) {
        UpdateStorcliVersion();
    } else if (toolMask & kToolTwCli) {
        UpdateTwCliVersion();
    }
    if (toolMask & kToolSelfTest) UpdateSelfTestToolVersion();
    for (const auto& disk : disks) {
        // The limits by model are only a default: a disk that already has a threshold keeps what
        // it has.
        if (!disk || !disk->thresholds.empty()) continue;
        int32_t min = 0, max = 0;
        if (CSmartConfig::GetTemperatureLimits(disk->Model, min, max)) disk->SetThreshold(194, min, max, false);
    }
    return result;
}
