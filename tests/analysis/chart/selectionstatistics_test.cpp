// The statistics table of a table selection: its numbers against R and the
// certified summary statistics, the columns left "Not calculated", and its
// failures.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/chart/selectionstatistics.h"
#include "chart/layout/columnstatistics.h"
#include "framework/base/numbers.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "tests/analysis/chart/selectionfixture.h"
#include "tests/support/allocfail.h"

using namespace analysis;
using selectionfixture::cellOf;
using selectionfixture::Column;
using selectionfixture::numberOf;
using selectionfixture::shown;

namespace selectionstatistics_test {
namespace {

constexpr const char* kNot = "Not calculated";

// The statistics columns of the table.
namespace col {
constexpr int32_t sum = 1, mean = 2, deviation = 3, standardError = 4, low205 = 5, low196 = 6, high196 = 7, high205 = 8,
                  median = 9, quartile1 = 10, quartile3 = 11, quartileSpread = 12, p1 = 13, p5 = 14, p10 = 15, p90 = 16,
                  p95 = 17, p99 = 18, minimum = 19, maximum = 20, count = 21, harmonic = 22, geometric = 23;
}

// |a - b| within rel of |b| (or of 1 for a small b).
void expectClose(double a, double b, double rel, const std::string& what) {
    EXPECT_LE(std::fabs(a - b), rel * std::max(1.0, std::fabs(b))) << what << ": " << a << " against " << b;
}

class SelectionStatistics : public SelectionTest {};

// Sum, mean, deviation, standard error, extremes, median, hinges and the
// two means of three samples equal R's; quartiles and percentiles equal the
// python transcription of the quantile rule; the table shows each of them.
TEST_F(SelectionStatistics, NumbersEqualRAndTheQuantileRule) {
    const auto r = selectionfixture::readReferences("selection_statistics_r.txt");
    const auto q = selectionfixture::readReferences("selection_percentiles.txt");
    const auto pairs = selectionfixture::readColumns("two_samples.txt");
    const auto longSample = selectionfixture::readColumns("long_sample.txt");
    ASSERT_EQ(pairs.size(), 2u);
    ASSERT_EQ(longSample.size(), 1u);
    const std::vector<Column> columns{{"a", 1, pairs[0]}, {"b", 1, pairs[1]}, {"long", 1, longSample[0]}};
    Chart* c = chart(columns);
    ASSERT_EQ(statisticsTable(c, 0), 1);
    auto* table = static_cast<QplWindow*>(c->owner);
    ASSERT_NE(table, nullptr);
    for (int32_t k = 1; k <= 3; ++k) {
        const std::string tag = columns[k - 1].name;
        const std::vector<double>& values = columns[k - 1].values;
        auto ref = [&](const char* name) { return r.at(tag + "." + name); };
        auto quant = [&](const char* name) { return q.at(tag + "." + name); };
        // The computations, to 1e-12.
        double sum = 0, mean = 0, deviation = 0, geometric = 0, harmonic = 0;
        EXPECT_EQ(columnSum(c, k, &sum), 1);
        expectClose(sum, ref("sum"), 1e-12, tag + " sum");
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(computeMeanDeviation(sorted.data(), static_cast<int32_t>(sorted.size()), &mean, &deviation), 1);
        expectClose(mean, ref("mean"), 1e-12, tag + " mean");
        expectClose(deviation, ref("sd"), 1e-12, tag + " sd");
        computeGeometricHarmonic(sorted.data(), static_cast<int32_t>(sorted.size()), &geometric, &harmonic);
        expectClose(geometric, ref("geometric"), 1e-12, tag + " geometric");
        expectClose(harmonic, ref("harmonic"), 1e-12, tag + " harmonic");
        ColumnStatistics s{};
        ASSERT_EQ(computeColumnStatistics(c, k, &s), 1);
        EXPECT_EQ(s.median, ref("median")) << tag;
        EXPECT_EQ(s.lowerHinge, ref("lowerHinge")) << tag;
        EXPECT_EQ(s.upperHinge, ref("upperHinge")) << tag;
        for (auto [got, name] : {std::pair{s.p25, "q1"},
                                 {s.p75, "q3"},
                                 {s.p1, "p1"},
                                 {s.p5, "p5"},
                                 {s.p10, "p10"},
                                 {s.p90, "p90"},
                                 {s.p95, "p95"},
                                 {s.p99, "p99"}})
            EXPECT_EQ(got, quant(name)) << tag << " " << name;

        // The line of the table.
        EXPECT_EQ(cellOf(table, k, 0), tag);
        const double se = ref("se");
        const std::vector<std::pair<int32_t, double>> cells{
            {col::sum, ref("sum")},
            {col::mean, ref("mean")},
            {col::deviation, ref("sd")},
            {col::standardError, se},
            {col::low205, ref("mean") - 2.05 * se},
            {col::low196, ref("mean") - 1.96 * se},
            {col::high196, ref("mean") + 1.96 * se},
            {col::high205, ref("mean") + 2.05 * se},
            {col::median, ref("median")},
            {col::quartile1, quant("q1")},
            {col::quartile3, quant("q3")},
            {col::quartileSpread, std::fabs(quant("q3") - quant("q1"))},
            {col::p10, quant("p10")},
            {col::p90, quant("p90")},
            {col::minimum, ref("min")},
            {col::maximum, ref("max")},
            {col::count, ref("n")},
            {col::harmonic, ref("harmonic")},
            {col::geometric, ref("geometric")},
        };
        for (auto [column, value] : cells) EXPECT_EQ(cellOf(table, k, column), shown(value)) << tag << " " << column;
        // The 1st and 99th percentiles need 100 values, the 5th and 95th 20.
        const bool hundred = values.size() >= 100;
        for (int32_t column : {col::p1, col::p99}) {
            if (hundred)
                EXPECT_EQ(cellOf(table, k, column), shown(quant(column == col::p1 ? "p1" : "p99"))) << tag;
            else
                EXPECT_EQ(cellOf(table, k, column), kNot) << tag;
        }
        EXPECT_EQ(cellOf(table, k, col::p5), shown(quant("p5"))) << tag;
        EXPECT_EQ(cellOf(table, k, col::p95), shown(quant("p95"))) << tag;
    }
    // The header line names every column.
    for (int32_t column = 1; column <= kStatisticsColumns; ++column) {
        const char* header = getResString(ids::analysis::statSum + static_cast<StringId>(column - 1));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(cellOf(table, 0, column), header);
    }
    EXPECT_EQ(cellOf(table, 0, col::count), "Number of values");
}

// The certified means and deviations of the summary statistics reference
// sets, to 12 digits and more (NumAcc1 lies at 1e7, where a one-pass sum of
// squares loses its digits).
TEST_F(SelectionStatistics, MeansAndDeviationsOfTheCertifiedSets) {
    struct Case {
        const char* name;
        double mean;
        double deviation;
    };
    const Case cases[] = {{"PiDigits", 4.53480000000000, 2.86733906028871},
                          {"Lew", -177.435000000000, 277.332168044316},
                          {"NumAcc1", 10000002.0, 1.0},
                          {"NumAcc2", 1.2, 0.1}};
    for (const Case& c : cases) {
        std::ifstream in(std::string(QAVO_TESTDATA) + "/nist-strd/" + c.name + ".dat");
        ASSERT_TRUE(in) << c.name;
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        // The data lines: the range the header names, or (in the files of
        // the newer layout) the number lines after "# Data".
        std::vector<double> values;
        int first = 0, last = 0;
        for (const std::string& l : lines)
            if (l.find("Data            : lines") != std::string::npos)
                std::sscanf(l.substr(l.find("lines")).c_str(), "lines %d to %d", &first, &last);
        if (first > 0) {
            for (int i = first; i <= last; ++i) values.push_back(std::stod(lines[i - 1]));
        } else {
            bool data = false;
            for (const std::string& l : lines) {
                if (l.rfind("# Data", 0) == 0) data = true;
                double v = 0;
                if (!data || l.empty() || l[0] == '#' || !(std::istringstream(l) >> v)) continue;
                values.push_back(v);
            }
        }
        ASSERT_GE(values.size(), 3u) << c.name;
        double mean = 0, deviation = 0;
        ASSERT_EQ(computeMeanDeviation(values.data(), static_cast<int32_t>(values.size()), &mean, &deviation), 1);
        EXPECT_LE(std::fabs(mean - c.mean), 1e-13 * std::fabs(c.mean)) << c.name;
        EXPECT_LE(std::fabs(deviation - c.deviation), 1e-12 * c.deviation) << c.name;
        // The table's line shows them.
        Chart* ch = chart({{c.name, 1, values}});
        ASSERT_EQ(statisticsTable(ch, 0), 1);
        auto* table = static_cast<QplWindow*>(ch->owner);
        EXPECT_EQ(cellOf(table, 1, col::mean), shown(c.mean)) << c.name;
        EXPECT_EQ(cellOf(table, 1, col::deviation), shown(c.deviation)) << c.name;
    }
}

// The columns shown and those left "Not calculated", by the number of
// values and their signs; the columns of one table are independent of each
// other (a short column keeps nothing of the column before it).
TEST_F(SelectionStatistics, ColumnsShownByCountAndSign) {
    std::vector<double> fifteen;
    for (int i = 1; i <= 15; ++i) fifteen.push_back(i);
    std::vector<double> hundred;
    for (int i = 1; i <= 100; ++i) hundred.push_back(i);
    Chart* c = chart({{"four", 1, {1, 2, 3, 4}},
                      {"one", 1, {5}},
                      {"zero", 1, {0, 1, 2}},
                      {"negative", 1, {-1, 1, 2}},
                      {"fifteen", 1, fifteen},
                      {"hundred", 1, hundred},
                      {"two", 1, {3, 7}},
                      {"none", 1, {}}});
    ASSERT_EQ(statisticsTable(c, 0), 1);
    auto* t = static_cast<QplWindow*>(c->owner);
    // 1, 2, 3, 4: the median and the quartiles are means of neighbours.
    EXPECT_EQ(cellOf(t, 1, col::median), "2.5");
    EXPECT_EQ(cellOf(t, 1, col::quartile1), "1.5");
    EXPECT_EQ(cellOf(t, 1, col::quartile3), "3.5");
    EXPECT_EQ(cellOf(t, 1, col::quartileSpread), "2");
    ColumnStatistics s{};
    computeColumnStatistics(c, 1, &s);
    EXPECT_EQ(s.lowerHinge, 1.5);
    EXPECT_EQ(s.upperHinge, 3.5);
    // One value: sum, mean, extremes, n and both means; nothing between.
    EXPECT_EQ(cellOf(t, 2, col::sum), "5");
    EXPECT_EQ(cellOf(t, 2, col::mean), "5");
    for (int32_t column = col::deviation; column <= col::p99; ++column) EXPECT_EQ(cellOf(t, 2, column), kNot) << column;
    EXPECT_EQ(cellOf(t, 2, col::minimum), "5");
    EXPECT_EQ(cellOf(t, 2, col::maximum), "5");
    EXPECT_EQ(cellOf(t, 2, col::count), "1");
    EXPECT_EQ(cellOf(t, 2, col::harmonic), "5");
    EXPECT_EQ(cellOf(t, 2, col::geometric), "5");
    // A zero or a negative value: no harmonic or geometric mean.
    for (int32_t line : {3, 4}) {
        EXPECT_EQ(cellOf(t, line, col::harmonic), kNot) << line;
        EXPECT_EQ(cellOf(t, line, col::geometric), kNot) << line;
        EXPECT_EQ(cellOf(t, line, col::median), "1") << line;
    }
    // 15 values: the 10th and 90th percentiles only.
    EXPECT_EQ(cellOf(t, 5, col::p10), "1.5");
    EXPECT_EQ(cellOf(t, 5, col::p90), "14.5");
    for (int32_t column : {col::p1, col::p5, col::p95, col::p99}) EXPECT_EQ(cellOf(t, 5, column), kNot) << column;
    // 100 values: every percentile.
    EXPECT_EQ(cellOf(t, 6, col::p1), "1.5");
    EXPECT_EQ(cellOf(t, 6, col::p99), "99.5");
    // Two values after a column of 100: a mean and deviation, no order
    // statistics and no percentile taken over from the column before.
    EXPECT_EQ(cellOf(t, 7, col::mean), "5");
    EXPECT_EQ(cellOf(t, 7, col::deviation), shown(std::sqrt(8.0)));
    for (int32_t column = col::median; column <= col::p99; ++column) EXPECT_EQ(cellOf(t, 7, column), kNot) << column;
    // No value: only n, 0.
    for (int32_t column = col::sum; column <= col::geometric; ++column)
        EXPECT_EQ(cellOf(t, 8, column), column == col::count ? "0" : kNot) << column;
    // The store itself is left as it was: each column in its own order.
    EXPECT_EQ(c->dataStore.cells[1][3], 0);
    EXPECT_EQ(c->dataStore.cells[1][4], -1);
    EXPECT_EQ(c->dataStore.cells[2][7], 7);
}

// A store of one data row has nothing to show: message 0x0EA1000C and no
// window.
TEST_F(SelectionStatistics, OneRowIsRefused) {
    const int windows = [] {
        int n = 0;
        for (QplWindow* w = nextTableWindow(nullptr); w; w = nextTableWindow(w)) ++n;
        return n;
    }();
    Chart* c = chart({{"a", 1, {1}}, {"b", 1, {2}}});
    clearShownMessages();
    EXPECT_EQ(statisticsTable(c, 0), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::noChartData});
    EXPECT_EQ(ids::analysis::noChartData, StringId(0x0EA1000C));
    EXPECT_EQ(c->owner, nullptr);
    int after = 0;
    for (QplWindow* w = nextTableWindow(nullptr); w; w = nextTableWindow(w)) ++after;
    EXPECT_EQ(after, windows);
}

// Memory that runs out while the table is written ends the table with the
// lack-of-memory message once; what was allocated is released (the
// sanitizer's leak check).
TEST_F(SelectionStatistics, LackOfMemoryEndsTheTableWithOneMessage) {
    std::vector<double> values;
    for (int i = 0; i < 50; ++i) values.push_back(i * 0.5);
    const int failures = selectionfixture::failuresWithOneMessage(
        400, 7,
        [&] {
            return chart({{"a", 1, values}, {"b", 1, values}});
        },
        [](Chart* c) { return statisticsTable(c, 0); });
    EXPECT_GT(failures, 0);
}

} // namespace
} // namespace selectionstatistics_test
