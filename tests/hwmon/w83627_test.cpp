// The W83627DHG driver over the simulated chip: initialisation, readings,
// limits, alarms and the watchdog's register sequences.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "hwmon/hwm_config.h"
#include "hwmon/w83627.h"
#include "plugin/host_channel.h"
#include "tests/hwmon/chip_fixture.h"

namespace {

// Logical device numbers of the watchdog, the ACPI block and the hardware monitor. The driver
// writes one of them to register 0x07 before it touches that device's registers, which is why
// nearly all expected write lists below begin with ConfigWrite(0, 0x07, ...). The tests stage
// register values in the simulated chip, run one driver call and compare the ordered writes, the
// sensor records or the XML. They also check that configuration mode has been left, since a driver
// call enters and leaves it by itself.
constexpr uint8_t kWdt = 0x08, kAcpi = 0x0A, kHwm = 0x0B;

class W83627 : public ChipTest {
protected:
    W83627() : sim(InstallW83627(0x2E)), chip(0xA020, 0x2E, "Winbond LPC I/O W83627DHG", true) {
        chip.SetBoard("Intel Corporation", "DH55TC");
    }

    // Loads the board's sensors and initialises the monitor; the accesses of
    // the initialisation are forgotten.
    void Init(const std::string& sensors) {
        // The file has to exist before InitHardwareMonitor, which looks up the board's sensors in
        // it. A failed ASSERT_TRUE ends only this helper; the calling test would run on.
        dir.Write(kHwmConfigFile, HwmConfigXml(sensors));
        ASSERT_TRUE(chip.InitHardwareMonitor());
        sim.ClearAccesses();
        host.Clear();
    }

    const SensorRecord& Sensor(int id) const { return FindSensor(chip, id); }
    std::string Elements(bool full) { return ElementsOf(chip, full); }

    // Declared before chip, and so initialised first: the simulated chip is already on the bus
    // when the driver object is constructed.
    SimSuperIo& sim;
    CW83627 chip;
};

TEST_F(W83627, InitialisationEnablesTheMonitorAtItsBase) {
    dir.Write(kHwmConfigFile, HwmConfigXml(SensorXml(1000, "CPU", "1.0", 1500, 800)));
    // Bits other than bit 0 are set beforehand to show that the driver changes just the enable
    // bit: 0x02 becomes 0x03 and 0x10 becomes 0x11.
    sim.SetHwm(0x040, 0x02);
    sim.SetHwm(0x55D, 0x10);
    ASSERT_TRUE(chip.InitHardwareMonitor());
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwm), ConfigWrite(kHwm, 0x30, 0x01), HwmWrite(0x040, 0x03),
                                    HwmWrite(0x55D, 0x11)}));
    EXPECT_EQ(chip.MonitorAddressPort(), 0x295);
    EXPECT_EQ(chip.MonitorDataPort(), 0x296);
    EXPECT_EQ(chip.BankRegister(), 0x4E);
    EXPECT_FALSE(sim.InConfigMode());
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{
                               "Hardware monitoring configuration successfully loaded for intel corporation "
                               "motherboard dh55tc",
                               "Hardware monitoring port address = 0x0295 \n",
                           }));
    EXPECT_TRUE(host.HasLog("Hardware monitoring port address = 0x0295 \n", 25));
}

TEST_F(W83627, WithoutABoardEntryTheChipIsNotTouched) {
    dir.Write(kHwmConfigFile, HwmConfigXml(SensorXml(1000, "CPU", "1.0", 1500, 800), "Supermicro"));
    EXPECT_FALSE(chip.InitHardwareMonitor());
    // The board lookup comes before any port access, so not even the configuration keys are sent.
    EXPECT_TRUE(bus.Log().empty());
}

