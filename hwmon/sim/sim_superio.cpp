/*
 * Simulates the chip behind two port pairs, one for configuration and one for the hardware
 * monitor. In and Out decode a port and pass the byte to the key state machine, the configuration
 * registers or the monitor registers, which share the latched index, the selected device and the
 * bank. Writes to certain watchdog registers go on to WatchdogWritten or IteWatchdogWritten, which
 * set a deadline on the virtual clock. Advance moves that clock and carries out the expiry. The
 * public setters change registers without logging and without touching the countdown.
 */
#include "hwmon/sim/sim_superio.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr uint8_t kDeviceSelect = 0x07;
constexpr uint8_t kWinbondKey = 0x87;
constexpr uint8_t kWinbondExit = 0xAA;
constexpr uint8_t kIteKey[] = {0x87, 0x01, 0x55, 0x55};
constexpr uint8_t kIteConfigControl = 0x02;  // bit 1: back to waiting for the key
constexpr uint8_t kBankSelect = 0x4E;

// Watchdog registers of the Winbond/Nuvoton layout.
constexpr uint8_t kWdtDevice = 0x08;
constexpr uint8_t kWdtActivate = 0x30;
constexpr uint8_t kWdtControl = 0xF5;
constexpr uint8_t kWdtMinutes = 0x08;
constexpr uint8_t kWdtCounter = 0xF6;
constexpr uint8_t kWdtStatus = 0xF7;
constexpr uint8_t kWdtExpired = 0x10;
constexpr uint8_t kAcpiDevice = 0x0A;
constexpr uint8_t kAcpiStatus = 0xF4;
constexpr uint8_t kResetByWatchdog = 0x04;

// Watchdog registers of the ITE layout.
constexpr uint8_t kIteWdtDevice = 0x07;
constexpr uint8_t kIteWdtControl = 0x71;
constexpr uint8_t kIteWdtExpired = 0x01;
constexpr uint8_t kIteWdtConfig = 0x72;
constexpr uint8_t kIteWdtSeconds = 0x80;
constexpr uint8_t kIteTimeoutLow = 0x73;
constexpr uint8_t kIteTimeoutHigh = 0x74;

}  // namespace

// Device uses the map member, which is already constructed when the body runs; other registers
// start at 0.
SimSuperIo::SimSuperIo(Family family, uint8_t indexPort, uint16_t id, uint8_t hwmDevice, uint16_t monitorBase)
    : family_(family), indexPort_(indexPort), hwmDevice_(hwmDevice) {
    global_[0x20] = static_cast<uint8_t>(id >> 8);
    global_[0x21] = static_cast<uint8_t>(id & 0xFF);
    Device(hwmDevice_)[0x60] = static_cast<uint8_t>(monitorBase >> 8);
    Device(hwmDevice_)[0x61] = static_cast<uint8_t>(monitorBase & 0xFF);
}

std::unique_ptr<SimSuperIo> SimSuperIo::W83627DHG(uint8_t indexPort) {
    auto chip = std::make_unique<SimSuperIo>(Family::Winbond, indexPort, 0xA023, 0x0B, 0x290);
    chip->SetWriteOneToClear(kAcpiDevice, kAcpiStatus, kResetByWatchdog);
    return chip;
}

// Computed from the registers on every access, so rewriting CR60/CR61 moves the monitor ports at
// once.
uint16_t SimSuperIo::MonitorBase() const {
    return static_cast<uint16_t>(DeviceReg(hwmDevice_, 0x60) << 8 | DeviceReg(hwmDevice_, 0x61));
}

// The chip claims its index and data ports even while locked and then reads 0xFF. With a base of 0
// the monitor ports are not decoded.
bool SimSuperIo::In(uint16_t port, uint8_t& value) {
    const uint16_t base = MonitorBase();
    if (port == indexPort_) {
        value = unlocked_ ? index_ : 0xFF;
    } else if (port == indexPort_ + 1) {
        value = unlocked_ ? ConfigRead(index_) : 0xFF;
    } else if (base != 0 && port == base + 5) {
        value = hwmIndex_;
    } else if (base != 0 && port == base + 6) {
        value = HwmRead();
    } else {
        return false;
    }
    return true;
}

