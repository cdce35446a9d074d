// The storcli drive queries of a disk behind a storcli controller: drive
// details in the disk scan, the SMART page and the temperature, with the fake
// storcli in the working directory.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "core/halvex.h"
#include "raid/lsi_controller.h"
#include "storage/storcli_drive.h"
#include "storage/disk.h"
#include "storage/smart_config.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

// Two drives of one controller let the tests tell a message that is logged once per process from
// one that is logged once per drive.
const char kS3[] = "/c0/e252/s3";
const char kS5[] = "/c0/e252/s5";

// The drive details and the temperature both use show all, so one answer serves both and the
// recorded calls cannot tell them apart. Only the SMART page has a command of its own.
FakeArgs ShowAll(const std::string& drive) { return {drive, "show", "all", "J"}; }
FakeArgs ShowSmart(const std::string& drive) { return {drive, "show", "smart", "J"}; }

// A test sets the answer for a drive, makes a record with Record, calls one of the Read methods
// and then checks the record's fields and the log. The scan tests let CollectRaidDisks make the
// records instead.
class StorcliDrive : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FakeTools::Available()) GTEST_SKIP() << "fake tool not built";
        // The failure flags and the SMART rules belong to the process, not to a disk. They are
        // reset before a test and again in TearDown, so that nothing passes to or from other tests
        // in the same program.
        ResetStorcliDriveFailureFlags();
        CSmartConfig::Clear();
        fakes.Install("storcli");
    }
    void TearDown() override {
        ResetStorcliDriveFailureFlags();
        CSmartConfig::Clear();
    }

    // A record as the disk scan makes it for a port of controller /c0.
    static std::shared_ptr<CDisk> Record(const std::string& path) {
        auto disk = std::make_shared<CDisk>();
        disk->source = kSourcePortMap;
        disk->Name = path;
        disk->OtherName = path;
        disk->ControllerName = "/c0";
        disk->kind = kKindStorcli;
        return disk;
    }

    // Compares whole lines at one level, so a blank at the end of a message has to be in text as
    // well.
    int CountLogs(const std::string& text, int level) const {
        int count = 0;
        for (const std::string& log : host.Logs(level)) count += log == text;
        return count;
    }

    // Parses the rules and hands them to CSmartConfig. The document and its elements are gone on
    // return, so the rules must not point into them. A failed ASSERT leaves only this function:
    // the test is marked as failed but goes on without rules.
    static void LoadRules(const char* xml) {
        TiXmlDocument document;
        document.Parse(xml);
        ASSERT_FALSE(document.Error()) << document.ErrorDesc();
        CSmartConfig::Load(document.RootElement());
    }

    TempDir temp;
    HostCapture host;
    FakeTools fakes{temp.path()};
};

}  // namespace

// Goes through the scan instead of calling the reader directly. The port map entry 3 becomes a
// record with port 3 and the drive's path, and a single show all then fills in the unit, state,
// size and identity.
TEST_F(StorcliDrive, ScanTakesTheDriveDetails) {
    fakes.AnswerFile("storcli", ShowAll(kS3), "storcli/drive-onln/c0_e252_s3_show_all_J.json");
    CHalvex halvex;
    halvex.toolMask = 0x10;
    auto controller = MakeLsiController("/c0");
    controller->portMap.emplace(3, kS3);
    halvex.controllers.push_back(controller);
    host.Clear();

    std::vector<std::shared_ptr<CDisk>> scanList;
    halvex.CollectRaidDisks(scanList);
    ASSERT_EQ(scanList.size(), 1u);
    const CDisk& disk = *scanList[0];
    EXPECT_EQ(disk.Name, kS3);
    EXPECT_EQ(disk.port, 3);
    EXPECT_EQ(disk.UnitName, "/c0/v1");
    EXPECT_EQ(disk.Capacity, 1817);
    EXPECT_EQ(disk.did, 35);
    EXPECT_EQ(disk.Status, "Onln");
    EXPECT_FALSE(disk.Hotspare);
    EXPECT_EQ(disk.SerialNumber, "WMC6N0R4KX2A");
    EXPECT_EQ(disk.Model, "HGST HUS722T2TALA604");
    EXPECT_EQ(disk.FirmwareVersion, "RAGNW9G0");
    // The speed is taken from a decimal number in the text. A text without a decimal point leaves
    // -1.0, as the next test shows.
    EXPECT_DOUBLE_EQ(disk.LinkSpeed, 6.0);
    EXPECT_EQ(disk.SmartAvailable, 1);
    // The streamed value is evaluated only when the expectation fails, so element 0 is never read
    // from an empty list.
    EXPECT_TRUE(host.Logs().empty()) << host.Logs()[0];
    EXPECT_EQ(fakes.Calls("storcli"), (FakeCalls{ShowAll(kS3)}));
}