TEST_F(W83627, AMonitorBaseWithoutRoomIsRefusedAndNoMonitorPortIsUsed) {
    // With 0xFFFC the data port would be 0xFFFC + 6 = 0x10002, beyond 16 bits. The device keeps
    // its base in two registers, high byte in 0x60 and low byte in 0x61.
    for (uint16_t base : {0x0000, 0xFFFC}) {
        host.Clear();
        bus.ClearLog();
        sim.ClearAccesses();
        sim.SetDeviceReg(kHwm, 0x60, static_cast<uint8_t>(base >> 8));
        sim.SetDeviceReg(kHwm, 0x61, static_cast<uint8_t>(base & 0xFF));
        // A new driver for each base, so that nothing from the pass before can influence the
        // result.
        CW83627 fresh(0xA020, 0x2E, "Winbond LPC I/O W83627DHG", true);
        fresh.SetBoard("Intel", "DH55");
        dir.Write(kHwmConfigFile, HwmConfigXml(SensorXml(1000, "CPU", "1.0", 1500, 800)));
        EXPECT_FALSE(fresh.InitHardwareMonitor()) << base;
        auto errors = host.Logs(75);
        ASSERT_EQ(errors.size(), 1u) << base;
        char expected[160];
        std::snprintf(expected, sizeof expected,
                      "Hardware monitoring is not available because the hardware monitor address 0x%04X is not valid",
                      base);
        EXPECT_EQ(errors[0], expected);
        // The monitor device is selected and activated before its base is judged, so these two
        // writes happen even on refusal; the enable bits in the monitor's own registers are not
        // reached.
        EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwm), ConfigWrite(kHwm, 0x30, 0x01)})) << base;
        for (const auto& access : bus.Log()) {
            EXPECT_TRUE(access.port == 0x2E || access.port == 0x2F || access.port == 0x80) << access.port;
        }
        // The failure path has to leave configuration mode too.
        EXPECT_FALSE(sim.InConfigMode());
    }
}

TEST_F(W83627, VoltageInputsUseTheirReadingAndLimitRegisters) {
    // Each row gives the sensor ID, the reading register, the high limit and the low limit.
    const std::vector<VoltageInputRegs> inputs{
        {1000, 0x020, 0x02B, 0x02C}, {1001, 0x021, 0x02D, 0x02E}, {1002, 0x022, 0x02F, 0x030},
        {1003, 0x023, 0x031, 0x032}, {1004, 0x024, 0x033, 0x034}, {1005, 0x025, 0x035, 0x036},
        {1006, 0x026, 0x037, 0x038}, {1007, 0x550, 0x554, 0x555}, {1008, 0x551, 0x556, 0x557}};
    Writes limits{ConfigWrite(0, 0x07, kHwm)};
    // StageVoltageInputs returns the sensor XML and adds the expected limit writes to limits,
    // which already starts with the device selection.
    Init(StageVoltageInputs(sim, inputs, limits));
    chip.UpdateVoltages();
    EXPECT_EQ(sim.Writes(), limits);
    // One raw step counts 8 with the staged conversion; for i = 2 the raw value 0x12 = 18 gives
    // 144.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Sensor(inputs[i].id).value, (0x10 + i) * 8) << inputs[i].id;
    EXPECT_FALSE(sim.InConfigMode());

    // Limits once: the second pass only reads.
    sim.ClearAccesses();
    chip.UpdateVoltages();
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwm)}));
}

