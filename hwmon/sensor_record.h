// One configured sensor of the board: its limits from "hwmconfig.xml", its
// last reading and the flags that say what the host has not been told yet.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TiXmlElement;

// Sensor ids: 1xxx voltages (mV), 2xxx temperatures (degrees Celsius), 3xxx
// fan speeds (RPM).
enum SensorKind : int32_t { kSensorVoltage = 1, kSensorTemperature = 2, kSensorFan = 3 };

struct SensorRecord {
    int32_t value = 0;  // 0: no reading yet
    int32_t max = 0;
    int32_t min = 0;
    bool changed = true;
    bool alarm = false;
    bool alarmChanged = true;
    int32_t kind = 0;  // id / 1000
    int32_t id = 0;
    std::string label;
    double conversion = 0;  // voltage multiplier
    bool limitsWritten = false;

    // The drivers' update contract: a different value sets changed; a
    // different alarm sets alarm, changed and alarm changed.  Neither flag is
    // cleared here.
    void StoreValue(int32_t reading);
    void StoreAlarm(bool state);

    // The record's element: full for the configuration document (with Type
    // and limits), else for the status document (with Alarm, Time and Message
    // once after an alarm change, which clears both flags).  Null when there
    // is no reading, nothing to report or the kind is unknown.
    std::unique_ptr<TiXmlElement> ToXml(bool full);
};
