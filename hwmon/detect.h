// Finding the Super I/O chip: the key probes at 0x2E and 0x4E and the table
// of known chip ids with their drivers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CSuperIo;

// Probe with the Winbond/Nuvoton key (0x87 0x87, leave 0xAA), first at 0x2E,
// then at 0x4E.  True with the chip id (CR20 << 8 | CR21) and the index port
// of the first port that answers with an id other than 0x0000 and 0xFFFF;
// false with both untouched.
bool DetectWinbondSuperIo(uint16_t& id, uint8_t& port);
// The same with the ITE key (0x87 0x01 0x55 0x55, leave CR02 <- 0x02).
bool DetectIteSuperIo(uint16_t& id, uint8_t& port);

struct ChipEntry {
    uint16_t maskedId;        // id & 0xFFF0
    uint16_t fullId;          // 0: every id of the family
    const char* vendorWord;   // the board vendor must contain it (case-sensitive); null: any board
    const char* description;
    uint16_t deviceId;        // the chip's Chip value in "hwmconfig.xml"
    bool hasWatchdog;
    // Null while the chip has no driver: it is then treated as unsupported.
    std::unique_ptr<CSuperIo> (*create)(const ChipEntry& entry, uint8_t indexPort);
};

// The first row of the chip table for this id and board vendor, or null.
const ChipEntry* FindChipEntry(uint16_t id, const std::string& boardVendor);

// The driver object for a detected chip; null when the id is unknown or its
// chip has no driver.
std::unique_ptr<CSuperIo> CreateSuperIo(uint16_t id, uint8_t indexPort, const std::string& boardVendor);
