#include "raid/lsi_unit.h"

#include <cstdint>
#include <vector>

#include "exec/command.h"
#include "plugin/host_channel.h"
#include "raid/storcli_controller_parse.h"
#include "storage/strconv.h"

namespace {

// "... show all J command execution failed" of the virtual drives: once in
// the life of the process, apart from the controllers' message.
bool showAllFailureLogged = false;

}  // namespace

CLsiUnit::CLsiUnit(const std::string& path) : CRaidUnit(path) {}

CLsiUnit::~CLsiUnit() = default;

int CLsiUnit::Refresh() {
    CCommand command;
    std::string output;
    if (command.Run(output, "storcli", Name.c_str(), "show", "all", "J", nullptr) != 0) {
        if (!showAllFailureLogged) {
            showAllFailureLogged = true;
            HostLog(kLogError, "%s show all J command execution failed", Name.c_str());
        }
        return 0;
    }
    std::vector<StorcliVdSection> sections;
    if (!ParseStorcliVdShowAll(output, Name, VdNumber, sections)) {
        HostLog(kLogInfo, "No controllers found");
        return 0;
    }

    missCount = 0;
    for (const StorcliVdSection& section : sections) {
        SerialNumber = TrimWhiteSpace(Name);
        for (const StorcliVdRow& row : section.rows) {
            if (row.state) State = *row.state;
            if (row.type) Type = *row.type;
            if (row.size) ParseStorcliVdSizeGb(*row.size, Size);
        }
        if (section.activeOperations) ParseStorcliActiveOperation(*section.activeOperations, Status, Percent);
    }
    return 0;
}

bool CLsiUnit::GetStatusText(std::string& text) {
    std::string status = State;
    if (Status.find("None") == std::string::npos) status += "," + Status;
    if (static_cast<uint32_t>(Percent) <= 100) status += " (" + std::to_string(Percent) + "% Complete)";
    text = status;
    return State.find("Optl") == std::string::npos;
}

void CLsiUnit::ForgetOneTimeMessages() {
    showAllFailureLogged = false;
}

std::shared_ptr<CLsiUnit> MakeLsiUnit(const std::string& path) {
    return std::make_shared<CLsiUnit>(path);
}
