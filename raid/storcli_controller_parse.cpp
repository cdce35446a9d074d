#include "raid/storcli_controller_parse.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "storage/storcli_json.h"
#include "storage/strconv.h"
#include "storage/tool_versions.h"

bool ParseStorcliOverview(const std::string& text, std::vector<StorcliOverviewEntry>& entries) {
    std::vector<JsonValue> responses;
    if (!StorcliResponseData(text, responses)) return false;
    entries.clear();
    for (const JsonValue& response : responses) {
        JsonValue overview;
        if (!GetJsonArray(response, "System Overview", overview)) continue;
        for (const JsonValue& item : overview) {
            StorcliOverviewEntry entry;
            if (!GetJsonInt(item, "Ctl", entry.ctl) || entry.ctl == -1) continue;
            entry.ports = GetJsonOptInt(item, "Ports");
            entry.pds = GetJsonOptInt(item, "PDs");
            entry.vds = GetJsonOptInt(item, "VDs");
            entries.push_back(entry);
        }
    }
    return true;
}

bool ParseStorcliControllerShowAll(const std::string& text,
                                   std::vector<StorcliControllerSection>& sections) {
    static const CExtendedRegex vdPattern("[0-9]+/([0-9]+)");
    static const CExtendedRegex pdPattern("([0-9]+):([0-9]+)");

    std::vector<JsonValue> responses;
    if (!StorcliResponseData(text, responses)) return false;
    sections.clear();
    for (const JsonValue& response : responses) {
        StorcliControllerSection section;
        JsonValue object;
        if (GetJsonObject(response, "Basics", object)) {
            section.model = GetJsonOptString(object, "Model");
            section.serialNumber = GetJsonOptString(object, "Serial Number");
        }
        if (GetJsonObject(response, "Version", object)) {
            section.driverVersion = GetJsonOptString(object, "Driver Version");
            section.firmwareVersion = GetJsonOptString(object, "Firmware Version");
        }
        if (GetJsonObject(response, "Supported Adapter Operations", object))
            section.supportJbod = GetJsonOptString(object, "Support JBOD");
        if (GetJsonObject(response, "Policies", object))
            section.autoRebuild = GetJsonOptString(object, "Auto Rebuild");
        if (GetJsonObject(response, "Boot", object))
            section.spinupDelay = GetJsonOptInt(object, "Delay Among Spinup Groups (sec)");

        JsonValue list;
        std::vector<std::string> groups;
        if (GetJsonArray(response, "VD LIST", list)) {
            for (const JsonValue& entry : list) {
                std::string dgvd;
                if (GetJsonString(entry, "DG/VD", dgvd) && vdPattern.Match(dgvd, groups) && groups.size() > 1)
                    section.vdNumbers.push_back(groups[1]);
            }
        }
        if (GetJsonArray(response, "PD LIST", list)) {
            section.hasPdList = true;
            for (const JsonValue& entry : list) {
                std::string eidSlot;
                if (GetJsonString(entry, "EID:Slt", eidSlot) && pdPattern.Match(eidSlot, groups) &&
                    groups.size() > 2)
                    section.pdSlots.push_back({groups[1], groups[2]});
            }
        }
        sections.push_back(std::move(section));
    }
    return true;
}

bool ParseStorcliEnclosures(const std::string& text, std::vector<int32_t>& largestSlots) {
    std::vector<JsonValue> responses;
    if (!StorcliResponseData(text, responses)) return false;
    largestSlots.clear();
    for (const JsonValue& response : responses) {
        JsonValue properties;
        if (!GetJsonArray(response, "Properties", properties)) continue;
        int32_t largest = 0;
        for (const JsonValue& enclosure : properties) {
            int32_t drives = 0;
            if (!GetJsonInt(enclosure, "PD", drives) || drives <= 0) continue;
            int32_t slots = -1;
            GetJsonInt(enclosure, "Slots", slots);
            if (slots > largest) largest = slots;
        }
        largestSlots.push_back(largest);
    }
    return true;
}

bool ParseStorcliVdShowAll(const std::string& text, const std::string& path,
                           const std::string& vdNumber, std::vector<StorcliVdSection>& sections) {
    std::vector<JsonValue> responses;
    if (!StorcliResponseData(text, responses)) return false;
    sections.clear();
    const std::string propertiesKey = "VD" + vdNumber + " Properties";
    for (const JsonValue& response : responses) {
        StorcliVdSection section;
        JsonValue rows;
        if (GetJsonArray(response, path, rows)) {
            for (const JsonValue& entry : rows) {
                if (!entry.is_object()) continue;
                StorcliVdRow row;
                row.state = GetJsonOptString(entry, "State");
                row.type = GetJsonOptString(entry, "TYPE");
                row.size = GetJsonOptString(entry, "Size");
                section.rows.push_back(std::move(row));
            }
        }
        JsonValue properties;
        if (GetJsonObject(response, propertiesKey, properties))
            section.activeOperations = GetJsonOptString(properties, "Active Operations");
        sections.push_back(std::move(section));
    }
    return true;
}

bool ParseStorcliVdSizeGb(const std::string& text, int32_t& sizeGb) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    float number = 0.0f;
    char unit[4] = {};
    if (std::sscanf(upper.c_str(), "%f %3s", &number, unit) != 2) return false;

    double gb;  // the product in double: 1.818f * 1000 stays below 1818
    if (std::strstr(unit, "TB")) {
        gb = static_cast<double>(number) * 1000.0;
    } else if (std::strstr(unit, "GB")) {
        gb = static_cast<double>(number);
    } else {
        return false;
    }
    // Infinity, NaN and sizes past 32 bits have no integer to give.
    if (!(gb > -2147483649.0 && gb < 2147483648.0)) return false;
    sizeGb = static_cast<int32_t>(gb);
    return true;
}

bool ParseStorcliActiveOperation(const std::string& text, std::string& name, int32_t& percent) {
    static const CExtendedRegex pattern("([A-Za-z0-9 ]+)(\\(([0-9]+)%?\\))?");
    std::vector<std::string> groups;
    if (!pattern.Match(text, groups) || groups.size() < 4) return false;
    name = groups[1];
    percent = groups[3].empty() ? -1 : StrToLong(groups[3]);
    return true;
}
