// The per-model SMART rules of "hwmconfig.xml".
#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "storage/smart_config.h"

namespace {

// The rules are static in CSmartConfig and shared by the whole process. They are cleared before
// and after each test because Load appends, and leftover rules would come first and win the
// look-ups.
class SmartConfigTest : public ::testing::Test {
protected:
    SmartConfigTest() { CSmartConfig::Clear(); }
    ~SmartConfigTest() override { CSmartConfig::Clear(); }

    // Loads the rules of a document from its first top-level element.
    static void LoadText(const char* xml) {
        // The document is gone when this function returns, while the tests read the rules
        // afterwards, so the rules must not point into it. A failed ASSERT leaves just this
        // function: Load is skipped, but the calling test goes on.
        TiXmlDocument document;
        document.Parse(xml);
        ASSERT_FALSE(document.Error()) << document.ErrorDesc();
        CSmartConfig::Load(document.RootElement());
    }
};

// The values are passed as text so that a test can write something that is no number, such as
// "abc". Nothing is escaped, so quotes or angle brackets in an argument would break the XML.
std::string Disk(const char* model, const char* attribute, const char* offset, const char* size,
                 const char* threshold, const char* min, const char* max) {
    return std::string("<Disk Model=\"") + model + "\" Attribute=\"" + attribute + "\" RawOffset=\"" + offset +
           "\" Size=\"" + size + "\" Threshold=\"" + threshold + "\" Min=\"" + min + "\" Max=\"" + max + "\"/>";
}

}  // namespace

// Extract shifts right by the offset and keeps as many low bits as the size says. 300 is 0x12C:
// its low byte is 0x2C = 44 and the next byte is 1. Both counts are reduced modulo 64, so a size
// of 64 becomes 0 and yields 0, 72 acts as 8, and an offset of -1 acts as 63.
TEST(SmartRawFieldRule, ExtractMasksBothCounts) {
    struct Case {
        int32_t offset, size;
        uint64_t raw, expected;
    } cases[] = {
        {0, 8, 300, 44},
        {8, 8, 300, 1},
        {0, 16, 0x0000002A00150026ull, 0x26},
        {16, 16, 0x0000002A00150026ull, 0x15},
        {0, 63, ~0ull, (1ull << 63) - 1},
        // Counts of 64 and more are taken modulo 64: no undefined shift.
        {0, 64, ~0ull, 0},
        {64, 8, 300, 44},
        {72, 8, 300, 1},
        {0, 72, 300, 44},
        {-1, 1, 1ull << 63, 1},
        {63, 1, 1ull << 63, 1},
        {4, 0, 300, 0},
    };
    for (const Case& c : cases) {
        SmartRawFieldRule rule{"m", 194, c.offset, c.size};
        EXPECT_EQ(rule.Extract(c.raw), c.expected) << c.offset << "/" << c.size;
    }
}

// The result is a position, so 0 is a hit and has to be told from npos. A search text longer than
// the text gives npos, and an empty one is found at 0.
TEST(SmartConfigText, CaseInsensitiveSearch) {
    EXPECT_TRUE(CharEqualNoCase('a', 'A'));
    EXPECT_TRUE(CharEqualNoCase('-', '-'));
    EXPECT_FALSE(CharEqualNoCase('a', 'b'));
    EXPECT_EQ(FindNoCase("WDC WD2000FYYZ", "wd2"), 4u);
    EXPECT_EQ(FindNoCase("WDC WD2000FYYZ", "wdc"), 0u);
    EXPECT_EQ(FindNoCase("WDC", "WDC WD"), std::string::npos);
    EXPECT_EQ(FindNoCase("ST4000", "wd"), std::string::npos);
    EXPECT_EQ(FindNoCase("ST4000", ""), 0u);
}

// One element can feed several lists: a nonzero Size gives a raw field rule, a nonzero Threshold a
// threshold rule, and Min and Max both nonzero a limit rule. "wdc" lands in two lists, while HGST
// with Max 0 lands in none. An element with a missing attribute or a value that is no number is
// dropped whole, but an empty Model is accepted. The second SmartConfig element is not read, so
// "late" appears nowhere.
TEST_F(SmartConfigTest, LoadsValidDiskElementsInOrder) {
    const std::string xml =
        "<Motherboard Model=\"X\"/><Sensor Id=\"2001\"/><SmartConfig>" +
        Disk("wd", "194", "0", "8", "0", "0", "0") +
        Disk("WD", "194", "8", "8", "0", "0", "0") +
        // Without Min: skipped whole although Size and Threshold are set.
        "<Disk Model=\"ST\" Attribute=\"5\" RawOffset=\"0\" Size=\"16\" Threshold=\"20\" Max=\"9\"/>" +
        "<Disk Attribute=\"5\" RawOffset=\"0\" Size=\"16\" Threshold=\"20\" Min=\"1\" Max=\"9\"/>" +
        Disk("ST", "5", "0", "16", "abc", "1", "9") +
        Disk("ST4000", "5", "0", "0", "36", "0", "0") +
        Disk("", "194", "0", "0", "0", "10", "50") +
        Disk("HGST", "194", "0", "0", "0", "20", "0") +
        Disk("wdc", "194", "2", "4", "0", "5", "55") +
        "<Other/></SmartConfig><SmartConfig>" + Disk("late", "1", "0", "8", "1", "1", "1") + "</SmartConfig>";
    LoadText(xml.c_str());

    const auto& raw = CSmartConfig::RawFieldRules();
    ASSERT_EQ(raw.size(), 3u);
    EXPECT_EQ(raw[0].Model, "wd");
    EXPECT_EQ(raw[0].RawOffset, 0);
    EXPECT_EQ(raw[1].Model, "WD");
    EXPECT_EQ(raw[1].RawOffset, 8);
    EXPECT_EQ(raw[2].Model, "wdc");
    EXPECT_EQ(raw[2].Size, 4);

    const auto& thresholds = CSmartConfig::ThresholdRules();
    ASSERT_EQ(thresholds.size(), 1u);
    EXPECT_EQ(thresholds[0].Model, "ST4000");
    EXPECT_EQ(thresholds[0].Attribute, 5);
    EXPECT_EQ(thresholds[0].Threshold, 36);

    const auto& limits = CSmartConfig::LimitRules();
    ASSERT_EQ(limits.size(), 2u);
    EXPECT_EQ(limits[0].Model, "");
    EXPECT_EQ(limits[0].Min, 10);
    EXPECT_EQ(limits[0].Max, 50);
    EXPECT_EQ(limits[1].Model, "wdc");
}

