// The NCT6776F/D and NCT5573D driver over the simulated chip.
#include <gtest/gtest.h>

#include "hwmon/detect.h"
#include "hwmon/nct6776.h"
#include "tests/hwmon/winbond_driver_fixture.h"

namespace {

// Drives CNct6776 against a simulated chip and checks both the values it derives and the exact
// order of its register writes. The constructor leaves the watchdog and ACPI registers with stray
// bits set, so each expected write shows which bits the driver changes and which it keeps. Monitor
// tests load a sensor list with Init, place raw bytes in the simulator, run one update pass and
// compare records and accesses. Watchdog tests first replace the driver through MakeChip, because
// its last argument decides whether the ACPI registers are used.
class Nct6776 : public WinbondDriverTest<CNct6776> {
protected:
    Nct6776() : WinbondDriverTest(0xC333, 0xC330) {
        // CR2B is preset with bit 2 set: the NCT5573D path must clear it (0x46 to 0x42), the
        // NCT6776 path must leave it.
        sim.SetGlobal(0x2B, 0x46);
        sim.SetDeviceReg(kAcpiDevice, 0xF4, 0x05);  // the last reset came from the watchdog
        sim.SetDeviceReg(kAcpiDevice, 0xF7, 0x10);
        sim.SetDeviceReg(kWdtDevice, 0x30, 0x80);
        sim.SetDeviceReg(kWdtDevice, 0xF5, 0x48);  // minute mode left set
        // Arming must turn 0xD3 into 0x03: the upper four bits go, the lower four stay.
        sim.SetDeviceReg(kWdtDevice, 0xF7, 0xD3);
    }

    void MakeChip(const char* description, bool acpiUsable) {
        chip = std::make_unique<CNct6776>(0xC330, 0x2E, description, true, acpiUsable);
    }
};

// Both chips answer with the same id and share one class, so the board maker's name decides. The
// comparison is case-sensitive: "ASRock" selects the NCT5573D, "asrock" does not.
TEST_F(Nct6776, TheFactoryTellsTheTwoChipsApart) {
    auto asrock = CreateSuperIo(0xC333, 0x2E, "ASRock");
    auto other = CreateSuperIo(0xC333, 0x2E, "asrock");
    ASSERT_NE(dynamic_cast<CNct6776*>(asrock.get()), nullptr);
    ASSERT_NE(dynamic_cast<CNct6776*>(other.get()), nullptr);
    EXPECT_FALSE(dynamic_cast<CNct6776&>(*asrock).AcpiWatchdogUsable());
    EXPECT_EQ(asrock->Description(), "NCT5573D Nuvoton LPC I/O");
    EXPECT_TRUE(dynamic_cast<CNct6776&>(*other).AcpiWatchdogUsable());
    EXPECT_EQ(other->Description(), "Nuvoton LPC I/O NCT6776F / NCT6776D");
}

TEST_F(Nct6776, TheNct6776ArmsWithItsAcpiRegistersAndInSeconds) {
    MakeChip("Nuvoton LPC I/O NCT6776F / NCT6776D", true);
    chip->EnableWatchdogEvent();
    // 0x10 becomes 0x14: bit 2 is added and the bit already set survives.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kAcpiDevice), ConfigWrite(kAcpiDevice, 0xF7, 0x14)}))
        << "no CR30 write";
    sim.ClearAccesses();
    // The status is cleared by writing back the value read, 0x05, so the first call answers true
    // and the second false. A caller gets the answer once.
    EXPECT_TRUE(chip->WasResetByWatchdog());
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kAcpiDevice), ConfigWrite(kAcpiDevice, 0xF4, 0x05)}));
    EXPECT_FALSE(chip->WasResetByWatchdog());

    sim.ClearAccesses();
    // Arming keeps bit 7 of CR30 while setting bit 0. In CRF5 it clears minute mode (bit 3) and
    // sets bit 1, so 0x48 becomes 0x42 and the 40 counts as seconds.
    chip->StartWatchdog(40);
    // The time-out first, then the status bits of CRF7 are cleared.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kWdtDevice), ConfigWrite(kWdtDevice, 0x30, 0x81),
                                    ConfigWrite(kWdtDevice, 0xF5, 0x42), ConfigWrite(kWdtDevice, 0xF6, 40),
                                    ConfigWrite(kWdtDevice, 0xF7, 0x03)}));
    EXPECT_EQ(sim.Global(0x2B), 0x46);
    EXPECT_EQ(chip->ReloadValue(), 40);
    ASSERT_TRUE(sim.WatchdogCounting());
    EXPECT_DOUBLE_EQ(sim.WatchdogRemaining(), 40.0);
    EXPECT_FALSE(sim.InConfigMode());
    EXPECT_EQ(sim.DeviceReg(0x0D, 0xF7), 0x00) << "logical device 0x0D is left alone";

    // Ten seconds are left at this point, so a full 40 afterwards proves that the kick reloads the
    // counter.
    sim.Advance(30);
    chip->KickWatchdog();
    EXPECT_DOUBLE_EQ(sim.WatchdogRemaining(), 40.0);
    sim.ClearAccesses();
    chip->StopWatchdog();
    // The counter is zeroed before the device is deactivated, and bit 7 of CR30 is again
    // preserved.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kWdtDevice), ConfigWrite(kWdtDevice, 0xF6, 0x00),
                                    ConfigWrite(kWdtDevice, 0x30, 0x80)}));
    EXPECT_FALSE(sim.WatchdogCounting());
}

