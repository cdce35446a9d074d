// Host drive names, partitions and bay layout.
#include "core/halvex.h"

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <strings.h>

#include "core/tool_mask.h"
#include "exec/command.h"
#include "exec/oshelpers.h"
#include "storage/controller.h"
#include "storage/device_serial_parse.h"
#include "storage/disk.h"

namespace {

// A host drive on a RAID unit, found through the mount list.
struct HostDriveMount {
    bool Enabled = false;
    std::string Name;
    std::string UnitName;
    bool operator<(const HostDriveMount& other) const { return Name < other.Name; }
};

// An optionally signed run of digits; the empty text counts too.
bool IsNumberText(const std::string& text) {
    std::size_t i = 0;
    if (text.empty()) return true;
    if (text[0] == '+' || text[0] == '-') i = 1;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

bool IsDigits(const std::string& text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// The disk named `name` holds the device: the name occurs in it followed by
// nothing or a partition number only, so "/dev/sdb" holds "/dev/sdb1" but
// "/dev/sda" does not hold "/dev/sdab1".
bool DiskHoldsDevice(const std::string& name, const std::string& device) {
    if (name.empty()) return false;
    for (std::size_t at = device.find(name); at != std::string::npos; at = device.find(name, at + 1)) {
        if (IsDigits(device, at + name.size())) return true;
    }
    return false;
}

std::vector<std::string> SplitAtDash(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t dash = text.find('-'); dash != std::string::npos; dash = text.find('-', start)) {
        parts.push_back(text.substr(start, dash - start));
        start = dash + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

bool EqualsNoCase(const std::string& text, const char* word) {
    return strcasecmp(text.c_str(), word) == 0;
}

bool EndsWithNoCase(const std::string& text, const char* word) {
    const std::size_t length = std::strlen(word);
    return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, word) == 0;
}

// How a server-model word is compared with its part of the model text.
enum class Fit { Any, Equals, EndsWith };

struct BayLayout {
    Fit firstFit;
    const char* first;
    Fit lastFit;
    const char* last;
    int32_t rows;
    int32_t cols;
};

// Server models "<family>-...-<variant>" and their drive bays; the first
// row that fits wins.
constexpr BayLayout kBayLayouts[] = {
    {Fit::Any, "", Fit::Equals, "T2", 1, 2},
    {Fit::Equals, "RM", Fit::Equals, "2U", 2, 4},
    {Fit::Equals, "RM", Fit::Equals, "4U", 5, 4},
    {Fit::Equals, "RM", Fit::EndsWith, "L8", 1, 8},
    {Fit::Any, "", Fit::Equals, "S8", 2, 4},
    {Fit::Any, "", Fit::Equals, "S16", 4, 4},
    {Fit::Any, "", Fit::Equals, "S20", 5, 4},
};

bool Fits(Fit fit, const std::string& part, const char* word) {
    switch (fit) {
    case Fit::Any: return true;
    case Fit::Equals: return EqualsNoCase(part, word);
    case Fit::EndsWith: return EndsWithNoCase(part, word);
    }
    return false;
}

}  // namespace

void CHalvex::UpdateDrivePartitions() {
    systemInfo.Refresh();
    for (auto& disk : disks) {
        if (!disk) continue;
        // A tw_cli disk's partitions lie on its unit's device.
        std::string key = disk->SerialNumber;
        if (disk->kind == kKindTwCli) disk->GetUnitSerial(key);
        // Entries without a serial belong to no disk in particular.
        if (key.empty()) continue;
        for (const PartitionEntry& entry : systemInfo.PartitionEntries()) {
            if (!entry.mountPoint.empty() && !entry.systemDisk && entry.serial == key)
                disk->Drives.insert(entry.mountPoint);
        }
    }
}

std::string CHalvex::ResolveDeviceName(const std::string& devicePath) {
    std::string device = devicePath;
    if (device.size() < 8) return std::string();
    // "/dev/sdb1" -> "/dev/sdb"; "/dev/sdab1" is left as it is.
    if (IsNumberText(device.substr(8))) device.erase(8, 8);

    CCommand command;
    std::string output;
    std::string serial;
    bool read = false;
    if (toolMask & kToolUdisks) {
        if (command.Run(output, "udisks", "--show-info", device.c_str(), nullptr) == 0) {
            read = true;
            ParseUdisksSerial(output, serial);
        }
    }
    if (!read && (toolMask & kToolSdparm)) {
        output.clear();
        if (command.Run(output, "sdparm", "--quiet", "--page=sn", device.c_str(), nullptr) == 0)
            ParseSdparmSerial(output, serial);
    }
    if (serial.empty()) return std::string();

    for (const auto& controller : controllers) {
        if (!controller) continue;
        for (const auto& unit : controller->units) {
            if (unit && unit->SerialNumber.find(serial) != std::string::npos) return unit->Name;
        }
    }
    return std::string();
}

void CHalvex::MapDrivesToDisks() {
    std::map<std::string, std::string> mounts;
    if (!GetWritableMounts(mounts, filesystemsPath, mtabPath)) return;

    // Device -> the first of its mount points below the host's drive folder.
    std::map<std::string, std::string> recordingMounts;
    for (const auto& mount : mounts) {
        const std::string& key = mount.first;  // "<device>:<directory>/"
        const std::size_t colon = key.find(':');
        if (colon == std::string::npos) continue;
        const std::string device = key.substr(0, colon);
        // The directory is the rest of the key, colons and all.
        const std::string directory = key.substr(colon + 1);
        if (device.find("/dev/sd") == std::string::npos || directory.find("/mnt/kivo") == std::string::npos)
            continue;
        recordingMounts.emplace(device, directory);
    }

    std::set<HostDriveMount> unitMounts;
    for (const auto& [device, directory] : recordingMounts) {
        bool onDisk = false;
        for (auto& disk : disks) {
            if (disk && DiskHoldsDevice(disk->Name, device)) {
                disk->Drives.insert(directory);
                onDisk = true;
            }
        }
        if (onDisk) continue;

        // Not a disk of ours: perhaps a RAID unit's device.
        const std::string unitName = ResolveDeviceName(device);
        HostDrive wanted;
        wanted.Name = directory;
        auto drive = hostDrives.find(wanted);
        if (drive != hostDrives.end() && !unitName.empty())
            unitMounts.insert(HostDriveMount{drive->Enabled, drive->Name, unitName});
    }

    for (const HostDriveMount& mount : unitMounts) {
        for (auto& disk : disks) {
            if (disk && disk->UnitName == mount.UnitName) disk->Drives.insert(mount.Name);
        }
    }
}

void CHalvex::DecodeServerModel(const char* model) {
    if (model == nullptr) return;
    const std::vector<std::string> parts = SplitAtDash(model);
    if (parts.size() < 2) return;
    for (const BayLayout& layout : kBayLayouts) {
        if (Fits(layout.firstFit, parts.front(), layout.first) && Fits(layout.lastFit, parts.back(), layout.last)) {
            StorageRows = layout.rows;
            StorageCols = layout.cols;
            return;
        }
    }
}

void CHalvex::ReportPrepStatusOfDisks() {
    for (auto& disk : disks) SendDiskRecord(disk);
}
