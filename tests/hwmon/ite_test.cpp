// The ITE drivers (IT8772E, IT8721, IT8728, IT8612E) over the simulated
// chip: initialisation, readings and limits, alarms, the watchdog's register
// sequences and the chip's life through CHalvex.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "core/halvex.h"
#include "hwmon/detect.h"
#include "hwmon/hwm_config.h"
#include "hwmon/it8612.h"
#include "hwmon/it8721.h"
#include "hwmon/it8728.h"
#include "hwmon/it8772e.h"
#include "plugin/host_channel.h"
#include "plugin/xml_util.h"
#include "tests/hwmon/chip_fixture.h"

namespace {

// Numbers of the logical devices within the chip. They are written to configuration register 0x07
// to choose whose registers the following accesses reach.
constexpr uint8_t kWdt = 0x07, kHwm = 0x04;

using Event = SimSuperIo::WatchdogEvent;

// The two ids are kept apart because they can differ: the IT8772E answers 0x8772, yet its board
// entry has to say 0x8770, written in decimal as 34672.
struct Kind {
    const char* name;
    uint16_t chipId;    // what CR20/CR21 answer
    uint16_t deviceId;  // the Chip value of the board entry
};

constexpr Kind kIt8772e{"IT8772E", 0x8772, 0x8770};
constexpr Kind kIt8721{"IT8721", 0x8721, 0x8720};
constexpr Kind kIt8728{"IT8728", 0x8728, 0x8728};
constexpr Kind kIt8612{"IT8612E", 0x8613, 0x8610};
constexpr Kind kAllKinds[] = {kIt8772e, kIt8721, kIt8728, kIt8612};

// A test calls Install first and Init second, since Init works on the chip and kind_ that Install
// leaves behind. Several kinds can be run in one test, each Install replacing the simulated chip
// and the driver of the one before.
class Ite : public ChipTest {
protected:
    // A fresh simulated chip of this kind (monitor at 0x290) and its driver
    // from the detection's factory.
    SimSuperIo& Install(const Kind& kind) {
        SimSuperIo& sim =
            *bus.InstallChip(std::make_unique<SimSuperIo>(SimSuperIo::Family::Ite, 0x2E, kind.chipId, kHwm, 0x290));
        // The factory may return null, so the board is set only on a real driver and Init checks
        // the pointer again. The strings contain "Intel" and "DH55", the pieces that Init puts
        // into its entry.
        chip = CreateSuperIo(kind.chipId, 0x2E, "Intel");
        if (chip) chip->SetBoard("Intel Corporation", "DH55TC");
        kind_ = kind;
        return sim;
    }

    // Loads the board's sensors and initialises the monitor; the accesses of
    // the initialisation are forgotten.
    void Init(const std::string& sensors) {
        // A failed ASSERT returns from Init alone; the calling test continues after it.
        ASSERT_TRUE(chip) << kind_.name;
        // std::to_string yields the decimal form that the Chip attribute needs, for example
        // "34600" for 0x8728.
        dir.Write(kHwmConfigFile, HwmConfigXml(sensors, "Intel", "DH55", std::to_string(kind_.deviceId)));
        ASSERT_TRUE(chip->InitHardwareMonitor()) << kind_.name;
        bus.Chip()->ClearAccesses();
        host.Clear();
    }

    // Writes without the bank selections (HWM 0x00 <- 0 before every
    // monitor access).
    Writes WritesWithoutBank() {
        Writes writes;
        for (const RegAccess& access : bus.Chip()->Writes()) {
            // Only zeros written to register 0x00 are dropped. The start bits go to the same
            // register with a value such as 0x41 and stay in the result.
            if (!(access.space == RegAccess::Hwm && access.reg == 0x00 && access.value == 0x00)) {
                writes.push_back(access);
            }
        }
        return writes;
    }

    // Monitor writes to the registers of `regs`, in order.
    Writes WritesTo(std::vector<uint16_t> regs) {
        // The result follows the order of the accesses, not that of regs.
        Writes writes;
        for (const RegAccess& access : bus.Chip()->Writes()) {
            // The register spaces overlap: 0x30 is a voltage limit in the monitor but the
            // activation register in configuration space, so the number alone is not enough.
            if (access.space != RegAccess::Hwm) continue;
            for (uint16_t reg : regs) {
                if (access.reg == reg) writes.push_back(access);
            }
        }
        return writes;
    }

    int Reads(uint16_t reg) {
        int reads = 0;
        for (const RegAccess& access : bus.Chip()->Accesses()) {
            // Adds the truth value of the condition, 1 for a matching monitor read and 0 for
            // anything else.
            reads += access.space == RegAccess::Hwm && !access.write && access.reg == reg;
        }
        return reads;
    }

    const SensorRecord& Sensor(int id) const { return FindSensor(*chip, id); }
    std::string Elements(bool full) { return ElementsOf(*chip, full); }

