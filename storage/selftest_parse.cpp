/*
 * Turns the XML report of the self-test tool into plain records, one per disk with its log entries
 * in document order. Attributes that are absent or unreadable become empty optionals instead of
 * failing the whole report. The failing address stays text in the record, and ParseFailLba
 * converts it separately.
 */
#include "storage/selftest_parse.h"

#include <limits>

#include <tinyxml.h>

#include "plugin/xml_util.h"

namespace {

std::optional<int32_t> IntAttribute(const TiXmlElement& element, const char* name) {
    int value = 0;
    if (!ReadIntAttribute(&element, name, value)) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<std::string> TextAttribute(const TiXmlElement& element, const char* name) {
    const char* value = element.Attribute(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace

std::optional<std::vector<SelfTestDiskReport>> ParseSelfTestReport(const std::string& text) {
    TiXmlDocument document;
    // Text that does not parse gives nullopt, while a parsed document without a root element or
    // without disks gives an empty list.
    if (!ParseXml(document, text.data(), text.size())) return std::nullopt;
    std::vector<SelfTestDiskReport> disks;
    const TiXmlElement* root = document.FirstChildElement();
    if (!root) return disks;
    // Only direct children of the root count; the root's own name is not checked.
    for (const TiXmlElement* disk = root->FirstChildElement("Disk"); disk;
         disk = disk->NextSiblingElement("Disk")) {
        SelfTestDiskReport record;
        record.name = TextAttribute(*disk, "Name");
        record.selfTestStatus = IntAttribute(*disk, "SelfTestStatus");
        record.pcRemain = IntAttribute(*disk, "PcRemain");
        for (const TiXmlElement* report = disk->FirstChildElement("Report"); report;
             report = report->NextSiblingElement("Report")) {
            SelfTestLogEntry entry;
            entry.id = IntAttribute(*report, "ID");
            entry.type = TextAttribute(*report, "Type");
            entry.status = TextAttribute(*report, "Status");
            entry.statusCode = IntAttribute(*report, "StatusCode");
            entry.timestamp = IntAttribute(*report, "Timestamp");
            entry.failLba = TextAttribute(*report, "FailLBA");
            record.entries.push_back(std::move(entry));
        }
        disks.push_back(std::move(record));
    }
    return disks;
}

uint64_t ParseFailLba(const std::string& text) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, since the product could wrap. After 1844674407370955161 a
        // digit 5 still fits and gives exactly the maximum; a digit 6 lowers the bound to
        // 1844674407370955160 and returns kMax.
        if (value > (kMax - digit) / 10) return kMax;
        value = value * 10 + digit;
    }
    return value;
}
