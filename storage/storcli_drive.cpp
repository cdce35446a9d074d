// The per-drive storcli queries of a disk behind a storcli controller: drive
// details, the SMART data page and the temperature.  The disk is addressed by
// its drive path (/c0/e252/s3), which is its Name.
#include "storage/storcli_drive.h"

#include <vector>

#include "exec/command.h"
#include "plugin/host_channel.h"
#include "storage/storcli_drive_json.h"
#include "storage/disk.h"
#include "storage/smart_config.h"
#include "storage/strconv.h"

namespace {

// Each failure message is logged once in the life of the process, whichever
// disk fails; one flag per message.
bool driveDetailsFailureLogged = false;
bool smartPageFailureLogged = false;
bool temperatureFailureLogged = false;

}  // namespace

void ResetStorcliDriveFailureFlags() {
    driveDetailsFailureLogged = false;
    smartPageFailureLogged = false;
    temperatureFailureLogged = false;
}

int CDisk::ReadStorcliDriveInfo() {
    CCommand command;
    std::string output;
    if (command.Run(output, "storcli", Name.c_str(), "show", "all", "J", nullptr) != 0) {
        if (!driveDetailsFailureLogged) {
            driveDetailsFailureLogged = true;
            HostLog(kLogError, "%s show all J command execution failed", Name.c_str());
        }
        // The scan keeps the record with the fields it set itself.
        return 0;
    }

    const StorcliDriveDocument document = ParseStorcliDriveShowAll(output, Name);
    if (!document.hasControllers) {
        HostLog(kLogInfo, "No controllers found");
        return 0;
    }

    for (const StorcliDriveElement& element : document.elements) {
        for (const StorcliDriveRow& row : element.rows) {
            if (row.dg) UnitName = ControllerName + "/v" + std::to_string(*row.dg);
            if (row.size) {
                int32_t gb = 0;
                if (ParseStorcliSizeGb(*row.size, gb)) Capacity = gb;
            }
            if (row.did) did = *row.did;
            if (row.state) {
                if (row.state->find("DHS") != std::string::npos || row.state->find("GHS") != std::string::npos)
                    Hotspare = true;
                Status = *row.state;
            }
        }

        if (element.attributes) {
            const StorcliDriveAttributes& attributes = *element.attributes;
            if (attributes.serial) SerialNumber = TrimWhiteSpace(*attributes.serial);
            if (attributes.model) Model = *attributes.model;
            if (attributes.firmware) FirmwareVersion = *attributes.firmware;
            if (attributes.linkSpeed) {
                double speed = 0.0;
                if (ParseStorcliLinkSpeed(*attributes.linkSpeed, speed)) LinkSpeed = speed;
            }
        }

        if (element.state) {
            if (element.state->smartAlert) SmartAvailable = 1;
            const std::string errors = StorcliDriveErrorText(*element.state);
            if (!errors.empty()) HostLog(kLogWarning, "%s %s", Name.c_str(), errors.c_str());
        }
    }
    return 0;
}

bool CDisk::ReadStorcliSmartData() {
    CCommand command;
    std::string output;
    if (command.Run(output, "storcli", Name.c_str(), "show", "smart", "J", nullptr) != 0) {
        if (!smartPageFailureLogged) {
            smartPageFailureLogged = true;
            HostLog(kLogInfo, "%s show smart J command execution failed", Name.c_str());
        }
        return false;
    }

    const StorcliSmartDocument document = ParseStorcliDriveSmart(output, Name);
    if (!document.hasControllers) {
        HostLog(kLogInfo, "No controllers found when executing show smart J command");
        return false;
    }

    bool decoded = false;
    for (const std::string& page : document.pages) {
        std::vector<SmartPageEntry> entries;
        if (!DecodeSmartPage(page, entries)) continue;
        for (const SmartPageEntry& entry : entries) {
            int32_t current = entry.current;
            // The rule sees the 32-bit raw value sign-extended to 64 bits.
            const uint64_t raw = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(entry.raw)));
            uint64_t field = 0;
            if (CSmartConfig::GetRawValue(Model, entry.id, raw, field))
                current = static_cast<int32_t>(static_cast<uint32_t>(field));
            int32_t threshold = 0;
            if (!CSmartConfig::GetThreshold(Model, entry.id, threshold)) threshold = 0;
            UpsertSmartAttribute(SmartAttribute(entry.id, entry.flags, current, 0, threshold, entry.raw));
        }
        decoded = true;
    }
    return decoded;
}

void CDisk::ReadStorcliTemperature() {
    CCommand command;
    std::string output;
    if (command.Run(output, "storcli", Name.c_str(), "show", "all", "J", nullptr) != 0) {
        if (!temperatureFailureLogged) {
            temperatureFailureLogged = true;
            HostLog(kLogError, "%s show all J command execution failed", Name.c_str());
        }
        return;
    }

    const StorcliDriveDocument document = ParseStorcliDriveShowAll(output, Name);
    if (!document.hasControllers) {
        HostLog(kLogInfo, "No controllers found");
        return;
    }

    for (const StorcliDriveElement& element : document.elements) {
        if (!element.state || !element.state->temperature) continue;
        int32_t celsius = 0;
        if (ParseStorcliTemperature(*element.state->temperature, celsius))
            UpsertSmartAttribute(SmartAttribute(194, 0, celsius, 0, 0, 0));
    }
}
