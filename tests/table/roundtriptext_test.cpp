// Recognising the texts that are a number's own shortest text.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "table/roundtriptext.h"

namespace {

bool reads(const std::string& text, double* value) {
    return readRoundTripNumber(text.data(), static_cast<int32_t>(text.size()), value);
}

// The definition itself: the text reads as a finite number whose shortest
// text is the text again.
bool isShortestByDefinition(const std::string& text) {
    double v = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
    char again[64];
    const auto written = std::to_chars(again, again + sizeof again, v);
    return std::string(again, written.ptr) == text;
}

uint64_t bitsOf(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Advances that differ from character to character.
const int32_t* testAdvances() {
    static const auto advances = [] {
        std::array<int32_t, 256> a{};
        for (size_t c = 0; c < a.size(); ++c) a[c] = static_cast<int32_t>(3 + c % 11);
        return a;
    }();
    return advances.data();
}

void expectWidthAlike(const std::string& text) {
    SCOPED_TRACE(text);
    double plain = 0.0, measured = 0.0;
    int32_t width = -7;
    const auto length = static_cast<int32_t>(text.size());
    const bool number = readRoundTripNumber(text.data(), length, &plain);
    ASSERT_EQ(readRoundTripNumberWidth(text.data(), length, &measured, testAdvances(), &width), number);
    if (!number) return;
    EXPECT_EQ(bitsOf(measured), bitsOf(plain));
    int32_t sum = 0;
    for (const char c : text) sum += testAdvances()[static_cast<unsigned char>(c)];
    EXPECT_EQ(width, sum);
}

} // namespace

TEST(RoundTripTextTest, KeepsOnlyTheNumbersOwnShortestText) {
    struct Case {
        const char* text;
        bool number;
        double value;
    };
    const Case cases[] = {
        {"0.1", true, 0.1},
        {"-0", true, -0.0},
        {"0", true, 0.0},
        {"1e-300", true, 1e-300},
        {"5e-324", true, 5e-324},
        {"1.7976931348623157e+308", true, 1.7976931348623157e+308},
        {"-0.30000000000000004", true, -(0.1 + 0.2)},
        {"123456789012345680", true, 123456789012345678.0},
        {"99999.259", true, 99999.259},
        {"1200", true, 1200.0},
        {"10000", true, 10000.0}, // as long as "1e+04": the fixed form wins
        {"0.001", true, 0.001},   // as long as "1e-03"
        {"1e+22", true, 1e22},
        // Twenty digits, as long as the exponent form: more digits than a
        // 64-bit integer holds. The fixed form of a double this large is its
        // exact value.
        {"10000000000000800768", true, 1.00000000000008e19},
        {"-99999999999999901696", true, -9.99999999999999e19},
        {"10000000000000800000", false, 0},
        {"-99999999999999900000", false, 0},
        {"1e+05", true, 1e5},
        {"123456789012345678", false, 0}, // read back as ...680
        {"1.0", false, 0},
        {"0.10", false, 0},
        {"+1", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1e5", false, 0},
        {"1E+05", false, 0},
        {"100000", false, 0}, // its shortest text is "1e+05"
        {"0.0001", false, 0}, // "1e-04"
        {"1,5", false, 0},    // a decimal comma is text
        {"00", false, 0},
        {"01", false, 0},
        {"-00", false, 0},
        {"0.0", false, 0},
        {".5", false, 0},
        {"5.", false, 0},
        {"-", false, 0},
        {"", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"1e999", false, 0},
        {"0x10", false, 0},
        {"1-2", false, 0},
        {"12.5.1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 42.0;
        ASSERT_EQ(reads(c.text, &value), c.number);
        if (c.number) EXPECT_EQ(bitsOf(value), bitsOf(c.value));
        if (c.number) {
            char again[kMaxRoundTripText + 1];
            EXPECT_EQ(writeRoundTripNumber(value, again), static_cast<int32_t>(std::strlen(c.text)));
            EXPECT_STREQ(again, c.text);
        }
    }
}

// Every finite double's shortest text is recognised with the very same bits,
// and random decimal texts are answered as converting back answers them.
TEST(RoundTripTextTest, AgreesWithConvertingBack) {
    std::mt19937_64 random(102);
    for (int n = 0; n < 200000; ++n) {
        double v = 0.0;
        const uint64_t bits = random();
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        // Half of them of everyday sizes.
        if (n % 2) v = std::ldexp(static_cast<double>(bits % 1000000007), static_cast<int>(bits % 61) - 50);
        char text[kMaxRoundTripText + 1];
        const int32_t length = writeRoundTripNumber(v, text);
        double back = 0.0;
        ASSERT_TRUE(readRoundTripNumber(text, length, &back)) << text;
        ASSERT_EQ(bitsOf(back), bitsOf(v)) << text;
        if (n % 8 == 0) expectWidthAlike(text);
    }
    const char alphabet[] = "0000111223456789..-e";
    for (int n = 0; n < 400000; ++n) {
        std::string text;
        if (n % 2) {
            const size_t length = 1 + random() % 20;
            for (size_t i = 0; i < length; ++i) text += alphabet[random() % (sizeof alphabet - 1)];
        } else {
            // -?d+(.d+)? with zeros often at either end
            if (random() % 4 == 0) text += '-';
            const size_t whole = 1 + random() % 18, fraction = random() % 3 ? random() % 24 : 0;
            for (size_t i = 0; i < whole; ++i) text += static_cast<char>('0' + (random() % 3 ? random() % 10 : 0));
            if (fraction) text += '.';
            for (size_t i = 0; i < fraction; ++i) text += static_cast<char>('0' + (random() % 3 ? random() % 10 : 0));
        }
        double value = 0.0;
        ASSERT_EQ(reads(text, &value), isShortestByDefinition(text)) << text;
        expectWidthAlike(text);
    }
}

// Reading with the width answers as reading without it, with the same
// number, and gives a number's text the sum of its characters' advances.
TEST(RoundTripTextTest, ReadingWithTheWidthSumsTheAdvances) {
    for (const char* text : {"99999.259", "-0.001234567", "1e+22", "-1.7976931348623157e+308", "123456789012345680",
                             "-0", "0.5", "12500.000", "1e5", "x1", ""})
        expectWidthAlike(text);
}
