// The W83627DHG-P/PT, W83627THF/THG and W83627UHG drivers over the simulated
// chip: what they do differently from the W83627DHG.
#include <gtest/gtest.h>

#include "hwmon/detect.h"
#include "hwmon/w83627ppt.h"
#include "hwmon/w83627thg.h"
#include "hwmon/w83627uhg.h"
#include "tests/hwmon/winbond_driver_fixture.h"

namespace {

// The id passed in is the one the chip answers, while DeviceId() gives it with the lowest hex
// digit cleared, so 0x8283 becomes 0x8280.
TEST(WinbondFactory, EachChipGetsItsDriver) {
    EXPECT_NE(dynamic_cast<CW83627PPT*>(CreateSuperIo(0xB073, 0x2E, "Intel").get()), nullptr);
    EXPECT_NE(dynamic_cast<CW83627UHG*>(CreateSuperIo(0xA232, 0x2E, "Intel").get()), nullptr);
    // Held in a variable because the later checks still use the driver; the two objects above die
    // at the end of their own statement.
    auto thg = CreateSuperIo(0x8283, 0x4E, "Intel");
    ASSERT_NE(dynamic_cast<CW83627THG*>(thg.get()), nullptr);
    EXPECT_FALSE(thg->HasWatchdog());
    EXPECT_EQ(thg->DeviceId(), 0x8280);
}

class W83627PPT : public WinbondDriverTest<CW83627PPT> {
protected:
    W83627PPT() : WinbondDriverTest(0xB073, 0xB070) {}
};

// The speed comes straight from a two-byte RPM word, high byte first: 0x05 and 0xDC make 1500,
// 0x0B and 0xB8 make 3000. The count register only decides whether that word may be used. The
// divisor exponent matters for the limit alone.
TEST_F(W83627PPT, FansGiveTheirRpmWordWhileTheCountIsUsable) {
    Init(SensorXml(3000, "CPU Fan", "1", 0, 1500) + SensorXml(3002, "Sys 2", "1", 0, 6000) +
         SensorXml(3004, "Sys 4", "1", 0, 0));
    sim.SetHwm(0x047, 0x10);  // 3000 exponent 1
    sim.SetHwm(0x028, 0x00);  // count 0 is usable here
    sim.SetHwm(0x650, 0x05);
    sim.SetHwm(0x651, 0xDC);
    sim.SetHwm(0x03F, 0x40);  // 3002 exponent 0
    sim.SetHwm(0x656, 0x0B);
    sim.SetHwm(0x657, 0xB8);
    sim.SetHwm(0x553, 0x10);  // 3004: RPM word 0
    // The second pass runs with unchanged registers, so the missing limit writes can only come
    // from the driver remembering that it has written them.
    for (int pass = 0; pass < 2; ++pass) {
        sim.ClearAccesses();
        chip->UpdateFans();
        EXPECT_EQ(Sensor(3000).value, 1500);
        EXPECT_EQ(Sensor(3002).value, 3000);
        EXPECT_EQ(Sensor(3004).value, 0);
        Writes expected{ConfigWrite(0, 0x07, kHwmDevice)};
        if (pass == 0) {
            // 1350000 / (1500 << 1) is 450, more than the 8-bit register holds, so the limit is
            // capped at 254. Sensor 3004 has a minimum of 0 and gets no limit at all.
            expected.push_back(HwmWrite(0x03B, 254));  // 450 does not fit
            expected.push_back(HwmWrite(0x03E, 225));  // 1350000 / 6000
        }
        EXPECT_EQ(sim.Writes(), expected) << "limits once";
    }
    EXPECT_EQ(Elements(true).find("ID=\"3004\""), std::string::npos) << "a fan word of 0 is not reported";
}

// A count of 255 means the divisor is too small for the present speed. The driver then leaves the
// stored value alone and raises the exponent by one for the next reading.
TEST_F(W83627PPT, ACountOf255KeepsTheValueAndStepsTheDivisor) {
    Init(SensorXml(3001, "Sys 1", "1", 0, 0));
    sim.SetHwm(0x047, 0x4F);  // 3001 bits 1:0 = 1
    sim.SetHwm(0x05D, 0x1F);
    sim.SetHwm(0x029, 100);
    sim.SetHwm(0x652, 0x07);
    sim.SetHwm(0x653, 0xD0);
    chip->UpdateFans();
    ASSERT_EQ(Sensor(3001).value, 2000);
    sim.SetHwm(0x029, 255);
    // The RPM word would now read 0x0700, which is 1792. The value staying at 2000 shows that the
    // word is not taken over.
    sim.SetHwm(0x653, 0x00);
    sim.ClearAccesses();
    chip->UpdateFans();
    EXPECT_EQ(Sensor(3001).value, 2000);
    // The exponent goes from 1 to 2: bits 7:6 of 0x047 change from 01 to 10, turning 0x4F into
    // 0x8F with the lower six bits kept. Bit 2 of the exponent lives in 0x05D and stays 0, yet
    // that register is written back too.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwmDevice), HwmWrite(0x047, 0x8F), HwmWrite(0x05D, 0x1F)}));
}

TEST_F(W83627PPT, AlarmsAreReadInsideConfigurationMode) {
    Init(SensorXml(3004, "Sys 4", "1", 0, 0) + SensorXml(1006, "V6", "1", 0, 0) + SensorXml(3002, "Sys 2", "1", 0, 0));
    // 0x90 sets bits 7 and 4 of the third word, one for each of the two sensors expected in alarm.
    SetAlarmWords(0x00, 0x00, 0x90);
    chip->UpdateAlarms();
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwmDevice)}));
    EXPECT_TRUE(Sensor(3004).alarm);
    EXPECT_TRUE(Sensor(1006).alarm);
    EXPECT_FALSE(Sensor(3002).alarm);
    // Configuration mode must be left again after the alarm words are read, or the chip would stay
    // open for configuration between passes.
    EXPECT_FALSE(sim.InConfigMode());
}

