/*
 * Reads temperatures whose source has to be selected first, fans that report RPM directly, and
 * alarms that are held back while the chip still shows start-up status. Each UpdateSensors pass
 * runs voltages, temperatures, fans and alarms in turn. The alarm step depends on
 * initialStatusPending_, which starts true and is cleared for the life of the object by the first
 * pass that finds the status registers clear.
 */
#include "hwmon/w83677.h"

#include "plugin/host_channel.h"

namespace {

constexpr VoltageInput kVoltages[] = {
    {1000, 0x020, 0x02B, 0x02C}, {1001, 0x021, 0x02D, 0x02E}, {1002, 0x022, 0x02F, 0x030},
    {1003, 0x023, 0x031, 0x032}, {1004, 0x024, 0x033, 0x034}, {1005, 0x025, 0x035, 0x036},
    {1006, 0x026, 0x037, 0x038}, {1007, 0x550, 0x554, 0x555}, {1008, 0x551, 0x556, 0x557},
};
constexpr double kVoltageStepMv = 8.0;

constexpr TemperatureInput kTemperatures[] = {
    {2000, 0x027, 0x454, 0x039, 0x03A},
    {2001, 0x150, 0x455, 0x155, 0x153},
    {2002, 0x250, 0x456, 0x255, 0x253},
};
// The source each temperature reading register is switched to first.
struct TemperatureSource {
    int32_t id;
    uint16_t select;
    uint8_t source;
};
constexpr TemperatureSource kTemperatureSources[] = {{2000, 0x621, 0x01}, {2001, 0x622, 0x02}, {2002, 0x623, 0x03}};

constexpr RegisterField kNoField = {kNoRegister, 0, 0};
// The divisor is one 3-bit field here, so the second field is kNoField. Fan 3004 has neither
// divisor nor limit register, and 3002 has no row, so ReadRpmFans passes it by.
constexpr RpmFanInput kFans[] = {
    {3000, 0x656, 0x657, kNoRegister, {0x506, 0, 3}, kNoField, 0x03B},
    {3001, 0x658, 0x659, kNoRegister, {0x506, 4, 3}, kNoField, 0x03C},
    {3003, 0x65A, 0x65B, kNoRegister, {0x507, 0, 3}, kNoField, 0x03D},
    {3004, 0x65C, 0x65D, kNoRegister, kNoField, kNoField, kNoRegister},
};

constexpr uint16_t kAlarmRegisters[] = {0x459, 0x45A, 0x45B};
constexpr uint8_t A = 0, B = 1, C = 2;
constexpr AlarmBit kAlarms[] = {
    {1000, A, 0}, {1001, A, 1}, {1002, A, 2}, {1003, A, 3}, {1004, B, 0}, {1005, C, 5},
    {1006, C, 4}, {1007, C, 0}, {1008, C, 1}, {2000, A, 4}, {2001, A, 5}, {2002, B, 5},
    {3000, A, 6}, {3001, A, 7}, {3003, B, 3},
};

// Status registers that must be clear before the alarms mean anything.
constexpr uint16_t kStatus1 = 0x041, kStatus2 = 0x042, kStatus3 = 0x450, kStatus4 = 0x045;

// Whether the "Delaying initial status" message was logged in this process;
// touched only under the chip mutex.
bool delayLogged = false;

}  // namespace

void CW83677::UpdateSensors() {
    UpdateVoltages();
    UpdateTemperatures();
    UpdateFans();
    UpdateAlarms();
}

void CW83677::UpdateVoltages() {
    SelectHwmDevice();
    ReadConvertedVoltages(kVoltages, kVoltageStepMv);
    ExitHwmDevice();
}

void CW83677::UpdateTemperatures() {
    SelectHwmDevice();
    // Selects are written on each pass, ahead of ReadTemperatures, and only for sensors the board
    // lists; a board without 2002 never has 0x623 touched.
    for (const TemperatureSource& source : kTemperatureSources) {
        for (SensorRecord& record : SensorList()) {
            if (record.id != source.id) continue;
            WriteHwmReg(source.select, source.source);
            break;
        }
    }
    ReadTemperatures(kTemperatures);
    ExitHwmDevice();
}

void CW83677::UpdateFans() {
    SelectHwmDevice();
    ReadRpmFans(kFans);
    ExitHwmDevice();
}

void CW83677::UpdateAlarms() {
    uint8_t words[kAlarmWords] = {};
    const size_t count = ReadAlarmWords(kAlarmRegisters, words);
    if (initialStatusPending_) {
        uint8_t s1 = ReadHwmReg(kStatus1);
        uint8_t s2 = ReadHwmReg(kStatus2);
        uint8_t s3 = ReadHwmReg(kStatus3);
        uint8_t s4 = ReadHwmReg(kStatus4);
        // Any bit of s1 holds the alarms back, but only bits 0-3 and 5 of s2 and bits 0-1 of s3:
        // an s2 of 0x10 passes, 0x20 does not. s4 is only logged.
        if (s1 != 0 || (s2 & 0x2F) != 0 || (s3 & 0x03) != 0) {
            if (!delayLogged) {
                delayLogged = true;
                HostLog(kLogInfo, "Delaying initial status: %02X %02X %02X %02X \n", s1, s2, s3, s4);
            }
            // The words read above are dropped, so the records keep their alarms and the next pass
            // checks again.
            return;
        }
        initialStatusPending_ = false;
    }
    StoreAlarms(words, count, kAlarms);
}
