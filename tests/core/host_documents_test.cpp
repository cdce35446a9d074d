// The host's documents through the main object: configuration updates
// (thresholds, schedules, the host's drive list, the server model) and status
// updates (sensor refresh, self-test and preparation requests), and the
// documents that must change nothing.
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/halvex.h"
#include "exec/clock.h"
#include "storage/disk.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

// Delta decides which settings a document may carry: the tests use 1 for this module's storage
// settings and 0 for the host's drive list and the server model.
std::string Config(int delta, const std::string& body) {
    return "<?xml ?><Kivo Delta=\"" + std::to_string(delta) + "\">" + body + "</Kivo>";
}
// The ID marks the element as meant for this module. The host's drive list comes in a Storage
// element too, under the ID 327680.
std::string ModuleStorage(const std::string& body) {
    return "<Storage ID=\"3604480\">" + body + "</Storage>";
}

// A daily report time twelve hours away, so that no pass writes it.
std::string FarDailyLogTime() {
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    // The remainder keeps the hour within 0 to 23: at 15 o'clock, 27 % 24 gives "3:00", and at 3
    // o'clock the result is "15:00".
    return std::to_string((local.tm_hour + 12) % 24) + ":00";
}

// Feeds document text to the two host entry points and judges the effect by the state of halvex
// and by the documents captured in host. Saves() and Passes() count those documents from the start
// of the test or the last host.Clear().
class HostDocuments : public ::testing::Test {
protected:
    void SetUp() override {
        halvex.toolMask = 0;
        halvex.DailyLogTime = FarDailyLogTime();
        // Written in the form of /proc/filesystems, where nodev marks a type without a block
        // device. ext4 is therefore the one disk file system here.
        dir.Write("filesystems", "nodev\tproc\n\text4\n");
        // An empty mount list keeps the mounts of the machine running the tests out of a storage
        // pass.
        dir.Write("mtab", "");
        halvex.filesystemsPath = dir.path() + "/filesystems";
        halvex.mtabPath = dir.path() + "/mtab";
    }
    // The offset is set through a free function and not held in the fixture, so a shifted clock
    // would carry over into the next test.
    void TearDown() override { SetWallClockOffset(0); }

    // The returned pointer refers to the same object as the list in halvex, so tests can change a
    // disk after adding it and see what a document did to it.
    std::shared_ptr<CDisk> Disk(const std::string& name, const std::string& serial) {
        auto disk = std::make_shared<CDisk>(name);
        disk->SerialNumber = serial;
        halvex.disks.push_back(disk);
        return disk;
    }
    // Passing the size separately lets text with a zero byte inside reach the handler whole, which
    // the binary case below needs.
    void Configure(const std::string& text) { halvex.HandleConfigUpdate(text.data(), static_cast<uint32_t>(text.size())); }
    void Status(const std::string& text) { halvex.HandleStatusUpdate(text.data(), static_cast<uint32_t>(text.size())); }
    // Saving the configuration also sends it to the host under code 256, so counting those
    // documents counts the saves.
    size_t Saves() const { return host.Documents(256).size(); }
    // A storage pass always ends with a status document (the first is forced).
    size_t Passes() const { return host.Documents(4).size(); }

    TempDir dir;
    HostCapture host;
    CHalvex halvex;
};

// Keeps the stored order, so a comparison also checks that thresholds stay in the order of the
// document.
std::vector<int32_t> ThresholdIds(const CDisk& disk) {
    std::vector<int32_t> ids;
    for (const auto& threshold : disk.thresholds) ids.push_back(threshold.Id);
    return ids;
}

