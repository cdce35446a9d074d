/*
 * Runs the time parser over texts it must read, with the expected 24-hour fields, and over texts
 * it must refuse. A time has to stand at the very start of the text; what follows it is ignored.
 */
#include <string>

#include <gtest/gtest.h>

#include "storage/time_of_day.h"

namespace {

TEST(TimeOfDay, ReadsTheForms) {
    // 12 AM is hour 0 and 12 PM stays 12, while the other PM hours gain 12: "7 pm" gives 19.
    struct Case {
        std::string text;
        int hour, minute, second;
    } cases[] = {
        {"1:00 AM", 1, 0, 0},
        {"1:00 PM", 13, 0, 0},
        {"12:00 AM", 0, 0, 0},
        {"12:30 PM", 12, 30, 0},
        {"11:59:59 PM", 23, 59, 59},
        {"1:00am", 1, 0, 0},
        {"7 pm", 19, 0, 0},
        {"1:00 \t  Pm", 13, 0, 0},
        {"13:30", 13, 30, 0},
        {"23:15:10", 23, 15, 10},
        {"0:30 AM", 0, 30, 0},  // no 12-hour hour 0: read as 24-hour "0:30"
        {"7", 7, 0, 0},
        {"Noon", 12, 0, 0},
        {"MIDNIGHT", 0, 0, 0},
        {"2:45 AM tomorrow", 2, 45, 0},  // text after the time is ignored
        {"1:60", 1, 0, 0},               // only "1" matches a form
        {"123:00", 12, 0, 0},            // two digits at most
        {std::string(10000, '1'), 11, 0, 0},
    };
    for (const Case& c : cases) {
        TimeOfDay out;
        ASSERT_TRUE(ParseTimeOfDay(c.text, out)) << c.text.substr(0, 20);
        EXPECT_EQ(out.hour, c.hour) << c.text.substr(0, 20);
        EXPECT_EQ(out.minute, c.minute) << c.text.substr(0, 20);
        EXPECT_EQ(out.second, c.second) << c.text.substr(0, 20);
    }
}

TEST(TimeOfDay, RejectsTextWithoutATime) {
    // An hour above 23 fails outright: "25:00" is not cut to 2, although "123:00" is read as 12. A
    // leading blank or sign fails too.
    const std::string cases[] = {
        "", "25:00", "24", "abc", " 1:00 AM", "-1:00", "AM", ":30",
        std::string("\xff\xfe\x00\x01", 4), std::string(5000, 'x'),
    };
    for (const std::string& text : cases) {
        TimeOfDay out{3, 4, 5};
        EXPECT_FALSE(ParseTimeOfDay(text, out)) << text.substr(0, 20);
    }
}

}  // namespace
