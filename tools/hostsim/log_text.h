// Reads a log_msg document as the host receives it, keeping the text exactly
// (an XML reader would fold runs of blanks and drop trailing ones).
#pragma once

#include <cstdlib>
#include <string>

// "<?xml ?><log_msg level="N">text</log_msg>": the level and the text with
// its entity and character references decoded.  False for anything else.
inline bool ParseLogMessage(const std::string& document, int& level, std::string& text) {
    const std::string open = "<log_msg level=\"";
    size_t start = document.find(open);
    if (start == std::string::npos) return false;
    start += open.size();
    char* end = nullptr;
    long parsed = std::strtol(document.c_str() + start, &end, 10);
    if (!end || end == document.c_str() + start) return false;
    size_t body = static_cast<size_t>(end - document.c_str());
    if (document.compare(body, 2, "\">") == 0) {
        body += 2;
    } else if (document.compare(body, 3, "\" >") == 0) {
        body += 3;
    } else if (document.compare(body, 4, "\" />") == 0) {
        level = static_cast<int>(parsed);
        text.clear();
        return true;
    } else {
        return false;
    }
    const size_t close = document.rfind("</log_msg>");
    if (close == std::string::npos || close < body) return false;
    level = static_cast<int>(parsed);
    text.clear();
    for (size_t i = body; i < close; ++i) {
        if (document[i] != '&') {
            text += document[i];
            continue;
        }
        size_t semi = document.find(';', i);
        if (semi == std::string::npos || semi > close) return false;
        const std::string name = document.substr(i + 1, semi - i - 1);
        if (name == "lt") text += '<';
        else if (name == "gt") text += '>';
        else if (name == "amp") text += '&';
        else if (name == "quot") text += '"';
        else if (name == "apos") text += '\'';
        else if (name.size() > 2 && name[0] == '#' && (name[1] == 'x' || name[1] == 'X'))
            text += static_cast<char>(std::strtol(name.c_str() + 2, nullptr, 16));
        else if (name.size() > 1 && name[0] == '#')
            text += static_cast<char>(std::strtol(name.c_str() + 1, nullptr, 10));
        else return false;
        i = semi;
    }
    return true;
}
