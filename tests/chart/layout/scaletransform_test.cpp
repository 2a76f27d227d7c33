// Scale transforms, the numeric kernels beside them and the complex helpers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <numbers>

#include "chart/layout/complexroots.h"
#include "chart/layout/numerickernels.h"
#include "chart/layout/scaletransform.h"
#include "tests/support/messagebox_double.h"

namespace {

constexpr double kPi = std::numbers::pi;

TEST(TransformScale, ForwardAndBack) {
    struct Case {
        uint8_t type;
        double x, y;
    };
    // Types 1, 2 and 3 are logarithms to base e, 2 and 10 (8 gives 3, 1000 gives 3) and type 4 is
    // the reciprocal; 0, 6 and 200 hand the value back unchanged.
    const Case cases[] = {
        {0, -7.5, -7.5}, {1, std::exp(2.0), 2.0}, {2, 8.0, 3.0},     {3, 1000.0, 3.0},
        {4, 4.0, 0.25},  {6, 123.0, 123.0},       {200, -3.0, -3.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(transformScale(c.type, c.x), c.y, 1e-12) << int(c.type);
        // The tolerance grows with x because a small error in a logarithm is multiplied by x on
        // the way back: 1e-6 for 1000.
        EXPECT_NEAR(inverseTransformScale(c.type, c.y), c.x, 1e-9 * std::fabs(c.x)) << int(c.type);
    }
}

TEST(TransformScale, DoubleExponentialMeetsItsLimitsWithADebugLine) {
    struct Case {
        double x, y;
        bool message;
    };
    // Type 5 is 1 - 1 / exp(exp(x)). At 6.5 the inner exponential is about 665, still under 700,
    // yet the result already rounds to 1; only the missing debug line tells it from 7, where
    // exp(7) is about 1097. In the same way -700 and -800 both give 0 and differ by the line
    // alone.
    const Case cases[] = {
        {0.0, 1.0 - 1.0 / std::numbers::e, false},
        {7.0, 1.0, true}, // exp(7) > 700
        {6.5, 1.0 - 1.0 / std::exp(std::exp(6.5)), false},
        {-800.0, 0.0, true},
        {-700.0, 1.0 - 1.0 / std::exp(std::exp(-700.0)), false},
    };
    for (const Case& c : cases) {
        // Lines left by an earlier case would spoil the count of exactly one.
        clearDebugLines();
        EXPECT_NEAR(transformScale(5, c.x), c.y, 1e-15) << c.x;
        const std::vector<std::string> lines = shownDebugLines();
        if (c.message) {
            ASSERT_EQ(lines.size(), 1u) << c.x;
            EXPECT_NE(lines[0].find(" Over/underflow calculating a logarithm'"), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty()) << c.x;
        }
    }
    EXPECT_NEAR(inverseTransformScale(5, 1.0 - 1.0 / std::numbers::e), 0.0, 1e-12);
}

TEST(SafeExp, LimitsAt700) {
    double r = 0.0;
    // The limits themselves still count as in range. Past them r gets a finite substitute, and
    // since exp(700) is about 1e304, more than 1e300, the return value and not the size of r tells
    // that a limit was passed.
    EXPECT_EQ(safeExp(&r, 700.0), 1);
    EXPECT_DOUBLE_EQ(r, std::exp(700.0));
    EXPECT_EQ(safeExp(&r, 700.0001), 0);
    EXPECT_EQ(r, 1e300);
    EXPECT_EQ(safeExp(&r, -700.0001), 0);
    EXPECT_EQ(r, 1e-300);
}

TEST(NthRoot, PositiveRootsAndTheErrorNumber) {
    errno = 0;
    EXPECT_NEAR(nthRoot(8.0, 3), 2.0, 1e-15);
    EXPECT_EQ(errno, 0);
    // The returned 0 looks like a true root, so errno is the only sign of a refusal; it is reset
    // before each further call so that an old 1 cannot pass for a new one.
    EXPECT_EQ(nthRoot(0.0, 3), 0.0);
    EXPECT_EQ(errno, 1);
    errno = 0;
    EXPECT_EQ(nthRoot(8.0, 0), 0.0);
    EXPECT_EQ(errno, 1);
    errno = 0;
    EXPECT_EQ(nthRoot(std::nan(""), 2), 0.0);
    EXPECT_EQ(errno, 1);
}

TEST(AngleOfVector, OneFullTurnFromZero) {
    struct Case {
        double dy, dx, angle;
    };
    // Angles run from 0 up to 2 pi, dy given first: (-1, -1) is 5 pi / 4, where atan2 gives -3 pi
    // / 4. A negative zero dy must still give pi, and the null vector gives 0.
    const Case cases[] = {{0, 0, 0},    {1, 0, kPi / 2}, {-1, 0, 3 * kPi / 2}, {-1, -1, 5 * kPi / 4},
                          {0, -1, kPi}, {-0.0, -1, kPi}, {1, 1, kPi / 4},      {-1, 1, 7 * kPi / 4}};
    for (const Case& c : cases) EXPECT_NEAR(angleOfVector(c.dy, c.dx), c.angle, 1e-15) << c.dy << "," << c.dx;
}

TEST(PolarForm, ModulusAndDegrees) {
    struct Case {
        double re, im, modulus, angle;
    };
    // Unlike angleOfVector, the angle is in degrees and signed: (1, -1) gives -45, not 315.
    const Case cases[] = {{0, 5, 5, 0}, {-1, 0, 1, 180}, {1, -1, std::sqrt(2.0), -45}, {3, 4, 5, 53.13010235415598}};
    for (const Case& c : cases) {
        double m = 0, a = 0;
        polarForm(&m, &a, c.re, c.im);
        EXPECT_NEAR(m, c.modulus, 1e-12);
        EXPECT_NEAR(a, c.angle, 1e-12);
    }
}

TEST(ComplexValue, ModulusDivisionAndRoot) {
    EXPECT_EQ(complexModulus({3, 4}), 5);
    EXPECT_EQ(complexModulus({0, -2}), 2);
    EXPECT_EQ(complexModulus({-2, 0}), 2);
    // Squaring 1e300 overflows a double, so a plain sqrt(re * re + im * im) would give infinity
    // here.
    EXPECT_NEAR(complexModulus({1e300, 1e300}), std::sqrt(2.0) * 1e300, 1e286);
    for (const ComplexValue divisor : {ComplexValue{3, 1}, ComplexValue{1, 3}, ComplexValue{-2, 0.5}}) {
        const ComplexValue a{1.5, -2.5};
        const ComplexValue q = complexDivide(a, divisor);
        const ComplexValue back = complexMultiply(q, divisor);
        EXPECT_NEAR(back.re, a.re, 1e-14);
        EXPECT_NEAR(back.im, a.im, 1e-14);
    }
    for (const ComplexValue z : {ComplexValue{-4, 0}, ComplexValue{3, 4}, ComplexValue{-3, -4}, ComplexValue{0, 2}}) {
        const ComplexValue r = complexSqrt(z);
        const ComplexValue sq = complexMultiply(r, r);
        EXPECT_NEAR(sq.re, z.re, 1e-14);
        EXPECT_NEAR(sq.im, z.im, 1e-14);
        // Both r and -r square to z; this picks the root with no negative real part, such as 1 -
        // 2i for -3 - 4i.
        EXPECT_GE(r.re, 0.0);
    }
    EXPECT_EQ(complexConjugate({1, 2}).im, -2);
}

} // namespace
