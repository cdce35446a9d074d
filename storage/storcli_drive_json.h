// The per-drive storcli documents ("<drive> show all J" and "<drive> show
// smart J") read into plain records.  No tools are run and no object is
// touched: the disk takes the records (raid/storcli_drive.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One row of the drive list "Drive <path>": each value only when present
// with the right JSON kind.
struct StorcliDriveRow {
    std::optional<int32_t> dg;
    std::optional<std::string> size;
    std::optional<int32_t> did;
    std::optional<std::string> state;
};

// The object "Drive <path> Device attributes".
struct StorcliDriveAttributes {
    std::optional<std::string> serial;    // "SN", as printed
    std::optional<std::string> model;     // "Model Number"
    std::optional<std::string> firmware;  // "Firmware Revision"
    std::optional<std::string> linkSpeed; // "Link Speed"
};

// The object "Drive <path> State".
struct StorcliDriveState {
    int32_t mediaErrors = -1;       // "Media Error Count", -1 when absent
    int32_t otherErrors = -1;       // "Other Error Count"
    int32_t predictiveFailures = -1;  // "Predictive Failure Count"
    std::optional<std::string> smartAlert;   // "S.M.A.R.T alert flagged by drive"
    std::optional<std::string> temperature;  // "Drive Temperature"
};

// What one element of "Controllers" (with a "Response Data" object) says
// about the drive.
struct StorcliDriveElement {
    std::vector<StorcliDriveRow> rows;
    bool hasDetails = false;  // "Drive <path> - Detailed Information" is there
    std::optional<StorcliDriveAttributes> attributes;
    std::optional<StorcliDriveState> state;
};

struct StorcliDriveDocument {
    // The text is JSON and its root holds a "Controllers" array.
    bool hasControllers = false;
    // One per element of "Controllers" that has a "Response Data" object, in
    // order.
    std::vector<StorcliDriveElement> elements;
};

// "<drive> show all J" for the drive path (/c0/e252/s3).
StorcliDriveDocument ParseStorcliDriveShowAll(const std::string& text, const std::string& drivePath);

struct StorcliSmartDocument {
    bool hasControllers = false;
    // The texts "Smart Data Info <path>", one per element that has it.
    std::vector<std::string> pages;
};

// "<drive> show smart J".
StorcliSmartDocument ParseStorcliDriveSmart(const std::string& text, const std::string& drivePath);

// One 12-byte attribute entry of the ATA SMART data page.
struct SmartPageEntry {
    int32_t id = 0;        // 0 for an empty entry
    int16_t flags = 0;     // little-endian status flags
    int32_t current = 0;   // normalised value
    uint32_t raw = 0;      // low four raw bytes, little-endian
};

constexpr std::size_t kSmartPageBytes = 512;
constexpr std::size_t kSmartPageEntries = 30;

// Splits the page text into hexadecimal byte tokens (white space and
// punctuation separate them) and decodes the 30 entries; false, and nothing
// decoded, unless exactly 512 bytes could be taken.  Tokens after the 512th
// are not read.
bool DecodeSmartPage(const std::string& text, std::vector<SmartPageEntry>& entries);

// A drive-list "Size" ("931.512 GB", "1.818 TB") in GB, truncated toward
// zero; false for another unit, a text that does not read as a number and a
// unit word, or a size that does not fit.
bool ParseStorcliSizeGb(const std::string& text, int32_t& gb);

// The first decimal number with a fraction in a "Link Speed" ("6.0Gb/s" ->
// 6.0); false when there is none.
bool ParseStorcliLinkSpeed(const std::string& text, double& gbits);

// The leading number of a "Drive Temperature" (" 30C (86.00 F)" -> 30);
// false without one.
bool ParseStorcliTemperature(const std::string& text, int32_t& celsius);

// The warning parts of a drive state, in order: "Media Error ", "Other Error
// ", "predictive failure ", "S.M.A.R.T Error "; empty when all is well.
std::string StorcliDriveErrorText(const StorcliDriveState& state);
