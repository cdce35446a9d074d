// The version texts that the external tools print, turned into the module's
// version strings: one parser per tool, no state, no tools run.  Each gives
// nothing when the output holds no match.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <regex.h>

// A POSIX extended regular expression (case-sensitive, matching anywhere in
// the text; the dot also matches line feeds).  A pattern that does not
// compile is logged at level 75 and never matches.
class CExtendedRegex {
public:
    explicit CExtendedRegex(const char* pattern);
    ~CExtendedRegex();
    CExtendedRegex(const CExtendedRegex&) = delete;
    CExtendedRegex& operator=(const CExtendedRegex&) = delete;

    bool Valid() const { return valid_; }
    // Matches the whole text (NUL bytes included).  On a match `groups` holds
    // group 0 (the match) and every group from 1 on; a group that took no
    // part in the match is empty.
    bool Match(const std::string& text, std::vector<std::string>& groups) const;

private:
    regex_t regex_;
    bool valid_ = false;
};

// "smartctl -V": the first line like "smartctl 7.3 2022-02-28 r5338 [...]"
// gives "<major>.<minor>.<revision>" ("7.3.5338").
std::optional<std::string> ParseSmartctlVersion(const std::string& text);

// "storcli -v": the first line like "... StorCli SAS Customization Utility
// Ver 007.0709.0000.0000 Aug 14, 2018" gives the text after "Ver ".
std::optional<std::string> ParseStorcliVersion(const std::string& text);

// "tw_cli help": the first line like "  3ware CLI (version 2.00.11.022)"
// gives the text after "version ".
std::optional<std::string> ParseTwCliVersion(const std::string& text);

// "zizavuduzo -v": the whole output after its last ": " that is followed by
// at least one character, less trailing white space ("tool: 2.1\n" gives
// "2.1").  The result may be empty (output ending in ": " and white space).
std::optional<std::string> ParseSelfTestToolVersion(const std::string& text);
