#include "storage/storcli_drive_json.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <boost/tokenizer.hpp>

#include "storage/storcli_json.h"
#include "storage/strconv.h"
#include "storage/tool_versions.h"

namespace {

StorcliDriveElement ReadDriveElement(const JsonValue& response, const std::string& drive) {
    StorcliDriveElement element;
    JsonValue rows;
    if (GetJsonArray(response, drive, rows)) {
        for (const JsonValue& row : rows) {
            if (!row.is_object()) continue;
            StorcliDriveRow values;
            values.dg = GetJsonOptInt(row, "DG");
            values.size = GetJsonOptString(row, "Size");
            values.did = GetJsonOptInt(row, "DID");
            values.state = GetJsonOptString(row, "State");
            element.rows.push_back(std::move(values));
        }
    }

    JsonValue details;
    if (!GetJsonObject(response, drive + " - Detailed Information", details)) return element;
    element.hasDetails = true;

    JsonValue attributes;
    if (GetJsonObject(details, drive + " Device attributes", attributes)) {
        StorcliDriveAttributes values;
        values.serial = GetJsonOptString(attributes, "SN");
        values.model = GetJsonOptString(attributes, "Model Number");
        values.firmware = GetJsonOptString(attributes, "Firmware Revision");
        values.linkSpeed = GetJsonOptString(attributes, "Link Speed");
        element.attributes = std::move(values);
    }

    JsonValue state;
    if (GetJsonObject(details, drive + " State", state)) {
        StorcliDriveState values;
        GetJsonInt(state, "Media Error Count", values.mediaErrors);
        GetJsonInt(state, "Other Error Count", values.otherErrors);
        GetJsonInt(state, "Predictive Failure Count", values.predictiveFailures);
        values.smartAlert = GetJsonOptString(state, "S.M.A.R.T alert flagged by drive");
        values.temperature = GetJsonOptString(state, "Drive Temperature");
        element.state = std::move(values);
    }
    return element;
}

// Every character that is white space or punctuation: the separators of the
// SMART page's byte tokens.
std::string PageSeparators() {
    std::string separators;
    for (int c = 1; c < 256; ++c) {
        if (std::isspace(c) || std::ispunct(c)) separators.push_back(static_cast<char>(c));
    }
    return separators;
}

}  // namespace

StorcliDriveDocument ParseStorcliDriveShowAll(const std::string& text, const std::string& drivePath) {
    StorcliDriveDocument document;
    std::vector<JsonValue> responses;
    if (!StorcliResponseData(text, responses)) return document;
    document.hasControllers = true;
    const std::string drive = "Drive " + drivePath;
    for (const JsonValue& response : responses) document.elements.push_back(ReadDriveElement(response, drive));
    return document;
}

StorcliSmartDocument ParseStorcliDriveSmart(const std::string& text, const std::string& drivePath) {
    StorcliSmartDocument document;
    std::vector<JsonValue> responses;
    if (!StorcliResponseData(text, responses)) return document;
    document.hasControllers = true;
    const std::string key = "Smart Data Info " + drivePath;
    for (const JsonValue& response : responses) {
        std::string page;
        if (GetJsonString(response, key, page)) document.pages.push_back(std::move(page));
    }
    return document;
}

bool DecodeSmartPage(const std::string& text, std::vector<SmartPageEntry>& entries) {
    const std::string separators = PageSeparators();
    const boost::char_separator<char> separator(separators.c_str());
    const boost::tokenizer<boost::char_separator<char>> tokens(text, separator);

    std::vector<uint8_t> bytes;
    bytes.reserve(kSmartPageBytes);
    for (auto token = tokens.begin(); token != tokens.end() && bytes.size() < kSmartPageBytes; ++token) {
        // An out-of-range token reads as -1 and so gives 0xFF.
        bytes.push_back(static_cast<uint8_t>(StrToLong(*token, 16) & 0xFF));
    }
    if (bytes.size() != kSmartPageBytes) return false;

    entries.clear();
    // Bytes 0 and 1 are the structure's revision; the entries follow.
    for (std::size_t i = 0; i < kSmartPageEntries; ++i) {
        const uint8_t* b = bytes.data() + 2 + 12 * i;
        SmartPageEntry entry;
        entry.id = b[0];
        entry.flags = static_cast<int16_t>(static_cast<uint16_t>(b[1] | (b[2] << 8)));
        entry.current = b[3];
        entry.raw = static_cast<uint32_t>(b[5]) | (static_cast<uint32_t>(b[6]) << 8) |
                    (static_cast<uint32_t>(b[7]) << 16) | (static_cast<uint32_t>(b[8]) << 24);
        entries.push_back(entry);
    }
    return true;
}

bool ParseStorcliSizeGb(const std::string& text, int32_t& gb) {
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    float number = 0.0f;
    char unit[4] = {};
    if (std::sscanf(upper.c_str(), "%f %3s", &number, unit) != 2) return false;

    // The number is single precision; the product is not rounded back to it.
    double value = 0.0;
    if (std::string(unit) == "TB")
        value = static_cast<double>(number) * 1000.0;
    else if (std::string(unit) == "GB")
        value = static_cast<double>(number);
    else
        return false;
    // Infinity, NaN and sizes past 32 bits are no size.
    const double truncated = std::trunc(value);
    if (!std::isfinite(truncated) || truncated < std::numeric_limits<int32_t>::min() ||
        truncated > std::numeric_limits<int32_t>::max())
        return false;
    gb = static_cast<int32_t>(truncated);
    return true;
}

bool ParseStorcliLinkSpeed(const std::string& text, double& gbits) {
    static const CExtendedRegex regex("([0-9]+\\.[0-9]+).*");
    std::vector<std::string> groups;
    if (!regex.Match(text, groups) || groups.size() < 2) return false;
    gbits = StrToDouble(groups[1]);
    return true;
}

bool ParseStorcliTemperature(const std::string& text, int32_t& celsius) {
    // As "%d" reads it: leading white space, an optional sign, digits.
    const char* start = text.c_str();
    char* end = nullptr;
    const int savedErrno = errno;
    errno = 0;
    const long long value = std::strtoll(start, &end, 10);
    const bool overflow = errno == ERANGE;
    errno = savedErrno;
    if (end == start || overflow || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return false;
    celsius = static_cast<int32_t>(value);
    return true;
}

std::string StorcliDriveErrorText(const StorcliDriveState& state) {
    std::string text;
    if (state.mediaErrors > 0) text += "Media Error ";
    if (state.otherErrors > 0) text += "Other Error ";
    if (state.predictiveFailures > 0) text += "predictive failure ";
    if (state.smartAlert && state.smartAlert->find("No") == std::string::npos) text += "S.M.A.R.T Error ";
    return text;
}