TEST_F(HostDocuments, ThresholdsReplaceTheOldSetReachEveryRecordOfTheDiskAndAreSaved) {
    auto sda = Disk("/dev/sda", "WD-WX41A93K7Z10");
    auto raidRecord = Disk("/c0/e252/s1", "WD-WX41A93K7Z10");  // the same disk through its controller
    auto sdb = Disk("/dev/sdb", "Z1E4PQ8R");
    // Two disks without a serial: thresholds spread to records with the same serial, but an empty
    // serial must not tie these two together. Id 9 is meant for sdc and must not reach sdd.
    auto sdc = Disk("/dev/sdc", "");
    auto sdd = Disk("/dev/sdd", "");
    // sdb is not named in the document below, so this threshold has to disappear.
    sdb->SetThreshold(5, 0, 10, false);
    // The alarm is judged by the value 60, the one the log line quotes, and not by the 40 in the
    // last argument.
    sda->attributes.emplace(194, SmartAttribute(194, 0x22, 60, 60, 0, 40));

    // Bad entries are dropped one by one and the rest of the document still counts. Both
    // Thresholds elements of /dev/sda are read, which leaves 194 and 5. Disks that are unknown,
    // have an empty name or have none are skipped.
    Configure(Config(1, ModuleStorage(
                            "<Disk Name=\"/dev/sda\"><Thresholds>"
                            "<Threshold Id=\"194\" Min=\"0\" Max=\"55\" />"
                            "<Threshold Id=\"9\" Min=\"-1\" Max=\"100\" />"     // -1: ignored
                            "<Threshold Id=\"12\" Min=\"0\" />"                 // no Max: ignored
                            "<Threshold Id=\"x1\" Min=\"0\" Max=\"5\" />"       // not a number: ignored
                            "</Thresholds><Thresholds><Threshold Id=\"5\" Min=\"1\" Max=\"2\" /></Thresholds></Disk>"
                            "<Disk Name=\"/dev/sdc\"><Thresholds><Threshold Id=\"9\" Min=\"0\" Max=\"9000\" /></Thresholds></Disk>"
                            "<Disk Name=\"/dev/nosuch\"><Thresholds><Threshold Id=\"7\" Min=\"0\" Max=\"1\" /></Thresholds></Disk>"
                            "<Disk Name=\"\"><Thresholds><Threshold Id=\"8\" Min=\"0\" Max=\"1\" /></Thresholds></Disk>"
                            "<Disk><Thresholds><Threshold Id=\"3\" Min=\"0\" Max=\"1\" /></Thresholds></Disk>")));

    EXPECT_EQ(ThresholdIds(*sda), (std::vector<int32_t>{194, 5}));
    EXPECT_EQ(ThresholdIds(*raidRecord), (std::vector<int32_t>{194, 5}));
    EXPECT_TRUE(sdb->thresholds.empty()) << "the host sends the complete set";
    EXPECT_EQ(ThresholdIds(*sdc), (std::vector<int32_t>{9}));
    EXPECT_TRUE(sdd->thresholds.empty());

    // 60 degrees against a maximum of 55: the alarm is raised at once.
    EXPECT_TRUE(host.HasLog("Disk=/dev/sda SMART attribute=194 Value=60 exceeds user-defined threshold (min=0 max=55)\n",
                            50));
    // Stops the test here if there is no alarm, since front() on an empty container is undefined.
    ASSERT_FALSE(sda->alarms.empty());
    EXPECT_EQ(sda->alarms.front().Id, 194);

    ASSERT_GE(Saves(), 1u);
    // The accepted threshold must show up both in the document sent to the host and in the file
    // written to the folder.
    EXPECT_NE(host.Documents(256).front().find("<Threshold Id=\"194\" Min=\"0\" Max=\"55\" />"), std::string::npos);
    EXPECT_NE(dir.Read("zevuzoze.xml").find("<Threshold Id=\"194\" Min=\"0\" Max=\"55\" />"), std::string::npos);
    EXPECT_GE(Passes(), 1u) << "changed thresholds run a storage pass";
}

