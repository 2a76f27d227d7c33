// The place entries a computation sizes: how many, and how grown arrays are
// filled.
#include <gtest/gtest.h>

#include <memory>

#include "chart/model/chartrecalc.h"
#include "framework/base/memory.h"
#include "tests/chart/model/chartfixture.h"

namespace chartplaces_test {

namespace {

// Releases the chart through destroyChart, also when a failed assertion leaves a test early.
struct ChartDeleter {
    void operator()(Chart* c) const { destroyChart(c); }
};
using ChartPtr = std::unique_ptr<Chart, ChartDeleter>;

// Sets the row and column counts without storing data: the number of places is worked out from the
// counts and the kind alone.
ChartPtr chartOf(int16_t kind, int16_t subtype, uint32_t kindFlags, int32_t rows, int32_t columns) {
    ChartPtr chart(newDefaultChart());
    chart->kind = kind;
    chart->subtype = subtype;
    chart->kindFlags = kindFlags;
    chart->dataStore.rows = rows;
    chart->dataStore.columns = columns;
    return chart;
}

TEST(SizePlaces, CountFollowsKindAndData) {
    struct Case {
        const char* name;
        int16_t kind, subtype;
        uint32_t kindFlags, stateFlags, options;
        int32_t rows, columns;
        int16_t count;
    };
    // Every count includes two end entries: a pie of 100 rows has 102, a line chart of 6 columns
    // has 8, an empty store still has 2. The cases with 34 follow neither rows nor columns. The
    // pairs for area and bars differ in one flag word, which decides between 8 and 34 or between 8
    // and 10.
    const Case cases[] = {
        {"pie: one per row", 3, 1, 0x2, 0, 0, 100, 6, 102},
        {"line: one per column", 1, 2, 0x8000, 0, 0, 100, 6, 8},
        {"text table", 5, 0, 0x200, 0, 0, 5, 3, 21},
        {"special kind 6 subtype 2 by row", 6, 2, 0x80, 0, 0, 40, 3, 42},
        {"special kind 6 subtype 4 by column", 6, 4, 0x10000, 0, 0, 40, 3, 5},
        {"surface", 4, 9, 0x9, 0, 0, 100, 6, 34},
        {"object chart", 13, 1, 0x1000000, 0, 0, 100, 6, 34},
        {"area with fixed places", 4, 1, 0x4, 0x40000, 0, 100, 6, 34},
        {"area without", 4, 1, 0x4, 0, 0, 100, 6, 8},
        {"bars with the extra pair", 2, 1, 0x10000, 0, 0x1000000, 100, 6, 10},
        {"bars without the option", 2, 1, 0x10000, 0, 0x100, 100, 6, 8},
        {"empty store", 1, 1, 0x8000, 0, 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartPtr chart = chartOf(c.kind, c.subtype, c.kindFlags, c.rows, c.columns);
        // Must be set before sizePlaces, which reads both words when it chooses the count.
        chart->stateFlags = c.stateFlags;
        chart->templateCurve.options = c.options;
        ASSERT_EQ(sizePlaces(chart.get()), 1);
        EXPECT_EQ(chart->placeCount, c.count);
        ASSERT_NE(chart->places, nullptr);
        ASSERT_NE(chart->placeOffsets, nullptr);
        // The arrays hold what the count says (ASan would see one past).
        chart->places[c.count - 1].flags = 7;
        chart->placeOffsets[c.count - 1][1] = 7;
    }
}

// Gives the chart `n` place entries at x = 10 i, y = 100 - 5 i with flag
// word i and offsets (i, -i).
void setPlaces(Chart* chart, int16_t n) {
    chart->kind = 1;
    chart->kindFlags = 0x8000;
    // This kind gets one entry per column plus the two end entries, so n = 6 needs 4 columns. A
    // test changes the columns afterwards to grow or shrink the arrays.
    chart->dataStore.columns = n - 2;
    ASSERT_EQ(sizePlaces(chart), 1);
    ASSERT_EQ(chart->placeCount, n);
    for (int16_t i = 0; i < n; ++i) {
        chart->places[i].x = 10.0 * i;
        chart->places[i].y = 100.0 - 5.0 * i;
        chart->places[i].flags = i;
        chart->placeOffsets[i][0] = i;
        chart->placeOffsets[i][1] = -i;
    }
}

// Growing opens a gap between the data entries and the two end entries. The end entries move to
// the new end, and the new ones continue the line of the last two data entries.
TEST(SizePlaces, GrownArraysKeepTheEndEntriesAndStepThroughTheGap) {
    ChartPtr chart(newDefaultChart());
    setPlaces(chart.get(), 6);
    chart->dataStore.columns = 7; // 9 entries
    ASSERT_EQ(sizePlaces(chart.get()), 1);
    ASSERT_EQ(chart->placeCount, 9);
    const ChartPlace* p = chart->places;
    // Entries 0 to 3 stay; the old end entries 4 and 5 are now 7 and 8.
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(p[i].x, 10.0 * i);
    EXPECT_DOUBLE_EQ(p[7].x, 40.0);
    EXPECT_DOUBLE_EQ(p[8].x, 50.0);
    EXPECT_EQ(p[8].flags, 5);
    EXPECT_EQ(chart->placeOffsets[8][1], -5);
    // The gap (4 to 6) goes on by the step of entries 2 and 3.
    for (int i = 4; i <= 6; ++i) {
        SCOPED_TRACE(i);
        // Entries 2 and 3 lie at (20, 90) and (30, 85), a step of (10, -5), so the gap holds (40,
        // 80), (50, 75) and (60, 70). The flag word 3 is that of entry 3, the last one before the
        // gap.
        EXPECT_DOUBLE_EQ(p[i].x, 10.0 * i);
        EXPECT_DOUBLE_EQ(p[i].y, 100.0 - 5.0 * i);
        EXPECT_EQ(p[i].flags, 3);
        EXPECT_EQ(chart->placeOffsets[i][0], 0);
        EXPECT_EQ(chart->placeOffsets[i][1], 0);
    }
}

// Three entries are one data entry and two end entries, so there are no two points to take a step
// from. The new ones keep x and go down by 1 in y: from 100 to 99 and 98.
TEST(SizePlaces, GapAfterOneEntryStepsDownward) {
    ChartPtr chart(newDefaultChart());
    setPlaces(chart.get(), 3);
    chart->dataStore.columns = 3; // 5 entries
    ASSERT_EQ(sizePlaces(chart.get()), 1);
    const ChartPlace* p = chart->places;
    EXPECT_DOUBLE_EQ(p[1].x, 0.0);
    EXPECT_DOUBLE_EQ(p[1].y, 99.0);
    EXPECT_DOUBLE_EQ(p[2].y, 98.0);
    EXPECT_EQ(p[2].flags, 0);
    EXPECT_DOUBLE_EQ(p[3].x, 10.0); // old entry 1
    EXPECT_DOUBLE_EQ(p[4].x, 20.0); // old entry 2
}

// Two ways to get no step: no data entry before the gap, or bit 0x800 in the first value box,
// which overrides a step that six entries would otherwise offer. New entries then lie at (0, 0)
// with flag word 0.
TEST(SizePlaces, NewEntriesStartAtTheOriginWithoutAStep) {
    struct Case {
        const char* name;
        int16_t before;
        int32_t value1;
    };
    for (const Case& c : {Case{"gap at entry 0", 2, 0}, Case{"value box bit 0x800", 6, 0x800}}) {
        SCOPED_TRACE(c.name);
        ChartPtr chart(newDefaultChart());
        setPlaces(chart.get(), c.before);
        // A value other than zero shows that the new entries take over the offset of the old entry
        // 0 and are not just cleared.
        chart->placeOffsets[0][0] = 33;
        chart->valueBoxes[0].value1 = c.value1;
        chart->dataStore.columns = 10;
        ASSERT_EQ(sizePlaces(chart.get()), 1);
        // The gap starts after the old data entries, at 0 or 4, and ends before the end entries at
        // 10 and 11.
        for (int i = c.before - 2; i < 10; ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(chart->places[i].x, 0.0);
            EXPECT_DOUBLE_EQ(chart->places[i].y, 0.0);
            EXPECT_EQ(chart->places[i].flags, 0);
            EXPECT_EQ(chart->placeOffsets[i][0], 33);
        }
        EXPECT_DOUBLE_EQ(chart->places[11].x, 10.0 * (c.before - 1));
    }
}

// Unlike growing, shrinking does not carry the end entries along: going from 8 to 4 leaves entries
// 0 to 3, so the last x is 30 and not the old end's 70.
TEST(SizePlaces, ShrinkingKeepsTheFirstEntries) {
    ChartPtr chart(newDefaultChart());
    setPlaces(chart.get(), 8);
    chart->dataStore.columns = 2;
    ASSERT_EQ(sizePlaces(chart.get()), 1);
    EXPECT_EQ(chart->placeCount, 4);
    EXPECT_DOUBLE_EQ(chart->places[3].x, 30.0);
}

// The count is checked before anything is replaced. 40002 exceeds 32767, so the call returns 0 and
// the chart keeps its six entries and the same array.
TEST(SizePlaces, TooManyEntriesForTheCountFailAndKeepTheArrays) {
    ChartPtr chart(newDefaultChart());
    setPlaces(chart.get(), 6);
    ChartPlace* before = chart->places;
    chart->kind = 3;
    chart->kindFlags = 0x2;
    chart->dataStore.rows = 40000; // 40002 entries do not fit the 16-bit count
    EXPECT_EQ(sizePlaces(chart.get()), 0);
    EXPECT_EQ(chart->placeCount, 6);
    EXPECT_EQ(chart->places, before);
}

} // namespace

} // namespace chartplaces_test
