#include "analysis/svdfit.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/floatguard.h"
#include "analysis/normalequations.h"
#include "resources/stringids.h"
#include "tests/analysis/fixtures.h"
#include "tests/analysis/matrix.h"
#include "tests/analysis/testdoubles.h"

using namespace analysis;

namespace {

struct Fit {
    explicit Fit(int n, int m) : n(n), m(m), u(n, m), v(m, m), w(m + 1), a(m + 1) {}
    int run(const double* x, const double* y, const double* sig) {
        return svdFit(x, y, sig, n, a.data(), m, u.get(), v.get(), w.data(), &chisq);
    }
    int n, m;
    TestMatrix u, v;
    std::vector<double> w, a;
    double chisq = -1;
};

} // namespace

TEST(SvdFit, TwoPointsTwoFunctionsGiveTheLineThroughBoth) {
    testdoubles::clear();
    const double x[] = {0, 1.0, 3.0};
    const double y[] = {0, 2.0, 8.0};
    Fit f(2, 2);
    ASSERT_EQ(f.run(x, y, nullptr), 1);
    EXPECT_NEAR(f.a[1], -1.0, 1e-14);
    EXPECT_NEAR(f.a[2], 3.0, 1e-14);
    EXPECT_NEAR(f.chisq, 0.0, 1e-26);
    EXPECT_TRUE(testdoubles::alerts().empty());
}

TEST(SvdFit, MoreFunctionsThanDistinctXGiveAMinimumNormSolution) {
    testdoubles::clear();
    const double x[] = {0, 1.0, 2.0, 1.0, 2.0};
    const double y[] = {0, 1.0, 3.0, 1.0, 3.0};
    Fit f(4, 4);
    ASSERT_EQ(f.run(x, y, nullptr), 1);
    int zeros = 0;
    for (int j = 1; j <= 4; ++j) zeros += f.w[j] == 0.0;
    EXPECT_EQ(zeros, 2);
    // Of all cubics through (1, 1) and (2, 3) the one of least norm:
    // a = A^T (A A^T)^-1 y = (37, 34, 28, 16) / 115, norm sqrt(3565) / 115.
    const double want[] = {0, 37.0 / 115, 34.0 / 115, 28.0 / 115, 16.0 / 115};
    double norm = 0;
    for (int j = 1; j <= 4; ++j) {
        EXPECT_NEAR(f.a[j], want[j], 1e-14) << j;
        norm += f.a[j] * f.a[j];
    }
    EXPECT_NEAR(std::sqrt(norm), std::sqrt(3565.0) / 115, 1e-14);
    EXPECT_NEAR(f.chisq, 0.0, 1e-20);
    EXPECT_TRUE(testdoubles::alerts().empty());
}

// Polynomial fits against exact rational least squares of the same doubles
// (tests/fixtures/analysis/make_exact_references.py): values near 1e6 over
// x = 1..21 with noise from 0.1 to 1e5, weighted fits, and a degree-10 fit
// of x between -9 and -3.
TEST(SvdFit, PolynomialFitsKeepTheirDigitsAgainstExactReferences) {
    std::vector<PointSet> sets = readPointSets("svdfit_exact.txt", 3, 6);
    ASSERT_EQ(sets.size(), 29u);
    for (const PointSet& s : sets) {
        testdoubles::clear();
        int m = static_cast<int>(s.reference("m")[0]);
        bool weighted = s.reference("weighted")[0] != 0;
        // Eleven digits everywhere, the badly scaled degree-10 fit (condition
        // number near 6e9 with the columns scaled) included.
        const double goal = 11;
        Fit f(s.n(), m);
        ASSERT_EQ(f.run(s.columns[0].data(), s.columns[1].data(), weighted ? s.columns[2].data() : nullptr), 1)
            << s.name;
        TestMatrix cov(m, m);
        ASSERT_EQ(svdCovariance(f.v.get(), m, f.w.data(), cov.get()), 1);
        const std::vector<double>& coef = s.reference("coef");
        const std::vector<double>& unc = s.reference("unc");
        double chisq = s.reference("chisq")[0];
        double rsd = s.reference("rsd")[0];
        double gotRsd = std::sqrt(f.chisq / (s.n() - m));
        EXPECT_GE(correctDigits(f.chisq, chisq), goal) << s.name << " chi-square " << f.chisq;
        EXPECT_GE(correctDigits(gotRsd, rsd), goal) << s.name << " residual sd " << gotRsd;
        for (int j = 1; j <= m; ++j) {
            double sd = std::sqrt(cov[j][j]);
            EXPECT_GE(correctDigits(f.a[j], coef[j - 1]), goal) << s.name << " a" << j - 1;
            EXPECT_GE(correctDigits(sd, unc[j - 1]), goal) << s.name << " uncertainty of a" << j - 1;
            // The standard deviation of the estimate as the regression text
            // gives it: the uncertainty times the residual standard deviation.
            EXPECT_GE(correctDigits(sd * gotRsd, unc[j - 1] * rsd), goal - 0.3) << s.name << " sd of a" << j - 1;
        }
        EXPECT_TRUE(testdoubles::alerts().empty()) << s.name;
    }
}

