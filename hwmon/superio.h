// The Super I/O chip: configuration registers behind an index/data port pair,
// the banked hardware monitor behind base + 5 / base + 6, the board's sensor
// list and the watchdog.  CSuperIo is the base of every chip driver; its
// sixteen virtual slots (the two destructors and the operations below, in
// this order) are what the rest of the module calls, always under the chip
// mutex of CHalvex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hwmon/sensor_record.h"
#include "hwmon/sensor_tables.h"

class TiXmlElement;

class CSuperIo {
public:
    CSuperIo(uint16_t deviceId, uint8_t indexPort, const char* description, bool hasWatchdog);
    virtual ~CSuperIo();
    CSuperIo(const CSuperIo&) = delete;
    CSuperIo& operator=(const CSuperIo&) = delete;

    // Enter configuration mode and select a logical device / leave again.
    virtual void SelectAcpiDevice() {}
    virtual void SelectWatchdogDevice() {}
    virtual void SelectHwmDevice() {}
    virtual void ExitAcpiDevice() {}
    virtual void ExitWatchdogDevice() {}
    virtual void ExitHwmDevice() {}
    // Prepares the chip before the watchdog is armed.
    virtual void EnableWatchdogEvent() {}
    // Whether the last reset came from the watchdog; reading clears it.
    virtual bool WasResetByWatchdog() { return false; }
    // Arms the watchdog with `timeout` seconds and keeps it as reload value.
    virtual void StartWatchdog(uint8_t timeout) {}
    // Reloads the counter with the reload value.
    virtual void KickWatchdog() {}
    virtual void StopWatchdog() {}
    virtual void TriggerWatchdog() {}
    // Loads the board's sensor list (the base) and enables the monitor;
    // true when monitoring can run.
    virtual bool InitHardwareMonitor();
    // Reads every configured sensor: value, limits and alarm.
    virtual void UpdateSensors() {}

    // Configuration registers (Winbond/Nuvoton keys; ITE drivers have their
    // own pair of Enter/Exit).
    void WriteConfigReg(uint8_t reg, uint8_t value);
    uint8_t ReadConfigReg(uint8_t reg);
    void EnterConfigMode();
    void ExitConfigMode();
    // Hardware-monitor registers, bank << 8 | register; the bank is selected
    // again on every access.
    void WriteHwmReg(uint16_t reg, uint8_t value);
    uint8_t ReadHwmReg(uint16_t reg);
    uint64_t ReadMsr(uint32_t index);

    // Sensor elements of the documents, in list order.
    void AppendSensorsXml(TiXmlElement& parent, bool full);
    void ClearSensors();
    const std::vector<SensorRecord>& Sensors() const { return sensors_; }

    // Whether the hardware-monitor initialisation must load the msr driver.
    bool NeedsMsr() const;

    uint16_t DeviceId() const { return deviceId_; }
    uint8_t IndexPort() const { return indexPort_; }
    uint8_t DataPort() const { return dataPort_; }
    uint16_t MonitorAddressPort() const { return monitorAddressPort_; }
    uint16_t MonitorDataPort() const { return monitorDataPort_; }
    uint8_t BankRegister() const { return bankRegister_; }
    uint8_t ReloadValue() const { return reloadValue_; }
    bool HasWatchdog() const { return hasWatchdog_; }
    const std::string& Description() const { return description_; }
    const std::string& BoardVendor() const { return boardVendor_; }
    const std::string& BoardModel() const { return boardModel_; }
    // Copies of the system-information record's board strings.
    void SetBoard(const std::string& vendor, const std::string& model);

protected:
    // Enter configuration mode and CR07 <- device.
    void SelectLogicalDevice(uint8_t device);
    // Read-modify-write: register <- (register & keep) | set.
    void UpdateConfigReg(uint8_t reg, uint8_t keep, uint8_t set);
    void UpdateHwmReg(uint16_t reg, uint8_t keep, uint8_t set);
    uint8_t ReadField(const RegisterField& field);
    void WriteField(const RegisterField& field, uint8_t value);

    // Selects the hardware-monitor device, activates it (CR30 <- 0x01) and
    // takes its base address from CR60/CR61 with SetMonitorBase.  On a
    // refused base the device is left again and false returned; on success
    // the device stays selected.
    bool ActivateMonitor(uint8_t bankRegister);

    // Takes the monitor base address (from CR60/CR61) and the bank register.
    // A base of 0, or one without room for base + 6, is refused with a
    // message: the ports stay unset and monitoring must not run.
    bool SetMonitorBase(uint16_t base, uint8_t bankRegister);

