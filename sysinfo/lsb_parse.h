// The operating-system name from the distribution's release file and the
// word size from "uname -m".  Pure text functions.
#pragma once

#include <string>

// The value of "DISTRIB_DESCRIPTION=" in the release file's text: the text
// between the first pair of double quotes on that line, or without quotes the
// rest of the line (to the end of the text when no line feed follows).
// False, `name` untouched, when the key is missing or the quote is not closed
// on its line.
bool ParseLsbDescription(const std::string& text, std::string& name);

// "64-bit" when the machine name of "uname -m" contains "64", else "32-bit".
std::string ArchitectureText(const std::string& unameOutput);
