// Fields of date/time formats: finding, cutting out, putting in.
#include <gtest/gtest.h>

#include <string>

#include "chart/layout/dateformatfields.h"

namespace dateformatfields_test {

namespace {

// Renders a zero-terminated token list back to pattern text, so cases compare readable strings
// instead of token codes.
std::string patternOf(const DateToken* tokens) {
    std::string out;
    formatDatePattern(out, tokens);
    return out;
}

// The end is the index of the field's last token and takes in a dot after it: in DD.MM.YYYY the
// month sits at 2 and ends at 3, while the closing year both starts and ends at 4. With two day
// fields, as in DDDD, DD.MM., the first one counts.
TEST(FindDateFormatField, KindAndEnd) {
    struct Case {
        const char* format;
        char letter;
        int16_t result, kind, end;
    };
    const Case cases[] = {
        {"DD.MM.YYYY", 'M', 1, 4, 3}, {"DD.MM.YYYY", 'Y', 1, 8, 4},
        {"DD.MM.", 'M', 1, 4, 3},     {"DDDD, DD.MM.", 'D', 1, 3, 0},
        {"hh:mm:ss", 's', 1, 11, 4},  {"DD.MM.YYYY", 'h', 0, 0, -1},
        {"", 'D', 0, 0, -1},
    };
    for (const Case& c : cases) {
        DateToken tokens[40] = {};
        parseDateFormat(tokens, c.format);
        // No case expects 99, so an output left unwritten fails, even when the field is absent and
        // 0 and -1 must be stored.
        int16_t kind = 99, end = 99;
        EXPECT_EQ(findDateFormatField(tokens, &kind, &end, c.letter), c.result) << c.format << " " << c.letter;
        EXPECT_EQ(kind, c.kind) << c.format << " " << c.letter;
        EXPECT_EQ(end, c.end) << c.format << " " << c.letter;
    }
}

// Which neighbours come along depends on the format: MM takes the dot behind it in DD.MM.YYYY, but
// the blank before it in DD. MM YYYY.
TEST(ExtractDateFormatField, TheFieldWithItsLiteralsAndSeparators) {
    struct Case {
        const char* format;
        char letter;
        const char* field;
    };
    const Case cases[] = {
        {"DD.MM.YYYY", 'M', "MM."},     {"DD.MM.YYYY", 'Y', "YYYY"},  {"DD. MM YYYY", 'M', " MM"},
        {"DD.MM.YYYY hh", 'Y', "YYYY"}, {"hh:mm Uhr", 'm', "mm Uhr"}, {"Week DD", 'D', "eek DD"},
    };
    for (const Case& c : cases) {
        DateToken tokens[40] = {};
        parseDateFormat(tokens, c.format);
        DateToken out[kDateFormatTokens] = {};
        int16_t length = 0;
        EXPECT_EQ(extractDateFormatField(out, &length, tokens, c.letter), 1);
        EXPECT_EQ(patternOf(out), c.field) << c.format << " " << c.letter;
        int16_t count = 0; // the position advanced past the copied tokens
        while (out[count]) ++count;
        // The position started at 0, so its advance must equal the number of tokens written.
        EXPECT_EQ(length, count);
        EXPECT_GT(length, 0);
    }
    DateToken tokens[40] = {};
    parseDateFormat(tokens, "hh:mm");
    DateToken out[kDateFormatTokens] = {};
    int16_t length = 0;
    EXPECT_EQ(extractDateFormatField(out, &length, tokens, 'Y'), 0);
    EXPECT_EQ(length, 0);
}

// A field already present is replaced together with its separator, so "MMM " also removes the dot
// after MM. An absent one goes in by field order: YYYY behind the month, DD. before it.
TEST(ReplaceDateFormatField, InPlaceAfterItsNeighbourOrInFront) {
    struct Case {
        const char* format;
        const char* field;
        char letter;
        const char* result;
    };
    const Case cases[] = {
        {"DD.MM.", "YYYY", 'Y', "DD.MM.YYYY"},      {"YYYY", "MM/", 'M', "MM/YYYY"},
        {"MM.YYYY", "DD.", 'D', "DD.MM.YYYY"},      {"DD.MM.YY", "YYYY", 'Y', "DD.MM.YYYY"},
        {"DD.MM.YYYY", "MMM ", 'M', "DD.MMM YYYY"}, {"hh:ss", "mm:", 'm', "hh:mm:ss"},
    };
    for (const Case& c : cases) {
        DateToken format[kDateFormatTokens] = {};
        DateToken field[kDateFormatTokens] = {};
        parseDateFormat(format, c.format);
        parseDateFormat(field, c.field);
        replaceDateFormatField(format, field, c.letter);
        EXPECT_EQ(patternOf(format), c.result) << c.field << " into " << c.format;
    }
}

TEST(ReplaceDateFormatField, CutToThirtySevenTokens) {
    DateToken format[80] = {};
    DateToken field[80] = {};
    // Swapping the short month for MMMM and its run of dots needs more than 37 tokens.
    parseDateFormat(format, "DD.MM.YYYY hh:mm:ss:cc ....................");
    parseDateFormat(field, "MMMM..........");
    format[kDateFormatTokens - 1] = 0;
    replaceDateFormatField(format, field, 'M');
    // A filled slot right before the closing zero shows the list was cut at the limit and no
    // earlier.
    EXPECT_NE(format[kDateFormatTokens - 2], 0);
    EXPECT_EQ(format[kDateFormatTokens - 1], 0);
}

} // namespace

} // namespace dateformatfields_test