TEST_F(W83627, VoltageConversionAndLimitRules) {
    // The value is raw * 8 * conversion, and a limit goes the other way, limit / (8 * conversion),
    // truncated and held within 0 to 255. With conversion 2.0, raw 0x7D = 125 gives 2000, and the
    // limits are 1500 / 16 = 93 and 800 / 16 = 50. A negative conversion turns both limits
    // negative, so they become 0. With 1e30 the value stops at the largest int and the limits fall
    // below one step, so they are 0 as well.
    const struct {
        const char* conversion;
        uint8_t raw;
        int max, min;
        int value;
        uint8_t high, low;
    } cases[] = {
        {"1.0", 0x7D, 1500, 800, 1000, 0xBB, 0x64},  // 187.5 truncated
        {"2.0", 0x7D, 1500, 800, 2000, 93, 50},
        {"0.5", 0xFF, 1000, 500, 1020, 250, 125},
        {"1.0", 0x7D, 4000, 800, 1000, 255, 0x64},  // 500 steps: clamped
        {"1.0", 0x7D, 1500, -800, 1000, 0xBB, 0},   // below 0: clamped
        {"0", 0x7D, 1500, 800, 0, 0, 0},            // no division by 0
        {"-1.5", 0x7D, 1500, 800, -1500, 0, 0},
        {"1e30", 0x7D, 1500, 800, 2147483647, 0, 0},
    };
    for (const auto& c : cases) {
        // Limits are written once per driver object, so each case needs a fresh one to see them.
        CW83627 fresh(0xA020, 0x2E, "Winbond LPC I/O W83627DHG", true);
        fresh.SetBoard("Intel", "DH55");
        dir.Write(kHwmConfigFile, HwmConfigXml(SensorXml(1000, "CPU", c.conversion, c.max, c.min)));
        ASSERT_TRUE(fresh.InitHardwareMonitor());
        sim.ClearAccesses();
        sim.SetHwm(0x020, c.raw);
        fresh.UpdateVoltages();
        EXPECT_EQ(fresh.Sensors()[0].value, c.value) << c.conversion;
        EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwm), HwmWrite(0x02B, c.high), HwmWrite(0x02C, c.low)}))
            << c.conversion << " " << c.max;
    }
}

TEST_F(W83627, AZeroConversionReadsZeroAndIsNeverReported) {
    Init(SensorXml(1001, "3.3V", "0", 3500, 3100));
    sim.SetHwm(0x021, 0xD0);
    for (int pass = 0; pass < 2; ++pass) {
        chip.UpdateSensors();
        EXPECT_EQ(Sensor(1001).value, 0);
        EXPECT_EQ(Elements(false), "");
        // A reading of 0 is left out even of the full document, which otherwise repeats readings
        // that have not changed. The raw value 0xD0 shows that the zero comes from the conversion.
        EXPECT_EQ(Elements(true), "");
    }
}

TEST_F(W83627, TemperaturesAddTheirOffsetAndWriteLimitsOnce) {
    Init(SensorXml(2000, "CPU", "1", 70, 65) + SensorXml(2001, "System", "1", 100, 90) +
         SensorXml(2002, "Aux", "1", 80, 300));
    // Reading and offset are both signed bytes: 0x2D is 45, 0xFE is -2, which gives 43. Likewise
    // 0x85 with offset 0 reads -123.
    sim.SetHwm(0x027, 0x2D);
    sim.SetHwm(0x454, 0xFE);
    sim.SetHwm(0x150, 0x85);
    sim.SetHwm(0x455, 0x00);
    sim.SetHwm(0x250, 0x30);
    sim.SetHwm(0x456, 0x05);
    chip.UpdateTemperatures();
    EXPECT_EQ(Sensor(2000).value, 43);
    EXPECT_EQ(Sensor(2001).value, -123);
    EXPECT_EQ(Sensor(2002).value, 53);
    // The chip compares limits with the reading before the offset is added, so the offset is taken
    // off the limit: 70 - (-2) = 72 = 0x48, and 80 - 5 = 75 = 0x4B. For each sensor the maximum is
    // written before the minimum.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwm), HwmWrite(0x039, 0x48), HwmWrite(0x03A, 0x43),
                                    HwmWrite(0x155, 0x64), HwmWrite(0x153, 0x5A), HwmWrite(0x255, 0x4B),
                                    HwmWrite(0x253, 0x27)}));
    sim.ClearAccesses();
    chip.UpdateTemperatures();
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwm)}));
}

