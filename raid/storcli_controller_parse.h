// Readers of the storcli documents about controllers and virtual drives:
// pure functions from the tool's JSON text to plain records.  Each returns
// false when the text is no JSON document or its root has no "Controllers"
// array; elements of another kind than expected are passed over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One controller of "storcli show J" ("System Overview" entry with an
// integer "Ctl" other than -1).
struct StorcliOverviewEntry {
    int32_t ctl = -1;
    std::optional<int32_t> ports;
    std::optional<int32_t> pds;
    std::optional<int32_t> vds;
};

bool ParseStorcliOverview(const std::string& text, std::vector<StorcliOverviewEntry>& entries);

// A drive of the "PD LIST": the two numbers of "EID:Slt" as storcli wrote them.
struct StorcliPdSlot {
    std::string enclosure;
    std::string slot;
};

// One "Controllers" element of "storcli /cN show all J" that has a
// "Response Data" object.  Values are as storcli gave them; a missing key
// (or one of another kind) stays empty.
struct StorcliControllerSection {
    std::optional<std::string> model;            // Basics / Model
    std::optional<std::string> serialNumber;     // Basics / Serial Number
    std::optional<std::string> driverVersion;    // Version / Driver Version
    std::optional<std::string> firmwareVersion;  // Version / Firmware Version
    std::optional<std::string> supportJbod;      // Supported Adapter Operations / Support JBOD
    std::optional<std::string> autoRebuild;      // Policies / Auto Rebuild
    std::optional<int32_t> spinupDelay;          // Boot / Delay Among Spinup Groups (sec)
    std::vector<std::string> vdNumbers;  // the VD of each "DG/VD" like 0/1, in order
    bool hasPdList = false;
    std::vector<StorcliPdSlot> pdSlots;  // each "EID:Slt" like 252:3, in order
};

bool ParseStorcliControllerShowAll(const std::string& text,
                                   std::vector<StorcliControllerSection>& sections);

// "storcli /cN/eall show J": for each "Controllers" element whose
// "Response Data" holds a "Properties" array, the largest "Slots" of the
// enclosures that hold drives ("PD" above 0; a missing "Slots" counts as
// -1), or 0 when none does.
bool ParseStorcliEnclosures(const std::string& text, std::vector<int32_t>& largestSlots);

// A row of the virtual drive's own array (under its path, /c0/v1).
struct StorcliVdRow {
    std::optional<std::string> state;
    std::optional<std::string> type;
    std::optional<std::string> size;
};

// One "Controllers" element of "storcli /cN/vM show all J" that has a
// "Response Data" object.
struct StorcliVdSection {
    std::vector<StorcliVdRow> rows;                // empty without the array
    std::optional<std::string> activeOperations;  // "VD<M> Properties" / "Active Operations"
};

bool ParseStorcliVdShowAll(const std::string& text, const std::string& path,
                           const std::string& vdNumber, std::vector<StorcliVdSection>& sections);

// A virtual drive's size ("1.818 TB", "557.861 GB", case does not matter) in whole
// GB, truncated; the number is read in single precision.  False (size left
// alone) for another unit, a text that does not read, or a size outside the
// signed 32-bit range.
bool ParseStorcliVdSizeGb(const std::string& text, int32_t& sizeGb);

// An "Active Operations" text ("None", "Rebuild (15%)"): the operation's name
// as written before any parenthesis and its progress, -1 when none is given
// or it does not fit in 32 bits.  False when the text holds no letter, digit
// or blank.
bool ParseStorcliActiveOperation(const std::string& text, std::string& name, int32_t& percent);
