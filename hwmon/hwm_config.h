// The motherboard and sensor part of "hwmconfig.xml": which chip inputs a
// board uses, with their labels, conversions and limits.
//
//   <HwmConfig>
//     <Motherboard Vendor="Intel" Name="DH55" Chip="40992">
//       <Sensor Label="CPU" Id="1000" Conversion="1.0" Max="1500" Min="800"/>
//     </Motherboard>
//   </HwmConfig>
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hwmon/sensor_record.h"

class TiXmlDocument;

constexpr const char* kHwmConfigFile = "hwmconfig.xml";

struct BoardSensors {
    bool matched = false;  // a Motherboard entry matched the board
    std::vector<SensorRecord> sensors;
};

// Byte-wise lower case.
std::string LowerCase(std::string text);

// The sensors of the first Motherboard child of the document's first element
// whose lower-cased Vendor and Name are contained in `boardVendor` and
// `boardModel` (already lower case; absent attributes match every board) and
// whose Chip (decimal) equals `deviceId`.  Entries without a usable Chip and
// sensors with a missing or malformed Id, Conversion, Max or Min are skipped.
BoardSensors FindBoardSensors(const TiXmlDocument& document, const std::string& boardVendor,
                              const std::string& boardModel, uint16_t deviceId);