// Reads the same drive twice and expects the warning twice, in contrast to the messages for failed
// commands, which appear once. All the errors of the drive are joined in a single line after its
// path.
TEST_F(StorcliDrive, HotSpareWithErrorsIsWarnedAtEveryCall) {
    fakes.AnswerFile("storcli", ShowAll(kS5), "storcli/drive-errors-hotspare/c0_e252_s5_show_all_J.json");
    auto disk = Record(kS5);
    disk->UnitName = "/c0/v0";
    for (int call = 0; call < 2; ++call) EXPECT_EQ(disk->ReadStorcliDriveInfo(), 0);

    EXPECT_EQ(disk->UnitName, "/c0/v0") << "a text DG leaves the unit";
    // DHS is storcli's state for a dedicated hot spare. The record starts without the role, so
    // this state is what sets Hotspare.
    EXPECT_EQ(disk->Status, "DHS");
    EXPECT_TRUE(disk->Hotspare);
    EXPECT_EQ(disk->Capacity, 931);
    EXPECT_EQ(disk->did, 12);
    EXPECT_EQ(disk->SerialNumber, "WD-WCAW3A1B2C3D");
    EXPECT_DOUBLE_EQ(disk->LinkSpeed, -1.0) << "12Gb/s has no decimal number";
    EXPECT_EQ(disk->SmartAvailable, 1);
    // The message ends in a blank.
    EXPECT_EQ(CountLogs("/c0/e252/s5 Media Error Other Error predictive failure S.M.A.R.T Error ", kLogWarning), 2);
    EXPECT_EQ(host.Logs().size(), 2u);
}

// The document holds several elements and rows for the drive. They are applied in order to the
// same record, so a later value overwrites an earlier one, and a value that cannot be used leaves
// what is there.
TEST_F(StorcliDrive, LaterElementsAndRowsWin) {
    fakes.AnswerFile("storcli", ShowAll(kS3), "storcli/drive-two-elements/c0_e252_s3_show_all_J.json");
    auto disk = Record(kS3);
    disk->Hotspare = true;  // UGood never clears it
    EXPECT_EQ(disk->ReadStorcliDriveInfo(), 0);

    EXPECT_EQ(disk->UnitName, "/c0/v2");
    EXPECT_EQ(disk->did, 37);
    EXPECT_EQ(disk->Status, "UGood");
    EXPECT_TRUE(disk->Hotspare);
    // "1.5 tb" gives 1500, so the unit is recognised in lower case and a terabyte counts as 1000.
    EXPECT_EQ(disk->Capacity, 1500) << "500 MB and N/A leave the 1.5 tb of the row between them";
    EXPECT_EQ(disk->SerialNumber, "WMC6N0R9ZZ1B");
    // The text is stored with the blanks around it, so code that compares models cannot expect a
    // trimmed name.
    EXPECT_EQ(disk->Model, " HGST HUS722T2TALA604 ");
    EXPECT_EQ(disk->FirmwareVersion, "RAGNW9G0 ");
    EXPECT_DOUBLE_EQ(disk->LinkSpeed, 12.0);
    EXPECT_EQ(disk->SmartAvailable, -1) << "no alert key";
    EXPECT_TRUE(host.Logs().empty());
}

