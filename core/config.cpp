// The configuration file "zevuzoze.xml" and the configuration document.
#include <string>

#include <tinyxml.h>

#include "core/config_file.h"
#include "storage/controller.h"
#include "storage/disk.h"
#include "storage/merge.h"
#include "storage/raid_unit.h"
#include "storage/strconv.h"
#include "core/halvex.h"
#include "core/tool_mask.h"
#include "exec/command.h"
#include "hwmon/superio.h"
#include "plugin/host_channel.h"
#include "plugin/xml_util.h"

namespace {

const char* const kConfigFile = "zevuzoze.xml";
const char* const kLayoutFile = "wqsysteminfo.xml";
const char* const kHwmFile = "hwmconfig.xml";

const TiXmlElement* Child(const TiXmlElement* parent, const char* name) {
    return parent ? parent->FirstChildElement(name) : nullptr;
}

// The first Storage child of the document's first element.
TiXmlElement* StorageOf(TiXmlDocument& document) {
    TiXmlElement* root = document.RootElement();
    return root ? root->FirstChildElement("Storage") : nullptr;
}

void CopyThresholds(const CDisk& from, CDisk& to) {
    for (ThresholdRecord threshold : from.thresholds) {
        threshold.diskName = to.Name;
        to.AddThreshold(threshold);
    }
}

// One Disk element of the file: null when it lacks a Name or a serial.
std::shared_ptr<CDisk> ReadDiskRecord(const TiXmlElement& element) {
    const char* name = element.Attribute("Name");
    const char* serial = element.Attribute("SerialNumber");
    if (!name || !serial || !*serial) return nullptr;
    auto disk = std::make_shared<CDisk>(name);
    disk->SerialNumber = TrimWhiteSpace(serial);
    disk->matched = true;
    disk->source = kSourceConfigFile;
    if (const char* text = element.Attribute("OtherName")) disk->OtherName = text;
    if (const char* text = element.Attribute("Model")) disk->Model = text;
    if (const char* text = element.Attribute("ControllerName")) disk->ControllerName = text;
    if (const char* text = element.Attribute("UnitName")) disk->UnitName = text;
    int port = 0;
    if (ReadIntAttribute(&element, "RaidPort", port)) disk->port = port;
    for (const TiXmlElement* list = element.FirstChildElement("Thresholds"); list;
         list = list->NextSiblingElement("Thresholds")) {
        for (const TiXmlElement* item = list->FirstChildElement("Threshold"); item;
             item = item->NextSiblingElement("Threshold")) {
            ThresholdRecord threshold;
            threshold.diskName = disk->Name;
            if (ReadIntAttribute(item, "Id", threshold.Id) && ReadIntAttribute(item, "Min", threshold.Min) &&
                ReadIntAttribute(item, "Max", threshold.Max)) {
                disk->AddThreshold(threshold);
            }
        }
    }
    return disk;
}

}  // namespace

void CHalvex::LoadConfiguration() {
    TiXmlDocument document;
    if (!LoadDocument(document, kConfigFile)) {
        ReadSystemInfoLayout();
    } else {
        const TiXmlElement* root = document.RootElement();
        const TiXmlElement* storage = Child(root, "Storage");
        const TiXmlElement* watchdog = Child(Child(root, "Watchdogs"), "Watchdog");
        const TiXmlElement* sensors = Child(root, "Sensors");
        const TiXmlElement* autoHotspare = Child(storage, "AutoHotspare");

        if (storage) {
            int value = 0;
            if (ReadIntAttribute(storage, "RefreshIntervalSec", value) && value > 0) {
                // Keep the milliseconds within 32 bits.
                refreshIntervalMs = value > 2147483 ? 2147483000 : value * 1000;
            }
            if (const char* text = storage->Attribute("DailyLogTime")) DailyLogTime = text;
            if (ReadIntAttribute(storage, "SmartIntervalSec", value) && value > 0) {
                smartIntervalSec = value > 3600 ? value : 3600;
            }
            if (ReadIntAttribute(storage, "LogCommandline", value)) SetLogCommandline(value != 0);
            int rows = StorageRows;
            if (!ReadIntAttribute(storage, "StorageRows", rows)) {
                ReadSystemInfoLayout();
            } else {
                StorageRows = rows;
                int cols = StorageCols;
                bool colsRead = ReadIntAttribute(storage, "StorageCols", cols);
                if (colsRead) StorageCols = cols;
                if (!colsRead || StorageRows == -1 || StorageCols == -1) ReadSystemInfoLayout();
            }
        }
        if (watchdog) {
            int value = 0;
            if (ReadIntAttribute(watchdog, "Enabled", value)) watchdogEnabled = value != 0;
            if (ReadIntAttribute(watchdog, "Timeout", value)) {
                if (value < 10 || value > 255) {
                    HostLog(kLogInfo, "Watchdog timeout interval must be between 10 and 255 seconds. Using default value.");
                    value = 60;
                }
                if (value == 60) {
                    HostLog(kLogInfo, "Adjusting watchdog timeout from old to new default value.");
                    value = 40;
                }
                watchdogTimeout = value;
            }
        }
        if (sensors) {
            int value = 0;
            if (ReadIntAttribute(sensors, "Enabled", value)) sensorsEnabled = value != 0;
        }
        if (storage) {
            LoadDiskRecords(storage);
            int value = 0;
            if (ReadIntAttribute(storage, "SeenHotspare", value)) SeenHotspare = value != 0;
        }
        if (autoHotspare) {
            for (const TiXmlElement* slot = autoHotspare->FirstChildElement("Slot"); slot;
                 slot = slot->NextSiblingElement("Slot")) {
                int id = 0;
                if (ReadIntAttribute(slot, "ID", id)) autoSpareSlots.insert(id);
            }
        }
        if (storage) ReadSelfTestSchedules(storage->FirstChildElement("SelfTestSchedule"));
    }

    TiXmlDocument hwm;
    if (LoadDocument(hwm, kHwmFile)) LoadSmartConfig(hwm.RootElement());
}

