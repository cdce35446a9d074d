// The NCT6791D and NCT6793D drivers over the simulated chip: initialisation,
// the bank-4 voltages, the CPU core voltage from MSR 0x198, selected
// temperatures, RPM-word fans, the four alarm words and the watchdog with its
// extra enable bit.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "core/halvex.h"
#include "hwmon/detect.h"
#include "hwmon/hwm_config.h"
#include "hwmon/nct6791.h"
#include "hwmon/nct6793.h"
#include "plugin/host_channel.h"
#include "tests/hwmon/chip_fixture.h"

namespace {

// Runs one set of tests against two related drivers, with a Model record supplying the ids, fan
// registers and watchdog bit in which they differ. The fixture installs a simulated chip on the
// bus and builds the matching driver; a test then writes a board configuration, initialises the
// monitor, places raw register or MSR values and runs an update pass. It compares the sensor
// records with the exact sequence of writes and reads. Limits are written once per sensor record,
// so tests of several limit values build a fresh driver for each. The last test takes the same
// path through CHalvex, from detection to sensor reading.
constexpr uint8_t kWdt = 0x08, kAcpi = 0x0A, kHwm = 0x0B, kDev0D = 0x0D;

inline RegAccess HwmRead(uint16_t reg, uint8_t value) {
    return {RegAccess::Hwm, false, 0, reg, value};
}

// The registers of one fan: the two bytes of its RPM word, then the two parts of its low-speed
// limit, which holds bits 12:5 and bits 4:0 of a count.
struct FanRow {
    int id;
    uint16_t high, low, limitHigh, limitLow;
};

struct Model {
    const char* name;
    uint16_t simId;  // what CR20/CR21 answer
    // The id the driver reports and the board configuration is matched by. It differs from simId
    // in the low digit, so detection has to accept 0xC803 as 0xC800.
    uint16_t deviceId;
    const char* description;
    uint8_t watchdogBit;  // CRF0 of logical device 0x0D
    std::vector<FanRow> fans;
    // Fans a board file may list although the driver has no registers for them; their records load
    // but stay at 0.
    std::vector<int> unservedFans;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Model.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const Model& model, std::ostream* out) {
    *out << model.name;
}

// Any id other than 0xC800 yields the NCT6793 driver, so a third model needs its own branch here.
std::unique_ptr<CNct679x> MakeChip(const Model& model) {
    if (model.deviceId == 0xC800) return std::make_unique<CNCT6791>(0xC800, 0x2E, model.description, true);
    return std::make_unique<CNCT6793>(0xD120, 0x2E, model.description, true);
}

// Fan 3002 is missing, so 3003 takes the third register pair, 0x4C4/0x4C5. On the NCT6793D that
// pair belongs to 3002 and the later fans each move up by one.
const Model kNct6791{"NCT6791D",
                     0xC803,
                     0xC800,
                     "Nuvoton LPC I/O NCT6791D",
                     0x40,
                     {{3000, 0x4C0, 0x4C1, 0x63A, 0x63B},
                      {3001, 0x4C2, 0x4C3, 0x63C, 0x63D},
                      {3003, 0x4C4, 0x4C5, 0x63E, 0x63F},
                      {3004, 0x4C6, 0x4C7, 0x640, 0x641},
                      {3005, 0x4C8, 0x4C9, 0x642, 0x643}},
                     {3002}};

const Model kNct6793{"NCT6793D",
                     0xD121,
                     0xD120,
                     "Nuvoton LPC I/O NCT6793D",
                     0x80,
                     {{3000, 0x4C0, 0x4C1, 0x63A, 0x63B},
                      {3001, 0x4C2, 0x4C3, 0x63C, 0x63D},
                      {3002, 0x4C4, 0x4C5, 0x63E, 0x63F},
                      {3003, 0x4C6, 0x4C7, 0x640, 0x641},
                      {3004, 0x4C8, 0x4C9, 0x642, 0x643},
                      {3005, 0x4CA, 0x4CB, 0x64A, 0x64B}},
                     {}};

// MSR 0x198 with `units` (1/8192 V) in bits 47:32.
uint64_t PerfStatus(uint64_t units) {
    // 0x2000 is 8192 units, exactly 1 V.
    return units << 32;
}

class Nct : public ChipTest, public ::testing::WithParamInterface<Model> {
protected:
    // The bus owns the simulated chip and sim only refers to it. The base address 0x290 given here
    // is what the monitor ports 0x295 and 0x296 are derived from.
    Nct()
        : sim(*bus.InstallChip(std::make_unique<SimSuperIo>(SimSuperIo::Family::Winbond, 0x2E, GetParam().simId, kHwm,
                                                            0x290))),
          chip(MakeChip(GetParam())) {
        // These are full names, while the configuration entry holds only "ASUSTeK" and "Z270"; the
        // entry must still match, whatever the case of the letters.
        chip->SetBoard("ASUSTeK COMPUTER INC.", "PRIME Z270-A");
    }