// The result is 0 for a good reading and for all of these documents, so it does not tell whether
// anything was read. Fields set before and fields at their defaults both stay. Values of wrong
// types pass silently, while a document without usable controllers is logged.
TEST_F(StorcliDrive, UnusableDocumentsLeaveTheRecord) {
    struct Case {
        const char* fixture;
        bool noControllers;
    } cases[] = {
        {"storcli/drive-wrong-types/c0_e252_s3_show_all_J.json", false},
        {"storcli/drive-no-controllers/c0_e252_s3_show_all_J.json", true},
        {"storcli/drive-truncated/c0_e252_s3_show_all_J.json", true},
        {"storcli/drive-binary/c0_e252_s3_show_all_J.json", true},
    };
    for (const Case& c : cases) {
        fakes.AnswerFile("storcli", ShowAll(kS3), c.fixture);
        host.Clear();
        auto disk = Record(kS3);
        disk->UnitName = "/c0/v0";
        disk->Status = "Onln";
        disk->SerialNumber = "S";
        disk->Model = "M";
        EXPECT_EQ(disk->ReadStorcliDriveInfo(), 0) << c.fixture;
        EXPECT_EQ(disk->UnitName, "/c0/v0") << c.fixture;
        EXPECT_EQ(disk->Status, "Onln") << c.fixture;
        EXPECT_EQ(disk->SerialNumber, "S") << c.fixture;
        EXPECT_EQ(disk->Model, "M") << c.fixture;
        EXPECT_EQ(disk->Capacity, -1) << c.fixture;
        EXPECT_EQ(disk->did, -1) << c.fixture;
        EXPECT_DOUBLE_EQ(disk->LinkSpeed, -1.0) << c.fixture;
        EXPECT_EQ(disk->SmartAvailable, -1) << c.fixture;
        EXPECT_FALSE(disk->Hotspare) << c.fixture;
        EXPECT_EQ(host.Logs(), c.noControllers ? std::vector<std::string>{"No controllers found"}
                                               : std::vector<std::string>{})
            << c.fixture;
        // The comparison above covers all levels; this one adds that the line is logged as
        // information, not as an error.
        if (c.noControllers) EXPECT_EQ(CountLogs("No controllers found", kLogInfo), 1);

        // The temperature is taken from the same show all answer, and an unusable document must
        // not create an attribute.
        disk->ReadStorcliTemperature();
        EXPECT_TRUE(disk->attributes.empty()) << c.fixture;
    }
}

// Drive details, SMART page and temperature have one flag each, and a flag covers all drives. The
// first drive to fail is therefore the only one named in the log, so a missing line for a drive
// does not mean that its query worked.
TEST_F(StorcliDrive, FailuresAreLoggedOnceEachWhileRecordsAreKept) {
    fakes.Answer("storcli", ShowAll(kS3), "Controller 0 not found\n", 1);
    fakes.Answer("storcli", ShowAll(kS5), "", 255);
    fakes.Answer("storcli", ShowSmart(kS3), "", 2);
    fakes.Answer("storcli", ShowSmart(kS5), "", 2);
    CHalvex halvex;
    halvex.toolMask = 0x10;
    auto controller = MakeLsiController("/c0");
    controller->portMap.emplace(3, kS3);
    // The port map is ordered by slot, so slot 3 is asked before slot 5 and its failure is the one
    // logged.
    controller->portMap.emplace(5, kS5);
    halvex.controllers.push_back(controller);
    host.Clear();

    // Two scans of two drives make four failures but one line. The records of both drives still
    // appear, with an empty unit and status.
    for (int scan = 0; scan < 2; ++scan) {
        std::vector<std::shared_ptr<CDisk>> scanList;
        halvex.CollectRaidDisks(scanList);
        ASSERT_EQ(scanList.size(), 2u) << "a failed reading keeps the record";
        EXPECT_EQ(scanList[0]->Name, kS3);
        EXPECT_EQ(scanList[0]->UnitName, "");
        EXPECT_EQ(scanList[0]->Status, "");
    }
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{"/c0/e252/s3 show all J command execution failed"}));
    EXPECT_EQ(CountLogs("/c0/e252/s3 show all J command execution failed", kLogError), 1);

    // The SMART page and the temperature have flags of their own.
    host.Clear();
    // s5 goes first this time, so the lines name s5 although the scans named s3. Its show all has
    // already failed silently during the scans; the line appears now because the temperature uses
    // another flag than the drive details.
    for (const char* path : {kS5, kS3}) {
        auto disk = Record(path);
        EXPECT_FALSE(disk->ReadStorcliSmartData());
        disk->ReadStorcliTemperature();
        EXPECT_TRUE(disk->attributes.empty());
    }
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{"/c0/e252/s5 show smart J command execution failed",
                                                      "/c0/e252/s5 show all J command execution failed"}));
    EXPECT_EQ(CountLogs("/c0/e252/s5 show smart J command execution failed", kLogInfo), 1);
    EXPECT_EQ(CountLogs("/c0/e252/s5 show all J command execution failed", kLogError), 1);

    // A missing tool is a failure too, and the flags stay set.
    fakes.Remove("storcli");
    host.Clear();
    auto disk = Record(kS3);
    EXPECT_EQ(disk->ReadStorcliDriveInfo(), 0);
    EXPECT_FALSE(disk->ReadStorcliSmartData());
    disk->ReadStorcliTemperature();
    EXPECT_TRUE(host.Logs().empty());
}

