// The port back end of the simulated module build (zevuzoze_sim): the
// simulated chip set up from "simsuperio.conf" in the working directory,
// read again at every privilege request whose file content changed (so the
// chip keeps its state from one Open to the next, like hardware).  The chip's
// clock follows the real monotonic clock times the preset's clock scale.
// Watchdog events, strict-mode violations and preset lines that were not
// understood are appended to "simsuperio.log", one a line, for the
// end-to-end tests to read.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "hwmon/port_io.h"
#include "hwmon/sim/sim_port_io.h"
#include "hwmon/sim/sim_preset.h"

namespace {

constexpr const char* kPresetFile = "simsuperio.conf";
constexpr const char* kEventFile = "simsuperio.log";

void AppendEvent(const std::string& line) {
    if (FILE* file = std::fopen(kEventFile, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

std::string ReadPresetFile() {
    std::ifstream in(kPresetFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SimModuleBackend : public IPortIo {
public:
    bool RequestPrivilege() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::string text = ReadPresetFile();
            if (!loaded_ || text != presetText_) Load(text);
        }
        Follow();
        return bus_.RequestPrivilege();
    }
    uint8_t In(uint16_t port) override {
        Follow();
        return bus_.In(port);
    }
    void Out(uint16_t port, uint8_t value) override {
        Follow();
        bus_.Out(port, value);
    }
    bool ReadMsr(uint32_t index, uint64_t& value) override { return bus_.ReadMsr(index, value); }
    bool LoadMsrModule() override { return bus_.LoadMsrModule(); }
    void Pause(unsigned milliseconds) override {
        Follow();
        bus_.Pause(milliseconds);
    }

private:
    void Load(const std::string& text) {
        loaded_ = true;
        presetText_ = text;
        SimPreset preset = ParseSimPreset(text);
        for (const std::string& line : preset.errors) AppendEvent("preset line not understood: " + line);
        SimSuperIo* chip = bus_.InstallChip(BuildSimChip(preset));
        if (chip) {
            chip->onWatchdogEvent = [](const SimSuperIo::WatchdogEvent& event) {
                AppendEvent(SimSuperIo::Describe(event));
            };
        }
        bus_.onViolation = [](const std::string& text) { AppendEvent("violation: " + text); };
        bus_.SetPrivilege(preset.privilege);
        bus_.SetStrict(preset.strict);
        bus_.SetMsrModuleLoads(preset.msrLoads);
        scale_ = preset.clockScale;
        last_ = std::chrono::steady_clock::now();
    }

    // Moves the chip's clock by the real time since the last access.
    void Follow() {
        double seconds = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto now = std::chrono::steady_clock::now();
            seconds = std::chrono::duration<double>(now - last_).count() * scale_;
            last_ = now;
        }
        bus_.AdvanceClock(seconds);
    }

    std::mutex mutex_;
    SimPortIo bus_;
    bool loaded_ = false;
    std::string presetText_;
    double scale_ = 1.0;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

SimModuleBackend g_simBackend;

struct Install {
    Install() { SetPortIo(&g_simBackend); }
    ~Install() { SetPortIo(nullptr); }
} g_install;

}  // namespace
