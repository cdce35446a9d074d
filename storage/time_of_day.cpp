#include "storage/time_of_day.h"

#include <cctype>
#include <strings.h>

namespace {

// One or two digits at pos; false without a digit.
bool ReadNumber(const std::string& text, size_t& pos, int& value) {
    int digits = 0;
    value = 0;
    while (pos < text.size() && digits < 2 && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits > 0;
}

bool StartsWithNoCase(const std::string& text, size_t pos, const char* word) {
    const size_t length = std::char_traits<char>::length(word);
    return text.size() - pos >= length && strncasecmp(text.c_str() + pos, word, length) == 0;
}

// Matches one form at the start of the text.  In the form 'I' is a 12-hour
// hour, 'H' a 24-hour hour, 'M' minutes, 'S' seconds, 'p' "AM" or "PM", a
// blank any run of white space; other characters match themselves.
bool MatchForm(const std::string& text, const char* form, TimeOfDay& out) {
    size_t pos = 0;
    int hour = 0, minute = 0, second = 0;
    bool twelveHour = false, pm = false;
    for (const char* f = form; *f; ++f) {
        int value = 0;
        switch (*f) {
        case 'I':
            if (!ReadNumber(text, pos, value) || value < 1 || value > 12) return false;
            hour = value;
            twelveHour = true;
            break;
        case 'H':
            if (!ReadNumber(text, pos, value) || value > 23) return false;
            hour = value;
            break;
        case 'M':
            if (!ReadNumber(text, pos, value) || value > 59) return false;
            minute = value;
            break;
        case 'S':
            if (!ReadNumber(text, pos, value) || value > 61) return false;
            second = value;
            break;
        case 'p':
            if (StartsWithNoCase(text, pos, "PM")) {
                pm = true;
            } else if (!StartsWithNoCase(text, pos, "AM")) {
                return false;
            }
            pos += 2;
            break;
        case ' ':
            while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
            break;
        default:
            if (pos >= text.size() || text[pos] != *f) return false;
            ++pos;
            break;
        }
    }
    if (twelveHour) {
        if (pm && hour < 12) hour += 12;
        if (!pm && hour == 12) hour = 0;
    }
    out.hour = hour;
    out.minute = minute;
    out.second = second;
    return true;
}

}  // namespace

bool ParseTimeOfDay(const std::string& text, TimeOfDay& out) {
    if (StartsWithNoCase(text, 0, "noon")) {
        out = TimeOfDay{12, 0, 0};
        return true;
    }
    if (StartsWithNoCase(text, 0, "midnight")) {
        out = TimeOfDay{0, 0, 0};
        return true;
    }
    // Longest forms first, so that "1:00:30 PM" is not read as "1:00".
    static const char* const kForms[] = {"I:M:S p", "H:M:S", "I:M p", "H:M", "I p", "H"};
    for (const char* form : kForms) {
        if (MatchForm(text, form, out)) return true;
    }
    return false;
}
