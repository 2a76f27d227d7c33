/*
 * Fits polynomials to small data sets with fitOrthogonalPolynomial and checks the results against
 * hand-worked values, known polynomials and numpy. A fit gives the same polynomial in two forms:
 * coefficients c with the recurrence terms alpha and beta, read by evalOrthogonalSeries and
 * orthoPolyValue, and plain power coefficients b, read by evalPowerSeries. The data arrays are
 * 1-based, so entry 0 of x and y is padding. Alerts collect in testdoubles, which the tests share,
 * so it is cleared before a fit.
 */
#include "analysis/orthopoly.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/floatguard.h"
#include "resources/stringids.h"
#include "tests/analysis/testdoubles.h"

using namespace analysis;

namespace {

// Owns the buffers the fit writes to, sized from the degree: c, alpha, beta and b hold d + 1
// entries, so index d is the last valid one. run passes on the fit's result, 1 for success and 0
// for failure.
struct OrthoFit {
    explicit OrthoFit(int d) : d(d), work(orthoWorkSize(d)), c(d + 1), alpha(d + 1), beta(d + 1), b(d + 1) {}
    int run(const std::vector<double>& x, const std::vector<double>& y) {
        // The padding entry is not a point, hence size() - 1. Only x is measured, so y must be at
        // least as long.
        return fitOrthogonalPolynomial(d, work.data(), static_cast<int>(x.size()) - 1, x.data(), y.data(), c.data(),
                                       alpha.data(), beta.data(), b.data());
    }
    int d;
    std::vector<double> work, c, alpha, beta, b;
};

} // namespace

TEST(OrthogonalPolynomial, DegreeOneIsTheLeastSquaresLine) {
    testdoubles::clear();
    std::vector<double> x{0, 0, 1, 2, 3}, y{0, 1, 2, 2, 5};
    OrthoFit f(1);
    ASSERT_EQ(f.run(x, y), 1);
    // The mean of y is 10 / 4 = 2.5 and that of x is 6 / 4 = 1.5. The slope is the sum of (x -
    // 1.5)(y - 2.5), 6, over the sum of (x - 1.5) squared, 5, which gives 1.2.
    EXPECT_DOUBLE_EQ(f.c[0], 2.5);
    EXPECT_DOUBLE_EQ(f.alpha[1], 1.5);
    EXPECT_NEAR(f.c[1], 1.2, 1e-15);
    // c[1] multiplies x - alpha[1], so the constant term of the power form is 2.5 - 1.2 * 1.5 =
    // 0.7.
    EXPECT_NEAR(f.b[0], f.c[0] - f.c[1] * f.alpha[1], 1e-15);
    EXPECT_NEAR(f.b[1], f.c[1], 1e-15);
}

TEST(OrthogonalPolynomial, ReproducesPolynomialsUpToItsDegree) {
    testdoubles::clear();
    const double coef[] = {2.0, -1.0, 0.5, 0.25};
    std::vector<double> x{0}, y{0};
    for (int i = 0; i < 12; ++i) {
        double xv = -3.0 + 0.7 * i;
        x.push_back(xv);
        y.push_back(coef[0] + xv * (coef[1] + xv * (coef[2] + xv * coef[3])));
    }
    // Degree 3 fits the cubic exactly; at degree 5 the two surplus coefficients must come out as
    // 0.
    for (int d : {3, 5}) {
        OrthoFit f(d);
        ASSERT_EQ(f.run(x, y), 1) << d;
        for (int j = 0; j <= d; ++j) EXPECT_NEAR(f.b[j], j < 4 ? coef[j] : 0.0, 1e-12) << d << " " << j;
    }
}

