// The drive details of a tw_cli controller port: state, identity, size,
// speeds and unit membership.
#include <string>

#include "exec/command.h"
#include "plugin/host_channel.h"
#include "storage/controller.h"
#include "storage/disk.h"
#include "storage/tw_drive_parse.h"

namespace {

// Set by the first failed drive query of any tw_cli drive; later failures
// are not logged for the life of the process.
bool twDriveFailureLogged = false;

}  // namespace

int CDisk::ReadTwDriveDetails() {
    if (OtherName.empty())
        return 1;

    CCommand command;
    std::string output;
    if (command.Run(output, "tw_cli", OtherName.c_str(), "show", "all", nullptr) != 0) {
        if (!twDriveFailureLogged) {
            twDriveFailureLogged = true;
            HostLog(kLogError, "'%s show all' failed", OtherName.c_str());
            HostLog(kLogError, "Command Output: %s", output.c_str());
        }
        return 1;
    }

    const TwDriveDetails details = ParseTwDriveDetails(output);
    if (details.status) Status = *details.status;
    if (details.model) Model = *details.model;
    if (details.firmware) FirmwareVersion = *details.firmware;
    if (details.serial) SerialNumber = *details.serial;
    if (details.unit) UnitName = TwDriveUnitPath(ControllerName, *details.unit);
    if (details.speed) Speed = *details.speed;
    if (details.capacity) Capacity = *details.capacity;
    if (details.linkSpeed) LinkSpeed = *details.linkSpeed;

    // A member of a SPARE unit is a hot spare.  The names must be equal: the
    // drive of /c0/u10 is no member of /c0/u1.
    if (controller != nullptr && !UnitName.empty()) {
        for (const auto& unit : controller->units) {
            if (unit && unit->Name == UnitName && unit->Type.find("SPARE") != std::string::npos)
                Hotspare = true;
        }
    }
    return 0;
}
