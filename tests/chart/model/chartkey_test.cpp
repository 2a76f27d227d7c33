// Chart identity keys: a counter, given once to a chart without a key and
// anew on request, never shared by two charts.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "chart/model/chart.h"
#include "chart/model/chartkey.h"

namespace {

TEST(ChartKey, EveryChartWithoutAKeyGetsItsOwnAndKeepsIt) {
    struct Case {
        int32_t stored; // 0: never keyed; negative: a read chart waiting for its parts
        bool kept;
    };
    const Case cases[] = {{0, false}, {-1, false}, {-17, false}, {5, true}};
    std::set<int32_t> seen;
    for (const Case& c : cases) {
        auto chart = std::make_unique<Chart>();
        chart->headerValue = c.stored;
        const int32_t key = chartKey(chart.get());
        EXPECT_GT(key, 0) << c.stored;
        EXPECT_EQ(chart->headerValue, key) << "kept in the chart";
        EXPECT_EQ(chartKey(chart.get()), key) << "asked again, the same";
        if (c.kept) {
            EXPECT_EQ(key, c.stored);
            continue;
        }
        EXPECT_TRUE(seen.insert(key).second) << "no two charts share a key";
    }
    auto chart = std::make_unique<Chart>();
    const int32_t first = chartKey(chart.get());
    const int32_t renewed = renewChartKey(chart.get());
    EXPECT_NE(renewed, first);
    EXPECT_GT(renewed, 0);
    EXPECT_EQ(chartKey(chart.get()), renewed);
}

} // namespace
