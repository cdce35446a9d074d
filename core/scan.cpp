// Disk discovery and rescans, the SMART refresh and the per-model SMART
// rules of the main object.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>

#include "core/halvex.h"
#include "core/tool_mask.h"
#include "exec/command.h"
#include "plugin/host_channel.h"
#include "storage/controller.h"
#include "storage/disk.h"
#include "storage/merge.h"
#include "storage/smart_config.h"
#include "storage/smartctl_parse.h"
#include "storage/strconv.h"

namespace {

using DiskList = std::vector<std::shared_ptr<CDisk>>;

bool IsRaidKind(int32_t kind) {
    return kind == kKindTwCli || kind == kKindStorcli;
}

// Reports the disks that the merge missed; returns the changes.
int HandleMissingDisks(CHalvex& halvex) {
    int changes = 0;
    for (const auto& disk : halvex.disks) {
        if (!disk || disk->missCount <= 0) continue;
        const bool justGone = disk->missCount == 1;
        if (IsRaidKind(disk->kind)) {
            // A hot spare or a disk outside any unit goes without a word.
            if (!disk->UnitName.empty() && justGone) {
                HostLog(kLogWarning, "Plugin detected disk '%s' has been removed", disk->Name.c_str());
                ++changes;
                // The slot of a failed unit member waits for its replacement.
                halvex.autoSpareSlots.insert(disk->port);
            }
        } else if (justGone) {
            HostLog(kLogWarning, "Plugin detected disk '%s' has been removed", disk->Name.c_str());
            ++changes;
        }
        if (disk->kind != kKindTwCli) continue;
        // A missing tw_cli unit member stays while its unit is alarmed.
        for (const auto& controller : halvex.controllers) {
            if (!controller) continue;
            for (const auto& unit : controller->units) {
                if (!unit || unit->Name != disk->UnitName) continue;
                std::string status;
                if (!unit->GetStatusText(status)) {
                    HostLog(kLogWarning,
                            "Deleting missing RAID disk %s from xml because RAID unit is no longer "
                            "alarmed. unit status %s \n",
                            disk->Name.c_str(), status.c_str());
                    disk->markedForRemoval = true;
                }
            }
        }
    }
    return changes;
}

// The names of a folder's entries, "." and ".." included; empty when the
// folder cannot be opened.
std::vector<std::string> ReadFolder(const std::string& path) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(path.c_str()), closedir);
    if (!folder) return names;
    while (const dirent* entry = readdir(folder.get())) names.emplace_back(entry->d_name);
    return names;
}

// Bay slots from the slot links: a link named by the slot number points at
// the disk's device.
void AssignSlotsFromLinks(CHalvex& halvex) {
    struct Link {
        std::string path;
        std::string name;
        bool resolved = false;
        std::string target;
    };
    std::vector<Link> links;
    for (const std::string& name : ReadFolder(halvex.diskBySlotDir)) {
        Link link;
        link.path = halvex.diskBySlotDir + name;
        link.name = name;
        std::unique_ptr<char, void (*)(void*)> target(realpath(link.path.c_str(), nullptr), std::free);
        if (target) {
            link.resolved = true;
            link.target = target.get();
        }
        links.push_back(std::move(link));
    }
    for (const auto& disk : halvex.disks) {
        if (!disk) continue;
        for (const Link& link : links) {
            if (!link.resolved) {
                HostLog(kLogWarning, "Error resolving symlink %s \n", link.path.c_str());
                continue;
            }
            // The whole name: the slot of /dev/sda is not the slot of /dev/sdaa.
            if (disk->Name == link.target) disk->port = StrToLong(link.name, 10);
        }
    }
}

// Bay slots of disks without controller, from the system information.
void AssignSlotsFromSerials(CHalvex& halvex) {
    const std::map<std::string, int>& slots = halvex.systemInfo.SlotBySerial();
    for (const auto& disk : halvex.disks) {
        if (!disk || disk->port != -1) continue;
        auto slot = slots.find(disk->SerialNumber);
        if (slot != slots.end()) disk->port = slot->second;
    }
}

// The next healthy disk in a waiting slot becomes a hot spare, once this
// machine has shown that it uses hot spares; returns the changes.
int ConfigureAutomaticHotSpares(CHalvex& halvex) {
    if (!halvex.SeenHotspare) {
        bool seen = std::any_of(halvex.disks.begin(), halvex.disks.end(), [](const auto& disk) {
            return disk && IsRaidKind(disk->kind) && disk->Hotspare;
        });
        if (!seen) return 0;
        halvex.SeenHotspare = true;
    }
    int changes = 0;
    for (const auto& disk : halvex.disks) {
        if (!disk || halvex.autoSpareSlots.count(disk->port) == 0) continue;
        const bool usable =
            disk->IsStatusGood() || (disk->kind == kKindStorcli && Contains(disk->Status, "UBad"));
        if (!usable) continue;
        if (halvex.CountHotSpares() != 0) {
            halvex.autoSpareSlots.erase(disk->port);
            continue;
        }
        HostLog(kLogInfo, "Automatically configuring disk %s in slot %d as hot spare", disk->Name.c_str(),
                disk->port);
        disk->SetHotSpare(false);
        if (disk->configError == 0) {
            halvex.autoSpareSlots.erase(disk->port);
            ++changes;
        }
    }
    return changes;
}

}  // namespace

