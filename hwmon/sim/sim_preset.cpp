/*
 * Turns the text of a simulated chip set-up into a SimPreset and builds the chip from it.
 * ParseSimPreset cuts the text into lines and words and hands each non-blank line to ParseLine,
 * which stores one setting or rejects the line. BuildSimChip then creates the chip and lays the
 * preset's register values over its defaults. A rejected line does not stop the parse; it is kept
 * in errors for the caller.
 */
#include "hwmon/sim/sim_preset.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "hwmon/sim/sim_superio.h"

namespace {

// Base 0 gives C notation: 0x10 is 16, 010 is 8, and 08 is refused because the octal parse stops
// at the 8. On failure value is left alone.
bool ParseNumber(const std::string& word, unsigned long limit, unsigned long& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long parsed = std::strtoul(word.c_str(), &end, 0);
    // strtoul accepts a minus sign and wraps the result, which could land inside the limit, so the
    // sign is tested on the word itself.
    if (*end != '\0' || errno == ERANGE || parsed > limit || word[0] == '-') return false;
    value = parsed;
    return true;
}

// Needs at least one word. A number that does not fit makes its branch fail and falls through to
// the final false. A repeated scalar setting replaces the earlier one, while config, global and
// hwm lines accumulate in order.
bool ParseLine(const std::vector<std::string>& words, SimPreset& preset) {
    const std::string& key = words[0];
    unsigned long a = 0, b = 0, c = 0;
    if (key == "chip" && words.size() == 2 && words[1] == "w83627dhg") {
        preset.chip = SimPreset::Chip::W83627DHG;
        preset.id = 0xA023;
    } else if (key == "chip" && words.size() == 2 && words[1] == "none") {
        preset.chip = SimPreset::Chip::None;
    } else if (key == "chip" && words.size() == 3 && (words[1] == "winbond" || words[1] == "ite") &&
               ParseNumber(words[2], 0xFFFF, a)) {
        preset.chip = words[1] == "ite" ? SimPreset::Chip::Ite : SimPreset::Chip::Winbond;
        preset.id = static_cast<uint16_t>(a);
    } else if (key == "port" && words.size() == 2 && ParseNumber(words[1], 0xFF, a) && (a == 0x2E || a == 0x4E)) {
        preset.port = static_cast<uint8_t>(a);
    } else if (key == "privilege" && words.size() == 2 && (words[1] == "granted" || words[1] == "refused")) {
        preset.privilege = words[1] == "granted";
    } else if (key == "strict" && words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
        preset.strict = words[1] == "on";
    } else if (key == "msr-module" && words.size() == 2 && (words[1] == "loads" || words[1] == "fails")) {
        preset.msrLoads = words[1] == "loads";
    } else if (key == "clock-scale" && words.size() == 2) {
        char* end = nullptr;
        double scale = std::strtod(words[1].c_str(), &end);
        // The negated range also refuses NaN, which strtod can return and which fails every
        // comparison.
        if (*end != '\0' || !(scale > 0 && scale <= 1000)) return false;
        preset.clockScale = scale;
    } else if (key == "config" && words.size() == 4 && ParseNumber(words[1], 0xFF, a) &&
               ParseNumber(words[2], 0xFF, b) && b >= 0x30 && ParseNumber(words[3], 0xFF, c)) {
        preset.config.push_back({static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c)});
    } else if (key == "global" && words.size() == 3 && ParseNumber(words[1], 0x2F, a) &&
               ParseNumber(words[2], 0xFF, b)) {
        preset.globals.push_back({static_cast<uint8_t>(a), static_cast<uint8_t>(b)});
    } else if (key == "hwm" && words.size() >= 3 && ParseNumber(words[1], 0xFFFF, a)) {
        // Collected in a local first, so a bad byte halfway through the line leaves the preset
        // unchanged.
        SimPreset::HwmValues values{static_cast<uint16_t>(a), {}};
        for (size_t i = 2; i < words.size(); ++i) {
            if (!ParseNumber(words[i], 0xFF, b)) return false;
            values.values.push_back(static_cast<uint8_t>(b));
        }
        preset.hwm.push_back(values);
    } else {
        return false;
    }
    return true;
}

}  // namespace

SimPreset ParseSimPreset(const std::string& text) {
    SimPreset preset;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Without a '#', find returns npos and substr keeps the whole line.
        std::string content = line.substr(0, line.find('#'));
        std::istringstream wordStream(content);
        std::vector<std::string> words;
        for (std::string word; wordStream >> word;) words.push_back(word);
        if (words.empty()) continue;
        if (!ParseLine(words, preset)) preset.errors.push_back(line);
    }
    return preset;
}

std::unique_ptr<SimSuperIo> BuildSimChip(const SimPreset& preset) {
    std::unique_ptr<SimSuperIo> chip;
    switch (preset.chip) {
        case SimPreset::Chip::None: return nullptr;
        case SimPreset::Chip::W83627DHG: chip = SimSuperIo::W83627DHG(preset.port); break;
        case SimPreset::Chip::Winbond:
            chip = SimSuperIo::W83627DHG(preset.port);
            // The id is split over two registers: 0xB473 becomes CR20 = 0xB4 and CR21 = 0x73.
            chip->SetGlobal(0x20, static_cast<uint8_t>(preset.id >> 8));
            chip->SetGlobal(0x21, static_cast<uint8_t>(preset.id & 0xFF));
            break;
        case SimPreset::Chip::Ite:
            chip = std::make_unique<SimSuperIo>(SimSuperIo::Family::Ite, preset.port, preset.id, 0x04, 0x290);
            break;
    }
    // These setters bypass the access log and the watchdog logic, so a preset count does not start
    // a countdown. They run after the id is set, so a global line for 0x20 or 0x21 overrides it.
    for (const auto& value : preset.globals) chip->SetGlobal(value.reg, value.value);
    for (const auto& value : preset.config) chip->SetDeviceReg(value.device, value.reg, value.value);
    for (const auto& values : preset.hwm) chip->SetHwmSequence(values.reg, values.values);
    return chip;
}