TEST(OrthogonalPolynomial, BothEvaluatorsAgreeAndThePolynomialsAreOrthogonal) {
    testdoubles::clear();
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> dist(-1, 1);
    std::vector<double> x{0}, y{0};
    for (int i = 0; i < 30; ++i) {
        x.push_back(10 + 5 * dist(rng));
        y.push_back(std::sin(x.back()) + 0.1 * dist(rng));
    }
    const int d = 4;
    OrthoFit f(d);
    ASSERT_EQ(f.run(x, y), 1);
    // The data lie between 5 and 15, so 4.0 and 16.0 check the agreement outside them as well.
    for (double xv : {4.0, 9.5, 12.25, 16.0}) {
        double ortho = evalOrthogonalSeries(d, xv, f.alpha.data(), f.beta.data(), f.c.data());
        double direct = 0;
        for (int k = 0; k <= d; ++k) direct += f.c[k] * orthoPolyValue(k, xv, f.alpha.data(), f.beta.data());
        EXPECT_NEAR(ortho, direct, 1e-10 * std::fmax(1.0, std::fabs(direct)));
        // The bound is looser here because the large powers of x partly cancel, which costs the
        // power form some digits.
        EXPECT_NEAR(evalPowerSeries(d, xv, f.b.data()), ortho, 1e-8 * std::fmax(1.0, std::fabs(ortho)));
    }
    for (int j = 0; j <= d; ++j)
        for (int k = 0; k < j; ++k) {
            double s = 0, nj = 0, nk = 0;
            for (int i = 1; i <= 30; ++i) {
                double pj = orthoPolyValue(j, x[i], f.alpha.data(), f.beta.data());
                double pk = orthoPolyValue(k, x[i], f.alpha.data(), f.beta.data());
                s += pj * pk;
                nj += pj * pj;
                nk += pk * pk;
            }
            // Dividing by both norms makes the bound independent of how large the polynomials'
            // values are.
            EXPECT_NEAR(s / std::sqrt(nj * nk), 0.0, 1e-10) << j << " " << k;
        }
}

TEST(OrthogonalPolynomial, LowDegreeEvaluators) {
    const double b[] = {3.5};
    EXPECT_EQ(evalPowerSeries(0, 123.0, b), 3.5);
    const double c[] = {2.0, 3.0};
    const double alpha[] = {0, 1.0};
    const double beta[] = {0, 0};
    EXPECT_EQ(evalOrthogonalSeries(0, 5.0, alpha, beta, c), 2.0);
    // The degree 1 polynomial is x - alpha[1] = 4, so the sum is 14. Such small integers are exact
    // in a double, which permits EXPECT_EQ.
    EXPECT_EQ(evalOrthogonalSeries(1, 5.0, alpha, beta, c), 2.0 + 3.0 * 4.0);
    const double b3[] = {1, -2, 0, 1};
    EXPECT_EQ(evalPowerSeries(3, 2.0, b3), 1 - 4 + 8);
}

