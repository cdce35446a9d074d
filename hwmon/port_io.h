// x86 port I/O and the CPU's model-specific registers, behind one small
// interface.  The real back end (hwmon/backend/real_port_io.cpp) is linked
// only into the production module and installs itself when the module is
// loaded; tests install the simulated chip's back end (hwmon/sim/).  Without
// an installed back end every access goes to a null bus: privilege refused,
// reads 0xFF, writes dropped.
#pragma once

#include <cstdint>

class IPortIo {
public:
    virtual ~IPortIo() = default;
    // I/O privilege level 3 for the process; false when refused.
    virtual bool RequestPrivilege() = 0;
    virtual uint8_t In(uint16_t port) = 0;
    virtual void Out(uint16_t port, uint8_t value) = 0;
    // Reads MSR `index` of CPU 0; false (value untouched) when it cannot.
    virtual bool ReadMsr(uint32_t index, uint64_t& value) = 0;
    // Loads the kernel's msr driver; true when it is available.
    virtual bool LoadMsrModule() = 0;
    // Waits between register accesses (the chip's own time passes).
    virtual void Pause(unsigned milliseconds) = 0;
};

// The back end in use.  SetPortIo(nullptr) goes back to the null bus; the
// object must outlive its use.
IPortIo& PortIo();
void SetPortIo(IPortIo* backEnd);

// Byte accesses.  Every access, read or write, is followed by a write of the
// same byte to port 0x80 (the POST-code port, a short I/O delay).
constexpr uint16_t kPostCodePort = 0x80;
void WriteIoPort8(uint8_t port, uint8_t value);
void WriteIoPort(uint16_t port, uint8_t value);
uint8_t ReadIoPort8(uint8_t port);
uint8_t ReadIoPort(uint16_t port);

// The msr driver is loaded at most once per process, by the hardware-monitor
// initialisation of a chip that reads an MSR (never under the chip mutex).
// A failed load logs "Cannot load msr module" once; true when loaded.
bool LoadMsrModuleOnce();
// MSR `index` of CPU 0, or 0 when the driver is not loaded or the read fails.
uint64_t ReadMsr(uint32_t index);
// Forgets the load (tests only).
void ResetMsrModuleState();