    std::unique_ptr<CSuperIo> chip;
    Kind kind_{};
};

TEST_F(Ite, TheFactoryGivesEachChipItsDriver) {
    // The temporary driver lives until the end of the statement, and only the outcome of the cast
    // is looked at, so no pointer outlives it.
    EXPECT_NE(dynamic_cast<CIT8772E*>(CreateSuperIo(0x8772, 0x2E, "Intel").get()), nullptr);
    EXPECT_NE(dynamic_cast<CIT8721*>(CreateSuperIo(0x8721, 0x2E, "Intel").get()), nullptr);
    EXPECT_NE(dynamic_cast<CIT8721*>(CreateSuperIo(0x872A, 0x2E, "Intel").get()), nullptr);
    EXPECT_NE(dynamic_cast<CIT8612*>(CreateSuperIo(0x8613, 0x2E, "Intel").get()), nullptr);
    std::unique_ptr<CSuperIo> it8728 = CreateSuperIo(0x8728, 0x4E, "Intel");
    ASSERT_NE(dynamic_cast<CIT8728*>(it8728.get()), nullptr);
    EXPECT_EQ(it8728->DeviceId(), 0x8728);
    EXPECT_EQ(it8728->IndexPort(), 0x4E);
    EXPECT_EQ(it8728->Description(), "ITE Tech IT8728 EC-LPC I/O");
    EXPECT_TRUE(it8728->HasWatchdog());
    // The value before any start; StartWatchdog replaces it with the given time-out.
    EXPECT_EQ(it8728->ReloadValue(), 0xFF);
}

TEST_F(Ite, InitialisationEnablesAndSetsUpEachChipsMonitor) {
    const struct {
        Kind kind;
        // The presets show what happens to old contents. On the IT8721, 0xFF in 0x0C comes out as
        // 0x37, losing the bits of 0xC8, and 0x05 in 0x13 comes out as 0x75, gaining 0x70.
        uint8_t start, reg51, reg0C, reg13;  // with 0x0C preset 0xFF and 0x13 preset 0x05
    } cases[] = {
        {kIt8772e, 0x01, 0xFC, 0x00, 0x65},
        {kIt8721, 0x01, 0x11, 0x37, 0x75},
        {kIt8728, 0x41, 0x38, 0x37, 0x75},
        {kIt8612, 0x19, 0xC3, 0x30, 0x75},
    };
    for (const auto& c : cases) {
        SimSuperIo& sim = Install(c.kind);
        host.Clear();
        // The presets have to be in place before InitHardwareMonitor, whose results for these
        // registers are compared below.
        sim.SetHwm(0x0C, 0xFF);
        sim.SetHwm(0x13, 0x05);
        dir.Write(kHwmConfigFile, HwmConfigXml(SensorXml(1100, "CPU", "1.0", 1500, 800), "Intel", "DH55",
                                               std::to_string(c.kind.deviceId)));
        ASSERT_TRUE(chip->InitHardwareMonitor()) << c.kind.name;
        // The order matters: the monitor device is selected and activated before its own registers
        // are written, and the final 0x02 to configuration register 0x02 leaves configuration
        // mode.
        EXPECT_EQ(WritesWithoutBank(), (Writes{ConfigWrite(0, 0x07, kHwm), ConfigWrite(kHwm, 0x30, 0x01),
                                               HwmWrite(0x00, c.start), HwmWrite(0x50, 0xFF), HwmWrite(0x51, c.reg51),
                                               HwmWrite(0x0C, c.reg0C), HwmWrite(0x13, c.reg13),
                                               ConfigWrite(0, 0x02, 0x02)}))
            << c.kind.name;
        // The ports lie at fixed offsets from the base: 0x290 + 5 selects the register and 0x290 +
        // 6 carries the data.
        EXPECT_EQ(chip->MonitorAddressPort(), 0x295);
        EXPECT_EQ(chip->MonitorDataPort(), 0x296);
        EXPECT_EQ(chip->BankRegister(), 0x00);
        EXPECT_FALSE(sim.InConfigMode()) << c.kind.name;
        EXPECT_EQ(host.Logs(), (std::vector<std::string>{
                                   "Hardware monitoring configuration successfully loaded for intel corporation "
                                   "motherboard dh55tc",
                                   "Hardware Monitoring port address = 0x295 \n",
                               }))
            << c.kind.name;
        EXPECT_TRUE(host.HasLog("Hardware Monitoring port address = 0x295 \n", 25));
    }
}

TEST_F(Ite, EveryMonitorAccessSelectsBankZeroThroughRegisterZero) {
    SimSuperIo& sim = Install(kIt8728);
    Init(SensorXml(1100, "CPU", "1.0", 1500, 800));
    sim.SetHwm(0x20, 0x64);
    // Init forgets the register accesses but not the port log, so that has to be cleared
    // separately.
    bus.ClearLog();
    ASSERT_EQ(chip->ReadHwmReg(0x20), 0x64);
    std::vector<SimPortIo::PortAccess> chipPorts;
    for (const SimPortIo::PortAccess& access : bus.Log()) {
        if (access.port != kPostCodePort) chipPorts.push_back(access);
    }
    // One register read takes four port accesses: index 0x00 and data 0x00 for the bank, then
    // index 0x20 and the read itself. The first field is true for a write.
    EXPECT_EQ(chipPorts, (std::vector<SimPortIo::PortAccess>{
                             {true, 0x295, 0x00}, {true, 0x296, 0x00}, {true, 0x295, 0x20}, {false, 0x296, 0x64}}));
}

TEST_F(Ite, WithoutABoardEntryOnlyTheLeaveSequenceIsSent) {
    Install(kIt8721);
    // 34592 is 0x8720, the right chip, so it is the vendor and name that keep the entry from
    // matching.
    dir.Write(kHwmConfigFile, HwmConfigXml(SensorXml(1100, "CPU", "1.0", 1500, 800), "Supermicro", "X9", "34592"));
    EXPECT_FALSE(chip->InitHardwareMonitor());
    std::vector<SimPortIo::PortAccess> chipPorts;
    for (const SimPortIo::PortAccess& access : bus.Log()) {
        if (access.port != kPostCodePort) chipPorts.push_back(access);
    }
    EXPECT_EQ(chipPorts, (std::vector<SimPortIo::PortAccess>{{true, 0x2E, 0x02}, {true, 0x2F, 0x02}}));
    // The two port writes reach a chip that was never put into configuration mode, so the
    // simulation records no register write for them.
    EXPECT_TRUE(bus.Chip()->Writes().empty());
}

TEST_F(Ite, AMonitorBaseOfZeroIsRefusedAndNoMonitorPortIsUsed) {
    SimSuperIo& sim = Install(kIt8772e);
    // Registers 0x60 and 0x61 hold the high and low byte of the monitor base. The board entry does
    // match here, so initialisation gets as far as checking the address.
    sim.SetDeviceReg(kHwm, 0x60, 0x00);
    sim.SetDeviceReg(kHwm, 0x61, 0x00);
    dir.Write(kHwmConfigFile, HwmConfigXml(SensorXml(1100, "CPU", "1.0", 1500, 800), "Intel", "DH55", "34672"));
    host.Clear();
    EXPECT_FALSE(chip->InitHardwareMonitor());
    EXPECT_EQ(host.Logs(75), (std::vector<std::string>{"Hardware monitoring is not available because the hardware "
                                                       "monitor address 0x0000 is not valid"}));
    // With a base of 0, a driver that went on would address ports 5 and 6, so the whole log is
    // checked for foreign ports.
    for (const SimPortIo::PortAccess& access : bus.Log()) {
        EXPECT_TRUE(access.port == 0x2E || access.port == 0x2F || access.port == kPostCodePort) << access;
    }
    EXPECT_FALSE(sim.InConfigMode());
}

TEST_F(Ite, VoltageInputsUseEachChipsReadingAndLimitRegisters) {
    const struct {
        Kind kind;
        uint16_t reading1106, reading1107;
        bool limits1107;
    } cases[] = {
        {kIt8772e, 0x27, 0x28, true},
        {kIt8721, 0x26, 0x27, true},
        {kIt8728, 0x26, 0x28, false},
        {kIt8612, 0x26, 0x2F, false},
    };
    for (const auto& c : cases) {
        SimSuperIo& sim = Install(c.kind);
        std::string sensors;
        Writes limits;
        for (int i = 0; i < 8; ++i) {
            const int id = 1100 + i;
            // The first six inputs sit at 0x20 to 0x25 on all four chips; only the last two are
            // wired differently.
            const uint16_t reading = i < 6 ? static_cast<uint16_t>(0x20 + i) : i == 6 ? c.reading1106 : c.reading1107;
            // The limits are multiples of 12 mV, the step of one count, so the division leaves no
            // remainder: Max 12 x 103 for input 3 gives register value 103.
            sensors += SensorXml(id, "V" + std::to_string(i), "1.0", 12 * (100 + i), 12 * (50 + i));
            sim.SetHwm(reading, static_cast<uint8_t>(0x10 + i));
            // Limit pairs start at 0x30 with high before low, two registers per input. Input 1107
            // has such a pair only on the IT8772E and the IT8721.
            if (i < 7 || c.limits1107) {
                limits.push_back(HwmWrite(static_cast<uint16_t>(0x30 + 2 * i), static_cast<uint8_t>(100 + i)));
                limits.push_back(HwmWrite(static_cast<uint16_t>(0x31 + 2 * i), static_cast<uint8_t>(50 + i)));
            }
        }
        Init(sensors);
        chip->UpdateSensors();
        std::vector<uint16_t> limitRegs;
        // The range includes 0x3E and 0x3F, so a limit wrongly written for 1107 on the other two
        // chips would be noticed.
        for (uint16_t reg = 0x30; reg <= 0x3F; ++reg) limitRegs.push_back(reg);
        EXPECT_EQ(WritesTo(limitRegs), limits) << c.kind.name;
        for (int i = 0; i < 8; ++i) EXPECT_EQ(Sensor(1100 + i).value, (0x10 + i) * 12) << c.kind.name << " " << i;
        // The flag is also set for 1107 on the chips without limit registers for it.
        for (int i = 0; i < 8; ++i) EXPECT_TRUE(Sensor(1100 + i).limitsWritten) << c.kind.name << " " << i;
        EXPECT_FALSE(sim.InConfigMode());

        // Limits once: the second pass only reads.
        sim.ClearAccesses();
        chip->UpdateSensors();
        EXPECT_TRUE(WritesTo(limitRegs).empty()) << c.kind.name;
    }
}

TEST_F(Ite, VoltageConversionAndLimitRules) {
    const struct {
        const char* conversion;
        uint8_t raw;
        int max, min;
        int value;
        uint8_t high, low;
    } cases[] = {
        {"1.0", 0x64, 1500, 800, 1200, 125, 66},
        {"2.0", 0x64, 3000, 1200, 2400, 125, 50},
        // Quotients above the register are clamped, negative ones are 0.
        {"1.0", 0x64, 4000, -12, 1200, 255, 0},
        // No conversion: no division, value and limits 0.
        {"0", 0x64, 4000, 1000, 0, 0, 0},
        {"-1.5", 0x64, 4000, 1000, -1800, 0, 0},
    };
    for (const auto& c : cases) {
        SimSuperIo& sim = Install(kIt8721);
        sim.SetHwm(0x20, c.raw);
        Init(SensorXml(1100, "CPU", c.conversion, c.max, c.min));
        chip->UpdateSensors();
        EXPECT_EQ(WritesTo({0x30, 0x31}), (Writes{HwmWrite(0x30, c.high), HwmWrite(0x31, c.low)})) << c.conversion;
        EXPECT_EQ(Sensor(1100).value, c.value) << c.conversion;
    }
}

TEST_F(Ite, TemperaturesAreSignedBytesWithTheirLimitsOnEveryPass) {
    SimSuperIo& sim = Install(kIt8612);
    sim.SetHwm(0x29, 0x2D);
    // Read as a signed byte, 0x85 is 133 - 256 = -123.
    sim.SetHwm(0x2A, 0x85);
    sim.SetHwm(0x2B, 0x00);
    sim.SetHwm(0x2C, 0x50);
    Init(SensorXml(2100, "CPU", "1", 70, -10) + SensorXml(2101, "System", "1", 300, 40) +
         SensorXml(2102, "Aux", "1", 60, 20) + SensorXml(2103, "PCH", "1", 90, 30));
    // The limits are cut to their low byte, not clamped as voltages are: 300 becomes 0x2C, which
    // is 44, and -10 becomes 0xF6. Unlike voltage limits, they go out again on the second pass.
    const Writes limits{HwmWrite(0x40, 0x46), HwmWrite(0x41, 0xF6), HwmWrite(0x42, 0x2C), HwmWrite(0x43, 0x28),
                        HwmWrite(0x44, 0x3C), HwmWrite(0x45, 0x14), HwmWrite(0x46, 0x5A), HwmWrite(0x47, 0x1E)};
    const std::vector<uint16_t> limitRegs{0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47};
    chip->UpdateSensors();
    EXPECT_EQ(WritesTo(limitRegs), limits);
    EXPECT_EQ(Sensor(2100).value, 45);
    EXPECT_EQ(Sensor(2101).value, -123);
    EXPECT_EQ(Sensor(2102).value, 0);
    EXPECT_EQ(Sensor(2103).value, 80);
    sim.ClearAccesses();
    chip->UpdateSensors();
    EXPECT_EQ(WritesTo(limitRegs), limits) << "written again";
}

TEST_F(Ite, ASensorTheChipDoesNotServeIsNeverReadNorReported) {
    SimSuperIo& sim = Install(kIt8721);
    sim.SetHwm(0x29, 0x30);
    // A plausible reading is placed behind the unserved sensor, so that a driver that did read it
    // would give itself away.
    sim.SetHwm(0x2C, 0x40);
    sim.SetHwm(0x03, 0x01);  // 2100 alarmed
    Init(SensorXml(2100, "CPU", "1", 40, 10) + SensorXml(2103, "PCH", "1", 90, 30) +
         SensorXml(3102, "Fan", "1", 0, 0));
    chip->UpdateSensors();
    EXPECT_EQ(Reads(0x2C), 0);
    EXPECT_TRUE(WritesTo({0x46, 0x47}).empty());
    // The value never leaves 0, and a record with value 0 yields no element; that keeps the sensor
    // out of both documents.
    EXPECT_EQ(Sensor(2103).value, 0);
    EXPECT_FALSE(Sensor(2103).alarm);
    EXPECT_TRUE(Sensor(2100).alarm);
    EXPECT_EQ(Elements(false).find("2103"), std::string::npos) << Elements(false);
    EXPECT_EQ(Elements(true).find("2103"), std::string::npos);

    // On the IT8772E the third fan is not served either.
    SimSuperIo& it8772e = Install(kIt8772e);
    // These registers would give count 0x0546, or 500 RPM, if the driver read a third fan here.
    it8772e.SetHwm(0x0F, 0x46);
    it8772e.SetHwm(0x1A, 0x05);
    Init(SensorXml(3102, "Fan", "1", 0, 500));
    chip->UpdateSensors();
    EXPECT_EQ(Sensor(3102).value, 0);
    EXPECT_EQ(Reads(0x0F), 0);
    EXPECT_EQ(Reads(0x1A), 0);
}

TEST_F(Ite, FanSpeedsFromSixteenBitCounts) {
    SimSuperIo& sim = Install(kIt8728);
    // The count is split over two registers, low byte at 0x0D and high byte at 0x18. The speed is
    // 1350000 / (2 x count): 0x0546 is 1350, which gives 500 RPM.
    sim.SetHwm(0x0D, 0x46);
    sim.SetHwm(0x18, 0x05);  // 3100: count 0x0546
    sim.SetHwm(0x0E, 0x46);
    sim.SetHwm(0x19, 0x05);  // 3101: the same count, no Min
    sim.SetHwm(0x0F, 0x10);
    sim.SetHwm(0x1A, 0x00);  // 3102: count 16, Min 5
    Init(SensorXml(3100, "CPU Fan", "1", 0, 500) + SensorXml(3101, "Case Fan", "1", 0, 0) +
         SensorXml(3102, "Aux Fan", "1", 0, 5));
    chip->UpdateSensors();
    EXPECT_EQ(Sensor(3100).value, 500);
    EXPECT_EQ(Sensor(3101).value, 500);
    // 1350000 / 32 is 42187.5, and the fraction is cut off.
    EXPECT_EQ(Sensor(3102).value, 42187);
    const std::vector<uint16_t> limitRegs{0x10, 0x1B, 0x11, 0x1C, 0x12, 0x1D};
    // 1350000 / (2 x 500) = 1350 = 0x546; 1350000 / (2 x 5) does not fit and
    // is clamped below the stopped-fan count.
    EXPECT_EQ(WritesTo(limitRegs),
              (Writes{HwmWrite(0x10, 0x46), HwmWrite(0x1B, 0x05), HwmWrite(0x12, 0xFE), HwmWrite(0x1D, 0xFF)}));
    EXPECT_TRUE(Sensor(3100).limitsWritten);
    // Min is the divisor of the limit formula, so a 0 is skipped before any division and the flag
    // stays unset.
    EXPECT_FALSE(Sensor(3101).limitsWritten) << "Min 0: no limit";
    EXPECT_EQ(Reads(0x0D), 1);

    // The limit is written once; a stopped fan (0xFFFF) and a count of 0
    // keep the last speed, which is still reported.
    sim.ClearAccesses();
    sim.SetHwm(0x0D, 0xFF);
    sim.SetHwm(0x18, 0xFF);
    sim.SetHwm(0x0E, 0x00);
    sim.SetHwm(0x19, 0x00);
    chip->UpdateSensors();
    EXPECT_TRUE(WritesTo(limitRegs).empty());
    // Neither count yields a usable speed: 0xFFFF marks a stopped fan and 0 would be a division by
    // zero, so the record is left as it was.
    EXPECT_EQ(Sensor(3100).value, 500);
    EXPECT_EQ(Sensor(3101).value, 500);
    EXPECT_NE(Elements(true).find("ID=\"3100\" Label=\"CPU Fan\" Value=\"500\""), std::string::npos);
}

TEST_F(Ite, TheIT8772EFansUseTheirOwnRegistersAndAlarmBits) {
    SimSuperIo& sim = Install(kIt8772e);
    sim.SetHwm(0x0E, 0x46);
    sim.SetHwm(0x19, 0x05);
    sim.SetHwm(0x0F, 0xA3);
    sim.SetHwm(0x1A, 0x02);  // 0x2A3 = 675 -> 1000 RPM
    sim.SetHwm(0x01, 0x04);  // F bit 2: 3101
    // Fan 3100 is read at 0x0E and 0x19 here, one register further on than on the IT8728, and the
    // limit registers are shifted in the same way.
    Init(SensorXml(3100, "CPU Fan", "1", 0, 500) + SensorXml(3101, "Case Fan", "1", 0, 1000));
    chip->UpdateSensors();
    EXPECT_EQ(Sensor(3100).value, 500);
    EXPECT_EQ(Sensor(3101).value, 1000);
    EXPECT_EQ(WritesTo({0x11, 0x1C, 0x12, 0x1D}),
              (Writes{HwmWrite(0x11, 0x46), HwmWrite(0x1C, 0x05), HwmWrite(0x12, 0xA3), HwmWrite(0x1D, 0x02)}));
    EXPECT_FALSE(Sensor(3100).alarm);
    EXPECT_TRUE(Sensor(3101).alarm);
}

TEST_F(Ite, AlarmBitsOfEachChip) {
    // F, V, T with the bits that raise 1100, 1106, 2102 and the second fan.
    const struct {
        // The second fan is bit 2 of F on the IT8772E and bit 1 on the other three. In V, 0x41
        // sets bit 0 for 1100 and bit 6 for 1106; in T, 0x04 sets bit 2 for 2102.
        Kind kind;
        uint8_t fans;
    } cases[] = {{kIt8772e, 0x04}, {kIt8721, 0x02}, {kIt8728, 0x02}, {kIt8612, 0x02}};
    for (const auto& c : cases) {
        SimSuperIo& sim = Install(c.kind);
        sim.SetHwm(0x01, c.fans);
        sim.SetHwm(0x02, 0x41);
        sim.SetHwm(0x03, 0x04);
        std::string sensors;
        // The limits are far wider than any reading, so an alarm can come only from the status
        // bits.
        for (int id : {1100, 1101, 1106}) sensors += SensorXml(id, "V", "1.0", 100000, -100000);
        for (int id : {2100, 2102}) sensors += SensorXml(id, "T", "1", 80, 10);
        for (int id : {3100, 3101}) sensors += SensorXml(id, "F", "1", 0, 0);
        Init(sensors);
        chip->UpdateSensors();
        for (int id : {1100, 1106, 2102, 3101}) EXPECT_TRUE(Sensor(id).alarm) << c.kind.name << " " << id;
        for (int id : {1101, 2100, 3100}) EXPECT_FALSE(Sensor(id).alarm) << c.kind.name << " " << id;
        // Each status register is read once in a pass, and that one value serves all sensors of
        // its group.
        EXPECT_EQ(Reads(0x01), 1);
        EXPECT_EQ(Reads(0x02), 1);
        EXPECT_EQ(Reads(0x03), 1);
        EXPECT_FALSE(sim.InConfigMode());
    }
}

TEST_F(Ite, Voltage1107AlarmIsABitOrTheDriversOwnComparison) {
    // IT8772E and IT8721: V bit 7.
    for (const Kind& kind : {kIt8772e, kIt8721}) {
        SimSuperIo& sim = Install(kind);
        sim.SetHwm(kind.chipId == 0x8772 ? 0x28 : 0x27, 0xE1);  // 2700 mV
        sim.SetHwm(0x02, 0x80);
        Init(SensorXml(1107, "3.3V", "1.0", 3300, 2800));
        chip->UpdateSensors();
        EXPECT_TRUE(Sensor(1107).alarm) << kind.name;
        sim.SetHwm(0x02, 0x00);
        // The reading is still 2700 mV, below Min 2800, yet the alarm ends: on these chips the bit
        // decides, not the value.
        chip->UpdateSensors();
        EXPECT_FALSE(Sensor(1107).alarm) << kind.name;
    }
    // IT8728 and IT8612E: the value against Min and Max, whatever V says.
    for (const Kind& kind : {kIt8728, kIt8612}) {
        SimSuperIo& sim = Install(kind);
        const uint16_t reading = kind.chipId == 0x8728 ? 0x28 : 0x2F;
        sim.SetHwm(reading, 0xE1);  // 2700 mV
        sim.SetHwm(0x02, 0x00);
        Init(SensorXml(1107, "3.3V", "1.0", 3300, 2800));
        chip->UpdateSensors();
        EXPECT_TRUE(Sensor(1107).alarm) << kind.name;
        EXPECT_TRUE(Sensor(1107).alarmChanged);
        sim.SetHwm(reading, 0xFA);  // 3000 mV
        // Bit 7 is now set while 3000 mV lies within 2800 to 3300. The alarm must end all the
        // same, because these drivers compare the value and do not use the bit.
        sim.SetHwm(0x02, 0x80);
        chip->UpdateSensors();
        EXPECT_FALSE(Sensor(1107).alarm) << kind.name;
        sim.SetHwm(reading, 0x13);  // 228 mV, below Min again
        chip->UpdateSensors();
        EXPECT_TRUE(Sensor(1107).alarm) << kind.name;
    }
}

// Register 0x00 holds the start bits and is also where the bank is selected. Each monitor access
// therefore overwrites them with 0, and a pass that did not write them back at its end would leave
// the monitor without them.
TEST_F(Ite, AfterEverySensorPassTheMonitorHoldsItsStartBits) {
    const struct {
        Kind kind;
        uint8_t start;
    } cases[] = {{kIt8772e, 0x01}, {kIt8721, 0x01}, {kIt8728, 0x41}, {kIt8612, 0x19}};
    for (const auto& c : cases) {
        SimSuperIo& sim = Install(c.kind);
        Init(SensorXml(1100, "CPU", "1.0", 1500, 800) + SensorXml(3100, "Fan", "1", 0, 500));
        // The two passes differ: the first also writes the voltage and fan limits, the second only
        // reads them, and both have to end with the start bits.
        for (int pass = 0; pass < 2; ++pass) {
            chip->UpdateSensors();
            EXPECT_EQ(sim.Hwm(0x00), c.start) << c.kind.name;
            const Writes writes = sim.Writes();
            ASSERT_FALSE(writes.empty());
            // The last monitor write of the pass restores the start bits.
            const RegAccess* last = nullptr;
            for (const RegAccess& access : writes) {
                if (access.space == RegAccess::Hwm) last = &access;
            }
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(*last, HwmWrite(0x00, c.start)) << c.kind.name;
            sim.ClearAccesses();
        }
        // Even with an empty sensor list.
        chip->ClearSensors();
        // Cleared by hand, so that the start bits found afterwards can only come from this pass.
        sim.SetHwm(0x00, 0x00);
        chip->UpdateSensors();
        EXPECT_EQ(sim.Hwm(0x00), c.start) << c.kind.name;
    }
}

TEST_F(Ite, EachReaderEntersAndLeavesConfigurationMode) {
    SimSuperIo& sim = Install(kIt8728);
    Init(SensorXml(1100, "CPU", "1.0", 1500, 800));
    chip->UpdateSensors();
    int selects = 0, leaves = 0;
    for (const RegAccess& access : sim.Writes()) {
        selects += access == ConfigWrite(0, 0x07, kHwm);
        leaves += access == ConfigWrite(0, 0x02, 0x02);
    }
    // One pass makes four separate visits to configuration mode, although only one voltage sensor
    // is listed. Each visit selects the monitor and leaves again, so no reader relies on the state
    // left by another.
    EXPECT_EQ(selects, 4);
    EXPECT_EQ(leaves, 4);
    EXPECT_FALSE(sim.InConfigMode());
}

TEST_F(Ite, WatchdogRegisterSequences) {
    const struct {
        Kind kind;
        uint8_t config;
    } cases[] = {{kIt8772e, 0xC0}, {kIt8721, 0xC0}, {kIt8728, 0xD0}, {kIt8612, 0xD0}};
    for (const auto& c : cases) {
        SimSuperIo& sim = Install(c.kind);
        bus.ClearLog();
        // Answered without touching the chip: the port log, cleared just before, must still be
        // empty.
        EXPECT_FALSE(chip->WasResetByWatchdog());
        EXPECT_TRUE(bus.Log().empty()) << "no register access";

        chip->StartWatchdog(40);
        // The time-out is split over 0x73 for the low byte and 0x74 for the high byte: 40 is 0x28
        // and 0x00. The status in 0x71 is cleared and 0x72 is set before the count is loaded.
        EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kWdt), ConfigWrite(kWdt, 0x71, 0x00),
                                        ConfigWrite(kWdt, 0x72, c.config), ConfigWrite(kWdt, 0x73, 0x28),
                                        ConfigWrite(kWdt, 0x74, 0x00), ConfigWrite(0, 0x02, 0x02)}))
            << c.kind.name;
        EXPECT_EQ(chip->ReloadValue(), 40);
        EXPECT_FALSE(sim.InConfigMode());

        sim.ClearAccesses();
        chip->KickWatchdog();
        // A kick rewrites only the count, from the value that StartWatchdog stored; 0x71 and 0x72
        // stay untouched.
        EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kWdt), ConfigWrite(kWdt, 0x73, 0x28),
                                        ConfigWrite(kWdt, 0x74, 0x00), ConfigWrite(0, 0x02, 0x02)}))
            << c.kind.name;

        sim.ClearAccesses();
        chip->StopWatchdog();
        // Stopping means loading a count of 0. The stored reload value is not overwritten by it.
        EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kWdt), ConfigWrite(kWdt, 0x73, 0x00),
                                        ConfigWrite(kWdt, 0x74, 0x00), ConfigWrite(0, 0x02, 0x02)}))
            << c.kind.name;
        EXPECT_EQ(chip->ReloadValue(), 40) << "kept";
        EXPECT_FALSE(sim.InConfigMode());
    }
}

