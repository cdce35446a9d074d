#include "hwmon/it8612.h"

#include "hwmon/ite_chip_impl.h"

namespace {

// 1107 has no limit registers.
constexpr VoltageInput kVoltages[] = {
    {1100, 0x20, 0x30, 0x31}, {1101, 0x21, 0x32, 0x33}, {1102, 0x22, 0x34, 0x35},
    {1103, 0x23, 0x36, 0x37}, {1104, 0x24, 0x38, 0x39}, {1105, 0x25, 0x3A, 0x3B},
    {1106, 0x26, 0x3C, 0x3D}, {1107, 0x2F, kNoRegister, kNoRegister},
};

// The shared 2100 to 2102 and a fourth input.
constexpr PlainTemperatureInput kTemperatures[] = {
    ite::kTemperatures[0],
    ite::kTemperatures[1],
    ite::kTemperatures[2],
    {2103, 0x2C, 0x46, 0x47},
};

constexpr IteSetupStep kSetup[] = {
    {0x00, IteSetupStep::Or, 0x19},  {0x50, IteSetupStep::Write, 0xFF}, {0x51, IteSetupStep::Write, 0xC3},
    {0x0C, IteSetupStep::And, 0x30}, {0x13, IteSetupStep::Or, 0x70},
};

}  // namespace

// 2103 has no alarm bit.
extern constexpr IteChipTable kIt8612Table = {kVoltages, kTemperatures, ite::kFans, ite::kAlarmsLimit1107,
                                              kSetup, 0x19, 0xD0};

template class CIteChip<kIt8612Table>;
