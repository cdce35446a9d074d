// Byte ports with their POST-code echo, configuration and hardware-monitor
// register access, and the MSR reads.
#include <vector>

#include <gtest/gtest.h>

#include "hwmon/port_io.h"
#include "hwmon/superio.h"
#include "tests/hwmon/chip_fixture.h"

namespace {

using Access = SimPortIo::PortAccess;

// W and R build the port accesses that the tests here compare with the bus log; the first field is
// true for a write. The comparison is of whole vectors, so order matters and an extra or absent
// access fails the test. A helper access to a chip port shows up as two entries: the access
// itself, then a write of the same byte to port 0x80, which also holds for bytes that were read.
Access W(uint16_t port, uint8_t value) { return {true, port, value}; }
Access R(uint16_t port, uint8_t value) { return {false, port, value}; }

// A chip object with the monitor base set directly.
class BareChip : public CSuperIo {
public:
    // The using line makes SetMonitorBase callable from the tests, so monitor registers can be
    // reached without a sensor configuration.
    explicit BareChip(uint8_t indexPort) : CSuperIo(0xA020, indexPort, "test chip", true) {}
    using CSuperIo::SetMonitorBase;
};

class PortAccess : public ChipTest {};

TEST_F(PortAccess, ConfigurationRegisterReadIsIndexThenDataEachEchoed) {
    SimSuperIo& sim = InstallW83627();
    BareChip chip(0x2E);
    chip.EnterConfigMode();
    // Drops the entry keys from the log, so that the vectors below hold nothing but the register
    // access.
    bus.ClearLog();
    EXPECT_EQ(chip.ReadConfigReg(0x20), 0xA0);
    EXPECT_EQ(bus.Log(), (std::vector<Access>{W(0x2E, 0x20), W(0x80, 0x20), R(0x2F, 0xA0), W(0x80, 0xA0)}));

    bus.ClearLog();
    chip.WriteConfigReg(0x07, 0x0B);
    EXPECT_EQ(bus.Log(), (std::vector<Access>{W(0x2E, 0x07), W(0x80, 0x07), W(0x2F, 0x0B), W(0x80, 0x0B)}));
    EXPECT_EQ(sim.Global(0x07), 0x0B);
}

TEST_F(PortAccess, EnterAndExitConfigModeSendTheWinbondKeys) {
    SimSuperIo& sim = InstallW83627();
    BareChip chip(0x2E);
    chip.EnterConfigMode();
    // 0xAA, the byte ExitConfigMode sends, goes out before the two 0x87 that open configuration
    // mode.
    EXPECT_EQ(bus.Log(), (std::vector<Access>{W(0x2E, 0xAA), W(0x80, 0xAA), W(0x2E, 0x87), W(0x80, 0x87),
                                              W(0x2E, 0x87), W(0x80, 0x87)}));
    EXPECT_TRUE(sim.InConfigMode());
    bus.ClearLog();
    chip.ExitConfigMode();
    EXPECT_EQ(bus.Log(), (std::vector<Access>{W(0x2E, 0xAA), W(0x80, 0xAA)}));
    EXPECT_FALSE(sim.InConfigMode());
}

TEST_F(PortAccess, MonitorRegistersSelectTheirBankOnEveryAccess) {
    SimSuperIo& sim = InstallW83627();
    sim.SetHwm(0x027, 0x31);
    BareChip chip(0x2E);
    ASSERT_TRUE(chip.SetMonitorBase(0x290, 0x4E));
    // The two ports lie at fixed distances from the base: 0x290 + 5 = 0x295 selects the register,
    // 0x290 + 6 = 0x296 carries the data.
    EXPECT_EQ(chip.MonitorAddressPort(), 0x295);
    EXPECT_EQ(chip.MonitorDataPort(), 0x296);

    chip.WriteHwmReg(0x554, 0x9C);
    // The register number holds bank and index together: for 0x554, bank 5 goes into the bank
    // register 0x4E first, then index 0x54 is selected and the value is written.
    EXPECT_EQ(bus.Log(), (std::vector<Access>{W(0x295, 0x4E), W(0x80, 0x4E), W(0x296, 0x05), W(0x80, 0x05),
                                              W(0x295, 0x54), W(0x80, 0x54), W(0x296, 0x9C), W(0x80, 0x9C)}));
    EXPECT_EQ(sim.Hwm(0x554), 0x9C);

    // Bank 0 is selected explicitly although bank 5 was the last one.
    bus.ClearLog();
    EXPECT_EQ(chip.ReadHwmReg(0x027), 0x31);
    EXPECT_EQ(bus.Log(), (std::vector<Access>{W(0x295, 0x4E), W(0x80, 0x4E), W(0x296, 0x00), W(0x80, 0x00),
                                              W(0x295, 0x27), W(0x80, 0x27), R(0x296, 0x31), W(0x80, 0x31)}));
}

TEST_F(PortAccess, MonitorBasesWithoutRoomForTheirPortsAreRefused) {
    // The data port at base + 6 must still fit 16 bits: 0xFFFA + 6 would be 0x10000, while 0xFFF9
    // below ends exactly at 0xFFFF. Base 0 is refused as well.
    for (uint16_t base : {0x0000, 0xFFFA, 0xFFFF}) {
        host.Clear();
        BareChip chip(0x2E);
        EXPECT_FALSE(chip.SetMonitorBase(base, 0x4E)) << base;
        EXPECT_EQ(chip.MonitorAddressPort(), 0) << base;
        EXPECT_EQ(host.Logs(75).size(), 1u) << base;
    }
    BareChip chip(0x2E);
    EXPECT_TRUE(chip.SetMonitorBase(0xFFF9, 0x4E));
    EXPECT_EQ(chip.MonitorDataPort(), 0xFFFF);
}

TEST_F(PortAccess, AFailedMsrLoadWarnsOnceAndEveryReadGivesZero) {
    bus.SetMsrModuleLoads(false);
    // A nonzero register value makes sure that the zeros below come from the refused read and not
    // from the register.
    bus.SetMsr(0x198, 0x0000200000000000ull);
    EXPECT_EQ(ReadMsr(0x198), 0u) << "not loaded yet: no read";
    EXPECT_EQ(bus.MsrReads(), 0);

    EXPECT_FALSE(LoadMsrModuleOnce());
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{"Cannot load msr module"}));
    EXPECT_TRUE(host.HasLog("Cannot load msr module", 50));
    // The failure is remembered: a second call neither tries the load again nor logs a second
    // time. ReadMsr keeps returning 0 without reaching the bus.
    EXPECT_FALSE(LoadMsrModuleOnce());
    EXPECT_EQ(bus.MsrModuleLoadCalls(), 1);
    EXPECT_EQ(host.Logs().size(), 1u);
    EXPECT_EQ(ReadMsr(0x198), 0u);
    EXPECT_EQ(bus.MsrReads(), 0);
}

