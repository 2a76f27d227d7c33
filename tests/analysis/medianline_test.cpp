/*
 * Tests a straight line y = a + b x fitted by least absolute deviations, together with two pieces
 * tested on their own: the function of the slope whose sign tells which way to move, and the
 * selection of the k-th smallest value. Fits run through MedianFit on 1-based vectors. Alerts
 * collect in a shared list, so a test that inspects them clears the list before the fit.
 */
#include "analysis/medianline.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <random>

#include "analysis/floatguard.h"
#include "resources/stringids.h"
#include "tests/analysis/fixtures.h"
#include "tests/analysis/testdoubles.h"

using namespace analysis;

namespace {

struct MedianFit {
    // The start value -7 marks a result as untouched, which lets the refusal test see that a
    // failed fit left the intercept alone.
    double a = -7, b = -7, dev = -7;
    int run(const std::vector<double>& x, const std::vector<double>& y) {
        return fitMedianLine(x.data(), y.data(), static_cast<int>(x.size()) - 1, &a, &b, &dev);
    }
};

} // namespace

// The exact least-absolute-deviation line comes from a linear program (scipy);
// the median line reaches its optimum sum of absolute deviations.
TEST(MedianLine, ReachesTheLeastAbsoluteDeviationOptimum) {
    std::vector<PointSet> sets = readPointSets("median_line.txt", 2, 2);
    ASSERT_EQ(sets.size(), 3u);
    for (const PointSet& s : sets) {
        testdoubles::clear();
        const std::vector<double>& lad = s.reference("lad");
        MedianFit f;
        ASSERT_EQ(f.run(s.columns[0], s.columns[1]), 1) << s.name;
        // The fit returns the mean absolute deviation, while the reference holds the sum over the
        // points. No line can have a smaller sum than the optimum, so the lower bound allows for
        // rounding alone and the upper one also for the search stopping slightly short.
        double total = f.dev * s.n();
        EXPECT_GE(total, lad[2] * (1 - 1e-12)) << s.name;
        EXPECT_LE(total, lad[2] * (1 + 1e-9)) << s.name;
        EXPECT_NEAR(f.b, lad[1], 1e-6 * std::fabs(lad[1])) << s.name;
        EXPECT_TRUE(testdoubles::alerts().empty());
    }
}

// Outliers in the middle third: Tukey's resistant line, the LP optimum and the
// median line all give the line the other points lie on.
TEST(MedianLine, AgreesWithTukeysResistantLineOnALineWithOutliers) {
    std::vector<PointSet> sets = readPointSets("median_line.txt", 2, 2);
    const PointSet& s = sets[0];
    // The expected 65 below belongs to this one set, so a reordered fixture file stops the test
    // here.
    ASSERT_EQ(s.name, "middle-outliers");
    const std::vector<double>& tukey = s.reference("tukey");
    MedianFit f;
    ASSERT_EQ(f.run(s.columns[0], s.columns[1]), 1);
    EXPECT_NEAR(f.b, tukey[1], 1e-9);
    EXPECT_NEAR(f.a, tukey[0], 1e-9);
    EXPECT_NEAR(f.dev * s.n(), 65.0, 1e-9);
}

TEST(MedianLine, PointsOnALineGiveItWithZeroDeviation) {
    testdoubles::clear();
    std::vector<double> x{0, -2, 0, 1, 4, 7}, y{0};
    for (int i = 1; i <= 5; ++i) y.push_back(1.5 - 2.0 * x[i]);
    MedianFit f;
    ASSERT_EQ(f.run(x, y), 1);
    EXPECT_DOUBLE_EQ(f.b, -2.0);
    EXPECT_NEAR(f.a, 1.5, 1e-14);
    EXPECT_NEAR(f.dev, 0.0, 1e-14);
}

TEST(MedianLine, OneOutlierLeavesTheLine) {
    testdoubles::clear();
    std::vector<double> x{0, 1, 2, 3, 4, 5, 6, 7}, y{0};
    for (int i = 1; i <= 7; ++i) y.push_back(3.0 + 0.5 * x[i]);
    y[7] += 100.0;
    MedianFit f;
    // The raised point sits at the end of the x range, where it pulls hardest: least squares would
    // add 3 · 100 / 28 to the slope and give about 11.2. The median line stays on the other six
    // points, so the whole deviation of 100 is spread over 7.
    ASSERT_EQ(f.run(x, y), 1);
    EXPECT_NEAR(f.b, 0.5, 1e-6);
    EXPECT_NEAR(f.a, 3.0, 1e-5);
    EXPECT_NEAR(f.dev, 100.0 / 7, 1e-4);
}

TEST(MedianLineSlopeFunction, EvenCountTakesTheMeanOfTheMiddleResiduals) {
    std::vector<double> x{0, 1, 2, 3, 4}, y{0, 1, 5, 2, 10};
    double sum = 0, intercept = 0, dev = 0;
    ASSERT_EQ(medianLineSlopeFunction(&sum, 1.0, 4, x.data(), y.data(), &intercept, &dev), 1.0);
    // Residuals y - x: 0, 3, -1, 6; middle two -> (0 + 3) / 2.
    EXPECT_DOUBLE_EQ(intercept, 1.5);
    // Here the deviation is a sum, 10, and not the mean that the full fit returns. The sum checked
    // next weighs the signs by x; it is positive while a steeper line would fit better and changes
    // sign at the best slope.
    EXPECT_DOUBLE_EQ(dev, 1.5 + 1.5 + 2.5 + 4.5);
    // Signs of the deviations: -, +, -, + -> -1 + 2 - 3 + 4.
    EXPECT_DOUBLE_EQ(sum, 2.0);
}

TEST(QuickSelect, FindsEveryRankOfRandomData) {
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> dist(0, 9); // many ties
    for (int n : {1, 2, 3, 8, 33}) {
        std::vector<double> values(n + 1);
        for (int i = 1; i <= n; ++i) values[i] = dist(rng);
        std::vector<double> sorted(values.begin() + 1, values.end());
        std::sort(sorted.begin(), sorted.end());
        for (int k = 1; k <= n; ++k) {
            // The selection gets a writable array and may reorder it, so each rank starts from a
            // fresh copy.
            std::vector<double> work = values;
            EXPECT_EQ(quickSelect(k, n, work.data()), sorted[k - 1]) << n << " " << k;
        }
    }
}

TEST(MedianLine, DegenerateDataIsRefusedWithTheFitMessage) {
    struct Case {
        const char* name;
        std::vector<double> x, y;
    };
    // The first entry of each vector is padding, so "one point" really has n = 1. Since 0.1 has no
    // exact binary form, sums over equal x may round, and a spread computed from them need not be
    // exactly 0.
    const Case cases[] = {
        {"one point", {0, 1}, {0, 2}},
        {"all x equal", {0, 0.1, 0.1, 0.1, 0.1}, {0, 1, 2, 3, 4}},
        {"NaN x", {0, 1, std::nan(""), 3}, {0, 1, 2, 3}},
        {"infinite y", {0, 1, 2, 3}, {0, 1, -INFINITY, 3}},
    };
    for (const Case& c : cases) {
        testdoubles::clear();
        MedianFit f;
        EXPECT_EQ(f.run(c.x, c.y), 0) << c.name;
        EXPECT_EQ(f.a, -7) << c.name;
        ASSERT_EQ(testdoubles::alerts().size(), 1u) << c.name;
        EXPECT_EQ(testdoubles::alerts()[0], ids::analysis::floatError);
    }
}
