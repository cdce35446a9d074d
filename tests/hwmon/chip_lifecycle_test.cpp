// The chip operations of CHalvex over a simulated W83627DHG: start-up order
// and messages, the watchdog's life (armed, reloaded, expired, stopped), the
// chip mutex and the configuration document.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "core/halvex.h"
#include "hwmon/hwm_config.h"
#include "hwmon/superio.h"
#include "hwmon/w83627.h"
#include "plugin/host_channel.h"
#include "tests/hwmon/chip_fixture.h"

namespace {

using Event = SimSuperIo::WatchdogEvent;

// Set-up for a detected-and-configured board, kept in stages: the constructor leaves CHalvex built
// but no chip detected, and a test then calls Start() or the single steps. sim refers to the chip
// object that bus owns, so a test that installs another chip must not use sim afterwards.
class ChipLifecycle : public ChipTest {
protected:
    ChipLifecycle() : sim(InstallW83627(0x2E)) {
        // The board entry says "Intel" and "DH55" while the board set below is "Intel Corporation"
        // and "DH55TC"; the load message expected by the start-up test shows that the entry is
        // still taken for it.
        dir.Write(kHwmConfigFile, HwmConfigXml(SensorXml(1000, "CPU Core", "1.0", 1500, 800) +
                                               SensorXml(3000, "CPU Fan", "1", 0, 600)));
        // 0x7D is 125, and at 8 mV a step with conversion 1.0 that is the 1000 expected for sensor
        // 1000. The next two registers belong to the fan, whose expected value is 7500; changing
        // any of the three changes the values in the reading and document tests.
        sim.SetHwm(0x020, 0x7D);
        sim.SetHwm(0x047, 0x10);
        sim.SetHwm(0x028, 0x5A);
        halvex = std::make_unique<CHalvex>();
        // The board must be known before DetectSuperIo, which hands the vendor and model strings
        // to the chip it creates.
        SetBoard(*halvex, "Intel Corporation", "DH55TC");
        // Without this flag StartWatchdog returns before touching a port.
        halvex->portIoAllowed = true;
        // Drops whatever construction and board set-up logged, so that tests can compare the
        // complete message list.
        host.Clear();
    }
    // Hooks set by tests capture their local variables, which are gone by now. This body runs
    // before the members are destroyed, so no access made while halvex goes away can reach such a
    // hook.
    ~ChipLifecycle() override { bus.beforeAccess = nullptr; }

    // The start sequence's chip part.
    void Start() {
        // The order matters: the other two steps work on the chip object and the chipPresent flag
        // that detection leaves behind.
        halvex->DetectSuperIo();
        halvex->StartWatchdog();
        halvex->InitHardwareMonitor();
    }

    // Whether any write to the watchdog counter happened since the accesses
    // were last cleared.
    bool CounterWritten() const {
        for (const RegAccess& access : sim.Writes()) {
            // Register 0xF6 of device 0x08 is the counter; writes to other registers, such as the
            // selection of a device, do not count as a reload.
            if (access.space == RegAccess::Config && access.device == 0x08 && access.reg == 0xF6) return true;
        }
        return false;
    }

    SimSuperIo& sim;
    // Held by pointer so that a test can replace it with a fresh object in the middle of a run.
    std::unique_ptr<CHalvex> halvex;
};

TEST_F(ChipLifecycle, StartDetectsArmsAndInitialisesInThisOrder) {
    sim.SetDeviceReg(0x0A, 0xF4, 0x04);  // the last reset came from the watchdog
    Start();
    // The whole list is compared, so a message too many, one missing or two swapped fail alike.
    // The port 0x0295 is the monitor's base 0x290 plus 5.
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{
                               "Winbond LPC I/O W83627DHG found in the system",
                               "Unexpected errors caused the system to reboot",
                               "Watchdog timer started successfully",
                               "Hardware monitoring configuration successfully loaded for intel corporation "
                               "motherboard dh55tc",
                               "Hardware monitoring port address = 0x0295 \n",
                           }));
    // The second argument is the level of the message: the reboot notice is logged at 50, the
    // normal start at 25.
    EXPECT_TRUE(host.HasLog("Unexpected errors caused the system to reboot", 50));
    EXPECT_TRUE(host.HasLog("Watchdog timer started successfully", 25));
    EXPECT_TRUE(halvex->chipPresent);
    EXPECT_TRUE(halvex->watchdogRunning);
    EXPECT_TRUE(halvex->monitorInitialised);
    ASSERT_TRUE(sim.WatchdogCounting());
    // No simulated time has passed since the arming, so the full time-out is left and an exact
    // comparison works.
    EXPECT_DOUBLE_EQ(sim.WatchdogRemaining(), 40.0) << "the default time-out";
    EXPECT_EQ(bus.MsrModuleLoadCalls(), 0) << "this chip reads no MSR";
}

