#include "hwmon/it8772e.h"

#include "hwmon/ite_chip_impl.h"

namespace {

constexpr VoltageInput kVoltages[] = {
    {1100, 0x20, 0x30, 0x31}, {1101, 0x21, 0x32, 0x33}, {1102, 0x22, 0x34, 0x35}, {1103, 0x23, 0x36, 0x37},
    {1104, 0x24, 0x38, 0x39}, {1105, 0x25, 0x3A, 0x3B}, {1106, 0x27, 0x3C, 0x3D}, {1107, 0x28, 0x3E, 0x3F},
};

constexpr FanCount16Input kFans[] = {
    {3100, 0x0E, 0x19, 0x11, 0x1C},
    {3101, 0x0F, 0x1A, 0x12, 0x1D},
};

using ite::F;
using ite::T;
using ite::V;
constexpr AlarmBit kAlarms[] = {
    {1100, V, 0}, {1101, V, 1}, {1102, V, 2}, {1103, V, 3}, {1104, V, 4}, {1105, V, 5}, {1106, V, 6},
    {1107, V, 7}, {2100, T, 0}, {2101, T, 1}, {2102, T, 2}, {3100, F, 1}, {3101, F, 2},
};

constexpr IteSetupStep kSetup[] = {
    {0x00, IteSetupStep::Or, 0x01},    {0x50, IteSetupStep::Write, 0xFF}, {0x51, IteSetupStep::Write, 0xFC},
    {0x0C, IteSetupStep::Write, 0x00}, {0x13, IteSetupStep::Or, 0x60},
};

}  // namespace

extern constexpr IteChipTable kIt8772eTable = {kVoltages, ite::kTemperatures, kFans, kAlarms, kSetup, 0x01, 0xC0};

template class CIteChip<kIt8772eTable>;
