// Finding the chip: the key probes, the chip table and CHalvex::DetectSuperIo.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/halvex.h"
#include "hwmon/detect.h"
#include "hwmon/superio.h"
#include "hwmon/w83627.h"
#include "tests/hwmon/chip_fixture.h"

namespace {

using Access = SimPortIo::PortAccess;

// The accesses without their port 0x80 echoes.
std::vector<Access> ChipAccesses(const std::vector<Access>& log) {
    std::vector<Access> result;
    for (const Access& access : log) {
        // Drops the echoes and keeps the order of the rest, so the expected lists need to name
        // just the accesses to the chip's own ports.
        if (access.port != kPostCodePort) result.push_back(access);
    }
    return result;
}

bool SameAccesses(const std::vector<Access>& actual, const std::vector<Access>& expected) {
    return actual == expected;
}

// W and R build expected accesses. For a read, the value is the byte the bus returned, so a
// comparison checks the answers as well as the port sequence.
Access W(uint16_t port, uint8_t value) { return {true, port, value}; }
Access R(uint16_t port, uint8_t value) { return {false, port, value}; }

class Probe : public ChipTest {};

TEST_F(Probe, WinbondKeyAtTheFirstPort) {
    InstallW83627(0x2E);
    uint16_t id = 0;
    uint8_t port = 0;
    ASSERT_TRUE(DetectWinbondSuperIo(id, port));
    EXPECT_EQ(id, 0xA023);
    EXPECT_EQ(port, 0x2E);
    // Two writes of 0x87 open configuration mode and 0xAA closes it. In between, register 0x20
    // gives the high byte 0xA0 and 0x21 the low byte 0x23, which make the id 0xA023.
    EXPECT_TRUE(SameAccesses(ChipAccesses(bus.Log()), {W(0x2E, 0x87), W(0x2E, 0x87), W(0x2E, 0x20), R(0x2F, 0xA0),
                                                       W(0x2E, 0x21), R(0x2F, 0x23), W(0x2E, 0xAA)}));
    EXPECT_FALSE(bus.Chip()->InConfigMode());
}

TEST_F(Probe, AChipOnlyAt4ETriesTheFirstPortBefore) {
    InstallW83627(0x4E);
    uint16_t id = 0;
    uint8_t port = 0;
    ASSERT_TRUE(DetectWinbondSuperIo(id, port));
    EXPECT_EQ(id, 0xA023);
    EXPECT_EQ(port, 0x4E);
    // Nothing answers at 0x2E, so both id bytes read as 0xFF and the resulting 0xFFFF counts as no
    // chip. The closing 0xAA is still written there before the same sequence starts at 0x4E.
    EXPECT_TRUE(SameAccesses(ChipAccesses(bus.Log()),
                             {W(0x2E, 0x87), W(0x2E, 0x87), W(0x2E, 0x20), R(0x2F, 0xFF), W(0x2E, 0x21),
                              R(0x2F, 0xFF), W(0x2E, 0xAA), W(0x4E, 0x87), W(0x4E, 0x87), W(0x4E, 0x20),
                              R(0x4F, 0xA0), W(0x4E, 0x21), R(0x4F, 0x23), W(0x4E, 0xAA)}));
}

TEST_F(Probe, NoAnswerLeavesTheOutParametersAlone) {
    // Arbitrary non-zero start values, so that a failed probe that stores anything, even zero, is
    // noticed.
    uint16_t id = 0x1111;
    uint8_t port = 0x22;
    EXPECT_FALSE(DetectWinbondSuperIo(id, port));
    EXPECT_FALSE(DetectIteSuperIo(id, port));
    EXPECT_EQ(id, 0x1111);
    EXPECT_EQ(port, 0x22);

    // A chip that answers 0x0000 counts as absent too.
    auto chip = std::make_unique<SimSuperIo>(SimSuperIo::Family::Winbond, 0x2E, 0x0000, 0x0B, 0x290);
    bus.InstallChip(std::move(chip));
    EXPECT_FALSE(DetectWinbondSuperIo(id, port));
    EXPECT_EQ(id, 0x1111);
}

TEST_F(Probe, AnIteChipAnswersOnlyTheIteKeyAndIsLeftOutOfConfigurationMode) {
    bus.InstallChip(std::make_unique<SimSuperIo>(SimSuperIo::Family::Ite, 0x2E, 0x8728, 0x04, 0x290));
    uint16_t id = 0;
    uint8_t port = 0;
    // The Winbond key must get no id from this chip. Its accesses are then cleared, because the
    // list below describes the ITE probe alone.
    EXPECT_FALSE(DetectWinbondSuperIo(id, port));
    bus.ClearLog();
    ASSERT_TRUE(DetectIteSuperIo(id, port));
    EXPECT_EQ(id, 0x8728);
    EXPECT_EQ(port, 0x2E);
    // The ITE key is the four bytes 0x87, 0x01, 0x55, 0x55, all written to the index port.
    // Configuration mode is left by writing 0x02 to register 0x02, not by the Winbond 0xAA.
    EXPECT_TRUE(SameAccesses(ChipAccesses(bus.Log()),
                             {W(0x2E, 0x87), W(0x2E, 0x01), W(0x2E, 0x55), W(0x2E, 0x55), W(0x2E, 0x20),
                              R(0x2F, 0x87), W(0x2E, 0x21), R(0x2F, 0x28), W(0x2E, 0x02), W(0x2F, 0x02)}));
    EXPECT_FALSE(bus.Chip()->InConfigMode());
}

// Rows are found with the lowest hex digit of the id ignored, as in 0x8613 giving 0x8610. Two
// things go beyond that: 0x8728 has a row of its own while 0x8729 falls to 0x8720, and 0xC333
// gives a different row for the vendor "ASRock Incorporation" than for "asrock" or "Intel". The id
// 0xA021 ^ 0x0100 is 0xA121, which differs above the lowest digit and so is unknown.
TEST(ChipTable, EveryKnownIdGivesItsRow) {
    struct Case {
        uint16_t id;
        const char* vendor;
        const char* description;  // null: unknown id
        uint16_t deviceId;
        bool hasWatchdog;
        bool driven;  // has a driver in this build
    } cases[] = {
        {0x8281, "Intel", "W83627THF / W83627THG Winbond LPC I/O", 0x8280, false, true},
        {0x8613, "Intel", "ITE Tech IT8612E EC-LPC I/O", 0x8610, true, true},
        {0x8728, "Intel", "ITE Tech IT8728 EC-LPC I/O", 0x8728, true, true},
        {0x8721, "Intel", "ITE Tech IT8721 EC-LPC I/O", 0x8720, true, true},
        {0x8729, "Intel", "ITE Tech IT8721 EC-LPC I/O", 0x8720, true, true},
        {0x8772, "Intel", "ITE Tech IT8772E EC-LPC I/O", 0x8770, true, true},
        {0xA020, "Intel", "Winbond LPC I/O W83627DHG", 0xA020, true, true},
        {0xA02F, "Intel", "Winbond LPC I/O W83627DHG", 0xA020, true, true},
        {0xA230, "Intel", "Winbond LPC I/O W83627UHG", 0xA230, true, true},
        {0xB073, "Intel", "W83627DHG-P / W83627DHG-PT Nuvoton LPC I/O", 0xB070, true, true},
        {0xB472, "Intel", "Nuvoton LPC I/O W83676HG-I / W83677HG", 0xB470, true, true},
        {0xC333, "ASRock Incorporation", "NCT5573D Nuvoton LPC I/O", 0xC330, true, true},
        {0xC333, "asrock", "Nuvoton LPC I/O NCT6776F / NCT6776D", 0xC330, true, true},
        {0xC333, "Intel", "Nuvoton LPC I/O NCT6776F / NCT6776D", 0xC330, true, true},
        {0xC803, "Intel", "Nuvoton LPC I/O NCT6791D", 0xC800, true, true},
        {0xD121, "Intel", "Nuvoton LPC I/O NCT6793D", 0xD120, true, true},
        {0x0000, "Intel", nullptr, 0, false, false},
        {0xA021 ^ 0x0100, "Intel", nullptr, 0, false, false},
        {0xFFFF, "Intel", nullptr, 0, false, false},
    };
    for (const Case& c : cases) {
        const ChipEntry* entry = FindChipEntry(c.id, c.vendor);
        std::unique_ptr<CSuperIo> chip = CreateSuperIo(c.id, 0x4E, c.vendor);
        // An unknown id must give neither a row nor a chip. The loop moves on here because the
        // checks below read through entry.
        if (!c.description) {
            EXPECT_EQ(entry, nullptr) << std::hex << c.id;
            EXPECT_EQ(chip, nullptr) << std::hex << c.id;
            continue;
        }
        ASSERT_NE(entry, nullptr) << std::hex << c.id;
        EXPECT_STREQ(entry->description, c.description) << std::hex << c.id;
        EXPECT_EQ(entry->deviceId, c.deviceId) << std::hex << c.id;
        EXPECT_EQ(entry->hasWatchdog, c.hasWatchdog) << std::hex << c.id;
        EXPECT_EQ(chip != nullptr, c.driven) << std::hex << c.id;
    }

    std::unique_ptr<CSuperIo> chip = CreateSuperIo(0xA023, 0x4E, "Intel");
    ASSERT_NE(dynamic_cast<CW83627*>(chip.get()), nullptr);
    // The chip carries the id of its table row, 0xA020, and not the 0xA023 that was passed in; the
    // data port is the index port plus one.
    EXPECT_EQ(chip->DeviceId(), 0xA020);
    EXPECT_EQ(chip->IndexPort(), 0x4E);
    EXPECT_EQ(chip->DataPort(), 0x4F);
    EXPECT_EQ(chip->Description(), "Winbond LPC I/O W83627DHG");
    EXPECT_TRUE(chip->HasWatchdog());
    EXPECT_EQ(chip->ReloadValue(), 0xFF);
}

class Detection : public ChipTest {
protected:
    // No chip is installed and no board is set here; each test does so as it needs. Messages
    // logged while CHalvex is built are dropped.
    Detection() {
        halvex = std::make_unique<CHalvex>();
        host.Clear();
    }
    std::unique_ptr<CHalvex> halvex;
};

// Shared by the helper below; the id appears as four upper-case hex digits, so an absent chip
// reads 0x0000.
const char* const kUnsupported = "Unsupported or no super i/o found in the system. Device id [0x%04X]";

std::string Unsupported(uint16_t id) {
    char text[128];
    std::snprintf(text, sizeof text, kUnsupported, id);
    return text;
}

TEST_F(Detection, AW83627DHGBecomesTheChipWithTheBoardStrings) {
    InstallW83627(0x2E);
    SetBoard(*halvex, "Intel Corporation", "DH55TC");
    host.Clear();
    halvex->DetectSuperIo();
    // The cast checks the driver class and also that a chip exists, since a dynamic_cast of a null
    // pointer gives null; the lines below depend on that.
    ASSERT_NE(dynamic_cast<CW83627*>(halvex->chip.get()), nullptr);
    EXPECT_TRUE(halvex->chipPresent);
    EXPECT_EQ(halvex->chip->IndexPort(), 0x2E);
    EXPECT_EQ(halvex->chip->BoardVendor(), "Intel Corporation");
    EXPECT_EQ(halvex->chip->BoardModel(), "DH55TC");
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{"Winbond LPC I/O W83627DHG found in the system"}));
    EXPECT_TRUE(host.HasLog("Winbond LPC I/O W83627DHG found in the system", 25));
    EXPECT_EQ(bus.PrivilegeRequests(), 1);
}