TEST_F(W83627, FansUseTheirCountDivisorAndLimitRegisters) {
    Init(SensorXml(3000, "CPU Fan", "1", 0, 1000) + SensorXml(3001, "Sys 1", "1", 0, 6000) +
         SensorXml(3002, "Sys 2", "1", 0, 1000) + SensorXml(3003, "Sys 3", "1", 0, 1000) +
         SensorXml(3004, "Sys 4", "1", 0, 9000));
    // Each fan has a three-bit divisor exponent whose low two bits and bit 2 usually lie in
    // different registers. Fan 3000 takes 2 from bits 5:4 here and 4 from bit 5 of 0x05D, which
    // makes 6.
    sim.SetHwm(0x047, 0x60);  // 3001 bits 1:0 = 1, 3000 bits 1:0 = 2
    sim.SetHwm(0x05D, 0xA0);  // 3003 and 3000 bit 2
    sim.SetHwm(0x059, 0x07);  // 3004 bits 1:0 = 1, 3002 bits 1:0 = 3
    sim.SetHwm(0x04C, 0x80);  // 3002 bit 2
    sim.SetHwm(0x04B, 0x00);
    sim.SetHwm(0x028, 10);
    sim.SetHwm(0x029, 135);
    sim.SetHwm(0x03F, 11);
    sim.SetHwm(0x02A, 50);
    sim.SetHwm(0x553, 150);
    // A limit is a count, worked out with the fan's present exponent: for 3000, 1350000 / (1000 <<
    // 6) = 21; for 3001, 1350000 / (6000 << 1) = 112. Because the count depends on the exponent, a
    // changed divisor needs a new limit. The registers do not follow the IDs: 3002 uses 0x03E and
    // 3003 uses 0x03D.
    const Writes limits{ConfigWrite(0, 0x07, kHwm), HwmWrite(0x03B, 21),  HwmWrite(0x03C, 112),
                        HwmWrite(0x03E, 10),        HwmWrite(0x03D, 84), HwmWrite(0x55C, 75)};
    for (int pass = 0; pass < 2; ++pass) {
        sim.ClearAccesses();
        chip.UpdateFans();
        EXPECT_EQ(Sensor(3000).value, 2109);  // 1350000 / (10 << 6)
        EXPECT_EQ(Sensor(3001).value, 5000);  // 1350000 / (135 << 1)
        EXPECT_EQ(Sensor(3002).value, 958);   // 1350000 / (11 << 7)
        EXPECT_EQ(Sensor(3003).value, 1687);  // 1350000 / (50 << 4)
        EXPECT_EQ(Sensor(3004).value, 4500);  // 1350000 / (150 << 1)
        EXPECT_EQ(sim.Writes(), limits) << "the fan limits are written on every pass";
    }
}

TEST_F(W83627, AFanLimitThatDoesNotFitIsWrittenAs254) {
    Init(SensorXml(3000, "CPU Fan", "1", 0, 1500) + SensorXml(3001, "No limit", "1", 0, 0));
    sim.SetHwm(0x047, 0x50);  // both fans at exponent 1
    sim.SetHwm(0x028, 0x5A);
    sim.SetHwm(0x029, 0x5A);
    chip.UpdateFans();
    EXPECT_EQ(Sensor(3000).value, 7500);
    EXPECT_EQ(Sensor(3001).value, 7500);
    // 1350000 / (1500 << 1) = 450 does not fit 8 bits; Min 0 writes no limit.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwm), HwmWrite(0x03B, 254)}));
}

// Puts fan 3000's exponent together from its two registers. The shift binds tighter than the
// bitwise or, so just the bit from 0x05D moves to position 2: 0x60 and 0xA0 give 2 | 1 << 2 = 6.
int Exponent3000(const SimSuperIo& sim) {
    return ((sim.Hwm(0x047) >> 4) & 3) | ((sim.Hwm(0x05D) >> 5) & 1) << 2;
}