    std::string Config(const std::string& sensors) const {
        // The id is written in decimal, so 0xC800 appears in the file as 51200.
        return HwmConfigXml(sensors, "ASUSTeK", "Z270", std::to_string(GetParam().deviceId));
    }

    // Loads the board's sensors and initialises the monitor; the accesses of
    // the initialisation are forgotten.
    void Init(const std::string& sensors) {
        // The file must exist before InitHardwareMonitor runs, since that call reads it. Clearing
        // the simulator and the host afterwards lets a test compare whole access lists without the
        // start-up writes.
        dir.Write(kHwmConfigFile, Config(sensors));
        ASSERT_TRUE(chip->InitHardwareMonitor());
        sim.ClearAccesses();
        host.Clear();
    }

    const SensorRecord& Sensor(int id) const { return FindSensor(*chip, id); }
    std::string Elements(bool full) { return ElementsOf(*chip, full); }
    std::vector<uint16_t> HwmReads() const { return HwmReadsOf(sim); }

    SimSuperIo& sim;
    std::unique_ptr<CNct679x> chip;
};

// Stray bits are preset to show that each write is a read-modify-write: CR28 goes from 0x13 to
// 0x03, losing only bit 4, while 0x040 and 0x05D gain only bit 0. The device is activated before
// its monitor registers are touched.
TEST_P(Nct, InitialisationEnablesTheMonitorAndClearsBit4OfCR28) {
    dir.Write(kHwmConfigFile, Config(SensorXml(1000, "CPU", "1.0", 1500, 800)));
    sim.SetGlobal(0x28, 0x13);
    sim.SetHwm(0x040, 0x02);
    sim.SetHwm(0x05D, 0x10);
    ASSERT_TRUE(chip->InitHardwareMonitor());
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwm), ConfigWrite(kHwm, 0x30, 0x01),
                                    ConfigWrite(0, 0x28, 0x03), HwmWrite(0x040, 0x03), HwmWrite(0x05D, 0x11)}))
        << "0x55D is not touched";
    EXPECT_EQ(chip->MonitorAddressPort(), 0x295);
    EXPECT_EQ(chip->MonitorDataPort(), 0x296);
    EXPECT_EQ(chip->BankRegister(), 0x4E);
    EXPECT_FALSE(sim.InConfigMode());
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{
                               "Hardware monitoring configuration successfully loaded for asustek computer inc. "
                               "motherboard prime z270-a",
                               "Hardware monitoring port address = 0x0295 \n",
                           }));
    EXPECT_FALSE(chip->NeedsMsr()) << "no sensor 1200 on this board";
}

TEST_P(Nct, ABoardEntryOfAnotherChipIsNotLoaded) {
    // 40992 is 0xA020, which neither model reports. Maker and board do match, so the id alone
    // rejects the entry, and that happens before any port is accessed.
    dir.Write(kHwmConfigFile, HwmConfigXml(SensorXml(1000, "CPU", "1.0", 1500, 800), "ASUSTeK", "Z270", "40992"));
    EXPECT_FALSE(chip->InitHardwareMonitor());
    EXPECT_TRUE(bus.Log().empty());
}

