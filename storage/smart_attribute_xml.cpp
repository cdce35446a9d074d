// The "Attribute" element of a SMART attribute.
#include <tinyxml.h>

#include "storage/smart_attribute.h"

std::unique_ptr<TiXmlElement> SmartAttribute::ToXml() const {
    // 0, 254 and 255 are no readings: the drive has no value there.
    if (Id == 0 || CurrentValue == 0 || CurrentValue == 254 || CurrentValue == 255)
        return nullptr;
    auto element = std::make_unique<TiXmlElement>("Attribute");
    element->SetAttribute("Id", Id);
    element->SetAttribute("Flag", static_cast<int>(Flag));
    element->SetAttribute("CurrentValue", CurrentValue);
    element->SetAttribute("WorstValue", WorstValue);
    // The host reads the raw value as a signed 32-bit number.
    element->SetAttribute("RawValue", static_cast<int>(static_cast<int32_t>(RawValue)));
    element->SetAttribute("ThresholdValue", ThresholdValue);
    element->SetAttribute("AdvisoryBit", AdvisoryBit ? 1 : 0);
    element->SetAttribute("PreFailBit", PreFailBit ? 1 : 0);
    element->SetAttribute("OfflineCollectionBit", OfflineCollectionBit ? 1 : 0);
    element->SetAttribute("PerformanceBit", PerformanceBit ? 1 : 0);
    element->SetAttribute("ErrorRateBit", ErrorRateBit ? 1 : 0);
    element->SetAttribute("ErrorCountBit", ErrorCountBit ? 1 : 0);
    element->SetAttribute("SelfPreserving", SelfPreserving ? 1 : 0);
    return element;
}
