// One SMART attribute of a disk, with the bits derived from its flags; the
// two failure bits follow every reading of the current value.
#pragma once

#include <cstdint>
#include <memory>

class TiXmlElement;

struct SmartAttribute {
    SmartAttribute(int32_t id, int16_t flag, int32_t current, int32_t worst,
                   int32_t threshold, uint32_t raw)
        : Id(id), Flag(flag), CurrentValue(current), WorstValue(worst),
          ThresholdValue(threshold), RawValue(raw),
          AdvisoryBit((flag & 0x01) == 0 && current < threshold),
          PreFailBit((flag & 0x01) != 0 && current < threshold),
          OfflineCollectionBit((flag & 0x02) != 0),
          PerformanceBit((flag & 0x04) != 0),
          ErrorRateBit((flag & 0x08) != 0),
          ErrorCountBit((flag & 0x10) != 0),
          SelfPreserving((flag & 0x20) != 0) {}

    // Derives AdvisoryBit and PreFailBit again from the flags, the current
    // value and the threshold (after a new reading of the current value).
    void UpdateFailureBits() {
        AdvisoryBit = (Flag & 0x01) == 0 && CurrentValue < ThresholdValue;
        PreFailBit = (Flag & 0x01) != 0 && CurrentValue < ThresholdValue;
    }

    // The "Attribute" element of the documents, owned by the caller; null
    // for id 0 and for the current values 0, 254 and 255.
    std::unique_ptr<TiXmlElement> ToXml() const;

    int32_t Id;
    int16_t Flag;
    int32_t CurrentValue;
    int32_t WorstValue;
    int32_t ThresholdValue;
    uint32_t RawValue;  // low 32 bits of the raw value
    bool AdvisoryBit;
    bool PreFailBit;
    bool OfflineCollectionBit;
    bool PerformanceBit;
    bool ErrorRateBit;
    bool ErrorCountBit;
    bool SelfPreserving;
    bool changed = false;  // value moved since the status document reported it
};
