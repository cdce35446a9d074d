// A RAID unit of a controller: a tw_cli unit or a storcli virtual drive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "storage/storage_element.h"

class CRaidUnit : public CStorageElement {
public:
    CRaidUnit() = default;
    explicit CRaidUnit(const std::string& name) : CStorageElement(name) {}
    ~CRaidUnit() override;

    // The "Volume" element of the configuration document.
    std::unique_ptr<TiXmlElement> ToXml() const override;
    // Re-reads the unit; the result adds to the storage pass's changes.
    virtual int Refresh() = 0;
    // Fills the text with the unit's health and returns whether it is alarmed.
    virtual bool GetStatusText(std::string& text) = 0;

    // The "Volume" element of the status document, or null when the status
    // text equals the last one reported (forced or not).
    std::unique_ptr<TiXmlElement> MakeAlarmElement(bool force);

    // The unit match rule: the listed unit's serial number begins with the
    // new unit's (a new unit without a serial number pairs by name only),
    // else equal names.
    static bool IsSameUnit(const CRaidUnit& listed, const CRaidUnit& fresh);

    int32_t Size = -1;        // GB
    int32_t NumVolumes = -1;
    std::string ControllerName;
    std::string RebuildLine;  // last tw_cli lines about the background tasks
    std::string VerifyLine;
    std::string InitLine;
    std::string Type;         // "SINGLE" and "SPARE" stay out of the documents
    int32_t Percent = -1;     // progress of the running background task, -1 none
    std::string lastAlarmText;
};
