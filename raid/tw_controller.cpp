#include "raid/tw_controller.h"

#include "exec/command.h"
#include "plugin/host_channel.h"
#include "raid/tw_unit.h"
#include "raid/twcli_text.h"

namespace {

// Set after the first failed controller query of the process; never reset.
bool controllerQueryFailureLogged = false;

template <class T>
void Take(const std::optional<T>& value, T& field) {
    if (value)
        field = *value;
}

// A task line that differs is taken over and logged.
void TakeTaskLine(const std::string& fresh, std::string& line) {
    if (fresh == line)
        return;
    line = fresh;
    HostLog(kLogInfo, "%s", line.c_str());
}

// The listed unit takes over the values of the unit just read; returns the
// number of counted changes (size, volume count, type).
int TakeOverUnit(CRaidUnit& listed, const CRaidUnit& fresh) {
    int changes = 0;
    listed.missCount = 0;
    if (listed.Size != fresh.Size) {
        listed.Size = fresh.Size;
        ++changes;
    }
    if (listed.NumVolumes != fresh.NumVolumes) {
        listed.NumVolumes = fresh.NumVolumes;
        ++changes;
    }
    if (listed.Type != fresh.Type) {
        listed.Type = fresh.Type;
        ++changes;
    }
    listed.Status = fresh.Status;
    TakeTaskLine(fresh.RebuildLine, listed.RebuildLine);
    TakeTaskLine(fresh.VerifyLine, listed.VerifyLine);
    TakeTaskLine(fresh.InitLine, listed.InitLine);
    listed.Percent = fresh.Percent;
    return changes;
}

bool HasPath(const std::map<int32_t, std::string>& portMap, const std::string& path) {
    for (const auto& entry : portMap) {
        if (entry.second == path)
            return true;
    }
    return false;
}

}  // namespace

CTwController::CTwController(const std::string& name) : CController(name) {
    kind = kKindTwCli;
}

CTwController::~CTwController() = default;

int CTwController::Refresh() {
    if (Name.empty())
        return 0;
    std::string output;
    CCommand command;
    if (command.Run(output, "tw_cli", Name.c_str(), "show", "all", nullptr) != 0) {
        if (!controllerQueryFailureLogged) {
            controllerQueryFailureLogged = true;
            HostLog(kLogError, "'%s show all' Command execution failed", Name.c_str());
        }
        return 0;
    }

    int changes = 0;
    for (const auto& unit : units) {
        if (unit)
            ++unit->missCount;
    }

    const TwControllerRecord record = ParseTwControllerShowAll(output);
    Take(record.DriverVersion, DriverVersion);
    Take(record.Model, Model);
    Take(record.FirmwareVersion, FirmwareVersion);
    Take(record.SerialNumber, SerialNumber);
    Take(record.NumPhys, NumPhys);
    Take(record.NumDrives, NumDrives);
    Take(record.JBODExportPolicy, JBODExportPolicy);
    Take(record.DiskSpinupPolicy, DiskSpinupPolicy);
    Take(record.SpinupStaggerTime, SpinupStaggerTime);
    Take(record.AutoCarvingPolicy, AutoCarvingPolicy);
    Take(record.AutoCarvingSize, AutoCarvingSize);
    Take(record.AutoRebuildPolicy, AutoRebuildPolicy);

    for (const std::string& word : record.unitWords) {
        auto fresh = MakeTwUnit(Name + "/" + word);
        fresh->ControllerName = Name;
        fresh->Refresh();
        bool paired = false;
        for (const auto& unit : units) {
            if (unit && CRaidUnit::IsSameUnit(*unit, *fresh)) {
                changes += TakeOverUnit(*unit, *fresh);
                paired = true;
                break;
            }
        }
        // A new unit counts through the recount of the present units below.
        if (!paired)
            units.push_back(fresh);
    }

    if (record.sawPortTable) {
        portMap.clear();
        for (const TwPortRow& row : record.ports) {
            const std::string path = Name + "/" + row.word;
            // Slot numbers repeat across enclosures (e0/slt3, e1/slt3): a
            // drive whose slot is taken goes in under its port number rather
            // than being left out of the scan.
            if (!portMap.emplace(row.number, path).second && row.portNumber >= 0 &&
                !HasPath(portMap, path))
                portMap.emplace(row.portNumber, path);
        }
    }

    const int seen = CountSeenUnits();
    if (NumUnits != seen) {
        for (const auto& unit : units) {
            if (unit && unit->missCount > 0)
                unit->Status.clear();
        }
        NumUnits = seen;
        ++changes;
    }
    return changes;
}

std::shared_ptr<CTwController> MakeTwController(const std::string& name) {
    return std::make_shared<CTwController>(name);
}
