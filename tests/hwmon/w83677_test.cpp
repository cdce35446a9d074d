// The W83676HG-I / W83677HG driver over the simulated chip.
#include <gtest/gtest.h>

#include "hwmon/w83677.h"
#include "tests/hwmon/winbond_driver_fixture.h"

namespace {

class W83677 : public WinbondDriverTest<CW83677> {
protected:
    W83677() : WinbondDriverTest(0xB473, 0xB470) {}
};

// A limit is divided by the conversion, so 0 and negative factors are left out. The reading is
// still converted: 125 x 8 x -1 gives -1000 for sensor 1007.
TEST_F(W83677, VoltageLimitsNeedAConversionAbove0) {
    Init(SensorXml(1000, "CPU", "1.0", 1500, 800) + SensorXml(1006, "zero", "0", 1500, 800) +
         SensorXml(1007, "negative", "-1", 1500, 800));
    sim.SetHwm(0x020, 0x7D);
    sim.SetHwm(0x026, 0x7D);
    sim.SetHwm(0x550, 0x7D);
    for (int pass = 0; pass < 2; ++pass) {
        sim.ClearAccesses();
        chip->UpdateVoltages();
        Writes expected{ConfigWrite(0, 0x07, kHwmDevice)};
        if (pass == 0) {
            expected.push_back(HwmWrite(0x02B, 0xBB));
            expected.push_back(HwmWrite(0x02C, 0x64));
        }
        EXPECT_EQ(sim.Writes(), expected) << pass;
        EXPECT_EQ(Sensor(1000).value, 1000);
        EXPECT_EQ(Sensor(1006).value, 0);
        EXPECT_EQ(Sensor(1007).value, -1000);
        // Skipping the limits does not mark them as written, so the second pass also shows that
        // the conversion check itself keeps holding them back.
        EXPECT_FALSE(Sensor(1006).limitsWritten);
    }
    EXPECT_FALSE(sim.InConfigMode());
}

// Readings are signed bytes with a signed offset: 0x2D is 45 and 0xFE is -2, giving 43, while 0x85
// is -123. The limits have the offset subtracted, so 70 becomes 72 (0x48) and 65 becomes 67
// (0x43).
TEST_F(W83677, TemperaturesSelectTheirSourceBeforeTheReading) {
    Init(SensorXml(2000, "CPU", "1", 70, 65) + SensorXml(2001, "System", "1", 100, 90) +
         SensorXml(2002, "Aux", "1", 80, 75));
    sim.SetHwm(0x027, 0x2D);
    sim.SetHwm(0x454, 0xFE);
    sim.SetHwm(0x150, 0x85);
    sim.SetHwm(0x250, 0x30);
    sim.SetHwm(0x456, 0x05);
    chip->UpdateTemperatures();
    EXPECT_EQ(Sensor(2000).value, 43);
    EXPECT_EQ(Sensor(2001).value, -123);
    EXPECT_EQ(Sensor(2002).value, 53);
    const struct {
        uint16_t select;
        uint8_t source;
        uint16_t reading;
    } sources[] = {{0x621, 0x01, 0x027}, {0x622, 0x02, 0x150}, {0x623, 0x03, 0x250}};
    for (const auto& s : sources) {
        // Positions are counted from 1, which leaves 0 to mean that no such access was found.
        size_t selected = 0, read = 0;
        for (size_t i = 0; i < sim.Accesses().size(); ++i) {
            const RegAccess& a = sim.Accesses()[i];
            // The last matching selection is compared with the first reading, so a source selected
            // again after the reading would fail the test too.
            if (a == HwmWrite(s.select, s.source)) selected = i + 1;
            if (a.space == RegAccess::Hwm && !a.write && a.reg == s.reading && !read) read = i + 1;
        }
        EXPECT_NE(selected, 0u) << s.select;
        EXPECT_LT(selected, read) << "source of 0x" << std::hex << s.reading << " selected first";
    }
    // Limits once, with the offset taken off.
    Writes limits;
    // The source selections at 0x621 and above and the logical device selection in 0x07 are
    // filtered out, leaving the limit registers alone.
    for (const RegAccess& a : sim.Writes()) {
        if (a.reg < 0x600 && a.reg != 0x07) limits.push_back(a);
    }
    EXPECT_EQ(limits, (Writes{HwmWrite(0x039, 0x48), HwmWrite(0x03A, 0x43), HwmWrite(0x155, 0x64),
                              HwmWrite(0x153, 0x5A), HwmWrite(0x255, 0x4B), HwmWrite(0x253, 0x46)}));
    sim.ClearAccesses();
    chip->UpdateTemperatures();
    // The sources are selected in each pass, whereas the limits must not appear a second time.
    for (const RegAccess& a : sim.Writes()) EXPECT_TRUE(a.reg == 0x07 || a.reg >= 0x621) << a;
}

// The RPM words are stored unconditionally, high byte first, so 0x05 and 0xDC give 1500. The
// divisor fields in 0x506 serve only the limits: the low nibble belongs to 3000 and the high one
// to 3001.
TEST_F(W83677, FansReadTheirRpmWordAndGetALimitOnce) {
    Init(SensorXml(3000, "CPU Fan", "1", 0, 1500) + SensorXml(3001, "Sys 1", "1", 0, 600) +
         SensorXml(3003, "Sys 3", "1", 0, 0) + SensorXml(3004, "Sys 4", "1", 0, 1000) +
         SensorXml(3002, "not on this chip", "1", 0, 1000));
    sim.SetHwm(0x506, 0x21);  // 3000 exponent 1, 3001 exponent 2
    sim.SetHwm(0x656, 0x05);
    sim.SetHwm(0x657, 0xDC);
    sim.SetHwm(0x658, 0x00);
    sim.SetHwm(0x659, 0x00);
    sim.SetHwm(0x65A, 0x12);
    sim.SetHwm(0x65B, 0x34);
    sim.SetHwm(0x65C, 0x0B);
    sim.SetHwm(0x65D, 0xB8);
    chip->UpdateFans();
    EXPECT_EQ(Sensor(3000).value, 1500);
    EXPECT_EQ(Sensor(3001).value, 0) << "a reading of 0 is stored like any other";
    // Two different bytes make a swapped byte order show up, as 0x3412 would be stored instead.
    EXPECT_EQ(Sensor(3003).value, 0x1234);
    EXPECT_EQ(Sensor(3004).value, 3000);
    EXPECT_EQ(Sensor(3002).value, 0);
    // 1350000 / (1500 << 1) = 450 does not fit: 254; 1350000 / (600 << 2) = 562: 254
    // too.  Min 0 and the fan without a limit register get none.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwmDevice), HwmWrite(0x03B, 254), HwmWrite(0x03C, 254)}));
    EXPECT_EQ(sim.Hwm(0x506), 0x21) << "no divisor is changed";

    // Other exponents would give other limits, but limits already written are not worked out
    // again.
    sim.SetHwm(0x506, 0x77);
    sim.ClearAccesses();
    chip->UpdateFans();
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwmDevice)})) << "limits once";
}

