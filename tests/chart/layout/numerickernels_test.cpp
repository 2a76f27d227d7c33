#include "chart/layout/numerickernels.h"

#include <gtest/gtest.h>
#include <cmath>

TEST(SafeExp, ComputesInsideTheLimitsAndClampsOutside) {
    double r = 0;
    EXPECT_EQ(safeExp(&r, 700.0), 1);
    EXPECT_DOUBLE_EQ(r, std::exp(700.0));
    EXPECT_EQ(safeExp(&r, 700.0001), 0);
    EXPECT_EQ(r, 1e300);
    EXPECT_EQ(safeExp(&r, -700.0001), 0);
    EXPECT_EQ(r, 1e-300);
    EXPECT_EQ(safeExp(&r, 0.0), 1);
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(safeExp(&r, std::nan("")), 1);
    EXPECT_TRUE(std::isnan(r));
}

TEST(ComputeMeanVariance, SampleVarianceOfOneBasedValues) {
    const double x[] = {999.0, 2.0, 4.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0};
    double mean = 0, var = 0;
    computeMeanVariance(x, 8, &mean, &var);
    EXPECT_DOUBLE_EQ(mean, 5.0);
    EXPECT_DOUBLE_EQ(var, 32.0 / 7.0);
    // A large offset leaves the spread intact (two-pass formula).
    const double y[] = {0.0, 1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16};
    computeMeanVariance(y, 4, &mean, &var);
    EXPECT_DOUBLE_EQ(var, 30.0);
    computeMeanVariance(x, 1, &mean, &var);
    EXPECT_EQ(mean, 2.0);
    EXPECT_EQ(var, 0.0);
}