TEST_F(Ite, StopWaitsAtMostTenTriesForTheStatusBit) {
    for (bool stuck : {false, true}) {
        SimSuperIo& sim = Install(kIt8721);
        // Bit 0 of 0x71 is the status bit. Setting it beforehand makes a chip on which the wait
        // never succeeds.
        sim.SetDeviceReg(kWdt, 0x71, stuck ? 0x01 : 0x00);
        const double before = sim.Now();
        chip->StopWatchdog();
        int reads = 0;
        for (const RegAccess& access : sim.Accesses()) {
            // Both the space and the device are checked, since each logical device has its own
            // register 0x71.
            reads += !access.write && access.space == RegAccess::Config && access.device == kWdt && access.reg == 0x71;
        }
        EXPECT_EQ(reads, stuck ? 10 : 1);
        // Each try takes 0.1 s of simulated time, so one try adds 0.1 and ten add 1.0. The test
        // itself does not wait for it.
        EXPECT_NEAR(sim.Now() - before, stuck ? 1.0 : 0.1, 1e-6);
        EXPECT_EQ(sim.DeviceReg(kWdt, 0x71), stuck ? 0x01 : 0x00) << "not written";
        EXPECT_FALSE(sim.InConfigMode());
    }
}

TEST_F(Ite, TriggerSetsTheForceBitAndStaysInConfigurationMode) {
    SimSuperIo& sim = Install(kIt8728);
    sim.SetDeviceReg(kWdt, 0x71, 0x40);
    chip->TriggerWatchdog();
    // The register is read first and the force bit added: 0x40 becomes 0x42. The write that leaves
    // configuration mode does not follow, as the next check confirms.
    EXPECT_EQ(sim.Writes(), (Writes{ConfigWrite(0, 0x07, kWdt), ConfigWrite(kWdt, 0x71, 0x42)}));
    EXPECT_TRUE(sim.InConfigMode());
}