TEST_P(Nct, VoltageInputsUseTheirBank4ReadingAndLimitRegistersOnce) {
    // Each row holds the sensor id, the reading register, the high limit and the low limit. The
    // reading registers do not follow the order of the ids: 1001 reads 0x484 and 1004 reads 0x481.
    const std::vector<VoltageInputRegs> inputs{
        {1000, 0x480, 0x02B, 0x02C}, {1001, 0x484, 0x033, 0x034}, {1002, 0x482, 0x02F, 0x030},
        {1003, 0x483, 0x031, 0x032}, {1004, 0x481, 0x02D, 0x02E}, {1005, 0x48C, 0x55E, 0x55F},
        {1006, 0x48D, 0x560, 0x561}, {1007, 0x487, 0x554, 0x555}, {1008, 0x488, 0x556, 0x557}};
    // The list starts with the device select that opens the pass; StageVoltageInputs adds the
    // limit writes expected after it.
    Writes limits{ConfigWrite(0, 0x07, kHwm)};
    Init(StageVoltageInputs(sim, inputs, limits));
    chip->UpdateVoltages();
    EXPECT_EQ(sim.Writes(), limits);
    // Every input has its own raw value, 0x10 for the first (128 mV) and one step of 8 mV more for
    // each next, so two swapped registers would show.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Sensor(inputs[i].id).value, (0x10 + i) * 8) << inputs[i].id;
    EXPECT_FALSE(sim.InConfigMode());

    sim.ClearAccesses();
    chip->UpdateVoltages();
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwm)})) << "limits once";
}

// The limits are divided by the conversion as well as by 8: with 2.0, Max 1500 gives 93.75,
// truncated to 93, and Min 800 gives 50. A conversion of 0 or below still scales the reading, but
// no limit is written.
TEST_P(Nct, VoltageLimitsNeedAUsableConversion) {
    const struct {
        const char* conversion;
        int max;
        int value;       // of raw 0x7D
        bool limits;     // written at all
        uint8_t high, low;
    } cases[] = {
        {"1.0", 1500, 1000, true, 0xBB, 0x64},  // 187.5 truncated, 800 / 8 = 100
        {"2.0", 1500, 2000, true, 93, 50},
        {"1.0", 4000, 1000, true, 255, 0x64},  // 500 steps: clamped to the register
        {"0", 1500, 0, false, 0, 0},
        {"-1", 1500, -1000, false, 0, 0},
    };
    for (const auto& c : cases) {
        // A new driver per case, because a record that has written its limits does not write them
        // again.
        std::unique_ptr<CNct679x> fresh = MakeChip(GetParam());
        fresh->SetBoard("ASUSTeK", "Z270");
        dir.Write(kHwmConfigFile, Config(SensorXml(1000, "CPU", c.conversion, c.max, 800)));
        ASSERT_TRUE(fresh->InitHardwareMonitor());
        sim.SetHwm(0x480, 0x7D);
        // The second pass must give the same value with nothing written but the device select.
        for (int pass = 0; pass < 2; ++pass) {
            sim.ClearAccesses();
            fresh->UpdateVoltages();
            EXPECT_EQ(fresh->Sensors()[0].value, c.value) << c.conversion;
            Writes expected{ConfigWrite(0, 0x07, kHwm)};
            if (c.limits && pass == 0) {
                expected.push_back(HwmWrite(0x02B, c.high));
                expected.push_back(HwmWrite(0x02C, c.low));
            }
            EXPECT_EQ(sim.Writes(), expected) << c.conversion << " pass " << pass;
        }
    }
}

TEST_P(Nct, AZeroConversionIsNeverReported) {
    Init(SensorXml(1001, "3.3V", "0", 3500, 3100));
    // The raw reading is far from 0 (208 steps), so the 0 comes from the conversion alone. Neither
    // the list of changes nor the full list mentions such a sensor, on the first pass or later.
    sim.SetHwm(0x484, 0xD0);
    for (int pass = 0; pass < 2; ++pass) {
        chip->UpdateSensors();
        EXPECT_EQ(Sensor(1001).value, 0);
        EXPECT_EQ(Elements(false), "");
        EXPECT_EQ(Elements(true), "");
    }
}

