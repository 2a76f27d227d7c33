// Date and time display patterns.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/resources/dateformat.h"
#include "framework/resources/reslib.h"
#include "tests/framework/testlibrary.h"

namespace {

std::vector<DateToken> tokens(const char* pattern) {
    // A token uses up at least one character of the pattern, so its length plus one for the
    // closing 0 is always enough room.
    std::vector<DateToken> t(std::strlen(pattern) + 1);
    parseDateFormat(t.data(), pattern);
    return t;
}

DateToken field(DateTokenKind k) { return makeDateToken(k); }
DateToken lit(char c) { return makeLiteralToken(c); }

DateValue date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int c = 0) {
    DateParts p{static_cast<int16_t>(y),  static_cast<int16_t>(mo), static_cast<int16_t>(d), static_cast<int16_t>(h),
                static_cast<int16_t>(mi), static_cast<int16_t>(s),  static_cast<int16_t>(c)};
    DateValue v;
    makeDateValue(p, v);
    return v;
}

std::string print(const char* pattern, DateValue v, int16_t pad = 0) {
    std::string out;
    // The temporary token vector lives until the end of the full statement, so its data stays
    // valid during the call.
    formatCalendarValue(tokens(pattern).data(), v, out, pad);
    return out;
}

} // namespace

TEST(DatePattern, ParsesLongestMatchesFromTheLeft) {
    struct Case {
        const char* pattern;
        std::vector<DateToken> expected;
    } cases[] = {
        {"DD.MM.YYYY", {field(dateTokenDay), lit('.'), field(dateTokenMonth), lit('.'), field(dateTokenYear), 0}},
        {"  hh:mm:ss:cc",
         {field(dateTokenHour), lit(':'), field(dateTokenMinute), lit(':'), field(dateTokenSecond), lit(':'),
          field(dateTokenHundredths), 0}},
        {"DDDDD", {field(dateTokenWeekdayLong), lit('D'), 0}},
        {"DDD D", {field(dateTokenWeekdayShort), lit(' '), lit('D'), 0}},
        {"MMMM MMM M", {field(dateTokenMonthLong), lit(' '), field(dateTokenMonthShort), lit(' '), lit('M'), 0}},
        {"YYY", {lit('Y'), 0}},
        {"YYYYY", {field(dateTokenYear), lit('Y'), 0}},
        {"YY-Y", {field(dateTokenYear2), lit('-'), lit('Y'), 0}},
        {"h m s c", {lit('h'), lit(' '), lit('m'), lit(' '), lit('s'), lit(' '), lit('c'), 0}},
        {"", {0}},
    };
    for (const Case& c : cases) {
        std::vector<DateToken> t = tokens(c.pattern);
        // The buffer is usually longer than the token list, so it is cut just behind the closing 0
        // before the two are compared.
        t.resize(c.expected.size());
        EXPECT_EQ(t, c.expected) << c.pattern;
    }
}

TEST(DatePattern, PrintsThePatternBack) {
    // These patterns have no leading blanks, since parsing drops them and they could not be
    // printed back.
    for (const char* p : {"DD.MM.YYYY", "hh:mm:ss:cc", "DDDD, DD. MMMM YYYY", "DDD MMM YY", "x"}) {
        std::string out;
        formatDatePattern(out, tokens(p).data());
        EXPECT_EQ(out, p);
    }
}

TEST(DatePattern, TellsWhichFieldsItHolds) {
    EXPECT_EQ(hasMonthOrYearToken(tokens("DD.MM").data()), 1);
    EXPECT_EQ(hasMonthOrYearToken(tokens("DD hh").data()), 0);
    EXPECT_EQ(hasDayOrTimeToken(tokens("MM.YYYY").data()), 0);
    // A weekday name counts as a day field, and hundredths alone are enough to count as a time.
    EXPECT_EQ(hasDayOrTimeToken(tokens("DDD").data()), 1);
    EXPECT_EQ(hasTimeToken(tokens("DD.MM.YYYY cc").data()), 1);
    EXPECT_EQ(hasTimeToken(tokens("DD.MM.YYYY").data()), 0);
}