TEST_F(W83627PPT, VoltagesAndTemperaturesAreThoseOfTheW83627DHG) {
    // The temperature is the reading plus the offset in 0x456: 48 + 5 = 53. The limits go the
    // other way, since the chip compares them with the raw reading: 80 - 5 = 0x4B and 75 - 5 =
    // 0x46.
    Init(SensorXml(1006, "V6", "0", 1500, 800) + SensorXml(2002, "Aux", "1", 80, 75));
    sim.SetHwm(0x026, 0x7D);
    sim.SetHwm(0x250, 0x30);
    sim.SetHwm(0x456, 0x05);
    chip->UpdateSensors();
    EXPECT_EQ(Sensor(1006).value, 0);
    EXPECT_EQ(Sensor(2002).value, 53);
    // A conversion of 0 writes both limits as 0, as on the W83627DHG.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwmDevice), HwmWrite(0x037, 0), HwmWrite(0x038, 0),
                                    ConfigWrite(0, 0x07, kHwmDevice), HwmWrite(0x255, 0x4B), HwmWrite(0x253, 0x46),
                                    ConfigWrite(0, 0x07, kHwmDevice), ConfigWrite(0, 0x07, kHwmDevice)}));
}

class W83627THG : public WinbondDriverTest<CW83627THG> {
protected:
    W83627THG() : WinbondDriverTest(0x8283, 0x8280) {}
};

TEST_F(W83627THG, InitialisationLeavesConfigurationModeBeforeStartingTheMonitor) {
    // The last argument is the device id in decimal, 33408 being 0x8280. Init() is not used here
    // because it forgets the accesses that this test has to look at.
    dir.Write(kHwmConfigFile, HwmConfigXml(SensorXml(1001, "V1", "1", 0, 0), "Intel", "DH55", "33408"));
    Make();
    sim.SetHwm(0x040, 0x02);
    sim.SetHwm(0x55D, 0x10);
    std::vector<bool> configModeAtMonitorWrites;
    // Port 0x296 is the data port of the monitor at 0x290. The hook notes for each write to it
    // whether the chip is in configuration mode at that moment.
    bus.beforeAccess = [&](const SimPortIo::PortAccess& access) {
        if (access.write && access.port == 0x296) configModeAtMonitorWrites.push_back(sim.InConfigMode());
    };
    ASSERT_TRUE(chip->InitHardwareMonitor());
    // The hook refers to a local vector, so it is removed before that vector goes out of scope.
    bus.beforeAccess = nullptr;
    // Starting the monitor sets bit 0 and keeps the other bits: 0x02 becomes 0x03 and 0x10 becomes
    // 0x11.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwmDevice), ConfigWrite(kHwmDevice, 0x30, 0x01),
                                    HwmWrite(0x040, 0x03), HwmWrite(0x55D, 0x11)}));
    // Without this check the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(configModeAtMonitorWrites.empty());
    for (bool inConfig : configModeAtMonitorWrites) EXPECT_FALSE(inConfig);
    EXPECT_TRUE(host.HasLog("Hardware monitoring port address = 0x0295 \n", 25));
}

