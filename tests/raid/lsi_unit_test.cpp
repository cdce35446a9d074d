// storcli virtual drives: the refresh over the fake storcli and the status
// text.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "raid/lsi_unit.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

// The unit's path is part of the text, so it also tells which unit's failure was the one that got
// logged.
const char kFailed[] = "/c0/v1 show all J command execution failed";

class LsiUnitRefresh : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FakeTools::Available()) GTEST_SKIP() << "fake tool not built";
        // The record of messages already logged is shared by all units and outlives a test, so
        // without this an earlier test could swallow the message that a later one counts.
        CLsiUnit::ForgetOneTimeMessages();
        fakes.Install("storcli");
        unit->ControllerName = "/c0";
        unit->VdNumber = "1";
        unit->SerialNumber = "/c0/v1";
    }

    // Counts only logs equal to the whole text; a message that merely contains it does not add to
    // the count.
    int Count(const std::string& text, int level) const {
        int count = 0;
        for (const std::string& log : host.Logs(level)) count += log == text;
        return count;
    }

    // The order of these members matters: the fake tools are built from the path of the temporary
    // directory, which must exist first and is destroyed after them.
    TempDir temp;
    HostCapture host;
    FakeTools fakes{temp.path()};
    std::shared_ptr<CLsiUnit> unit = MakeLsiUnit("/c0/v1");
};

TEST_F(LsiUnitRefresh, ReadsStateTypeSizeAndOperation) {
    fakes.AnswerFile("storcli", {"/c0/v1", "show", "all", "J"}, "storcli/degraded-rebuild/c0_v1_show_all_J.json");
    // Starts above 0 so that the 0 checked below proves that a successful refresh resets it.
    unit->missCount = 3;
    EXPECT_EQ(unit->Refresh(), 0);
    EXPECT_EQ(unit->State, "Dgrd");
    EXPECT_EQ(unit->Type, "RAID5");
    EXPECT_EQ(unit->Size, 1817);
    EXPECT_EQ(unit->Status, "Rebuild ");
    EXPECT_EQ(unit->Percent, 15);
    EXPECT_EQ(unit->missCount, 0);
    EXPECT_EQ(unit->SerialNumber, "/c0/v1");
    EXPECT_TRUE(host.Logs(kLogError).empty());

    std::string text;
    EXPECT_TRUE(unit->GetStatusText(text));
    // The operation keeps its trailing blank from the tool's output, which is why two blanks stand
    // before the bracket.
    EXPECT_EQ(text, "Dgrd,Rebuild  (15% Complete)");
}

// A failed run still returns 0 and leaves everything as it was, the miss count included: it stays
// at 2, neither raised nor cleared. One message covers all later failures, also those of another
// unit and of a missing tool.
TEST_F(LsiUnitRefresh, FailedRunIsLoggedOnceForAllUnitsAndKeepsTheValues) {
    fakes.AnswerFile("storcli", {"/c0/v1", "show", "all", "J"}, "storcli/degraded-rebuild/c0_v1_show_all_J.json");
    ASSERT_EQ(unit->Refresh(), 0);
    unit->missCount = 2;

    // The tool now fails, then disappears.
    fakes.AnswerFile("storcli", {"/c0/v1", "show", "all", "J"}, "storcli/degraded-rebuild/c0_v1_show_all_J.json", 1);
    // The fake prints the same valid document but exits with 1, so the exit code alone makes the
    // run a failure.
    EXPECT_EQ(unit->Refresh(), 0);
    EXPECT_EQ(Count(kFailed, kLogError), 1);
    auto other = MakeLsiUnit("/c0/v0");
    other->VdNumber = "0";
    EXPECT_EQ(other->Refresh(), 0) << "no answer for /c0/v0: the fake exits with 1";
    fakes.Remove("storcli");
    EXPECT_EQ(unit->Refresh(), 0);
    EXPECT_EQ(host.Logs(kLogError), std::vector<std::string>{kFailed});

    EXPECT_EQ(unit->State, "Dgrd");
    EXPECT_EQ(unit->Type, "RAID5");
    EXPECT_EQ(unit->Size, 1817);
    EXPECT_EQ(unit->Status, "Rebuild ");
    EXPECT_EQ(unit->Percent, 15);
    EXPECT_EQ(unit->missCount, 2);
}

