// A RAID controller, driven through storcli or tw_cli.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "storage/alarm_record.h"
#include "storage/raid_unit.h"
#include "storage/storage_element.h"

class CController : public CStorageElement {
public:
    CController() = default;
    explicit CController(const std::string& name) : CStorageElement(name) {}
    ~CController() override;

    // The "Controller" element of the configuration document.
    std::unique_ptr<TiXmlElement> ToXml() const override;
    // Reads the controller from its tool; the subclasses say what it returns.
    virtual int Refresh() = 0;

    // The "Controller" element of the status document: always when forced,
    // else only when the alarm state changed since the last report.
    std::unique_ptr<TiXmlElement> MakeAlarmElement(bool force);

    // Number of units seen by the last refresh (missCount 0).
    int CountSeenUnits() const;

    int32_t NumUnits = -1;
    int32_t NumDrives = -1;
    int32_t NumPhys = -1;
    int32_t JBODExportPolicy = -1;
    int32_t AutoCarvingPolicy = -1;
    int32_t AutoRebuildPolicy = -1;
    int32_t DiskSpinupPolicy = -1;  // 1 staggered spin-up
    int32_t AutoCarvingSize = -1;   // GB
    int32_t SpinupStaggerTime = -1; // seconds
    std::vector<std::shared_ptr<CRaidUnit>> units;
    // Port (tw_cli) or slot (storcli) -> drive path; insert never replaces.
    std::map<int32_t, std::string> portMap;
    std::vector<AlarmRecord> alarms;
};
