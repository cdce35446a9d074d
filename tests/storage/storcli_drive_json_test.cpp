// The per-drive storcli documents read into records, over fixtures in
// storcli's JSON forms.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/storcli_drive_json.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

std::string Fixture(const std::string& relative) {
    return ReadFile(TestDataPath(relative));
}

// 512 byte tokens: revision 0a 00, entry 0 = id 1, flags 0x000f, value
// 0x75, raw 01 02 03 04; everything else 0.  The separators between tokens
// are given.
std::vector<std::string> PageTokens(std::size_t count) {
    std::vector<std::string> tokens(count, "00");
    const char* head[] = {"0a", "00", "01", "0f", "00", "75", "63", "01", "02", "03", "04"};
    for (std::size_t i = 0; i < sizeof head / sizeof head[0] && i < count; ++i) tokens[i] = head[i];
    return tokens;
}

std::string Join(const std::vector<std::string>& tokens, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < tokens.size(); ++i) text += (i ? separator : "") + tokens[i];
    return text;
}

}  // namespace

TEST(StorcliDriveJson, ShowAllOfAnOnlineDrive) {
    const StorcliDriveDocument document =
        ParseStorcliDriveShowAll(Fixture("storcli/drive-onln/c0_e252_s3_show_all_J.json"), "/c0/e252/s3");
    ASSERT_TRUE(document.hasControllers);
    ASSERT_EQ(document.elements.size(), 1u);
    const StorcliDriveElement& element = document.elements[0];
    ASSERT_EQ(element.rows.size(), 1u);
    EXPECT_EQ(element.rows[0].dg, 1);
    EXPECT_EQ(element.rows[0].size, std::string("1.818 TB"));
    EXPECT_EQ(element.rows[0].did, 35);
    EXPECT_EQ(element.rows[0].state, std::string("Onln"));
    EXPECT_TRUE(element.hasDetails);
    ASSERT_TRUE(element.attributes);
    EXPECT_EQ(element.attributes->serial, std::string("        WMC6N0R4KX2A"));
    EXPECT_EQ(element.attributes->model, std::string("HGST HUS722T2TALA604"));
    EXPECT_EQ(element.attributes->firmware, std::string("RAGNW9G0"));
    EXPECT_EQ(element.attributes->linkSpeed, std::string("6.0Gb/s"));
    ASSERT_TRUE(element.state);
    EXPECT_EQ(element.state->mediaErrors, 0);
    EXPECT_EQ(element.state->otherErrors, 0);
    EXPECT_EQ(element.state->predictiveFailures, 0);
    EXPECT_EQ(element.state->smartAlert, std::string("No"));
    EXPECT_EQ(element.state->temperature, std::string(" 30C (86.00 F)"));

    // Another drive's keys are not this drive's.
    const StorcliDriveDocument other =
        ParseStorcliDriveShowAll(Fixture("storcli/drive-onln/c0_e252_s3_show_all_J.json"), "/c0/e252/s4");
    ASSERT_EQ(other.elements.size(), 1u);
    EXPECT_TRUE(other.elements[0].rows.empty());
    EXPECT_FALSE(other.elements[0].hasDetails);
    EXPECT_FALSE(other.elements[0].state);
}

TEST(StorcliDriveJson, WrongKindsCountAsAbsent) {
    const StorcliDriveDocument document =
        ParseStorcliDriveShowAll(Fixture("storcli/drive-wrong-types/c0_e252_s3_show_all_J.json"), "/c0/e252/s3");
    ASSERT_TRUE(document.hasControllers);
    ASSERT_EQ(document.elements.size(), 1u);
    const StorcliDriveElement& element = document.elements[0];
    // The text and null rows are no rows; the object row has only wrong kinds.
    ASSERT_EQ(element.rows.size(), 1u);
    EXPECT_FALSE(element.rows[0].dg);
    EXPECT_FALSE(element.rows[0].size);
    EXPECT_FALSE(element.rows[0].did);
    EXPECT_FALSE(element.rows[0].state);
    EXPECT_TRUE(element.hasDetails);
    EXPECT_FALSE(element.attributes) << "an array is no attributes object";
    ASSERT_TRUE(element.state);
    EXPECT_EQ(element.state->mediaErrors, -1);
    EXPECT_EQ(element.state->otherErrors, -1);
    EXPECT_EQ(element.state->predictiveFailures, -1);
    EXPECT_FALSE(element.state->smartAlert);
    EXPECT_FALSE(element.state->temperature);
}

