// One user threshold on a SMART attribute of a disk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TiXmlElement;

struct ThresholdRecord {
    std::string diskName;  // the disk's Name when the threshold was set
    int32_t Id = 0;        // SMART attribute id
    int32_t Min = 0;       // lower limit
    int32_t Max = 0;       // upper limit

    // The candidate stands for the stored threshold: same Id, and the
    // candidate's diskName begins with the stored one's.
    static bool Matches(const ThresholdRecord& candidate, const ThresholdRecord& stored);

    // The "Threshold" element (Id, Min, Max), owned by the caller.
    std::unique_ptr<TiXmlElement> ToXml() const;
};
