// Number formats, number styling and the markup text operations of numbers.
#include "chart/layout/numbertext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "framework/base/memory.h"
#include "layoutfixture.h"
#include "tests/support/messagebox_double.h"

namespace numbertext_test {

namespace {

const std::string kDot(1, kMultiplicationDot);
const std::string kPlusMinus(1, kPlusMinusSign);

// Works on a local copy because styleNumberText rewrites its buffer in place and needs room to
// grow. The defaults turn grouping, stripping, markup and the special sign modes off, so a caller
// names just the options it tests.
std::string styled(const char* text, int16_t decimals, char decimalChar = '.', int16_t grouping = 0,
                   char groupChar = '\0', int16_t strip = 0, int16_t markup = 0, uint16_t signMode = 0) {
    char buffer[kNumberMarkupSize];
    std::snprintf(buffer, sizeof buffer, "%s", text);
    styleNumberText(buffer, decimals, decimalChar, grouping, groupChar, strip, markup, signMode);
    return buffer;
}

// The vector starts zeroed, so a formatter that wrote nothing would give back an empty string. The
// return value is built from the characters up to the first terminator.
std::string result(double value, const ShortNumberFormat& format, int16_t markup) {
    std::vector<char> out(kNumberMarkupSize);
    formatResultNumber(out.data(), value, format, markup);
    return out.data();
}

std::string label(double value, const NumberLabelFormat& format, int16_t markup) {
    std::vector<char> out(kNumberMarkupSize);
    formatNumberMarkup(out.data(), value, format, markup);
    return out.data();
}

// Takes ownership of text: the characters are copied before the block is released, so the result
// stays valid. A null pointer becomes "(null)", which shows up as a plain mismatch instead of a
// crash.
std::string freed(char* text) {
    std::string s = text ? text : "(null)";
    freeMem(text);
    return s;
}

} // namespace

// Each row is text already printed by printf rules, run through one set of options. Sign mode 0
// keeps a minus for values that are still negative after rounding, so "-0.004" at two decimals
// becomes "0.00". Mode 1 also marks positives with a plus and zero with the plus-minus byte, and
// mode 2 drops the minus. A slash used as separator comes out doubled, because a single one starts
// a markup code.
TEST(StyleNumberText, AppliesDecimalsGroupingStrippingSignsAndTheExponentMarkup) {
    struct Case {
        const char* text;
        int16_t decimals;
        char decimalChar;
        int16_t grouping;
        char groupChar;
        int16_t strip;
        int16_t markup;
        uint16_t signMode;
        std::string expected;
    };
    // The rows are filled by position, so the order of the Case fields matters: text, decimals,
    // decimal character, grouping flag, group character, strip, markup, sign mode, expected. The
    // group character has no effect while the flag is 0, as the row "1234.5" with ',' shows.
    const Case cases[] = {
        {"-0.00", 2, '.', 0, 0, 0, 0, 0, "0.00"},
        {"-0.00", 2, '.', 0, 0, 0, 0, 1, kPlusMinus + "0.00"},
        {"-0.004", 2, '.', 0, 0, 0, 0, 0, "0.00"},
        {"1234567.891", 2, '.', 1, ',', 0, 0, 0, "1,234,567.89"},
        {"-1234567.891", 2, '.', 1, ',', 0, 0, 0, "-1,234,567.89"},
        {"123.456", 2, '.', 1, ',', 0, 0, 0, "123.46"},
        {"1234.5", 2, '.', 1, '/', 0, 0, 0, "1//234.50"},
        {"1234.5", 2, '.', 0, ',', 0, 0, 0, "1234.50"},
        {"2.50000", 3, '.', 0, 0, 1, 0, 0, "2.5"},
        {"2.000", 3, '.', 0, 0, 1, 0, 0, "2"},
        {"2.0004", 3, '.', 0, 0, 1, 0, 0, "2"},
        {"7.25", 1, '.', 0, 0, 0, 0, 0, "7.3"},
        {"7.24999", 1, '.', 0, 0, 0, 0, 0, "7.2"},
        {"1.5", 2, ',', 0, 0, 0, 0, 0, "1,50"},
        {"1.5", 2, '/', 0, 0, 0, 0, 0, "1//50"},
        {"1.5", 0, '.', 0, 0, 0, 0, 0, "2"},
        {"1.5", 2, '.', 0, 0, 0, 0, 1, "+1.50"},
        {"-1.5", 2, '.', 0, 0, 0, 0, 1, "-1.50"},
        {"-1.5", 2, '.', 0, 0, 0, 0, 2, "1.50"},
        {"-1.5", 2, '.', 0, 0, 0, 0, 3, "-1.50"},
        {"1.23456E+07", 3, '.', 0, 0, 0, 1, 0, "1.235" + kDot + "10/su7/sn"},
        {"1.23456E+07", 3, '.', 0, 0, 0, 0, 0, "1.235E+07"},
        {"5.0E-03", 2, '.', 0, 0, 0, 1, 0, "5.00" + kDot + "10/su-3/sn"},
        {"0.00E+00", 2, '.', 0, 0, 0, 1, 0, "0.00" + kDot + "10/su0/sn"},
        {"-0.00E+00", 2, '.', 0, 0, 0, 1, 1, kPlusMinus + "0.00" + kDot + "10/su0/sn"},
        {"2.000E+05", 3, '.', 0, 0, 1, 1, 0, "2" + kDot + "10/su5/sn"},
        {"2E+05", 0, '.', 0, 0, 0, 1, 0, "2" + kDot + "10/su5/sn"},
        // the exponent is left as it stands when the grouping flag is set
        {"1.5E+05", 1, '.', 1, ',', 0, 1, 0, "1.5E+05"},
        {"15.000000000000E3", 2, '.', 0, 0, 0, 1, 0, "15.00" + kDot + "10/su3/sn"},
        // the carry of a rounded fraction runs into the integer digits and
        // the grouping follows it
        {"9.9996", 3, '.', 0, 0, 0, 0, 0, "10.000"},
        {"999.96", 1, '.', 1, ',', 0, 0, 0, "1,000.0"},
        {"-9.96", 1, '.', 0, 0, 0, 0, 0, "-10.0"},
        // a zero decimal character of a blank record is read as '.'
        {"1.0", 2, '\0', 0, 0, 0, 0, 0, "1.00"},
        // no digits, or too long: left as printed
        {"inf", 2, '.', 1, ',', 0, 1, 1, "inf"},
        {"-nan", 2, '.', 1, ',', 0, 1, 1, "-nan"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(styled(c.text, c.decimals, c.decimalChar, c.grouping, c.groupChar, c.strip, c.markup, c.signMode),
                  c.expected)
            << c.text << " with " << c.decimals << " decimals";

    // A text whose length plus decimals exceeds 250 stays as printed.
    const std::string longText = std::string(240, '1') + ".5";
    // The text has 242 characters, and 242 + 9 = 251 is just over the limit. The next one has 240,
    // and 240 + 9 = 249 is still styled.
    EXPECT_EQ(styled(longText.c_str(), 9, '.', 1, ','), longText);
    const std::string fits = std::string(238, '1') + ".5";
    EXPECT_NE(styled(fits.c_str(), 9, '.', 1, ','), fits);
}

TEST(FormatResultNumber, TakesTheExponentFormOutsideTheLimitsAndForZero) {
    ShortNumberFormat f = shortFormat(2, 4, ',');
    EXPECT_EQ(result(0.0, f, 1), "0.00" + kDot + "10/su0/sn");
    EXPECT_EQ(result(0.0, f, 0), "0.00E+00");
    EXPECT_EQ(result(12345.678, f, 1), "12,345.68");
    EXPECT_EQ(result(-2.5, f, 1), "-2.50");
    EXPECT_EQ(result(0.00011, f, 1), "0.00");
    EXPECT_EQ(result(123456.7, f, 1), "1.23" + kDot + "10/su5/sn");
    EXPECT_EQ(result(-123456.7, f, 0), "-1.23E+05");
    EXPECT_EQ(result(0.0001, f, 1), "1.00" + kDot + "10/su-4/sn");
    // the fixed form rounds halves away from zero before printing
    const ShortNumberFormat whole = shortFormat(0, 4, ',');
    // 2.5 is an exact tie, which printf alone would round to the even digit and print as "2".
    // Rounding before printing gives 3, and -3 for the negative tie. -0.4 rounds to zero and loses
    // its minus.
    EXPECT_EQ(result(2.5, whole, 0), "3");
    EXPECT_EQ(result(-2.5, whole, 0), "-3");
    EXPECT_EQ(result(-0.4, whole, 0), "0");
    f.forceExponent = 1;
    EXPECT_EQ(result(1.5, f, 0), "1.50E+00");
    // Assigning a new format also clears the forced exponent set above, so 2.5 is back in the
    // fixed form. The settings from here on add up: stripping, then the comma, then sign mode 1.
    f = shortFormat(3, 4, '\0');
    f.stripZeros = 1;
    EXPECT_EQ(result(2.5, f, 0), "2.5");
    EXPECT_EQ(result(2.0, f, 0), "2");
    f.decimalChar[0] = ',';
    EXPECT_EQ(result(2.5, f, 0), "2,5");
    f.signMode = 1;
    EXPECT_EQ(result(2.5, f, 0), "+2,5");
    // Zero takes the exponent form, its three decimals are stripped together with the decimal
    // character, and sign mode 1 puts the plus-minus byte in front.
    EXPECT_EQ(result(0.0, f, 1), kPlusMinus + "0" + kDot + "10/su0/sn");
}

// The box fields do not all share the names of the format fields: digits arrives as exponentLimit
// and kept as signMode. Their values 5 and 2 differ from the others, so mixing them up would fail
// the checks.
TEST(ReadResultNumberFormat, TakesTheNumberFieldsOfTheValueBox) {
    ChartValueBox box{};
    box.decimals = 3;
    box.digits = 5;
    box.exponentForm = 1;
    box.exponent = 1;
    box.decimalSeparator = ',';
    box.value = 1;
    box.thousandsSeparator = '.';
    box.kept = 2;
    const ShortNumberFormat f = readResultNumberFormat(box);
    EXPECT_EQ(f.decimals, 3);
    EXPECT_EQ(f.exponentLimit, 5);
    EXPECT_EQ(f.forceExponent, 1);
    EXPECT_EQ(f.exponentMarkup, 1);
    EXPECT_EQ(f.decimalChar[0], ',');
    EXPECT_EQ(f.stripZeros, 1);
    EXPECT_EQ(f.groupChar[0], '.');
    EXPECT_EQ(f.signMode, 2);
}

// Unlike formatResultNumber, the label form has no lower limit: zero and 1e-9 stay fixed. As the
// sign counts in the comparison, -1e9 also stays fixed and grouped under limit 6, while 1e9 goes
// to the exponent form.
TEST(FormatNumberMarkup, ComparesTheSignedValueAndWritesTheFixedExponent) {
    NumberLabelFormat f = labelFormat(2, 6, ',');
    EXPECT_EQ(label(0.0, f, 1), "0.00");
    EXPECT_EQ(label(1e-9, f, 1), "0.00");
    EXPECT_EQ(label(-1e9, f, 1), "-1,000,000,000.00");
    // Without markup the exponent comes from the value itself, so the exponent field of the format
    // plays no part here.
    EXPECT_EQ(label(1e9, f, 0), "1.00E+09");
    // with markup the exponent form writes value / 10^exponent, never grouped
    EXPECT_EQ(label(1e9, f, 1), "1000000000.00" + kDot + "10/su0/sn");
    // The power is taken from the format, not from the size of the value: 1e9 / 10^3 = 1000000,
    // written with exponent 3.
    f.exponent = 3;
    EXPECT_EQ(label(1e9, f, 1), "1000000.00" + kDot + "10/su3/sn");
    f.exponent = 0;
    f.exponentForm = 1;
    EXPECT_EQ(label(1234.5, f, 1), "1234.50" + kDot + "10/su0/sn");
    // a fraction of nines carries into the integer digits
    EXPECT_EQ(label(9.9999999, f, 1), "10.00" + kDot + "10/su0/sn");
    // 99999.999 / 10^3 = 99.999999, which rounds at two decimals to 100.00. The exponent stays 3,
    // since it is fixed and not adjusted to the new digit count.
    f.exponent = 3;
    EXPECT_EQ(label(99999.999, f, 1), "100.00" + kDot + "10/su3/sn");
    f.decimals = 0;
    f.exponent = 0;
    EXPECT_EQ(label(15.9, f, 1), "16" + kDot + "10/su0/sn");
    EXPECT_EQ(label(15.4, f, 1), "15" + kDot + "10/su0/sn");
    f.decimals = 2;
    // In a label format the field kept carries the sign mode, so 1 marks zero with the plus-minus
    // byte.
    f.kept = 1;
    EXPECT_EQ(label(0.0, f, 1), kPlusMinus + "0.00" + kDot + "10/su0/sn");
}

// The two special bytes are the middle dot and the plus-minus sign of code
// page 850, as iconv reads them.
TEST(NumberText, SpecialBytesAreTheDotAndThePlusMinusOfCodePage850) {
    ShortNumberFormat f = shortFormat(2, 4, ',');
    f.signMode = 1;
    const std::string text = result(0.0, f, 1);
    // mkstemp writes the generated name into this array, so it must be writable and cannot be a
    // string literal pointer.
    char path[] = "/tmp/qavo-numbertext-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE* file = fdopen(fd, "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    // Closing flushes the buffered bytes and also closes fd, which fdopen took over. It has to
    // happen before iconv opens the file by name.
    std::fclose(file);
    const std::string command = std::string("iconv -f CP850 -t UTF-8 ") + path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // Zeroed, and read with one byte held back, so the content stays terminated.
    char buffer[256] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    // pclose waits for the command and returns its status, which is not 0 when the shell cannot
    // find iconv. The file is removed before the status is asserted, so a failed conversion does
    // not leave it behind.
    const int status = pclose(pipe);
    std::remove(path);
    ASSERT_EQ(status, 0) << "iconv must be installed";
    EXPECT_EQ(std::string(buffer, n), "\u00B10.00\u00B710/su0/sn");
}

// Random values and formats: the text read back is the value rounded to the
// format's decimals.
TEST(NumberText, PropertyTheTextReadBackIsTheRoundedValue) {
    // The fixed seed repeats the same sequence of engine values on each run, so a failing case can
    // be reproduced.
    std::mt19937_64 random(20240607);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const char groups[] = {'\0', ',', '.', ' ', '/', '\''};
    int fixedSeen = 0, exponentSeen = 0;
    for (int i = 0; i < 40000; ++i) {
        double value;
        // Every seventh value is zero and every seventh a whole number within a million of zero.
        // The rest spread over powers from 10^-15 to 10^14. As 7 is odd and the two formats
        // alternate by i % 2, both formats meet each kind of value.
        switch (i % 7) {
            case 0: value = 0.0; break;
            case 1: value = std::round((unit(random) - 0.5) * 2e6); break;
            default: value = (unit(random) - 0.5) * std::pow(10.0, std::floor(unit(random) * 30 - 15));
        }
        const int16_t decimals = static_cast<int16_t>(random() % 11);
        const char decimalChar = random() % 2 ? '.' : ',';
        char groupChar = groups[random() % 6];
        // With the same character for both jobs the text could not be read back without doubt, so
        // grouping gives way to the decimal character.
        if (groupChar == decimalChar) groupChar = '\0';
        const int16_t strip = random() % 2;
        const uint16_t signMode = static_cast<uint16_t>(random() % 3);
        std::string text;
        double expectedMantissa;
        bool resultFormat = i % 2 == 0;
        if (resultFormat) {
            ShortNumberFormat f = shortFormat(decimals, static_cast<int16_t>(random() % 10), groupChar);
            f.decimalChar[0] = decimalChar;
            f.stripZeros = strip;
            f.signMode = signMode;
            f.forceExponent = random() % 5 == 0;
            text = result(value, f, random() % 2);
        } else {
            NumberLabelFormat f = labelFormat(decimals, static_cast<int16_t>(random() % 10), groupChar);
            f.decimalSeparator = decimalChar;
            // The label format keeps the strip flag in value and the sign mode in kept, matching
            // stripZeros and signMode of the other format.
            f.value = strip;
            f.kept = signMode;
            f.exponentForm = random() % 5 == 0;
            // The range is -4 to 4. The cast to int comes before the subtraction because random()
            // is unsigned and would wrap below zero.
            f.exponent = static_cast<int16_t>(static_cast<int>(random() % 9) - 4);
            text = label(value, f, random() % 2);
        }
        int exponent = 0;
        const double read = readNumberBack(text, decimalChar, groupChar, &exponent);
        // Neither 'E' nor the dot byte is among the separators drawn above, so finding one of them
        // means the exponent form was written.
        const bool hasExponent = text.find('E') != std::string::npos || text.find(kDot) != std::string::npos;
        (hasExponent ? exponentSeen : fixedSeen)++;
        // Both sides are divided by the power that was read, so the comparison is made on the
        // digits actually written. For 123456.7 at two decimals the text holds 1.23 and the
        // expected mantissa is 1.234567; the gap of 0.004567 is inside the half unit 0.005.
        expectedMantissa = value / std::pow(10.0, exponent);
        // Sign mode 2 writes no minus, so just the magnitude can be compared.
        if (signMode == 2) expectedMantissa = std::fabs(expectedMantissa);
        const double mantissa = read / std::pow(10.0, exponent);
        // half a unit of the last decimal; the fixed-exponent form is printed
        // with 12 decimals before it is rounded
        const double tolerance =
            0.5 * std::pow(10.0, -decimals) * (1 + 1e-9) + 1e-12 + std::fabs(expectedMantissa) * 1e-14;
        // The last term of the tolerance grows with the mantissa and covers the relative rounding
        // error of the power and the division, which exceeds the fixed 1e-12 for large numbers.
        ASSERT_LE(std::fabs(mantissa - expectedMantissa), tolerance)
            << "value " << value << " text " << text << " decimals " << decimals;
        // Without stripping, exactly the format's decimals are written.
        if (!strip && decimals > 0) {
            // Cuts off the exponent part; when there is none, find_first_of gives npos and substr
            // keeps the whole text. The decimal character differs from the group character, so
            // rfind cannot stop at a separator.
            const std::string digitsOnly = text.substr(0, text.find_first_of(std::string("E") + kDot));
            const size_t at = digitsOnly.rfind(decimalChar);
            ASSERT_NE(at, std::string::npos) << text;
            ASSERT_EQ(digitsOnly.size() - at - 1, static_cast<size_t>(decimals)) << text;
        }
    }
    // These counts make sure that the loop really reached both forms, as the property would
    // otherwise hold without testing one of them.
    EXPECT_GT(fixedSeen, 1000);
    EXPECT_GT(exponentSeen, 1000);
}

// Values at the edges of double and formats at the edges of their fields
// never write beyond the number buffer.
TEST(NumberText, ExtremeValuesAndFormatsStayInsideTheBuffer) {
    // Covers not-finite values, both ends of the normal range, the smallest denormal and both
    // zeros. They are crossed with decimals that are negative or huge, and with '/' as separator,
    // which takes two characters per group.
    const double values[] = {std::nan(""), -std::nan(""), INFINITY, -INFINITY, 1e308, -1e308,
                             DBL_MAX,      -DBL_MAX,      DBL_MIN,  -5e-324,   0.0,   -0.0};
    const int16_t decimalsList[] = {10, 0, -5, 120, 121, 32767};
    const char groupList[] = {'/', ','};
    for (double v : values) {
        for (int16_t d : decimalsList) {
            for (char g : groupList) {
                for (int16_t markup = 0; markup <= 1; ++markup) {
                    // No finite double reaches 10^309, so the limit of 400 keeps large values in
                    // the fixed form, which gives the longest texts. The limit of 4 below sends
                    // the same values to the exponent form.
                    ShortNumberFormat s = shortFormat(d, 400, g);
                    s.signMode = 1;
                    std::string a = result(v, s, markup);
                    s.exponentLimit = 4;
                    std::string b = result(v, s, markup);
                    NumberLabelFormat l = labelFormat(d, 400, g);
                    std::string c = label(v, l, markup);
                    l.exponentForm = 1;
                    // Pairs the largest decimals with the lowest exponent an int16_t can hold, so
                    // both fields stand at their extremes in one call.
                    l.exponent = static_cast<int16_t>(d == 32767 ? -32768 : 0);
                    std::string e = label(v, l, markup);
                    for (const std::string& t : {a, b, c, e}) {
                        // Strictly less, because the terminator also needs a place in the buffer.
                        ASSERT_LT(t.size(), static_cast<size_t>(kNumberMarkupSize));
                        ASSERT_FALSE(t.empty());
                    }
                }
            }
        }
    }
    // The fixed form of the largest doubles has 309 integer digits: more
    // than a 256-character text could take.
    NumberLabelFormat l = labelFormat(10, 6, ',');
    // The negative value stays fixed despite the limit of 6, as the comparison is signed. The
    // sign, 309 digits, 102 commas, the point and 10 decimals add up to 423 characters.
    const std::string text = label(-DBL_MAX, l, 1);
    EXPECT_GT(text.size(), 320u);
    int exponent = 0;
    EXPECT_EQ(readNumberBack(text, '.', ',', &exponent), -DBL_MAX);
    ShortNumberFormat s = shortFormat(10, 400, '/');
    const std::string big = result(1e308, s, 1);
    EXPECT_EQ(readNumberBack(big, '.', '/', &exponent), 1e308);
    // A modest value with many decimals is written with all of them.
    s = shortFormat(120, 4, '\0');
    const std::string many = result(1.25, s, 0);
    // One digit, the point and 120 decimals make 122.
    EXPECT_EQ(many.size(), 122u);
    EXPECT_EQ(many.substr(0, 16), "1.25000000000000");
    // null buffers are left alone
    styleNumberText(nullptr, 2, '.', 1, ',', 0, 1, 1);
    formatResultNumber(nullptr, 1.0, s, 1);
    formatNumberMarkup(nullptr, 1.0, l, 1);
    formatExponentText(nullptr, 2, 0, 1.0, 1);
    EXPECT_EQ(escapeSlashesInPlace(nullptr), 1);
}

// With the last argument 1 the value is divided by 10^exponent and printed with 12 decimals
// whatever the decimals argument says: 15000 / 10^3 = 15. With 0 the given exponent is ignored and
// the two decimals apply. The surplus decimals are left for styleNumberText to round.
TEST(FormatExponentText, FixedExponentOrPrintedExponent) {
    char out[kNumberMarkupSize];
    formatExponentText(out, 2, 3, 15000.0, 1);
    EXPECT_STREQ(out, "15.000000000000E3");
    formatExponentText(out, 2, 3, 15000.0, 0);
    EXPECT_STREQ(out, "1.50E+04");
    formatExponentText(out, 2, -2, 0.15, 1);
    EXPECT_STREQ(out, "15.000000000000E-2");
}

TEST(ScriptTexts, JoinBaseAndScriptAndRefuseTooLongTexts) {
    // Debug lines collect across calls, so earlier ones must go before the checks on emptiness and
    // count.
    clearDebugLines();
    EXPECT_STREQ(toSuperscript("Eta", "2"), "Eta/su2/sn");
    EXPECT_STREQ(toSubrscript("Eta", "adj."), "Eta/sdadj./sn");
    EXPECT_STREQ(toSuperscript(nullptr, nullptr), "/su/sn");
    // the result buffer may be passed as the base
    EXPECT_STREQ(toSubrscript(toSuperscript("Eta", "2"), "adj."), "Eta/su2/sn/sdadj./sn");
    const std::string a(500, 'a');
    // 500 + 3 + 5 + 3 = 511 characters are accepted. One more script character makes 512 and is
    // refused with the substitute text and one debug line.
    EXPECT_EQ(std::string(toSuperscript(a.c_str(), "12345")), a + "/su12345/sn");
    EXPECT_TRUE(shownDebugLines().empty());
    EXPECT_STREQ(toSuperscript(a.c_str(), "123456"), "too long?");
    EXPECT_STREQ(toSubrscript(std::string(100000, 'x').c_str(), "1"), "too long?");
    const std::vector<std::string> lines = shownDebugLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Strings too long in toSuperscript()");
    EXPECT_EQ(lines[1], "Strings too long in toSubrscript()");
}

// escapeMarkupSlashes hands out a new block that the caller must free, even for a null source,
// which gives an empty text. Slashes are doubled one by one, so a pair becomes four.
TEST(EscapeSlashes, DoublesEverySlashOfTextsOfAnyLength) {
    char* out = nullptr;
    ASSERT_EQ(escapeMarkupSlashes(&out, "1/2 //x/"), 1);
    EXPECT_EQ(freed(out), "1//2 ////x//");
    ASSERT_EQ(escapeMarkupSlashes(&out, nullptr), 1);
    EXPECT_EQ(freed(out), "");
    // More than 32767 slashes: every one is doubled.
    std::string many;
    // 40000 is beyond the range of a 16-bit counter, which would stop or wrap before the end.
    for (int i = 0; i < 40000; ++i) many += "a/";
    ASSERT_EQ(escapeMarkupSlashes(&out, many.c_str()), 1);
    std::string expected;
    for (int i = 0; i < 40000; ++i) expected += "a//";
    EXPECT_EQ(freed(out), expected);

    char* owned = nullptr;
    EXPECT_EQ(escapeSlashesInPlace(&owned), 1);
    EXPECT_EQ(owned, nullptr);
    // The block comes from allocMem because the in-place call may have to exchange it for a larger
    // one. Four bytes hold "abc" and its terminator.
    owned = static_cast<char*>(allocMem(4));
    std::strcpy(owned, "abc");
    char* before = owned;
    EXPECT_EQ(escapeSlashesInPlace(&owned), 1);
    // Without a slash nothing needs to grow, so the caller keeps the same block.
    EXPECT_EQ(owned, before);
    freeMem(owned);
    owned = static_cast<char*>(allocMem(static_cast<int32_t>(many.size() + 1)));
    std::strcpy(owned, many.c_str());
    EXPECT_EQ(escapeSlashesInPlace(&owned), 1);
    EXPECT_EQ(freed(owned), expected);
}

// A value brings its own sign, which merges with a plus or minus before the letter: "a-b*x" with b
// = -2.25 gives "+2.25*x". After other operators or an opening bracket the signed value is put in
// brackets, as in "+1.5*(+2.25)", except at the very start. Letters are matched in either case,
// the output is lower case, and text from '#' on is dropped.
TEST(SubstituteFitParameters, PutsSignedValuesInForTheLetters) {
    struct Case {
        const char* formula;
        std::vector<double> values; // 1-based: values[0] unused
        const char* expected;
    };
    const Case cases[] = {
        {"a*exp(-b*x)", {0, 2, 0.5}, "+2*exp(-0.5*x)"},
        {"a+b*x", {0, 1.5, 2.25}, "+1.5+2.25*x"},
        {"a*b", {0, 1.5, 2.25}, "+1.5*(+2.25)"},
        {"(a+b)", {0, 1.5, 2.25}, "((+1.5)+2.25)"},
        {"a-b*x", {0, 1.5, -2.25}, "+1.5+2.25*x"},
        {"a-b*x", {0, -1.5, 2.25}, "-1.5-2.25*x"},
        {"A*X+B # a line", {0, 3, 4}, "+3*x+4 "},
        {"a*x^2+b*x+c", {0, 1, -2, 0.5}, "+1*x^2-2*x+0.5"},
        {"a*exp(e*x)", {0, 1, 2, 3, 4, 5e20}, "+1*exp((+5E+20)*x)"},
        {"a+a*a", {0, 1e-5}, "+1E-05+1E-05*(+1E-05)"},
        {"b*x", {0, 9, 7}, "+7*x"},
        {"", {0, 1}, ""},
        // Whole tokens only: the letters of a function or constant name, a
        // number's exponent and a quoted text are no parameters.
        {"a+b*cos(c*x)", {0, 1.5, 2.25, 3}, "+1.5+2.25*cos((+3)*x)"},
        {"a*sin(b*x)+c*acos(d)", {0, 1, 2, 3, 4}, "+1*sin((+2)*x)+3*acos((+4))"},
        {"a*abs(x-b)/sqrt(c)", {0, 1, 2, 3}, "+1*abs(x-2)/sqrt((+3))"},
        {"a*pi+b*e", {0, 1, 2, 3, 4, 5}, "+1*pi+2*(+5)"},
        {"2e3*a+1.5e-2*b+3e+1*c", {0, 1, 2, 3, 4, 5}, "2e3*(+1)+1.5e-2*(+2)+3e+1*(+3)"},
        {"a*ln(x)+b*tanh(x)+c*fac(d)", {0, 1, 2, 3, 4}, "+1*ln(x)+2*tanh(x)+3*fac((+4))"},
        {"a+numbertodate(\"abc\")", {0, 1, 2, 3}, "+1+numbertodate(\"abc\")"},
        {"a*cumb", {0, 1, 2, 3}, "+1*cumb"},
    };
    for (const Case& c : cases) {
        char* out = nullptr;
        // The count leaves out the unused element 0. It also decides which letters are parameters:
        // 'e' is replaced only in rows that supply five values.
        ASSERT_EQ(substituteFitParameters(&out, c.formula, static_cast<int16_t>(c.values.size() - 1), c.values.data()),
                  1);
        EXPECT_EQ(freed(out), c.expected) << c.formula;
    }
    char* out = nullptr;
    ASSERT_EQ(substituteFitParameters(&out, nullptr, 0, nullptr), 1);
    EXPECT_EQ(freed(out), "");
    // Eleven letters at most: 'l' stays a letter.
    std::vector<double> twelve(13, 1.0);
    // 'k' is the eleventh letter and receives its value, while 'l' is left alone although the
    // count of 12 would cover it. The vector has 13 elements because indexing starts at 1.
    ASSERT_EQ(substituteFitParameters(&out, "k+l", 12, twelve.data()), 1);
    EXPECT_EQ(freed(out), "+1+l");
}

// A long formula full of parameters is substituted in linear time.
TEST(SubstituteFitParameters, LongFormulasTakeLinearTime) {
    std::string formula = "a";
    // Builds a*b+a*b+...+a, with 50000 of each pair after the first letter. Each "*b" becomes the
    // five characters "*(+2)" and each "+a" the four of "+1.5", which explains the size checked
    // below.
    for (int i = 0; i < 100000; ++i) formula += i % 2 ? "+a" : "*b";
    const double values[] = {0, 1.5, 2};
    char* out = nullptr;
    // The steady clock is not moved by changes of the system time. The bound of two seconds is
    // generous for one pass, but work that grows with the square of the length would run past it.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(substituteFitParameters(&out, formula.c_str(), 2, values), 1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string text = freed(out);
    EXPECT_EQ(text.substr(0, 14), "+1.5*(+2)+1.5*");
    EXPECT_EQ(text.size(), 4u + 50000u * (5 + 4));
    EXPECT_LT(seconds, 2.0);
}

} // namespace numbertext_test
