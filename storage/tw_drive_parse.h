// The drive details that "tw_cli /cN/pM show all" prints, turned into a
// plain record.  No state, no logging, no tools.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the drive's key lines say.  A field is set only when its line was
// found (a later line of the same key wins); the SMART dump that follows
// "Drive SMART Data:" is not read.
struct TwDriveDetails {
    std::optional<std::string> status;    // "Status = " (not "Identify Status")
    std::optional<std::string> model;
    std::optional<std::string> firmware;
    std::optional<std::string> serial;    // without leading and trailing white space
    std::optional<std::string> unit;      // the "Belongs to Unit" value as printed (u0, N/A)
    std::optional<int32_t> speed;         // rpm
    std::optional<int32_t> capacity;      // GB, integer part
    std::optional<double> linkSpeed;      // Gbit/s
};

TwDriveDetails ParseTwDriveDetails(const std::string& text);

// The unit path of a drive on the controller: empty for a value holding
// "N/A", else the controller name, "/" and the value (/c0/u0).
std::string TwDriveUnitPath(const std::string& controllerName, const std::string& unitValue);
