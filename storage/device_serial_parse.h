// The serial number of a block device as udisks ("--show-info <device>") and
// sdparm ("--quiet --page=sn <device>") print it.  Pure text functions: no
// state, no logging, no tools.
#pragma once

#include <string>

// udisks: the text from the first "serial:" to the end of its line, leading
// spaces removed.  False (with `serial` empty) when there is no "serial:".
bool ParseUdisksSerial(const std::string& output, std::string& serial);

// sdparm: the first line after a "Unit serial number VPD page:" line that is
// not such a line itself, leading spaces removed.  False (with `serial`
// empty) when no line follows the page header.
bool ParseSdparmSerial(const std::string& output, std::string& serial);