// The outputs are half a document, binary data, nothing at all, an array as the root and a
// "Controllers" that is no array. Unlike a failed run, each of them is logged, at the information
// level.
TEST_F(LsiUnitRefresh, UnreadableOutputIsLoggedEveryTimeAndChangesNothing) {
    fakes.AnswerFile("storcli", {"/c0/v1", "show", "all", "J"}, "storcli/degraded-rebuild/c0_v1_show_all_J.json");
    ASSERT_EQ(unit->Refresh(), 0);
    unit->missCount = 1;
    const std::string whole = ReadFile(TestDataPath("storcli/degraded-rebuild/c0_v1_show_all_J.json"));
    const std::vector<std::string> outputs = {whole.substr(0, whole.size() / 2),
                                              ReadFile(TestDataPath("storcli/binary/show_J.json")),
                                              "", "[{\"Controllers\":[]}]", "{\"Controllers\":{}}"};
    for (const std::string& output : outputs) {
        fakes.Answer("storcli", {"/c0/v1", "show", "all", "J"}, output);
        EXPECT_EQ(unit->Refresh(), 0);
    }
    EXPECT_EQ(Count("No controllers found", kLogInfo), static_cast<int>(outputs.size()));
    EXPECT_EQ(unit->State, "Dgrd");
    EXPECT_EQ(unit->Size, 1817);
    EXPECT_EQ(unit->Percent, 15);
    // Unreadable output does not count as a sign of life, so the miss count is not cleared.
    EXPECT_EQ(unit->missCount, 1);
}

TEST_F(LsiUnitRefresh, ReadableDocumentWithoutTheUnitOnlyClearsTheMissCount) {
    fakes.AnswerFile("storcli", {"/c0/v1", "show", "all", "J"}, "storcli/degraded-rebuild/c0_v1_show_all_J.json");
    ASSERT_EQ(unit->Refresh(), 0);
    // The virtual drive is gone: storcli still prints a document.
    unit->missCount = 4;
    fakes.AnswerFile("storcli", {"/c0/v1", "show", "all", "J"}, "storcli/degraded-rebuild/c0_v0_show_all_J.json");
    EXPECT_EQ(unit->Refresh(), 0);
    // Any document that can be read clears the miss count, even when it describes only another
    // drive; the values then stay those of the last refresh that found the unit.
    EXPECT_EQ(unit->missCount, 0);
    EXPECT_EQ(unit->State, "Dgrd");
    EXPECT_EQ(unit->Size, 1817);
    EXPECT_EQ(unit->Status, "Rebuild ");
    EXPECT_EQ(unit->Percent, 15);

    // A later entry overwrites an earlier one; an unreadable size and a text
    // with no operation in it leave their fields.
    fakes.Answer("storcli", {"/c0/v1", "show", "all", "J"},
                 R"({"Controllers":[{"Response Data":{"/c0/v1":[{"State":"OfLn","Size":"2.0 TB"},
                 {"State":"Optl","Size":"500 MB"}],"VD1 Properties":{"Active Operations":"--"}}}]})");
    EXPECT_EQ(unit->Refresh(), 0);
    EXPECT_EQ(unit->State, "Optl");
    // 2.0 TB from the first entry becomes 2000. The 500 MB of the second is not understood, so the
    // size comes from one entry and the state from the other.
    EXPECT_EQ(unit->Size, 2000);
    EXPECT_EQ(unit->Status, "Rebuild ");
    EXPECT_EQ(unit->Percent, 15);
}

// The text is the state, then a comma and the operation unless that is "None", then the progress
// if it lies between 0 and 100. The result is true for any state here other than the "Optl" ones,
// including an empty state; "Optl(1)" shows that the state need not match as a whole.
TEST(LsiUnitStatusText, StateOperationAndProgress) {
    struct Case {
        const char* state;
        const char* status;
        int32_t percent;
        const char* text;
        bool alarmed;
    } cases[] = {
        {"Optl", "None", -1, "Optl", false},
        {"Dgrd", "Rebuild ", 15, "Dgrd,Rebuild  (15% Complete)", true},
        {"Optl", "", -1, "Optl,", false},  // no operation read yet
        {"Optl", "Check Consistency ", 100, "Optl,Check Consistency  (100% Complete)", false},
        {"Optl", "Check Consistency ", 101, "Optl,Check Consistency ", false},
        {"Optl", "None", 0, "Optl (0% Complete)", false},
        {"OfLn", "None", -1, "OfLn", true},
        {"", "None", -1, "", true},
        {"Optl(1)", "None", -1, "Optl(1)", false},
        {"Pdgd", "None", -5, "Pdgd", true},
    };
    for (const Case& c : cases) {
        CLsiUnit unit("/c0/v1");
        unit.State = c.state;
        unit.Status = c.status;
        unit.Percent = c.percent;
        // Starts with other content to show that the text is replaced and not appended to.
        std::string text = "old text";
        EXPECT_EQ(unit.GetStatusText(text), c.alarmed) << c.text;
        EXPECT_EQ(text, c.text);
    }
}

TEST(LsiUnitStatusText, UnitElementOfTheStatusDocumentCarriesTheText) {
    auto unit = MakeLsiUnit("/c0/v1");
    // Percent is left at its initial value, which must lie outside 0 to 100, or the message would
    // carry a progress as well.
    unit->State = "Dgrd";
    unit->Status = "None";
    auto element = unit->MakeAlarmElement(true);
    ASSERT_TRUE(element);
    ASSERT_TRUE(element->Attribute("Message"));
    EXPECT_STREQ(element->Attribute("Message"), "Dgrd");
    ASSERT_TRUE(element->Attribute("Alarm"));
    EXPECT_STREQ(element->Attribute("Alarm"), "1");
}

}  // namespace