TEST_F(W83627, AStoppedFanKeepsItsValueAndStepsTheDivisorEachPass) {
    Init(SensorXml(3000, "CPU Fan", "1", 0, 0));
    sim.SetHwm(0x047, 0x1F);  // exponent bits 1:0 = 1; the other bits belong to others
    sim.SetHwm(0x05D, 0x1F);
    sim.SetHwm(0x028, 0x5A);
    // A first pass with a valid count stores 7500, the value that must outlast the stopped passes.
    chip.UpdateFans();
    ASSERT_EQ(Sensor(3000).value, 7500);

    // The exponent starts at 1, grows by one per pass and wraps from 7 to 0.
    const int expected[] = {2, 3, 4, 5, 6, 7, 0, 1};
    for (int pass = 0; pass < 8; ++pass) {
        // Counts 0 and 255 both mean that there is no usable measurement; 0 must not reach the
        // division.
        sim.SetHwm(0x028, pass % 2 ? 0 : 255);
        sim.ClearAccesses();
        chip.UpdateFans();
        EXPECT_EQ(Exponent3000(sim), expected[pass]) << pass;
        EXPECT_EQ(Sensor(3000).value, 7500) << pass;
        // The masks take out the exponent's own bits, 5:4 here and bit 5 in 0x05D; what is left
        // must be unchanged, since other fans keep their divisor bits there.
        EXPECT_EQ(sim.Hwm(0x047) & 0xCF, 0x0F) << pass;
        EXPECT_EQ(sim.Hwm(0x05D) & 0xDF, 0x1F) << pass;
        // One device selection and both divisor registers. Both are written even if only one part
        // changes, as in the step from 2 to 3. With Min 0 no limit write is added.
        ASSERT_EQ(sim.Writes().size(), 3u) << pass;
        EXPECT_EQ(sim.Writes()[1].reg, 0x047) << "bits 1:0 first";
        EXPECT_EQ(sim.Writes()[2].reg, 0x05D);
    }
}

TEST_F(W83627, DivisorFieldsInOneRegisterAreWrittenOneAfterTheOther) {
    Init(SensorXml(3004, "Sys 4", "1", 0, 0));
    sim.SetHwm(0x059, 0x5E);  // 3004: bits 3:2 = 3, bit 7 = 0: exponent 3
    sim.SetHwm(0x553, 255);
    chip.UpdateFans();
    // The exponent goes from 3 to 4, so bits 3:2 become 0 (0x5E to 0x52) and then bit 7 becomes 1
    // (0x52 to 0xD2). The second write has to build on the result of the first; built on the old
    // 0x5E it would give 0xDE and bring the cleared bits back.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwm), HwmWrite(0x059, 0x52), HwmWrite(0x059, 0xD2)}));
}

TEST_F(W83627, AlarmBitsBelongToTheirSensors) {
    // The argument adds the bit for fan 3004 to the list that the helper supplies.
    const std::vector<SensorAlarmBit> bits = WinbondAlarmBits({{3004, 0x45B, 7}});
    std::string sensors;
    for (const auto& b : bits) sensors += SensorXml(b.id, "S", "1", 0, 0);
    sensors += SensorXml(3002, "no alarm bit", "1", 0, 0) + SensorXml(1009, "unknown input", "1", 0, 0);
    Init(sensors);
    for (const auto& b : bits) {
        // Sets exactly one alarm bit over all three registers, so a sensor tied to the wrong bit
        // shows up as a second alarm or a wrong one.
        for (uint16_t reg : {0x459, 0x45A, 0x45B}) sim.SetHwm(reg, reg == b.reg ? 1 << b.bit : 0);
        sim.ClearAccesses();
        chip.UpdateAlarms();
        for (const SensorRecord& record : chip.Sensors()) {
            EXPECT_EQ(record.alarm, record.id == b.id) << "bit of " << b.id << ", sensor " << record.id;
        }
        for (const RegAccess& access : sim.Accesses()) {
            EXPECT_EQ(access.space, RegAccess::Hwm) << "no configuration register";
            EXPECT_FALSE(access.write);
        }
        // The count stays at three however many sensors are configured: the registers are read
        // once per pass, not once per sensor.
        EXPECT_EQ(sim.Accesses().size(), 3u) << "each alarm register read once";
    }
    // With all bits set, a sensor that has no alarm bit must still stay out of alarm.
    for (uint16_t reg : {0x459, 0x45A, 0x45B}) sim.SetHwm(reg, 0xFF);
    chip.UpdateAlarms();
    EXPECT_FALSE(Sensor(3002).alarm);
    EXPECT_FALSE(Sensor(1009).alarm);
    EXPECT_TRUE(Sensor(1000).alarm);
}