TEST_F(W83677, AFanLimitThatFitsUsesTheDivisorField) {
    Init(SensorXml(3003, "Sys 3", "1", 0, 1000));
    sim.SetHwm(0x507, 0x03);  // exponent 3
    chip->UpdateFans();
    // 1350000 / (1000 << 3) = 168
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwmDevice), HwmWrite(0x03D, 168)}));
}

// The sensor list is built from the same table that the loop walks, so each bit of the table has a
// sensor to raise. ExpectOnlyAlarm() also checks that all the other sensors stay quiet.
TEST_F(W83677, AlarmBits) {
    const std::vector<SensorAlarmBit> bits = WinbondAlarmBits({});
    std::string sensors;
    for (const auto& b : bits) sensors += SensorXml(b.id, "S", "1", 0, 0);
    Init(sensors + SensorXml(3004, "Sys 4", "1", 0, 1000) + SensorXml(3002, "none", "1", 0, 0));
    for (const auto& b : bits) ExpectOnlyAlarm(b.reg, b.bit, b.id);
    // Fan 3004 has no alarm bit: C bit 7 (the W83627DHG's) raises nothing.
    ExpectOnlyAlarm(0x45B, 7, 0);
    // With all bits of the three words set, a sensor that has no bit in them must still stay out
    // of alarm.
    SetAlarmWords(0xFF, 0xFF, 0xFF);
    chip->UpdateAlarms();
    EXPECT_FALSE(Sensor(3004).alarm);
    EXPECT_FALSE(Sensor(3002).alarm);
}