TEST_F(Detection, AChipAt4EIsDrivenThrough4EAnd4F) {
    InstallW83627(0x4E);
    SetBoard(*halvex, "Intel Corporation", "DH55TC");
    dir.Write("hwmconfig.xml", HwmConfigXml(SensorXml(1000, "CPU", "1.0", 1500, 800)));
    halvex->DetectSuperIo();
    ASSERT_TRUE(halvex->chip);
    EXPECT_EQ(halvex->chip->IndexPort(), 0x4E);
    EXPECT_EQ(halvex->chip->DataPort(), 0x4F);
    // Detection itself tries 0x2E before 0x4E, so its accesses must be removed before the loop
    // below can demand that the first port pair stays untouched.
    bus.ClearLog();
    halvex->portIoAllowed = true;
    halvex->StartWatchdog();
    halvex->InitHardwareMonitor();
    halvex->ReadSensors();
    EXPECT_TRUE(halvex->watchdogRunning);
    EXPECT_TRUE(halvex->monitorInitialised);
    for (const Access& access : bus.Log()) {
        EXPECT_NE(access.port, 0x2E);
        EXPECT_NE(access.port, 0x2F);
    }
}

// The logged id has its lowest hex digit cleared, so 0x1234 is reported as 0x1230. An id read with
// the Winbond key ends the search even when the table does not know it; the ITE key follows when
// the Winbond probe finds nothing.
TEST_F(Detection, NoChipUnknownIdsAndChipsWithoutDriverAreUnsupported) {
    struct Case {
        const char* what;
        SimSuperIo::Family family;
        uint16_t id;  // 0: no chip
        uint16_t logged;
        bool iteProbed;
    } cases[] = {
        {"no chip", SimSuperIo::Family::Winbond, 0, 0x0000, true},
        {"unknown Winbond id: the ITE probe is not tried", SimSuperIo::Family::Winbond, 0x1234, 0x1230, false},
        {"unknown ITE id", SimSuperIo::Family::Ite, 0x8883, 0x8880, true},
    };
    for (const Case& c : cases) {
        // Id 0 in the table stands for an empty bus, so no chip object is built for it.
        bus.InstallChip(c.id ? std::make_unique<SimSuperIo>(c.family, 0x2E, c.id, 0x0B, 0x290) : nullptr);
        bus.ClearLog();
        host.Clear();
        CHalvex halvex;
        // The local CHalvex has just been constructed; clearing again keeps its own messages out
        // of the exact list compared below.
        host.Clear();
        halvex.DetectSuperIo();
        EXPECT_EQ(halvex.chip, nullptr) << c.what;
        EXPECT_FALSE(halvex.chipPresent) << c.what;
        EXPECT_EQ(host.Logs(), (std::vector<std::string>{Unsupported(c.logged)})) << c.what;
        EXPECT_TRUE(host.HasLog(Unsupported(c.logged), 75)) << c.what;
        bool iteKey = false;
        // The byte 0x55 is part of the ITE key and not of the Winbond sequence, so seeing it
        // written to 0x2E shows that the ITE probe ran.
        for (const Access& access : bus.Log()) iteKey |= access.write && access.port == 0x2E && access.value == 0x55;
        EXPECT_EQ(iteKey, c.iteProbed) << c.what;
    }
}