// Register 0x018 picks the formula for input 1000. In core mode the value is raw x 4.88 + 690, so
// a raw 0 gives 690, and the conversion factor is left out. Inputs 1005 and 1006 do not exist here
// and their registers must not be touched.
TEST_F(W83627THG, VoltagesStepBy16AndInput1000HasACoreMode) {
    Init(SensorXml(1000, "Core", "2.0", 1500, 600) + SensorXml(1001, "3.3V", "1.5", 5000, 3000) +
         SensorXml(1004, "12V", "0", 5000, 3000) + SensorXml(1005, "none", "1", 0, 0) +
         SensorXml(1006, "none", "1", 0, 0));
    sim.SetHwm(0x018, 0x01);
    sim.SetHwm(0x020, 0x00);
    sim.SetHwm(0x021, 0x64);
    sim.SetHwm(0x024, 0x64);
    chip->UpdateVoltages();
    // The mode has to be known before input 1000 is converted, hence its register is the first one
    // read.
    EXPECT_EQ(HwmReads().front(), 0x018);
    EXPECT_EQ(Sensor(1000).value, 690);
    EXPECT_EQ(Sensor(1001).value, 2400);  // 100 x 16 x 1.5
    EXPECT_EQ(Sensor(1004).value, 0);
    EXPECT_FALSE(WasRead(0x025));
    EXPECT_FALSE(WasRead(0x026));
    // Core mode: (1500 - 690) / 4.88 = 165.9, (600 - 690) / 4.88 below 0;
    // 5000 / 24 = 208.3, 3000 / 24 = 125; conversion 0 writes none.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwmDevice), HwmWrite(0x02B, 165), HwmWrite(0x02C, 0),
                                    HwmWrite(0x02D, 208), HwmWrite(0x02E, 125)}));

    sim.SetHwm(0x018, 0x00);
    sim.SetHwm(0x020, 0x64);
    chip->UpdateVoltages();
    // 100 x 16 = 1600; applying the configured factor 2.0 would have given 3200.
    EXPECT_EQ(Sensor(1000).value, 1600) << "without core mode the conversion does not apply";
    sim.SetHwm(0x018, 0xFF);
    sim.SetHwm(0x020, 0x64);
    chip->UpdateVoltages();
    EXPECT_EQ(Sensor(1000).value, 1178);  // 100 x 4.88 + 690
}

// Here the speed is worked out from the count: 1350000 / (90 << 1) = 7500. The limit uses the same
// exponent, 1350000 / (6000 << 1) = 112 after truncation. Sensor 3001 keeps 0 although its count
// register holds a usable value.
TEST_F(W83627THG, OneFanAndTheChipsOwnAlarmBits) {
    Init(SensorXml(3000, "CPU Fan", "1", 0, 6000) + SensorXml(3001, "Sys 1", "1", 0, 1000) +
         SensorXml(1004, "V4", "1", 0, 0) + SensorXml(1005, "V5", "1", 0, 0));
    sim.SetHwm(0x047, 0x10);
    sim.SetHwm(0x028, 0x5A);
    sim.SetHwm(0x029, 0x5A);
    chip->UpdateFans();
    EXPECT_EQ(Sensor(3000).value, 7500);
    EXPECT_EQ(Sensor(3001).value, 0);
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwmDevice), HwmWrite(0x03B, 112)}));

    sim.ClearAccesses();
    // Bit 0 of the second word raises nothing for 1004 on this chip, while bit 5 of the third word
    // belongs to 1005.
    SetAlarmWords(0x00, 0x01, 0x20);
    chip->UpdateAlarms();
    EXPECT_TRUE(sim.Writes().empty()) << "no configuration mode";
    EXPECT_FALSE(Sensor(1004).alarm);
    EXPECT_TRUE(Sensor(1005).alarm);
}

TEST_F(W83627THG, TheWatchdogIsNeverArmed) {
    CHalvex halvex;
    // Port access and the watchdog are both enabled, so neither setting can be the reason why
    // nothing starts.
    halvex.portIoAllowed = true;
    halvex.watchdogEnabled = true;
    SetBoard(halvex, "Intel", "DH55");
    halvex.DetectSuperIo();
    ASSERT_NE(dynamic_cast<CW83627THG*>(halvex.chip.get()), nullptr);
    // Detection itself accesses the chip, so its traces are dropped to leave only what
    // StartWatchdog() does.
    sim.ClearAccesses();
    host.Clear();
    halvex.StartWatchdog();
    EXPECT_FALSE(halvex.watchdogRunning);
    EXPECT_TRUE(sim.Accesses().empty());
    EXPECT_TRUE(host.Logs().empty());
}