// A driver whose monitor ports are set without a board entry.
class BareW83627 : public CW83627 {
public:
    // Exposes SetMonitorBase, so the driver can run with an empty sensor list, which
    // InitHardwareMonitor is not used for here.
    BareW83627() : CW83627(0xA020, 0x2E, "Winbond LPC I/O W83627DHG", true) {}
    using CSuperIo::SetMonitorBase;
};

TEST_F(W83627, AnEmptyListStillEntersAndLeavesForEachReaderAndReadsTheAlarms) {
    BareW83627 empty;
    ASSERT_TRUE(empty.SetMonitorBase(0x290, 0x4E));
    empty.UpdateSensors();
    // One device selection each for voltages, temperatures and fans. The alarm pass adds none, as
    // it uses monitor registers alone.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwm), ConfigWrite(0, 0x07, kHwm), ConfigWrite(0, 0x07, kHwm)}));
    std::vector<uint16_t> monitorReads;
    for (const RegAccess& access : sim.Accesses()) {
        if (access.space == RegAccess::Hwm) monitorReads.push_back(access.reg);
    }
    EXPECT_EQ(monitorReads, (std::vector<uint16_t>{0x459, 0x45A, 0x45B}));
    EXPECT_FALSE(sim.InConfigMode());
}

TEST_F(W83627, SensorsGoIntoBothDocumentsAndAlarmsAreRaisedAndClearedOnce) {
    Init(SensorXml(1000, "CPU Core", "1.0", 1500, 800) + SensorXml(2000, "CPU", "1", 70, 65) +
         SensorXml(3000, "CPU Fan", "1", 0, 600) + SensorXml(1009, "unknown input", "1", 0, 0));
    sim.SetHwm(0x020, 0x7D);
    sim.SetHwm(0x027, 0x2D);
    sim.SetHwm(0x047, 0x10);
    sim.SetHwm(0x028, 0x5A);
    // One value of the fan-alarm word per pass: clear, set, set, clear.
    sim.SetHwmSequence(0x459, {0x00, 0x40, 0x40, 0x00});

    chip.UpdateSensors();
    // The full document leaves the pending changes alone: the status document built next still
    // reports all three sensors.
    EXPECT_EQ(Elements(true),
              "<Voltage ID=\"1000\" Label=\"CPU Core\" Value=\"1000\" Type=\"1\" Max=\"1500\" Min=\"800\" />"
              "<Temperature ID=\"2000\" Label=\"CPU\" Value=\"45\" Type=\"2\" Max=\"70\" />"
              "<FanSpeed ID=\"3000\" Label=\"CPU Fan\" Value=\"7500\" Type=\"3\" Min=\"600\" />");

    // The first status document carries every reading with its alarm state.
    TiXmlElement first("Sensors");
    chip.AppendSensorsXml(first, false);
    int count = 0;
    for (const TiXmlElement* e = first.FirstChildElement(); e; e = e->NextSiblingElement(), ++count) {
        EXPECT_STREQ(e->Attribute("Alarm"), "0");
        EXPECT_NE(e->Attribute("Time"), nullptr);
        EXPECT_EQ(std::string(e->Attribute("Message")), std::string(e->Attribute("Label")) + " value is in normal range");
    }
    // Four sensors are configured, but 1009 has no known input and so yields no element.
    EXPECT_EQ(count, 3);
    // Building the status document marks its sensors as reported, so asking again without a new
    // pass gives nothing.
    EXPECT_EQ(Elements(false), "") << "nothing new";

    chip.UpdateSensors();  // the fan goes into alarm
    TiXmlElement second("Sensors");
    chip.AppendSensorsXml(second, false);
    const TiXmlElement* fan = second.FirstChildElement();
    ASSERT_NE(fan, nullptr);
    EXPECT_STREQ(fan->Value(), "FanSpeed");
    EXPECT_STREQ(fan->Attribute("Alarm"), "1");
    EXPECT_STREQ(fan->Attribute("Message"), "CPU Fan value exceeds threshold");
    // Voltage and temperature did not change their alarm state, so the fan is the only element.
    EXPECT_EQ(fan->NextSiblingElement(), nullptr);

    chip.UpdateSensors();  // still in alarm: nothing to report
    EXPECT_EQ(Elements(false), "");

    chip.UpdateSensors();  // cleared
    TiXmlElement fourth("Sensors");
    chip.AppendSensorsXml(fourth, false);
    fan = fourth.FirstChildElement();
    ASSERT_NE(fan, nullptr);
    EXPECT_STREQ(fan->Attribute("Alarm"), "0");
    EXPECT_STREQ(fan->Attribute("Message"), "CPU Fan value is in normal range");
    EXPECT_FALSE(Sensor(1009).limitsWritten) << "an unknown input is never read";
}

