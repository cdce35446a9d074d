#include "hwmon/hwm_config.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <tinyxml.h>

#include "plugin/xml_util.h"

namespace {

// Parses like "%lf": leading white space, then a number; anything after it
// is ignored.  Infinities and NaN are not numbers here.
bool ReadDoubleAttribute(const TiXmlElement& element, const char* name, double& value) {
    const char* text = element.Attribute(name);
    if (!text) return false;
    char* end = nullptr;
    errno = 0;
    double parsed = std::strtod(text, &end);
    if (end == text || errno == ERANGE || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

std::string LowerAttribute(const TiXmlElement& element, const char* name) {
    const char* text = element.Attribute(name);
    return LowerCase(text ? text : "");
}

}  // namespace

std::string LowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

BoardSensors FindBoardSensors(const TiXmlDocument& document, const std::string& boardVendor,
                              const std::string& boardModel, uint16_t deviceId) {
    BoardSensors result;
    const TiXmlElement* first = document.RootElement();
    if (!first) return result;

    const TiXmlElement* board = first->FirstChildElement("Motherboard");
    for (; board; board = board->NextSiblingElement("Motherboard")) {
        int chip = 0;
        if (!ReadIntAttribute(board, "Chip", chip)) continue;
        if (boardVendor.find(LowerAttribute(*board, "Vendor")) == std::string::npos) continue;
        if (boardModel.find(LowerAttribute(*board, "Name")) == std::string::npos) continue;
        if (chip == deviceId) break;
    }
    if (!board) return result;
    result.matched = true;

    for (const TiXmlElement* sensor = board->FirstChildElement("Sensor"); sensor;
         sensor = sensor->NextSiblingElement("Sensor")) {
        SensorRecord record;
        if (!ReadIntAttribute(sensor, "Id", record.id) ||
            !ReadDoubleAttribute(*sensor, "Conversion", record.conversion) ||
            !ReadIntAttribute(sensor, "Max", record.max) || !ReadIntAttribute(sensor, "Min", record.min)) {
            continue;
        }
        record.kind = record.id / 1000;
        if (const char* label = sensor->Attribute("Label")) record.label = label;
        result.sensors.push_back(record);
    }
    return result;
}