TEST_F(Detection, RefusedPrivilegeTouchesNoPort) {
    InstallW83627(0x2E);
    bus.SetPrivilege(false);
    // Set to true although there is no chip: if the refused path reset the flag, the check below
    // would notice, which it could not with a flag that was false already.
    halvex->chipPresent = true;  // unchanged by a refused detection
    halvex->DetectSuperIo();
    EXPECT_EQ(halvex->chip, nullptr);
    EXPECT_TRUE(halvex->chipPresent);
    EXPECT_TRUE(bus.Log().empty());
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{"Cannot change the privilege level to start the watchdog"}));
    EXPECT_TRUE(host.HasLog("Cannot change the privilege level to start the watchdog", 50));
}

TEST_F(Detection, AnExistingChipIsNotProbedAgain) {
    InstallW83627(0x2E);
    SetBoard(*halvex, "Intel Corporation", "DH55TC");
    halvex->DetectSuperIo();
    host.Clear();
    bus.ClearLog();
    halvex->DetectSuperIo();
    EXPECT_TRUE(bus.Log().empty());
    EXPECT_TRUE(host.Logs().empty()) << "chip present already";
    EXPECT_EQ(bus.PrivilegeRequests(), 1);

    // The chip object remains but the flag is off. Detection then reuses the object without any
    // port access, logs the found message once more and sets the flag again.
    halvex->chipPresent = false;
    halvex->DetectSuperIo();
    EXPECT_TRUE(bus.Log().empty());
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{"Winbond LPC I/O W83627DHG found in the system"}));
    EXPECT_TRUE(halvex->chipPresent);
}

}  // namespace
