// The number encodings of worksheet files: packed words and 80-bit reals,
// the latter against the doubles that exact fractions round them to.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/table/worksheetnumbers.h"

namespace {

TEST(PackedNumber, DecodesEachScaleAndTheHalf) {
    struct Case {
        uint16_t word;
        double value;
    };
    const Case cases[] = {
        {0x0001, 0.0},      // m 0, x10000
        {0x0044, 34.0},     // bit 0 clear: the word halved
        {0xFFFE, -1.0},     // bit 0 clear, negative
        {0x003D, 1.5},      // m 1, half, x1
        {0xFFE1, -10000},   // m -1, x10000
        {0x0023, 1000.0},   // m 1, x1000
        {0x0065, 0.3},      // m 3, /10
        {0x0067, 0.03},     // m 3, /100
        {0x0069, 0.003},    // m 3, /1000
        {0x006B, 0.0003},   // m 3, /10000
        {0x004F, 2.0 / 32}, // m 2, /32
        {0xFFDD, -1.5},     // m -2 (an arithmetic shift), plus the half, x1
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.value, unpackWorksheetNumber(c.word)) << std::hex << c.word;
}

std::vector<uint8_t> hexBytes(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t k = 0; k + 1 < hex.size(); k += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(k, 2), nullptr, 16)));
    return out;
}

TEST(ExtendedReal, MatchesExactFractionsRoundedOnce) {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/io/table/extended.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string raw, expected;
        fields >> raw >> expected;
        const std::vector<uint8_t> bytes = hexBytes(raw);
        ASSERT_EQ(10u, bytes.size()) << line;
        const double want = expected == "inf" ? HUGE_VAL : std::strtod(expected.c_str(), nullptr);
        const double got = decodeExtendedReal(bytes.data());
        // Bit for bit: the ties and the subnormal results must round once.
        EXPECT_EQ(want, got) << line << " got " << std::hexfloat << got;
        EXPECT_EQ(std::signbit(want), std::signbit(got)) << line;
        ++count;
    }
    EXPECT_GT(count, 10);
}

TEST(ExtendedReal, NegativeInfinityExponentStaysTheMissingValue) {
    // The missing value is +infinity whatever the sign bit says.
    const uint8_t bytes[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF};
    EXPECT_EQ(HUGE_VAL, decodeExtendedReal(bytes));
}

} // namespace
