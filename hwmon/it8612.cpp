#include "hwmon/it8612.h"

#include "hwmon/ite_chip_impl.h"

namespace {

// 1107 has no limit registers.
constexpr VoltageInput kVoltages[] = {
    {1100, 0x20, 0x30, 0x31}, {1101, 0x21, 0x32, 0x33}, {1102, 0x22, 0x34, 0x35},
    {1103, 0x23, 0x36, 0x37}, {1104, 0x24, 0x38, 0x39}, {1105, 0x25, 0x3A, 0x3B},
    {1106, 0x26, 0x3C, 0x3D}, {1107, 0x2F, kNoRegister, kNoRegister},
};

constexpr PlainTemperatureInput kTemperatures[] = {
    {2100, 0x29, 0x40, 0x41},
    {2101, 0x2A, 0x42, 0x43},
    {2102, 0x2B, 0x44, 0x45},
    {2103, 0x2C, 0x46, 0x47},
};

constexpr FanCount16Input kFans[] = {
    {3100, 0x0D, 0x18, 0x10, 0x1B},
    {3101, 0x0E, 0x19, 0x11, 0x1C},
    {3102, 0x0F, 0x1A, 0x12, 0x1D},
};

// 1107's alarm is its value against Min and Max; 2103 has no alarm bit.
constexpr uint8_t F = 0, V = 1, T = 2;
constexpr AlarmBit kAlarms[] = {
    {1100, V, 0}, {1101, V, 1}, {1102, V, 2}, {1103, V, 3}, {1104, V, 4}, {1105, V, 5},
    {1106, V, 6}, {1107, kLimitAlarm, 0}, {2100, T, 0}, {2101, T, 1}, {2102, T, 2}, {3100, F, 0},
    {3101, F, 1}, {3102, F, 2},
};

constexpr IteSetupStep kSetup[] = {
    {0x00, IteSetupStep::Or, 0x19},  {0x50, IteSetupStep::Write, 0xFF}, {0x51, IteSetupStep::Write, 0xC3},
    {0x0C, IteSetupStep::And, 0x30}, {0x13, IteSetupStep::Or, 0x70},
};

}  // namespace

extern constexpr IteChipTable kIt8612Table = {kVoltages, kTemperatures, kFans, kAlarms, kSetup, 0x19, 0xD0};

template class CIteChip<kIt8612Table>;