class W83627Watchdog : public W83627 {
protected:
    // Stages the registers as found at start-up. Bits the driver does not own are set on purpose,
    // so the tests can tell a changed bit from an overwritten register.
    W83627Watchdog() {
        sim.SetDeviceReg(kAcpi, 0x30, 0x00);
        sim.SetDeviceReg(kAcpi, 0xF7, 0x10);
        sim.SetDeviceReg(kAcpi, 0xF4, 0x05);  // bit 2: the last reset came from the watchdog
        sim.SetDeviceReg(kWdt, 0x30, 0x80);
        sim.SetDeviceReg(kWdt, 0xF5, 0x48);   // firmware left minute mode (bit 3) set
        sim.SetDeviceReg(kWdt, 0xF7, 0xC3);
    }
};

TEST_F(W83627Watchdog, ArmReloadAndStopWriteExactlyTheseRegisters) {
    chip.EnableWatchdogEvent();
    // Both registers keep their other bits: 0x00 becomes 0x01, and 0x10 gains bit 2 to become
    // 0x14.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kAcpi), ConfigWrite(kAcpi, 0x30, 0x01),
                                    ConfigWrite(kAcpi, 0xF7, 0x14)}));
    EXPECT_FALSE(sim.InConfigMode());

    sim.ClearAccesses();
    EXPECT_TRUE(chip.WasResetByWatchdog());
    // The value read is written back unchanged, and that write clears the cause bit. The answer
    // can therefore be had once; a caller that needs it later must keep it.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kAcpi), ConfigWrite(kAcpi, 0xF4, 0x05)}));
    EXPECT_FALSE(chip.WasResetByWatchdog()) << "reading the cause clears it";

    sim.ClearAccesses();
    chip.StartWatchdog(40);
    // The count in 0xF6 comes last, once the device is active and the unit is chosen. 0x48 becomes
    // 0x42 as bit 3 (minutes) is cleared and bit 1 set; 0xC3 becomes 0x03 as bits 7:6 are cleared.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kWdt), ConfigWrite(kWdt, 0x30, 0x81),
                                    ConfigWrite(kWdt, 0xF5, 0x42), ConfigWrite(kWdt, 0xF7, 0x03),
                                    ConfigWrite(kWdt, 0xF6, 40)}));
    EXPECT_EQ(chip.ReloadValue(), 40);
    ASSERT_TRUE(sim.WatchdogCounting());
    EXPECT_DOUBLE_EQ(sim.WatchdogRemaining(), 40.0) << "seconds, not minutes";
    EXPECT_FALSE(sim.WatchdogEvents().back().minutes);
    EXPECT_FALSE(sim.InConfigMode());

    // Leaves 15 of the 40 seconds, so the full 40 seen after the kick can only come from the
    // reload. KickWatchdog takes no argument and writes the value that StartWatchdog stored.
    sim.Advance(25);
    sim.ClearAccesses();
    chip.KickWatchdog();
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kWdt), ConfigWrite(kWdt, 0xF6, 40)}));
    EXPECT_DOUBLE_EQ(sim.WatchdogRemaining(), 40.0);
    EXPECT_EQ(sim.CountEvents(SimSuperIo::WatchdogEvent::Reloaded), 1);

    sim.ClearAccesses();
    const double before = sim.Now();
    chip.StopWatchdog();
    // Only the activation bit of CR30 is cleared; bit 7 stays.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kWdt), ConfigWrite(kWdt, 0xF6, 0x00),
                                    ConfigWrite(kWdt, 0x30, 0x80)}));
    EXPECT_EQ(chip.ReloadValue(), 0);
    EXPECT_FALSE(sim.WatchdogCounting());
    EXPECT_FALSE(sim.WatchdogExpired());
    EXPECT_EQ(sim.DeviceReg(kWdt, 0x30), 0x80);
    // The pause runs on the simulated clock, so the test can measure it without waiting.
    EXPECT_NEAR(sim.Now() - before, 0.1, 1e-9) << "one try, with its pause";
    EXPECT_FALSE(sim.InConfigMode());
}