TEST_F(Nct6776, TheNct5573dHasNoAcpiWatchdogRegistersAndReroutesItsOutput) {
    MakeChip("NCT5573D Nuvoton LPC I/O", false);
    chip->EnableWatchdogEvent();
    // The simulated CRF4 still holds the watchdog status 0x05, so false comes from the driver's
    // flag and not from an empty register.
    EXPECT_FALSE(chip->WasResetByWatchdog());
    EXPECT_TRUE(sim.Accesses().empty());
    EXPECT_TRUE(bus.Log().empty()) << "no port is touched";

    chip->StartWatchdog(60);
    // The output is rerouted through the global CR2B before the device is activated and the
    // counter loaded.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kWdtDevice), ConfigWrite(0, 0x2B, 0x42),
                                    ConfigWrite(kWdtDevice, 0x30, 0x81), ConfigWrite(kWdtDevice, 0xF5, 0x42),
                                    ConfigWrite(kWdtDevice, 0xF6, 60), ConfigWrite(kWdtDevice, 0xF7, 0x03)}));
    EXPECT_DOUBLE_EQ(sim.WatchdogRemaining(), 60.0);
    EXPECT_FALSE(sim.InConfigMode());
}

// Readings are signed bytes: 0xF6 is -10. Limits are cut to their low byte, so Max -2 is written
// as 0xFE and Min 300 as 0x2C (300 - 256 = 44). Each source select precedes the limits of its
// sensor.
TEST_F(Nct6776, TemperaturesAreReadAsTheyAreAfterTheirSourceSelect) {
    Init(SensorXml(2000, "CPU", "1", 70, 65) + SensorXml(2003, "PECI", "1", 60, 55) +
             SensorXml(2004, "PCH", "1", -2, 300),
         true);
    sim.SetHwm(0x027, 0x2D);
    sim.SetHwm(0x454, 0xFE);  // read, not added
    sim.SetHwm(0x62B, 60);
    sim.SetHwm(0x62C, 0xF6);
    chip->UpdateTemperatures();
    EXPECT_EQ(Sensor(2000).value, 45);
    EXPECT_EQ(Sensor(2003).value, 60);
    EXPECT_EQ(Sensor(2004).value, -10);
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwmDevice), HwmWrite(0x621, 0x01), HwmWrite(0x039, 70),
                                    HwmWrite(0x03A, 65), HwmWrite(0x624, 0x0C), HwmWrite(0x672, 60),
                                    HwmWrite(0x673, 55), HwmWrite(0x625, 0x0E), HwmWrite(0x677, 0xFE),
                                    HwmWrite(0x678, 0x2C)}));
    EXPECT_EQ(HwmReads(), (std::vector<uint16_t>{0x027, 0x454, 0x62B, 0x62C})) << "2003 and 2004 have no offset";
    sim.ClearAccesses();
    chip->UpdateTemperatures();
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwmDevice), HwmWrite(0x621, 0x01), HwmWrite(0x624, 0x0C),
                                    HwmWrite(0x625, 0x0E)}))
        << "limits once, sources every pass";
}

// The limit itself already raises the alarm: 60 against Max 60 and 0xFB (-5) against Max -5 do, 59
// and 0xFA (-6) do not. Comparing unsigned would fail the last case, where 0x85 is -123. All alarm
// bits are set, so a driver that consulted them would fail on 59.
TEST_F(Nct6776, TheAuxiliaryTemperaturesCompareWithMaxThemselves) {
    Init(SensorXml(2003, "PECI", "1", 60, 55) + SensorXml(2004, "PCH", "1", -5, 0), true);
    SetAlarmWords(0xFF, 0xFF, 0xFF);  // no chip bit belongs to them
    const struct {
        uint8_t peci, pch;
        bool peciAlarm, pchAlarm;
    } cases[] = {{60, 0xFB, true, true}, {59, 0xFA, false, false}, {0x85, 0x05, false, true}};
    for (const auto& c : cases) {
        sim.SetHwm(0x62B, c.peci);
        sim.SetHwm(0x62C, c.pch);
        chip->UpdateSensors();
        EXPECT_EQ(Sensor(2003).alarm, c.peciAlarm) << int(c.peci);
        EXPECT_EQ(Sensor(2004).alarm, c.pchAlarm) << int(c.pch);
    }
}