TEST(StorcliDriveJson, EveryElementWithResponseDataInOrder) {
    const StorcliDriveDocument document = ParseStorcliDriveShowAll(
        Fixture("storcli/drive-two-elements/c0_e252_s3_show_all_J.json"), "/c0/e252/s3");
    ASSERT_TRUE(document.hasControllers);
    // The first element's "Response Data" is a text: it gives no element.
    ASSERT_EQ(document.elements.size(), 2u);
    ASSERT_EQ(document.elements[0].rows.size(), 2u);
    EXPECT_EQ(document.elements[0].rows[0].did, 35);
    EXPECT_EQ(document.elements[0].rows[1].did, 36);
    EXPECT_FALSE(document.elements[0].hasDetails);
    ASSERT_EQ(document.elements[1].rows.size(), 1u);
    EXPECT_EQ(document.elements[1].rows[0].dg, 2);
    ASSERT_TRUE(document.elements[1].state);
    EXPECT_FALSE(document.elements[1].state->smartAlert);
}

TEST(StorcliDriveJson, DocumentsWithoutControllers) {
    const char* fixtures[] = {
        "storcli/drive-no-controllers/c0_e252_s3_show_all_J.json",
        "storcli/drive-truncated/c0_e252_s3_show_all_J.json",
        "storcli/drive-binary/c0_e252_s3_show_all_J.json",
    };
    for (const char* fixture : fixtures) {
        const std::string text = Fixture(fixture);
        ASSERT_FALSE(text.empty()) << fixture;
        EXPECT_FALSE(ParseStorcliDriveShowAll(text, "/c0/e252/s3").hasControllers) << fixture;
        EXPECT_FALSE(ParseStorcliDriveSmart(text, "/c0/e252/s3").hasControllers) << fixture;
    }
    for (const std::string text : {std::string(""), std::string("[]"), std::string("\"Controllers\""),
                                   std::string("{\"Controllers\":null}"), std::string(200000, '{')}) {
        EXPECT_FALSE(ParseStorcliDriveShowAll(text, "/c0/e252/s3").hasControllers) << text.substr(0, 20);
    }
    // An empty array is a document with controllers and nothing in them.
    const StorcliSmartDocument empty =
        ParseStorcliDriveSmart(Fixture("storcli/drive-smart-empty/c0_e252_s3_show_smart_J.json"), "/c0/e252/s3");
    EXPECT_TRUE(empty.hasControllers);
    EXPECT_TRUE(empty.pages.empty());
}

TEST(StorcliDriveJson, SizesInGb) {
    struct Case {
        const char* text;
        bool ok;
        int32_t gb;
    } cases[] = {
        {"931.512 GB", true, 931}, {"1.818 TB", true, 1817},  // single precision, truncated
        {"0.5 TB", true, 500},     {"1.5 tb", true, 1500},    {"557.861 GB", true, 557},
        {"3.638TB", true, 3638},   {"500 MB", false, 7},      {"1.818", false, 7},
        {"N/A", false, 7},         {"", false, 7},            {"1.818 TBS", false, 7},
        {"99999999999 TB", false, 7}, {"1e40 GB", false, 7},  {"nan GB", false, 7},
        {"inf TB", false, 7},
    };
    for (const Case& c : cases) {
        int32_t gb = 7;
        EXPECT_EQ(ParseStorcliSizeGb(c.text, gb), c.ok) << c.text;
        EXPECT_EQ(gb, c.gb) << c.text;
    }
}