bool CHalvex::ReadSelfTestSchedules(const TiXmlElement* first) {
    bool changed = false;
    for (const TiXmlElement* element = first; element;
         element = element->NextSiblingElement("SelfTestSchedule")) {
        int type = 0, days = 0, start = 0;
        if (!ReadIntAttribute(element, "SelfTest", type) || (type != 0 && type != 1)) continue;
        if (!ReadIntAttribute(element, "Days", days) || !ReadIntAttribute(element, "Start", start)) continue;
        auto it = selfTestSchedules.find(type);
        const uint8_t newDays = static_cast<uint8_t>(days & 0xFF);
        if (it == selfTestSchedules.end() || it->second.Days != newDays || it->second.Start != start) {
            changed = true;
        }
        selfTestSchedules[type] = SelfTestSchedule{newDays, start};
    }
    if (!selfTestSchedules.empty()) {
        SelfTestSchedule& shortTest = selfTestSchedules[0];
        SelfTestSchedule& longTest = selfTestSchedules[1];
        shortTest.Days = static_cast<uint8_t>(shortTest.Days & ~longTest.Days);
    }
    return changed;
}

void CHalvex::ReadSystemInfoLayout() {
    TiXmlDocument document;
    if (!LoadDocument(document, kLayoutFile)) return;
    const TiXmlElement* drives = Child(document.RootElement(), "Drives");
    int rows = 0, cols = 0;
    if (ReadIntAttribute(drives, "StorageRows", rows) && ReadIntAttribute(drives, "StorageCols", cols)) {
        StorageRows = rows;
        StorageCols = cols;
    }
}

void CHalvex::LoadDiskRecords(const TiXmlElement* storage) {
    std::vector<std::shared_ptr<CDisk>> list;
    std::set<std::string> serialsSeen;
    for (const TiXmlElement* element = storage->FirstChildElement("Disk"); element;
         element = element->NextSiblingElement("Disk")) {
        std::shared_ptr<CDisk> disk = ReadDiskRecord(*element);
        if (!disk) continue;
        // Records of the same disk share their thresholds.
        for (const auto& listed : list) {
            const bool sameDisk = (!disk->SerialNumber.empty() && disk->SerialNumber == listed->SerialNumber) ||
                                  (!disk->Name.empty() && disk->Name == listed->Name);
            if (!sameDisk) continue;
            if (!disk->thresholds.empty() && listed->thresholds.empty()) CopyThresholds(*disk, *listed);
            else if (disk->thresholds.empty() && !listed->thresholds.empty()) CopyThresholds(*listed, *disk);
        }
        const bool seen = !serialsSeen.insert(disk->SerialNumber).second;
        bool matchesListed = false;
        for (const auto& listed : list) {
            if (CDisk::Matches(*listed, *disk)) {
                matchesListed = true;
                break;
            }
        }
        if (!seen && !matchesListed) list.push_back(disk);
    }
    MergeDiskInventory(list, disks);
}

