// What the tests of the two legacy chart readers share: charts freed at the
// end of a test, damaged records and records cut short.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "chartfixture.h"
#include "recordio.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"

struct ChartDeleter {
    void operator()(Chart* chart) const { destroyChart(chart); }
};
using ChartPtr = std::unique_ptr<Chart, ChartDeleter>;

// The damaged record `bytes` is refused with two damaged-file messages,
// after a lack-of-memory message when `outOfMemoryFirst`.
inline void expectDamagedRecord(const Bytes& bytes, bool outOfMemoryFirst, const char* name) {
    clearShownMessages();
    ChartPtr chart(newDefaultChart());
    EXPECT_EQ(readChartBytes(bytes, chart.get()), 0) << name;
    std::vector<StringId> expected;
    if (outOfMemoryFirst) expected.push_back(ids::graph::outOfMemory);
    expected.push_back(ids::graph::fileDamaged);
    expected.push_back(ids::graph::fileDamaged);
    EXPECT_EQ(shownMessageIds(), expected) << name;
}

// Every start of the record `full` short of the whole is refused with a
// damaged-file or lack-of-memory message and nothing else. The charts read
// into are shown by `owner` while they are read. The cut points may be
// taken in parts (cutPointsOfPart) that the shards run side by side.
inline void expectEveryCutFails(const Bytes& full, const char* name, void* owner, int part = 0, int parts = 1) {
    ASSERT_GT(full.size(), 1000u);
    const auto [from, to] = cutPointsOfPart(full.size(), part, parts);
    for (size_t cut = from; cut < to; ++cut) {
        clearShownMessages();
        ChartPtr chart(newDefaultChart());
        chart->owner = owner;
        ASSERT_EQ(readChartPrefix(full, cut, chart.get()), 0) << name << " cut at " << cut;
        chart->owner = nullptr;
        const std::vector<StringId> shown = shownMessageIds();
        ASSERT_FALSE(shown.empty()) << name << " cut at " << cut;
        for (StringId id : shown)
            ASSERT_TRUE(id == ids::graph::fileDamaged || id == ids::graph::outOfMemory) << name << " cut at " << cut;
    }
}

// The name of a test on a fixture file: the file's name with '_' for '-'.
inline std::string fixtureTestName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

// The same for a part of the cut points of a fixture: "<name>_<part>".
inline std::string fixturePartTestName(const ::testing::TestParamInfo<std::tuple<const char*, int>>& info) {
    std::string name = std::get<0>(info.param);
    for (char& c : name)
        if (c == '-') c = '_';
    return name + "_" + std::to_string(std::get<1>(info.param));
}
