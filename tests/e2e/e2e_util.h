// Small helpers of the end-to-end tests.
#pragma once

#include <ctime>
#include <regex>
#include <string>

inline bool Holds(const std::string& document, const std::string& piece) {
    return document.find(piece) != std::string::npos;
}

// A daily report time twelve hours away, so that no pass of a test writes it.
inline std::string FarDailyLogTime() {
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return std::to_string((local.tm_hour + 12) % 24) + ":00";
}

// The drive-preparation records share code 4 with the status documents.
inline bool IsPrepRecord(const std::string& document) {
    static const std::regex record(
        "<\\?xml \\?><Kivo><Storage ID=\"3604480\"><Disk Name=\"[^\"]*\" PrepStatus=\"-?[0-9]+\" /></Storage></Kivo>");
    return std::regex_match(document, record);
}