// Saving and running a storage pass are separate results: each of the three documents below saves,
// but just the one that brings a changed schedule runs a pass.
TEST_F(HostDocuments, ConfigurationWithoutDisksClearsThresholdsSavesAndPassesOnlyOnNewSchedules) {
    auto sda = Disk("/dev/sda", "WD-WX41A93K7Z10");
    sda->SetThreshold(194, 0, 55, false);
    const std::string schedule = "<SelfTestSchedule SelfTest=\"1\" Days=\"65\" Start=\"7200\" />";

    // A storage element without disks is a complete set with nothing in it, so the old threshold
    // goes. Clearing it does not run a pass.
    Configure(Config(1, ModuleStorage("")));
    EXPECT_TRUE(sda->thresholds.empty());
    EXPECT_EQ(Saves(), 1u);
    EXPECT_EQ(Passes(), 0u);

    Configure(Config(1, ModuleStorage(schedule)));
    // The SelfTest attribute picks the slot: SelfTest 1 fills selfTestSchedules[1].
    EXPECT_EQ(halvex.selfTestSchedules[1].Days, 65);
    EXPECT_EQ(halvex.selfTestSchedules[1].Start, 7200);
    EXPECT_EQ(Passes(), 1u) << "new schedules run a pass";

    // Resets both counts, so the repeated document is measured by itself.
    host.Clear();
    Configure(Config(1, ModuleStorage(schedule)));
    EXPECT_EQ(Saves(), 1u) << "saved in every case";
    EXPECT_EQ(Passes(), 0u) << "the same schedules again run none";
}

// Documents from outside that must change nothing and save nothing.
TEST_F(HostDocuments, ForeignOrBrokenConfigurationChangesNothing) {
    auto sda = Disk("/dev/sda", "WD-WX41A93K7Z10");
    // Serves as a tripwire: a module element that was taken by mistake would empty this set,
    // because its disk entry brings no thresholds.
    sda->SetThreshold(194, 0, 55, false);
    const std::string module = ModuleStorage("<Disk Name=\"/dev/sda\" />");
    const std::string drives = "<Storage ID=\"327680\"><Drive Name=\"/mnt/kivo/d1\" Enabled=\"1\" /></Storage>";
    // The explicit length is needed because the text begins with a zero byte; built from the
    // pointer alone, the string would be empty.
    std::string binary("\x00\xff\xfe<Kivo\x01\x02", 9);
    // A correct root and Delta around 200000 opening brackets: the parser has to give up on a
    // large broken body without any setting being changed.
    const std::string huge = "<Kivo Delta=\"1\">" + std::string(200000, '<') + "</Kivo>";
    const std::vector<std::string> cases = {
        "",
        binary,
        huge,
        "not xml at all",
        Config(1, module).substr(0, 40),                  // truncated
        "<Other Delta=\"1\">" + module + "</Other>",       // wrong root
        "<Kivo>" + module + "</Kivo>",                     // no Delta
        "<Kivo Delta=\"one\">" + module + "</Kivo>",       // Delta not a number
        Config(0, module),                                 // this module's settings need Delta 1
        Config(2, module + drives),
        Config(1, drives),                                 // the drive list needs Delta 0
        Config(1, "<Storage ID=\"3604481\"><Disk Name=\"/dev/sda\" /></Storage>"),  // another module
        Config(1, "<Storage><Disk Name=\"/dev/sda\" /></Storage>" + module),        // no ID: later ones ignored too
        Config(1, "<Storage ID=\"abc\" />" + module),
        Config(1, "<Servers><Server Model=\"RM-2U\" /></Servers>"),              // the model needs Delta 0
    };
    // One object goes through the whole list, so the checks after the loop cover the sum of the
    // cases: a single save or host drive from any of them would show.
    for (const std::string& text : cases) {
        Configure(text);
        EXPECT_EQ(ThresholdIds(*sda), (std::vector<int32_t>{194})) << text.substr(0, 120);
    }
    EXPECT_EQ(Saves(), 0u);
    EXPECT_TRUE(halvex.hostDrives.empty());
    EXPECT_EQ(halvex.StorageRows, -1);
    EXPECT_EQ(ReadFile(dir.path() + "/zevuzoze.xml"), "");
}

