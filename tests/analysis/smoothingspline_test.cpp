/*
 * Checks the coefficients that smoothingSpline writes against the properties of a natural
 * smoothing spline and against the interpolating spline of cubicspline.h. Most cases fit noisy
 * sine points made by one helper, run the fit through a second and evaluate pieces at their right
 * ends with a third, so that neighbouring pieces can be compared. Points are 1-based with an
 * unused entry 0, while the coefficients belonging to point i sit in slot i + 1.
 */
#include "analysis/smoothingspline.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <sstream>

#include "analysis/cubicspline.h"
#include "tests/analysis/fixtures.h"

using namespace analysis;

namespace {

// The arrays need n + 2 places because the value at point n lands in slot n + 1.
struct Smoothed {
    explicit Smoothed(int n) : a(n + 2), b(n + 2), c(n + 2), d(n + 2) {}
    std::vector<double> a, b, c, d;
};

// Entry 0 of x is not counted in n, and y must be as long as x. A failed fit is recorded but does
// not stop the caller, since ASSERT macros cannot be used in a function that returns a value.
Smoothed smooth(const std::vector<double>& x, const std::vector<double>& y, const double* dy, double f) {
    int n = static_cast<int>(x.size()) - 1;
    Smoothed s(n);
    EXPECT_EQ(smoothingSpline(n, x.data(), y.data(), dy, s.a.data(), s.b.data(), s.c.data(), s.d.data(), f), 1);
    return s;
}

// Value, slope and curvature of piece j (1..n−1) at its right end.
void pieceEnd(const Smoothed& s, const std::vector<double>& x, int j, double* v, double* d1, double* d2) {
    // Piece 1 runs from x[1] to x[2] and reads slot 2; its polynomial is in the distance from the
    // left point.
    double h = x[j + 1] - x[j];
    *v = s.a[j + 1] + h * (s.b[j + 1] + h * (s.c[j + 1] + h * s.d[j + 1]));
    *d1 = s.b[j + 1] + h * (2 * s.c[j + 1] + 3 * h * s.d[j + 1]);
    *d2 = 2 * s.c[j + 1] + 6 * h * s.d[j + 1];
}

// Overwrites x with uneven but rising positions, 0.6, 1.2, 1.5 and 2.1 for i = 1 to 4, so that a
// fit assuming equal spacing would fail.
std::vector<double> sample(int n, unsigned seed, std::vector<double>& x) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0, 0.3);
    std::vector<double> y{0};
    x = {0};
    for (int i = 1; i <= n; ++i) {
        x.push_back(i * 0.5 + 0.1 * (i % 3));
        y.push_back(std::sin(x.back()) + noise(rng));
    }
    return y;
}

} // namespace

TEST(SmoothingSpline, FullFactorIsTheNaturalInterpolatingSpline) {
    std::vector<double> x;
    std::vector<double> y = sample(9, 1, x);
    // At f = 100 the allowed residual sum is 0, which forces the curve through the points.
    Smoothed s = smooth(x, y, nullptr, 100);
    // The natural spline: second derivatives 0 at both ends (the clamped form
    // with the natural spline's own end slopes is the same curve).
    EXPECT_NEAR(s.c[2], 0.0, 1e-12);
    for (int i = 1; i <= 9; ++i) EXPECT_NEAR(s.a[i + 1], y[i], 1e-12);
    double v, d1, d2;
    pieceEnd(s, x, 8, &v, &d1, &d2);
    EXPECT_NEAR(d2, 0.0, 1e-11);
    std::vector<double> y2(10), u(10);
    splineSecondDerivatives(s.b[2], d1, x.data(), y.data(), y2.data(), u.data(), 9);
    for (int j = 1; j <= 8; ++j) {
        // The curves are compared at 30 % of each interval, because at the points both equal y
        // whatever their shape.
        double t = x[j] + 0.3 * (x[j + 1] - x[j]);
        double h = t - x[j];
        double mine = s.a[j + 1] + h * (s.b[j + 1] + h * (s.c[j + 1] + h * s.d[j + 1]));
        double ref = 0;
        splineValue(t, x.data(), y.data(), y2.data(), &ref, 9);
        EXPECT_NEAR(mine, ref, 1e-11) << j;
    }
}