TEST_F(ChipLifecycle, TheWatchdogIsArmedOnlyWhenEverythingAllowsIt) {
    struct Case {
        const char* what;
        std::function<void(CHalvex&)> setUp;
    } cases[] = {
        {"port I/O refused", [](CHalvex& h) { h.portIoAllowed = false; }},
        {"watchdog disabled", [](CHalvex& h) { h.watchdogEnabled = false; }},
        {"already running", [](CHalvex& h) { h.watchdogRunning = true; }},
        {"chip not present", [](CHalvex& h) { h.chipPresent = false; }},
        {"chip without watchdog",
         [](CHalvex& h) {
             h.chip = std::make_unique<CW83627>(0x8280, 0x2E, "W83627THF / W83627THG Winbond LPC I/O", false);
         }},
    };
    // Each round starts from a state in which arming would succeed and then spoils one condition,
    // so a failure points at the check for that condition.
    for (const Case& c : cases) {
        halvex = std::make_unique<CHalvex>();
        halvex->portIoAllowed = true;
        halvex->DetectSuperIo();
        c.setUp(*halvex);
        // Detection has just logged a message and used the bus; both records are emptied so that
        // what follows is the work of StartWatchdog alone.
        host.Clear();
        bus.ClearLog();
        // The flag is compared with its earlier value and not with false, because the "already
        // running" case sets it to true beforehand.
        const bool runningBefore = halvex->watchdogRunning;
        halvex->StartWatchdog();
        EXPECT_TRUE(bus.Log().empty()) << c.what;
        EXPECT_TRUE(host.Logs().empty()) << c.what;
        EXPECT_EQ(halvex->watchdogRunning, runningBefore) << c.what;
        EXPECT_FALSE(sim.WatchdogCounting()) << c.what;
    }
}

TEST_F(ChipLifecycle, TheTimeoutsLowByteIsProgrammed) {
    halvex->watchdogTimeout = 10;
    Start();
    EXPECT_DOUBLE_EQ(sim.WatchdogRemaining(), 10.0);
    halvex->StopWatchdog();
    // 0x12C is 300, which does not fit the 8-bit counter: the low byte 0x2C remains, so 44 seconds
    // are programmed. The stop before this is needed because StartWatchdog does nothing while the
    // watchdog is marked as running.
    halvex->watchdogTimeout = 0x12C;
    halvex->StartWatchdog();
    EXPECT_DOUBLE_EQ(sim.WatchdogRemaining(), 0x2C);
}

TEST_F(ChipLifecycle, AnswersKeepTheCounterFromExpiringAndItExpiresWithoutThem) {
    halvex->watchdogTimeout = 10;
    Start();
    // Twenty answers at 9 second intervals cover 180 simulated seconds, far beyond the 10 second
    // time-out, and each one must bring the counter back to the full 10.
    for (int answer = 0; answer < 20; ++answer) {
        sim.Advance(9.0);
        halvex->KickWatchdog();
        ASSERT_DOUBLE_EQ(sim.WatchdogRemaining(), 10.0) << answer;
    }
    EXPECT_EQ(sim.CountEvents(Event::Reloaded), 20);
    EXPECT_EQ(sim.CountEvents(Event::Expired), 0);

    // The host stops answering.
    sim.Advance(9.9);
    EXPECT_FALSE(sim.WatchdogExpired());
    // 9.9 + 0.2 gives 10.1 seconds since the last reload, just past the time-out; the check before
    // it, at 9.9, shows that the expiry does not come early.
    sim.Advance(0.2);
    EXPECT_TRUE(sim.WatchdogExpired());
    EXPECT_EQ(sim.WatchdogEvents().back().kind, Event::Expired);
}

