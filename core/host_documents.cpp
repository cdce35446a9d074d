// The documents the host sends: configuration updates (thresholds, hot-spare
// requests, self-test schedules, the host's drive list, the server model) and
// status updates (sensor refresh, self-test and preparation requests).
// Both arrive as text of a given length that need not end with a zero byte.
#include <cstdint>
#include <string>

#include <tinyxml.h>

#include "core/halvex.h"
#include "plugin/host_channel.h"
#include "plugin/xml_util.h"
#include "storage/disk.h"
#include "storage/strconv.h"

namespace {

constexpr int kHostDriveListId = 327680;
constexpr int kNoSelfTest = 5;
// Seconds of the wall clock that must pass between two sensor refreshes.
constexpr int64_t kSensorRefreshGapSec = 4;

// The first top-level element named "Kivo" of the parsed text, or null.
const TiXmlElement* ParseKivo(TiXmlDocument& document, const char* data, uint32_t length) {
    if (!ParseXml(document, data, length)) return nullptr;
    return document.FirstChildElement("Kivo");
}

}  // namespace

void CHalvex::HandleConfigUpdate(const char* data, uint32_t length) {
    TiXmlDocument document;
    const TiXmlElement* kivo = ParseKivo(document, data, length);
    if (!kivo) return;
    int delta = 0;
    if (!ReadIntAttribute(kivo, "Delta", delta)) return;

    for (const TiXmlElement* storage = kivo->FirstChildElement("Storage"); storage;
         storage = storage->NextSiblingElement("Storage")) {
        int id = 0;
        if (!ReadIntAttribute(storage, "ID", id)) break;
        if (id == static_cast<int>(kModuleId) && delta == 1) {
            ApplyHostConfiguration(storage);
        } else if (id == kHostDriveListId && delta == 0) {
            ReadHostDriveList(storage);
        }
    }

    if (delta == 0) {
        if (const TiXmlElement* servers = kivo->FirstChildElement("Servers")) ReadServerModel(servers);
    }
}

void CHalvex::ApplyHostConfiguration(const TiXmlElement* element) {
    if (!element) return;
    // The host always sends the complete set of user thresholds.
    for (const auto& disk : disks) {
        if (disk) disk->thresholds.clear();
    }

    bool changed = false;
    for (const TiXmlElement* diskElement = element->FirstChildElement("Disk"); diskElement;
         diskElement = diskElement->NextSiblingElement("Disk")) {
        const char* name = diskElement->Attribute("Name");
        if (!name) continue;
        for (const TiXmlElement* list = diskElement->FirstChildElement("Thresholds"); list;
             list = list->NextSiblingElement("Thresholds")) {
            for (const TiXmlElement* threshold = list->FirstChildElement("Threshold"); threshold;
                 threshold = threshold->NextSiblingElement("Threshold")) {
                int id = 0, min = 0, max = 0;
                if (!ReadIntAttribute(threshold, "Id", id) || !ReadIntAttribute(threshold, "Min", min) ||
                    !ReadIntAttribute(threshold, "Max", max))
                    continue;
                if (id == -1 || min == -1 || max == -1) continue;
                SetThresholdByName(name, id, min, max, false);
                changed = true;
            }
        }
        int hotspare = 0;
        if (ReadIntAttribute(diskElement, "Hotspare", hotspare)) {
            SetHotSpareByName(name, hotspare != 0);
            changed = true;
        }
    }

    const bool schedulesChanged = ReadSelfTestSchedules(element->FirstChildElement("SelfTestSchedule"));
    SaveConfiguration();
    if (changed || schedulesChanged) StoragePass(false);
}

