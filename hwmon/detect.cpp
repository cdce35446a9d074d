#include "hwmon/detect.h"

#include <initializer_list>

#include "hwmon/nct6791.h"
#include "hwmon/nct6793.h"
#include "hwmon/it8612.h"
#include "hwmon/it8721.h"
#include "hwmon/it8728.h"
#include "hwmon/it8772e.h"
#include "hwmon/port_io.h"
#include "hwmon/w83627.h"
#include "hwmon/nct6776.h"
#include "hwmon/w83627ppt.h"
#include "hwmon/w83627thg.h"
#include "hwmon/w83627uhg.h"
#include "hwmon/w83677.h"

namespace {

constexpr uint8_t kCandidatePorts[] = {0x2E, 0x4E};
constexpr uint8_t kChipIdHigh = 0x20;
constexpr uint8_t kChipIdLow = 0x21;

uint16_t ReadChipId(uint8_t indexPort) {
    const uint8_t dataPort = static_cast<uint8_t>(indexPort + 1);
    WriteIoPort8(indexPort, kChipIdHigh);
    uint8_t high = ReadIoPort8(dataPort);
    WriteIoPort8(indexPort, kChipIdLow);
    uint8_t low = ReadIoPort8(dataPort);
    return static_cast<uint16_t>(high << 8 | low);
}

bool Answered(uint16_t id) {
    return id != 0x0000 && id != 0xFFFF;
}

template <typename Driver>
std::unique_ptr<CSuperIo> Create(const ChipEntry& entry, uint8_t indexPort) {
    return std::make_unique<Driver>(entry.deviceId, indexPort, entry.description, entry.hasWatchdog);
}

// The NCT6776 family: the NCT5573D has no usable ACPI watchdog registers.
template <bool AcpiWatchdogUsable>
std::unique_ptr<CSuperIo> CreateNct6776(const ChipEntry& entry, uint8_t indexPort) {
    return std::make_unique<CNct6776>(entry.deviceId, indexPort, entry.description, entry.hasWatchdog,
                                      AcpiWatchdogUsable);
}

// The chips this module knows.  Rows without a driver are recognised (their
// id is reported) but not driven yet.
const ChipEntry kChipTable[] = {
    {0x8280, 0, nullptr, "W83627THF / W83627THG Winbond LPC I/O", 0x8280, false, &Create<CW83627THG>},
    {0x8610, 0, nullptr, "ITE Tech IT8612E EC-LPC I/O", 0x8610, true, &Create<CIT8612>},
    {0x8720, 0x8728, nullptr, "ITE Tech IT8728 EC-LPC I/O", 0x8728, true, &Create<CIT8728>},
    {0x8720, 0, nullptr, "ITE Tech IT8721 EC-LPC I/O", 0x8720, true, &Create<CIT8721>},
    {0x8770, 0, nullptr, "ITE Tech IT8772E EC-LPC I/O", 0x8770, true, &Create<CIT8772E>},
    {0xA020, 0, nullptr, "Winbond LPC I/O W83627DHG", 0xA020, true, &Create<CW83627>},
    {0xA230, 0, nullptr, "Winbond LPC I/O W83627UHG", 0xA230, true, &Create<CW83627UHG>},
    {0xB070, 0, nullptr, "W83627DHG-P / W83627DHG-PT Nuvoton LPC I/O", 0xB070, true, &Create<CW83627PPT>},
    {0xB470, 0, nullptr, "Nuvoton LPC I/O W83676HG-I / W83677HG", 0xB470, true, &Create<CW83677>},
    {0xC330, 0, "ASRock", "NCT5573D Nuvoton LPC I/O", 0xC330, true, &CreateNct6776<false>},
    {0xC330, 0, nullptr, "Nuvoton LPC I/O NCT6776F / NCT6776D", 0xC330, true, &CreateNct6776<true>},
    {0xC800, 0, nullptr, "Nuvoton LPC I/O NCT6791D", 0xC800, true, &Create<CNCT6791>},
    {0xD120, 0, nullptr, "Nuvoton LPC I/O NCT6793D", 0xD120, true, &Create<CNCT6793>},
};

}  // namespace

bool DetectWinbondSuperIo(uint16_t& id, uint8_t& port) {
    for (uint8_t indexPort : kCandidatePorts) {
        WriteIoPort8(indexPort, 0x87);
        WriteIoPort8(indexPort, 0x87);
        uint16_t found = ReadChipId(indexPort);
        WriteIoPort8(indexPort, 0xAA);
        if (Answered(found)) {
            id = found;
            port = indexPort;
            return true;
        }
    }
    return false;
}

bool DetectIteSuperIo(uint16_t& id, uint8_t& port) {
    for (uint8_t indexPort : kCandidatePorts) {
        for (uint8_t key : {0x87, 0x01, 0x55, 0x55}) WriteIoPort8(indexPort, key);
        uint16_t found = ReadChipId(indexPort);
        // Leave as the ITE drivers do: CR02 <- 0x02.
        WriteIoPort8(indexPort, 0x02);
        WriteIoPort8(static_cast<uint8_t>(indexPort + 1), 0x02);
        if (Answered(found)) {
            id = found;
            port = indexPort;
            return true;
        }
    }
    return false;
}

const ChipEntry* FindChipEntry(uint16_t id, const std::string& boardVendor) {
    for (const ChipEntry& entry : kChipTable) {
        if ((id & 0xFFF0) != entry.maskedId) continue;
        if (entry.fullId != 0 && id != entry.fullId) continue;
        if (entry.vendorWord && boardVendor.find(entry.vendorWord) == std::string::npos) continue;
        return &entry;
    }
    return nullptr;
}

std::unique_ptr<CSuperIo> CreateSuperIo(uint16_t id, uint8_t indexPort, const std::string& boardVendor) {
    const ChipEntry* entry = FindChipEntry(id, boardVendor);
    if (!entry || !entry->create) return nullptr;
    return entry->create(*entry, indexPort);
}
