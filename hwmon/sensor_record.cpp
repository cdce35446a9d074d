#include "hwmon/sensor_record.h"

#include <tinyxml.h>

#include "exec/clock.h"

void SensorRecord::StoreValue(int32_t reading) {
    if (reading == value) return;
    value = reading;
    changed = true;
}

void SensorRecord::StoreAlarm(bool state) {
    if (state == alarm) return;
    alarm = state;
    changed = true;
    alarmChanged = true;
}

std::unique_ptr<TiXmlElement> SensorRecord::ToXml(bool full) {
    if (value == 0) return nullptr;
    if (!full && !changed) return nullptr;
    const char* name = nullptr;
    switch (kind) {
        case kSensorVoltage: name = "Voltage"; break;
        case kSensorTemperature: name = "Temperature"; break;
        case kSensorFan: name = "FanSpeed"; break;
        default: return nullptr;
    }
    auto element = std::make_unique<TiXmlElement>(name);
    element->SetAttribute("ID", id);
    element->SetAttribute("Label", label);
    element->SetAttribute("Value", value);
    if (full) {
        element->SetAttribute("Type", kind);
        if (kind == kSensorVoltage || kind == kSensorTemperature) element->SetAttribute("Max", max);
        if (kind == kSensorVoltage || kind == kSensorFan) element->SetAttribute("Min", min);
    } else if (alarmChanged) {
        element->SetAttribute("Alarm", alarm ? 1 : 0);
        element->SetAttribute("Time", std::to_string(static_cast<long long>(WallClockSeconds())));
        element->SetAttribute("Message",
                              label + (alarm ? " value exceeds threshold" : " value is in normal range"));
        alarmChanged = false;
        changed = false;
    }
    return element;
}
