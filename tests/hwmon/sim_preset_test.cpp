// The set-up text of the simulated module build's chip.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hwmon/sim/sim_preset.h"
#include "hwmon/sim/sim_superio.h"

namespace {

// Parses one set-up text with good and bad lines, then builds a chip from the result. A line that
// is not understood changes no setting: it goes, in text order, into the error list, and parsing
// carries on with the next line. Settings from the good lines therefore survive the bad ones after
// them, and BuildSimChip works even when errors were recorded.
TEST(SimPreset, SettingsAndTheLinesThatAreNotUnderstood) {
    SimPreset preset = ParseSimPreset(
        "# a W83627DHG at 0x4E\n"
        "chip w83627dhg\n"
        "port 0x4e   # second port\n"
        "clock-scale 2.5\n"
        "strict off\n"
        "msr-module fails\n"
        "config 0x08 0xf5 0x08\n"
        "global 0x26 0x40\n"
        "hwm 0x459 0x00 0x40 0x00\n"
        "\n"
        "port 0x3f\n"
        "config 0x08 0x20 0x00\n"
        "hwm 0x459 0x100\n"
        "clock-scale -1\n"
        "privilege maybe\n"
        "\x01\x02\xff binary\n");
    EXPECT_EQ(preset.chip, SimPreset::Chip::W83627DHG);
    // Still the value of the first port line; the later 0x3f was rejected and did not overwrite
    // it.
    EXPECT_EQ(preset.port, 0x4E);
    EXPECT_DOUBLE_EQ(preset.clockScale, 2.5);
    EXPECT_FALSE(preset.strict);
    EXPECT_FALSE(preset.msrLoads);
    // The sole privilege line is a bad one, so this is the default.
    EXPECT_TRUE(preset.privilege);
    ASSERT_EQ(preset.config.size(), 1u);
    EXPECT_EQ(preset.config[0].device, 0x08);
    EXPECT_EQ(preset.config[0].reg, 0xF5);
    ASSERT_EQ(preset.hwm.size(), 1u);
    EXPECT_EQ(preset.hwm[0].values, (std::vector<uint8_t>{0x00, 0x40, 0x00}));
    // Entries keep the text of the line, including bytes that are not printable. The value 0x100
    // is refused because a register holds 8 bits.
    EXPECT_EQ(preset.errors, (std::vector<std::string>{"port 0x3f", "config 0x08 0x20 0x00", "hwm 0x459 0x100",
                                                       "clock-scale -1", "privilege maybe",
                                                       "\x01\x02\xff binary"}));

    std::unique_ptr<SimSuperIo> chip = BuildSimChip(preset);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->IndexPort(), 0x4E);
    EXPECT_EQ(chip->DeviceReg(0x08, 0xF5), 0x08);
    EXPECT_EQ(chip->Global(0x26), 0x40);
    // No line of the text sets the base; the built chip brings it along.
    EXPECT_EQ(chip->MonitorBase(), 0x290);
}

TEST(SimPreset, ChipKinds) {
    EXPECT_EQ(BuildSimChip(ParseSimPreset("")), nullptr);
    EXPECT_EQ(BuildSimChip(ParseSimPreset("chip none\n")), nullptr);
    std::unique_ptr<SimSuperIo> winbond = BuildSimChip(ParseSimPreset("chip winbond 0xB473\n"));
    ASSERT_NE(winbond, nullptr);
    EXPECT_EQ(winbond->GetFamily(), SimSuperIo::Family::Winbond);
    // The chip ID is split over two global registers, high byte in 0x20 and low byte in 0x21: 0xB4
    // << 8 | 0x73 = 0xB473.
    EXPECT_EQ(winbond->Global(0x20) << 8 | winbond->Global(0x21), 0xB473);
    // A refused privilege is a setting of the preset and does not stop the chip from being built.
    std::unique_ptr<SimSuperIo> ite = BuildSimChip(ParseSimPreset("chip ite 0x8728\nprivilege refused\n"));
    ASSERT_NE(ite, nullptr);
    EXPECT_EQ(ite->GetFamily(), SimSuperIo::Family::Ite);
    EXPECT_FALSE(ParseSimPreset("privilege refused\n").privilege);
}

}  // namespace
