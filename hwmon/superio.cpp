/*
 * Holds the register access shared by Super I/O chip classes and the loading of a board's sensor
 * list. Configuration registers are reached through an index/data port pair after an unlock key,
 * monitor registers through a second pair whose address ActivateMonitor reads from the chip. Each
 * access takes several port writes that depend on state latched in the chip, so sequences must not
 * be interleaved. InitHardwareMonitor fills sensors_ from the configuration file, using the names
 * given to SetBoard.
 */
#include "hwmon/superio.h"

#include <algorithm>

#include <tinyxml.h>

#include "hwmon/hwm_config.h"
#include "hwmon/port_io.h"
#include "plugin/host_channel.h"

namespace {

constexpr uint8_t kLogicalDeviceSelect = 0x07;
constexpr uint8_t kWinbondEnterKey = 0x87;
constexpr uint8_t kWinbondExitKey = 0xAA;

// Configuration registers of the selected logical device.
constexpr uint8_t kActivate = 0x30;  // bit 0: device enabled
constexpr uint8_t kBaseHigh = 0x60;
constexpr uint8_t kBaseLow = 0x61;

}  // namespace

CSuperIo::CSuperIo(uint16_t deviceId, uint8_t indexPort, const char* description, bool hasWatchdog)
    : indexPort_(indexPort),
      dataPort_(static_cast<uint8_t>(indexPort + 1)),
      deviceId_(deviceId),
      hasWatchdog_(hasWatchdog),
      description_(description ? description : "") {}

CSuperIo::~CSuperIo() = default;

// Works only in configuration mode, and registers from 0x30 up also need their logical device
// selected first.
void CSuperIo::WriteConfigReg(uint8_t reg, uint8_t value) {
    WriteIoPort8(indexPort_, reg);
    WriteIoPort8(dataPort_, value);
}

uint8_t CSuperIo::ReadConfigReg(uint8_t reg) {
    WriteIoPort8(indexPort_, reg);
    return ReadIoPort8(dataPort_);
}

void CSuperIo::ExitConfigMode() {
    WriteIoPort8(indexPort_, kWinbondExitKey);
}

// Leaving first gives a known state: in a chip that is already unlocked, the key bytes would be
// taken as register numbers.
void CSuperIo::EnterConfigMode() {
    ExitConfigMode();
    WriteIoPort8(indexPort_, kWinbondEnterKey);
    WriteIoPort8(indexPort_, kWinbondEnterKey);
}

// The high byte of reg is the bank and the low byte the register in it: 0x459 selects bank 4, then
// 0x59. The bank is written each time, so no earlier selection is relied on. SetMonitorBase must
// have succeeded before.
void CSuperIo::WriteHwmReg(uint16_t reg, uint8_t value) {
    WriteIoPort(monitorAddressPort_, bankRegister_);
    WriteIoPort(monitorDataPort_, static_cast<uint8_t>(reg >> 8));
    WriteIoPort(monitorAddressPort_, static_cast<uint8_t>(reg & 0xFF));
    WriteIoPort(monitorDataPort_, value);
}

uint8_t CSuperIo::ReadHwmReg(uint16_t reg) {
    WriteIoPort(monitorAddressPort_, bankRegister_);
    WriteIoPort(monitorDataPort_, static_cast<uint8_t>(reg >> 8));
    WriteIoPort(monitorAddressPort_, static_cast<uint8_t>(reg & 0xFF));
    return ReadIoPort(monitorDataPort_);
}

uint64_t CSuperIo::ReadMsr(uint32_t index) {
    // The :: is needed; without it the method would call itself without end.
    return ::ReadMsr(index);
}

// Leaves the chip in configuration mode, so the caller has to exit when done.
void CSuperIo::SelectLogicalDevice(uint8_t device) {
    EnterConfigMode();
    WriteConfigReg(kLogicalDeviceSelect, device);
}

// Bits in keep survive and bits in set are turned on: 0x15 with keep 0xF7 and set 0x08 becomes
// 0x1D.
void CSuperIo::UpdateConfigReg(uint8_t reg, uint8_t keep, uint8_t set) {
    uint8_t value = ReadConfigReg(reg);
    WriteConfigReg(reg, static_cast<uint8_t>((value & keep) | set));
}

void CSuperIo::UpdateHwmReg(uint16_t reg, uint8_t keep, uint8_t set) {
    uint8_t value = ReadHwmReg(reg);
    WriteHwmReg(reg, static_cast<uint8_t>((value & keep) | set));
}

