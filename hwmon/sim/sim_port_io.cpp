#include "hwmon/sim/sim_port_io.h"

#include <cstdio>

namespace {

bool IsCandidateConfigPort(uint16_t port) {
    return port == 0x2E || port == 0x2F || port == 0x4E || port == 0x4F;
}

std::string Hex(uint16_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

}  // namespace

SimPortIo::SimPortIo() = default;
SimPortIo::~SimPortIo() = default;

SimSuperIo* SimPortIo::InstallChip(std::unique_ptr<SimSuperIo> chip) {
    std::lock_guard<std::mutex> lock(mutex_);
    chip_ = std::move(chip);
    return chip_.get();
}

void SimPortIo::SetPrivilege(bool granted) {
    std::lock_guard<std::mutex> lock(mutex_);
    privilege_ = granted;
}

void SimPortIo::SetStrict(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    strict_ = on;
}

std::vector<std::string> SimPortIo::Violations() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return violations_;
}

std::vector<SimPortIo::PortAccess> SimPortIo::Log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

void SimPortIo::ClearLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

void SimPortIo::SetMsrModuleLoads(bool loads) {
    std::lock_guard<std::mutex> lock(mutex_);
    msrLoads_ = loads;
}

void SimPortIo::SetMsr(uint32_t index, uint64_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    msr_[index] = value;
}

int SimPortIo::MsrModuleLoadCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return msrLoadCalls_;
}

int SimPortIo::MsrReads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return msrReads_;
}

int SimPortIo::PrivilegeRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return privilegeRequests_;
}

bool SimPortIo::RequestPrivilege() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++privilegeRequests_;
    return privilege_;
}

uint8_t SimPortIo::In(uint16_t port) {
    if (beforeAccess) beforeAccess({false, port, 0});
    std::lock_guard<std::mutex> lock(mutex_);
    uint8_t value = 0xFF;
    if (chip_) chip_->In(port, value);
    PortAccess access{false, port, value};
    Check(access);
    log_.push_back(access);
    return value;
}

void SimPortIo::Out(uint16_t port, uint8_t value) {
    if (beforeAccess) beforeAccess({true, port, value});
    std::lock_guard<std::mutex> lock(mutex_);
    PortAccess access{true, port, value};
    Check(access);
    log_.push_back(access);
    if (port != kPostCodePort && chip_) chip_->Out(port, value);
}

bool SimPortIo::ReadMsr(uint32_t index, uint64_t& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++msrReads_;
    auto found = msr_.find(index);
    if (found == msr_.end()) return false;
    value = found->second;
    return true;
}

bool SimPortIo::LoadMsrModule() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++msrLoadCalls_;
    return msrLoads_;
}

void SimPortIo::Pause(unsigned milliseconds) {
    AdvanceClock(milliseconds / 1000.0);
}

void SimPortIo::AdvanceClock(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (chip_) chip_->Advance(seconds);
}

bool SimPortIo::Allowed(uint16_t port) const {
    if (port == kPostCodePort || IsCandidateConfigPort(port)) return true;
    if (!chip_) return false;
    const uint16_t base = chip_->MonitorBase();
    return base != 0 && base <= 0xFFFF - 6 && (port == base + 5 || port == base + 6);
}

void SimPortIo::Check(const PortAccess& access) {
    if (!strict_) return;
    if (echoPending_) {
        echoPending_ = false;
        if (!(access.write && access.port == kPostCodePort && access.value == echoValue_)) {
            Violation("access to port " + Hex(echoPort_) + " not followed by its byte on port 0x0080");
        }
        if (access.port == kPostCodePort) return;
    } else if (access.port == kPostCodePort) {
        Violation("write to port 0x0080 without an access before it");
        return;
    }
    if (!Allowed(access.port)) Violation("access to port " + Hex(access.port) + " outside the chip");
    echoPending_ = true;
    echoValue_ = access.value;
    echoPort_ = access.port;
}

void SimPortIo::Violation(const std::string& text) {
    violations_.push_back(text);
    if (onViolation) onViolation(text);
}