// A rule matches when its model text occurs in the disk's model, without regard to case, and the
// attribute is the same. The first match in load order wins, so a specific rule has to stand
// before a general one: "ST4000" gives 36, and "st" with 99 is reached just by other models.
TEST_F(SmartConfigTest, LookUps) {
    const std::string xml = "<SmartConfig>" + Disk("wd", "194", "0", "8", "0", "0", "0") +
                            Disk("WD", "194", "8", "8", "0", "0", "0") +
                            Disk("ST4000", "5", "0", "0", "36", "0", "0") +
                            Disk("st", "5", "0", "0", "99", "0", "0") +
                            Disk("HGST", "194", "0", "0", "0", "20", "45") +
                            Disk("", "194", "0", "0", "0", "10", "50") + "</SmartConfig>";
    LoadText(xml.c_str());

    const std::string wd = "WDC WD2000FYYZ-01UL1B1";
    uint64_t value = 777;
    // The earlier of two rules for the same model and attribute wins.
    EXPECT_TRUE(CSmartConfig::GetRawValue(wd, 194, 300, value));
    // The first rule takes bits 0 to 7 of 300, which is 44; the later "WD" rule, starting at bit
    // 8, would have given 1.
    EXPECT_EQ(value, 44u);
    value = 777;
    EXPECT_FALSE(CSmartConfig::GetRawValue(wd, 190, 300, value));
    // A look-up without a match leaves the output as it was, so callers can put a default in it
    // beforehand. The odd starting values 777, -5 and -1 make a stray write visible.
    EXPECT_EQ(value, 777u);
    EXPECT_FALSE(CSmartConfig::GetRawValue("ST4000NM002A", 194, 300, value));
    EXPECT_FALSE(CSmartConfig::GetRawValue("", 194, 300, value));
    EXPECT_EQ(value, 777u);

    int32_t threshold = -5;
    EXPECT_TRUE(CSmartConfig::GetThreshold("st4000nm002a-2hz101", 5, threshold));
    EXPECT_EQ(threshold, 36);
    EXPECT_TRUE(CSmartConfig::GetThreshold("ST2000NM000A", 5, threshold));
    EXPECT_EQ(threshold, 99);
    threshold = -5;
    EXPECT_FALSE(CSmartConfig::GetThreshold("ST4000NM002A", 9, threshold));
    EXPECT_EQ(threshold, -5);

    int32_t min = -1, max = -1;
    EXPECT_TRUE(CSmartConfig::GetTemperatureLimits("HGST HUS724040ALE640", min, max));
    EXPECT_EQ(min, 20);
    EXPECT_EQ(max, 45);
    // A rule without a model matches every disk that has one.
    EXPECT_TRUE(CSmartConfig::GetTemperatureLimits(wd, min, max));
    EXPECT_EQ(min, 10);
    EXPECT_EQ(max, 50);
    min = max = -1;
    // An empty disk model is refused even though the rule with the empty model would match any
    // text.
    EXPECT_FALSE(CSmartConfig::GetTemperatureLimits("", min, max));
    EXPECT_EQ(min, -1);
    EXPECT_EQ(max, -1);
}

// A null element, a document without SmartConfig and an empty SmartConfig are all accepted and add
// no rules.
TEST_F(SmartConfigTest, MissingElementsAndSecondLoad) {
    CSmartConfig::Load(nullptr);
    LoadText("<Motherboard/>");
    LoadText("<SmartConfig/>");
    EXPECT_TRUE(CSmartConfig::RawFieldRules().empty());
    EXPECT_TRUE(CSmartConfig::ThresholdRules().empty());
    EXPECT_TRUE(CSmartConfig::LimitRules().empty());

    // A second load appends behind the rules already there.
    LoadText(("<SmartConfig>" + Disk("A", "9", "0", "0", "5", "0", "0") + "</SmartConfig>").c_str());
    LoadText(("<SmartConfig>" + Disk("A", "9", "0", "0", "7", "0", "0") + "</SmartConfig>").c_str());
    ASSERT_EQ(CSmartConfig::ThresholdRules().size(), 2u);
    int32_t threshold = 0;
    EXPECT_TRUE(CSmartConfig::GetThreshold("A1", 9, threshold));
    // The rule from the first load still answers, so loading a changed value does not replace the
    // old one unless Clear is called in between.
    EXPECT_EQ(threshold, 5);
}
