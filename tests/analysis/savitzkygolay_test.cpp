#include "analysis/savitzkygolay.h"

#include <gtest/gtest.h>
#include <cmath>
#include <sstream>

#include "tests/analysis/fixtures.h"
#include "tests/analysis/matrix.h"
#include "tests/analysis/testdoubles.h"

using namespace analysis;

TEST(SavitzkyGolay, CoefficientsMatchScipy) {
    testdoubles::clear();
    std::vector<std::string> lines = fixtureLines("savgol.txt");
    ASSERT_EQ(lines.size(), 10u);
    for (const std::string& l : lines) {
        std::istringstream in(l);
        int nl, nr, order;
        in >> nl >> nr >> order;
        int np = nl + nr + 1;
        std::vector<double> want; // points i−nl .. i+nr
        for (double v; in >> v;) want.push_back(v);
        ASSERT_EQ(static_cast<int>(want.size()), np);
        std::vector<double> c(np + 1);
        ASSERT_EQ(savitzkyGolayCoefficients(c.data(), np, nl, nr, 0, order), 1);
        for (int k = -nl; k <= nr; ++k) {
            double got = c[((np - k) % np) + 1];
            // scipy's own weights carry its rounding in the twelfth digit.
            EXPECT_NEAR(got, want[k + nl], 1e-11) << l << " k " << k;
        }
    }
    EXPECT_TRUE(testdoubles::debugLines().empty());
}

// Exact rational weights (tests/fixtures/analysis/make_exact_references.py):
// every window the smoothing makes up to width 13 with every order, wider
// ones up to width 25 with low and high orders, one-sided ones included, and
// some derivatives. The normal equations lost up to 3e-2 at orders 10 to 12.
TEST(SavitzkyGolay, WeightsOfEveryWindowAndOrderAgreeWithExactReferences) {
    testdoubles::clear();
    int rows = 0, orders10to12 = 0, oneSided = 0;
    for (const std::string& l : fixtureLines("savgol_exact.txt")) {
        std::istringstream in(l);
        std::string kind;
        in >> kind;
        if (kind != "w") continue;
        int nl, nr, order, derivative;
        in >> nl >> nr >> order >> derivative;
        int np = nl + nr + 1;
        std::vector<double> want; // points i−nl .. i+nr
        for (double v; in >> v;) want.push_back(v);
        ASSERT_EQ(static_cast<int>(want.size()), np) << l;
        std::vector<double> c(np + 1);
        ASSERT_EQ(savitzkyGolayCoefficients(c.data(), np, nl, nr, derivative, order), 1);
        double scale = 0;
        for (double v : want) scale = std::fmax(scale, std::fabs(v));
        for (int k = -nl; k <= nr; ++k)
            ASSERT_NEAR(c[((np - k) % np) + 1], want[k + nl], 1e-10 * scale)
                << "nl " << nl << " nr " << nr << " order " << order << " derivative " << derivative << " k " << k;
        ++rows;
        orders10to12 += order >= 10 && order <= 12;
        oneSided += nl == 0 || nr == 0;
    }
    EXPECT_GT(rows, 400);
    EXPECT_GT(orders10to12, 40);
    EXPECT_GT(oneSided, 50);
    EXPECT_TRUE(testdoubles::debugLines().empty());
}

// The smoothing with its cut windows at both ends against the exact
// smoothing of the same doubles.
TEST(SavitzkyGolay, SmoothingAgreesWithExactReferences) {
    std::vector<std::string> lines = fixtureLines("savgol_exact.txt");
    int runs = 0;
    for (size_t at = 0; at < lines.size(); ++at) {
        std::istringstream head(lines[at]);
        std::string kind;
        int width, order, count;
        head >> kind;
        if (kind != "s") continue;
        head >> width >> order >> count;
        std::vector<double> values{0}, want{0};
        std::istringstream v(lines[at + 1]), w(lines[at + 2]);
        for (double d; v >> d;) values.push_back(d);
        for (double d; w >> d;) want.push_back(d);
        ASSERT_EQ(static_cast<int>(values.size()), count + 1);
        ASSERT_EQ(static_cast<int>(want.size()), count + 1);
        ASSERT_EQ(savitzkyGolaySmooth(width, order, values.data(), count), 1);
        for (int i = 1; i <= count; ++i)
            EXPECT_NEAR(values[i], want[i], 1e-10 * std::fabs(want[i]))
                << "width " << width << " order " << order << " point " << i;
        ++runs;
    }
    EXPECT_EQ(runs, 6);
}

