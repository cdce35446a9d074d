// The one-line form of an argument list shared by the fake tool and its test
// helper: arguments separated by tabs; backslash, tab, line feed and carriage
// return escaped; an empty argument written as "\e".
#pragma once

#include <string>
#include <vector>

inline std::string EncodeArgList(const std::vector<std::string>& args) {
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) line += '\t';
        if (args[i].empty()) line += "\\e";
        for (char c : args[i]) {
            switch (c) {
            case '\\': line += "\\\\"; break;
            case '\t': line += "\\t"; break;
            case '\n': line += "\\n"; break;
            case '\r': line += "\\r"; break;
            default: line += c;
            }
        }
    }
    return line;
}