// A field without a register reads 0 and causes no port access. For shift 4 and width 3, a
// register value of 0xD3 gives 5.
uint8_t CSuperIo::ReadField(const RegisterField& field) {
    if (field.reg == kNoRegister) return 0;
    uint8_t mask = static_cast<uint8_t>((1u << field.width) - 1);
    return static_cast<uint8_t>((ReadHwmReg(field.reg) >> field.shift) & mask);
}

void CSuperIo::WriteField(const RegisterField& field, uint8_t value) {
    if (field.reg == kNoRegister) return;
    uint8_t mask = static_cast<uint8_t>(((1u << field.width) - 1) << field.shift);
    // For shift 4 and width 3 the mask is 0x70, so writing 5 over 0x83 gives 0xD3. Value bits
    // beyond the width are dropped and cannot spill into neighbouring fields.
    UpdateHwmReg(field.reg, static_cast<uint8_t>(~mask), static_cast<uint8_t>((value << field.shift) & mask));
}

// The base is read only after the monitor device is selected, since CR60/CR61 belong to it. On
// failure the device is exited here; on success it is left selected.
bool CSuperIo::ActivateMonitor(uint8_t bankRegister) {
    SelectHwmDevice();
    WriteConfigReg(kActivate, 0x01);
    uint16_t base = static_cast<uint16_t>(ReadConfigReg(kBaseHigh) << 8 | ReadConfigReg(kBaseLow));
    if (!SetMonitorBase(base, bankRegister)) {
        ExitHwmDevice();
        return false;
    }
    return true;
}

bool CSuperIo::SetMonitorBase(uint16_t base, uint8_t bankRegister) {
    // base + 6 must be a port of its own; base 0 would put the monitor on the
    // DMA controller's ports 5 and 6.
    if (base == 0 || base > 0xFFFF - 6) {
        HostLog(kLogError, "Hardware monitoring is not available because the hardware monitor address 0x%04X is not valid",
                base);
        return false;
    }
    // A base of 0x290 gives ports 0x295 and 0x296; the largest accepted base, 0xFFF9, puts the
    // data port at 0xFFFF. A refused base leaves the earlier ports unchanged.
    monitorAddressPort_ = static_cast<uint16_t>(base + 5);
    monitorDataPort_ = static_cast<uint16_t>(base + 6);
    bankRegister_ = bankRegister;
    return true;
}

void CSuperIo::SetBoard(const std::string& vendor, const std::string& model) {
    boardVendor_ = vendor;
    boardModel_ = model;
}

// Call SetBoard first. The stored names are replaced by their lower-case form, which is used for
// both the lookup and the log. Sensors are appended, so a second call without ClearSensors adds to
// the list.
bool CSuperIo::InitHardwareMonitor() {
    boardVendor_ = LowerCase(boardVendor_);
    boardModel_ = LowerCase(boardModel_);
    size_t before = sensors_.size();

    if (boardVendor_.empty() || boardModel_.empty()) {
        HostLog(kLogWarning,
                "Hardware monitoring is not available because plugin failed to detect motherboard model and vendor");
    } else {
        TiXmlDocument document;
        if (!document.LoadFile(kHwmConfigFile)) {
            HostLog(kLogError,
                    "Hardware monitoring is not available because motherboard configuration file cannot be opened");
        } else {
            BoardSensors board = FindBoardSensors(document, boardVendor_, boardModel_, deviceId_);
            sensors_.insert(sensors_.end(), board.sensors.begin(), board.sensors.end());
        }
    }

    if (!sensors_.empty()) {
        HostLog(kLogInfo, "Hardware monitoring configuration successfully loaded for %s motherboard %s",
                boardVendor_.c_str(), boardModel_.c_str());
    } else {
        HostLog(kLogWarning,
                "Hardware monitoring is not available because %s motherboard %s is not found in the configuration xml",
                boardVendor_.c_str(), boardModel_.c_str());
    }
    // Compares with the earlier size, so sensors already in the list do not count as success.
    return sensors_.size() > before;
}

void CSuperIo::AppendSensorsXml(TiXmlElement& parent, bool full) {
    for (SensorRecord& record : sensors_) {
        // A record that yields no element is skipped. LinkEndChild takes ownership of the node,
        // hence the release.
        if (std::unique_ptr<TiXmlElement> element = record.ToXml(full)) parent.LinkEndChild(element.release());
    }
}

void CSuperIo::ClearSensors() {
    sensors_.clear();
}

bool CSuperIo::NeedsMsr() const {
    // Id 0 means that no sensor depends on an MSR. Otherwise the answer follows the loaded list,
    // so it is meaningful only after InitHardwareMonitor.
    if (msrSensorId_ == 0) return false;
    return std::any_of(sensors_.begin(), sensors_.end(),
                       [this](const SensorRecord& record) { return record.id == msrSensorId_; });
}
