#include "chart/layout/numerickernels.h"

#include <gtest/gtest.h>
#include <cfloat>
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

TEST(ComputeMeanVariance, HugeValuesGiveFiniteResults) {
    double mean = 0, var = 0;
    // The plain sum overflows: the mean was infinite and the variance NaN.
    const double alternating[] = {0, 1e308, -1e308, 1e308};
    computeMeanVariance(alternating, 3, &mean, &var);
    EXPECT_NEAR(mean, 1e308 / 3, 1e293);
    EXPECT_EQ(var, DBL_MAX); // the true 1.33e616 lies beyond the doubles
    const double equal[] = {0, 1.5e308, 1.5e308, 1.5e308, 1.5e308};
    computeMeanVariance(equal, 4, &mean, &var);
    EXPECT_EQ(mean, 1.5e308);
    EXPECT_EQ(var, 0.0);
    // Squared deviations whose sum overflows unscaled, a variance that fits.
    const double spread[] = {0, 1e154, -1e154, 1e154, -1e154};
    computeMeanVariance(spread, 4, &mean, &var);
    EXPECT_EQ(mean, 0.0);
    EXPECT_DOUBLE_EQ(var, 1e308 / 3 * 4);
    // Not-finite input stays not finite.
    const double withNan[] = {0, 1.0, std::nan(""), 3.0};
    computeMeanVariance(withNan, 3, &mean, &var);
    EXPECT_TRUE(std::isnan(mean));
}
