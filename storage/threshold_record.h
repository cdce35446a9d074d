// One user threshold on a SMART attribute of a disk.
#pragma once

#include <cstdint>
#include <string>

struct ThresholdRecord {
    std::string diskName;  // the disk's Name when the threshold was set
    int32_t Id = 0;        // SMART attribute id
    int32_t Min = 0;       // lower limit
    int32_t Max = 0;       // upper limit
};
