// The texts smartctl prints turned into plain records: the device list of
// "--scan", the identity lines of "-i", the confirmation of "-s on" and the
// attribute table of "-A".  No state, no logging, no tools.
#pragma once

#include "storage/strconv.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>


// Device names of "smartctl --scan": every line of at least 2 characters,
// up to its first blank (the whole line when it has none).
std::vector<std::string> ParseSmartctlScan(const std::string& text);

// What "smartctl -i" says about a device.  A field is set only when its line
// was found; its value is the line from the 19th character on.
struct SmartctlIdentity {
    std::optional<std::string> model;
    std::optional<std::string> serial;  // without leading and trailing white space
    std::optional<std::string> firmware;
    std::optional<std::string> vendor;
    std::vector<std::string> products;  // every "Product" line, in order
    int32_t smartAvailable = -1;        // after the "SMART support is:" lines
    int32_t smartEnabled = -1;
};

// Reads the identity lines; `smartAvailable` and `smartEnabled` are the
// disk's values before the reading (the "Available" line counts only while
// availability is still unknown).  Texts are compared case-sensitively.
SmartctlIdentity ParseSmartctlIdentity(const std::string& text, int32_t smartAvailable,
                                       int32_t smartEnabled);

// The last product text of the identity, empty without one.
std::string IdentityProduct(const SmartctlIdentity& identity);

// "smartctl -s on" confirmed it: a line holds "SMART Enabled.".
bool SmartctlConfirmsEnabled(const std::string& text);

// One row of the attribute table, as its columns read.
struct SmartctlAttributeRow {
    int32_t id = 0;
    uint32_t flags = 0;     // the FLAG column, hexadecimal after "0x"
    int32_t value = 0;
    int32_t worst = 0;
    std::string threshold;  // the THRESH column, at most 7 characters ("---" too)
    uint64_t raw = 0;       // first number of the RAW_VALUE column
};

// Scans a row in the columns of "%3d %*s 0x%x %d %d %7s %*s %*s %*s %llu".
// False when a field does not convert (a number out of its type's range does
// not convert either), or when id, flags, value or worst is -1 or the raw
// value is 2^64-1.
bool ParseSmartctlAttributeRow(const std::string& line, SmartctlAttributeRow& row);

// How the reading of an attribute table ended.
enum class SmartctlTableEnd {
    EndOfText,    // every line was read
    Disabled,     // a line holds "SMART Disabled"
    Unavailable,  // a line holds "SMART support is: Unavailable"
};

struct SmartctlAttributeTable {
    bool headerSeen = false;       // an "ID#" line was found
    bool linesAfterHeader = false; // a line after it was read (SMART is on)
    SmartctlTableEnd end = SmartctlTableEnd::EndOfText;
    std::vector<SmartctlAttributeRow> rows;  // the rows that scanned, in order
};

// Reads the output of "smartctl -A": rows count only after the "ID#" header;
// the "SMART Disabled" and "SMART support is: Unavailable" lines end the
// reading wherever they are.
SmartctlAttributeTable ParseSmartctlAttributes(const std::string& text);
