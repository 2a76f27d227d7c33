/*
 * Checks the straight-line fit y = a + b x with errors in both coordinates against reference
 * results, a plain weighted fit and data whose answer is known. The columns are 1-based, with
 * element 0 as padding, and go through a small wrapper that holds the outputs. One test also
 * evaluates the chi-square at a fixed angle to look at the point weights. Alerts and debug lines
 * collect in a shared recorder, so it is cleared before a fit whose messages are checked.
 */
#include "analysis/xyerrorline.h"

#include <gtest/gtest.h>
#include <cmath>

#include "analysis/floatguard.h"
#include "analysis/specialfunctions.h"
#include "analysis/svdfit.h"
#include "resources/stringids.h"
#include "tests/analysis/fixtures.h"
#include "tests/analysis/matrix.h"
#include "tests/analysis/testdoubles.h"

using namespace analysis;

namespace {

// The outputs start at -7 so that a test can tell whether a failed fit wrote to them. The point
// count is the size of x less one, so the four vectors must be equally long, and {0} means no
// points.
struct LineFit {
    double a = -7, b = -7, siga = -7, sigb = -7, chi2 = -7, q = -7;
    int run(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& sx,
            const std::vector<double>& sy) {
        return fitLineWithXYErrors(x.data(), y.data(), static_cast<int>(x.size()) - 1, sx.data(), sy.data(), &a, &b,
                                   &siga, &sigb, &chi2, &q);
    }
};

// Recomputes the fit's chi-square from the raw columns: an x error counts as a y error scaled by
// the slope, giving each point the variance sy² + b² sx².
double chiSquare(const PointSet& s, double a, double b) {
    double chi = 0;
    for (int i = 1; i <= s.n(); ++i) {
        double x = s.columns[0][i], y = s.columns[1][i], sx = s.columns[2][i], sy = s.columns[3][i];
        chi += (y - a - b * x) * (y - a - b * x) / (sy * sy + b * b * sx * sx);
    }
    return chi;
}

} // namespace

// York's method and ODRPACK (through scipy) minimise the same chi-square; the
// angle search stops at its tolerance of 0.001, so the minimum matches closely
// and the parameters to about three digits.
TEST(XYErrorLine, MatchesYorkAndOrthogonalDistanceRegression) {
    std::vector<PointSet> sets = readPointSets("xyerror_line.txt", 4, 2);
    // Without the count, an empty fixture would skip the loop and pass.
    ASSERT_EQ(sets.size(), 3u);
    for (const PointSet& s : sets) {
        testdoubles::clear();
        // The reference holds a, b, their errors in the same order, then chi-square.
        const std::vector<double>& york = s.reference("york");
        const std::vector<double>& odr = s.reference("odr");
        ASSERT_EQ(york.size(), 5u);
        LineFit f;
        ASSERT_EQ(f.run(s.columns[0], s.columns[1], s.columns[2], s.columns[3]), 1) << s.name;
        EXPECT_NEAR(f.chi2, york[4], 1e-5 * york[4]) << s.name;
        EXPECT_NEAR(f.chi2, chiSquare(s, f.a, f.b), 1e-9 * f.chi2) << s.name;
        EXPECT_NEAR(f.b, york[1], 2e-3 * std::fabs(york[1])) << s.name;
        EXPECT_NEAR(f.b, odr[1], 2e-3 * std::fabs(odr[1])) << s.name;
        // The intercept's tolerance is a fraction of its own standard error, since a relative one
        // would fail for an intercept near zero.
        EXPECT_NEAR(f.a, york[0], 0.2 * york[2]) << s.name;
        // The chi-square + 1 contour and York's formulas agree on the errors.
        EXPECT_NEAR(f.sigb, york[3], 0.05 * york[3]) << s.name;
        EXPECT_NEAR(f.siga, york[2], 0.1 * york[2]) << s.name;
        EXPECT_NEAR(f.q, getChiProb(0.5 * (s.n() - 2), 0.5 * f.chi2), 1e-12) << s.name;
        EXPECT_TRUE(testdoubles::alerts().empty()) << s.name;
    }
}

TEST(XYErrorLine, PointsOnALineGiveTheLine) {
    testdoubles::clear();
    std::vector<double> x{0, 1, 2, 3, 4, 5, 6}, y{0}, sx(7, 0.1), sy(7, 0.2);
    for (int i = 1; i <= 6; ++i) y.push_back(4.0 - 0.75 * x[i]);
    LineFit f;
    ASSERT_EQ(f.run(x, y, sx, sy), 1);
    EXPECT_NEAR(f.b, -0.75, 1e-6);
    EXPECT_NEAR(f.a, 4.0, 1e-5);
    EXPECT_NEAR(f.chi2, 0.0, 1e-8);
    EXPECT_NEAR(f.q, 1.0, 1e-12);
    EXPECT_LT(f.sigb, 1.0);
}

