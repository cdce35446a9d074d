#include "hwmon/port_io.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "plugin/host_channel.h"

namespace {

// No hardware at all: what a process without a back end sees.
class NullPortIo : public IPortIo {
public:
    bool RequestPrivilege() override { return false; }
    uint8_t In(uint16_t) override { return 0xFF; }
    void Out(uint16_t, uint8_t) override {}
    bool ReadMsr(uint32_t, uint64_t&) override { return false; }
    bool LoadMsrModule() override { return false; }
    void Pause(unsigned milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

NullPortIo g_nullBus;
std::atomic<IPortIo*> g_backEnd{nullptr};

std::atomic<bool> g_msrLoadTried{false};
std::atomic<bool> g_msrLoaded{false};

}  // namespace

IPortIo& PortIo() {
    IPortIo* backEnd = g_backEnd.load();
    return backEnd ? *backEnd : g_nullBus;
}

void SetPortIo(IPortIo* backEnd) {
    g_backEnd.store(backEnd);
}

void WriteIoPort(uint16_t port, uint8_t value) {
    IPortIo& io = PortIo();
    io.Out(port, value);
    io.Out(kPostCodePort, value);
}

void WriteIoPort8(uint8_t port, uint8_t value) {
    WriteIoPort(port, value);
}

uint8_t ReadIoPort(uint16_t port) {
    IPortIo& io = PortIo();
    uint8_t value = io.In(port);
    io.Out(kPostCodePort, value);
    return value;
}

uint8_t ReadIoPort8(uint8_t port) {
    return ReadIoPort(port);
}

bool LoadMsrModuleOnce() {
    if (g_msrLoadTried.exchange(true)) return g_msrLoaded.load();
    if (PortIo().LoadMsrModule()) {
        g_msrLoaded = true;
    } else {
        HostLog(kLogWarning, "Cannot load msr module");
    }
    return g_msrLoaded.load();
}

uint64_t ReadMsr(uint32_t index) {
    uint64_t value = 0;
    if (!g_msrLoaded.load()) return 0;
    if (!PortIo().ReadMsr(index, value)) return 0;
    return value;
}

void ResetMsrModuleState() {
    g_msrLoadTried = false;
    g_msrLoaded = false;
}
