// The ITE environment-controller chips (IT8772E, IT8721, IT8728, IT8612E):
// ITE configuration keys, logical devices 0x07 (watchdog) and 0x04
// (hardware monitor), one unbanked monitor register file with 12 mV voltage
// steps, 16-bit fan counts and the chip's own alarm registers.  The chips
// differ only in data: each is a CIteChip over its own IteChipTable
// (hwmon/it8772e.h, it8721.h, it8728.h, it8612.h).
#pragma once

#include <cstdint>

#include "hwmon/sensor_tables.h"
#include "hwmon/superio.h"

// One step of the monitor set-up: register <- value, |= value or &= value.
struct IteSetupStep {
    enum Op : uint8_t { Write, Or, And };
    uint16_t reg;
    Op op;
    uint8_t value;
};

struct IteChipTable {
    Table<VoltageInput> voltages;
    Table<PlainTemperatureInput> temperatures;
    Table<FanCount16Input> fans;
    // Words: 0 fans (HWM 0x01), 1 voltages (HWM 0x02), 2 temperatures (HWM 0x03).
    Table<AlarmBit> alarms;
    Table<IteSetupStep> monitorSetup;
    // Bits ORed into HWM 0x00 again after every alarm pass.
    uint8_t startBits;
    // Watchdog configuration (CR72): time-out in seconds, reset output.
    uint8_t watchdogConfig;
};

template <const IteChipTable& Chip>
class CIteChip : public CSuperIo {
public:
    CIteChip(uint16_t deviceId, uint8_t indexPort, const char* description, bool hasWatchdog)
        : CSuperIo(deviceId, indexPort, description, hasWatchdog) {}

    // The ITE keys: leave = CR02 <- 0x02; enter = leave, then 0x87 0x01 0x55
    // 0x55 to the index port.
    void EnterConfigMode();
    void ExitConfigMode();

    void SelectWatchdogDevice() override;
    void SelectHwmDevice() override;
    void ExitWatchdogDevice() override;
    void ExitHwmDevice() override;
    bool WasResetByWatchdog() override { return false; }
    void StartWatchdog(uint8_t timeout) override;
    void KickWatchdog() override;
    void StopWatchdog() override;
    // Forces a time-out; configuration mode is not left.
    void TriggerWatchdog() override;
    bool InitHardwareMonitor() override;
    void UpdateSensors() override;

    void UpdateVoltages();
    void UpdateTemperatures();
    void UpdateFans();
    void UpdateAlarms();
};
