// Shared set-up of the chip tests: a temporary working directory, the host
// capture and the simulated bus in strict mode as the port back end.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hwmon/port_io.h"
#include "hwmon/sim/sim_port_io.h"
#include "hwmon/sim/sim_superio.h"
#include "core/halvex.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

using RegAccess = SimSuperIo::RegAccess;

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
