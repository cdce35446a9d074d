// A simulated Super I/O chip for the tests and the simulated module build.
//
// The chip answers at one index/data port pair (0x2E/0x2F or 0x4E/0x4F) with
// the configuration key state machine of its family:
//   Winbond/Nuvoton  enter 0x87 0x87 on the index port, leave 0xAA;
//   ITE              enter 0x87 0x01 0x55 0x55, leave CR02 <- 0x02.
// In configuration mode CR00..CR2F are global (CR07 selects the logical
// device, CR20/CR21 hold the id) and CR30..CRFF belong to the selected
// logical device.  The hardware monitor sits at base + 5 (address) and
// base + 6 (data), the base being CR60/CR61 of the monitor's logical device;
// Winbond chips select banks through monitor register 0x4E, ITE chips have
// one flat register file.
//
// The watchdog (Winbond/Nuvoton layout, logical device 0x08): CR30 bit 0
// enables it, CRF5 bit 3 selects minutes, CRF6 holds the count (writing a
// count arms or reloads it, 0 stops it, reading gives what is left), CRF7
// bit 4 is set on expiry, and so is the reset cause, bit 2 of CRF4 of the
// ACPI device 0x0A (write-one-to-clear).  The ITE watchdog (logical device
// 0x07): a write of CR73 loads the count CR74 << 8 | CR73 (0 stops it), in
// seconds when CR72 bit 7 is set, else minutes; expiry sets CR71 bit 0.
// Both count on a virtual clock that only Advance moves.
//
// Register values are preset per test; a monitor register can also be given
// a sequence of values, one per read, the last one staying.  Every decoded
// register access is logged.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class SimSuperIo {
public:
    enum class Family { Winbond, Ite };

    struct RegAccess {
        enum Space { Config, Hwm };
        Space space;
        bool write;
        uint8_t device;  // logical device of a configuration register >= 0x30, else 0
        uint16_t reg;    // CRxx, or bank << 8 | register
        uint8_t value;
        bool operator==(const RegAccess& other) const {
            return space == other.space && write == other.write && device == other.device &&
                   reg == other.reg && value == other.value;
        }
    };

    struct WatchdogEvent {
        enum Kind { Armed, Reloaded, Stopped, Expired };
        Kind kind;
        double time;     // virtual seconds
        int count;       // the count written (Armed, Reloaded)
        bool minutes;    // unit of the count
    };

    SimSuperIo(Family family, uint8_t indexPort, uint16_t id, uint8_t hwmDevice, uint16_t monitorBase);
    // A W83627DHG (id 0xA023) with its monitor at 0x290.
    static std::unique_ptr<SimSuperIo> W83627DHG(uint8_t indexPort = 0x2E);

    Family GetFamily() const { return family_; }
    uint8_t IndexPort() const { return indexPort_; }
    // The monitor base from CR60/CR61 of the monitor device.
    uint16_t MonitorBase() const;
    bool InConfigMode() const { return unlocked_; }

    // Port accesses from the bus; false when the port is not the chip's.
    bool In(uint16_t port, uint8_t& value);
    bool Out(uint16_t port, uint8_t value);

    // Register files, without logging.
    void SetGlobal(uint8_t reg, uint8_t value);
    uint8_t Global(uint8_t reg) const;
    void SetDeviceReg(uint8_t device, uint8_t reg, uint8_t value);
    uint8_t DeviceReg(uint8_t device, uint8_t reg) const;
    // Bits of `mask` in a device register are cleared by writing 1 to them.
    void SetWriteOneToClear(uint8_t device, uint8_t reg, uint8_t mask);
    // Bits of `mask` in a device register keep their value on writes.
    void SetReadOnlyBits(uint8_t device, uint8_t reg, uint8_t mask);
    void SetHwm(uint16_t reg, uint8_t value);
    void SetHwmSequence(uint16_t reg, std::vector<uint8_t> values);
    uint8_t Hwm(uint16_t reg) const;

    const std::vector<RegAccess>& Accesses() const { return accesses_; }
    std::vector<RegAccess> Writes() const;
    void ClearAccesses() { accesses_.clear(); }

    // The virtual clock.
    void Advance(double seconds);
    double Now() const { return now_; }

    bool WatchdogCounting() const { return counting_; }
    // Seconds left before the watchdog expires (0 when not counting).
    double WatchdogRemaining() const;
    bool WatchdogExpired() const;
    const std::vector<WatchdogEvent>& WatchdogEvents() const { return events_; }
    int CountEvents(WatchdogEvent::Kind kind) const;
    // Called for every watchdog event as it happens.
    std::function<void(const WatchdogEvent&)> onWatchdogEvent;

    static std::string Describe(const WatchdogEvent& event);

private:
    using RegisterFile = std::array<uint8_t, 256>;

    void IndexWrite(uint8_t value);
    void DataWrite(uint8_t value);
    uint8_t DataRead();
    void ConfigWrite(uint8_t reg, uint8_t value);
    uint8_t ConfigRead(uint8_t reg);
    void HwmWrite(uint8_t value);
    uint8_t HwmRead();
    uint16_t HwmRegister() const;

    RegisterFile& Device(uint8_t device);
    void WatchdogWritten(uint8_t reg);
    void IteWatchdogWritten();
    void Record(WatchdogEvent::Kind kind, double time, int count, bool minutes);

    Family family_;
    uint8_t indexPort_;
    uint8_t hwmDevice_;
    bool unlocked_ = false;
    size_t keyStep_ = 0;
    uint8_t index_ = 0;

    std::array<uint8_t, 0x30> global_{};
    std::map<uint8_t, RegisterFile> devices_;
    std::map<std::pair<uint8_t, uint8_t>, uint8_t> writeOneToClear_;
    std::map<std::pair<uint8_t, uint8_t>, uint8_t> readOnly_;

    uint8_t hwmIndex_ = 0;
    uint8_t bank_ = 0;
    std::map<uint16_t, uint8_t> hwm_;
    std::map<uint16_t, std::vector<uint8_t>> sequences_;

    std::vector<RegAccess> accesses_;

    double now_ = 0;
    bool counting_ = false;
    double deadline_ = 0;
    bool expired_ = false;
    std::vector<WatchdogEvent> events_;
};
