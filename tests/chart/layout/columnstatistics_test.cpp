// Order statistics of a column against R's fivenum() and boxplot.stats()
// (tests/fixtures/chart/layout/box_statistics_r.R and its output), the
// percentiles of the two-neighbour rule, and what the computation leaves of
// the data store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chart/layout/columnstatistics.h"
#include "chart/model/chart.h"
#include "framework/base/missingvalue.h"
#include "layoutfixture.h"
#include "tests/support/allocfail.h"

namespace columnstatistics_test {
namespace {

// One line of the fixture file, with its five fields in this order.
struct RCase {
    std::vector<double> values, fivenum, whiskers, notches, marked;
};

// Reading stops at the first text that is not a number, and an empty field gives an empty vector.
std::vector<double> numbersOf(const std::string& field) {
    std::istringstream in(field);
    std::vector<double> out;
    for (double v; in >> v;) out.push_back(v);
    return out;
}

// A file that cannot be opened gives no cases rather than an error, which is why the caller checks
// the number of cases before it compares anything.
std::vector<RCase> readRCases() {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/chart/layout/box_statistics_r.txt");
    std::vector<RCase> cases;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string f; std::getline(parts, f, '|');) fields.push_back(f);
        // getline yields no last field when a line ends in '|', so a sample with an empty fifth
        // field splits into four. Filling up to five keeps the indices below valid.
        fields.resize(5);
        cases.push_back({numbersOf(fields[0]), numbersOf(fields[1]), numbersOf(fields[2]), numbersOf(fields[3]),
                         numbersOf(fields[4])});
    }
    return cases;
}

// A chart of one column holding the values in the order given.
ChartPtr columnChart(const std::vector<double>& values) {
    ChartPtr chart = makeChart(static_cast<int32_t>(values.size()), 1);
    for (size_t r = 0; r < values.size(); ++r) chart->dataStore.cells[r + 1][1] = values[r];
    return chart;
}

// The tolerance is relative for values above 1 and absolute below: an expected 500 allows 5e-10,
// an expected 0.01 allows 1e-12. Without the lower bound of 1 an expected 0 would demand exact
// equality.
void expectNear(double expected, double actual, const char* what, size_t line) {
    EXPECT_NEAR(expected, actual, 1e-12 * std::max(1.0, std::fabs(expected))) << what << " of sample " << line;
}

TEST(ColumnStatistics, MedianHingesAndNotchesEqualR) {
    const std::vector<RCase> cases = readRCases();
    // Stops here if the fixture is missing or cut short; with no cases the loop would check
    // nothing and still pass.
    ASSERT_GE(cases.size(), 60u);
    for (size_t i = 0; i < cases.size(); ++i) {
        const RCase& c = cases[i];
        ChartPtr chart = columnChart(c.values);
        ColumnStatistics s{};
        ASSERT_EQ(computeColumnStatistics(chart.get(), 1, &s), 1);
        EXPECT_EQ(s.n, static_cast<int32_t>(c.values.size()));
        // fivenum lists minimum, lower hinge, median, upper hinge and maximum. The sample number
        // counts from 1 and so matches the line in the fixture file.
        expectNear(c.fivenum[0], s.minimum, "minimum", i + 1);
        expectNear(c.fivenum[1], s.lowerHinge, "lower hinge", i + 1);
        expectNear(c.fivenum[2], s.median, "median", i + 1);
        expectNear(c.fivenum[3], s.upperHinge, "upper hinge", i + 1);
        expectNear(c.fivenum[4], s.maximum, "maximum", i + 1);
        expectNear(c.notches[0], s.notchLow, "lower notch", i + 1);
        expectNear(c.notches[1], s.notchHigh, "upper notch", i + 1);
    }
}