bool SimSuperIo::Out(uint16_t port, uint8_t value) {
    const uint16_t base = MonitorBase();
    if (port == indexPort_) {
        IndexWrite(value);
    } else if (port == indexPort_ + 1) {
        if (unlocked_) DataWrite(value);
    } else if (base != 0 && port == base + 5) {
        hwmIndex_ = value;
    } else if (base != 0 && port == base + 6) {
        HwmWrite(value);
    } else {
        return false;
    }
    return true;
}

// While unlocked a byte selects a register, unless it is the Winbond exit key; while locked it
// only advances or resets the key sequence.
void SimSuperIo::IndexWrite(uint8_t value) {
    if (unlocked_) {
        if (family_ == Family::Winbond && value == kWinbondExit) {
            unlocked_ = false;
        } else {
            index_ = value;
        }
        return;
    }
    if (family_ == Family::Winbond) {
        // The two key bytes must be adjacent on the index port; a different byte in between starts
        // the count again.
        keyStep_ = value == kWinbondKey ? keyStep_ + 1 : 0;
        if (keyStep_ == 2) {
            unlocked_ = true;
            keyStep_ = 0;
        }
        return;
    }
    if (value == kIteKey[keyStep_]) {
        if (++keyStep_ == sizeof kIteKey) {
            unlocked_ = true;
            keyStep_ = 0;
        }
    } else {
        // A wrong byte that equals the first key byte counts as a new start, so 0x87 0x87 0x01
        // 0x55 0x55 still unlocks.
        keyStep_ = value == kIteKey[0] ? 1 : 0;
    }
}

void SimSuperIo::DataWrite(uint8_t value) {
    ConfigWrite(index_, value);
    // The write is stored and logged before the chip locks.
    if (family_ == Family::Ite && index_ == kIteConfigControl && (value & 0x02)) unlocked_ = false;
}

// Registers below 0x30 are shared by all devices and logged as device 0; the others go to the
// device chosen by CR07.
void SimSuperIo::ConfigWrite(uint8_t reg, uint8_t value) {
    const uint8_t device = reg >= 0x30 ? global_[kDeviceSelect] : 0;
    accesses_.push_back({RegAccess::Config, true, device, reg, value});
    if (reg < 0x30) {
        global_[reg] = value;
        return;
    }
    RegisterFile& file = Device(device);
    auto w1c = writeOneToClear_.find({device, reg});
    const uint8_t mask = w1c != writeOneToClear_.end() ? w1c->second : 0;
    auto fixed = readOnly_.find({device, reg});
    const uint8_t keep = fixed != readOnly_.end() ? fixed->second : 0;
    // In a write-one-to-clear bit a 1 clears and a 0 keeps the old state. With mask 0x04 and 0x04
    // stored, writing 0x04 gives 0x00, and writing 0x00 leaves 0x04.
    uint8_t stored = static_cast<uint8_t>((value & ~mask) | (file[reg] & mask & ~value));
    // Read-only bits are applied last, so they win over both plain writes and write-one-to-clear.
    file[reg] = static_cast<uint8_t>((stored & ~keep) | (file[reg] & keep));
    // The watchdog logic reads the register file, so it must run after the new value is stored.
    if (family_ == Family::Winbond && device == kWdtDevice && (reg == kWdtActivate || reg == kWdtCounter)) {
        WatchdogWritten(reg);
    }
    // Only the low byte loads the ITE count, so the high byte and the unit have to be written
    // before it.
    if (family_ == Family::Ite && device == kIteWdtDevice && reg == kIteTimeoutLow) IteWatchdogWritten();
}

uint8_t SimSuperIo::ConfigRead(uint8_t reg) {
    const uint8_t device = reg >= 0x30 ? global_[kDeviceSelect] : 0;
    uint8_t value = reg < 0x30 ? global_[reg] : Device(device)[reg];
    if (family_ == Family::Winbond && device == kWdtDevice && reg == kWdtCounter && counting_) {
        const double unit = Device(kWdtDevice)[kWdtControl] & kWdtMinutes ? 60.0 : 1.0;
        // Rounding up keeps a running watchdog from reading 0: 0.2 s left reads 1, and 61 s left
        // in minutes reads 2. The stored byte remains the loaded count.
        value = static_cast<uint8_t>(std::ceil(WatchdogRemaining() / unit));
    }
    accesses_.push_back({RegAccess::Config, false, device, reg, value});
    return value;
}

