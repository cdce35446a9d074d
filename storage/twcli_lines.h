// Line helpers shared by every reader of tw_cli's plain-text output (the
// controller, unit and drive readers).  No state, no logging.
#pragma once

#include "storage/strconv.h"

#include <string>
#include <vector>

// The value of a key line: the text from the second character after the
// line's first "=" to the end of the line; empty when the line ends before
// that or has no "=".
std::string TwKeyValue(const std::string& line);

// The text up to its first blank (the whole text when it has none).
std::string TwFirstWord(const std::string& text);

bool TwBeginsWith(const std::string& text, const char* prefix);

// Regular expressions: CExtendedRegex (storage/tool_versions.h).
