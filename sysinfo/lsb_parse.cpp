/*
 * Picks the system name out of release-file text by narrowing it to the key's line and then to the
 * quotes, and derives the word size from a substring search.
 */
#include "sysinfo/lsb_parse.h"

bool ParseLsbDescription(const std::string& text, std::string& name) {
    static const std::string kKey = "DISTRIB_DESCRIPTION=";
    size_t key = text.find(kKey);
    if (key == std::string::npos) return false;
    size_t start = key + kKey.size();
    // The value ends with its line; a quote further down belongs to another key.
    size_t lineEnd = text.find('\n', start);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    std::string line = text.substr(start, lineEnd - start);

    size_t open = line.find('"');
    if (open == std::string::npos) {
        name = line;
        return true;
    }
    size_t close = line.find('"', open + 1);
    if (close == std::string::npos) return false;
    // For "Ubuntu 22.04" in quotes, open is 0 and close is 13, so 12 characters are taken; an
    // empty pair of quotes gives an empty name and true.
    name = line.substr(open + 1, close - open - 1);
    return true;
}

std::string ArchitectureText(const std::string& unameOutput) {
    return unameOutput.find("64") != std::string::npos ? "64-bit" : "32-bit";
}