TEST(DateFormat, PrintsWithAndWithoutPadding) {
    DateValue v = date(2001, 2, 3, 4, 5, 6, 7);
    // Padding concerns day, month and the four-digit year; times and YY have two digits with or
    // without it.
    EXPECT_EQ(print("DD.MM.YY hh:mm", v), "3.2.01 04:05");
    EXPECT_EQ(print("DD.MM.YY hh:mm", v, 1), "03.02.01 04:05");
    EXPECT_EQ(print("DD.MM.YYYY hh:mm:ss:cc", v), "3.2.2001 04:05:06:07");
    EXPECT_EQ(print("YYYY", date(33, 1, 1), 1), "0033");
    EXPECT_EQ(print("YY", date(1905, 1, 1)), "05");
    // YY prints the last two digits whatever the century, so 1850 and 1950 look the same.
    EXPECT_EQ(print("YY", date(1850, 1, 1)), "50");
}

TEST(DateFormat, NamesFollowTheLibraryLanguage) {
    DateValue saturday = date(2000, 1, 1);
    const char* pattern = "DDDD, DD. MMMM YYYY";
    {
        // This library and the German one below differ in a single string, Ctrl against Strg, so
        // the language of the names is told from that string. The braces end the life of one
        // library before the next is created.
        TestLibrary english("strings 0x07B4\n0x000A \"Ctrl\"\n");
        EXPECT_EQ(print(pattern, saturday), "Saturday, 1. January 2000");
        EXPECT_EQ(print("DDD MMM", date(2000, 3, 6)), "Mon Mar");
    }
    {
        TestLibrary german("strings 0x07B4\n0x000A \"Strg\"\n");
        EXPECT_EQ(print(pattern, saturday), "Samstag, 1. Januar 2000");
        EXPECT_EQ(print("DDD MMM", date(2000, 3, 6)), "Mo M\x84r");
    }
    // Without a library the names are English.
    EXPECT_EQ(print("MMMM", date(2000, 5, 1)), "May");
}

TEST(DateFormat, Durations) {
    constexpr double kDay = 8640000.0, kHour = 360000.0, kMinute = 6000.0;
    struct Case {
        double value;
        const char* text; // by "DD. hh:mm"
    } cases[] = {
        {kDay + 2 * kHour + 30 * kMinute, "1. 02:30"},
        {32767 * kDay, "32767. 00:00"},
        {32768 * kDay + kHour, "32768. 01:00"},
        {65536 * kDay + 23 * kHour + 59 * kMinute, "65536. 23:59"},
        {100000 * kDay, "100000. 00:00"},
        {123456789 * kDay + 5 * kMinute, "123456789. 00:05"},
    };
    const auto t = tokens("DD. hh:mm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        formatDurationValue(t.data(), c.value, out, 0);
        EXPECT_EQ(out, c.text);
        DateValue back = -1;
        ASSERT_EQ(parseDateText(t.data(), out.c_str(), back, 1), 1);
        EXPECT_EQ(back, c.value);
    }
}

