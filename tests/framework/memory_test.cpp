#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/muldiv.h"
#include "framework/base/sine.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>

TEST(Memory, AllocZeroFillsAndRefusesEmptySizes) {
    EXPECT_EQ(allocMem(0), nullptr);
    EXPECT_EQ(allocMem(-5), nullptr);
    freeMem(nullptr);
    auto* p = static_cast<unsigned char*>(allocMem(64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0) << i;
    freeMem(p);
}

TEST(Memory, ReallocKeepsOldBytesAndZeroesTheGain) {
    auto* p = static_cast<unsigned char*>(allocMem(10));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 10);
    // Make the heap hand back dirty memory for the grown block if it can.
    void* dirty = allocMem(4096);
    std::memset(dirty, 0xCD, 4096);
    freeMem(dirty);
    p = static_cast<unsigned char*>(reallocMem(p, 20, 10));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], 0xAB) << i;
    for (int i = 10; i < 20; ++i) EXPECT_EQ(p[i], 0) << i;
    EXPECT_EQ(reallocMem(p, 0, 20), nullptr); // released (ASan would report a leak otherwise)
}

TEST(Memory, ReallocOfNullAllocatesAndNegativeSizeKeepsTheBlock) {
    auto* p = static_cast<char*>(reallocMem(nullptr, 8, 0));
    ASSERT_NE(p, nullptr);
    p[0] = 'x';
    EXPECT_EQ(reallocMem(p, -1, 8), nullptr);
    EXPECT_EQ(p[0], 'x');
    freeMem(p);
}

TEST(Matrix, RowsAreContiguousAndZero) {
    auto** rows = static_cast<double**>(allocMatrix(3, 4, 8));
    ASSERT_NE(rows, nullptr);
    for (int i = 1; i < 3; ++i) EXPECT_EQ(reinterpret_cast<char*>(rows[i]) - reinterpret_cast<char*>(rows[i - 1]), 32);
    // The rows start right after the three row pointers.
    EXPECT_EQ(reinterpret_cast<char*>(rows[0]), reinterpret_cast<char*>(rows) + 3 * sizeof(void*));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(rows[i][j], 0.0);
    rows[2][3] = 7.5; // last element is inside the block (ASan checks)
    freeMatrix(rows);
}

TEST(Matrix, RefusesSizesThatOverflowOrAreNegative) {
    struct Case {
        int32_t rows, columns, size;
    } cases[] = {
        {-1, 4, 8},
        {3, -4, 8},
        {3, 4, -8},
        // 65536 x 65536 x 8 wraps to 0 in 32 bits and would give a block of
        // only the row table; refused or truly allocated, never too small.
        {INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MAX, INT32_MAX, 8},
    };
    for (auto c : cases) EXPECT_EQ(allocMatrix(c.rows, c.columns, c.size), nullptr) << c.rows << " " << c.columns;
}

TEST(Matrix, NoRowsGivesAnEmptyTable) {
    void* m = allocMatrix(0, 10, 8);
    EXPECT_NE(m, nullptr);
    freeMatrix(m);
    freeMatrix(nullptr);
}

TEST(MulDiv, ExtendedPrecisionAndTruncation) {
    EXPECT_EQ(mulDiv(2000000000, 3, 4), 1500000000);
    EXPECT_EQ(mulDiv(7, 1, 2), 3);
    EXPECT_EQ(mulDiv(-7, 1, 2), -3);
    EXPECT_EQ(mulDiv(2000000000, 2000000000, 2000000000), 2000000000);
    EXPECT_EQ(mulDiv(INT32_MAX, 4, 1), INT32_MAX); // saturates instead of wrapping
    EXPECT_EQ(mulDiv(5, 1, 0), INT32_MAX);
    EXPECT_EQ(mulDiv(0, 1, 0), 0);
}

struct RoundCase {
    int32_t a, b, c;
    int32_t expected;
};

