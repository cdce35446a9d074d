/*
 * Reads the text output of smartctl: the device scan, the identity section and the attribute
 * table. The text is split into lines, and lines that are not recognised are passed over rather
 * than treated as errors. Identity values are cut out at a fixed column, whereas attribute rows go
 * through a small scanf-like reader that moves one position along the line.
 * ParseSmartctlAttributes finds the table and hands each candidate line to
 * ParseSmartctlAttributeRow.
 */
#include "storage/smartctl_parse.h"

#include <cctype>
#include <limits>

#include "storage/strconv.h"

namespace {

// The value of an identity line: from its 19th character on.
std::string IdentityValue(const std::string& line) {
    // The label and its padding take 18 characters: "Device Model:" is 13 and five blanks follow.
    // A line with nothing after them gives an empty value.
    return line.size() > 18 ? line.substr(18) : std::string();
}

bool IsSpace(char c) {
    // isspace is undefined for negative arguments other than EOF, so the character is made
    // unsigned first.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The -1 for other characters is what ends the digit loop in Hex.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a line field by field the way scanf reads its conversions, with
// the difference that a number beyond its type's range fails to convert.
class FieldReader {
public:
    explicit FieldReader(const std::string& line) : text_(line) {}

    void SkipSpace() {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    }

    // A literal character after optional white space (a blank in the
    // format skips white space, then the character must follow).
    bool Literal(char c) {
        // Skips no white space itself; the caller does that where blanks are allowed. On a
        // mismatch the position stays put.
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // "%Ns" (width 0: unlimited), or "%*s" when `word` is null.
    bool Word(std::string* word, std::size_t width = 0) {
        SkipSpace();
        std::size_t start = pos_;
        // A word longer than the width is split, and its rest is left for the next read.
        while (pos_ < text_.size() && !IsSpace(text_[pos_]) && (width == 0 || pos_ - start < width))
            ++pos_;
        if (pos_ == start) return false;
        if (word) *word = text_.substr(start, pos_ - start);
        return true;
    }

    // "%Nd" into a signed 32-bit integer (width 0: unlimited; the sign
    // counts towards the width).
    bool SignedDecimal(int32_t& value, std::size_t width = 0) {
        SkipSpace();
        // With width 3 the text "1234" gives 123 and leaves "4"; "-123" gives -12.
        std::size_t limit = width == 0 ? text_.size() : std::min(text_.size(), pos_ + width);
        std::size_t p = pos_;
        bool negative = false;
        if (p < limit && (text_[p] == '+' || text_[p] == '-')) {
            negative = text_[p] == '-';
            ++p;
        }
        std::size_t digits = p;
        int64_t magnitude = 0;
        bool tooBig = false;
        while (p < limit && IsDigit(text_[p])) {
            if (!tooBig) {
                magnitude = magnitude * 10 + (text_[p] - '0');
                // Stops adding up long before 64 bits could overflow, while the loop still
                // consumes the remaining digits. Exactly 2^31 passes here because -2147483648 is
                // valid; the range check below rejects it without the minus.
                if (magnitude > int64_t{1} << 31) tooBig = true;
            }
            ++p;
        }
        // A sign without digits is no number, and the position stays before the sign.
        if (p == digits) return false;
        pos_ = p;
        int64_t signedValue = negative ? -magnitude : magnitude;
        if (tooBig || signedValue > std::numeric_limits<int32_t>::max() ||
            signedValue < std::numeric_limits<int32_t>::min())
            return false;
        value = static_cast<int32_t>(signedValue);
        return true;
    }

    // "%x" into an unsigned 32-bit integer; an optional "0x" may lead.
    bool Hex(uint32_t& value) {
        SkipSpace();
        std::size_t p = pos_;
        // The prefix is skipped only when a hex digit follows it; otherwise the "0" is read as the
        // number and the "x" stays.
        if (p + 2 < text_.size() && text_[p] == '0' && (text_[p + 1] == 'x' || text_[p + 1] == 'X') &&
            HexDigit(text_[p + 2]) >= 0)
            p += 2;
        std::size_t digits = p;
        uint64_t number = 0;
        bool tooBig = false;
        while (p < text_.size() && HexDigit(text_[p]) >= 0) {
            if (!tooBig) {
                number = number * 16 + static_cast<uint64_t>(HexDigit(text_[p]));
                if (number > std::numeric_limits<uint32_t>::max()) tooBig = true;
            }
            ++p;
        }
        if (p == digits) return false;
        pos_ = p;
        if (tooBig) return false;
        value = static_cast<uint32_t>(number);
        return true;
    }

    // "%llu" into an unsigned 64-bit integer (digits only).
    bool UnsignedDecimal64(uint64_t& value) {
        SkipSpace();
        std::size_t p = pos_;
        if (p < text_.size() && text_[p] == '+') ++p;
        std::size_t digits = p;
        uint64_t number = 0;
        bool tooBig = false;
        const uint64_t max = std::numeric_limits<uint64_t>::max();
        while (p < text_.size() && IsDigit(text_[p])) {
            auto digit = static_cast<uint64_t>(text_[p] - '0');
            if (!tooBig) {
                // Checked before the multiplication, because an unsigned overflow would wrap
                // silently to a small number.
                if (number > (max - digit) / 10)
                    tooBig = true;
                else
                    number = number * 10 + digit;
            }
            ++p;
        }
        if (p == digits) return false;
        pos_ = p;
        if (tooBig) return false;
        value = number;
        return true;
    }

private:
    // A reference, not a copy: the line must outlive the reader.
    const std::string& text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::vector<std::string> ParseSmartctlScan(const std::string& text) {
    std::vector<std::string> devices;
    for (const std::string& line : SplitLines(text)) {
        // Lines of fewer than two characters name no device.
        if (line.size() < 2) continue;
        // Keeps the text before the first blank, so "/dev/sda -d scsi" gives "/dev/sda"; without a
        // blank, find returns npos and the whole line is kept.
        devices.push_back(line.substr(0, line.find(' ')));
    }
    return devices;
}

// The two arguments are the starting values and survive when the text says nothing about SMART
// support. "Available" only replaces -1, while "Ambiguous", "Enabled" and "Disabled" overwrite
// what is there.
SmartctlIdentity ParseSmartctlIdentity(const std::string& text, int32_t smartAvailable,
                                       int32_t smartEnabled) {
    SmartctlIdentity identity;
    identity.smartAvailable = smartAvailable;
    identity.smartEnabled = smartEnabled;
    for (const std::string& line : SplitLines(text)) {
        // The first label that fits claims the line. When a label repeats, the last line wins,
        // except that Product lines are all collected.
        if (Contains(line, "Device Model")) {
            identity.model = IdentityValue(line);
        } else if (Contains(line, "Serial Number") || Contains(line, "Serial number")) {
            // SCSI disks print "Serial number": without it no SAS disk would be monitored.
            identity.serial = TrimWhiteSpace(IdentityValue(line));
        } else if (Contains(line, "Firmware Version")) {
            identity.firmware = IdentityValue(line);
        } else if (Contains(line, "Vendor")) {
            identity.vendor = IdentityValue(line);
        } else if (Contains(line, "Product")) {
            identity.products.push_back(IdentityValue(line));
        } else if (Contains(line, "SMART support is:")) {
            // Each test on its own: "Unavailable" holds none of these words.
            if (Contains(line, "Available") && identity.smartAvailable == -1)
                identity.smartAvailable = 1;
            if (Contains(line, "Ambiguous")) identity.smartAvailable = 0;
            if (Contains(line, "Enabled")) identity.smartEnabled = 1;
            if (Contains(line, "Disabled")) identity.smartEnabled = 0;
        }
    }
    return identity;
}

std::string IdentityProduct(const SmartctlIdentity& identity) {
    return identity.products.empty() ? std::string() : identity.products.back();
}

bool SmartctlConfirmsEnabled(const std::string& text) {
    for (const std::string& line : SplitLines(text)) {
        if (Contains(line, "SMART Enabled.")) return true;
    }
    return false;
}

// Reads into a local row and copies it out only at the end, so row is untouched on failure. "194
// Temperature_Celsius 0x0022 110 099 000 Old_age Always - 40" gives id 194, flags 0x22, value 110,
// worst 99, threshold "000" and raw 40. Text after the raw number is ignored.
bool ParseSmartctlAttributeRow(const std::string& line, SmartctlAttributeRow& row) {
    FieldReader reader(line);
    SmartctlAttributeRow read;
    bool scanned = reader.SignedDecimal(read.id, 3) && reader.Word(nullptr);
    if (scanned) {
        // Blanks may precede the "0", but the "x" must follow it directly. This makes the prefix
        // mandatory, which Hex alone would not.
        reader.SkipSpace();
        scanned = reader.Literal('0') && reader.Literal('x');
    }
    // The threshold is kept as text, so a column without a number does not reject the row. The
    // three skipped words are the columns between threshold and raw value.
    scanned = scanned && reader.Hex(read.flags) && reader.SignedDecimal(read.value) &&
              reader.SignedDecimal(read.worst) && reader.Word(&read.threshold, 7) &&
              reader.Word(nullptr) && reader.Word(nullptr) && reader.Word(nullptr) &&
              reader.UnsignedDecimal64(read.raw);
    if (!scanned) return false;
    // A row that reads well is still refused when one of these fields holds -1 or has all its bits
    // set.
    if (read.id == -1 || read.flags == 0xFFFFFFFFu || read.value == -1 || read.worst == -1 ||
        read.raw == std::numeric_limits<uint64_t>::max())
        return false;
    row = read;
    return true;
}

SmartctlAttributeTable ParseSmartctlAttributes(const std::string& text) {
    SmartctlAttributeTable table;
    for (const std::string& line : SplitLines(text)) {
        if (Contains(line, "ID#")) {
            table.headerSeen = true;
            continue;
        }
        // Both end markers are tested before headerSeen, so they count ahead of the table as well.
        // Rows read up to then stay in the result.
        if (Contains(line, "SMART Disabled")) {
            table.end = SmartctlTableEnd::Disabled;
            break;
        }
        if (Contains(line, "SMART support is: Unavailable")) {
            table.end = SmartctlTableEnd::Unavailable;
            break;
        }
        if (!table.headerSeen) continue;
        // Set even if the line is no valid row, which separates a header with nothing behind it
        // from one followed by unreadable lines.
        table.linesAfterHeader = true;
        SmartctlAttributeRow row;
        if (ParseSmartctlAttributeRow(line, row)) table.rows.push_back(row);
    }
    return table;
}