// A pattern with AM/PM shows 12-hour time and reads it back.
TEST(DateFormat, TwelveHourTime) {
    struct Case {
        const char* pattern;
        int hour, minute;
        const char* text;
    } cases[] = {
        {"hh:mm AM/PM", 0, 5, "12:05 AM"},        {"hh:mm AM/PM", 1, 0, "01:00 AM"},
        {"hh:mm AM/PM", 11, 59, "11:59 AM"},      {"hh:mm AM/PM", 12, 0, "12:00 PM"},
        {"hh:mm AM/PM", 13, 30, "01:30 PM"},      {"hh:mm AM/PM", 23, 59, "11:59 PM"},
        {"hh:mm:ss AM/PM", 18, 7, "06:07:00 PM"}, {"hh:mm", 13, 30, "13:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.text);
        const auto t = tokens(c.pattern);
        const DateValue v = date(2000, 1, 1, c.hour, c.minute);
        std::string out;
        formatCalendarValue(t.data(), v, out, 0);
        EXPECT_EQ(out, c.text);
        DateValue back = -1;
        ASSERT_EQ(parseDateText(t.data(), out.c_str(), back, 0), 1);
        // The text holds no date, so the parts that were not read fall back to 1 January of year
        // 0.
        EXPECT_EQ(back, date(0, 1, 1, c.hour, c.minute));
    }
    DateValue v = -1;
    // With AM/PM in the pattern hour 13 is refused, not taken as 24-hour time. The marker itself
    // may be in small letters.
    EXPECT_EQ(parseDateText(tokens("hh:mm AM/PM").data(), "13:00 PM", v, 0), 0);
    EXPECT_EQ(parseDateText(tokens("hh:mm AM/PM").data(), "11:00 XM", v, 0), 0);
    EXPECT_EQ(parseDateText(tokens("hh:mm AM/PM").data(), "11:00 pm", v, 0), 1);
    EXPECT_EQ(v, date(0, 1, 1, 23, 0));
    std::string pattern;
    formatDatePattern(pattern, tokens("hh:mm AM/PM").data());
    EXPECT_EQ(pattern, "hh:mm AM/PM");
    EXPECT_TRUE(hasTimeToken(tokens("AM/PM").data()));
}

TEST(DateFormat, ReadsTextByTheTokens) {
    struct Case {
        const char* pattern;
        const char* text;
        int16_t ok;
        DateValue expected;
    } cases[] = {
        {"DD.MM.YY", "1.2.99", 1, date(1999, 2, 1)},
        {"DD.MM.YY", "1.2.29", 1, date(2029, 2, 1)},
        {"DD.MM.YY", "1.2.30", 1, date(1930, 2, 1)},
        {"DD.MM.YY", "1.2.100", 0, 0},
        {"DD MMM YYYY", "3 mar 2001", 1, date(2001, 3, 3)},
        {"DD MMM YYYY", "3 M\x84rz 2001", 1, date(2001, 3, 3)},
        {"DD MMMM YYYY", "3 MAY 2001", 1, date(2001, 5, 3)},
        {"DD MMMM YYYY", "3 Dezember 2001", 1, date(2001, 12, 3)},
        {"DD MMMM YYYY", "3 January 2001", 1, date(2001, 1, 3)},
        {"DD MMMM YYYY", "3 Januar 2001", 1, date(2001, 1, 3)},
        {"DDDD DD.MM.YYYY", "Friday 7.1.2000", 1, date(2000, 1, 7)},
        {"DD MMM YYYY", "3 Foo 2001", 0, 0},
        {"DDD DD.MM.YYYY", "Sat 1.1.2000", 1, date(2000, 1, 1)},
        {"DDD DD.MM.YYYY", "Sa 1.1.2000", 1, date(2000, 1, 1)},
        {"DDD DD.MM.YYYY", "sat 1.1.2000", 0, 0},
        {"DD.MM.YYYY", "   24.12.2005 and more", 1, date(2005, 12, 24)},
        {"DD.MM.YYYY", "24-12-2005", 0, 0},
        {"DD.MM.YYYY", "24.12.", 0, 0},
        {"DD.MM.YYYY hh:mm:ss:cc", "1.1.2000 12:30:15:50", 1, date(2000, 1, 1, 12, 30, 15, 50)},
        {"MM/YYYY", "13/1999", 1, date(2000, 1, 1)},
        // Five digits that the 16-bit fields cannot hold are refused, not wrapped.
        {"DD.MM.YYYY", "1.1.32767", 1, date(32767, 1, 1)},
        {"DD.MM.YYYY", "1.1.96799", 0, 0},
        {"DD.MM.YYYY", "40000.1.2000", 0, 0},
        {"DD.MM.YYYY hh:mm", "1.1.2000 32768:00", 0, 0},
    };
    for (const Case& c : cases) {
        DateValue v = -1;
        EXPECT_EQ(parseDateText(tokens(c.pattern).data(), c.text, v, 0), c.ok) << c.pattern << " " << c.text;
        // A refused text must leave the result untouched, so the -1 set above has to survive.
        EXPECT_EQ(v, c.ok ? c.expected : -1) << c.pattern << " " << c.text;
    }
}

TEST(DateFormat, ReadsDurations) {
    DateValue v;
    EXPECT_EQ(parseDateText(tokens("hh:mm").data(), "12:30", v, 1), 1);
    // 12 * 360000 + 30 * 6000 = 4500000. The final argument 1 makes the text a duration, so no
    // calendar date is added.
    EXPECT_EQ(v, 4500000.0);
    // 40000 days are read whole, not wrapped to -25536.
    EXPECT_EQ(parseDateText(tokens("DD. hh:mm").data(), "40000. 00:00", v, 1), 1);
    EXPECT_EQ(v, 40000 * 8640000.0);
    // Filling every field with 7 shows that only those named by the pattern are written: the
    // minute changes and the hour stays.
    DateParts p{7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(parseDateFields(tokens("mm").data(), "5", p), 1);
    EXPECT_EQ(p.minute, 5);
    EXPECT_EQ(p.hour, 7);
}

TEST(DateFormat, PrintAndReadRoundTrip) {
    const char* patterns[] = {"DD.MM.YYYY hh:mm:ss:cc", "YYYY-MM-DD", "DDDD DD MMMM YYYY", "DDD DD MMM YYYY hh:mm"};
    for (const char* pattern : patterns) {
        auto t = tokens(pattern);
        bool hasTime = hasTimeToken(t.data());
        for (int y : {1, 1600, 1999, 2000, 2200}) {
            for (int m = 1; m <= 12; ++m) {
                // Day 28 exists in every month. Patterns without a time get midnight, since any
                // other time would be lost in the text and the values could not match.
                DateValue v = hasTime ? date(y, m, 28, 13, 14, 15, 16) : date(y, m, 28);
                std::string text;
                formatCalendarValue(t.data(), v, text, 1);
                DateValue back;
                ASSERT_EQ(parseDateText(t.data(), text.c_str(), back, 0), 1) << text;
                bool keepsSeconds = std::string(pattern).find("ss") != std::string::npos;
                // A pattern that stops at minutes drops 15 seconds and 16 hundredths, so the value
                // read back is 1516 smaller.
                EXPECT_EQ(back, hasTime && !keepsSeconds ? v - 15 * 100 - 16 : v) << text;
            }
        }
    }
}

TEST(DateFormat, ChoosesTheNationalPatternByColumn) {
    DateValue v = date(2001, 2, 3, 4, 5, 6, 7);
    std::string out;
    // The pattern serves only to pick the kind of output. Date and time fields together give the
    // full date and time, with seconds and hundredths the pattern never named; date fields alone
    // give the full date.
    formatDateByColumn(tokens("DD.MM.YYYY hh:mm").data(), v, out);
    EXPECT_EQ(out, "3.2.2001 04:05:06:07");
    formatDateByColumn(tokens("MMM YY").data(), v, out);
    EXPECT_EQ(out, "3.2.2001");
    // Time fields without a date make the value a duration: 9360000 + 180000 is one day, two hours
    // and thirty minutes. A pattern with no fields, as below, prints nothing.
    formatDateByColumn(tokens("hh:mm").data(), 9360000.0 + 30 * 6000, out);
    EXPECT_EQ(out, "1.02:30:00:00");
    formatDateByColumn(tokens("xyz").data(), v, out);
    EXPECT_EQ(out, "");
}