// Twelve of the fourteen cells count. The median is (6 + 7) / 2, and the hinges are the medians of
// the lower and upper six values, (3 + 4) / 2 and (9 + 10) / 2. Their distance is 6, so the inner
// fences lie 1.5 * 6 = 9 outside the hinges and the outer ones 18, which gives -5.5, 18.5 and
// 27.5.
TEST(ColumnStatistics, FencesAndPercentilesOfTheTwoNeighbourRule) {
    // 1..10, 20, 40 in shuffled order with missing and NaN cells between.
    ChartPtr chart = columnChart({40, 3, kMissingValue, 1, 10, std::nan(""), 2, 20, 9, 4, 8, 5, 7, 6});
    ColumnStatistics s{};
    ASSERT_EQ(computeColumnStatistics(chart.get(), 1, &s), 1);
    EXPECT_EQ(s.n, 12);
    EXPECT_DOUBLE_EQ(s.median, 6.5);
    EXPECT_DOUBLE_EQ(s.lowerHinge, 3.5);
    EXPECT_DOUBLE_EQ(s.upperHinge, 9.5);
    // The half width of the notch is 1.58 * 6 / sqrt(12), about 2.7367, from the hinge distance
    // and the number of values.
    EXPECT_NEAR(s.notchHigh - s.median, 2.7367, 1e-4);
    EXPECT_DOUBLE_EQ(s.innerLow, -5.5);
    EXPECT_DOUBLE_EQ(s.innerHigh, 18.5);
    EXPECT_DOUBLE_EQ(s.outerHigh, 27.5);
    // q(3.25) and q(9.75) average their two neighbours, where R's
    // quantile(type = 6) would interpolate to 3.25 and 9.75.
    EXPECT_DOUBLE_EQ(s.p25, 3.5);
    EXPECT_DOUBLE_EQ(s.p75, 9.5);
    // q(0.13) keeps to x1, q(12.87) to x12.
    EXPECT_DOUBLE_EQ(s.p1, 1.0);
    EXPECT_DOUBLE_EQ(s.p99, 40.0);
    EXPECT_NEAR(s.mean, 115.0 / 12.0, 1e-12);
    EXPECT_NEAR(s.standardDeviation, 10.799480907839408, 1e-12); // sd(c(1:10, 20, 40)) in R
}

// The order statistics need the values reordered, and this must not show in the cells. The input
// is unsorted, with a missing and a NaN cell, so a sort or a clean-up in place would change some
// row.
TEST(ColumnStatistics, TheStoreIsLeftAsGiven) {
    const std::vector<double> values = {5, kMissingValue, -1, 3, std::nan(""), 2};
    ChartPtr chart = columnChart(values);
    ColumnStatistics s{};
    computeColumnStatistics(chart.get(), 1, &s);
    for (size_t r = 0; r < values.size(); ++r) {
        const double cell = chart->dataStore.cells[r + 1][1];
        // NaN is unequal to itself, so EXPECT_EQ would fail even on an untouched cell.
        if (std::isnan(values[r]))
            EXPECT_TRUE(std::isnan(cell));
        else
            EXPECT_EQ(cell, values[r]) << "row " << r + 1;
    }
}

// Two limits apply. The result is 1 from two values on, but the median and fences need three. {4,
// 6} therefore succeeds with a standard deviation of sqrt(2) and a missing median. NaN is not
// counted, so {NaN, 4} has n = 1.
TEST(ColumnStatistics, FewValuesGiveNoOrderStatistics) {
    struct Case {
        std::vector<double> values;
        int16_t result;
        int32_t n;
    };
    const Case cases[] = {{{}, 0, 0},
                          {{kMissingValue, kMissingValue}, 0, 0},
                          {{std::nan(""), 4}, 0, 1},
                          {{4, 6}, 1, 2},
                          {{4, 6, 8}, 1, 3}};
    for (const Case& c : cases) {
        ChartPtr chart = c.values.empty() ? makeChart(0, 1) : columnChart(c.values);
        ColumnStatistics s{};
        EXPECT_EQ(computeColumnStatistics(chart.get(), 1, &s), c.result) << c.values.size();
        EXPECT_EQ(s.n, c.n);
        if (c.n < 3) {
            EXPECT_EQ(s.median, kMissingValue);
            EXPECT_EQ(s.innerHigh, kMissingValue);
        } else {
            EXPECT_EQ(s.median, 6);
        }
        if (c.n == 2) EXPECT_NEAR(s.standardDeviation, std::sqrt(2.0), 1e-15);
    }
    // A column the store does not have counts as empty.
    ChartPtr chart = columnChart({1, 2, 3});
    ColumnStatistics s{};
    EXPECT_EQ(computeColumnStatistics(chart.get(), 2, &s), 0);
    EXPECT_EQ(s.n, 0);
}

