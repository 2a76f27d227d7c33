/*
 * Checks rounding, powers, inverse hyperbolic functions, angle conversion and the random
 * generators, above all at the edges of their ranges. Exact comparison is used where the result
 * must be exact, a tolerance elsewhere. The generators keep their visible state in a seed variable
 * of the caller, which has to be passed on from call to call.
 */
#include "framework/base/missingvalue.h"
#include "framework/base/numfunc.h"
#include "framework/base/random.h"

#include <gtest/gtest.h>
#include <cmath>

// Halves round away from zero, values beyond 32 bits stop at the nearest limit, and NaN gives 0. A
// missing value ends up as INT32_MAX.
TEST(NumFunc, RoundToInt) {
    struct Case {
        double x;
        int32_t r;
    } cases[] = {{2.5, 3}, {-2.5, -3},        {2.4999, 2},        {-2.4999, -2},
                 {0.0, 0}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}, {kMissingValue, INT32_MAX},
                 {NAN, 0}};
    for (auto c : cases) {
        EXPECT_EQ(roundToInt(c.x), c.r) << c.x;
        EXPECT_EQ(roundToNearestInt(c.x), c.r) << c.x;
    }
}

TEST(NumFunc, RoundToDecimals) {
    // 1.005 x 10 x 10 is 100.49999999999999 in doubles: the repeated
    // multiplication rounds it down.
    EXPECT_DOUBLE_EQ(roundToDecimals(1.005, 2), 1.0);
    // 1.25 is exact in binary, so 12.5 is a true half and goes up to 13.
    EXPECT_DOUBLE_EQ(roundToDecimals(1.25, 1), 1.3);
    EXPECT_DOUBLE_EQ(roundToDecimals(-1.25, 1), -1.3);
    EXPECT_DOUBLE_EQ(roundToDecimals(2.5, 0), 3.0);
    // A negative number of decimals leaves the value unchanged.
    EXPECT_DOUBLE_EQ(roundToDecimals(3.14159, -1), 3.14159);
}

TEST(NumFunc, Power) {
    // This differs from std::pow, which gives 1 for 0 to the power 0.
    EXPECT_EQ(power(0, 0), 0.0);
    EXPECT_EQ(power(5, 0), 1.0);
    EXPECT_EQ(power(2, -3), 0.125);
    EXPECT_EQ(power(-2, 3), -8.0);
    EXPECT_EQ(power(-2, 13), -8192.0);
    EXPECT_DOUBLE_EQ(power(10, 100), std::pow(10.0, 100.0));
    EXPECT_DOUBLE_EQ(power(2, 0.5), std::sqrt(2.0));
    EXPECT_TRUE(std::isnan(power(-2, 0.5)));
}

TEST(NumFunc, InverseHyperbolic) {
    EXPECT_NEAR(arsinh(1.0), 0.881373587019543, 1e-14);
    EXPECT_NEAR(arcosh(2.0), 1.316957896924816, 1e-14);
    EXPECT_NEAR(artanh(0.5), 0.549306144334055, 1e-14);
    // Arguments outside the domain, and the poles of artanh at 1 and -1, give the missing value
    // instead of NaN or infinity.
    EXPECT_EQ(arcosh(0.5), kMissingValue);
    EXPECT_EQ(artanh(1.0), kMissingValue);
    EXPECT_EQ(artanh(-1.0), kMissingValue);
}

TEST(NumFunc, AnglesAndBytes) {
    EXPECT_DOUBLE_EQ(degToRad(180), M_PI);
    EXPECT_DOUBLE_EQ(radToDeg(M_PI / 2), 90);
    // A full circle has 400 gon, so 200 gon are pi.
    EXPECT_DOUBLE_EQ(gonToRad(200), M_PI);
    EXPECT_DOUBLE_EQ(radToGon(M_PI), 200);
    unsigned char pair[2] = {1, 2};
    swapBytePair(pair);
    EXPECT_EQ(pair[0], 2);
    EXPECT_EQ(pair[1], 1);
}

TEST(Random, SeededSequenceIsTheMinimalStandardWithShuffle) {
    // Reference values of the minimal standard generator with a 32-entry
    // Bays-Durham shuffle, seeded with -1.
    int32_t seed = -1;
    EXPECT_DOUBLE_EQ(randomUniform(&seed), 0.41599935685098144);
    // The negative seed starts the sequence and is then overwritten with the running state.
    EXPECT_EQ(seed, 530511967);
    EXPECT_DOUBLE_EQ(randomUniform(&seed), 0.09196489075755929);
    EXPECT_DOUBLE_EQ(randomUniform(&seed), 0.7564104859514211);
    // Re-seeding restarts the same sequence.
    seed = -1;
    EXPECT_DOUBLE_EQ(randomUniform(&seed), 0.41599935685098144);
}

TEST(Random, UniformStaysInsideAndGaussHasUnitVariance) {
    int32_t seed = -12345;
    double sum = 0, sum2 = 0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        double u = randomUniform(&seed);
        ASSERT_GT(u, 0.0);
        ASSERT_LT(u, 1.0);
        double g = randomGauss(&seed);
        sum += g;
        sum2 += g * g;
    }
    // With 200000 draws the mean has a standard error of about 0.0022, so 0.01 leaves ample room;
    // the fixed seed makes the outcome repeatable.
    EXPECT_NEAR(sum / n, 0.0, 0.01);
    EXPECT_NEAR(sum2 / n, 1.0, 0.02);
}