// Ill-conditioned polynomial fits, high degrees over x far from 0
// (tests/fixtures/analysis/polyfit_covariance.txt, exact rational references
// made by make_polyfit_covariance.py): the standard deviation of every
// coefficient, the square root of the diagonal of the unscaled covariance
// (X^T X)^-1, to as many digits as the coefficients, less half a digit, and
// never fewer than 9. numpy's polyfit(cov="unscaled") reaches 0.4 to 6 of
// them on the same sets.
TEST(SvdFit, IllConditionedPolynomialsKeepTheDigitsOfTheirUncertainties) {
    struct Set {
        std::string name;
        int degree = 0;
        std::vector<double> x{0.0}, y{0.0}, coef, unc;
    };
    std::vector<Set> sets;
    for (const std::string& l : fixtureLines("polyfit_covariance.txt")) {
        std::istringstream in(l);
        std::string key;
        in >> key;
        if (key == "set") {
            sets.emplace_back();
            in >> sets.back().name >> sets.back().degree;
            continue;
        }
        ASSERT_FALSE(sets.empty());
        Set& set = sets.back();
        std::vector<double>* into = key == "x"      ? &set.x
                                    : key == "y"    ? &set.y
                                    : key == "coef" ? &set.coef
                                    : key == "unc"  ? &set.unc
                                                    : nullptr;
        for (double v; into && in >> v;) into->push_back(v);
    }
    ASSERT_EQ(sets.size(), 5u);
    for (const Set& set : sets) {
        testdoubles::clear();
        const int n = static_cast<int>(set.x.size()) - 1, m = set.degree + 1;
        ASSERT_EQ(static_cast<int>(set.coef.size()), m) << set.name;
        Fit f(n, m);
        ASSERT_EQ(f.run(set.x.data(), set.y.data(), nullptr), 1) << set.name;
        TestMatrix cov(m, m);
        ASSERT_TRUE(polynomialCovariance(set.x.data(), set.y.data(), nullptr, n, m, cov.get())) << set.name;
        double coefDigits = 15, uncDigits = 15;
        for (int j = 1; j <= m; ++j) {
            coefDigits = std::fmin(coefDigits, correctDigits(f.a[j], set.coef[j - 1]));
            uncDigits = std::fmin(uncDigits, correctDigits(std::sqrt(cov[j][j]), set.unc[j - 1]));
        }
        std::printf("%-16s coefficients %5.2f uncertainties %5.2f\n", set.name.c_str(), coefDigits, uncDigits);
        EXPECT_GE(uncDigits, coefDigits - 0.5) << set.name;
        EXPECT_GE(uncDigits, 9) << set.name;
        EXPECT_TRUE(testdoubles::alerts().empty()) << set.name;
    }
}

