// Time of day as a user writes it ("1:00 AM", "13:30", "7 pm", "noon").
#pragma once

#include <string>

struct TimeOfDay {
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..61 (60 and 61 roll over into the next minute)
};

// Reads a time of day from the start of the text.  Tried in turn: "noon" and
// "midnight" (any case), then the forms "H:MM:SS AM", "H:MM:SS", "H:MM AM",
// "H:MM", "H AM" and "H".  Numbers have one or two digits; a 12-hour hour is
// 1..12 and needs "AM" or "PM" (any case); a blank in a form matches any run
// of white space, none included.  Text after the first form that matches is
// ignored.  False when no form matches.
bool ParseTimeOfDay(const std::string& text, TimeOfDay& out);