// One missing tool gives three lines, one for each flag. The first and the last are equal, because
// the drive details and the temperature run the same command.
TEST_F(StorcliDrive, MissingToolLogsTheFirstFailure) {
    fakes.Remove("storcli");
    auto disk = Record(kS3);
    EXPECT_EQ(disk->ReadStorcliDriveInfo(), 0);
    EXPECT_FALSE(disk->ReadStorcliSmartData());
    disk->ReadStorcliTemperature();
    EXPECT_EQ(host.Logs(), (std::vector<std::string>{"/c0/e252/s3 show all J command execution failed",
                                                      "/c0/e252/s3 show smart J command execution failed",
                                                      "/c0/e252/s3 show all J command execution failed"}));
}

TEST_F(StorcliDrive, SmartPageGivesTheAttributes) {
    // A raw-field rule on attribute 187 reads bits 32..39 of the raw value,
    // which the page's FF FF FF FF fills by sign extension; a threshold rule
    // on attribute 5.
    LoadRules(R"(<SmartConfig>
  <Disk Model="hus722" Attribute="187" RawOffset="32" Size="8" Threshold="0" Min="0" Max="0"/>
  <Disk Model="hus722" Attribute="5" RawOffset="0" Size="0" Threshold="36" Min="0" Max="0"/>
</SmartConfig>)");
    fakes.AnswerFile("storcli", ShowSmart(kS3), "storcli/drive-smart-page/c0_e252_s3_show_smart_J.json");
    auto disk = Record(kS3);
    // The rules apply by model: "hus722" is found inside this name and in other letter case. The
    // model has to be set before the page is read, or the rules would not match.
    disk->Model = "HGST HUS722T2TALA604";
    ASSERT_TRUE(disk->ReadStorcliSmartData());

    // The attributes are kept in order of their id, so the list can be compared as it is. An entry
    // with id 0 is kept like the others.
    std::vector<int32_t> ids;
    for (const auto& [id, attribute] : disk->attributes) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 3, 4, 5, 9, 187, 190, 194, 197}));
    // The flag is a signed 16-bit number, so 0x8032 appears as 32818 - 65536 = -32718. For
    // attribute 187 the raw-field rule supplies the current value: eight set bits give 255.
    // Attribute 5 keeps its current value of 100 and gets only the threshold of 36 from its rule.
    struct Expected {
        int32_t id;
        int16_t flag;
        int32_t current;
        int32_t threshold;
        uint32_t raw;
    } expected[] = {
        {1, 15, 117, 0, 92948714u},     {5, 51, 100, 36, 0u},         {9, 50, 91, 0, 7502u},
        {187, -32718, 255, 0, 0xFFFFFFFFu}, {190, 34, 70, 0, 505282590u}, {194, 34, 30, 0, 30u},
    };
    for (const Expected& e : expected) {
        const SmartAttribute& attribute = disk->attributes.at(e.id);
        EXPECT_EQ(attribute.Flag, e.flag) << e.id;
        EXPECT_EQ(attribute.CurrentValue, e.current) << e.id;
        EXPECT_EQ(attribute.WorstValue, 0) << e.id;
        EXPECT_EQ(attribute.ThresholdValue, e.threshold) << e.id;
        EXPECT_EQ(attribute.RawValue, e.raw) << e.id;
        // A first reading has nothing to be compared with and does not count as a change.
        EXPECT_FALSE(attribute.changed) << e.id;
    }
    EXPECT_TRUE(host.Logs().empty());

    // The same page again changes nothing.
    ASSERT_TRUE(disk->ReadStorcliSmartData());
    for (const auto& [id, attribute] : disk->attributes) EXPECT_FALSE(attribute.changed) << id;
}

// ReadStorcliSmartData returns false for all of these and leaves the attributes empty. A page that
// is short, empty or absent from a readable document is not logged. A document that cannot be read
// is, with a longer text than the one for the drive details.
TEST_F(StorcliDrive, SmartPagesThatGiveNothing) {
    struct Case {
        const char* fixture;
        const char* log;
    } cases[] = {
        {"storcli/drive-smart-short/c0_e252_s3_show_smart_J.json", nullptr},
        {"storcli/drive-smart-empty/c0_e252_s3_show_smart_J.json", nullptr},
        {"storcli/drive-onln/c0_e252_s3_show_all_J.json", nullptr},  // no page key
        {"storcli/drive-truncated/c0_e252_s3_show_all_J.json", "No controllers found when executing show smart J command"},
        {"storcli/drive-binary/c0_e252_s3_show_all_J.json", "No controllers found when executing show smart J command"},
    };
    for (const Case& c : cases) {
        fakes.AnswerFile("storcli", ShowSmart(kS3), c.fixture);
        host.Clear();
        auto disk = Record(kS3);
        EXPECT_FALSE(disk->ReadStorcliSmartData()) << c.fixture;
        EXPECT_TRUE(disk->attributes.empty()) << c.fixture;
        EXPECT_EQ(host.Logs(), c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{}) << c.fixture;
    }
}