// Fits over dates (tests/fixtures/analysis/date_polyfits.txt, exact
// rational references made by make_date_polyfits.py): x as day numbers near
// 45 000 and as Julian days near 2.46e6, degrees 1 to 5, hourly readings over
// half a day, and fits of degree d through d + 1 points. Plain powers give
// column-scaled design matrices of condition numbers from 2e14 to 2e28, where
// the plain fit cuts singular values and its curve misses the points; in the
// centred frame every set keeps the digits a fit near 0 keeps. The fitted
// values of the centred series are also as close to the exact ones as
// numpy's Polynomial.fit (which maps x to [-1, 1] the same way), to the
// rounding of their evaluation.
TEST(SvdFit, PolynomialsOverDatesKeepTheDigitsOfFitsNearZero) {
    const std::vector<PointSet> sets = readPointSets("date_polyfits.txt", 3, 7);
    ASSERT_EQ(sets.size(), 18u);
    for (const PointSet& s : sets) {
        testdoubles::clear();
        const int m = static_cast<int>(s.reference("degree")[0]) + 1;
        const bool weighted = s.reference("weighted")[0] != 0;
        const double* x = s.columns[0].data();
        const double* y = s.columns[1].data();
        Fit f(s.n(), m);
        CentredSeries centred;
        ASSERT_EQ(svdFit(x, y, weighted ? s.columns[2].data() : nullptr, f.n, f.a.data(), m, f.u.get(), f.v.get(),
                         f.w.data(), &f.chisq, &centred),
                  1)
            << s.name;
        for (int j = 1; j <= m; ++j) EXPECT_GT(f.w[j], 0.0) << s.name << ": rank lost at " << j;
        TestMatrix cov(m, m);
        ASSERT_TRUE(polynomialCovariance(x, y, weighted ? s.columns[2].data() : nullptr, f.n, m, cov.get())) << s.name;
        const std::vector<double>& coef = s.reference("coef");
        const std::vector<double>& unc = s.reference("unc");
        for (int j = 1; j <= m; ++j) {
            EXPECT_GE(correctDigits(f.a[j], coef[j - 1]), 12) << s.name << " a" << j - 1 << " = " << f.a[j];
            EXPECT_GE(correctDigits(std::sqrt(cov[j][j]), unc[j - 1]), 12) << s.name << " uncertainty of a" << j - 1;
        }
        const std::vector<double>& fitted = s.reference("fitted");
        const std::vector<double>& numpy = s.reference("numpy");
        const bool through = s.n() == m;
        double yScale = 0;
        for (int i = 1; i <= s.n(); ++i) yScale = std::fmax(yScale, std::fabs(y[i]));
        ASSERT_EQ(static_cast<int>(centred.coefficients.size()), m) << s.name;
        for (int i = 1; i <= s.n(); ++i) {
            double value = 0;
            for (int k = m - 1; k >= 0; --k) value = value * (x[i] - centred.centre) + centred.coefficients[k];
            const double error = std::fabs(value - fitted[i - 1]);
            // The evaluation of the series adds a few rounding units.
            EXPECT_LE(error, std::fabs(numpy[i - 1] - fitted[i - 1]) + 2e-15 * yScale) << s.name << " at x = " << x[i];
            if (through) EXPECT_LE(std::fabs(value - y[i]), 1e-14 * yScale) << s.name << " misses x = " << x[i];
        }
        const double chisq = s.reference("chisq")[0];
        if (through)
            EXPECT_LE(f.chisq, 1e-26 * yScale * yScale) << s.name;
        else
            EXPECT_GE(correctDigits(f.chisq, chisq), 12) << s.name << " chi-square " << f.chisq;
        EXPECT_TRUE(testdoubles::alerts().empty()) << s.name;
    }
}