TEST_F(W83627Watchdog, AStopWhoseActivationBitNeverClearsGivesUpAfterTenTries) {
    chip.StartWatchdog(40);
    // Bit 0 of CR30 now ignores writes, so the driver keeps finding the device active after each
    // attempt.
    sim.SetReadOnlyBits(kWdt, 0x30, 0x01);
    sim.ClearAccesses();
    const double before = sim.Now();
    host.Clear();
    chip.StopWatchdog();
    Writes expected{ConfigWrite(0, 0x07, kWdt), ConfigWrite(kWdt, 0xF6, 0x00)};
    // The count is zeroed once, and only the write to CR30 is repeated: ten tries with a pause of
    // 0.1 s each make the 1.0 s checked below. Giving up is silent, and configuration mode is
    // still left.
    for (int i = 0; i < 10; ++i) expected.push_back(ConfigWrite(kWdt, 0x30, 0x80));
    EXPECT_EQ(sim.Writes(), expected);
    EXPECT_NEAR(sim.Now() - before, 1.0, 1e-9);
    EXPECT_TRUE(host.Logs().empty());
    EXPECT_FALSE(sim.InConfigMode());
}

TEST_F(W83627Watchdog, TheTriggerSetsBit5OfCRF7) {
    chip.TriggerWatchdog();
    // 0xC3 | 0x20 = 0xE3, so the other bits stay. The trigger works without StartWatchdog having
    // run.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kWdt), ConfigWrite(kWdt, 0xF7, 0xE3)}));
}

TEST_F(W83627Watchdog, TheCounterExpiresWithoutReloadsAndLeavesTheResetCause) {
    chip.EnableWatchdogEvent();
    // The fixture starts with the cause bit set. This read clears it, so the true result at the
    // end must come from the expiry in this test.
    EXPECT_TRUE(chip.WasResetByWatchdog());
    chip.StartWatchdog(10);
    for (int i = 0; i < 5; ++i) {
        // Each kick comes half a second before the 10 s run out; 47.5 s pass in all without an
        // expiry.
        sim.Advance(9.5);
        chip.KickWatchdog();
    }
    EXPECT_FALSE(sim.WatchdogExpired());
    // No kick follows, and the counter expires when exactly its full time has passed since the
    // last one.
    sim.Advance(10.0);
    EXPECT_TRUE(sim.WatchdogExpired());
    EXPECT_TRUE(chip.WasResetByWatchdog());
}

}  // namespace