void CHalvex::SetThresholdByName(const std::string& diskName, int32_t id, int32_t min, int32_t max,
                                 bool remove) {
    // An empty name would otherwise reach every disk that has no name yet.
    if (diskName.empty()) return;
    std::string serial;
    for (const auto& disk : disks) {
        if (disk && disk->Name == diskName) {
            serial = disk->SerialNumber;
            break;
        }
    }
    // Every record of the same physical disk gets the threshold.
    for (const auto& disk : disks) {
        if (!disk) continue;
        const bool concerned = disk->SerialNumber.empty() ? disk->Name == diskName
                                                          : disk->SerialNumber == serial;
        if (!concerned) continue;
        disk->SetThreshold(id, min, max, remove);
        disk->CheckThresholds();
    }
}

void CHalvex::ReadHostDriveList(const TiXmlElement* element) {
    if (!element) return;
    for (const TiXmlElement* drive = element->FirstChildElement("Drive"); drive;
         drive = drive->NextSiblingElement("Drive")) {
        int enabled = 0;
        const char* name = drive->Attribute("Name");
        if (!ReadIntAttribute(drive, "Enabled", enabled) || !name) continue;
        HostDrive record;
        record.Enabled = enabled == 1;
        record.Name = name;
        // A later entry of the same name replaces the earlier one.
        hostDrives.erase(record);
        hostDrives.insert(record);
    }
    MapDrivesToDisks();
    SaveConfiguration();
}

void CHalvex::ReadServerModel(const TiXmlElement* element) {
    if (!element) return;
    // A layout from the configuration file or the layout file wins.
    if (StorageRows != -1 && StorageCols != -1) return;
    if (const TiXmlElement* server = element->FirstChildElement("Server")) {
        DecodeServerModel(server->Attribute("Model"));
    }
    if (StorageRows != -1 && StorageCols != -1) SaveConfiguration();
}

void CHalvex::HandleStatusUpdate(const char* data, uint32_t length) {
    TiXmlDocument document;
    const TiXmlElement* kivo = ParseKivo(document, data, length);
    if (!kivo) return;

    bool requested = false;
    for (const TiXmlElement* sensors = kivo->FirstChildElement("Sensors"); sensors;
         sensors = sensors->NextSiblingElement("Sensors")) {
        int id = 0, refresh = 0;
        if (!ReadIntAttribute(sensors, "ID", id) || id != static_cast<int>(kModuleId)) continue;
        if (!ReadIntAttribute(sensors, "Refresh", refresh) || refresh == -1) continue;
        if (static_cast<int64_t>(Now()) - lastSensorRefresh > kSensorRefreshGapSec) {
            requested = requested || refresh == 1;
        }
    }
    if (requested) {
        lastSensorRefresh = Now();
        sensorRefreshRequested = true;
    }

    for (const TiXmlElement* storage = kivo->FirstChildElement("Storage"); storage;
         storage = storage->NextSiblingElement("Storage")) {
        int id = 0;
        if (!ReadIntAttribute(storage, "ID", id) || id != static_cast<int>(kModuleId)) continue;

        int selfTest = 0;
        if (ReadIntAttribute(storage, "SelfTest", selfTest)) {
            // A request for every disk; the disks' own requests are not read.
            if (selfTest != kNoSelfTest) StartSelfTest(selfTest, std::string());
            continue;
        }

        bool prepared = false;
        for (const TiXmlElement* disk = storage->FirstChildElement("Disk"); disk;
             disk = disk->NextSiblingElement("Disk")) {
            const char* name = disk->Attribute("Name");
            // An empty name would ask the self-test tool for every disk.
            if (!name || !*name) continue;
            int diskTest = 0, startPrep = 0;
            if (ReadIntAttribute(disk, "SelfTest", diskTest) && diskTest != kNoSelfTest) {
                StartSelfTest(diskTest, name);
            }
            if (ReadIntAttribute(disk, "StartPrep", startPrep) && startPrep != 0) {
                prepared = StartDrivePrep(name) || prepared;
            }
        }
        if (prepared) {
            UpdateDrivePartitions();
            SaveConfiguration();
        }
    }
}