TEST(SavitzkyGolay, SmoothingEdgeCases) {
    std::vector<double> v{0, 1, 4, 2, 8, 5, 7};
    std::vector<double> same = v;
    ASSERT_EQ(savitzkyGolaySmooth(1, 0, same.data(), 6), 1);
    EXPECT_EQ(same, v);
    // Order 0, width 3: moving average, two-point averages at the ends.
    std::vector<double> avg = v;
    ASSERT_EQ(savitzkyGolaySmooth(3, 0, avg.data(), 6), 1);
    EXPECT_DOUBLE_EQ(avg[1], 2.5);
    EXPECT_DOUBLE_EQ(avg[2], 7.0 / 3);
    EXPECT_DOUBLE_EQ(avg[5], 20.0 / 3);
    EXPECT_DOUBLE_EQ(avg[6], 6.0);
    // Width 5, order 2 reproduces a parabola everywhere, ends included.
    std::vector<double> p{0};
    for (int i = 1; i <= 9; ++i) p.push_back(2 - 0.5 * i + 0.3 * i * i);
    std::vector<double> q = p;
    ASSERT_EQ(savitzkyGolaySmooth(5, 2, q.data(), 9), 1);
    for (int i = 1; i <= 9; ++i) EXPECT_NEAR(q[i], p[i], 1e-12) << i;
    // Width 5, order 1 at point 1 uses points 1 to 3: the line through them at 1.
    std::vector<double> w{0, 1, 2, 6, 100, 100};
    ASSERT_EQ(savitzkyGolaySmooth(5, 1, w.data(), 5), 1);
    // The line through (1, 1), (2, 2), (3, 6): 3 at 2, slope 2.5.
    EXPECT_NEAR(w[1], 0.5, 1e-12);
}

TEST(SavitzkyGolay, EndWindowsTooShortForTheOrderKeepTheirValues) {
    testdoubles::clear();
    std::vector<double> v{0, 3, -1, 4, 1, 5, 9, 2, 6};
    std::vector<double> s = v;
    ASSERT_EQ(savitzkyGolaySmooth(5, 3, s.data(), 8), 1);
    // Point 1 sees points 1..3 only: the quadratic through them keeps point 1.
    EXPECT_NEAR(s[1], v[1], 1e-12);
    EXPECT_NEAR(s[8], v[8], 1e-12);
    for (int i = 1; i <= 8; ++i) EXPECT_TRUE(std::isfinite(s[i]));
    EXPECT_TRUE(testdoubles::debugLines().empty());
}

TEST(LuDecompose, SolvesAndReportsAZeroRow) {
    testdoubles::clear();
    TestMatrix a(3, 3);
    const double m[3][3] = {{0, 2, 1}, {4, 1, -1}, {2, 3, 5}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) a[i][j] = m[i - 1][j - 1];
    int index[4];
    double parity = 0;
    ASSERT_EQ(luDecompose(a.get(), 3, index, &parity), 1);
    double b[] = {0, 0, 0, 0};
    const double x[] = {1, -2, 3};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) b[i + 1] += m[i][j] * x[j];
    luBackSubstitute(a.get(), 3, index, b);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(b[i], x[i - 1], 1e-14);
    EXPECT_TRUE(parity == 1 || parity == -1);
    TestMatrix z(2, 2);
    z[1][1] = 1;
    EXPECT_EQ(luDecompose(z.get(), 2, index, &parity), 1);
    ASSERT_FALSE(testdoubles::debugLines().empty());
    EXPECT_EQ(testdoubles::debugLines()[0], "Singular matrix in routine ludcmp");
    EXPECT_EQ(z[2][2], 1e-300);
}

TEST(SavitzkyGolay, BadArgumentsAreReported) {
    testdoubles::clear();
    std::vector<double> c(4);
    EXPECT_EQ(savitzkyGolayCoefficients(c.data(), 3, 1, 1, 3, 2), 1);
    ASSERT_FALSE(testdoubles::debugLines().empty());
    EXPECT_EQ(testdoubles::debugLines()[0], "bad args in savgol");
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(c[k], 0.0);
    // A window wider than the np places: its slots would fall before c[1]
    // (a write outside the array); nothing is written but zeros in c[1..np].
    testdoubles::clear();
    std::vector<double> guarded(8, 7.0);
    EXPECT_EQ(savitzkyGolayCoefficients(guarded.data() + 2, 3, 2, 2, 0, 2), 1);
    EXPECT_EQ(testdoubles::debugLines().size(), 1u);
    EXPECT_EQ(guarded[0], 7.0);
    EXPECT_EQ(guarded[1], 7.0);
    EXPECT_EQ(guarded[2], 7.0); // c[0], not part of the weights
    for (int k = 3; k <= 5; ++k) EXPECT_EQ(guarded[k], 0.0);
    EXPECT_EQ(guarded[6], 7.0);
}