TEST(StorcliDriveJson, LinkSpeedAndTemperature) {
    struct Speed {
        const char* text;
        bool ok;
        double gbits;
    } speeds[] = {{"6.0Gb/s", true, 6.0}, {"1.5Gb/s", true, 1.5}, {"speed 12.0Gb/s (was 6.0Gb/s)", true, 12.0},
                  {"12Gb/s", false, -1.0}, {"N/A", false, -1.0}, {"", false, -1.0}};
    for (const Speed& c : speeds) {
        double gbits = -1.0;
        EXPECT_EQ(ParseStorcliLinkSpeed(c.text, gbits), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(gbits, c.gbits) << c.text;
    }

    struct Temperature {
        const char* text;
        bool ok;
        int32_t celsius;
    } temperatures[] = {{" 30C (86.00 F)", true, 30}, {"33C (91.40 F)", true, 33}, {"45F", true, 45},
                        {"-5C", true, -5},           {"N/A", false, 7},           {"C30", false, 7},
                        {"", false, 7},              {"99999999999C", false, 7},  {"\t", false, 7}};
    for (const Temperature& c : temperatures) {
        int32_t celsius = 7;
        EXPECT_EQ(ParseStorcliTemperature(c.text, celsius), c.ok) << c.text;
        EXPECT_EQ(celsius, c.celsius) << c.text;
    }
}

TEST(StorcliDriveJson, ErrorTextParts) {
    auto state = [](int32_t media, int32_t other, int32_t predictive, const char* alert) {
        StorcliDriveState s;
        s.mediaErrors = media;
        s.otherErrors = other;
        s.predictiveFailures = predictive;
        if (alert) s.smartAlert = std::string(alert);
        return s;
    };
    EXPECT_EQ(StorcliDriveErrorText(state(2, 0, 0, "No")), "Media Error ");
    EXPECT_EQ(StorcliDriveErrorText(state(0, 0, 0, "No")), "");
    EXPECT_EQ(StorcliDriveErrorText(state(0, 0, 0, "Yes")), "S.M.A.R.T Error ");
    EXPECT_EQ(StorcliDriveErrorText(state(0, 0, 0, "")), "S.M.A.R.T Error ");
    EXPECT_EQ(StorcliDriveErrorText(state(0, 0, 0, "Not flagged")), "");
    EXPECT_EQ(StorcliDriveErrorText(state(0, 4, 0, nullptr)), "Other Error ");
    EXPECT_EQ(StorcliDriveErrorText(state(-1, -1, -1, nullptr)), "");
    EXPECT_EQ(StorcliDriveErrorText(state(1, 1, 1, "Yes")),
              "Media Error Other Error predictive failure S.M.A.R.T Error ");
}

TEST(StorcliDriveJson, SmartPageFromStorcli) {
    const StorcliSmartDocument document =
        ParseStorcliDriveSmart(Fixture("storcli/drive-smart-page/c0_e252_s3_show_smart_J.json"), "/c0/e252/s3");
    ASSERT_TRUE(document.hasControllers);
    ASSERT_EQ(document.pages.size(), 1u);
    std::vector<SmartPageEntry> entries;
    ASSERT_TRUE(DecodeSmartPage(document.pages[0], entries));
    ASSERT_EQ(entries.size(), 30u);
    struct Expected {
        int32_t id;
        int16_t flags;
        int32_t current;
        uint32_t raw;
    } expected[] = {
        {1, 15, 117, 92948714u}, {3, 3, 96, 0u},       {4, 50, 100, 28u},
        {5, 51, 100, 0u},        {9, 50, 91, 7502u},   {187, -32718, 100, 0xFFFFFFFFu},
        {190, 34, 70, 505282590u}, {194, 34, 30, 30u}, {197, 18, 100, 0u},
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Expected e = i < 9 ? expected[i] : Expected{0, 0, 0, 0u};
        EXPECT_EQ(entries[i].id, e.id) << i;
        EXPECT_EQ(entries[i].flags, e.flags) << i;
        EXPECT_EQ(entries[i].current, e.current) << i;
        EXPECT_EQ(entries[i].raw, e.raw) << i;
    }

    // 511 tokens decode nothing.
    const StorcliSmartDocument shortPage =
        ParseStorcliDriveSmart(Fixture("storcli/drive-smart-short/c0_e252_s3_show_smart_J.json"), "/c0/e252/s3");
    ASSERT_EQ(shortPage.pages.size(), 1u);
    std::vector<SmartPageEntry> kept(1);
    EXPECT_FALSE(DecodeSmartPage(shortPage.pages[0], kept));
    EXPECT_EQ(kept.size(), 1u) << "a page that does not decode leaves the entries";
}

TEST(StorcliDriveJson, SmartPageTokens) {
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {Join(PageTokens(512), " "), true},
        {Join(PageTokens(512), "\n"), true},
        {Join(PageTokens(512), ":"), true},
        {Join(PageTokens(512), ", "), true},
        {" \n" + Join(PageTokens(512), " ;-") + " .\n", true},
        {Join(PageTokens(600), " "), true},  // only the first 512 are read
        {Join(PageTokens(511), " "), false},
        {Join(PageTokens(1), " "), false},
        {"", false},
        {"  \n : , ", false},
    };
    for (const Case& c : cases) {
        std::vector<SmartPageEntry> entries;
        ASSERT_EQ(DecodeSmartPage(c.text, entries), c.ok) << c.text.substr(0, 40);
        if (!c.ok) continue;
        ASSERT_EQ(entries.size(), 30u);
        EXPECT_EQ(entries[0].id, 1);
        EXPECT_EQ(entries[0].flags, 15);
        EXPECT_EQ(entries[0].current, 0x75);
        EXPECT_EQ(entries[0].raw, 0x04030201u);
        EXPECT_EQ(entries[1].id, 0);
    }

    // Token values: hexadecimal, low 8 bits; out of range gives 0xFF, a
    // token without hexadecimal digits 0.
    std::vector<std::string> tokens = PageTokens(512);
    tokens[2] = "100000000";  // id
    tokens[5] = "123";        // value
    tokens[7] = "zz";         // raw, low byte
    tokens[8] = "0xAB";
    std::vector<SmartPageEntry> entries;
    ASSERT_TRUE(DecodeSmartPage(Join(tokens, " "), entries));
    EXPECT_EQ(entries[0].id, 0xFF);
    EXPECT_EQ(entries[0].current, 0x23);
    EXPECT_EQ(entries[0].raw, 0x0403AB00u);

    // Binary bytes are just more tokens or separators: no crash.
    std::string binary(2048, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 37);
    entries.clear();
    DecodeSmartPage(binary, entries);
    EXPECT_TRUE(entries.empty() || entries.size() == 30u);
}
