// Degenerate input to the interpolation, smoothing and spectral kernels: too
// few points, repeated x, NaN. Each returns normally; non-finite results are
// left for the callers' floating-point guards.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "analysis/akima.h"
#include "analysis/cubicspline.h"
#include "analysis/fft.h"
#include "analysis/maxentropy.h"
#include "analysis/savitzkygolay.h"
#include "analysis/smoothingspline.h"
#include "tests/analysis/testdoubles.h"

using namespace analysis;

TEST(DegenerateKernels, RepeatedXAndNaNEndNormally) {
    const double nan = std::nan("");
    // Slot 0 is padding, since the kernels count from 1: the five points have x = 1, 2, 2, 3, 4,
    // so points 2 and 3 give an interval of zero width.
    std::vector<double> rx{0, 1, 2, 2, 3, 4}, ry{0, 1, 3, 2, 5, 4};
    std::vector<double> nx{0, 1, 2, 3, 4, 5}, ny{0, 1, nan, 2, 5, 4};
    for (auto* data : {&ry, &ny}) {
        // Picked by address, so that each fault is tested alone: repeated x with finite y, or NaN
        // in y with evenly spaced x.
        const std::vector<double>& x = data == &ry ? rx : nx;
        std::vector<double> a(7), b(7), c(7), d(7);
        smoothingSpline(5, x.data(), data->data(), nullptr, a.data(), b.data(), c.data(), d.data(), 50);
        smoothingSpline(5, x.data(), data->data(), nullptr, a.data(), b.data(), c.data(), d.data(), 100);
        (void)akimaInterpolate(x.data(), data->data(), 5, 2.5);
        std::vector<double> y2(6), u(6);
        splineSecondDerivatives(0, 0, x.data(), data->data(), y2.data(), u.data(), 5);
        double v = 0;
        // x = 2 is where the fault sits in both data sets; v may be non-finite and is not checked.
        splineValue(2.0, x.data(), data->data(), y2.data(), &v, 5);
        // Smoothing works in place, so it gets a copy and the Burg call below still reads the
        // original data.
        std::vector<double> s = *data;
        EXPECT_EQ(savitzkyGolaySmooth(3, 1, s.data(), 5), 1);
        double coef[3] = {}, ms = 0;
        EXPECT_EQ(burgCoefficients(data->data(), 5, 2, &ms, coef), 1);
    }
    // Two complex values from slot 1 on; the NaN is the imaginary part of the first.
    std::vector<double> z{0, nan, 1, 2, 3};
    EXPECT_EQ(complexFft(z.data(), 2, 1), 1);
    EXPECT_EQ(realFft(z.data(), 2, 1), 1);
}

TEST(DegenerateKernels, TooFewPoints) {
    std::vector<double> x{0, 1}, y{0, 7};
    EXPECT_EQ(akimaInterpolate(x.data(), y.data(), 0, 1.0), 0.0);
    EXPECT_EQ(akimaInterpolate(x.data(), y.data(), 1, 3.0), 7.0);
    std::vector<double> y2(2), u(2);
    splineSecondDerivatives(0, 0, x.data(), y.data(), y2.data(), u.data(), 1);
    // Starting from 0 shows that the 7 below was written by the call.
    double v = 0;
    splineValue(5.0, x.data(), y.data(), y2.data(), &v, 1);
    EXPECT_EQ(v, 7.0);
    EXPECT_EQ(savitzkyGolaySmooth(5, 2, y.data(), 0), 1);
    std::vector<double> none{0};
    EXPECT_EQ(complexFft(none.data(), 0, 1), 1);
    EXPECT_EQ(realFft(none.data(), 0, 0), 1);
    double d[3] = {}, ms = 0;
    EXPECT_EQ(burgCoefficients(y.data(), 1, 2, &ms, d), 1);
    // The mean square of the single sample: 7 * 7 / 1.
    EXPECT_EQ(ms, 49.0);
}