void CHalvex::BuildConfigDocument(int32_t id, TiXmlDocument& document) {
    AddDeclaration(document);
    TiXmlElement* root = AddElement(document, "Kivo");
    root->SetAttribute("Delta", 0);

    TiXmlElement* storage = AddElement(*root, "Storage");
    storage->SetAttribute("ID", id);
    storage->SetAttribute("RefreshIntervalSec", refreshIntervalMs / 1000);
    storage->SetAttribute("SmartIntervalSec", smartIntervalSec);
    storage->SetAttribute("DailyLogTime", DailyLogTime);
    storage->SetAttribute("LogCommandline", GetLogCommandline() ? 1 : 0);
    storage->SetAttribute("HasRaidConfig", 1);
    storage->SetAttribute("SeenHotspare", SeenHotspare ? 1 : 0);
    if (StorageRows != -1 && StorageCols != -1) {
        storage->SetAttribute("StorageRows", StorageRows);
        storage->SetAttribute("StorageCols", StorageCols);
    }
    storage->SetAttribute("SelfTestSupport", (toolMask & kToolSelfTest) ? 1 : 0);
    storage->SetAttribute("CannotDeleteThreshold", 1);
    if (!autoSpareSlots.empty()) {
        TiXmlElement* autoHotspare = AddElement(*storage, "AutoHotspare");
        for (int32_t slot : autoSpareSlots) AddElement(*autoHotspare, "Slot")->SetAttribute("ID", slot);
    }

    TiXmlElement* watchdogs = AddElement(*root, "Watchdogs");
    watchdogs->SetAttribute("ID", static_cast<int>(kModuleId));
    if (chip && chip->HasWatchdog()) {
        TiXmlElement* watchdog = AddElement(*watchdogs, "Watchdog");
        watchdog->SetAttribute("Source", chip->Description());
        watchdog->SetAttribute("Enabled", chipPresent && watchdogEnabled ? 1 : 0);
        watchdog->SetAttribute("Timeout", chipPresent ? watchdogTimeout : 0);
    }

    TiXmlElement* sensors = AddElement(*root, "Sensors");
    sensors->SetAttribute("ID", static_cast<int>(kModuleId));
    sensors->SetAttribute("Enabled", sensorsEnabled ? 1 : 0);
    sensors->SetAttribute("Status", !sensorsEnabled ? 2 : monitorInitialised ? 0 : 3);
    if (chip) {
        ReadSensors();
        chip->AppendSensorsXml(*sensors, true);
    }

    TiXmlElement* modules = AddElement(*root, "Modules");
    TiXmlElement* module = AddElement(*modules, "Module");
    module->SetAttribute("Name", kModuleName);
    module->SetAttribute("ID", static_cast<int>(kModuleId));
    module->SetAttribute("Version", ModuleVersionText());
    const std::pair<const char*, const std::string*> libraries[] = {
        {"smartctl", &smartctlVersion},
        {"storcli", &storcliVersion},
        {"tw_cli", &twCliVersion},
        {"zizavuduzo", &selfTestToolVersion},
    };
    for (const auto& library : libraries) {
        if (library.second->empty()) continue;
        TiXmlElement* element = AddElement(*module, "Library");
        element->SetAttribute("Name", library.first);
        element->SetAttribute("Filename", library.first);
        element->SetAttribute("Version", *library.second);
    }

    for (const auto& entry : selfTestSchedules) {
        TiXmlElement* schedule = AddElement(*storage, "SelfTestSchedule");
        schedule->SetAttribute("SelfTest", entry.first);
        schedule->SetAttribute("Start", entry.second.Start);
        schedule->SetAttribute("Days", entry.second.Days);
    }

    TiXmlElement* systemInfoElement = AddSystemInfoElement(*root);
    if (systemInfoElement) systemInfoElement->SetAttribute("ID", static_cast<int>(kModuleId));
}

void CHalvex::SaveConfiguration() {
    TiXmlDocument document;
    BuildConfigDocument(static_cast<int32_t>(kModuleId), document);
    AppendControllersToStorage(document);
    AppendDisksToStorage(document);
    std::string error;
    if (!SaveDocumentAtomically(document, kConfigFile, error)) {
        HostLog(kLogError, "Cannot save the configuration file: %s", error.c_str());
    }
    SendXmlToHost(document, kCodeConfig);
}

void CHalvex::AppendControllersToStorage(TiXmlDocument& document) {
    TiXmlElement* storage = StorageOf(document);
    if (!storage) return;
    for (const auto& controller : controllers) {
        if (!controller) continue;
        if (std::unique_ptr<TiXmlElement> element = controller->ToXml()) storage->InsertEndChild(*element);
        for (const auto& unit : controller->units) {
            if (!unit || unit->Type == "SINGLE" || unit->Type == "SPARE" || unit->missCount != 0) continue;
            if (std::unique_ptr<TiXmlElement> element = unit->ToXml()) storage->InsertEndChild(*element);
        }
    }
}

void CHalvex::AppendDisksToStorage(TiXmlDocument& document) {
    TiXmlElement* storage = StorageOf(document);
    if (!storage) return;
    for (const auto& disk : disks) {
        if (!disk || ignoredDevices.count(disk->Name)) continue;
        if (std::unique_ptr<TiXmlElement> element = disk->ToXml()) storage->InsertEndChild(*element);
    }
}

TiXmlElement* CHalvex::AddSystemInfoElement(TiXmlElement& root) {
    return systemInfo.ToXml(root);
}