// After the start the alarm words are ignored until the status registers show nothing that counts.
// The pending state belongs to each driver object, while the note that the delay was logged is
// shared by all of them.
TEST_F(W83677, AlarmsWaitUntilTheChipStatusIsClearAndTheDelayIsLoggedOncePerProcess) {
    Init(SensorXml(1000, "CPU", "1.0", 1500, 800) + SensorXml(3000, "CPU Fan", "1", 0, 0));
    // 0x41 sets bits 0 and 6, one for each of the two sensors, and stays set to the end, so only
    // the pending status decides whether they are in alarm.
    SetAlarmWords(0x41, 0x00, 0x00);
    sim.SetHwm(0x041, 0x00);
    sim.SetHwm(0x042, 0x10);  // not among the bits that count
    sim.SetHwm(0x450, 0x04);
    sim.SetHwm(0x045, 0xAB);
    sim.SetHwm(0x042, 0x21);
    for (int pass = 0; pass < 3; ++pass) {
        sim.ClearAccesses();
        chip->UpdateAlarms();
        // All four status registers are read in each pass, even when an earlier one already
        // decides, because the log message prints all four values.
        EXPECT_EQ(HwmReads(), (std::vector<uint16_t>{0x459, 0x45A, 0x45B, 0x041, 0x042, 0x450, 0x045})) << pass;
        EXPECT_FALSE(Sensor(1000).alarm);
        EXPECT_FALSE(Sensor(3000).alarm);
        EXPECT_TRUE(chip->InitialStatusPending());
    }
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{"Delaying initial status: 00 21 04 AB \n"}));
    EXPECT_TRUE(host.HasLog("Delaying initial status: 00 21 04 AB \n", 25));

    // Each status register on its own holds the alarms back as well; a later
    // chip object logs nothing.
    const struct {
        uint16_t reg;
        uint8_t value;
        // Tells whether this value alone keeps the status pending. For instance 0x042 holds with
        // bit 0 set but not with 0xD0, and 0x045 does not hold even with 0xFF.
        bool holds;
    } cases[] = {{0x041, 0x80, true}, {0x042, 0x01, true}, {0x042, 0xD0, false}, {0x450, 0x02, true},
                 {0x450, 0xFC, false}, {0x045, 0xFF, false}};
    for (const auto& c : cases) {
        host.Clear();
        // A new object on the same chip starts with its status pending again; it loads the sensor
        // file that Init() has written.
        CW83677 other(0xB470, 0x2E, "test chip", true);
        other.SetBoard("Intel", "DH55");
        ASSERT_TRUE(other.InitHardwareMonitor());
        // The other three registers are cleared so that the register of the case is the only
        // possible cause.
        for (uint16_t reg : {0x041, 0x042, 0x450, 0x045}) sim.SetHwm(reg, reg == c.reg ? c.value : 0);
        other.UpdateAlarms();
        EXPECT_EQ(other.InitialStatusPending(), c.holds) << std::hex << c.reg << " " << int(c.value);
        // Index 1 is sensor 3000, the second entry of the configured list.
        EXPECT_EQ(other.Sensors()[1].alarm, !c.holds) << std::hex << c.reg;
        for (const std::string& log : host.Logs()) EXPECT_EQ(log.find("Delaying"), std::string::npos) << log;
    }

    // Clear at last: the alarms apply and the status registers are not read again.
    for (uint16_t reg : {0x041, 0x042, 0x450, 0x045}) sim.SetHwm(reg, 0);
    // The first driver object has been pending all along; one pass with clear registers is enough
    // to release its alarms.
    chip->UpdateAlarms();
    EXPECT_FALSE(chip->InitialStatusPending());
    EXPECT_TRUE(Sensor(1000).alarm);
    EXPECT_TRUE(Sensor(3000).alarm);
    // This value would have held the alarms back before. Once the status has cleared, the driver
    // does not return to waiting.
    sim.SetHwm(0x041, 0xFF);
    sim.ClearAccesses();
    chip->UpdateAlarms();
    EXPECT_EQ(HwmReads(), (std::vector<uint16_t>{0x459, 0x45A, 0x45B}));
    EXPECT_TRUE(Sensor(3000).alarm);
}

// One full pass has to leave values, types and limits ready for the document, in the order
// voltages, temperatures, fans. A temperature element carries only its Max, so the configured 65
// does not appear.
TEST_F(W83677, APassReadsEverythingInOrderAndLeavesConfigurationMode) {
    Init(SensorXml(1000, "CPU", "1.0", 1500, 800) + SensorXml(2000, "CPU", "1", 70, 65) +
         SensorXml(3000, "CPU Fan", "1", 0, 0));
    sim.SetHwm(0x020, 0x7D);
    sim.SetHwm(0x027, 0x2D);
    sim.SetHwm(0x656, 0x05);
    sim.SetHwm(0x657, 0xDC);
    chip->UpdateSensors();
    EXPECT_EQ(Elements(true),
              "<Voltage ID=\"1000\" Label=\"CPU\" Value=\"1000\" Type=\"1\" Max=\"1500\" Min=\"800\" />"
              "<Temperature ID=\"2000\" Label=\"CPU\" Value=\"45\" Type=\"2\" Max=\"70\" />"
              "<FanSpeed ID=\"3000\" Label=\"CPU Fan\" Value=\"1500\" Type=\"3\" Min=\"0\" />");
    EXPECT_FALSE(sim.InConfigMode());
}

}  // namespace
