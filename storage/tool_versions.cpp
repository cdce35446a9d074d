/*
 * Extracts version strings from tool output with POSIX extended regular expressions. Each parser
 * compiles its pattern once, on its first call, into a function-local static. Three of them go
 * through the output line by line with MatchFirstLine, while the self-test parser matches the
 * whole output at once.
 */
#include "storage/tool_versions.h"

#include <cctype>

#include "plugin/host_channel.h"

CExtendedRegex::CExtendedRegex(const char* pattern) {
    int rc = regcomp(&regex_, pattern, REG_EXTENDED);
    if (rc != 0) {
        char reason[256];
        regerror(rc, &regex_, reason, sizeof reason);
        HostLog(kLogError, "Regular expression \"%s\" does not compile: %s", pattern, reason);
        // valid_ stays false, which keeps Match from running and the destructor from freeing a
        // regex that regcomp did not build.
        return;
    }
    valid_ = true;
}

CExtendedRegex::~CExtendedRegex() {
    if (valid_) regfree(&regex_);
}

bool CExtendedRegex::Match(const std::string& text, std::vector<std::string>& groups) const {
    if (!valid_) return false;
    // One slot for each parenthesised group, plus slot 0 for the whole match.
    std::vector<regmatch_t> found(regex_.re_nsub + 1);
    // REG_STARTEND: the whole string, also past a NUL byte.
    found[0].rm_so = 0;
    // With REG_STARTEND regexec takes the range to search from slot 0, so both offsets must be set
    // before the call, which overwrites them.
    found[0].rm_eo = static_cast<regoff_t>(text.size());
    if (regexec(&regex_, text.c_str(), found.size(), found.data(), REG_STARTEND) != 0) return false;
    groups.clear();
    for (const regmatch_t& group : found) {
        // An unused group has offset -1. Adding an empty string for it keeps the later groups at
        // their own index.
        if (group.rm_so < 0 || group.rm_eo < group.rm_so) {
            groups.emplace_back();
        } else {
            groups.push_back(text.substr(static_cast<size_t>(group.rm_so),
                                         static_cast<size_t>(group.rm_eo - group.rm_so)));
        }
    }
    return true;
}

namespace {

// The groups of the first line (split at line feeds) that matches.  A line
// without `literal`, which every match contains, is not searched: a search
// that fails costs time by the square of the line's length.
bool MatchFirstLine(const CExtendedRegex& regex, const char* literal, const std::string& text,
                    std::vector<std::string>& groups) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.find(literal) != std::string::npos && regex.Match(line, groups)) return true;
        // On a last line without a line feed, end is the size, so start passes it and the loop
        // stops.
        start = end + 1;
    }
    return false;
}

}  // namespace

std::optional<std::string> ParseSmartctlVersion(const std::string& text) {
    // Inside the bracket expression "[./.]" is the collating symbol for a slash. For "smartctl 7.3
    // 2022-02-28 r5338" the groups are "7", "3" and "5338".
    static const CExtendedRegex regex("[A-Za-z *] ([0-9]+).([0-9]+) [A-Za-z0-9[./.].%-]+ r([0-9]+)");
    std::vector<std::string> groups;
    if (!MatchFirstLine(regex, " r", text, groups) || groups.size() < 4) return std::nullopt;
    return groups[1] + "." + groups[2] + "." + groups[3];
}

std::optional<std::string> ParseStorcliVersion(const std::string& text) {
    // The greedy ".*" makes the line's last fitting " Ver " count, not its first.
    static const CExtendedRegex regex(".* Ver ([0-9\\.]+)");
    std::vector<std::string> groups;
    if (!MatchFirstLine(regex, " Ver ", text, groups) || groups.size() < 2) return std::nullopt;
    return groups[1];
}

std::optional<std::string> ParseTwCliVersion(const std::string& text) {
    static const CExtendedRegex regex(".*version ([0-9\\.]+)");
    std::vector<std::string> groups;
    if (!MatchFirstLine(regex, "version ", text, groups) || groups.size() < 2) return std::nullopt;
    return groups[1];
}

std::optional<std::string> ParseSelfTestToolVersion(const std::string& text) {
    // Without REG_NEWLINE the dot crosses line feeds: "a: 1\nb: 2.1\n" gives the group "2.1\n",
    // which is trimmed below to "2.1".
    static const CExtendedRegex regex(".*: (.+)");
    std::vector<std::string> groups;
    // Every match holds ": " (see MatchFirstLine for why it is looked for first).
    if (text.find(": ") == std::string::npos) return std::nullopt;
    if (!regex.Match(text, groups) || groups.size() < 2) return std::nullopt;
    std::string version = groups[1];
    while (!version.empty() && std::isspace(static_cast<unsigned char>(version.back()))) version.pop_back();
    return version;
}
