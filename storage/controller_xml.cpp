// The controller's elements of the configuration and status documents.
#include <tinyxml.h>

#include "storage/controller.h"
#include "storage/strconv.h"

namespace {

// The unread value -1 becomes 0 like any number other than 1, so an unread policy appears as off.
int OnOff(int32_t value) {
    return value == 1 ? 1 : 0;
}

}  // namespace

std::unique_ptr<TiXmlElement> CController::ToXml() const {
    auto element = std::make_unique<TiXmlElement>("Controller");
    element->SetAttribute("Name", Name);
    element->SetAttribute("Model", Model);
    element->SetAttribute("SerialNumber", SerialNumber);
    element->SetAttribute("DriverVersion", DriverVersion);
    element->SetAttribute("FirmwareVersion", FirmwareVersion);
    // Counts are written as they stand, so -1 shows that a value was not read.
    element->SetAttribute("NumUnits", NumUnits);
    element->SetAttribute("NumPhys", NumPhys);
    element->SetAttribute("NumDrives", NumDrives);
    element->SetAttribute("JBODExportPolicy", OnOff(JBODExportPolicy));
    element->SetAttribute("DiskSpinupPolicy", OnOff(DiskSpinupPolicy));
    element->SetAttribute("SpinupStaggerTime", SpinupStaggerTime);
    element->SetAttribute("AutoCarvingPolicy", AutoCarvingPolicy);
    element->SetAttribute("AutoCarvingSize", AutoCarvingSize);
    element->SetAttribute("AutoRebuildPolicy", OnOff(AutoRebuildPolicy));
    element->SetAttribute("SupportsPrep", 0);
    return element;
}

std::unique_ptr<TiXmlElement> CController::MakeAlarmElement(bool force) {
    const bool alarmed = !alarms.empty();
    // With alarmReported false, the first alarm yields an element, further alarms yield null, and
    // emptying the list yields one more that says Healthy.
    if (!force && alarmed == alarmReported)
        return nullptr;
    auto element = std::make_unique<TiXmlElement>("Controller");
    element->SetAttribute("Name", Name);
    element->SetAttribute("Alarm", alarmed ? 1 : 0);
    element->SetAttribute("Time", Now());
    element->SetAttribute("Message", alarmed ? "ALARMED" : "Healthy");
    // Set after a forced report too, so that the next unforced call compares with the state last
    // handed out.
    alarmReported = alarmed;
    return element;
}