// The temperature fills only CurrentValue of attribute 194; flag, threshold and raw value stay 0.
// The readings 30, 30 and 33 give changed as false, false and true, so the flag tells of a
// difference from the reading before.
TEST_F(StorcliDrive, TemperatureBecomesAttribute194) {
    const std::string at30 = ReadFile(TestDataPath("storcli/drive-onln/c0_e252_s3_show_all_J.json"));
    const std::string at33 = ReadFile(TestDataPath("storcli/drive-two-elements/c0_e252_s3_show_all_J.json"));
    // The three steps are handed out one per call, so each temperature reading must run show all
    // once. Caching the document would break the third check.
    fakes.AnswerSequence("storcli", ShowAll(kS3), {FakeStep(at30), FakeStep(at30), FakeStep(at33)});
    auto disk = Record(kS3);

    disk->ReadStorcliTemperature();
    ASSERT_EQ(disk->attributes.count(194), 1u);
    const SmartAttribute& temperature = disk->attributes.at(194);
    EXPECT_EQ(temperature.CurrentValue, 30);
    EXPECT_EQ(temperature.Flag, 0);
    EXPECT_EQ(temperature.ThresholdValue, 0);
    EXPECT_EQ(temperature.RawValue, 0u);
    EXPECT_FALSE(temperature.changed);
    EXPECT_EQ(disk->attributes.size(), 1u);

    disk->ReadStorcliTemperature();
    EXPECT_FALSE(disk->attributes.at(194).changed);
    disk->ReadStorcliTemperature();
    EXPECT_EQ(disk->attributes.at(194).CurrentValue, 33);
    EXPECT_TRUE(disk->attributes.at(194).changed);
    EXPECT_TRUE(host.Logs().empty());

    // "N/A" is no temperature.
    fakes.AnswerFile("storcli", ShowAll(kS5), "storcli/drive-errors-hotspare/c0_e252_s5_show_all_J.json");
    auto spare = Record(kS5);
    spare->ReadStorcliTemperature();
    EXPECT_TRUE(spare->attributes.empty());
    EXPECT_TRUE(host.Logs(kLogWarning).empty()) << "the temperature query gives no drive warning";
}

// ReadSmartAttributes has three sources and goes on to the next only when the one before gave
// nothing: smartctl on the device, then the SMART page of storcli, and last the temperature alone.
TEST_F(StorcliDrive, SmartctlFailureFallsBackToStorcli) {
    fakes.Install("smartctl");
    fakes.Answer("smartctl", {"-A", "/dev/sdc"}, "Smartctl open device: /dev/sdc failed\n", 2);
    fakes.AnswerFile("storcli", ShowSmart(kS3), "storcli/drive-smart-short/c0_e252_s3_show_smart_J.json");
    fakes.AnswerFile("storcli", ShowAll(kS3), "storcli/drive-onln/c0_e252_s3_show_all_J.json");
    auto disk = Record(kS3);
    // The device name is what smartctl is asked about; the storcli queries use the drive's path.
    disk->deviceName = "/dev/sdc";
    disk->ReadSmartAttributes();
    ASSERT_EQ(disk->attributes.size(), 1u) << "the page does not decode: the temperature is asked";
    EXPECT_EQ(disk->attributes.at(194).CurrentValue, 30);
    EXPECT_EQ(fakes.Calls("storcli"), (FakeCalls{ShowSmart(kS3), ShowAll(kS3)}));

    // With a page that decodes, the temperature is not asked.
    fakes.AnswerFile("storcli", ShowSmart(kS3), "storcli/drive-smart-page/c0_e252_s3_show_smart_J.json");
    fakes.ClearCalls("storcli");
    disk->ReadSmartAttributes();
    EXPECT_EQ(fakes.Calls("storcli"), (FakeCalls{ShowSmart(kS3)}));
    // Attribute 194 is still there from the first call. It is also one of the page's ten ids, so
    // the page updates it and the total is 10, not 11.
    EXPECT_EQ(disk->attributes.size(), 10u);
}