TEST_F(PortAccess, ALoadedMsrModuleReadsCpuZerosRegister) {
    bus.SetMsr(0x198, 0x0000200000000C29ull);
    EXPECT_TRUE(LoadMsrModuleOnce());
    EXPECT_TRUE(host.Logs().empty());
    EXPECT_EQ(ReadMsr(0x198), 0x0000200000000C29ull);
    BareChip chip(0x2E);
    EXPECT_EQ(chip.ReadMsr(0x198), 0x0000200000000C29ull);
    EXPECT_EQ(ReadMsr(0x199), 0u) << "an MSR that cannot be read";
    // The free function and the chip's ReadMsr both rely on the one load made above; neither
    // starts another.
    EXPECT_EQ(bus.MsrModuleLoadCalls(), 1);
}

TEST(SimulatedBus, StrictModeReportsForeignPortsAndMissingEchoes) {
    SimPortIo bus;
    bus.SetStrict(true);
    bus.InstallChip(SimSuperIo::W83627DHG());
    ScopedPortIo scoped(bus);
    // WriteIoPort sends the echo itself, so this access breaks only the rule about foreign ports.
    WriteIoPort(0x70, 0x01);  // the CMOS index port: not the chip's
    PortIo().Out(0x2E, 0x87);  // no echo follows
    // The bus reports the first raw write when another access arrives in place of its echo.
    // Nothing follows this second write, hence one such entry and not two.
    PortIo().Out(0x2E, 0x87);
    EXPECT_EQ(bus.Violations(), (std::vector<std::string>{
                                    "access to port 0x0070 outside the chip",
                                    "access to port 0x002E not followed by its byte on port 0x0080",
                                }));
}

TEST(PortIoBackEnd, WithoutABackEndThePrivilegeIsRefusedAndTheBusFloats) {
    SetPortIo(nullptr);
    EXPECT_FALSE(PortIo().RequestPrivilege());
    EXPECT_EQ(ReadIoPort8(0x2F), 0xFF);
    // Starts at 7 to show that a failed read leaves the output argument as it was.
    uint64_t value = 7;
    EXPECT_FALSE(PortIo().ReadMsr(0x198, value));
    EXPECT_EQ(value, 7u);
}

}  // namespace
