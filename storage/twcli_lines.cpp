/*
 * Cuts tw_cli lines apart by character position.
 */
#include "storage/twcli_lines.h"

std::string TwKeyValue(const std::string& line) {
    const std::string::size_type equals = line.find('=');
    // In "Status = OK" the "=" is at 7 and the value starts at 9; "Status = " has size 9 and gives
    // an empty value.
    if (equals == std::string::npos || equals + 2 >= line.size())
        return std::string();
    return line.substr(equals + 2);
}

std::string TwFirstWord(const std::string& text) {
    return text.substr(0, text.find(' '));
}

bool TwBeginsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

