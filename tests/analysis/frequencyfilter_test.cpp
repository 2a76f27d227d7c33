// The Fourier filter of a sequence and the fast Lomb periodogram, on plain
// arrays.
#include "analysis/frequencyfilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
#include <vector>

#include "analysis/lombperiodogram.h"
#include "tests/analysis/fixtures.h"
#include "tests/support/allocfail.h"

using namespace analysis;

namespace frequencyfilter_test {

// The leading 0 fills the unused slot 0, so a line of 100 numbers gives a vector of 101 with its
// data from index 1.
std::vector<double> numbersOf(const std::string& line) {
    std::vector<double> v{0.0};
    std::istringstream in(line);
    for (double x; in >> x;) v.push_back(x);
    return v;
}

// Width 1 makes the edge sharp, so no line gets a partial gain.
FilterRecord sharpLowPass(int length, double edge) {
    FilterRecord r;
    r.transformLength = length;
    r.lowPassEdge = edge;
    r.lowPassWidth = 1;
    return r;
}

TEST(FrequencyFilter, ASharpLowPassEqualsNumpysZeroedLines) {
    const auto lines = fixtureLines("lowpass_numpy.txt");
    ASSERT_EQ(lines.size(), 2u);
    std::vector<double> values = numbersOf(lines[0]);
    const std::vector<double> want = numbersOf(lines[1]);
    ASSERT_EQ(values.size(), 101u);
    const uint32_t options = filteropt::lowPass | filteropt::parabolicWindow;
    ASSERT_EQ(applyFrequencyFilter(values.data(), 100, options, sharpLowPass(128, 10)), 1);
    // The tolerance follows the largest expected value, because rounding in a transform spreads
    // over all points and a value near 0 could not meet a relative bound of its own.
    double scale = 0;
    for (double w : want) scale = std::max(scale, std::fabs(w));
    for (int i = 1; i <= 100; ++i) EXPECT_NEAR(values[i], want[i], 1e-12 * scale) << i;
}

// Frequency 0 and the Nyquist line pass every filter; a pass-band filter
// with no band enabled passes everything.
TEST(FrequencyFilter, TheMeanPassesAndAnEmptyBandPassChangesNothing) {
    std::vector<double> values(17, 0.0);
    for (int j = 1; j <= 16; ++j) values[j] = 5.0 + std::cos(2 * std::numbers::pi * j / 8.0);
    FilterRecord high;
    high.transformLength = 16;
    high.highPassEdge = 4; // removes line 2, the cosine
    high.highPassWidth = 1;
    std::vector<double> passed = values;
    ASSERT_EQ(applyFrequencyFilter(passed.data(), 16, filteropt::highPass, high), 1);
    for (int j = 1; j <= 16; ++j) EXPECT_NEAR(passed[j], 5.0, 1e-12) << j;

    FilterRecord none;
    none.transformLength = 16;
    std::vector<double> same = values;
    ASSERT_EQ(applyFrequencyFilter(same.data(), 16, filteropt::bandPass, none), 1);
    for (int j = 1; j <= 16; ++j) EXPECT_NEAR(same[j], values[j], 1e-12) << j;
}

TEST(FrequencyFilter, LackOfMemoryLeavesTheValues) {
    std::vector<double> values(9, 1.0);
    values[3] = 7;
    // The copy is taken before the failure is set up, because copying a vector allocates as well
    // and could use up the failure meant for the filter.
    const std::vector<double> before = values;
    failAllocation(1);
    EXPECT_EQ(applyFrequencyFilter(values.data(), 8, filteropt::lowPass, sharpLowPass(8, 1)), 0);
    failAllocation(0);
    EXPECT_EQ(values, before);
}

TEST(FrequencyFilter, WindowsAndTheirNames) {
    // When two window bits are set, the cosine gives way: the parabola yields 1 - ((5 - 3) / 4)^2
    // = 0.75 and the triangle 1 - |1 - 3| / 4 = 0.5.
    EXPECT_DOUBLE_EQ(windowValue(5, filteropt::parabolicWindow | filteropt::cosineWindow, 3.0, 4.0), 0.75);
    EXPECT_DOUBLE_EQ(windowValue(1, filteropt::triangularWindow | filteropt::cosineWindow, 3.0, 4.0), 0.5);
    EXPECT_NEAR(windowValue(2, filteropt::cosineWindow, 0, 4.0), 0.5, 1e-15);
    char name[kWindowNameSize];
    windowName(name, 0);
    EXPECT_STREQ(name, "");
}

// The Lomb formula evaluated directly at frequency f.
double directLomb(const std::vector<double>& x, const std::vector<double>& y, double f) {
    const int n = static_cast<int>(x.size()) - 1;
    long double mean = 0, var = 0;
    for (int i = 1; i <= n; ++i) mean += y[i];
    mean /= n;
    for (int i = 1; i <= n; ++i) var += (y[i] - mean) * (y[i] - mean);
    // This is the sample variance. Constant y makes it 0 and the final quotient undefined, so this
    // reference needs values that vary.
    var /= n - 1;
    const long double w = 2 * std::numbers::pi_v<long double> * f;
    long double s2 = 0, c2 = 0;
    for (int i = 1; i <= n; ++i) {
        s2 += std::sin(2 * w * x[i]);
        c2 += std::cos(2 * w * x[i]);
    }
    // The shift tau makes the cosine and sine terms orthogonal over the uneven points, so their
    // powers can simply be added and the result does not depend on the origin of x.
    const long double tau = std::atan2(s2, c2) / (2 * w);
    long double yc = 0, ys = 0, cc = 0, ss = 0;
    for (int i = 1; i <= n; ++i) {
        const long double c = std::cos(w * (x[i] - tau)), s = std::sin(w * (x[i] - tau));
        yc += (y[i] - mean) * c;
        ys += (y[i] - mean) * s;
        cc += c * c;
        ss += s * s;
    }
    return static_cast<double>((yc * yc / cc + ys * ys / ss) / (2 * var));
}

TEST(LombPeriodogram, SizesOfOneHundredValues) {
    // The frequency count is half of n times both factors. The grid takes 4 * n times both
    // factors, rounded up to a power of two: 400 becomes 512, and 3200 becomes 4096.
    EXPECT_EQ(countLombFrequencies(100, 1, 1), 50);
    EXPECT_EQ(countLombGrid(100, 1, 1), 512);
    EXPECT_EQ(countLombGrid(100, 4, 2), 4096);
    EXPECT_DOUBLE_EQ(logRatio(std::exp(3.0), 1.0), 3.0);
}

// The fast method spreads each value over 4 grid points with Lagrange
// weights: its sums differ from the exact ones by the interpolation error,
// a few parts in a thousand of the peak at 4-fold oversampling. Peaks are
// compared in place and within 1 % of their power.
TEST(LombPeriodogram, PeaksOfUnevenSamplesAgreeWithTheDirectFormula) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> when(0, 100), noise(-0.5, 0.5);
    const int n = 200;
    std::vector<double> x(n + 1, 0.0), y(n + 1, 0.0);
    // The times are left unsorted, so the periodogram has to accept points in any order.
    for (int i = 1; i <= n; ++i) x[i] = when(rng);
    for (int i = 1; i <= n; ++i) y[i] = 2 * std::sin(2 * std::numbers::pi * 0.23 * x[i]) + noise(rng);
    const double ofac = 4, hifac = 1;
    // The work arrays need two values per grid point, here 2 * 4096, plus the unused slot 0. On
    // return wk1 holds the frequencies and wk2 the powers, from 1 to nout.
    const int nwk = 2 * countLombGrid(n, ofac, hifac);
    std::vector<double> wk1(nwk + 1), wk2(nwk + 1);
    int nout = 0, jmax = 0;
    double prob = 0;
    lombPeriodogram(x.data(), y.data(), n, ofac, hifac, wk1.data(), wk2.data(), nwk, &nout, &jmax, &prob);
    ASSERT_EQ(nout, countLombFrequencies(n, ofac, hifac));
    ASSERT_GT(jmax, 0);
    // The x values span nearly 100, so 1/(100 * 4) = 0.0025 is about one step between neighbouring
    // frequencies.
    EXPECT_NEAR(wk1[jmax], 0.23, 1.0 / (100 * ofac)) << "the peak is at the signal's frequency";
    EXPECT_NEAR(wk2[jmax], directLomb(x, y, wk1[jmax]), 0.01 * wk2[jmax]);
    EXPECT_LT(prob, 1e-10);
    // Away from the peak the power can be close to 0, so the error is measured against the peak
    // and not against the line's own power.
    for (int j = 5; j <= nout; j += 37) EXPECT_NEAR(wk2[j], directLomb(x, y, wk1[j]), 0.01 * wk2[jmax]) << j;
}

TEST(LombPeriodogram, ConstantValuesHaveNoPower) {
    const int n = 10;
    // Ten times 0.1 summed in double gives 0.9999999999999999, so a plain mean can miss 0.1
    // slightly. Dividing such residuals by their equally tiny variance would look like real power,
    // hence the demand for exactly 0.
    std::vector<double> x(n + 1), y(n + 1, 0.1);
    for (int i = 1; i <= n; ++i) x[i] = i * i * 0.3;
    const int nwk = 2 * countLombGrid(n, 1, 1);
    std::vector<double> wk1(nwk + 1), wk2(nwk + 1);
    int nout = 0, jmax = 0;
    double prob = 0;
    lombPeriodogram(x.data(), y.data(), n, 1, 1, wk1.data(), wk2.data(), nwk, &nout, &jmax, &prob);
    ASSERT_EQ(nout, 5);
    for (int j = 1; j <= nout; ++j) EXPECT_EQ(wk2[j], 0.0) << j;
}

} // namespace frequencyfilter_test
