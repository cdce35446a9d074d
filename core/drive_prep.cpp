// Drive preparation of the main object: tying disks to the partition entries
// of the system information and the host's preparation requests.
#include "core/halvex.h"

#include "storage/disk.h"

void CHalvex::MatchPartitionRecords() {
    for (const auto& disk : disks) {
        if (!disk) continue;
        std::string unitSerial;
        disk->GetUnitSerial(unitSerial);
        for (const PartitionEntry& entry : systemInfo.PartitionEntries()) {
            if (entry.serial.empty()) continue;
            if (entry.serial == disk->SerialNumber || entry.serial == unitSerial)
                disk->SetPartitionInfo(entry);
        }
    }
}

bool CHalvex::StartDrivePrep(const char* diskName) {
    if (diskName == nullptr) return false;
    auto it = FindStorageElementByName(disks, diskName);
    if (it == disks.end()) return false;
    return (*it)->RunDrivePrep();
}
