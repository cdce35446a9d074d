/*
 * Checks the exact form of what the module hands to its host: log texts, the announcement, buffer
 * releases, the watchdog event and whole XML documents. Each host test creates a HostCapture
 * before the call it examines and then inspects what was caught. Messages() shows the raw text
 * with its code and class, while Logs() gives the log text with the markup undone, so comparing
 * both covers escaping in the two directions. SetResult() chooses what the host answers to later
 * sends. The integer parser at the end needs no host.
 */
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "plugin/host_channel.h"
#include "plugin/xml_util.h"
#include "tests/support/test_util.h"

namespace {

TEST(HostChannel, LogMessageIsOneLogMsgElementWithItsLevel) {
    HostCapture host;
    HostLog(kLogInfo, "Stopping the watchdog timer");
    auto messages = host.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].code, 64u);
    EXPECT_EQ(messages[0].msgClass, 16777232u);
    EXPECT_EQ(messages[0].sender, kModuleId);
    EXPECT_EQ(messages[0].argument, 0u);
    EXPECT_EQ(messages[0].text, "<?xml ?><log_msg level=\"25\">Stopping the watchdog timer</log_msg>");
    // The length counts the characters of the text without a terminating zero.
    EXPECT_EQ(messages[0].length, messages[0].text.size());
}

TEST(HostChannel, TraceLevelSendsNothing) {
    HostCapture host;
    HostLog(kLogTrace, "dropped %d", 1);
    EXPECT_TRUE(host.Messages().empty());
}

// The cut applies to the formatted text and not to the finished element, so the closing tag
// survives even for an overlong message.
TEST(HostChannel, LongTextIsCutAt509Characters) {
    HostCapture host;
    std::string text(600, 'x');
    HostLog(kLogInfo, "%s", text.c_str());
    auto logs = host.Logs(kLogInfo);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0], std::string(509, 'x'));
}

TEST(HostChannel, MarkupAndLineFeedsAreEscaped) {
    HostCapture host;
    HostLog(kLogWarning, "%s", "a<b & c\n");
    auto messages = host.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "<?xml ?><log_msg level=\"50\">a&lt;b &amp; c&#x0A;</log_msg>");
    EXPECT_EQ(host.Logs()[0], "a<b & c\n");
}

// TinyXML condenses runs of blanks by default when it parses, so the text read back is compared as
// well as the raw one.
TEST(HostChannel, BlanksArriveAsTheyWere) {
    HostCapture host;
    HostLog(kLogInfo, "%s", "  a   b ");
    EXPECT_EQ(host.Messages()[0].text, "<?xml ?><log_msg level=\"25\">  a   b </log_msg>");
    EXPECT_EQ(host.Logs()[0], "  a   b ");
}

// The formatted text must not go through a second round of formatting, where %s and %n would ask
// for arguments that do not exist.
TEST(HostChannel, PercentSignsInArgumentsArriveUnchanged) {
    HostCapture host;
    HostLog(kLogError, "%s", "100% %s %n");
    EXPECT_EQ(host.Logs(kLogError)[0], "100% %s %n");
}

TEST(HostChannel, AnnouncementIsExact) {
    HostCapture host;
    AnnounceModule();
    auto documents = host.Documents(kCodeConfig);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0], "<?xml ?><Kivo Delta=\"0\"><Modules><Module Name=\"ZevuzoZE\" ID=\"3604480\" Version=\"" +
                                ModuleVersionText() + "\" /></Modules></Kivo>");
    EXPECT_EQ(host.Messages()[0].msgClass, 16777232u);
}

TEST(HostChannel, VersionTextHasFourNumbers) {
    std::string version = ModuleVersionText();
    int a, b, c, d;
    char rest;
    // The trailing %c is there to catch leftovers: a fifth number or a suffix would make the
    // result 5, a missing number less than 4.
    EXPECT_EQ(std::sscanf(version.c_str(), "%d.%d.%d.%d%c", &a, &b, &c, &d, &rest), 4) << version;
}

TEST(HostChannel, BufferReleaseCarriesThePointer) {
    HostCapture host;
    char buffer[4] = "abc";
    ReleaseHostBuffer(buffer);
    auto messages = host.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].code, 512u);
    EXPECT_EQ(messages[0].msgClass, 0u);
    // Compares the address and not the characters, since the host needs the very pointer it handed
    // out; the length therefore stays 0.
    EXPECT_EQ(messages[0].payload, buffer);
    EXPECT_EQ(messages[0].length, 0u);
}

TEST(HostChannel, FailedReleaseAndWatchdogEventGoToStandardError) {
    HostCapture host;
    // The first argument is the return value and the second the error code. A release is reported
    // for an error code even when the return value is 0.
    host.SetResult(0, 7);
    char buffer[1] = {0};
    testing::internal::CaptureStderr();
    ReleaseHostBuffer(buffer);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "decref failed 7");

    host.SetResult(3, 0);
    testing::internal::CaptureStderr();
    SendWatchdogEvent();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Halvex: watch dog event ret 3 error 0");

    host.SetResult(0, 0);
    testing::internal::CaptureStderr();
    SendWatchdogEvent();
    HostLog(kLogInfo, "fine");  // other senders ignore the result
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    auto messages = host.Messages();
    // The capture keeps everything since the start of the test: the release, two watchdog events
    // and the log. Index 1 is therefore the first event.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[1].code, 32u);
    EXPECT_EQ(messages[1].msgClass, 16777216u);
    EXPECT_EQ(messages[1].payload, nullptr);
    EXPECT_EQ(messages[1].length, 0u);
}

TEST(HostChannel, DocumentsArePrintedCompactly) {
    HostCapture host;
    TiXmlDocument document;
    AddDeclaration(document);
    TiXmlElement* root = AddElement(document, "Kivo");
    root->SetAttribute("Delta", 0);
    TiXmlElement* child = AddElement(*root, "Storage");
    child->SetAttribute("ID", 3604480);
    child->SetAttribute("Name", "a\"<b>");
    AddText(*AddElement(*child, "Note"), "x & y");
    SendXmlToHost(document, kCodeStatus);
    EXPECT_EQ(host.Documents(kCodeStatus)[0],
              // The library quotes a value holding '"' with apostrophes.
              "<?xml ?><Kivo Delta=\"0\"><Storage ID=\"3604480\" Name='a&quot;&lt;b&gt;'><Note>x &amp; y</Note></Storage></Kivo>");
}

// Leading blanks and a sign are accepted and anything after the digits is ignored, so "12abc"
// gives 12. Text without a digit fails. Values beyond the range of int stop at its ends.
TEST(XmlUtil, IntegersParseLikePercentD) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"42", true, 42},       {" -7", true, -7},  {"+3x", true, 3},
        {"12abc", true, 12},    {"abc", false, 0},  {"", false, 0},
        {"-", false, 0},        {" ", false, 0},    {"99999999999", true, 2147483647},
        {"-99999999999", true, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(ParseIntText(c.text, value), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(value, c.value) << c.text;
    }
    // A null text is refused and the output variable keeps its former value.
    int untouched = 5;
    EXPECT_FALSE(ParseIntText(nullptr, untouched));
    EXPECT_EQ(untouched, 5);
}

}  // namespace
