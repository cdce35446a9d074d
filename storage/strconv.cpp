/*
 * Converts the number at the start of a text, trims and splits text, and reads the clock. The
 * std::string overloads hand c_str() to the pointer versions, so a NUL byte ends the number. Both
 * conversions clear errno to detect a range error and then put the caller's value back.
 */
#include "storage/strconv.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "exec/clock.h"

int32_t StrToLong(const char* text, int base) {
    if (text == nullptr)
        return 0;
    // long long is 64-bit on every target, so the 32-bit limits below decide
    // the range, not the width of long.
    const int savedErrno = errno;
    errno = 0;
    const long long value = std::strtoll(text, nullptr, base);
    const bool overflow = errno == ERANGE;
    errno = savedErrno;
    // "4294967295" fits long long but exceeds 2147483647, so it gives -1, the same result as the
    // text "-1".
    if (overflow || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return -1;
    return static_cast<int32_t>(value);
}

int32_t StrToLong(const std::string& text, int base) {
    return StrToLong(text.c_str(), base);
}

double StrToDouble(const char* text) {
    if (text == nullptr)
        return 0.0;
    const int savedErrno = errno;
    errno = 0;
    const double value = std::strtod(text, nullptr);
    // ERANGE also flags an underflow, whose tiny result is a real value.
    const bool overflow = errno == ERANGE && std::isinf(value);
    errno = savedErrno;
    // "1e999" sets ERANGE and gives -1.0; the text "inf" sets no ERANGE and comes back as
    // infinity.
    return overflow ? -1.0 : value;
}

double StrToDouble(const std::string& text) {
    return StrToDouble(text.c_str());
}

int32_t Now() {
    return static_cast<int32_t>(WallClockSeconds());
}

std::string TrimWhiteSpace(const std::string& text) {
    static const char kBlanks[] = " \t\n\v\f\r";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(kBlanks);
    // For "  ab \n" first is 2 and last is 3, so two characters are kept.
    return text.substr(first, last - first + 1);
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // "a\n\nb" gives "a", "" and "b". "a\n" gives only "a", because start then equals the size,
    // and empty text gives no lines.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