TEST_F(ChipLifecycle, ReloadsNeedARunningEnabledWatchdog) {
    Start();
    sim.ClearAccesses();
    // The watchdog keeps running here; switching off the enabled flag alone is enough to make an
    // answer leave the counter untouched.
    halvex->watchdogEnabled = false;
    halvex->KickWatchdog();
    EXPECT_FALSE(CounterWritten());
    halvex->watchdogEnabled = true;
    halvex->KickWatchdog();
    EXPECT_TRUE(CounterWritten());

    halvex->StopWatchdog();
    sim.ClearAccesses();
    bus.ClearLog();
    halvex->KickWatchdog();
    // Stronger than CounterWritten(): after a stop, an answer must not reach the ports at all, not
    // even to enter configuration mode.
    EXPECT_TRUE(bus.Log().empty());
    EXPECT_FALSE(sim.WatchdogCounting());
}

TEST_F(ChipLifecycle, StopLogsStopsTheCounterAndClearsTheFlag) {
    Start();
    host.Clear();
    halvex->StopWatchdog();
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{"Stopping the watchdog timer"}));
    EXPECT_TRUE(host.HasLog("Stopping the watchdog timer", 25));
    EXPECT_FALSE(halvex->watchdogRunning);
    EXPECT_FALSE(sim.WatchdogCounting());
    EXPECT_EQ(sim.WatchdogEvents().back().kind, Event::Stopped);

    // Without a chip object the flag is cleared all the same, silently.
    halvex->ReleaseSuperIo();
    // Set by hand, since a state with the flag on but no chip does not come out of the normal
    // sequence used here.
    halvex->watchdogRunning = true;
    host.Clear();
    halvex->StopWatchdog();
    EXPECT_FALSE(halvex->watchdogRunning);
    EXPECT_TRUE(host.Logs().empty());
}

// The hook plays an answer that arrives in the middle of StopWatchdog. KickWatchdog has to wait
// for the mutex, and once it gets it, it must find the watchdog no longer running; a reload at
// that point would start the counter again after the stop.
TEST_F(ChipLifecycle, AnAnswerWaitingForTheMutexCannotReArmAfterTheStop) {
    Start();
    sim.ClearAccesses();
    std::thread answer;
    // Starts as true so that the test fails if the hook never runs.
    std::atomic<bool> runningDuringStop{true};
    bool first = true;
    bus.beforeAccess = [&](const SimPortIo::PortAccess&) {
        // The hook is called for each port access, but the thread may be started just once:
        // assigning to a std::thread that is still joinable ends the program.
        if (!first) return;
        first = false;
        // Inside the stop, with the chip mutex held: an answer arrives.
        runningDuringStop = halvex->watchdogRunning.load();
        answer = std::thread([&] { halvex->KickWatchdog(); });
        // Gives the new thread time to reach the mutex while the stop still holds it.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    };
    halvex->StopWatchdog();
    bus.beforeAccess = nullptr;
    // The answer must have finished before the counter and the events are judged, and a joinable
    // thread must not be destroyed.
    answer.join();
    EXPECT_FALSE(runningDuringStop) << "cleared before the chip is stopped";
    EXPECT_FALSE(sim.WatchdogCounting());
    EXPECT_EQ(sim.WatchdogEvents().back().kind, Event::Stopped);
    EXPECT_EQ(sim.CountEvents(Event::Reloaded), 0);
}

TEST_F(ChipLifecycle, EveryChipOperationHoldsTheChipMutex) {
    bool sawAccess = false;
    bool allLocked = true;
    bus.beforeAccess = [&](const SimPortIo::PortAccess&) {
        sawAccess = true;
        if (halvex->chipMutex.try_lock()) {
            allLocked = false;
            halvex->chipMutex.unlock();
        }
    };
    // The order is a valid life cycle, because each operation needs the state left by earlier
    // ones: the sensors are read after the monitor is initialised, and the reload comes between
    // start and stop.
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"DetectSuperIo", [&] { halvex->DetectSuperIo(); }},
        {"StartWatchdog", [&] { halvex->StartWatchdog(); }},
        {"InitHardwareMonitor", [&] { halvex->InitHardwareMonitor(); }},
        {"ReadSensors", [&] { halvex->ReadSensors(); }},
        {"KickWatchdog", [&] { halvex->KickWatchdog(); }},
        {"StopWatchdog", [&] { halvex->StopWatchdog(); }},
    };
    for (const auto& operation : operations) {
        // Reset for each operation. Without sawAccess an operation that returned early would pass,
        // having made no access that could be checked.
        sawAccess = false;
        allLocked = true;
        operation.second();
        EXPECT_TRUE(sawAccess) << operation.first;
        EXPECT_TRUE(allLocked) << operation.first;
    }
}