// Nearest integer, halves away from zero, for either sign of the quotient.
const RoundCase kRoundCases[] = {
    // Non-negative quotients: (a x b + c / 2) / c as always.
    {7, 1, 2, 4},        // 3.5
    {25400, 1, 3, 8467}, // 8466.67
    {5, 1, 10, 1},       // 0.5
    {4, 1, 10, 0},       // 0.4
    {1, 1, 3, 0},        // 0.33
    {2, 1, 3, 1},        // 0.67
    {-7, 1, -2, 4},      // 3.5 with both signs negative
    {-5, 1, -10, 1},     // 0.5
    {0, 5, 7, 0},
    {0, 5, -7, 0},
    {25400, 6763728, 2147483647, 80}, // page micrometres to an 80 dpi screen
    // Negative quotients: the same rounding of the magnitude, negated.
    {-7, 1, 2, -4},     // -3.5 away from zero, not -3
    {-7, 1, 10, -1},    // -0.7 is -1, not 0
    {-5, 1, 10, -1},    // -0.5
    {-4, 1, 10, 0},     // -0.4
    {-1, 1, 3, 0},      // -0.33
    {-2, 1, 3, -1},     // -0.67
    {7, 1, -10, -1},    // the divisor's sign counts too
    {-100, 7, 7, -100}, // an exact quotient stays, not -99
    {100, 7, -7, -100},
    {-2000000000, 3, 4, -1500000000},
    {25400, -6763728, 2147483647, -80}, // a flipped axis: -80, not -79
    {25560, -6763728, 2147483647, -81}, // -80.504
    {-100, -2147483647, -2147483647, -100},
    // Saturation and a zero divisor, as before.
    {INT32_MAX, 4, 1, INT32_MAX},
    {INT32_MIN, 4, 1, INT32_MIN},
    {INT32_MIN, -1, 1, INT32_MAX},
    {5, 1, 0, INT32_MAX},
    {-5, 1, 0, INT32_MIN},
    {0, 1, 0, 0},
};

TEST(MulDiv, RoundRoundsToNearestWithHalvesAwayFromZero) {
    for (const RoundCase& t : kRoundCases)
        EXPECT_EQ(mulDivRound(t.a, t.b, t.c), t.expected) << t.a << " x " << t.b << " / " << t.c;
}

TEST(MulDiv, RoundIsSymmetricAroundZeroAndMatchesExactRounding) {
    for (int32_t c : {1, 2, 3, 4, 7, 10, 254, 25400, -3, -10}) {
        for (int32_t x = -3000; x <= 3000; ++x) {
            int64_t magnitude = x < 0 ? -int64_t{x} : x, divisor = c < 0 ? -int64_t{c} : c;
            int64_t rounded = (2 * magnitude + divisor) / (2 * divisor);
            int64_t expected = (x < 0) != (c < 0) ? -rounded : rounded;
            ASSERT_EQ(mulDivRound(x, 1, c), expected) << x << " / " << c;
            ASSERT_EQ(mulDivRound(-x, 1, c), -mulDivRound(x, 1, c)) << x << " / " << c;
            if (x >= -32768 && x <= 32767) {
                ASSERT_EQ(mulDivRoundShort(static_cast<int16_t>(x), 1, static_cast<int16_t>(c)), expected)
                    << x << " / " << c;
            }
        }
    }
}

TEST(MulDiv, RoundShortRoundsLikeRound) {
    struct ShortCase {
        int16_t a, b, c;
        int16_t expected;
    };
    const ShortCase cases[] = {
        {7, 1, 2, 4},
        {-7, 1, 2, -4},
        {-7, 1, 10, -1},
        {7, 1, -10, -1},
        {-7, 1, -2, 4},
        {-100, 3, 3, -100},
        {5, 1, 10, 1},
        {-5, 1, 10, -1},
        {1, 1, 0, 0},
        {-1, 1, 0, 0},
        {60, 25400, 1524, 1000}, // sixtieths of a millimetre to micrometres
        {-60, 25400, 1524, -1000},
    };
    for (const ShortCase& t : cases)
        EXPECT_EQ(mulDivRoundShort(t.a, t.b, t.c), t.expected) << t.a << " x " << t.b << " / " << t.c;
}

TEST(MulDiv, RoundingVariants) {
    EXPECT_EQ(mulDivShort(300, 300, 7), static_cast<int16_t>(90000 / 7));
    EXPECT_EQ(mulDivShort(-7, 1, 2), -3);
    EXPECT_EQ(mulDivShort(1, 1, 0), 0);
    EXPECT_EQ(mulDivNearest(5, 2, 1), 3);
    EXPECT_EQ(mulDivNearest(-5, 2, 1), -3);
    EXPECT_EQ(mulDivNearest(4, 3, 1), 1);
    EXPECT_EQ(mulDivNearest(10, 4, 1), 3); // 2.5 away from zero
    EXPECT_EQ(mulDivNearest(2000000000, 2, 2), 2000000000);
}

TEST(Sine, TableAndQuadrants) {
    struct Case {
        int16_t angle, sine;
    } cases[] = {{0, 0},        {3, 1716},     {30, 16383},   {90, 32767},  {150, 16383}, {180, 0},
                 {210, -16383}, {270, -32767}, {330, -16383}, {450, 32767}, {360, 0},     {-30, -16383}};
    for (auto c : cases) EXPECT_EQ(sinDeg(c.angle), c.sine) << c.angle;
    EXPECT_EQ(cosDeg(0), 32767);
    EXPECT_EQ(cosDeg(60), 16383);
    EXPECT_EQ(cosDeg(180), -32767);
    EXPECT_EQ(cosDeg(32767), sinDeg(32767 % 360 + 90)); // no 16-bit overflow
}
