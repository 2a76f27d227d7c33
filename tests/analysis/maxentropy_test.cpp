/*
 * Checks the three parts of maximum entropy analysis on small 1-based arrays whose index 0 is
 * padding: fitting prediction coefficients together with the mean square error they leave, turning
 * both into a power spectrum, and continuing a series with the coefficients. Expected values come
 * from hand calculation, a fixture file and a direct complex sum.
 */
#include "analysis/maxentropy.h"

#include <gtest/gtest.h>
#include <cmath>
#include <sstream>

#include "tests/analysis/fixtures.h"

using namespace analysis;

TEST(Burg, WorkedExample) {
    const double v[] = {0, 1, 2, 3, 4};
    double d[2] = {}, ms = 0;
    // The one coefficient is twice the sum of neighbour products over the sum of the neighbours'
    // squares: 2(2 + 6 + 12) = 40 over 5 + 13 + 25 = 43. The mean square of the data, 30 / 4 =
    // 7.5, then shrinks by the factor 1 - d1².
    ASSERT_EQ(burgCoefficients(v, 4, 1, &ms, d), 1);
    EXPECT_DOUBLE_EQ(d[1], 40.0 / 43);
    EXPECT_DOUBLE_EQ(ms, 7.5 * (1 - (40.0 / 43) * (40.0 / 43)));
}

TEST(Burg, MatchesAnIndependentBurgImplementation) {
    std::vector<std::string> lines = fixtureLines("burg.txt");
    ASSERT_EQ(lines.size(), 16u);
    for (size_t at = 0; at < lines.size(); at += 4) {
        std::string name;
        int n, m;
        std::istringstream(lines[at]) >> name >> n >> m;
        std::vector<double> values{0}, want{0};
        std::istringstream vs(lines[at + 1]), cs(lines[at + 2]);
        for (double v; vs >> v;) values.push_back(v);
        for (double v; cs >> v;) want.push_back(v);
        double wantMs = std::stod(lines[at + 3]);
        ASSERT_EQ(static_cast<int>(values.size()), n + 1) << name;
        std::vector<double> d(m + 1);
        double ms = 0;
        ASSERT_EQ(burgCoefficients(values.data(), n, m, &ms, d.data()), 1);
        for (int k = 1; k <= m; ++k) EXPECT_NEAR(d[k], want[k], 1e-12) << name << " d" << k;
        EXPECT_NEAR(ms, wantMs, 1e-12 * wantMs) << name;
        if (name == "ar2") {
            EXPECT_NEAR(d[1], 1.2, 0.1);
            EXPECT_NEAR(d[2], -0.6, 0.1);
        }
    }
}

TEST(MemSpectrum, AtZeroAndAgainstTheDirectSum) {
    const double d[] = {0, 0.5, -0.3, 0.1};
    // At f = 0 the cosines are 1 and the sines 0, so the denominator is (1 - (0.5 - 0.3 + 0.1))² =
    // 0.49.
    EXPECT_DOUBLE_EQ(memSpectrum(0.0, d, 3, 2.0), 2.0 / ((1 - 0.3) * (1 - 0.3)));
    for (double f : {0.05, 0.2, 0.37, 0.5}) {
        double re = 1, im = 0;
        for (int k = 1; k <= 3; ++k) {
            re -= d[k] * std::cos(2 * M_PI * f * k);
            im -= d[k] * std::sin(2 * M_PI * f * k);
        }
        EXPECT_NEAR(memSpectrum(f, d, 3, 2.0), 2.0 / (re * re + im * im), 1e-13) << f;
    }
}

TEST(PredictValues, ContinuesTheRecurrence) {
    const double v[] = {0, 1, 2, 3, 5};
    const double d[] = {0, 1.0, 1.0}; // Fibonacci-like
    double future[5] = {-1, -1, -1, -1, -1};
    ASSERT_EQ(predictValues(v, 4, d, 2, future, 3), 1);
    EXPECT_EQ(future[1], 8);
    EXPECT_EQ(future[2], 13);
    EXPECT_EQ(future[3], 21);
    ASSERT_EQ(predictValues(v, 4, d, 2, future, 0), 1);
    // Index 4 lies just past the three predictions, so its start value shows that neither call
    // wrote there.
    EXPECT_EQ(future[4], -1);
}

TEST(Burg, VanishingErrorsEndTheModelWithoutNaN) {
    const double zeros[] = {0, 0, 0, 0, 0, 0};
    // For a series of zeros the quotient that gives a coefficient is 0 / 0. The fill values 9 and
    // -1 prove that the zeros expected below were really written.
    double d[4] = {9, 9, 9, 9}, ms = -1;
    ASSERT_EQ(burgCoefficients(zeros, 5, 3, &ms, d), 1);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(d[k], 0.0);
    EXPECT_EQ(ms, 0.0);
    // Orders at or above n are cut to what the sequence holds.
    const double shortSeq[] = {0, 1, -1};
    double e[5] = {};
    ASSERT_EQ(burgCoefficients(shortSeq, 2, 4, &ms, e), 1);
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(std::isfinite(e[k]));
}
