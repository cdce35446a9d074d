/*
 * Keeps three lists of per-model SMART rules in one process-wide instance and answers lookups from
 * them. Load turns each complete "Disk" element into rules and appends them; the lookups walk a
 * list in load order and take the first rule that fits. Nothing here locks, so Load and Clear must
 * not run at the same time as a lookup.
 */
#include "storage/smart_config.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <tinyxml.h>

#include "plugin/xml_util.h"

namespace {

constexpr int32_t kTemperatureAttribute = 194;

// Since the first hit wins, a rule for model "AB12" must stand before one for "AB" to have any
// effect on an "AB12" disk. The result points into the given vector and is valid only until that
// vector changes.
template <class Rule>
const Rule* MatchRule(const std::vector<Rule>& rules, const std::string& model, int32_t attribute) {
    // Without this test a rule with an empty Model would match, as an empty part is found in any
    // text.
    if (model.empty()) return nullptr;
    for (const Rule& rule : rules) {
        if (rule.Attribute == attribute && FindNoCase(model, rule.Model) != std::string::npos)
            return &rule;
    }
    return nullptr;
}

}  // namespace

uint64_t SmartRawFieldRule::Extract(uint64_t raw) const {
    // Counts of 64 and more would shift past the value's width: they are
    // taken modulo 64.
    const unsigned shift = static_cast<uint32_t>(RawOffset) & 63u;
    // Converting to unsigned before the mask keeps the shift count within 0 to 63 for negative
    // values too; -1 becomes 63.
    const unsigned width = static_cast<uint32_t>(Size) & 63u;
    // With RawOffset 8 and Size 16, a raw value of 0xAB1234CD is shifted to 0xAB1234 and masked
    // with 0xFFFF, which gives 0x1234.
    return (raw >> shift) & ((uint64_t{1} << width) - 1);
}

bool CharEqualNoCase(char a, char b) {
    // toupper is undefined for negative arguments other than EOF, hence the casts for characters
    // above 127.
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

std::size_t FindNoCase(const std::string& text, const std::string& part) {
    auto found = std::search(text.begin(), text.end(), part.begin(), part.end(), CharEqualNoCase);
    // For an empty text and an empty part, begin and end are the same position; that is a match at
    // 0, not a miss.
    if (found == text.end() && !part.empty()) return std::string::npos;
    return static_cast<std::size_t>(found - text.begin());
}

const SmartRawFieldRule* MatchSmartRawFieldRule(const std::vector<SmartRawFieldRule>& rules,
                                                const std::string& model, int32_t attribute) {
    return MatchRule(rules, model, attribute);
}

const SmartThresholdRule* MatchSmartThresholdRule(const std::vector<SmartThresholdRule>& rules,
                                                  const std::string& model, int32_t attribute) {
    return MatchRule(rules, model, attribute);
}

const SmartLimitRule* MatchSmartLimitRule(const std::vector<SmartLimitRule>& rules,
                                          const std::string& model, int32_t attribute) {
    return MatchRule(rules, model, attribute);
}

CSmartConfig& CSmartConfig::Instance() {
    static CSmartConfig config;
    return config;
}

void CSmartConfig::Load(const TiXmlElement* first) {
    const TiXmlElement* smartConfig = first;
    if (smartConfig && std::strcmp(smartConfig->Value(), "SmartConfig") != 0)
        smartConfig = smartConfig->NextSiblingElement("SmartConfig");
    if (!smartConfig) return;

    CSmartConfig& config = Instance();
    for (const TiXmlElement* disk = smartConfig->FirstChildElement("Disk"); disk;
         disk = disk->NextSiblingElement("Disk")) {
        const char* model = disk->Attribute("Model");
        int attribute = 0, rawOffset = 0, size = 0, threshold = 0, min = 0, max = 0;
        // An element that lacks one of its seven attributes is skipped whole.
        if (!model || !ReadIntAttribute(disk, "Attribute", attribute) ||
            !ReadIntAttribute(disk, "RawOffset", rawOffset) || !ReadIntAttribute(disk, "Size", size) ||
            !ReadIntAttribute(disk, "Threshold", threshold) || !ReadIntAttribute(disk, "Min", min) ||
            !ReadIntAttribute(disk, "Max", max))
            continue;
        // A zero means that the element sets no such rule. Size 0, Threshold 10, Min 0 and Max 60
        // give just a threshold rule, because a limit rule needs both ends to be nonzero.
        if (size != 0) config.rawFieldRules_.push_back({model, attribute, rawOffset, size});
        if (threshold != 0) config.thresholdRules_.push_back({model, attribute, threshold});
        if (min != 0 && max != 0) config.limitRules_.push_back({model, attribute, min, max});
    }
}

bool CSmartConfig::GetRawValue(const std::string& model, int32_t attribute, uint64_t raw,
                               uint64_t& result) {
    const SmartRawFieldRule* rule = MatchSmartRawFieldRule(Instance().rawFieldRules_, model, attribute);
    if (!rule) return false;
    // Written only after a match, so a caller can preset result with its fallback.
    result = rule->Extract(raw);
    return true;
}

bool CSmartConfig::GetThreshold(const std::string& model, int32_t attribute, int32_t& result) {
    const SmartThresholdRule* rule = MatchSmartThresholdRule(Instance().thresholdRules_, model, attribute);
    if (!rule) return false;
    result = rule->Threshold;
    return true;
}

bool CSmartConfig::GetTemperatureLimits(const std::string& model, int32_t& min, int32_t& max) {
    const SmartLimitRule* rule = MatchSmartLimitRule(Instance().limitRules_, model, kTemperatureAttribute);
    if (!rule) return false;
    min = rule->Min;
    max = rule->Max;
    return true;
}

void CSmartConfig::Clear() {
    CSmartConfig& config = Instance();
    config.rawFieldRules_.clear();
    config.thresholdRules_.clear();
    config.limitRules_.clear();
}

// The reference is to the live list: a later Load or Clear shows through it and can invalidate
// iterators and element pointers.
const std::vector<SmartRawFieldRule>& CSmartConfig::RawFieldRules() {
    return Instance().rawFieldRules_;
}

const std::vector<SmartThresholdRule>& CSmartConfig::ThresholdRules() {
    return Instance().thresholdRules_;
}

const std::vector<SmartLimitRule>& CSmartConfig::LimitRules() {
    return Instance().limitRules_;
}
