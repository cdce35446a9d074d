// Number conversions shared by the tool readers, and the current time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The number at the start of the text in the given base, as strtol reads it
// (leading white space, optional sign, "0x" in base 16 or 0): 0 when there
// are no digits, -1 when the value does not fit in a signed 32-bit integer.
// The result is the same whatever the width of long.
int32_t StrToLong(const char* text, int base = 10);
int32_t StrToLong(const std::string& text, int base = 10);

// The floating-point number at the start of the text, as strtod reads it:
// 0.0 without one, -1.0 when its magnitude is too large for a double.
double StrToDouble(const char* text);
double StrToDouble(const std::string& text);

// Seconds since 1970 on the module's wall clock.
int32_t Now();

// The text without leading and trailing white space.
std::string TrimWhiteSpace(const std::string& text);

// Whether the text holds `part` anywhere.
bool Contains(const std::string& text, const char* part);

// The lines of a tool's output, split at line feeds (removed); a last line
// without a line feed counts too.
std::vector<std::string> SplitLines(const std::string& text);
