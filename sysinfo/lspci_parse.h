// The PCI listing of "lspci -n" and the bay slots it decides.
#pragma once

#include <map>
#include <string>

// Whether the numeric listing holds the Marvell 88SE9230 SATA controller
// (vendor:device "1b4b:9230").
bool HasMarvell9230(const std::string& lspciOutput);

// Bay slot (1-based) of each disk serial from its SCSI host number.  Without
// the Marvell controller the hosts are numbered 1, 2, 3, ... in ascending
// order; with it hosts 0-4 are slots 5-9, hosts 6, 7, ... slots 1, 2, ... and
// host 5 has no slot.  A serial on several hosts keeps the last slot.
std::map<std::string, int> AssignBaySlots(const std::map<int, std::string>& hostSerials,
                                          bool marvell);