TEST_P(Nct, TheCoreVoltageComesFromBits47To32OfMsr198) {
    // The MSR is read only once the module is loaded, so this has to come before the passes.
    ASSERT_TRUE(LoadMsrModuleOnce());
    // The conversion is 0 on purpose: it plays no part for sensor 1200, whose millivolts are units
    // x 1000 / 8192, truncated.
    Init(SensorXml(1200, "Vcore", "0", 1400, 700));
    EXPECT_TRUE(chip->NeedsMsr());
    const struct {
        uint64_t msr;
        int mv;
    } cases[] = {
        {PerfStatus(0x2000), 1000},
        {PerfStatus(0x1000), 500},
        {PerfStatus(0x1FFF), 999},                 // 8191000 / 8192 truncated
        {0xFFFF000000000000 | PerfStatus(0x0CCD) | 0xFFFFFFFF, 400},  // other bits ignored; 3277000 / 8192
        {PerfStatus(0xFFFF), 7999},                // 65535000 / 8192
    };
    for (const auto& c : cases) {
        bus.SetMsr(0x198, c.msr);
        sim.ClearAccesses();
        const int readsBefore = bus.MsrReads();
        chip->UpdateVoltages();
        EXPECT_EQ(Sensor(1200).value, c.mv) << std::hex << c.msr;
        // The whole value comes from a single read per pass, and no monitor register is involved.
        EXPECT_EQ(bus.MsrReads() - readsBefore, 1);
        EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwm)})) << "no limit register";
        EXPECT_TRUE(HwmReads().empty());
    }
    // The record counts its limits as written although no register exists for them.
    EXPECT_TRUE(Sensor(1200).limitsWritten);
    EXPECT_EQ(Elements(true), "<Voltage ID=\"1200\" Label=\"Vcore\" Value=\"7999\" Type=\"1\" Max=\"1400\" Min=\"700\" />");
}

// Both ways of failing end in 0, and a core voltage of 0 is left out of either list. First the
// module is loaded but the MSR has no value; then the MSR has one but the module state is reset.
TEST_P(Nct, AnUnreadableMsrGivesZeroAndTheCoreVoltageIsNotReported) {
    ASSERT_TRUE(LoadMsrModuleOnce());
    Init(SensorXml(1200, "Vcore", "1", 1400, 700));
    chip->UpdateSensors();  // no MSR 0x198 on this processor
    EXPECT_EQ(Sensor(1200).value, 0);
    EXPECT_EQ(Elements(true), "");
    EXPECT_EQ(Elements(false), "");

    // A module that was never loaded: not even a read is tried.
    ResetMsrModuleState();
    // The MSR now holds 1000 mV, so the 0 and the unchanged read count prove that the driver
    // checks the module state before it reads.
    bus.SetMsr(0x198, PerfStatus(0x2000));
    const int readsBefore = bus.MsrReads();
    chip->UpdateSensors();
    EXPECT_EQ(Sensor(1200).value, 0);
    EXPECT_EQ(bus.MsrReads(), readsBefore);
}

// The comparison uses the truncated millivolts: 1400.02 becomes 1400 and raises nothing, while
// 699.95 becomes 699 and does. Both limits are themselves inside the permitted range.
TEST_P(Nct, TheCoreVoltageAlarmIsOutsideMinAndMaxAndRaisedOnce) {
    ASSERT_TRUE(LoadMsrModuleOnce());
    Init(SensorXml(1200, "Vcore", "1", 1400, 700));
    // Units of 1/8192 V for the millivolts wanted (x 1000 / 8192, truncated).
    const struct {
        uint64_t units;
        int mv;
        bool alarm;
    } cases[] = {
        {7373, 900, false},   // 7373000 / 8192 = 900.02
        {11469, 1400, false}, // 1400.02: Max itself is no alarm
        {11477, 1401, true},  // 1401.0
        {11477, 1401, true},  // still: no new alarm change
        {5735, 700, false},   // 700.07: Min itself is no alarm
        {5734, 699, true},    // 699.95
    };
    bool previous = false;
    bool first = true;  // a new record reports its alarm state once anyway
    for (const auto& c : cases) {
        bus.SetMsr(0x198, PerfStatus(c.units));
        chip->UpdateSensors();
        ASSERT_EQ(Sensor(1200).value, c.mv);
        EXPECT_EQ(Sensor(1200).alarm, c.alarm) << c.mv;
        // The six rows expect changed, unchanged, changed, unchanged, changed, changed. A return
        // to normal counts as a change just as an alarm does.
        EXPECT_EQ(Sensor(1200).alarmChanged, first || c.alarm != previous) << c.mv;
        TiXmlElement status("Sensors");
        // Without this call the flag of an earlier row would still be set, and the second row at
        // 1401 could not show that a lasting alarm is reported once.
        chip->AppendSensorsXml(status, false);  // clears the alarm change
        previous = c.alarm;
        first = false;
    }
}

