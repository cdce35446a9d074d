/*
 * Finds one controller's id in a PCI listing and maps disk serials to bay slots, keeping no state.
 */
#include "sysinfo/lspci_parse.h"

bool HasMarvell9230(const std::string& lspciOutput) {
    return lspciOutput.find("1b4b:9230") != std::string::npos;
}

std::map<std::string, int> AssignBaySlots(const std::map<int, std::string>& hostSerials,
                                          bool marvell) {
    std::map<std::string, int> slots;
    int running = 0;
    for (const auto& [host, serial] : hostSerials) {
        ++running;
        if (!marvell) {
            // Position counts, not the host number: hosts 2 and 7 get slots 1 and 2.
            slots[serial] = running;
        } else if (host <= 4) {
            slots[serial] = host + 5;
        } else if (host > 5) {
            slots[serial] = host - 5;
        }
    }
    return slots;
}