// Winbond bank 4 with index 0x59 gives register 0x459; ITE uses the index alone.
uint16_t SimSuperIo::HwmRegister() const {
    return family_ == Family::Winbond ? static_cast<uint16_t>(bank_ << 8 | hwmIndex_) : hwmIndex_;
}

void SimSuperIo::HwmWrite(uint8_t value) {
    if (family_ == Family::Winbond && hwmIndex_ == kBankSelect) {
        bank_ = value & 0x0F;  // a bank selection, not logged
        return;
    }
    const uint16_t reg = HwmRegister();
    // A written value must stick, so it ends any preset sequence for this register.
    sequences_.erase(reg);
    hwm_[reg] = value;
    accesses_.push_back({RegAccess::Hwm, true, 0, reg, value});
}

uint8_t SimSuperIo::HwmRead() {
    if (family_ == Family::Winbond && hwmIndex_ == kBankSelect) return bank_;
    const uint16_t reg = HwmRegister();
    auto sequence = sequences_.find(reg);
    if (sequence != sequences_.end() && !sequence->second.empty()) {
        hwm_[reg] = sequence->second.front();
        // The last value is never removed: the sequence 0x00 0x01 0x00 reads 0, 1, 0 and then
        // stays 0.
        if (sequence->second.size() > 1) sequence->second.erase(sequence->second.begin());
    }
    const uint8_t value = Hwm(reg);
    accesses_.push_back({RegAccess::Hwm, false, 0, reg, value});
    return value;
}

void SimSuperIo::SetGlobal(uint8_t reg, uint8_t value) {
    if (reg < global_.size()) global_[reg] = value;
}

uint8_t SimSuperIo::Global(uint8_t reg) const {
    return reg < global_.size() ? global_[reg] : 0xFF;
}

void SimSuperIo::SetDeviceReg(uint8_t device, uint8_t reg, uint8_t value) {
    Device(device)[reg] = value;
}

// Being const, this cannot create a register file as Device does; an unknown device reads 0.
uint8_t SimSuperIo::DeviceReg(uint8_t device, uint8_t reg) const {
    auto file = devices_.find(device);
    return file != devices_.end() ? file->second[reg] : 0;
}

void SimSuperIo::SetWriteOneToClear(uint8_t device, uint8_t reg, uint8_t mask) {
    writeOneToClear_[{device, reg}] = mask;
}

void SimSuperIo::SetReadOnlyBits(uint8_t device, uint8_t reg, uint8_t mask) {
    readOnly_[{device, reg}] = mask;
}

void SimSuperIo::SetHwm(uint16_t reg, uint8_t value) {
    sequences_.erase(reg);
    hwm_[reg] = value;
}

void SimSuperIo::SetHwmSequence(uint16_t reg, std::vector<uint8_t> values) {
    // An empty list is ignored and leaves an earlier value or sequence in place.
    if (values.empty()) return;
    // The first value is copied before the vector is moved away, so Hwm shows it even before the
    // first bus read.
    hwm_[reg] = values.front();
    sequences_[reg] = std::move(values);
}

uint8_t SimSuperIo::Hwm(uint16_t reg) const {
    auto value = hwm_.find(reg);
    return value != hwm_.end() ? value->second : 0;
}

std::vector<SimSuperIo::RegAccess> SimSuperIo::Writes() const {
    std::vector<RegAccess> writes;
    for (const RegAccess& access : accesses_) {
        if (access.write) writes.push_back(access);
    }
    return writes;
}

// Creates a zeroed register file on first use. References stay valid when more devices are added,
// because map nodes do not move.
SimSuperIo::RegisterFile& SimSuperIo::Device(uint8_t device) {
    auto file = devices_.find(device);
    if (file == devices_.end()) file = devices_.emplace(device, RegisterFile{}).first;
    return file->second;
}

