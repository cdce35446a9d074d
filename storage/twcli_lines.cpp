#include "storage/twcli_lines.h"

std::vector<std::string> SplitTwLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string TwKeyValue(const std::string& line) {
    const std::string::size_type equals = line.find('=');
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

bool TwContains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}