// Two bytes form the RPM, high byte first: 0x05DC is 1500. Words up to 0x00A4 (164) give 0 here
// while 0x00A5 counts as a real speed, and 0xFFFF gives -1. The 13500 of fan 3003 is clamped to
// 8190 (0xFF, 0x1E), one below the all-ones count that means no limit.
TEST_F(Nct6776, FanWords) {
    Init(SensorXml(3000, "CPU Fan", "1", 0, 1500) + SensorXml(3001, "Sys 1", "1", 0, 0) +
             SensorXml(3003, "Sys 3", "1", 0, 100) + SensorXml(3005, "Sys 5", "1", 0, 1500),
         true);
    sim.SetHwm(0x656, 0x05);
    sim.SetHwm(0x657, 0xDC);
    sim.SetHwm(0x658, 0x00);
    sim.SetHwm(0x659, 0xA4);
    sim.SetHwm(0x65A, 0xFF);
    sim.SetHwm(0x65B, 0xFF);
    sim.SetHwm(0x65E, 0x00);
    sim.SetHwm(0x65F, 0xA5);
    chip->UpdateFans();
    EXPECT_EQ(Sensor(3000).value, 1500);
    EXPECT_EQ(Sensor(3001).value, 0) << "0x00A4 is no fan";
    EXPECT_EQ(Sensor(3003).value, -1);
    EXPECT_EQ(Sensor(3005).value, 0xA5);
    // 1350000 / 1500 = 900: 0x1C and 0x04.  Min 0 leaves the fan without a
    // limit (the all-ones count); 1350000 / 100 does not fit 13 bits.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwmDevice), HwmWrite(0x63A, 0x1C), HwmWrite(0x63B, 0x04),
                                    HwmWrite(0x63C, 0xFF), HwmWrite(0x63D, 0x1F), HwmWrite(0x63E, 0xFF),
                                    HwmWrite(0x63F, 0x1E), HwmWrite(0x642, 0x1C), HwmWrite(0x643, 0x04)}));
    sim.ClearAccesses();
    chip->UpdateFans();
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwmDevice)})) << "limits once";
    // A fan reading 0 is left out even of the full list, while -1 is still reported.
    EXPECT_EQ(Elements(true).find("ID=\"3001\""), std::string::npos);
    EXPECT_NE(Elements(true).find("<FanSpeed ID=\"3003\" Label=\"Sys 3\" Value=\"-1\""), std::string::npos);
}

// One step is 8 mV: 0x7D is 125 steps, or 1000 mV. Max 1500 gives 187.5 steps, truncated to 0xBB,
// and Min 800 gives 0x64. With conversion 0 there is no raw value to match a limit, so neither
// register is written.
TEST_F(Nct6776, VoltageLimitsNeedAConversionAbove0) {
    Init(SensorXml(1000, "CPU", "1.0", 1500, 800) + SensorXml(1006, "zero", "0", 1500, 800), true);
    sim.SetHwm(0x020, 0x7D);
    sim.SetHwm(0x026, 0x7D);
    chip->UpdateVoltages();
    EXPECT_EQ(Sensor(1000).value, 1000);
    EXPECT_EQ(Sensor(1006).value, 0);
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwmDevice), HwmWrite(0x02B, 0xBB), HwmWrite(0x02C, 0x64)}));
}

TEST_F(Nct6776, AlarmBits) {
    const std::vector<SensorAlarmBit> bits = WinbondAlarmBits({{3004, 0x45A, 2}, {3005, 0x45B, 7}});
    std::string sensors;
    for (const auto& b : bits) sensors += SensorXml(b.id, "S", "1", 0, 0);
    // Neither extra sensor owns an alarm bit: 2003 is compared with its Max in software and 3002
    // has no input here. They must stay quiet while the other bits are raised one by one.
    Init(sensors + SensorXml(2003, "PECI", "1", 100, 0) + SensorXml(3002, "none", "1", 0, 0), true);
    for (const auto& b : bits) ExpectOnlyAlarm(b.reg, b.bit, b.id);
    for (const RegAccess& access : sim.Accesses()) {
        if (access.reg == 0x459) {
            EXPECT_EQ(access.space, RegAccess::Hwm);
        }
    }
}

}  // namespace
