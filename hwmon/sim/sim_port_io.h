// The port back end over the simulated chip: the I/O bus of a test machine.
//
// Ports nobody answers read 0xFF and drop writes.  Every access is logged.
// In strict mode an access to a port that is neither the POST-code port 0x80,
// nor one of the candidate configuration ports (0x2E/0x2F, 0x4E/0x4F), nor
// the chip's monitor ports, is a violation, and so is an access to a chip
// port that is not followed by the same byte on port 0x80.  Pauses advance
// the chip's virtual clock instead of sleeping.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hwmon/port_io.h"
#include "hwmon/sim/sim_superio.h"

class SimPortIo : public IPortIo {
public:
    struct PortAccess {
        bool write;
        uint16_t port;
        uint8_t value;
        bool operator==(const PortAccess& other) const {
            return write == other.write && port == other.port && value == other.value;
        }
    };

    SimPortIo();
    ~SimPortIo() override;

    // The chip on the bus (none by default); returns it.
    SimSuperIo* InstallChip(std::unique_ptr<SimSuperIo> chip);
    SimSuperIo* Chip() { return chip_.get(); }

    void SetPrivilege(bool granted);
    void SetStrict(bool on);
    std::vector<std::string> Violations() const;
    std::vector<PortAccess> Log() const;
    void ClearLog();

    void SetMsrModuleLoads(bool loads);
    void SetMsr(uint32_t index, uint64_t value);
    int MsrModuleLoadCalls() const;
    int MsrReads() const;
    int PrivilegeRequests() const;
    // Moves the chip's virtual clock.
    void AdvanceClock(double seconds);

    // Called before every port access, outside the bus lock (tests use it to
    // act in the middle of a chip operation).
    std::function<void(const PortAccess&)> beforeAccess;
    // Called for every violation as it happens.
    std::function<void(const std::string&)> onViolation;

    bool RequestPrivilege() override;
    uint8_t In(uint16_t port) override;
    void Out(uint16_t port, uint8_t value) override;
    bool ReadMsr(uint32_t index, uint64_t& value) override;
    bool LoadMsrModule() override;
    void Pause(unsigned milliseconds) override;

private:
    void Check(const PortAccess& access);
    void Violation(const std::string& text);
    bool Allowed(uint16_t port) const;

    mutable std::mutex mutex_;
    std::unique_ptr<SimSuperIo> chip_;
    bool privilege_ = true;
    bool strict_ = false;
    std::vector<PortAccess> log_;
    std::vector<std::string> violations_;
    bool echoPending_ = false;
    uint8_t echoValue_ = 0;
    uint16_t echoPort_ = 0;
    bool msrLoads_ = true;
    std::map<uint32_t, uint64_t> msr_;
    int msrLoadCalls_ = 0;
    int msrReads_ = 0;
    int privilegeRequests_ = 0;
};

// Installs a bus as the port back end for its lifetime (tests).
class ScopedPortIo {
public:
    explicit ScopedPortIo(IPortIo& backEnd) { SetPortIo(&backEnd); }
    ~ScopedPortIo() { SetPortIo(nullptr); }
    ScopedPortIo(const ScopedPortIo&) = delete;
    ScopedPortIo& operator=(const ScopedPortIo&) = delete;
};
