// The RAID unit's elements of the configuration and status documents.
#include <tinyxml.h>

#include "storage/raid_unit.h"
#include "storage/strconv.h"

std::unique_ptr<TiXmlElement> CRaidUnit::ToXml() const {
    auto element = std::make_unique<TiXmlElement>("Volume");
    element->SetAttribute("Name", Name);
    element->SetAttribute("Type", Type);
    element->SetAttribute("Size", Size);
    element->SetAttribute("SupportsPrep", 0);
    return element;
}

std::unique_ptr<TiXmlElement> CRaidUnit::MakeAlarmElement(bool force) {
    std::string text;
    const bool alarmed = GetStatusText(text);
    // An unchanged status text is not repeated, not even when forced.
    if (!lastAlarmText.empty() && lastAlarmText == text)
        return nullptr;
    lastAlarmText = text;
    auto element = std::make_unique<TiXmlElement>("Volume");
    element->SetAttribute("Name", Name);
    if (force || alarmed != alarmReported) {
        element->SetAttribute("Time", Now());
        element->SetAttribute("Alarm", alarmed ? 1 : 0);
    }
    element->SetAttribute("Message", text);
    alarmReported = alarmed;
    return element;
}
