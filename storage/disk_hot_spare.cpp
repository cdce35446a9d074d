// The hot-spare role of a RAID disk, set and removed with the controller's
// tool.  The outcome of the last request that was not refused is kept in
// configError (0 done, 1 adding failed, 2 removing failed); the Hotspare flag
// itself follows what the controller reports at the next scan.
#include <string>

#include "storage/strconv.h"
#include "exec/command.h"
#include "plugin/host_channel.h"
#include "storage/controller.h"
#include "storage/disk.h"

namespace {

constexpr int32_t kAddFailed = 1;
constexpr int32_t kRemoveFailed = 2;

// The disk's spare unit on its tw_cli controller, or null.  The names must be
// equal: deleting the disk's unit is only safe when that very unit is a spare
// unit, and /c0/u1 being a spare says nothing about /c0/u10.
const CRaidUnit* FindSpareUnit(const CDisk& disk) {
    if (disk.controller == nullptr || disk.UnitName.empty()) return nullptr;
    for (const auto& unit : disk.controller->units) {
        if (unit && unit->Name == disk.UnitName && Contains(unit->Type, "SPARE")) return unit.get();
    }
    return nullptr;
}

}  // namespace

void CDisk::SetUnconfiguredGood() {
    if (kind != kKindStorcli) return;
    HostLog(kLogInfo, "Setting disk %s to unconfigured good", Name.c_str());
    CCommand command;
    std::string output;
    // The add that follows tells whether the disk became usable.
    command.Run(output, "storcli", Name.c_str(), "set", "good", "force", nullptr);
}

void CDisk::SetHotSpare(bool remove) {
    if (!remove && Hotspare) {
        HostLog(kLogInfo, "Disk %s is already configured as hotspare", Name.c_str());
        return;
    }
    if (!remove && !UnitName.empty()) {
        HostLog(kLogInfo, "Cannot add RAID disk %s because it is in unit %s", Name.c_str(), UnitName.c_str());
        return;
    }
    if (remove && !Hotspare) {
        HostLog(kLogInfo, "Disk %s not configured as hotspare", Name.c_str());
        return;
    }

    CCommand command;
    std::string output;
    int result = 0;  // no command counts as success
    if (!remove) {
        if (kind == kKindTwCli) {
            if (controller == nullptr) {
                result = -1;  // no controller to add the spare to
            } else {
                const std::string disk = "disk=" + std::to_string(port);
                result = command.Run(output, "tw_cli", controller->Name.c_str(), "add", "type=spare",
                                     disk.c_str(), nullptr);
            }
        } else if (kind == kKindStorcli) {
            if (Contains(Status, "UBad")) SetUnconfiguredGood();
            result = command.Run(output, "storcli", Name.c_str(), "add", "hotsparedrive", nullptr);
        }
        if (result == 0) {
            configError = 0;
            HostLog(kLogInfo, "Disk %s configured as hot spare", Name.c_str());
        } else {
            HostLog(kLogError, "Error setting disk %s as hot spare: %s", Name.c_str(), output.c_str());
            configError = kAddFailed;
        }
        return;
    }

    if (kind == kKindTwCli) {
        if (FindSpareUnit(*this) != nullptr)
            result = command.Run(output, "tw_cli", UnitName.c_str(), "del", "quiet", nullptr);
    } else if (kind == kKindStorcli) {
        result = command.Run(output, "storcli", Name.c_str(), "delete", "hotsparedrive", nullptr);
    }
    if (result == 0) {
        configError = 0;
        HostLog(kLogInfo, "hot spare disk %s removed successfully", Name.c_str());
    } else {
        configError = kRemoveFailed;
        HostLog(kLogError, "error removing hot spare on disk %s: %s", Name.c_str(), output.c_str());
    }
}
