#include "storage/tw_drive_parse.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "storage/smartctl_parse.h"
#include "storage/strconv.h"
#include "storage/twcli_lines.h"

namespace {

int32_t ToInt32(double value) {
    // NaN fails both comparisons and lands on -1 too.
    if (!(value >= std::numeric_limits<int32_t>::min() &&
          value <= std::numeric_limits<int32_t>::max()))
        return -1;
    return static_cast<int32_t>(value);
}

// "/c0/p0 Capacity = 465.76 GB (976773168 Blocks)": the integer part of the
// size in GB.  Drives of a terabyte and more are printed in TB (of 1024 GB);
// their size comes from the block count (512-byte blocks) when the line has
// one, else from the TB value.
bool ScanCapacity(const std::string& line, int32_t& capacity) {
    char path[64], value[64], unit[64], blocks[24];
    const int read = std::sscanf(line.c_str(), "%63s Capacity = %63s %63s (%23[0-9] Block", path,
                                 value, unit, blocks);
    if (read < 2)
        return false;
    if (read < 3 || std::strcmp(unit, "TB") != 0) {
        capacity = StrToLong(value);
        return true;
    }
    if (read == 4) {
        errno = 0;
        const unsigned long long count = std::strtoull(blocks, nullptr, 10);
        if (errno == ERANGE) {
            capacity = -1;
            return true;
        }
        capacity = ToInt32(static_cast<double>(count / (2ULL * 1024 * 1024)));
        return true;
    }
    const double tb = StrToDouble(value);
    capacity = tb < 0 ? -1 : ToInt32(std::floor(tb * 1024.0));
    return true;
}

// The second word of "<path> <key> = <word> ...", when both words are there.
bool ScanSecondWord(const std::string& line, const char* format, std::string& word) {
    char path[64], value[64];
    if (std::sscanf(line.c_str(), format, path, value) != 2)
        return false;
    word = value;
    return true;
}

}  // namespace

TwDriveDetails ParseTwDriveDetails(const std::string& text) {
    TwDriveDetails details;
    for (const std::string& line : SplitLines(text)) {
        if (line.size() <= 9 || line.compare(0, 3, "---") == 0)
            continue;
        // The SMART dump ends the key lines.
        if (Contains(line, "Drive SMART Data:"))
            break;

        std::string word;
        int32_t capacity = 0;
        if (Contains(line, "Status = ") && !Contains(line, "Identify Status")) {
            details.status = TwKeyValue(line);
        } else if (Contains(line, "Model = ")) {
            details.model = TwKeyValue(line);
        } else if (Contains(line, "Firmware Version = ")) {
            details.firmware = TwKeyValue(line);
        } else if (Contains(line, "Serial = ")) {
            details.serial = TrimWhiteSpace(TwKeyValue(line));
        } else if (Contains(line, "Belongs to Unit = ")) {
            details.unit = TwKeyValue(line);
        } else if (ScanSecondWord(line, "%63s Spindle Speed = %63s", word)) {
            details.speed = StrToLong(word);
        } else if (ScanCapacity(line, capacity)) {
            details.capacity = capacity;
        } else if (ScanSecondWord(line, "%63s Link Speed = %63s", word)) {
            details.linkSpeed = StrToDouble(word);
        }
    }
    return details;
}

std::string TwDriveUnitPath(const std::string& controllerName, const std::string& unitValue) {
    if (Contains(unitValue, "N/A"))
        return std::string();
    return controllerName + "/" + unitValue;
}