TEST_F(ChipLifecycle, SensorsAreReadOnlyWhenTheMonitorIsInitialised) {
    halvex->DetectSuperIo();
    // With sensors disabled, initialisation leaves the monitor flag off, and that flag is what
    // keeps ReadSensors away from the bus.
    halvex->sensorsEnabled = false;
    halvex->InitHardwareMonitor();
    EXPECT_FALSE(halvex->monitorInitialised);
    bus.ClearLog();
    halvex->ReadSensors();
    EXPECT_TRUE(bus.Log().empty());

    halvex->sensorsEnabled = true;
    halvex->InitHardwareMonitor();
    ASSERT_TRUE(halvex->monitorInitialised);
    halvex->ReadSensors();
    // The list follows the order of the configuration file, so index 0 is the voltage and index 1
    // the fan.
    ASSERT_EQ(halvex->chip->Sensors().size(), 2u);
    EXPECT_EQ(halvex->chip->Sensors()[0].value, 1000);
    EXPECT_EQ(halvex->chip->Sensors()[1].value, 7500);

    // Initialised already: not loaded a second time.
    halvex->InitHardwareMonitor();
    // A second load would append the same two sensors again and give four.
    EXPECT_EQ(halvex->chip->Sensors().size(), 2u);
}

TEST_F(ChipLifecycle, AMonitorAtBaseZeroIsNeverPolled) {
    // Registers 0x60 and 0x61 of device 0x0B hold the high and low byte of the monitor's base
    // address; zero in both means no address is assigned. The monitor's ports are base + 5 and
    // base + 6, so polling at base 0 would hit unrelated low ports.
    sim.SetDeviceReg(0x0B, 0x60, 0x00);
    sim.SetDeviceReg(0x0B, 0x61, 0x00);
    Start();
    EXPECT_FALSE(halvex->monitorInitialised);
    EXPECT_EQ(host.Logs(75).size(), 1u);
    bus.ClearLog();
    for (int pass = 0; pass < 3; ++pass) halvex->ReadSensors();
    EXPECT_TRUE(bus.Log().empty()) << "nothing written to ports 0x05 and 0x06";
}

// A chip with a sensor read from an MSR.
class MsrChip : public CW83627 {
public:
    // The same identity as the simulated chip, with sensor id 1200 marked as the one whose value
    // comes from an MSR.
    MsrChip() : CW83627(0xA020, 0x2E, "Winbond LPC I/O W83627DHG", true) { SetMsrSensor(1200); }
};

// Forwards to the bus and notes whether the msr driver was loaded under the
// chip mutex.
class MsrWatch : public IPortIo {
public:
    MsrWatch(SimPortIo& bus, std::mutex& chipMutex) : bus_(bus), chipMutex_(chipMutex) {}
    bool RequestPrivilege() override { return bus_.RequestPrivilege(); }
    uint8_t In(uint16_t port) override { return bus_.In(port); }
    void Out(uint16_t port, uint8_t value) override { bus_.Out(port, value); }
    bool ReadMsr(uint32_t index, uint64_t& value) override { return bus_.ReadMsr(index, value); }
    bool LoadMsrModule() override {
        if (chipMutex_.try_lock()) {
            chipMutex_.unlock();
        } else {
            loadedUnderMutex = true;
        }
        return bus_.LoadMsrModule();
    }
    void Pause(unsigned milliseconds) override { bus_.Pause(milliseconds); }
    bool loadedUnderMutex = false;

private:
    SimPortIo& bus_;
    std::mutex& chipMutex_;
};

TEST_F(ChipLifecycle, TheMsrDriverIsLoadedOnceAtInitialisationOutsideTheMutex) {
    MsrWatch watch(bus, halvex->chipMutex);
    SetPortIo(&watch);
    // The first pass has no MSR sensor configured and must not load the driver, though the chip
    // supports one; the second adds sensor 1200 and must load it exactly once.
    for (bool withMsrSensor : {false, true}) {
        ResetMsrModuleState();
        std::string sensors = SensorXml(1000, "CPU Core", "1.0", 1500, 800);
        if (withMsrSensor) sensors += SensorXml(1200, "Vcore", "1", 1400, 700);
        dir.Write(kHwmConfigFile, HwmConfigXml(sensors));
        halvex = std::make_unique<CHalvex>();
        // The chip is put in place directly, so the board strings and chipPresent, which
        // DetectSuperIo would set, have to be supplied by hand.
        halvex->chip = std::make_unique<MsrChip>();
        halvex->chip->SetBoard("Intel", "DH55");
        halvex->chipPresent = true;
        // The bus counts loads over the whole test, so each pass looks at the difference. The
        // count is taken again after ReadSensors, which shows that reading does not load the
        // driver a second time.
        const int before = bus.MsrModuleLoadCalls();
        halvex->InitHardwareMonitor();
        ASSERT_TRUE(halvex->monitorInitialised);
        halvex->ReadSensors();
        EXPECT_EQ(bus.MsrModuleLoadCalls() - before, withMsrSensor ? 1 : 0);
    }
    EXPECT_FALSE(watch.loadedUnderMutex);
    SetPortIo(&bus);
}