// The order statistics by selection are those of the sorted values, bit for
// bit, for every n from 1 to 120 and 5,000: values with many ties,
// sorted, reversed, and with both signs; the values are only reordered.
TEST(ColumnStatistics, SelectionGivesTheOrderStatisticsOfTheSortedValues) {
    std::vector<int32_t> sizes;
    for (int32_t n = 1; n <= 120; ++n) sizes.push_back(n);
    sizes.push_back(5000);
    uint32_t seed = 12345;
    // A fixed seed and unsigned arithmetic, which wraps modulo 2^32, give the same samples in
    // every run. The low eight bits are dropped because they repeat after short periods in a
    // generator of this form.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int32_t n : sizes) {
        for (int kind = 0; kind < 4; ++kind) {
            std::vector<double> values(n);
            for (int32_t i = 0; i < n; ++i) {
                switch (kind) {
                    // The cast comes before the subtraction, as an unsigned 0 - 3 would wrap to a
                    // huge number. The values are the integers from -3 to 3.
                    case 0: values[i] = static_cast<double>(next() % 7) - 3; break; // ties
                    case 1: values[i] = i * 0.5; break;                             // sorted
                    case 2: values[i] = -1e6 * i; break;                            // reversed
                    default: values[i] = (static_cast<double>(next()) - 8e6) * 1e-3; break;
                }
            }
            std::vector<double> sorted = values;
            std::sort(sorted.begin(), sorted.end());
            ColumnStatistics bySort{}, bySelection{};
            // Both sides go through computeSortedStatistics, once on fully sorted values and once
            // on values that selectOrderStatistics has only partly ordered. A position that is
            // read but was not put in place by the selection shows up as a difference.
            computeSortedStatistics(sorted.data(), n, &bySort);
            std::vector<double> selected = values;
            selectOrderStatistics(selected.data(), n);
            computeSortedStatistics(selected.data(), n, &bySelection);
            // Pointers to members let one loop compare the fields and stop at the first that
            // differs.
            const double ColumnStatistics::*fields[] = {
                &ColumnStatistics::median,  &ColumnStatistics::lowerHinge, &ColumnStatistics::upperHinge,
                &ColumnStatistics::p1,      &ColumnStatistics::p5,         &ColumnStatistics::p10,
                &ColumnStatistics::p25,     &ColumnStatistics::p75,        &ColumnStatistics::p90,
                &ColumnStatistics::p95,     &ColumnStatistics::p99,        &ColumnStatistics::minimum,
                &ColumnStatistics::maximum, &ColumnStatistics::notchHigh,  &ColumnStatistics::outerLow};
            for (const auto field : fields)
                ASSERT_EQ(bySelection.*field, bySort.*field) << "n " << n << " kind " << kind;
            EXPECT_EQ(selected[0], sorted[0]);
            EXPECT_EQ(selected[n - 1], sorted[n - 1]);
            // Sorting the selected values must give the reference again, which proves that none
            // was lost, doubled or altered.
            std::sort(selected.begin(), selected.end());
            ASSERT_EQ(selected, sorted) << "n " << n;
        }
    }
}

TEST(ColumnStatistics, LackOfMemorySetsTheErrorBit) {
    ChartPtr chart = columnChart({1, 2, 3, 4});
    ColumnStatistics s{};
    // Set after columnChart, whose own allocations must succeed; the next allocation then falls
    // inside the computation. allocationFailed shows that the failure was really reached, so the 0
    // does not come from some other path.
    failAllocation(1);
    EXPECT_EQ(computeColumnStatistics(chart.get(), 1, &s), 0);
    EXPECT_TRUE(allocationFailed());
    failAllocation(0);
    EXPECT_TRUE(chart->stateFlags & chartstate::error);
    EXPECT_EQ(s.n, 0);
}

} // namespace
} // namespace columnstatistics_test