// The chip's life through CHalvex: detection by the ITE probe, the watchdog
// armed, reloaded and stopped on the simulated counter, the sensors read.
TEST_F(Ite, AnIT8728DrivenThroughTheModule) {
    SimSuperIo& sim = Install(kIt8728);
    sim.SetHwm(0x20, 0x64);
    sim.SetHwm(0x0D, 0x46);
    sim.SetHwm(0x18, 0x05);
    dir.Write(kHwmConfigFile, HwmConfigXml(SensorXml(1100, "CPU Core", "1.0", 1500, 800) +
                                               SensorXml(3100, "CPU Fan", "1", 0, 500),
                                           "Intel", "DH55", "34600"));
    CHalvex halvex;
    SetBoard(halvex, "Intel Corporation", "DH55TC");
    halvex.portIoAllowed = true;
    host.Clear();
    // Detection comes first because it creates halvex.chip, which the watchdog and the monitor
    // then work on. The driver that Install made for the fixture takes no part; only the simulated
    // chip is shared.
    halvex.DetectSuperIo();
    halvex.StartWatchdog();
    halvex.InitHardwareMonitor();
    // Fatal, as the checks further down dereference halvex.chip.
    ASSERT_NE(dynamic_cast<CIT8728*>(halvex.chip.get()), nullptr);
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{
                               "ITE Tech IT8728 EC-LPC I/O found in the system",
                               "Watchdog timer started successfully",
                               "Hardware monitoring configuration successfully loaded for intel corporation "
                               "motherboard dh55tc",
                               "Hardware Monitoring port address = 0x295 \n",
                           }));
    EXPECT_TRUE(halvex.watchdogRunning);
    EXPECT_TRUE(halvex.monitorInitialised);
    ASSERT_TRUE(sim.WatchdogCounting());
    EXPECT_DOUBLE_EQ(sim.WatchdogRemaining(), 40.0) << "the default time-out, in seconds";

    sim.Advance(30);
    halvex.KickWatchdog();
    // Ten seconds were left after advancing 30 of the 40, and the kick brings the counter back to
    // the full time.
    EXPECT_DOUBLE_EQ(sim.WatchdogRemaining(), 40.0);
    EXPECT_EQ(sim.CountEvents(Event::Reloaded), 1);

    halvex.ReadSensors();
    ASSERT_EQ(halvex.chip->Sensors().size(), 2u);
    EXPECT_EQ(halvex.chip->Sensors()[0].value, 1200);
    EXPECT_EQ(halvex.chip->Sensors()[1].value, 500);

    halvex.StopWatchdog();
    EXPECT_FALSE(halvex.watchdogRunning);
    EXPECT_FALSE(sim.WatchdogCounting());
    EXPECT_EQ(sim.CountEvents(Event::Stopped), 1);
    // 100 s is well beyond the 40 s time-out, so the counter must have been halted and not merely
    // reloaded.
    sim.Advance(100);
    EXPECT_FALSE(sim.WatchdogExpired());
}

TEST_F(Ite, AWatchdogThatIsNotReloadedExpires) {
    SimSuperIo& sim = Install(kIt8612);
    chip->StartWatchdog(20);
    // Just short of the 20 s time-out; the next step brings the total to 20.1 s and past it.
    sim.Advance(19.9);
    EXPECT_FALSE(sim.WatchdogExpired());
    sim.Advance(0.2);
    EXPECT_TRUE(sim.WatchdogExpired());
    // Expiry sets bit 0 of register 0x71, the same bit that StopWatchdog polls.
    EXPECT_EQ(sim.DeviceReg(kWdt, 0x71) & 0x01, 0x01);
    // Stopping now ends after ten tries: the status bit stays set.
    const double before = sim.Now();
    chip->StopWatchdog();
    EXPECT_NEAR(sim.Now() - before, 1.0, 1e-6);
}

}  // namespace