TEST_F(HostDocuments, TextIsReadToItsLengthOnly) {
    auto sda = Disk("/dev/sda", "WD-WX41A93K7Z10");
    sda->SetThreshold(194, 0, 55, false);
    const std::string document = Config(1, ModuleStorage(""));
    const std::string buffer = document + "<garbage";  // the host's buffer holds more than the document
    // The pointer leads to the longer buffer but the size is that of the document. Reading on into
    // the extra text would make it invalid XML and the thresholds would stay.
    halvex.HandleConfigUpdate(buffer.data(), static_cast<uint32_t>(document.size()));
    EXPECT_TRUE(sda->thresholds.empty());
    EXPECT_EQ(Saves(), 1u);

    // Put back because the first document cleared it; otherwise the cut document would have
    // nothing left to change.
    sda->SetThreshold(194, 0, 55, false);
    // Three characters less leaves "</Ki" at the end. The Storage element before it is complete,
    // but nothing is applied from a document that does not parse as a whole.
    halvex.HandleConfigUpdate(buffer.data(), static_cast<uint32_t>(document.size() - 3));  // cut inside "</Kivo>"
    halvex.HandleConfigUpdate(nullptr, 0);
    EXPECT_EQ(ThresholdIds(*sda), (std::vector<int32_t>{194}));
    EXPECT_EQ(Saves(), 1u);
}

TEST_F(HostDocuments, HostDriveListKeepsTheLastEntryOfANameAndOlderDrives) {
    Configure(Config(0, "<Storage ID=\"327680\">"
                        "<Drive Name=\"/mnt/kivo/d1\" Enabled=\"1\" />"
                        "<Drive Name=\"/mnt/kivo/d2\" Enabled=\"0\" />"
                        "<Drive Name=\"/mnt/kivo/d1\" Enabled=\"0\" />"
                        "<Drive Name=\"/mnt/kivo/d3\" />"                 // no Enabled
                        "<Drive Name=\"/mnt/kivo/d4\" Enabled=\"yes\" />"
                        "<Drive Enabled=\"1\" />"                         // no Name
                        "<Drive Name=\"/mnt/kivo/d5\" Enabled=\"2\" />"   // only 1 enables
                        "</Storage>"));
    std::vector<std::pair<std::string, bool>> drives;
    for (const HostDrive& drive : halvex.hostDrives) drives.emplace_back(drive.Name, drive.Enabled);
    // d1 appears twice and its second entry, disabled, wins. d3 and d4 have no numeric Enabled and
    // are left out, while d5 with the value 2 is kept as disabled. The entries come out ordered by
    // name.
    EXPECT_EQ(drives, (std::vector<std::pair<std::string, bool>>{
                          {"/mnt/kivo/d1", false}, {"/mnt/kivo/d2", false}, {"/mnt/kivo/d5", false}}));
    EXPECT_EQ(Saves(), 1u);

    // A later list is merged into the stored one: d2 changes to enabled, while d1 and d5 stay
    // although this document does not name them.
    Configure(Config(0, "<Storage ID=\"327680\"><Drive Name=\"/mnt/kivo/d2\" Enabled=\"1\" /></Storage>"));
    drives.clear();
    for (const HostDrive& drive : halvex.hostDrives) drives.emplace_back(drive.Name, drive.Enabled);
    EXPECT_EQ(drives, (std::vector<std::pair<std::string, bool>>{
                          {"/mnt/kivo/d1", false}, {"/mnt/kivo/d2", true}, {"/mnt/kivo/d5", false}}));
    EXPECT_EQ(Saves(), 2u) << "saved in every case";
}

TEST_F(HostDocuments, ServerModelGivesTheLayoutOnlyWhileItIsUnknown) {
    // A model that fits no layout leaves -1 in place and is no reason to save.
    Configure(Config(0, "<Servers><Server Model=\"ZV-XX-9Q\" /></Servers>"));  // matches no layout
    EXPECT_EQ(halvex.StorageRows, -1);
    EXPECT_EQ(Saves(), 0u);
    Configure(Config(0, "<Servers><Server /></Servers>"));
    EXPECT_EQ(Saves(), 0u);

    // The rule holds within one document too: the first server sets 2 rows of 4, so the layout is
    // known by the time RM-4U is reached, and there is one save.
    Configure(Config(0, "<Servers><Server Model=\"RM-2U\" /><Server Model=\"RM-4U\" /></Servers>"));
    EXPECT_EQ(halvex.StorageRows, 2);
    EXPECT_EQ(halvex.StorageCols, 4);
    EXPECT_EQ(Saves(), 1u);

    // The layout known (from the file or the model): a new model is not decoded.
    Configure(Config(0, "<Servers><Server Model=\"RM-4U\" /></Servers>"));
    EXPECT_EQ(halvex.StorageRows, 2);
    EXPECT_EQ(Saves(), 1u);
}

