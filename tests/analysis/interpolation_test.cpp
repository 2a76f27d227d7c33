// Cubic spline and Akima interpolation against scipy, and their edge cases.
#include <gtest/gtest.h>
#include <cmath>
#include <sstream>

#include "analysis/akima.h"
#include "analysis/cubicspline.h"
#include "tests/analysis/fixtures.h"

using namespace analysis;

namespace {

struct CurveCase {
    std::string name;
    double startSlope = 0, endSlope = 0;
    std::vector<double> x{0.0}, y{0.0};
    std::vector<std::pair<double, double>> expected;
    int n() const { return static_cast<int>(x.size()) - 1; }
};

std::vector<CurveCase> readCurveCases(const std::string& file, bool withSlopes) {
    std::vector<std::string> lines = fixtureLines(file);
    std::vector<CurveCase> cases;
    size_t at = 0;
    while (at < lines.size()) {
        CurveCase c;
        int n = 0;
        std::istringstream head(lines[at++]);
        head >> c.name >> n;
        if (withSlopes) head >> c.startSlope >> c.endSlope;
        for (int i = 0; i < n; ++i) {
            double x, y;
            std::istringstream(lines[at++]) >> x >> y;
            c.x.push_back(x);
            c.y.push_back(y);
        }
        int m = std::stoi(lines[at++]);
        for (int i = 0; i < m; ++i) {
            double xv, v;
            std::istringstream(lines[at++]) >> xv >> v;
            c.expected.emplace_back(xv, v);
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

double splineAt(const std::vector<double>& x, const std::vector<double>& y, double s0, double s1, double xv) {
    int n = static_cast<int>(x.size()) - 1;
    std::vector<double> y2(n + 1), u(n + 1);
    splineSecondDerivatives(s0, s1, x.data(), y.data(), y2.data(), u.data(), n);
    double v = 0;
    splineValue(xv, x.data(), y.data(), y2.data(), &v, n);
    return v;
}

} // namespace

TEST(CubicSpline, MatchesScipyClampedSplines) {
    std::vector<CurveCase> cases = readCurveCases("cubic_spline.txt", true);
    ASSERT_EQ(cases.size(), 3u);
    for (const CurveCase& c : cases) {
        std::vector<double> y2(c.n() + 1), u(c.n() + 1);
        splineSecondDerivatives(c.startSlope, c.endSlope, c.x.data(), c.y.data(), y2.data(), u.data(), c.n());
        for (auto [xv, want] : c.expected) {
            double v = 0;
            splineValue(xv, c.x.data(), c.y.data(), y2.data(), &v, c.n());
            EXPECT_NEAR(v, want, 1e-12 * std::fmax(1.0, std::fabs(want))) << c.name << " at " << xv;
        }
    }
}

TEST(CubicSpline, EdgeCases) {
    // Two points with flat ends: the cubic through both with horizontal tangents.
    std::vector<double> x{0, 0.0, 2.0}, y{0, 1.0, 5.0};
    for (double t : {0.0, 0.5, 1.0, 1.5, 2.0}) {
        double s = t / 2;
        EXPECT_NEAR(splineAt(x, y, 0, 0, t), 1.0 + 4.0 * (3 * s * s - 2 * s * s * s), 1e-13) << t;
    }
    // A straight line with its own slope at the ends is reproduced, also outside.
    std::vector<double> lx{0, -1, 0.5, 2, 4.5, 5}, ly{0};
    for (int i = 1; i <= 5; ++i) ly.push_back(2 - 0.5 * lx[i]);
    for (double t : {-3.0, -1.0, 1.2, 3.3, 5.0, 8.0})
        EXPECT_NEAR(splineAt(lx, ly, -0.5, -0.5, t), 2 - 0.5 * t, 1e-12) << t;
    // A repeated x gives finite values.
    std::vector<double> rx{0, 0, 1, 1, 2}, ry{0, 0, 1, 2, 0};
    for (double t : {0.0, 0.5, 1.0, 1.5, 2.0}) EXPECT_TRUE(std::isfinite(splineAt(rx, ry, 0, 0, t))) << t;
    // At a data point the value is the point's y.
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(splineAt(lx, ly, 1, -2, lx[i]), ly[i], 1e-13);
}

TEST(Akima, MatchesScipy) {
    std::vector<CurveCase> cases = readCurveCases("akima.txt", false);
    ASSERT_EQ(cases.size(), 3u);
    for (const CurveCase& c : cases)
        for (auto [xv, want] : c.expected)
            EXPECT_NEAR(akimaInterpolate(c.x.data(), c.y.data(), c.n(), xv), want,
                        1e-12 * std::fmax(1.0, std::fabs(want)))
                << c.name << " at " << xv;
}

TEST(Akima, EdgeCases) {
    std::vector<double> x{0, 0, 1, 2.5, 3, 4, 6, 7}, line{0}, parabola{0};
    for (int i = 1; i <= 7; ++i) {
        line.push_back(1 + 2 * x[i]);
        parabola.push_back(0.5 * x[i] * x[i]);
    }
    for (double t : {-2.0, 0.0, 0.7, 2.9, 5.5, 7.0, 9.0})
        EXPECT_NEAR(akimaInterpolate(x.data(), line.data(), 7, t), 1 + 2 * t, 1e-12) << t;
    // Equally spaced points on a parabola, the end intervals included.
    std::vector<double> ex{0, 0, 1, 2, 3, 4, 5}, ey{0};
    for (int i = 1; i <= 6; ++i) ey.push_back(3 - ex[i] + 0.25 * ex[i] * ex[i]);
    for (double t = 0; t <= 5; t += 0.125)
        EXPECT_NEAR(akimaInterpolate(ex.data(), ey.data(), 6, t), 3 - t + 0.25 * t * t, 1e-12) << t;
    for (int i = 1; i <= 7; ++i) EXPECT_NEAR(akimaInterpolate(x.data(), parabola.data(), 7, x[i]), parabola[i], 1e-14);
    // One changed point moves the curve only within three intervals on each side.
    std::vector<double> sx{0}, sy{0};
    for (int i = 1; i <= 12; ++i) {
        sx.push_back(i);
        sy.push_back(std::sin(0.7 * i));
    }
    std::vector<double> changed = sy;
    changed[6] += 3;
    for (double t = 1; t <= 12; t += 0.25) {
        double before = akimaInterpolate(sx.data(), sy.data(), 12, t);
        double after = akimaInterpolate(sx.data(), changed.data(), 12, t);
        if (t <= 3 || t >= 9) {
            EXPECT_EQ(before, after) << t;
        }
    }
    // One and two points.
    EXPECT_EQ(akimaInterpolate(x.data(), line.data(), 1, 5.0), line[1]);
    EXPECT_DOUBLE_EQ(akimaInterpolate(x.data(), line.data(), 2, 0.5), 2.0);
    EXPECT_EQ(determinant3(1, 2, 3, 4, 5, 6, 7, 8, 10), -3.0);
    EXPECT_EQ(determinant2(1, 2, 3, 4), -2.0);
}

// The end pieces lean on extra points from parabolas through the first and
// the last three points. Large abscissae (time stamps, years times days) must
// not cost digits there: the parabola is solved in x shifted to its points.
TEST(Akima, LargeAbscissaeKeepTheEndPieces) {
    // Equally spaced points on a parabola, moved far out: the parabola is
    // reproduced over the whole range, the end intervals included.
    for (double origin : {0.0, 1e3, 1e5, 86400.0 * 365 * 30, 1e9}) {
        std::vector<double> x{0}, y{0};
        for (int i = 0; i < 8; ++i) {
            x.push_back(origin + 0.5 * i);
            double t = 0.5 * i;
            y.push_back(3 - t + 0.25 * t * t);
        }
        for (double t = -0.5; t <= 4.0; t += 0.125) {
            double want = 3 - t + 0.25 * t * t;
            EXPECT_NEAR(akimaInterpolate(x.data(), y.data(), 8, origin + t), want, 4e-12)
                << "origin " << origin << " at " << t;
        }
    }
    // Uneven points and values: the same curve whatever the origin of x.
    const double px[] = {0, 1, 2.5, 3, 4.25, 6, 7.5, 8, 9.75};
    const double py[] = {1.5, -2, 0.25, 4, 3.5, -1, 2, 2.25, 0};
    std::vector<double> x{0}, y{0}, shifted{0};
    for (int i = 0; i < 9; ++i) {
        x.push_back(px[i]);
        shifted.push_back(px[i] + 1e9);
        y.push_back(py[i]);
    }
    for (double t = -1; t <= 11; t += 0.0625) {
        double near = akimaInterpolate(x.data(), y.data(), 9, t);
        double far = akimaInterpolate(shifted.data(), y.data(), 9, t + 1e9);
        EXPECT_NEAR(far, near, 1e-12 * std::fmax(1.0, std::fabs(near))) << t;
    }
}
