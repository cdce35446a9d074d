// Which external tools are installed (the tool mask) and their versions.
#include <optional>
#include <string>

#include "core/halvex.h"
#include "core/tool_mask.h"
#include "exec/command.h"
#include "plugin/host_channel.h"
#include "storage/tool_versions.h"

namespace {

// Looks the tool up and sets or clears its bit; true when it was found.
bool Probe(uint32_t& mask, const char* tool, uint32_t bit) {
    if (!FindInPath(tool).empty()) {
        mask |= bit;
        return true;
    }
    mask &= ~bit;
    return false;
}

// The line for a tool whose bit changed between two detections.
struct ChangeLine {
    uint32_t bit;
    const char* format;
    const char* found;
    const char* missing;
};

constexpr ChangeLine kChangeLines[] = {
    {kToolSmartctl, "smartctl %s", "found. Enabling SMART feature", "not found. Disabling SMART feature"},
    {kToolTwCli, "3ware executable %s", "found. Enabling the feature", "not found. Disabling the feature"},
    {kToolStorcli, "storcli executable %s", "found. Enabling the feature", "not found. Disabling the feature"},
    {kToolUdisks, "udisks executable %s", "found.", "not found."},
    {kToolSdparm, "sdparm executable %s", "found.", "not found."},
};

// Change lines are logged when exactly one tool's bit changed, or when the
// bits of smartctl and of one RAID tool both appeared or both disappeared.
void LogMaskChange(uint32_t before, uint32_t after) {
    if (before == 0) return;
    const uint32_t changed = before ^ after;
    bool logged = false;
    switch (changed) {
    case kToolSmartctl:
    case kToolTwCli:
    case kToolStorcli:
    case kToolUdisks:
    case kToolSdparm:
        logged = true;
        break;
    case kToolSmartctl | kToolTwCli:
    case kToolSmartctl | kToolStorcli:
        logged = (after & changed) == changed || (after & changed) == 0;
        break;
    default:
        break;
    }
    if (!logged) return;
    for (const ChangeLine& line : kChangeLines) {
        if (changed & line.bit) HostLog(kLogWarning, line.format, (after & line.bit) ? line.found : line.missing);
    }
}

}  // namespace

int CHalvex::DetectTools() {
    const uint32_t before = toolMask;
    uint32_t mask = toolMask;
    const bool firstDetection = !toolsProbed;
    // udisks and sdparm matter only once the host has named recording drives.
    const int serialToolLevel = hostDrives.empty() ? kLogTrace : kLogWarning;

    if (!Probe(mask, "smartctl", kToolSmartctl) && firstDetection) {
        HostLog(kLogWarning, "smartctl not found. Disabling SMART feature");
    }
    // At most one RAID tool: storcli only without tw_cli.
    if (!Probe(mask, "tw_cli", kToolTwCli)) {
        if (firstDetection) HostLog(kLogWarning, "3Ware executable not found. Disabling the feature");
        if (!Probe(mask, "storcli", kToolStorcli) && firstDetection) {
            HostLog(kLogWarning, "storcli executable not found. Disabling the feature");
        }
    }
    // At most one serial-number tool: sdparm only without udisks.
    if (!Probe(mask, "udisks", kToolUdisks)) {
        if (firstDetection) HostLog(serialToolLevel, "udisks executable not found.");
        if (!Probe(mask, "sdparm", kToolSdparm) && firstDetection) {
            HostLog(serialToolLevel, "sdparm executable not found.");
        }
    }
    if (!Probe(mask, "zizavuduzo", kToolSelfTest) && firstDetection) {
        HostLog(kLogWarning, "zizavuduzo executable not found. Disabling the feature");
    }

    toolMask = mask;
    toolsProbed = true;
    LogMaskChange(before, mask);
    return (before != 0 && before != mask) ? 1 : 0;
}

namespace {

// Runs the tool with one argument; its output when it ended with status 0.
std::optional<std::string> RunVersionCommand(const char* tool, const char* argument) {
    CCommand command;
    std::string output;
    if (command.Run(output, tool, argument, nullptr) != 0) return std::nullopt;
    return output;
}

}  // namespace

bool CHalvex::GetTwCliVersion(std::string& out) {
    std::optional<std::string> output = RunVersionCommand("tw_cli", "help");
    if (!output) return false;
    std::optional<std::string> version = ParseTwCliVersion(*output);
    if (!version) return false;
    out = *version;
    return true;
}

void CHalvex::UpdateTwCliVersion() {
    GetTwCliVersion(twCliVersion);
}

bool CHalvex::GetStorcliVersion(std::string& out) {
    std::optional<std::string> output = RunVersionCommand("storcli", "-v");
    if (!output) return false;
    std::optional<std::string> version = ParseStorcliVersion(*output);
    if (!version) return false;
    out = *version;
    return true;
}

void CHalvex::UpdateStorcliVersion() {
    GetStorcliVersion(storcliVersion);
}

void CHalvex::UpdateSelfTestToolVersion() {
    std::optional<std::string> output = RunVersionCommand("zizavuduzo", "-v");
    if (!output) return;
    if (std::optional<std::string> version = ParseSelfTestToolVersion(*output)) selfTestToolVersion = *version;
}

void CHalvex::UpdateSmartctlVersion() {
    std::optional<std::string> output = RunVersionCommand("smartctl", "-V");
    if (!output) return;
    if (std::optional<std::string> version = ParseSmartctlVersion(*output)) smartctlVersion = *version;
}
