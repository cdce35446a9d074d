// Reading tw_cli's plain-text output: the line helpers every tw_cli reader
// shares, and one parser per output form (text to plain records).  Nothing
// here keeps state or logs; the objects take the records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/twcli_lines.h"

// The shared line helpers (SplitTwLines, TwKeyValue, TwFirstWord ...) are in
// storage/twcli_lines.h, so that the drive reader in storage/ can use them.

// ---- tw_cli show -----------------------------------------------------------

// The controller ids (c0, c1 ...) of the controller table, in order.
std::vector<std::string> ParseTwShow(const std::string& text);

// ---- tw_cli /cN show all ---------------------------------------------------

// One row of the port table: the number (port, phy or enclosure slot, -1 when
// no pattern gave one), the port word (p3, possibly empty) and the number in
// that word (-1 without one).
struct TwPortRow {
    int32_t number = -1;
    std::string word;
    int32_t portNumber = -1;
};

// What the controller's output holds; a key that does not occur stays unset.
struct TwControllerRecord {
    std::optional<std::string> DriverVersion;
    std::optional<std::string> Model;
    std::optional<std::string> FirmwareVersion;
    std::optional<std::string> SerialNumber;  // trimmed
    std::optional<int32_t> NumPhys;
    std::optional<int32_t> NumDrives;
    std::optional<int32_t> JBODExportPolicy;   // 1 on, 0 anything else
    std::optional<int32_t> DiskSpinupPolicy;
    std::optional<int32_t> SpinupStaggerTime;
    std::optional<int32_t> AutoCarvingPolicy;
    std::optional<int32_t> AutoCarvingSize;    // GB
    std::optional<int32_t> AutoRebuildPolicy;
    std::vector<std::string> unitWords;        // first word of each unit row
    bool sawPortTable = false;                 // the port map is replaced
    std::vector<TwPortRow> ports;              // rows after the last port heading
};

TwControllerRecord ParseTwControllerShowAll(const std::string& text);

// ---- tw_cli /cN/uM show all ------------------------------------------------

struct TwVolumeRow {
    std::string word;  // u0/v0
    int32_t size = 0;  // GB, integer part
};

// What a unit's output holds; `unitWord` (u0) picks the unit's own row.
struct TwUnitRecord {
    std::optional<std::string> Status;  // key line, then the unit's own row
    std::optional<std::string> RebuildLine;
    std::optional<std::string> VerifyLine;
    std::optional<std::string> InitLine;
    std::optional<int32_t> NumVolumes;
    std::optional<std::string> SerialNumber;  // trimmed
    std::optional<std::string> Type;          // from the unit's own row
    std::optional<int32_t> Size;              // GB, integer part
    int32_t Percent = -1;                     // running task's progress, -1 none
    std::vector<TwVolumeRow> volumes;
};

TwUnitRecord ParseTwUnitShowAll(const std::string& text, const std::string& unitWord);