TEST(SvdFit, ChiSquareIsWeightedOrPlain) {
    testdoubles::clear();
    const double x[] = {0, 0.0, 1.0, 2.0, 3.0};
    const double y[] = {0, 1.0, 2.0, 2.0, 5.0};
    const double sig[] = {0, 2.0, 2.0, 2.0, 2.0};
    Fit plain(4, 2), weighted(4, 2);
    ASSERT_EQ(plain.run(x, y, nullptr), 1);
    ASSERT_EQ(weighted.run(x, y, sig), 1);
    // Sxy = 6, Sxx = 5 about the means (1.5, 2.5): b = 1.2, a = 0.7.
    EXPECT_NEAR(plain.a[1], 0.7, 1e-13);
    EXPECT_NEAR(plain.a[2], 1.2, 1e-13);
    double ss = 0;
    for (int i = 1; i <= 4; ++i) {
        double r = y[i] - 0.7 - 1.2 * x[i];
        ss += r * r;
    }
    EXPECT_NEAR(plain.chisq, ss, 1e-13);
    // Equal weights: same line, chi-square divided by sigma^2.
    EXPECT_NEAR(weighted.a[2], 1.2, 1e-13);
    EXPECT_NEAR(weighted.chisq, ss / 4.0, 1e-13);
}

TEST(SvdFit, CovarianceOfTheLineMatchesTheClosedForm) {
    const double x[] = {0, 0.0, 1.0, 2.0, 3.0, 4.0};
    const double y[] = {0, 1.0, 3.1, 4.9, 7.2, 9.0};
    const double sig[] = {0, 0.5, 0.5, 1.0, 1.0, 2.0};
    Fit f(5, 2);
    ASSERT_EQ(f.run(x, y, sig), 1);
    TestMatrix cov(2, 2);
    ASSERT_EQ(svdCovariance(f.v.get(), 2, f.w.data(), cov.get()), 1);
    double s = 0, sx = 0, sxx = 0;
    for (int i = 1; i <= 5; ++i) {
        double w = 1.0 / (sig[i] * sig[i]);
        s += w;
        sx += w * x[i];
        sxx += w * x[i] * x[i];
    }
    double del = s * sxx - sx * sx;
    EXPECT_NEAR(cov[1][1], sxx / del, 1e-14);
    EXPECT_NEAR(cov[2][2], s / del, 1e-14);
    EXPECT_NEAR(cov[1][2], -sx / del, 1e-14);
    EXPECT_EQ(cov[1][2], cov[2][1]);
}

TEST(SvdCovariance, ZeroSingularValueIsLeftOut) {
    TestMatrix v(2, 2);
    v[1][1] = 0.6;
    v[1][2] = 0.8;
    v[2][1] = -0.8;
    v[2][2] = 0.6;
    const double w[] = {0, 2.0, 0.0};
    TestMatrix cov(2, 2);
    ASSERT_EQ(svdCovariance(v.get(), 2, w, cov.get()), 1);
    EXPECT_DOUBLE_EQ(cov[1][1], 0.36 / 4);
    EXPECT_DOUBLE_EQ(cov[2][2], 0.64 / 4);
    EXPECT_DOUBLE_EQ(cov[1][2], -0.48 / 4);
    EXPECT_DOUBLE_EQ(cov[2][1], -0.48 / 4);
}