// With m distinct x values, the orthogonal polynomial of degree m is zero at each of them. Its sum
// of squares then vanishes up to rounding, and no coefficient can be determined by dividing by it.
TEST(OrthogonalPolynomial, DegreeAtTheDistinctXCountTakesTheErrorPath) {
    struct Case {
        const char* name;
        int d;
        std::vector<double> x, y;
    };
    // Three distinct x values repeated 3000 times: the sums over all points
    // round the recurrence coefficients more than a few points do.
    std::vector<double> manyX{0}, manyY{0};
    for (int i = 0; i < 9000; ++i) {
        manyX.push_back(0.1 + 0.6 * (i % 3));
        manyY.push_back(std::sin(i));
    }
    const Case cases[] = {
        {"two distinct x, degree 2", 2, {0, 1, 2, 1, 2}, {0, 1, 2, 3, 4}},
        {"all x equal, degree 1", 1, {0, 3, 3, 3}, {0, 1, 2, 3}},
        // gamma_3 is rounding noise, not zero: without a relative test the
        // fit returned coefficients near 1e15 as a success.
        {"three x, degree 3", 3, {0, 0.1, 0.7, 1.3}, {0, 1, 2, 0.5}},
        {"three x, degree 5", 5, {0, 0.1, 0.7, 1.3}, {0, 1, 2, 0.5}},
        {"three x near 1e6, degree 3", 3, {0, 1e6 + 0.1, 1e6 + 0.7, 1e6 + 1.3}, {0, 1, 2, 0.5}},
        {"three tiny x, degree 3", 3, {0, 1e-9, 7e-9, 1.3e-8}, {0, 1, 2, 0.5}},
        {"three x repeated, degree 3", 3, manyX, manyY},
        {"NaN y", 1, {0, 1, 2, 3}, {0, 1, std::nan(""), 3}},
        {"infinite x", 1, {0, 1, INFINITY, 3}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        testdoubles::clear();
        OrthoFit f(c.d);
        EXPECT_EQ(f.run(c.x, c.y), 0) << c.name;
        // This must be an ASSERT, since the next line reads the first alert. Clearing inside the
        // loop makes the count belong to this case alone.
        ASSERT_EQ(testdoubles::alerts().size(), 1u) << c.name;
        EXPECT_EQ(testdoubles::alerts()[0], ids::analysis::floatError);
    }
    testdoubles::clear();
    OrthoFit none(1);
    // Only the padding entry is passed, so the fit sees zero points.
    EXPECT_EQ(none.run({0}, {0}), 0);
}

TEST(OrthogonalPolynomial, DistinctButCloseOrDistantXStillFit) {
    struct Case {
        const char* name;
        int d;
        std::vector<double> x;
    };
    std::vector<double> shifted{0};
    for (int i = 0; i <= 20; ++i) shifted.push_back(1e6 + i);
    const Case cases[] = {
        {"four x, two 1e-6 apart, degree 3", 3, {0, 0, 1e-6, 1, 2}},
        {"x near 1e6, degree 5", 5, shifted},
        {"four tiny x, degree 3", 3, {0, 1e-9, 7e-9, 1.3e-8, 2e-8}},
    };
    for (const Case& c : cases) {
        testdoubles::clear();
        // A cubic in x shifted to the data, so that every degree fits it.
        double x0 = c.x[1];
        // The x values ascend, so t runs from 0 at the first point to 1 at the last, and y stays
        // of order 1 even when x is near 1e6 or 1e-9.
        double span = c.x.back() - x0;
        std::vector<double> y{0};
        for (size_t i = 1; i < c.x.size(); ++i) {
            double t = (c.x[i] - x0) / span;
            y.push_back(1 + t - 2 * t * t + 0.5 * t * t * t);
        }
        OrthoFit f(c.d);
        ASSERT_EQ(f.run(c.x, y), 1) << c.name;
        EXPECT_TRUE(testdoubles::alerts().empty()) << c.name;
        for (size_t i = 1; i < c.x.size(); ++i)
            EXPECT_NEAR(evalOrthogonalSeries(c.d, c.x[i], f.alpha.data(), f.beta.data(), f.c.data()), y[i], 1e-9)
                << c.name << " point " << i;
    }
}

namespace {

struct NumpyFitCase {
    int degree = 0;
    std::vector<double> x{0}, y{0}; // 1-based
    std::vector<std::pair<double, double>> samples;
};

// Reads records of degree, point count n and sample count m, followed by n x values, n y values
// and m pairs of sample x and expected y. Reading ends when no further header can be read.
std::vector<NumpyFitCase> readNumpyFits() {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/analysis/fit_curve_numpy.txt");
    std::vector<NumpyFitCase> cases;
    int degree = 0, n = 0, m = 0;
    while (in >> degree >> n >> m) {
        NumpyFitCase c;
        c.degree = degree;
        // One entry more than the points keeps index 0 as padding, as run expects.
        c.x.resize(n + 1);
        c.y.resize(n + 1);
        for (int i = 1; i <= n; ++i) in >> c.x[i];
        for (int i = 1; i <= n; ++i) in >> c.y[i];
        c.samples.resize(m);
        for (auto& [sx, sy] : c.samples) in >> sx >> sy;
        cases.push_back(std::move(c));
    }
    return cases;
}

} // namespace

// The fitted curve is drawn from the orthogonal form of the fit: evaluated
// where the curve samples X, it is numpy.polyfit's polynomial.
TEST(OrthogonalPolynomial, TheDrawnOrthogonalFormMatchesNumpy) {
    const std::vector<NumpyFitCase> cases = readNumpyFits();
    // A fixture file that cannot be opened yields no cases; without this check the loop would then
    // pass without testing anything.
    ASSERT_EQ(cases.size(), 6u);
    for (const NumpyFitCase& c : cases) {
        testdoubles::clear();
        OrthoFit f(c.degree);
        ASSERT_EQ(f.run(c.x, c.y), 1) << "degree " << c.degree;
        // The tolerance follows the largest expected value of the curve, so a sample close to a
        // zero crossing is not held to an impossible relative error.
        double scale = 0;
        for (const auto& s : c.samples) scale = std::max(scale, std::fabs(s.second));
        for (const auto& [x, expected] : c.samples) {
            const double orthogonal = evalOrthogonalSeries(c.degree, x, f.alpha.data(), f.beta.data(), f.c.data());
            const double power = evalPowerSeries(c.degree, x, f.b.data());
            EXPECT_NEAR(orthogonal, expected, 1e-9 * scale) << "degree " << c.degree << " at " << x;
            EXPECT_NEAR(power, expected, 1e-9 * scale) << "degree " << c.degree << " at " << x;
        }
    }
}
