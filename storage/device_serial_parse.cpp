/*
 * Extracts a serial number from the text of two tools: udisks puts it behind a label on the same
 * line, sdparm on a line after a page header. Both parsers empty the result first, so a failed
 * parse leaves no earlier serial in it.
 */
#include "storage/device_serial_parse.h"

#include <sstream>

namespace {

const char kUdisksSerial[] = "serial:";
const char kSdparmSerialPage[] = "Unit serial number VPD page:";

std::string WithoutLeadingSpaces(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

bool ParseUdisksSerial(const std::string& output, std::string& serial) {
    serial.clear();
    const std::size_t start = output.find(kUdisksSerial);
    if (start == std::string::npos) return false;
    // sizeof counts the closing NUL, so 1 is taken off to land just behind the colon.
    const std::size_t from = start + sizeof(kUdisksSerial) - 1;
    const std::size_t end = output.find('\n', from);
    serial = WithoutLeadingSpaces(output.substr(from, end == std::string::npos ? std::string::npos : end - from));
    return true;
}

bool ParseSdparmSerial(const std::string& output, std::string& serial) {
    serial.clear();
    std::istringstream lines(output);
    std::string line;
    bool afterPage = false;
    while (std::getline(lines, line)) {
        if (line.find(kSdparmSerialPage) != std::string::npos) {
            afterPage = true;
        } else if (afterPage) {
            serial = WithoutLeadingSpaces(line);
            return true;
        }
    }
    return false;
}