TEST(Svdcmp, ReconstructsTallWideAndRankDeficientMatrices) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> dist(-5, 5);
    struct Shape {
        int rows, cols;
        bool rankOne;
    };
    for (Shape shape : {Shape{6, 3, false}, Shape{3, 5, false}, Shape{5, 5, true}, Shape{1, 4, false}}) {
        TestMatrix a(shape.rows, shape.cols), orig(shape.rows, shape.cols), v(shape.cols, shape.cols);
        for (int i = 1; i <= shape.rows; ++i)
            for (int j = 1; j <= shape.cols; ++j)
                a[i][j] = orig[i][j] = shape.rankOne ? (i + 1.0) * (j - 0.5) : dist(rng);
        std::vector<double> w(shape.cols + 1);
        ASSERT_EQ(svdcmp(a.get(), shape.rows, shape.cols, w.data(), v.get()), 1);
        for (int i = 1; i <= shape.rows; ++i)
            for (int j = 1; j <= shape.cols; ++j) {
                double s = 0;
                for (int k = 1; k <= shape.cols; ++k) s += a[i][k] * w[k] * v[j][k];
                EXPECT_NEAR(s, orig[i][j], 1e-12) << shape.rows << "x" << shape.cols;
            }
        for (int k = 1; k <= shape.cols; ++k) EXPECT_GE(w[k], 0.0);
        // V is orthogonal.
        for (int j = 1; j <= shape.cols; ++j)
            for (int k = 1; k <= shape.cols; ++k) {
                double s = 0;
                for (int i = 1; i <= shape.cols; ++i) s += v[i][j] * v[i][k];
                EXPECT_NEAR(s, j == k ? 1.0 : 0.0, 1e-12);
            }
    }
}

TEST(Hypotenuse, NeitherOverflowsNorUnderflows) {
    EXPECT_EQ(hypotenuse(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(hypotenuse(3, -4), 5.0);
    EXPECT_DOUBLE_EQ(hypotenuse(3e200, 4e200), 5e200);
    EXPECT_DOUBLE_EQ(hypotenuse(3e-200, 4e-200), 5e-200);
}

TEST(PolynomialBasis, PowersOfX) {
    double v[5] = {};
    polynomialBasis(2.0, v, 4);
    EXPECT_EQ(v[1], 1.0);
    EXPECT_EQ(v[2], 2.0);
    EXPECT_EQ(v[3], 4.0);
    EXPECT_EQ(v[4], 8.0);
}

TEST(SvdFit, BadDataTakesTheErrorPathWithoutCrashing) {
    const double x[] = {0, 1.0, 2.0, 3.0};
    const double y[] = {0, 1.0, 2.0, 3.0};
    const double zeroSig[] = {0, 1.0, 0.0, 1.0};
    const double nanY[] = {0, 1.0, std::nan(""), 3.0};
    const double infX[] = {0, 1.0, INFINITY, 3.0};
    struct Case {
        const char* name;
        const double* x;
        const double* y;
        const double* sig;
    };
    for (Case c : {Case{"zero deviation", x, y, zeroSig}, Case{"NaN y", x, nanY, nullptr},
                   Case{"infinite x", infX, y, nullptr}}) {
        testdoubles::clear();
        Fit f(3, 2);
        EXPECT_EQ(f.run(c.x, c.y, c.sig), 0) << c.name;
        ASSERT_EQ(testdoubles::alerts().size(), 1u) << c.name;
        EXPECT_EQ(testdoubles::alerts()[0], ids::analysis::floatError);
        EXPECT_EQ(f.chisq, -1) << c.name << ": chi-square written on failure";
    }
}

TEST(SvdFit, FewerPointsThanCoefficientsAndEmptyInput) {
    testdoubles::clear();
    const double x[] = {0, 2.0};
    const double y[] = {0, 5.0};
    Fit one(1, 3);
    ASSERT_EQ(one.run(x, y, nullptr), 1);
    EXPECT_NEAR(one.a[1] + one.a[2] * 2 + one.a[3] * 4, 5.0, 1e-12);
    Fit none(0, 2);
    EXPECT_EQ(none.run(x, y, nullptr), 0);
    EXPECT_TRUE(testdoubles::alerts().empty());
}

TEST(FloatGuard, KeepsTheCallersFlags) {
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile double zero = 0.0;
    volatile double r = 1.0 / zero;
    (void)r;
    ASSERT_TRUE(std::fetestexcept(FE_DIVBYZERO));
    {
        FloatGuard guard;
        EXPECT_FALSE(guard.failed());
        volatile double big = 1e300;
        volatile double o = big * big;
        (void)o;
        EXPECT_TRUE(guard.failed());
    }
    EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
    EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW));
    std::feclearexcept(FE_ALL_EXCEPT);
}