class W83627UHG : public WinbondDriverTest<CW83627UHG> {
protected:
    W83627UHG() : WinbondDriverTest(0xA232, 0xA230) {}
};

// The exponent has three bits in two registers: for 3000, bits 5:4 of 0x047 give 3 and bit 5 of
// 0x05D adds 4, making 7. Sensor 3002 is not on this chip, so its count register is never read.
TEST_F(W83627UHG, FanLimitsAreWrittenOnceAndTheDivisorWraps) {
    Init(SensorXml(3000, "CPU Fan", "1", 0, 1000) + SensorXml(3001, "Sys 1", "1", 0, 600) +
         SensorXml(3002, "none", "1", 0, 600));
    sim.SetHwm(0x047, 0x70);  // 3000 bits 1:0 = 3, 3001 bits 1:0 = 1
    sim.SetHwm(0x05D, 0x20);  // 3000 bit 2: exponent 7
    sim.SetHwm(0x028, 1);
    sim.SetHwm(0x029, 0x5A);
    sim.SetHwm(0x03F, 0x5A);
    for (int pass = 0; pass < 2; ++pass) {
        sim.ClearAccesses();
        chip->UpdateFans();
        EXPECT_EQ(Sensor(3000).value, 10546);  // 1350000 / (1 << 7)
        EXPECT_EQ(Sensor(3001).value, 7500);
        Writes expected{ConfigWrite(0, 0x07, kHwmDevice)};
        if (pass == 0) {
            expected.push_back(HwmWrite(0x03B, 10));   // 1350000 / (1000 << 7)
            expected.push_back(HwmWrite(0x03C, 254));  // 1125 does not fit
        }
        EXPECT_EQ(sim.Writes(), expected) << pass;
    }
    EXPECT_FALSE(WasRead(0x03F));

    // A stopped fan at exponent 7 wraps to 0, both fields cleared.
    for (uint8_t count : {0, 255}) {
        // Both divisor registers are set anew for each count, because the previous turn has
        // already wrapped them to 0.
        sim.SetHwm(0x047, 0x70);
        sim.SetHwm(0x05D, 0x20);
        sim.SetHwm(0x028, count);
        chip->UpdateFans();
        // Only bits 5:4 are cleared; 0x40 is the exponent 1 of sensor 3001, which must survive. A
        // count of 0 is treated like 255 here, unlike on the W83627DHG-P.
        EXPECT_EQ(sim.Hwm(0x047), 0x40) << int(count);
        EXPECT_EQ(sim.Hwm(0x05D), 0x00) << int(count);
        EXPECT_EQ(Sensor(3000).value, 10546);
    }
}

// A raw 0x7D is 125 steps of 8, giving 1000. The limits of 1005 are 1500 / 8 = 187 (0xBB) and 800
// / 8 = 100 (0x64). With a conversion of 0, sensor 1007 gets no limit writes.
TEST_F(W83627UHG, NoInput1006AndLimitsOnlyWithAConversion) {
    Init(SensorXml(1005, "V5", "1.0", 1500, 800) + SensorXml(1006, "V6", "1.0", 1500, 800) +
         SensorXml(1007, "V7", "0", 1500, 800));
    sim.SetHwm(0x025, 0x7D);
    sim.SetHwm(0x026, 0x7D);
    sim.SetHwm(0x550, 0x7D);
    chip->UpdateVoltages();
    EXPECT_EQ(Sensor(1005).value, 1000);
    EXPECT_EQ(Sensor(1006).value, 0);
    EXPECT_FALSE(WasRead(0x026));
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwmDevice), HwmWrite(0x035, 0xBB), HwmWrite(0x036, 0x64)}));

    sim.ClearAccesses();
    // 0xB0 sets bits 7, 5 and 4. Of the configured sensors only 1005 may react, as 1006 is not an
    // input of this chip.
    SetAlarmWords(0x00, 0x00, 0xB0);
    chip->UpdateAlarms();
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwmDevice)})) << "inside configuration mode";
    EXPECT_TRUE(Sensor(1005).alarm);
    EXPECT_FALSE(Sensor(1006).alarm);
    EXPECT_FALSE(sim.InConfigMode());
}

}  // namespace