int CHalvex::ScanDisks(bool full) {
    DiskList scanList;
    if (toolMask & (kToolTwCli | kToolStorcli)) CollectRaidDisks(scanList);
    if (toolMask & kToolSmartctl) ScanSmartctlDevices(scanList, full);
    for (const auto& record : scanList) {
        record->missCount = 0;
        record->isNew = true;
    }

    std::map<std::string, std::string> unitBefore;
    for (const auto& disk : disks) {
        if (disk) unitBefore[disk->Name] = disk->UnitName;
    }
    int changes = MergeDiskInventory(scanList, disks);
    for (const auto& disk : disks) {
        if (!disk) continue;
        auto before = unitBefore.find(disk->Name);
        if (before != unitBefore.end() && before->second != disk->UnitName) ++changes;
    }

    // Tried at every scan until a SMART reading shows it enabled.
    for (const auto& disk : disks) {
        if (disk && disk->SmartAvailable != 0 && disk->SmartEnabled == 0) disk->EnableSmart();
    }
    for (const auto& disk : disks) {
        if (disk && disk->kind == kKindStorcli) disk->passThroughDevice = passThroughDevice;
    }

    changes += HandleMissingDisks(*this);
    AssignSlotsFromLinks(*this);
    if (controllers.empty()) AssignSlotsFromSerials(*this);
    if (full) MatchPartitionRecords();

    disks.erase(std::remove_if(disks.begin(), disks.end(),
                               [](const auto& disk) { return disk && disk->markedForRemoval; }),
                disks.end());

    changes += ConfigureAutomaticHotSpares(*this);
    return changes;
}

int CHalvex::CollectRaidDisks(std::vector<std::shared_ptr<CDisk>>& scanList) {
    DiskList found;
    for (const auto& controller : controllers) {
        if (!controller) continue;
        for (const auto& [port, path] : controller->portMap) {
            auto record = std::make_shared<CDisk>();
            record->source = kSourcePortMap;
            record->ControllerName = controller->Name;
            record->Name = path;
            record->OtherName = path;
            record->controller = controller.get();
            record->kind = controller->kind;
            record->port = port;

            int result = 1;
            if (toolMask & kToolTwCli) result = record->ReadTwDriveDetails();
            if ((toolMask & kToolStorcli) && result != 0) result = record->ReadStorcliDriveInfo();
            if (result == 0) found.push_back(record);
        }
    }
    return MergeDiskInventory(found, scanList);
}

int CHalvex::ScanSmartctlDevices(std::vector<std::shared_ptr<CDisk>>& scanList, bool full) {
    CCommand command;
    std::string output;
    if (command.Run(output, "smartctl", "--scan", nullptr) != 0) return 0;

    DiskList listed;
    const std::map<std::string, bool>& removable = systemInfo.RemovableByDevice();
    for (const std::string& name : ParseSmartctlScan(output)) {
        auto record = std::make_shared<CDisk>();
        record->source = kSourceSmartctl;
        record->Name = name;
        auto entry = removable.find(name);
        if (entry != removable.end() && entry->second) {
            HostLog(kLogInfo, "Not monitoring removable disk %s", name.c_str());
            ignoredDevices.insert(name);
        }
        if (ignoredDevices.count(name) == 0) listed.push_back(record);
    }

    DiskList kept;
    for (const auto& record : listed) {
        if (!full) {
            // A quick scan only looks at the devices it already knows.
            if (FindStorageElementByName(disks, record->Name) != disks.end()) kept.push_back(record);
            continue;
        }
        if (record->ReadIdentity() == 1) {
            ignoredDevices.insert(record->Name);
            // The first LSI or Intel controller device is the way through to
            // the storcli disks.
            if ((Contains(record->Vendor, "LSI") || Contains(record->Vendor, "Intel")) &&
                passThroughDevice.empty())
                passThroughDevice = record->Name;
            continue;
        }
        if (record->SmartAvailable != -1 && record->SmartAvailable != 0) {
            kept.push_back(record);
        } else {
            ignoredDevices.insert(record->Name);
        }
    }
    return MergeDiskInventory(kept, scanList);
}

void CHalvex::RefreshSmart() {
    for (const auto& disk : disks) {
        if (!disk) continue;
        if (disk->missCount > 0 || disk->SmartAvailable == 0) {
            disk->attributes.clear();
        } else if (toolMask & kToolSmartctl) {
            disk->ReadSmartAttributes();
        }
        // The next status document carries the disk's alarm time again.
        if (disk->CheckThresholds() > 0 && !disk->alarms.empty()) disk->alarmReported = false;
    }
}

void CHalvex::LoadSmartConfig(const TiXmlElement* root) {
    CSmartConfig::Load(root);
}