// The second register of each sensor (0x454, 0x455) is read but its value is not added: 0x2D stays
// 45 and 0x85 stays -123. Source selects are repeated on each pass, limits are not.
TEST_P(Nct, TemperaturesSelectTheirSourceAndAddNoOffset) {
    Init(SensorXml(2000, "CPU", "1", 70, 65) + SensorXml(2001, "System", "1", 300, 90) +
         SensorXml(2002, "unserved", "1", 80, 60));
    sim.SetHwm(0x027, 0x2D);
    sim.SetHwm(0x454, 0xFE);
    sim.SetHwm(0x150, 0x85);
    sim.SetHwm(0x455, 0x05);
    for (int pass = 0; pass < 2; ++pass) {
        sim.ClearAccesses();
        chip->UpdateTemperatures();
        EXPECT_EQ(Sensor(2000).value, 45);
        EXPECT_EQ(Sensor(2001).value, -123);
        Writes expected{ConfigWrite(0, 0x07, kHwm), HwmWrite(0x621, 0x01)};
        if (pass == 0) {
            expected.push_back(HwmWrite(0x039, 70));
            expected.push_back(HwmWrite(0x03A, 65));
        }
        expected.push_back(HwmWrite(0x622, 0x02));
        if (pass == 0) {
            // Max goes to the higher address, 0x155, and Min to 0x153, the reverse of the order
            // used for sensor 2000.
            expected.push_back(HwmWrite(0x155, 0x2C));  // low byte of 300
            expected.push_back(HwmWrite(0x153, 90));
        }
        EXPECT_EQ(sim.Writes(), expected) << "pass " << pass;
        EXPECT_EQ(HwmReads(), (std::vector<uint16_t>{0x027, 0x454, 0x150, 0x455}));
    }
    // Sensor 2002 loads from the file but has no temperature source here, so it keeps 0 and its
    // limits stay pending.
    EXPECT_EQ(Sensor(2002).value, 0);
    EXPECT_FALSE(Sensor(2002).limitsWritten);
}

TEST_P(Nct, FansReadTheirRpmWordHighByteFirstAndWriteTheLimitCountOnce) {
    std::string sensors;
    for (const FanRow& row : GetParam().fans) sensors += SensorXml(row.id, "Fan", "1", 0, 1500);
    for (int id : GetParam().unservedFans) sensors += SensorXml(id, "Unserved", "1", 0, 1500);
    Init(sensors);
    // Speeds rise by 111 from 1000 (0x3E8), which gives each fan a different word and exposes a
    // wrong register pair or swapped bytes.
    int rpm = 1000;
    for (const FanRow& row : GetParam().fans) {
        sim.SetHwm(row.high, static_cast<uint8_t>(rpm >> 8));
        sim.SetHwm(row.low, static_cast<uint8_t>(rpm & 0xFF));
        rpm += 111;
    }
    // 1350000 / 1500 = 900 = 0x384: bits 12:5 = 0x1C, bits 4:0 = 0x04.
    Writes limits{ConfigWrite(0, 0x07, kHwm)};
    std::vector<uint16_t> reads;
    for (const FanRow& row : GetParam().fans) {
        limits.push_back(HwmWrite(row.limitHigh, 0x1C));
        limits.push_back(HwmWrite(row.limitLow, 0x04));
        // The high byte is expected first; the comparison of whole read lists fixes this order for
        // every fan.
        reads.push_back(row.high);
        reads.push_back(row.low);
    }
    for (int pass = 0; pass < 2; ++pass) {
        sim.ClearAccesses();
        chip->UpdateFans();
        rpm = 1000;
        for (const FanRow& row : GetParam().fans) {
            EXPECT_EQ(Sensor(row.id).value, rpm) << row.id;
            rpm += 111;
        }
        EXPECT_EQ(sim.Writes(), pass == 0 ? limits : Writes{ConfigWrite(0, 0x07, kHwm)}) << "pass " << pass;
        EXPECT_EQ(HwmReads(), reads);
        EXPECT_FALSE(sim.InConfigMode());
    }
    for (int id : GetParam().unservedFans) {
        EXPECT_EQ(Sensor(id).value, 0) << "loaded, never read";
        EXPECT_FALSE(Sensor(id).limitsWritten);
    }
}