TEST(XYErrorLine, WithoutXErrorsItIsTheWeightedLeastSquaresLine) {
    testdoubles::clear();
    std::vector<double> x{0, 0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<double> y{0, 1.2, 2.9, 5.3, 6.8, 9.4, 10.7, 13.2, 15.1};
    // With sx zero the slope drops out of the variances, leaving ordinary weights 1/sy².
    std::vector<double> sx(9, 0.0), sy{0, 0.3, 0.5, 0.2, 0.4, 0.6, 0.3, 0.5, 0.4};
    LineFit f;
    ASSERT_EQ(f.run(x, y, sx, sy), 1);
    TestMatrix u(8, 2), v(2, 2);
    double w[3], coef[3], chisq;
    ASSERT_EQ(svdFit(x.data(), y.data(), sy.data(), 8, coef, 2, u.get(), v.get(), w, &chisq), 1);
    EXPECT_NEAR(f.b, coef[2], 1e-3 * std::fabs(coef[2]));
    EXPECT_NEAR(f.a, coef[1], 1e-2 * std::fabs(coef[1]));
    EXPECT_NEAR(f.chi2, chisq, 1e-6 * chisq);
}

TEST(XYErrorLine, HugeErrorsLeaveTheParametersUndetermined) {
    testdoubles::clear();
    // Errors of 1000 dwarf the scatter: a line through the points' centre has a chi-square of
    // about 1e-5 at most, whatever its slope, so the rise of 1 that defines the errors is never
    // reached.
    std::vector<double> x{0, 1, 2, 3, 4}, y{0, 1.0, 2.5, 2.0, 4.2}, sx(5, 1e3), sy(5, 1e3);
    LineFit f;
    ASSERT_EQ(f.run(x, y, sx, sy), 1);
    EXPECT_EQ(f.siga, kXyErrorBig);
    EXPECT_EQ(f.sigb, kXyErrorBig);
}

TEST(XYErrorLine, AnExactPointGetsTheCappedWeight) {
    testdoubles::clear();
    XYErrorLineState s;
    s.n = 2;
    s.x = {0, 1, 2};
    s.y = {0, 1, 3};
    s.sx = {0, 0, 0.5};
    s.sy = {0, 0, 0.5};
    s.w.assign(3, 0);
    chiSquareAtAngle(0.3, s, 0.0);
    EXPECT_EQ(s.w[1], kXyErrorBig);
    // The slope is the tangent of the angle: tan(0.3)² is about 0.0957, so the variance is 0.2739
    // and the weight about 3.65.
    EXPECT_NEAR(s.w[2], 1.0 / (0.25 * std::tan(0.3) * std::tan(0.3) + 0.25), 1e-12);
    // The whole fit accepts it and passes through the exact point.
    std::vector<double> x{0, 0, 1, 2, 3, 4}, y{0, 1.0, 2.2, 2.8, 4.1, 5.0};
    std::vector<double> sx{0, 0.1, 0.1, 0.0, 0.1, 0.1}, sy{0, 0.2, 0.2, 0.0, 0.2, 0.2};
    LineFit f;
    ASSERT_EQ(f.run(x, y, sx, sy), 1);
    // The exact point is element 3, (2, 2.8); its capped weight outweighs the others, which pins
    // the line there.
    EXPECT_NEAR(f.a + f.b * 2.0, 2.8, 1e-6);
    EXPECT_TRUE(testdoubles::alerts().empty());
}

TEST(XYErrorLine, TwoPointsAndConstantY) {
    testdoubles::clear();
    LineFit two;
    ASSERT_EQ(two.run({0, 1, 3}, {0, 2, 6}, {0, 0.1, 0.1}, {0, 0.1, 0.1}), 1);
    EXPECT_NEAR(two.b, 2.0, 1e-5);
    // Zero degrees of freedom reach the probability, which reports them.
    ASSERT_FALSE(testdoubles::debugLines().empty());
    EXPECT_NE(testdoubles::debugLines()[0].find("getChiProb"), std::string::npos);
    // Drops the messages of the two-point fit, so the final alert check concerns the flat line
    // alone.
    testdoubles::clear();
    LineFit flat;
    ASSERT_EQ(flat.run({0, 1, 2, 3}, {0, 5, 5, 5}, {0, 0.1, 0.1, 0.1}, {0, 0.1, 0.1, 0.1}), 1);
    EXPECT_NEAR(flat.b, 0.0, 1e-9);
    EXPECT_NEAR(flat.a, 5.0, 1e-9);
    EXPECT_TRUE(testdoubles::alerts().empty());
}

TEST(XYErrorLine, DegenerateDataIsRefusedWithTheFitMessage) {
    struct Case {
        const char* name;
        std::vector<double> x, y, sx, sy;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"one point", {0, 1}, {0, 2}, {0, 0.1}, {0, 0.1}},
        {"no points", {0}, {0}, {0}, {0}},
        {"all x equal", {0, 2, 2, 2}, {0, 1, 2, 3}, {0, 0.1, 0.1, 0.1}, {0, 0.1, 0.1, 0.1}},
        {"NaN y", {0, 1, 2, 3}, {0, 1, nan, 3}, {0, 0.1, 0.1, 0.1}, {0, 0.1, 0.1, 0.1}},
        {"infinite error", {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 0.1, INFINITY, 0.1}, {0, 0.1, 0.1, 0.1}},
    };
    for (const Case& c : cases) {
        testdoubles::clear();
        LineFit f;
        EXPECT_EQ(f.run(c.x, c.y, c.sx, c.sy), 0) << c.name;
        EXPECT_EQ(f.a, -7) << c.name << ": output written on failure";
        // Exactly one alert is expected, and the assertion also guards the index that follows.
        ASSERT_EQ(testdoubles::alerts().size(), 1u) << c.name;
        EXPECT_EQ(testdoubles::alerts()[0], ids::analysis::floatError);
    }
}