// The smoothing spline is a natural cubic spline, twice continuously
// differentiable, whose jumps of the third derivative at the points are
// proportional to the residuals divided by dy^2 (Reinsch's conditions), and
// whose weighted residual sum meets the bound S.
TEST(SmoothingSpline, MeetsReinschsConditionsAndItsBound) {
    std::vector<double> x;
    std::vector<double> y = sample(14, 2, x);
    std::vector<double> dy{0};
    for (int i = 1; i <= 14; ++i) dy.push_back(0.5 + 0.05 * i);
    for (const double* weights : {static_cast<const double*>(nullptr), static_cast<const double*>(dy.data())}) {
        const double f = 40;
        Smoothed s = smooth(x, y, weights, f);
        const int n = 14;
        // Piece n − 1 has no successor, so the joins end at j = n − 2; slot j + 2 holds the start
        // of the next piece.
        for (int j = 1; j <= n - 2; ++j) {
            double v, d1, d2;
            pieceEnd(s, x, j, &v, &d1, &d2);
            EXPECT_NEAR(v, s.a[j + 2], 1e-10);
            EXPECT_NEAR(d1, s.b[j + 2], 1e-10);
            EXPECT_NEAR(d2, 2 * s.c[j + 2], 1e-10);
        }
        EXPECT_NEAR(s.c[2], 0.0, 1e-12);
        // Third-derivative jumps against residuals.
        double ratio = 0;
        for (int i = 1; i <= n; ++i) {
            // Slot i holds the piece ending at point i and slot i + 1 the one starting there, with
            // 0 outside the points. The stored d is a sixth of the third derivative, a constant
            // factor that the ratio absorbs.
            double left = i > 1 ? s.d[i] : 0.0;
            double right = i < n ? s.d[i + 1] : 0.0;
            double w = weights ? weights[i] * weights[i] : 1.0;
            double r = (y[i] - s.a[i + 1]) / w;
            double jump = right - left;
            if (i == 1)
                ratio = r / jump;
            else
                EXPECT_NEAR(r / jump, ratio, 1e-6 * std::fabs(ratio)) << i;
        }
        // The bound S = n·(sigma·(1 − f/100))^2.
        double mean = 0;
        for (int i = 1; i <= n; ++i) mean += y[i];
        mean /= n;
        double var = 0;
        for (int i = 1; i <= n; ++i) {
            double dev = (weights ? weights[i] * y[i] : y[i]) - mean;
            var += dev * dev;
        }
        var /= n;
        // With f = 40 the factor is 0.6² = 0.36, so the residuals may use 36 % of n·var.
        double bound = n * var * (1 - f / 100) * (1 - f / 100);
        double sum = 0;
        for (int i = 1; i <= n; ++i) {
            double r = (y[i] - s.a[i + 1]) / (weights ? weights[i] : 1.0);
            sum += r * r;
        }
        EXPECT_NEAR(sum, bound, 0.02 * bound);
    }
}

TEST(SmoothingSpline, LinesAndConstantsStay) {
    std::vector<double> x{0, 0, 1, 2.5, 3, 4.5, 6}, line{0}, flat{0};
    for (int i = 1; i <= 6; ++i) {
        line.push_back(2 - 0.4 * x[i]);
        flat.push_back(3.25);
    }
    // A straight line has no residuals and no curvature, so even f = 0, the loosest bound, must
    // leave it alone.
    Smoothed s = smooth(x, line, nullptr, 0);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_NEAR(s.a[i + 1], line[i], 1e-12);
        if (i < 6) {
            EXPECT_NEAR(s.c[i + 1], 0.0, 1e-12);
            EXPECT_NEAR(s.d[i + 1], 0.0, 1e-12);
            EXPECT_NEAR(s.b[i + 1], -0.4, 1e-12);
        }
    }
    // Constant data have a variance of 0, which makes the bound 0 for every f.
    for (double f : {0.0, 30.0, 100.0}) {
        Smoothed c = smooth(x, flat, nullptr, f);
        for (int i = 1; i <= 6; ++i) EXPECT_NEAR(c.a[i + 1], 3.25, 1e-12) << f;
    }
}

TEST(SmoothingSpline, LargerDeviationsAreFollowedLessClosely) {
    std::vector<double> x;
    std::vector<double> y = sample(12, 4, x);
    std::vector<double> dy(13, 1.0);
    // Point 6 is both an outlier and the one with the large deviation, so its fitted value in slot
    // 7 shows the effect of dy.
    dy[6] = 5.0;
    y[6] += 2.0;
    Smoothed even = smooth(x, y, nullptr, 50);
    Smoothed loose = smooth(x, y, dy.data(), 50);
    EXPECT_GT(std::fabs(y[6] - loose.a[7]), std::fabs(y[6] - even.a[7]));
}

TEST(SmoothingSpline, TwoPointsGiveTheirLineAndOneGivesNothing) {
    // The points are (1, 2) and (3, 6), so the slope is 4 / 2 = 2 and the curvature terms are
    // exactly 0.
    Smoothed two = smooth({0, 1, 3}, {0, 2, 6}, nullptr, 20);
    EXPECT_DOUBLE_EQ(two.a[2], 2);
    EXPECT_DOUBLE_EQ(two.b[2], 2);
    EXPECT_EQ(two.c[2], 0);
    EXPECT_EQ(two.d[2], 0);
    std::vector<double> x{0, 1}, y{0, 1}, out(3, -1);
    // One buffer serves as all four outputs; the −1 left in slot 2 shows that the refused call did
    // not write there.
    EXPECT_EQ(smoothingSpline(1, x.data(), y.data(), nullptr, out.data(), out.data(), out.data(), out.data(), 50), 0);
    EXPECT_EQ(out[2], -1);
}
