// Line helpers shared by every reader of tw_cli's plain-text output (the
// controller, unit and drive readers).  No state, no logging.
#pragma once

#include <string>
#include <vector>

// The output's lines, split at line feeds (the line feeds removed); a last
// line without a line feed counts too.
std::vector<std::string> SplitTwLines(const std::string& text);

// The value of a key line: the text from the second character after the
// line's first "=" to the end of the line; empty when the line ends before
// that or has no "=".
std::string TwKeyValue(const std::string& line);

// The text up to its first blank (the whole text when it has none).
std::string TwFirstWord(const std::string& text);

bool TwBeginsWith(const std::string& text, const char* prefix);
bool TwContains(const std::string& text, const char* part);

// Regular expressions: CExtendedRegex (storage/tool_versions.h).
