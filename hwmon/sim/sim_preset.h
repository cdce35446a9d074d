// The text form of a simulated chip set-up, read by the simulated module
// build from "simsuperio.conf" in its working directory.  One setting a line,
// numbers in C notation, '#' starts a comment:
//
//   chip w83627dhg             a W83627DHG (id 0xA023, monitor at 0x290)
//   chip winbond 0xB473        another Winbond/Nuvoton id, same layout
//   chip ite 0x8728            an ITE id (ITE key, flat monitor registers)
//   chip none                  no chip answers (the default)
//   port 0x4e                  the chip's index port (default 0x2e)
//   privilege refused          I/O privilege is refused (default granted)
//   strict off                 no strict port checks (default on)
//   clock-scale 4              virtual seconds per real second (default 1)
//   msr-module fails           loading the msr driver fails (default loads)
//   config 0x0b 0x60 0x00      logical device, register, value
//   global 0x21 0x24           a global configuration register CR00..CR2F
//   hwm 0x459 0x00 0x01 0x00   monitor register and its values, one per read
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SimSuperIo;

struct SimPreset {
    enum class Chip { None, W83627DHG, Winbond, Ite };
    struct ConfigValue {
        uint8_t device;
        uint8_t reg;
        uint8_t value;
    };
    struct GlobalValue {
        uint8_t reg;
        uint8_t value;
    };
    struct HwmValues {
        uint16_t reg;
        std::vector<uint8_t> values;
    };

    Chip chip = Chip::None;
    uint16_t id = 0;
    uint8_t port = 0x2E;
    bool privilege = true;
    bool strict = true;
    double clockScale = 1.0;
    bool msrLoads = true;
    std::vector<ConfigValue> config;
    std::vector<GlobalValue> globals;
    std::vector<HwmValues> hwm;
    std::vector<std::string> errors;  // lines that were not understood
};

SimPreset ParseSimPreset(const std::string& text);

// The chip of a preset with its registers set; null for Chip::None.
std::unique_ptr<SimSuperIo> BuildSimChip(const SimPreset& preset);