TEST_F(HostDocuments, SensorRefreshIsTakenAtMostOnceInFiveSeconds) {
    const std::string refresh = "<Kivo><Sensors ID=\"3604480\" Refresh=\"1\" /></Kivo>";
    // offset is counted in seconds from the real time and not from the step before, so the steps
    // can also move the clock backwards.
    struct Step {
        int64_t offset;
        std::string document;
        bool accepted;
    };
    // The steps build on each other, so their order matters. The request accepted at 0 makes 3 too
    // early and 5 just right. The time stored is then 5, so 9 is refused after 4 seconds and 10 is
    // accepted after 5. An element with Refresh 0 does not stop a later one with 1 in the same
    // document.
    const std::vector<Step> steps = {
        {0, "<Kivo><Sensors ID=\"3604480\" Refresh=\"0\" /></Kivo>", false},
        {0, "<Kivo><Sensors ID=\"3604480\" Refresh=\"-1\" /><Sensors ID=\"3604480\" /></Kivo>", false},
        {0, "<Kivo><Sensors ID=\"1\" Refresh=\"1\" /><Sensors Refresh=\"1\" /></Kivo>", false},  // not this module
        {0, "<Kivo><Sensors ID=\"3604480\" Refresh=\"0\" /><Sensors ID=\"3604480\" Refresh=\"1\" /></Kivo>", true},
        {3, refresh, false},     // 3 seconds after the accepted one
        {5, refresh, true},      // 5 seconds after
        {5 - 60, refresh, false},  // the wall clock went back
        {5 + 4, refresh, false},   // not more than 4 seconds past the stored time
        {5 + 5, refresh, true},
    };
    const int32_t start = static_cast<int32_t>(WallClockSeconds());
    for (const Step& step : steps) {
        SetWallClockOffset(step.offset);
        // No step here uses up the request, so the flag has to be cleared by hand or one accepted
        // step would make the following ones look accepted.
        halvex.sensorRefreshRequested = false;
        const int32_t before = halvex.lastSensorRefresh;
        Status(step.document);
        EXPECT_EQ(halvex.sensorRefreshRequested, step.accepted) << step.offset << " " << step.document;
        if (step.accepted) {
            // One second of tolerance, because the clock may tick between reading start and
            // handling the document.
            EXPECT_NEAR(halvex.lastSensorRefresh, start + step.offset, 1);
        } else {
            // A refused request must leave the stored time alone. If the step with the clock set
            // back stored its time, the next one at offset 9 would be accepted.
            EXPECT_EQ(halvex.lastSensorRefresh, before);
        }
    }
}

// Adds fake tools and two disks to the base fixture: /dev/sda, which gets no partition entry and
// so has nothing to prepare, and /dev/sdb, which is ready for preparation.
class HostStatusRequests : public HostDocuments {
protected:
    void SetUp() override {
        // The base part goes first, because it points halvex at the files in the temporary folder.
        // The fakes use the same folder.
        HostDocuments::SetUp();
        if (!FakeTools::Available()) GTEST_SKIP() << "fake tool not built";
        fakes.Install("zizavuduzo");
        fakes.Answer("zizavuduzo", {"-c", "startshort"}, "");
        fakes.Answer("zizavuduzo", {"-c", "startlong", "-d", "/dev/sda"}, "");
        fakes.Install("scripts/driveprep.sh");
        fakes.Answer("scripts/driveprep.sh", {"prep", "WX21D94HT2AC"}, "");
        Disk("/dev/sda", "WD-WX41A93K7Z10");
        auto sdb = Disk("/dev/sdb", "WX21D94HT2AC");
        // An entry with nothing but a serial stands for a disk without partition or mount point.
        // SetPartitionInfo works out from it that preparation is needed.
        PartitionEntry entry;
        entry.serial = "WX21D94HT2AC";
        sdb->SetPartitionInfo(entry);  // a blank disk: it may and needs to be prepared
        // The preparation test depends on this state; without it the request would be refused and
        // the script not run.
        ASSERT_EQ(sdb->PrepStatus, 1);
    }
    // Belongs to the derived class, so it is built after dir and destroyed before it, while the
    // folder still exists.
    FakeTools fakes{dir.path()};
};

