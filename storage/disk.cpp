/*
 * Decides whether two disk records mean the same disk and folds the fresh one into the known one.
 * Matches compares them and marks the known record; Update acts only on a marked record and
 * chooses the fields to copy by the sources of the two. The unit queries go through the controller
 * pointer and the unit's name, so they find nothing unless both are set.
 */
#include "storage/disk.h"

#include <tinyxml.h>

#include "storage/controller.h"
#include "storage/strconv.h"

namespace {

const char* const kGoodStates[] = {
    "OK", "Onln", "UGood", "JBOD", "GHS", "DHS",
    "Completed without error", "Self test in progress",
};

// The first unit of the disk's controller named like its UnitName.
const CRaidUnit* FindUnit(const CDisk& disk) {
    if (disk.controller == nullptr || disk.UnitName.empty())
        return nullptr;
    for (const auto& unit : disk.controller->units) {
        // The pointer is only lent; the controller's list shares in the ownership, so it must not
        // be kept beyond the unit's life.
        if (unit && unit->Name == disk.UnitName)
            return unit.get();
    }
    return nullptr;
}

}  // namespace

CDisk::CDisk() {
    Reset();
}

CDisk::CDisk(const std::string& name) : CStorageElement(name) {
    Reset();
}

CDisk::~CDisk() = default;

// Restores the unread marks, mostly -1, by which Update tells a value that was read from one that
// was not. Name and thresholds are left alone, and the good states are added to the set without
// clearing it.
void CDisk::Reset() {
    SmartAvailable = -1;
    SmartEnabled = -1;
    Capacity = -1;
    Speed = -1;
    controller = nullptr;
    matched = false;
    source = -1;
    port = -1;
    markedForRemoval = false;
    LinkSpeed = -1.0;
    did = -1;
    Hotspare = false;
    goodStates.insert(std::begin(kGoodStates), std::end(kGoodStates));
    Percent = -1;
    selfTestChanged = false;
    SelfTestTime = 0;
    SelfTestStatus = 0;
    selfTestStamp = 0;
    PrepStatus = 0;
}

bool CDisk::IsUnitActive() const {
    const CRaidUnit* unit = FindUnit(*this);
    // Strictly above 0: a percentage of 0 gives false, just as -1 does for no task.
    return unit != nullptr && unit->Percent > 0;
}

void CDisk::GetUnitSerial(std::string& serial) const {
    // Without a matching unit the caller's string keeps its content.
    if (const CRaidUnit* unit = FindUnit(*this))
        serial = unit->SerialNumber;
}

void CDisk::AddThreshold(const ThresholdRecord& threshold) {
    for (const auto& existing : thresholds) {
        // The first threshold of an Id stays; a later one with that Id is dropped, not merged.
        if (existing.Id == threshold.Id)
            return;
    }
    thresholds.push_back(threshold);
}

bool CDisk::Matches(CDisk& known, const CDisk& fresh) {
    // Only a match by Name takes over the Status at once; the other tests just set the mark that
    // Update needs.
    if (known.Name == fresh.Name) {
        known.matched = true;
        known.Status = fresh.Status;
        return true;
    }
    // Empty serials are ruled out, else two disks without one would pass as the same disk.
    if (!known.SerialNumber.empty() && known.SerialNumber == fresh.SerialNumber) {
        known.matched = true;
        return true;
    }
    if (!known.OtherName.empty() && known.OtherName == fresh.OtherName) {
        known.matched = true;
        return true;
    }
    // A port number names a disk only on its own controller: port 3 of one
    // controller must not take over the record of port 3 of another.
    if ((known.kind == kKindTwCli || known.kind == kKindStorcli) && known.port == fresh.port &&
        known.ControllerName == fresh.ControllerName) {
        known.matched = true;
        return true;
    }
    return false;
}

void CDisk::Update(CDisk& known, const CDisk& fresh) {
    if (&known == &fresh || !known.matched)
        return;
    // The mark is spent here, so a second Update does nothing until Matches has set it again.
    known.matched = false;

    if (known.source == kSourceSmartctl && fresh.source == kSourcePortMap) {
        // A smartctl record learns the RAID side of the disk.
        known.OtherName = fresh.OtherName;
        known.ControllerName = fresh.ControllerName;
        known.UnitName = fresh.UnitName;
        known.controller = fresh.controller;
        known.LinkSpeed = fresh.LinkSpeed;
        known.Capacity = fresh.Capacity;
        known.Speed = fresh.Speed;
        known.Status = fresh.Status;
        known.kind = fresh.kind;
        known.did = fresh.did;
        known.Hotspare = fresh.Hotspare;
        // The source stays smartctl, so a later port-map record takes this branch again.
        return;
    }
    if (known.source == kSourcePortMap && fresh.source == kSourceSmartctl) {
        // A RAID record learns the device through which smartctl sees it.
        known.OtherName = known.Name;
        known.deviceName = fresh.Name;
        known.SmartAvailable = fresh.SmartAvailable;
        known.SmartEnabled = fresh.SmartEnabled;
        return;
    }
    // Records of equal source go on, and a config-file record accepts any source. It takes over
    // that source below and is bound by these tests from then on.
    if (known.source != kSourceConfigFile && known.source != fresh.source)
        return;

    // Empty strings and -1 mean not read and must not wipe out known values. From ControllerName
    // to Hotspare the fields are copied as they come, even when empty.
    if (!fresh.Name.empty())
        known.Name = fresh.Name;
    if (!fresh.Model.empty())
        known.Model = fresh.Model;
    if (!fresh.SerialNumber.empty())
        known.SerialNumber = TrimWhiteSpace(fresh.SerialNumber);
    if (!fresh.FirmwareVersion.empty())
        known.FirmwareVersion = fresh.FirmwareVersion;
    if (!fresh.DriverVersion.empty())
        known.DriverVersion = fresh.DriverVersion;
    if (fresh.Capacity != -1)
        known.Capacity = fresh.Capacity;
    if (fresh.SmartAvailable != -1)
        known.SmartAvailable = fresh.SmartAvailable;
    if (fresh.SmartEnabled != -1)
        known.SmartEnabled = fresh.SmartEnabled;
    known.ControllerName = fresh.ControllerName;
    known.controller = fresh.controller;
    known.UnitName = fresh.UnitName;
    known.OtherName = fresh.OtherName;
    known.Speed = fresh.Speed;
    known.LinkSpeed = fresh.LinkSpeed;
    known.kind = fresh.kind;
    known.Status = fresh.Status;
    known.port = fresh.port;
    known.source = fresh.source;
    known.did = fresh.did;
    known.Hotspare = fresh.Hotspare;
    // A quick scan's RAID record carries no device: keep the one learnt.
    if (!fresh.deviceName.empty())
        known.deviceName = fresh.deviceName;
}

void SendDiskRecord(std::shared_ptr<CDisk>& disk) {
    if (disk) disk->ReportPrepStatus();
}
