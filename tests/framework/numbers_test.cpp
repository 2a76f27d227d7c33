/*
 * Fixes how text is read as a double and how a double is written as text, mostly with tables of
 * inputs and exact results. Reading accepts a point or a comma and blanks in certain places, and a
 * flag of scanNumber decides whether other text may follow the number. Writing is tested in two
 * layers: formatNumberText reworks a printed number in its own buffer, while formatDouble and
 * formatNumberAuto start from the value and show the same cutting, stripping and comma rules in
 * their results.
 */
#include "framework/base/numbers.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>

// Blanks may stand around the sign and before and after the exponent letter: " - 12,5 e 3" is
// -12.5 x 1000 = -12500. A value too large for a double is accepted as infinity, one too small as
// 0.
TEST(ScanNumber, AcceptedTexts) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {" - 12,5 e 3", -12500},
        {".5", 0.5},
        {"5.", 5},
        {"+7", 7},
        {"1e-3", 0.001},
        {"12.5", 12.5},
        {"12,5", 12.5},
        {"0.1", 0.1},
        {"2E+2", 200},
        {"  42  ", 42},
        {"1e400", INFINITY},
        {"-1e400", -INFINITY},
        {"1e-400", 0},
        {"0.35", 0.35},
        {"1.7976931348623157e308", 1.7976931348623157e308},
    };
    for (auto c : cases) {
        // No case has the value -1, so a call that wrote nothing would be noticed.
        double v = -1;
        EXPECT_EQ(scanNumber(c.text, 1, &v), 1) << c.text;
        EXPECT_EQ(v, c.value) << c.text; // exact: read as correctly rounded doubles
        EXPECT_EQ(isNumberText(c.text), 1) << c.text;
        EXPECT_EQ(startsWithNumber(c.text), 1) << c.text;
    }
}

// A refused text still sets the value, to 0. An exponent letter without digits refuses the whole
// text rather than ending the number before it, and a blank between point and digit is not
// allowed, unlike one after the sign.
TEST(ScanNumber, RejectedTexts) {
    for (const char* text : {".", ",", "e5", "1e", "1e+", "-", "", "abc", " . 5", "--1"}) {
        double v = -1;
        EXPECT_EQ(scanNumber(text, 0, &v), 0) << text;
        EXPECT_EQ(v, 0.0) << text;
        EXPECT_EQ(isNumberText(text), 0) << text;
    }
    EXPECT_EQ(scanNumber(nullptr, 0, nullptr), 0);
}

TEST(ScanNumber, StrictWantsOnlyBlanksBehind) {
    double v = 0;
    EXPECT_EQ(scanNumber("12 x", 1, &v), 0);
    EXPECT_EQ(scanNumber("12 x", 0, &v), 1);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(scanNumber("12mm", 0, &v), 1);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(parseNumber("3,25 kg", &v), 1);
    EXPECT_EQ(v, 3.25);
    // Exponent digits are read while the exponent is below 999: the last 0 of
    // 1e10000 is left over.
    EXPECT_EQ(scanNumber("1e10000", 1, &v), 0);
    EXPECT_EQ(scanNumber("1e10000", 0, &v), 1);
    // The exponent was read as 1000, far above the range of a double, hence infinity.
    EXPECT_TRUE(std::isinf(v));
    // Without a value, the first digit answers at once.
    EXPECT_EQ(startsWithNumber("5e"), 1);
    EXPECT_EQ(parseNumber("5e", &v), 0);
}

TEST(ScanNumber, NumberFromTextAndDigits) {
    // A refused text gives the same 0 as the text "0"; a caller who must tell them apart needs
    // scanNumber or parseNumber.
    EXPECT_EQ(numberFromText("abc"), 0.0);
    EXPECT_EQ(numberFromText("-2,5"), -2.5);
    EXPECT_EQ(isDigitChar('0'), 1);
    EXPECT_EQ(isDigitChar('9'), 1);
    EXPECT_EQ(isDigitChar('a'), 0);
    // '/' is the character just before '0', the lower edge of the range.
    EXPECT_EQ(isDigitChar('/'), 0);
}

