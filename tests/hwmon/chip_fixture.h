// Shared set-up of the chip tests: a temporary working directory, the host
// capture and the simulated bus in strict mode as the port back end.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "hwmon/port_io.h"
#include "hwmon/superio.h"
#include "hwmon/sim/sim_port_io.h"
#include "hwmon/sim/sim_superio.h"
#include "core/halvex.h"
#include "plugin/host_channel.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

using RegAccess = SimSuperIo::RegAccess;
using Writes = std::vector<RegAccess>;

// A configuration register write: device 0 for the global registers.
inline RegAccess ConfigWrite(uint8_t device, uint8_t reg, uint8_t value) {
    return {RegAccess::Config, true, device, reg, value};
}
inline RegAccess HwmWrite(uint16_t reg, uint8_t value) {
    return {RegAccess::Hwm, true, 0, reg, value};
}

inline std::ostream& operator<<(std::ostream& out, const RegAccess& access) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %s dev 0x%02X reg 0x%03X value 0x%02X",
                  access.space == RegAccess::Config ? "config" : "hwm", access.write ? "write" : "read",
                  access.device, access.reg, access.value);
    return out << text;
}

inline std::ostream& operator<<(std::ostream& out, const SimPortIo::PortAccess& access) {
    char text[32];
    std::snprintf(text, sizeof text, "%s 0x%04X 0x%02X", access.write ? "out" : "in", access.port, access.value);
    return out << text;
}

// A "hwmconfig.xml" with one W83627DHG board entry around the sensors.
inline std::string HwmConfigXml(const std::string& sensors, const std::string& vendor = "Intel",
                                const std::string& name = "DH55", const std::string& chip = "40992") {
    return "<?xml version=\"1.0\" ?>\n<HwmConfig>\n <Motherboard Vendor=\"" + vendor + "\" Name=\"" + name +
           "\" Chip=\"" + chip + "\">\n" + sensors + " </Motherboard>\n</HwmConfig>\n";
}

inline std::string SensorXml(int id, const std::string& label, const std::string& conversion, int max, int min) {
    return "  <Sensor Label=\"" + label + "\" Id=\"" + std::to_string(id) + "\" Conversion=\"" + conversion +
           "\" Max=\"" + std::to_string(max) + "\" Min=\"" + std::to_string(min) + "\"/>\n";
}

// An lshw listing with just the motherboard.
inline std::string LshwXml(const std::string& vendor, const std::string& model) {
    return "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<list>\n<node id=\"box\" class=\"system\">\n"
           " <node id=\"core\" class=\"bus\">\n  <description>Motherboard</description>\n  <product>" +
           model + "</product>\n  <vendor>" + vendor + "</vendor>\n </node>\n</node>\n</list>\n";
}

// The record of sensor `id` of the chip's list (a test failure if there is none).
inline const SensorRecord& FindSensor(const CSuperIo& chip, int id) {
    for (const SensorRecord& record : chip.Sensors()) {
        if (record.id == id) return record;
    }
    static SensorRecord none;
    ADD_FAILURE() << "no sensor " << id;
    return none;
}

// The chip's sensor elements of a document, printed compactly.
inline std::string ElementsOf(CSuperIo& chip, bool full) {
    TiXmlElement sensors("Sensors");
    chip.AppendSensorsXml(sensors, full);
    std::string text;
    for (const TiXmlElement* e = sensors.FirstChildElement(); e; e = e->NextSiblingElement()) {
        text += PrintCompact(*e);
    }
    return text;
}

// Monitor registers read in the chip's last accesses, in order.
inline std::vector<uint16_t> HwmReadsOf(const SimSuperIo& sim) {
    std::vector<uint16_t> reads;
    for (const RegAccess& access : sim.Accesses()) {
        if (access.space == RegAccess::Hwm && !access.write) reads.push_back(access.reg);
    }
    return reads;
}

// Which bit of which alarm word belongs to a sensor.
struct SensorAlarmBit {
    int id;
    uint16_t reg;
    int bit;
};

// The alarm bits the W83627DHG, the W83677HG and the NCT6776 have in common
// (words A, B, C at 0x459-0x45B), followed by a chip's own ones.
inline std::vector<SensorAlarmBit> WinbondAlarmBits(std::initializer_list<SensorAlarmBit> own) {
    std::vector<SensorAlarmBit> bits{{1000, 0x459, 0}, {1001, 0x459, 1}, {1002, 0x459, 2}, {1003, 0x459, 3},
                               {1004, 0x45A, 0}, {1005, 0x45B, 5}, {1006, 0x45B, 4}, {1007, 0x45B, 0},
                               {1008, 0x45B, 1}, {2000, 0x459, 4}, {2001, 0x459, 5}, {2002, 0x45A, 5},
                               {3000, 0x459, 6}, {3001, 0x459, 7}, {3003, 0x45A, 3}};
    bits.insert(bits.end(), own);
    return bits;
}

// A voltage input: its reading register and its high and low limit registers.
struct VoltageInputRegs {
    int id;
    uint16_t reading, high, low;
};

// The board's sensors for `inputs`, conversion 1.0: input i reads 0x10 + i in
// `sim` and has the limits 8 * (100 + i) and 8 * (50 + i) mV, whose register
// writes are appended to `limits`.
inline std::string StageVoltageInputs(SimSuperIo& sim, const std::vector<VoltageInputRegs>& inputs, Writes& limits) {
    std::string sensors;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const int n = static_cast<int>(i);
        sensors += SensorXml(inputs[i].id, "V" + std::to_string(n), "1.0", 8 * (100 + n), 8 * (50 + n));
        sim.SetHwm(inputs[i].reading, static_cast<uint8_t>(0x10 + n));
        limits.push_back(HwmWrite(inputs[i].high, static_cast<uint8_t>(100 + n)));
        limits.push_back(HwmWrite(inputs[i].low, static_cast<uint8_t>(50 + n)));
    }
    return sensors;
}

class ChipTest : public ::testing::Test {
protected:
    ChipTest() { bus.SetStrict(true); }
    ~ChipTest() override { ResetMsrModuleState(); }
    void TearDown() override {
        for (const std::string& violation : bus.Violations()) ADD_FAILURE() << "bus: " << violation;
    }

    SimSuperIo& InstallW83627(uint8_t indexPort = 0x2E) {
        return *bus.InstallChip(SimSuperIo::W83627DHG(indexPort));
    }

    // The system-information record of `halvex` names this board.
    void SetBoard(CHalvex& halvex, const std::string& vendor, const std::string& model) {
        FakeTools fakes(dir.path());
        fakes.Install("lspci");
        fakes.Answer("lspci", {"-n"}, "");
        halvex.systemInfo.ParseLshw(LshwXml(vendor, model));
        ASSERT_EQ(halvex.systemInfo.BoardVendor(), vendor);
    }

    TempDir dir;
    HostCapture host;
    SimPortIo bus;
    ScopedPortIo scoped{bus};
};