// Sensor 3000 is used because its registers are the same on both models. 13500 is clamped to 8190
// (0xFF, 0x1E), because 8191 (0xFF, 0x1F) is the count that stands for no limit; a Min of 0 or
// below selects that one. 0x00A4 is 164, read as no fan.
TEST_P(Nct, FanWordsAndLimitCountsAtTheirEdges) {
    const struct {
        uint16_t word;
        int min;
        int value;
        uint8_t limitHigh, limitLow;
        const char* reported;  // in the configuration document
    } cases[] = {
        {0xFFFF, 600, -1, 0x46, 0x0A, "-1"},  // 2250 = 0x8CA: 0x46, 0x0A
        {0x00A4, 600, 0, 0x46, 0x0A, nullptr},  // not connected
        {0x0000, 600, 0, 0x46, 0x0A, nullptr},
        {0x0A8C, 100, 2700, 0xFF, 0x1E, "2700"},  // 13500 does not fit 13 bits: the largest real count
        {0x0A8C, 0, 2700, 0xFF, 0x1F, "2700"},    // no minimum: no low-speed limit
        {0x0A8C, -5, 2700, 0xFF, 0x1F, "2700"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CNct679x> fresh = MakeChip(GetParam());
        fresh->SetBoard("ASUSTeK", "Z270");
        dir.Write(kHwmConfigFile, Config(SensorXml(3000, "CPU Fan", "1", 0, c.min)));
        ASSERT_TRUE(fresh->InitHardwareMonitor());
        sim.SetHwm(0x4C0, static_cast<uint8_t>(c.word >> 8));
        sim.SetHwm(0x4C1, static_cast<uint8_t>(c.word & 0xFF));
        sim.ClearAccesses();
        fresh->UpdateFans();
        EXPECT_EQ(fresh->Sensors()[0].value, c.value) << std::hex << c.word;
        EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwm), HwmWrite(0x63A, c.limitHigh),
                                        HwmWrite(0x63B, c.limitLow)}))
            << c.min;
        TiXmlElement sensors("Sensors");
        fresh->AppendSensorsXml(sensors, true);
        const TiXmlElement* fan = sensors.FirstChildElement();
        // A null entry means that the fan must be missing even from the full list; a stalled
        // reading of -1 must still appear.
        if (!c.reported) {
            EXPECT_EQ(fan, nullptr) << std::hex << c.word;
        } else if (fan) {
            EXPECT_STREQ(fan->Attribute("Value"), c.reported);
        } else {
            ADD_FAILURE() << "not reported: " << std::hex << c.word;
        }
    }
}

// Each sensor has a register and bit of its own, so raising one bit must set exactly one alarm.
// 2002 has an alarm bit though its temperature is not read, and 3002 has none on either model,
// although the NCT6793D reads that fan.
TEST_P(Nct, AlarmBitsComeFromFourWords) {
    const struct {
        int id;
        uint16_t reg;
        int bit;
    } bits[] = {{1000, 0x459, 0}, {1001, 0x45A, 0}, {1002, 0x459, 2}, {1003, 0x459, 3}, {1004, 0x459, 1},
                {1005, 0x568, 3}, {1006, 0x568, 4}, {1007, 0x45B, 0}, {1008, 0x45B, 1}, {2000, 0x459, 4},
                {2001, 0x459, 5}, {2002, 0x45A, 5}, {3000, 0x459, 6}, {3001, 0x459, 7}, {3003, 0x45A, 3},
                {3004, 0x45A, 2}, {3005, 0x45B, 7}};
    const std::vector<uint16_t> words{0x459, 0x45A, 0x45B, 0x568};
    std::string sensors;
    for (const auto& b : bits) sensors += SensorXml(b.id, "S", "1", 0, 0);
    sensors += SensorXml(3002, "no alarm bit", "1", 0, 0) + SensorXml(1009, "unknown input", "1", 0, 0);
    Init(sensors);
    for (const auto& b : bits) {
        // All four words are rewritten for each row, so the bit of the previous row is cleared and
        // its alarm has to fall again.
        for (uint16_t reg : words) sim.SetHwm(reg, reg == b.reg ? 1 << b.bit : 0);
        sim.ClearAccesses();
        chip->UpdateAlarms();
        for (const SensorRecord& record : chip->Sensors()) {
            EXPECT_EQ(record.alarm, record.id == b.id) << "bit of " << b.id << ", sensor " << record.id;
        }
        EXPECT_EQ(HwmReads(), words) << "each alarm word read once";
        // Unlike the voltage, temperature and fan readers, the alarm pass does not select a
        // logical device; it uses the monitor ports alone.
        EXPECT_TRUE(sim.Writes().empty()) << "no configuration register";
    }
    // With every bit set, a sensor without a bit must still be quiet, which rules out a default
    // position for unknown ids.
    for (uint16_t reg : words) sim.SetHwm(reg, 0xFF);
    chip->UpdateAlarms();
    EXPECT_FALSE(Sensor(3002).alarm);
    EXPECT_FALSE(Sensor(1009).alarm);
    EXPECT_TRUE(Sensor(1005).alarm);
}