// Without rounding, surplus decimals are cut: "100.5" with precision 0 gives "100", with rounding
// "101". Padding fills up to the precision, stripping removes zeros of the fraction and then a
// bare point. The separator follows the comma flag whatever the input used, so "1,25" becomes
// "1.25". Signs, blanks and exponents around the digits are kept.
TEST(FormatNumberText, CutRoundPadStrip) {
    struct Case {
        const char* text;
        int16_t precision, round, pad, comma, strip;
        const char* result;
    } cases[] = {
        {"9.96", 1, 1, 0, 0, 0, "10.0"},
        {"9.96", 1, 1, 0, 0, 1, "10"},
        {"12", 2, 0, 1, 0, 0, "12.00"},
        {"12", 2, 0, 1, 1, 0, "12,00"},
        {"12", 2, 0, 0, 0, 1, "12"},
        {"12", 0, 0, 1, 0, 0, "12"},
        {"100.4", 0, 1, 0, 0, 1, "100"},
        {"100.5", 0, 1, 0, 0, 0, "101"},
        {"100.5", 0, 0, 0, 0, 0, "100"},
        {"1.5", 3, 0, 1, 0, 0, "1.500"},
        {"1.500", 4, 0, 0, 0, 1, "1.5"},
        {"1.000", 4, 0, 0, 0, 1, "1"},
        {"1.5", 3, 0, 0, 0, 0, "1.5"},
        {"1,25", 2, 0, 0, 0, 0, "1.25"},
        {"1.25", 1, 1, 0, 1, 0, "1,3"},
        {" -9.95", 1, 1, 0, 0, 0, " -10.0"},
        {"- 0.96", 0, 1, 0, 0, 0, "- 1"},
        {"1.23456E+05", 2, 1, 0, 0, 0, "1.23E+05"},
        {"9.99960E-03", 3, 1, 0, 0, 1, "10E-03"}, // the mantissa is not renormalised
        {"1.0000E+07", 4, 1, 0, 0, 1, "1E+07"},
        {"0.10", 2, 1, 0, 0, 1, "0.1"},
        {"10.0", 1, 1, 0, 0, 1, "10"}, // integer zeros stay
        {".96", 1, 1, 0, 0, 0, "1.0"},
        {"inf", 2, 1, 1, 0, 1, "inf"},
        {"-nan", 2, 1, 1, 0, 1, "-nan"},
    };
    for (auto c : cases) {
        // The text is changed in place and can grow, as "12" does to "12.00", so the buffer must
        // be larger than the input.
        char buf[300];
        std::strcpy(buf, c.text);
        formatNumberText(buf, c.precision, c.round, c.pad, c.comma, c.strip);
        EXPECT_STREQ(buf, c.result) << c.text << " p" << c.precision;
    }
}

TEST(FormatNumberText, LongTextsAreLeftAlone) {
    // These are 247 characters; with precision 10 and every option on, a shorter text would come
    // back changed.
    std::string text = "1." + std::string(245, '5');
    char buf[300];
    std::strcpy(buf, text.c_str());
    formatNumberText(buf, 10, 1, 1, 1, 1);
    EXPECT_EQ(text, buf);
}

// The precision is an upper limit for the decimals, as trailing zeros are stripped: 100 with
// precision 2 gives "100".
TEST(FormatDouble, PrintAndPostProcess) {
    struct Case {
        double value;
        int16_t precision, comma, exponent;
        const char* result;
    } cases[] =
        {
            {2.5, 3, 0, 0, "2.5"},      {2.5, 3, 1, 0, "2,5"}, {1234567.0, 4, 0, 1, "1.2346E+06"},
            {-0.126, 2, 0, 0, "-0.13"}, {100, 2, 0, 0, "100"}, {0, 3, 0, 0, "0"},
            {1e300, 2, 0, 0, "1E+300"}, // fixed form would not fit: exponent form
        };
    for (auto c : cases) {
        char out[kNumberTextSize];
        formatDouble(out, c.value, c.precision, c.comma, c.exponent);
        EXPECT_STREQ(out, c.result) << c.value;
    }
}

// The size of the value picks the form: 123456.5 stays in fixed form, while 1e7 and 1e-7 get an
// exponent.
TEST(FormatDouble, AutoChoosesPrecisionAndForm) {
    struct Case {
        double value;
        int16_t comma;
        const char* result;
    } cases[] = {
        {0.5, 0, "0.5"},
        {1e7, 0, "1E+07"},
        {0, 0, "0"},
        {1234.56789, 0, "1234.5679"},
        {0.5, 1, "0,5"},
        {1e-7, 0, "1E-07"},
        {123456.5, 0, "123456.5"},
        {-2.0 / 3, 0, "-0.66666666667"},
    };
    for (auto c : cases) {
        char out[kNumberTextSize];
        formatNumberAuto(out, c.value, c.comma, 0);
        EXPECT_STREQ(out, c.result) << c.value;
    }
    char out[kNumberTextSize];
    // The last argument forces the exponent form on a value that would otherwise print as "2.5".
    formatNumberAuto(out, 2.5, 0, 1);
    EXPECT_STREQ(out, "2.5E+00");
}

TEST(Factorial, SmallValues) {
    EXPECT_EQ(factorial(0), 1);
    EXPECT_EQ(factorial(1), 1);
    EXPECT_EQ(factorial(-3), 1);
    EXPECT_EQ(factorial(5), 120);
    // 20! has enough factors of two to be exact in a double, so it can be compared without a
    // tolerance.
    EXPECT_EQ(factorial(20), 2432902008176640000.0);
}
