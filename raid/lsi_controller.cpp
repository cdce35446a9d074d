#include "raid/lsi_controller.h"

#include <vector>

#include "exec/command.h"
#include "plugin/host_channel.h"
#include "raid/lsi_unit.h"
#include "raid/storcli_controller_parse.h"
#include "storage/strconv.h"

namespace {

// "... show all J command execution failed" of the controllers: once in the
// life of the process.
bool showAllFailureLogged = false;

// Takes over one section of "storcli /cN show all J".
void ApplySection(CLsiController& controller, const StorcliControllerSection& section) {
    if (section.model) controller.Model = *section.model;
    if (section.serialNumber) controller.SerialNumber = TrimWhiteSpace(*section.serialNumber);
    if (section.driverVersion) controller.DriverVersion = *section.driverVersion;
    if (section.firmwareVersion) controller.FirmwareVersion = *section.firmwareVersion;
    if (section.supportJbod)
        controller.JBODExportPolicy = (*section.supportJbod == "No" || *section.supportJbod == "no") ? 0 : 1;
    if (section.autoRebuild)
        controller.AutoRebuildPolicy = (*section.autoRebuild == "On" || *section.autoRebuild == "on") ? 1 : 0;
    if (section.spinupDelay) {
        controller.SpinupStaggerTime = *section.spinupDelay;
        controller.DiskSpinupPolicy = 1;
    }

    for (const std::string& number : section.vdNumbers) {
        const std::string path = controller.Name + "/v" + number;
        auto known = FindStorageElementByName(controller.units, path);
        if (known != controller.units.end()) {
            (*known)->Refresh();
            continue;
        }
        auto unit = MakeLsiUnit(path);
        unit->ControllerName = controller.Name;
        unit->VdNumber = number;
        unit->SerialNumber = TrimWhiteSpace(path);
        unit->Refresh();
        controller.units.push_back(unit);
    }

    if (section.hasPdList) {
        controller.portMap.clear();
        for (const StorcliPdSlot& drive : section.pdSlots) {
            const int32_t slot = StrToLong(drive.slot);
            controller.portMap.emplace(slot, controller.Name + "/e" + drive.enclosure + "/s" + drive.slot);
        }
    }
}

}  // namespace

CLsiController::CLsiController(const std::string& name) : CController(name) {
    kind = kKindStorcli;
}

CLsiController::~CLsiController() = default;

int CLsiController::Refresh() {
    if (Name.empty()) return 0;

    CCommand command;
    std::string output;
    if (command.Run(output, "storcli", Name.c_str(), "show", "all", "J", nullptr) != 0) {
        if (!showAllFailureLogged) {
            showAllFailureLogged = true;
            HostLog(kLogError, "%s show all J command execution failed", Name.c_str());
        }
        return 0;
    }
    std::vector<StorcliControllerSection> sections;
    if (!ParseStorcliControllerShowAll(output, sections)) {
        HostLog(kLogInfo, "No controllers found");
        return 0;
    }

    // A unit found again is set back to 0 by its own refresh.
    for (const auto& unit : units) {
        if (unit) ++unit->missCount;
    }
    for (const StorcliControllerSection& section : sections) ApplySection(*this, section);

    return ReadEnclosures();
}

int CLsiController::ReadEnclosures() {
    const std::string enclosures = Name + "/eall";
    CCommand command;
    std::string output;
    if (command.Run(output, "storcli", enclosures.c_str(), "show", "J", nullptr) != 0) {
        HostLog(kLogWarning, "Error executing %s show J command ", enclosures.c_str());
        return 1;
    }
    std::vector<int32_t> largestSlots;
    if (!ParseStorcliEnclosures(output, largestSlots)) {
        HostLog(kLogInfo, "No controllers found");
        return 1;
    }
    for (int32_t slots : largestSlots) NumPhys = slots;
    return 0;
}

void CLsiController::ForgetOneTimeMessages() {
    showAllFailureLogged = false;
}

std::shared_ptr<CLsiController> MakeLsiController(const std::string& name) {
    return std::make_shared<CLsiController>(name);
}