TEST_F(HostStatusRequests, SelfTestsForAllDisksOrByName) {
    // A SelfTest attribute on the Storage element speaks for the whole list. Once it is present
    // the disk entries are passed over, even when its value is not a known test.
    Status("<Kivo><Storage ID=\"3604480\" SelfTest=\"5\"><Disk Name=\"/dev/sda\" SelfTest=\"1\" /></Storage></Kivo>");
    EXPECT_TRUE(fakes.Calls("zizavuduzo").empty()) << "5 asks for nothing, and the disks are not read";

    // 0 asks for the short test and 1 for the long one. The long test asked for /dev/sda in the
    // same document is not started.
    Status("<Kivo><Storage ID=\"3604480\" SelfTest=\"0\"><Disk Name=\"/dev/sda\" SelfTest=\"1\" /></Storage></Kivo>");
    // The request for every disk reads the tool's report after starting.
    EXPECT_EQ(fakes.Calls("zizavuduzo"), (FakeCalls{{"-c", "startshort"}, {"-c", "report"}}));

    // The element with the foreign ID is skipped. Of the disk entries just the first is valid,
    // since the others have an unknown test, a missing, empty or unknown name. An empty name
    // matters most, because the tool starts the test on all disks when it gets no device.
    Status("<Kivo><Storage ID=\"12\" SelfTest=\"0\" />"
           "<Storage ID=\"3604480\">"
           "<Disk Name=\"/dev/sda\" SelfTest=\"1\" />"
           "<Disk Name=\"/dev/sda\" SelfTest=\"5\" />"
           "<Disk Name=\"/dev/sda\" SelfTest=\"long\" />"
           "<Disk Name=\"\" SelfTest=\"1\" />"                   // must not become a request for every disk
           "<Disk SelfTest=\"0\" />"
           "<Disk Name=\"/dev/sda; rm -rf /\" SelfTest=\"1\" />"  // no such disk
           "</Storage></Kivo>");
    // The call list was not cleared, so the first two entries are from the document before. A test
    // on a named disk is not followed by a report.
    EXPECT_EQ(fakes.Calls("zizavuduzo"),
              (FakeCalls{{"-c", "startshort"}, {"-c", "report"}, {"-c", "startlong", "-d", "/dev/sda"}}));
    EXPECT_EQ(Saves(), 0u);
}

TEST_F(HostStatusRequests, StartedPreparationUpdatesPartitionsAndSaves) {
    // Three requests that start nothing: without a started preparation the script is not run and
    // nothing is saved.
    Status("<Kivo><Storage ID=\"3604480\">"
           "<Disk Name=\"/dev/sda\" StartPrep=\"1\" />"   // nothing to prepare
           "<Disk Name=\"/dev/sdq\" StartPrep=\"1\" />"   // no such disk
           "<Disk Name=\"/dev/sdb\" StartPrep=\"0\" />"
           "</Storage></Kivo>");
    EXPECT_TRUE(fakes.Calls("scripts/driveprep.sh").empty());
    EXPECT_EQ(Saves(), 0u);

    // The order is deliberate: the refused request comes last, so a result that kept just the
    // outcome of the last disk would lose the save.
    Status("<Kivo><Storage ID=\"3604480\">"
           "<Disk Name=\"/dev/sdb\" StartPrep=\"1\" />"
           "<Disk Name=\"/dev/sda\" StartPrep=\"1\" />"   // a later failure does not undo the started one
           "</Storage></Kivo>");
    // The script is given the serial number of the disk and not its device name.
    EXPECT_EQ(fakes.Calls("scripts/driveprep.sh"), (FakeCalls{{"prep", "WX21D94HT2AC"}}));
    EXPECT_EQ(Saves(), 1u);
}

}  // namespace