TEST_F(ChipLifecycle, ReleaseAndShutdown) {
    Start();
    host.Clear();
    // Shutting down the monitor empties the sensor list but keeps the chip object, which is why
    // the list can still be examined here; ReleaseSuperIo then drops the object itself.
    halvex->ShutdownHardwareMonitor();
    EXPECT_FALSE(halvex->monitorInitialised);
    EXPECT_TRUE(halvex->chip->Sensors().empty());
    halvex->ReleaseSuperIo();
    EXPECT_EQ(halvex->chip, nullptr);
    EXPECT_FALSE(halvex->chipPresent);
    halvex->ReleaseSuperIo();  // again: nothing left to release
    halvex->ShutdownHardwareMonitor();
    EXPECT_TRUE(host.Logs().empty());
}

// Passes a null parent through, so that nested lookups give null when an outer element is missing.
const TiXmlElement* Child(const TiXmlElement* parent, const char* name) {
    return parent ? parent->FirstChildElement(name) : nullptr;
}

TEST_F(ChipLifecycle, TheConfigurationDocumentCarriesTheWatchdogAndTheSensors) {
    Start();
    TiXmlDocument document;
    halvex->BuildConfigDocument(static_cast<int32_t>(kModuleId), document);
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* watchdog = Child(Child(root, "Watchdogs"), "Watchdog");
    ASSERT_NE(watchdog, nullptr);
    EXPECT_STREQ(watchdog->Attribute("Source"), "Winbond LPC I/O W83627DHG");
    EXPECT_STREQ(watchdog->Attribute("Enabled"), "1");
    EXPECT_STREQ(watchdog->Attribute("Timeout"), "40");
    const TiXmlElement* sensors = Child(root, "Sensors");
    ASSERT_NE(sensors, nullptr);
    EXPECT_STREQ(sensors->Attribute("Status"), "0");
    std::string elements;
    for (const TiXmlElement* e = sensors->FirstChildElement(); e; e = e->NextSiblingElement()) {
        elements += PrintCompact(*e);
    }
    // The fan is configured with Max 0 and its element carries no Max attribute, while the voltage
    // shows both limits. The text comparison also fixes the order of elements and attributes.
    EXPECT_EQ(elements,
              "<Voltage ID=\"1000\" Label=\"CPU Core\" Value=\"1000\" Type=\"1\" Max=\"1500\" Min=\"800\" />"
              "<FanSpeed ID=\"3000\" Label=\"CPU Fan\" Value=\"7500\" Type=\"3\" Min=\"600\" />");
}

TEST_F(ChipLifecycle, WithoutAChipTheDocumentHasNoWatchdogAndNoSensors) {
    // Takes away the chip that the fixture installed. Start() still runs all three steps, and the
    // single message expected below shows that the last two stay silent without a chip.
    bus.InstallChip(nullptr);
    Start();
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{
                               "Unsupported or no super i/o found in the system. Device id [0x0000]"}));
    TiXmlDocument document;
    halvex->BuildConfigDocument(static_cast<int32_t>(kModuleId), document);
    const TiXmlElement* root = document.RootElement();
    EXPECT_EQ(Child(Child(root, "Watchdogs"), "Watchdog"), nullptr);
    const TiXmlElement* sensors = Child(root, "Sensors");
    ASSERT_NE(sensors, nullptr);
    // The Sensors element is present even without a chip; its status is then 3, where the working
    // monitor in the test above reports 0.
    EXPECT_STREQ(sensors->Attribute("Status"), "3");
    EXPECT_EQ(sensors->FirstChildElement(), nullptr);
}

}  // namespace
