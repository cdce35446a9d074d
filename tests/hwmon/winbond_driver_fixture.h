// Set-up of the tests of the later Winbond and Nuvoton drivers: a simulated
// chip of the given id with its monitor at 0x290 and one driver object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hwmon/hwm_config.h"
#include "tests/hwmon/chip_fixture.h"

constexpr uint8_t kWdtDevice = 0x08, kAcpiDevice = 0x0A, kHwmDevice = 0x0B;

template <typename Driver>
class WinbondDriverTest : public ChipTest {
protected:
    // `chipId` is what the chip answers, `deviceId` the driver's device id.
    WinbondDriverTest(uint16_t chipId, uint16_t deviceId)
        : sim(*bus.InstallChip(std::make_unique<SimSuperIo>(SimSuperIo::Family::Winbond, 0x2E, chipId, 0x0B, 0x290))),
          deviceId_(deviceId) {
        sim.SetWriteOneToClear(kAcpiDevice, 0xF4, 0x04);
    }

    // Makes the driver, loads the board's sensors and initialises the
    // monitor; the accesses of the initialisation are forgotten.
    template <typename... Extra>
    void Init(const std::string& sensors, Extra... extra) {
        dir.Write(kHwmConfigFile, HwmConfigXml(sensors, "Intel", "DH55", std::to_string(deviceId_)));
        Make(extra...);
        ASSERT_TRUE(chip->InitHardwareMonitor());
        sim.ClearAccesses();
        host.Clear();
    }

    template <typename... Extra>
    void Make(Extra... extra) {
        chip = std::make_unique<Driver>(deviceId_, 0x2E, "test chip", true, extra...);
        chip->SetBoard("Intel", "DH55");
    }

    const SensorRecord& Sensor(int id) const { return FindSensor(*chip, id); }

    // The sensor elements of a document, printed compactly.
    std::string Elements(bool full) { return ElementsOf(*chip, full); }

    // Monitor registers read in the last accesses, in order.
    std::vector<uint16_t> HwmReads() const { return HwmReadsOf(sim); }

    bool WasRead(uint16_t reg) const {
        for (uint16_t read : HwmReads()) {
            if (read == reg) return true;
        }
        return false;
    }

    // Sets the three alarm words A, B, C.
    void SetAlarmWords(uint8_t a, uint8_t b, uint8_t c) {
        sim.SetHwm(0x459, a);
        sim.SetHwm(0x45A, b);
        sim.SetHwm(0x45B, c);
    }

    // Gives only `reg` bit `bit` and checks that exactly sensor `id` of the
    // list is in alarm afterwards (id 0: none).
    void ExpectOnlyAlarm(uint16_t reg, int bit, int id) {
        for (uint16_t word : {0x459, 0x45A, 0x45B}) sim.SetHwm(word, word == reg ? 1 << bit : 0);
        chip->UpdateSensors();
        for (const SensorRecord& record : chip->Sensors()) {
            EXPECT_EQ(record.alarm, record.id == id)
                << "register 0x" << std::hex << reg << " bit " << std::dec << bit << ", sensor " << record.id;
        }
    }

    SimSuperIo& sim;
    std::unique_ptr<Driver> chip;

private:
    uint16_t deviceId_;
};
