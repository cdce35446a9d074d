// The real hardware: iopl, inb/outb, the msr device and "modprobe -q msr".
// Linked only into the production module; it installs itself as the port
// back end when the module is loaded.
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/io.h>
#include <unistd.h>

#include "exec/command.h"
#include "hwmon/port_io.h"

namespace {

class RealPortIo : public IPortIo {
public:
    explicit RealPortIo(std::string msrPath = "/dev/cpu/0/msr") : msrPath_(std::move(msrPath)) {}

    bool RequestPrivilege() override { return iopl(3) == 0; }
    uint8_t In(uint16_t port) override { return inb(port); }
    void Out(uint16_t port, uint8_t value) override { outb(value, port); }

    bool ReadMsr(uint32_t index, uint64_t& value) override {
        int fd = open(msrPath_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        uint64_t read = 0;
        // The MSR index is the 64-bit file offset.
        bool ok = pread64(fd, &read, sizeof read, static_cast<off64_t>(index)) ==
                  static_cast<ssize_t>(sizeof read);
        close(fd);
        if (ok) value = read;
        return ok;
    }

    bool LoadMsrModule() override {
        CCommand command;
        std::string output;
        return command.Run(output, "modprobe", "-q", "msr", nullptr) == 0;
    }

    void Pause(unsigned milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

private:
    std::string msrPath_;
};

RealPortIo g_realPortIo;

struct Install {
    Install() { SetPortIo(&g_realPortIo); }
    ~Install() { SetPortIo(nullptr); }
} g_install;

}  // namespace