// The list holds one record that no reader serves. The three device selects come from the voltage,
// temperature and fan passes, which each enter configuration mode even with nothing to read; the
// alarm words follow without a select. With no sensor 1200 the MSR is not read.
TEST_P(Nct, APassOverAnEmptyListBracketsThreeReadersAndReadsTheAlarms) {
    Init(SensorXml(1009, "unknown input", "1", 0, 0));
    const int readsBefore = bus.MsrReads();
    chip->UpdateSensors();
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kHwm), ConfigWrite(0, 0x07, kHwm), ConfigWrite(0, 0x07, kHwm)}));
    EXPECT_EQ(HwmReads(), (std::vector<uint16_t>{0x459, 0x45A, 0x45B, 0x568}));
    EXPECT_EQ(bus.MsrReads(), readsBefore);
    EXPECT_FALSE(sim.InConfigMode());
}

class NctWatchdog : public Nct {
protected:
    NctWatchdog() {
        // The ACPI device starts inactive, so an attempt to activate it would appear in the list
        // of writes.
        sim.SetDeviceReg(kAcpi, 0x30, 0x00);
        sim.SetDeviceReg(kAcpi, 0xF7, 0x10);
        sim.SetDeviceReg(kWdt, 0x30, 0x80);
        sim.SetDeviceReg(kWdt, 0xF5, 0x48);  // firmware left minute mode (bit 3) set
        sim.SetDeviceReg(kWdt, 0xF7, 0xC3);
        // Bits 0 and 5 are preset and must survive: the expected result is 0x61 on the NCT6791D
        // and 0xA1 on the NCT6793D.
        sim.SetDeviceReg(kDev0D, 0xF0, 0x21);
    }
};

TEST_P(NctWatchdog, TheEventIsEnabledWithoutActivatingTheAcpiDevice) {
    chip->EnableWatchdogEvent();
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kAcpi), ConfigWrite(kAcpi, 0xF7, 0x14)}));
    EXPECT_FALSE(sim.InConfigMode());
}

// The status bits in CRF7 are cleared before the counter is loaded, the opposite order to the
// NCT6776 driver. The extra enable bit comes last, after the time-out is in place. CRF5 goes from
// 0x48 to 0x42, which drops minute mode.
TEST_P(NctWatchdog, ArmingSetsTheEnableBitOfDevice0DAfterTheCounter) {
    chip->StartWatchdog(40);
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kWdt), ConfigWrite(kWdt, 0x30, 0x81),
                                    ConfigWrite(kWdt, 0xF5, 0x42), ConfigWrite(kWdt, 0xF7, 0x03),
                                    ConfigWrite(kWdt, 0xF6, 40), ConfigWrite(0, 0x07, kDev0D),
                                    ConfigWrite(kDev0D, 0xF0, static_cast<uint8_t>(0x21 | GetParam().watchdogBit))}));
    EXPECT_EQ(chip->ReloadValue(), 40);
    ASSERT_TRUE(sim.WatchdogCounting());
    EXPECT_DOUBLE_EQ(sim.WatchdogRemaining(), 40.0) << "seconds, not minutes";
    EXPECT_FALSE(sim.InConfigMode());

    // 15 seconds remain before the kick, so 40.0 can only come from a reload.
    sim.Advance(25);
    chip->KickWatchdog();
    EXPECT_DOUBLE_EQ(sim.WatchdogRemaining(), 40.0);

    sim.ClearAccesses();
    chip->StopWatchdog();
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kWdt), ConfigWrite(kWdt, 0xF6, 0x00),
                                    ConfigWrite(kWdt, 0x30, 0x80)}));
    EXPECT_FALSE(sim.WatchdogCounting());
    EXPECT_EQ(sim.DeviceReg(kDev0D, 0xF0), 0x21 | GetParam().watchdogBit) << "the stop leaves device 0x0D alone";
}