// Called after a write to the enable or the count register. Disabling or a zero count stops the
// countdown; the stored count survives disabling, so enabling again starts it in full.
void SimSuperIo::WatchdogWritten(uint8_t reg) {
    RegisterFile& wdt = Device(kWdtDevice);
    const bool active = wdt[kWdtActivate] & 0x01;
    const uint8_t count = wdt[kWdtCounter];
    const bool minutes = wdt[kWdtControl] & kWdtMinutes;
    if (!active || count == 0) {
        if (counting_) Record(WatchdogEvent::Stopped, now_, 0, false);
        counting_ = false;
        return;
    }
    // A count written while enabled (re)starts the countdown; enabling the
    // device with a count already set starts it too.
    if (counting_ && reg != kWdtCounter) return;
    Record(counting_ ? WatchdogEvent::Reloaded : WatchdogEvent::Armed, now_, count, minutes);
    counting_ = true;
    expired_ = false;
    // The unit is taken when the count is loaded: 2 in minutes at time 10 gives a deadline of 130.
    deadline_ = now_ + count * (minutes ? 60.0 : 1.0);
}

void SimSuperIo::IteWatchdogWritten() {
    RegisterFile& wdt = Device(kIteWdtDevice);
    // CR74 = 0x01 and CR73 = 0x2C make a count of 300.
    const int count = wdt[kIteTimeoutHigh] << 8 | wdt[kIteTimeoutLow];
    const bool minutes = !(wdt[kIteWdtConfig] & kIteWdtSeconds);
    if (count == 0) {
        if (counting_) Record(WatchdogEvent::Stopped, now_, 0, false);
        counting_ = false;
        return;
    }
    Record(counting_ ? WatchdogEvent::Reloaded : WatchdogEvent::Armed, now_, count, minutes);
    counting_ = true;
    // Clears only this flag; the expiry bit in CR71 stays until the register is written.
    expired_ = false;
    deadline_ = now_ + count * (minutes ? 60.0 : 1.0);
}

void SimSuperIo::Advance(double seconds) {
    now_ += seconds;
    // Reaching the deadline exactly counts as expiry.
    if (!counting_ || now_ < deadline_) return;
    // The flags and registers are updated before Record, so a callback sees the chip already
    // expired.
    counting_ = false;
    expired_ = true;
    if (family_ == Family::Ite) {
        Device(kIteWdtDevice)[kIteWdtControl] |= kIteWdtExpired;
    } else {
        Device(kWdtDevice)[kWdtCounter] = 0;
        Device(kWdtDevice)[kWdtStatus] |= kWdtExpired;
        Device(kAcpiDevice)[kAcpiStatus] |= kResetByWatchdog;
    }
    // Stamped with the deadline, not with the current time, which a large step may have carried
    // well past it.
    Record(WatchdogEvent::Expired, deadline_, 0, false);
}

double SimSuperIo::WatchdogRemaining() const {
    return counting_ ? deadline_ - now_ : 0;
}

bool SimSuperIo::WatchdogExpired() const {
    return expired_;
}

int SimSuperIo::CountEvents(WatchdogEvent::Kind kind) const {
    int count = 0;
    for (const WatchdogEvent& event : events_) count += event.kind == kind;
    return count;
}

void SimSuperIo::Record(WatchdogEvent::Kind kind, double time, int count, bool minutes) {
    events_.push_back({kind, time, count, minutes});
    // The event is stored first, so the callback already finds it in WatchdogEvents.
    if (onWatchdogEvent) onWatchdogEvent(events_.back());
}

std::string SimSuperIo::Describe(const WatchdogEvent& event) {
    // Indexed by WatchdogEvent::Kind, so the order must match that enum.
    static const char* const kNames[] = {"armed", "reloaded", "stopped", "expired"};
    char text[96];
    if (event.kind == WatchdogEvent::Armed || event.kind == WatchdogEvent::Reloaded) {
        // An armed event at time 0 with a count of 60 seconds reads "0.000 armed 60 s".
        std::snprintf(text, sizeof text, "%.3f %s %d %s", event.time, kNames[event.kind], event.count,
                      event.minutes ? "min" : "s");
    } else {
        std::snprintf(text, sizeof text, "%.3f %s", event.time, kNames[event.kind]);
    }
    return text;
}