    void SetReloadValue(uint8_t value) { reloadValue_ = value; }
    // A chip whose sensor `id` is read from an MSR.
    void SetMsrSensor(int32_t id) { msrSensorId_ = id; }

    // The shared sensor engine: each walks the whole list and serves the
    // records whose id has a row in the table.
    // value = raw x step x conversion (mV); limits once, Max and Min over
    // step x conversion clamped to 0..255 (0 for a conversion of 0 or less).
    void ReadVoltages(Table<VoltageInput> table, double stepMv);
    // value = raw + offset as signed 8 bits; limits once, Max - offset and
    // Min - offset as bytes.
    void ReadTemperatures(Table<TemperatureInput> table);
    // RPM = 1350000 / (count << e); a count of 0 or 255 raises the divisor
    // for the next pass instead.  The limit count is written on every pass
    // with a usable count and Min > 0 (254 when it does not fit).
    void ReadFans(Table<FanInput> table);
    // Reads each alarm register once (ReadAlarmWords), then gives every
    // record its alarm with StoreAlarms.
    void ReadAlarms(Table<uint16_t> registers, Table<AlarmBit> bits);
    // The most alarm registers one pass reads.
    static constexpr size_t kAlarmWords = 8;
    // Reads the alarm registers in table order (at most kAlarmWords) into
    // `words`; returns how many were read.
    size_t ReadAlarmWords(Table<uint16_t> registers, uint8_t (&words)[kAlarmWords]);
    // value = raw as signed 8 bits; limits on every pass, the low bytes of
    // Max and Min.
    void ReadPlainTemperatures(Table<PlainTemperatureInput> table);
    // RPM = 1350000 / (2 x count); a count of 0 or 0xFFFF leaves the value.
    // The limit count for Min > 0 is written once (0xFFFE when it does not
    // fit 16 bits).
    void ReadFanCounts16(Table<FanCount16Input> table);
    // Source select <- source, then reading and offset; value = reading as
    // signed 8 bits (the offset is not added); limits once, the low bytes of
    // Max and Min.
    void ReadSelectedTemperatures(Table<SelectedTemperatureInput> table);
    // value = the RPM word as signed 16 bits (0x00A4 reads 0); limits once,
    // the count 1350000 / Min, at most 0x1FFE, and 0x1FFF (no limit) when
    // Min is 0 or less.
    void ReadFanWords(Table<FanWordInput> table);

    // As ReadVoltages, but the limit registers are written (and limits
    // written set) only with a conversion above 0.
    void ReadConvertedVoltages(Table<VoltageInput> table, double stepMv);
    // As ReadFans, but the limit count is written once (limits written).
    void ReadFansLimitOnce(Table<FanInput> table);
    // value = the RPM word; see RpmFanInput for the divisor and the limit
    // (254 when the count does not fit).
    void ReadRpmFans(Table<RpmFanInput> table);
    // Gives every record its alarm from alarm words read already (0 without
    // a row; kLimitAlarm and kMaxAlarm rows compare the value).
    void StoreAlarms(const uint8_t* words, size_t count, Table<AlarmBit> bits);

    std::vector<SensorRecord>& SensorList() { return sensors_; }

private:
    // The voltage reader of ReadVoltages and ReadConvertedVoltages: with
    // `needConversion` the limits wait for a conversion above 0.
    void ReadVoltageInputs(Table<VoltageInput> table, double stepMv, bool needConversion);
    // The fan reader of ReadFans and ReadFansLimitOnce.
    void ReadCountFans(Table<FanInput> table, bool limitOnce);
    // The divisor exponent e of a fan (bits 1:0 from `low`, bit 2 from `high`)
    // and the step to the next one, (e + 1) mod 8.
    int ReadFanDivisor(const RegisterField& low, const RegisterField& high);
    void StepFanDivisor(const RegisterField& low, const RegisterField& high, int e);

    uint8_t indexPort_;
    uint8_t dataPort_;
    uint16_t monitorAddressPort_ = 0;
    uint16_t monitorDataPort_ = 0;
    uint8_t bankRegister_ = 0;
    uint16_t deviceId_;
    uint8_t reloadValue_ = 0xFF;
    bool hasWatchdog_;
    std::string description_;
    std::string boardVendor_;
    std::string boardModel_;
    std::vector<SensorRecord> sensors_;
    int32_t msrSensorId_ = 0;
};
