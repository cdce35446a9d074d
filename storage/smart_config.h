// Per-model SMART rules from the "SmartConfig" element of "hwmconfig.xml":
// take an attribute's value from a bit field of its raw value, replace its
// threshold, or give default limits for the temperature attribute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TiXmlElement;

// The value is the bit field of the raw value that starts at RawOffset and
// is Size bits wide.
struct SmartRawFieldRule {
    std::string Model;
    int32_t Attribute = 0;
    int32_t RawOffset = 0;
    int32_t Size = 0;

    // (raw >> RawOffset) & (2^Size - 1), both counts taken modulo 64 (so a
    // Size of 64 gives 0).
    uint64_t Extract(uint64_t raw) const;
};

// The threshold to use instead of the drive's.
struct SmartThresholdRule {
    std::string Model;
    int32_t Attribute = 0;
    int32_t Threshold = 0;
};

// Limits of the user threshold the module sets by default.
struct SmartLimitRule {
    std::string Model;
    int32_t Attribute = 0;
    int32_t Min = 0;
    int32_t Max = 0;
};

// Equal after toupper.
bool CharEqualNoCase(char a, char b);
// Position of the first occurrence of `part` in `text` without regard to
// case, or std::string::npos.
std::size_t FindNoCase(const std::string& text, const std::string& part);

// The first rule of the list for the attribute whose Model occurs in the
// disk's model (without regard to case); null when none.  A disk without a
// model matches no rule; a rule without a model matches every other disk.
const SmartRawFieldRule* MatchSmartRawFieldRule(const std::vector<SmartRawFieldRule>& rules,
                                                const std::string& model, int32_t attribute);
const SmartThresholdRule* MatchSmartThresholdRule(const std::vector<SmartThresholdRule>& rules,
                                                  const std::string& model, int32_t attribute);
const SmartLimitRule* MatchSmartLimitRule(const std::vector<SmartLimitRule>& rules,
                                          const std::string& model, int32_t attribute);

// The rules of the whole process.  Loaded by the main object's constructor
// and only read afterwards; a second load appends behind the first rules.
class CSmartConfig {
public:
    // `first` is the first top-level element of "hwmconfig.xml" (may be
    // null): that element when it is "SmartConfig", else its first following
    // sibling of that name.  Each valid "Disk" child gives up to three rules.
    static void Load(const TiXmlElement* first);

    // The value a raw-field rule takes from the raw value; false (result
    // untouched) without a matching rule.
    static bool GetRawValue(const std::string& model, int32_t attribute, uint64_t raw,
                            uint64_t& result);
    // The first matching threshold rule's threshold.
    static bool GetThreshold(const std::string& model, int32_t attribute, int32_t& result);
    // The first matching limit rule for the temperature (attribute 194).
    static bool GetTemperatureLimits(const std::string& model, int32_t& min, int32_t& max);

    // Forgets every rule (tests only: the module never clears the rules).
    static void Clear();

    static const std::vector<SmartRawFieldRule>& RawFieldRules();
    static const std::vector<SmartThresholdRule>& ThresholdRules();
    static const std::vector<SmartLimitRule>& LimitRules();

private:
    static CSmartConfig& Instance();

    std::vector<SmartRawFieldRule> rawFieldRules_;
    std::vector<SmartThresholdRule> thresholdRules_;
    std::vector<SmartLimitRule> limitRules_;
};
