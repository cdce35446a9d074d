#include "hwmon/it8728.h"

#include "hwmon/ite_chip_impl.h"

namespace {

// 1107 has no limit registers.
constexpr VoltageInput kVoltages[] = {
    {1100, 0x20, 0x30, 0x31}, {1101, 0x21, 0x32, 0x33}, {1102, 0x22, 0x34, 0x35},
    {1103, 0x23, 0x36, 0x37}, {1104, 0x24, 0x38, 0x39}, {1105, 0x25, 0x3A, 0x3B},
    {1106, 0x26, 0x3C, 0x3D}, {1107, 0x28, kNoRegister, kNoRegister},
};

constexpr IteSetupStep kSetup[] = {
    {0x00, IteSetupStep::Or, 0x41},  {0x50, IteSetupStep::Write, 0xFF}, {0x51, IteSetupStep::Write, 0x38},
    {0x0C, IteSetupStep::And, 0x37}, {0x13, IteSetupStep::Or, 0x70},
};

}  // namespace

extern constexpr IteChipTable kIt8728Table = {kVoltages, ite::kTemperatures, ite::kFans, ite::kAlarmsLimit1107,
                                              kSetup, 0x41, 0xD0};

template class CIteChip<kIt8728Table>;
