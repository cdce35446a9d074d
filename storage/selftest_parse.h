// The report of the self-test tool ("zizavuduzo -c report"): an XML document
// with one "Disk" element per disk and the disk's self-test log as its
// "Report" children.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One "Report" element: an entry of the disk's self-test log.  Integer
// attributes are read like "%d"; absent or non-numeric ones stay empty.
struct SelfTestLogEntry {
    std::optional<int32_t> id;          // 1 is the latest test
    std::optional<std::string> type;
    std::optional<std::string> status;
    std::optional<int32_t> statusCode;  // 3 is a failure
    std::optional<int32_t> timestamp;   // power-on hours at the test
    std::optional<std::string> failLba;
};

// One "Disk" element.
struct SelfTestDiskReport {
    std::optional<std::string> name;
    std::optional<int32_t> selfTestStatus;  // 1 while a test runs
    std::optional<int32_t> pcRemain;        // percent still to do
    std::vector<SelfTestLogEntry> entries;  // the "Report" children, in order
};

// The "Disk" elements below the document's first element, in order; empty
// when the text is no XML document.
std::optional<std::vector<SelfTestDiskReport>> ParseSelfTestReport(const std::string& text);

// A failing address: the decimal number at the start of the text, 0 when
// the text does not begin with a digit, the largest value when it does not
// fit in 64 bits.
uint64_t ParseFailLba(const std::string& text);
