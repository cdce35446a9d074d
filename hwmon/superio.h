// Base of the Super I/O chip drivers (the drivers come later).
#pragma once

#include <string>

class TiXmlElement;

class CSuperIo {
public:
    virtual ~CSuperIo() = default;
    // The chip's description text (the watchdog's Source).
    virtual std::string Description() const { return std::string(); }
    virtual bool HasWatchdog() const { return false; }
    // Appends the sensor elements (full: with their limits) to Sensors.
    virtual void AppendSensorsXml(TiXmlElement& sensors, bool full) const {}
};