// Through the module: detection creates the driver, the msr driver is loaded
// once for a board with sensor 1200, and the pass reads it.
TEST_P(Nct, DetectedAndReadThroughTheModule) {
    for (bool msrLoads : {true, false}) {
        // The load state is shared by the module and outlives a single CHalvex, so it is reset for
        // each round; otherwise the second round would inherit the successful load of the first.
        ResetMsrModuleState();
        bus.SetMsrModuleLoads(msrLoads);
        bus.SetMsr(0x198, PerfStatus(0x2000));
        dir.Write(kHwmConfigFile, Config(SensorXml(1200, "Vcore", "1", 1400, 700) +
                                         SensorXml(3000, "CPU Fan", "1", 0, 600)));
        sim.SetHwm(0x4C0, 0x05);
        sim.SetHwm(0x4C1, 0xDC);  // 1500 RPM
        auto halvex = std::make_unique<CHalvex>();
        SetBoard(*halvex, "ASUSTeK COMPUTER INC.", "PRIME Z270-A");
        host.Clear();
        // The bus counts loads over the whole test, so each round compares with its own starting
        // value.
        const int loadsBefore = bus.MsrModuleLoadCalls();
        halvex->DetectSuperIo();
        ASSERT_NE(halvex->chip, nullptr);
        EXPECT_EQ(halvex->chip->DeviceId(), GetParam().deviceId);
        EXPECT_EQ(halvex->chip->Description(), GetParam().description);
        EXPECT_TRUE(host.HasLog(std::string(GetParam().description) + " found in the system", 25));
        if (GetParam().deviceId == 0xC800) {
            EXPECT_NE(dynamic_cast<CNCT6791*>(halvex->chip.get()), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<CNCT6793*>(halvex->chip.get()), nullptr);
        }
        halvex->InitHardwareMonitor();
        ASSERT_TRUE(halvex->monitorInitialised);
        EXPECT_EQ(bus.MsrModuleLoadCalls() - loadsBefore, 1);
        EXPECT_EQ(host.HasLog("Cannot load msr module", 50), !msrLoads);
        // Two passes show that the load is tried once, during initialisation, even when it failed.
        halvex->ReadSensors();
        halvex->ReadSensors();
        EXPECT_EQ(bus.MsrModuleLoadCalls() - loadsBefore, 1) << "loaded once";
        ASSERT_EQ(halvex->chip->Sensors().size(), 2u);
        // With the module missing the core voltage falls back to 0 although the MSR holds 1000 mV,
        // and the fan is read as usual: a failed load does not stop the monitor.
        EXPECT_EQ(halvex->chip->Sensors()[0].value, msrLoads ? 1000 : 0);
        EXPECT_EQ(halvex->chip->Sensors()[1].value, 1500);
        halvex->ReleaseSuperIo();
    }
}

// GoogleTest accepts only letters, digits and underscores in these suffixes and needs them unique,
// so the name of a new Model must keep to that.
std::string ModelName(const ::testing::TestParamInfo<Model>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Chips, Nct, ::testing::Values(kNct6791, kNct6793), ModelName);
// A derived fixture is a suite of its own and needs its own instantiation. It runs only the tests
// declared with NctWatchdog, not those of Nct again.
INSTANTIATE_TEST_SUITE_P(Chips, NctWatchdog, ::testing::Values(kNct6791, kNct6793), ModelName);

}  // namespace
