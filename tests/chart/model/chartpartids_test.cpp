// Chart part identifiers, the coordinate frames of a chart and the moving of
// the stored positions behind a part.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartframes.h"
#include "chart/model/chartpartids.h"
#include "chart/model/chartpartmove.h"
#include "chartfixture.h"

namespace {

// Checks how part ids lead to axes, curves and offset pairs, how chart positions become drawing
// points, and what moveChartPart changes. The id tests run tables of ids against the mapping
// functions. The move cases take a ChartImage of a fresh chart, apply the expected change to the
// image by hand, move the part in the chart and compare the two whole, so an unexpected change in
// the record, the places or the place offsets fails as well. Distances are in drawing units, 10000
// to the centimetre, while places and boxes hold centimetres.
struct IdCase {
    int16_t id;
    int16_t expected;
};

// Ten id groups lead to an axis: 1 to 21, and the same span above 10000 and above each hundred
// from 30000 to 30700. The number is the id less its group base, so 30705 is axis 5. Ids between
// the groups give 0, and so do 20001 and 20021.
TEST(ChartPartIds, AxisNumbersComeFromTheAxisGroupsAndTheirEdges) {
    const IdCase cases[] = {
        {30705, 5},  {10021, 21}, {22, 0},    {1, 1},      {21, 21},    {0, 0},     {-1, 0},     {-32768, 0},
        {10000, 0},  {10001, 1},  {10022, 0}, {20000, 0},  {20001, 0},  {20021, 0}, {30000, 0},  {30001, 1},
        {30021, 21}, {30022, 0},  {30100, 0}, {30101, 1},  {30121, 21}, {30201, 1}, {30321, 21}, {30401, 1},
        {30521, 21}, {30601, 1},  {30700, 0}, {30721, 21}, {30722, 0},  {32767, 0}, {22000, 0},  {23100, 0},
    };
    for (const IdCase& c : cases) EXPECT_EQ(mapPartIdToAxis(c.id), c.expected) << c.id;
}

// The pair index does not follow the order of the ids: 30507 has pair 3, but 30107 has pair 4. Ids
// without an axis give -1, because 0 is a valid pair.
TEST(ChartPartIds, EachAxisGroupHasItsOwnOffsetPair) {
    const IdCase cases[] = {
        {7, 0},     {10007, 1}, {30007, 2}, {30507, 3}, {30107, 4}, {30207, 5},
        {30307, 6}, {30407, 7}, {30607, 8}, {30707, 9}, {22, -1},   {20001, -1},
    };
    for (const IdCase& c : cases) EXPECT_EQ(mapPartIdToOffsetPair(c.id), c.expected) << c.id;
}

// The expected indexes count from the last start at or below the id, 22 plus a multiple of 1000,
// and fold by 32: 32767 lies 745 above 32022, 745 mod 32 is 9, so the index is 10. Ids 19997 and
// 19998 stand apart and both give 1; ids below 22 give 0.
TEST(ChartPartIds, CurveIndexesFoldEveryCurveRangeToItsCurve) {
    const IdCase cases[] = {
        {22, 1},    {53, 32},    {1054, 1},   {10023, 2}, {19998, 1}, {0, 0},      {19997, 1},
        {-22, 0},   {54, 1},     {1022, 1},   {1053, 32}, {2022, 1},  {2053, 32},  {10022, 1},
        {11022, 1}, {11053, 32}, {19999, 18}, {21, 0},    {1, 0},     {20000, 19}, {32767, 10},
    };
    for (const IdCase& c : cases) EXPECT_EQ(mapCurveIdToIndex(c.id), c.expected) << c.id;
}

TEST(ChartPartIds, RecordsOfAnIdAreTheChartsOwn) {
    Chart* chart = newDefaultChart();
    // An axis number is one more than its index in axes, while a curve index is used in slots
    // directly. Curve index 0 means the template curve, not slots[0].
    EXPECT_EQ(getChartAxis(chart, 30705), &chart->axes[4]);
    EXPECT_EQ(getChartAxis(chart, 21), &chart->axes[20]);
    EXPECT_EQ(getChartAxis(chart, 20001), nullptr);
    EXPECT_EQ(getChartCurve(chart, 0), &chart->templateCurve);
    EXPECT_EQ(getChartCurve(chart, 53), &chart->slots[32]);
    EXPECT_EQ(getChartCurve(chart, 10023), &chart->slots[2]);
    destroyChart(chart);
}

TEST(ChartFrames, ChartPositionsAndDrawingPointsConvertBothWays) {
    Chart* chart = newDefaultChart();
    chart->originX = 105000;
    chart->originY = 150000;
    // The y direction is reversed: x is 12.5 * 10000 - 105000 = 20000 and y is 150000 - 3 * 10000
    // = 120000.
    EXPECT_EQ(toDrawingPoint(chart, 12.5, 3.0), (Point{20000, 120000}));
    double x = 0, y = 0;
    toChartCoordinates(chart, {20000, 120000}, &x, &y);
    EXPECT_DOUBLE_EQ(x, 12.5);
    EXPECT_DOUBLE_EQ(y, 3.0);
    // Page points ignore the chart origin and keep the sign of y.
    EXPECT_EQ(toPageDrawingPoint(-1.23456, 2.5), (Point{-12346, 25000}));
    // Halves go away from zero (1/32 cm is 312.5 units).
    chart->originX = chart->originY = 0;
    EXPECT_EQ(toDrawingPoint(chart, 0.03125, 0.03125), (Point{313, -313}));
    EXPECT_EQ(toDrawingPoint(chart, -0.03125, -0.03125), (Point{-313, 313}));
    // Far positions saturate instead of wrapping.
    chart->originX = -5000;
    // Even a scaled position already limited to INT32_MAX leaves the range again when these
    // origins are applied, so that step has to saturate too.
    chart->originY = INT32_MIN + 10;
    EXPECT_EQ(toDrawingPoint(chart, 1e12, 1e12), (Point{INT32_MAX, INT32_MIN}));
    destroyChart(chart);
}

TEST(ChartFrames, AxesTwentyAndTwentyOneByKindAndLayoutMode) {
    struct Case {
        uint32_t kindFlags;
        int16_t layoutMode;
        int16_t expected;
    };
    // Bit 0x200 of the layout mode decides. Flag 0x4 needs it set, 0x8 alone needs it clear, and
    // 0x8 with 0x1 needs it set again. With 0x8 and 0x4 together, mode 0x201 gives 0, as for 0x8
    // alone.
    const Case cases[] = {
        {0x0, 0x201, 0}, {0x4, 0x201, 1}, {0x4, 0x001, 0}, {0x8, 0x001, 1}, {0x8, 0x201, 0},
        {0x9, 0x201, 1}, {0x9, 0x001, 0}, {0xC, 0x201, 0}, {0x1, 0x201, 0},
    };
    Chart* chart = newDefaultChart();
    for (const Case& c : cases) {
        chart->kindFlags = c.kindFlags;
        chart->layoutMode = c.layoutMode;
        EXPECT_EQ(usesAxes20And21(chart), c.expected) << std::hex << c.kindFlags << " " << c.layoutMode;
    }
    destroyChart(chart);
}

TEST(ChartFrames, TheReferencePointFollowsTheAxesTheChartPlotsAgainst) {
    Chart* chart = newComputedChart(2);
    chart->originX = 0;
    chart->originY = 0;
    chart->kindFlags = 0;
    // Axis 1 in x (3 cm), axis 4 in y (5 cm).
    EXPECT_EQ(chartReferencePoint(chart), (Point{30000, -50000}));
    // Now y comes from axis 20, whose originY is 3.0 + 0.5 * 20 = 13, while x stays with axis 1.
    chart->kindFlags = 0x4;
    chart->layoutMode = 0x200;
    EXPECT_EQ(chartReferencePoint(chart), (Point{30000, -130000}));
    // Once 0x200 is added, the table layout gives the point although 0x4 is still set.
    chart->kindFlags = 0x204;
    chart->tableLayout.values[2] = 1.0;
    chart->tableLayout.values[3] = 2.0;
    EXPECT_EQ(chartReferencePoint(chart), (Point{10000, -20000}));
    destroyChart(chart);
}

// A chart copied byte for byte with its places, so that a case can say
// exactly what a move changes and catch every other change.
struct ChartImage {
    // The copied record still holds the chart's own pointers, so chart().places would reach the
    // live places. Expected changes to places and place offsets therefore go to the vectors, and
    // only fields inside the record are changed through chart(). The image owns none of those
    // blocks and must not be destroyed as a chart.
    explicit ChartImage(const Chart* chart) : record(sizeof(Chart)) {
        std::memcpy(record.data(), chart, sizeof(Chart));
        for (int p = 0; p < chart->placeCount; ++p) {
            places.push_back(chart->places[p]);
            offsets.push_back({chart->placeOffsets[p][0], chart->placeOffsets[p][1]});
        }
    }
    Chart& chart() { return *reinterpret_cast<Chart*>(record.data()); }
    std::vector<unsigned char> record;
    std::vector<ChartPlace> places;
    std::vector<std::array<int32_t, 2>> offsets;
};

// memcmp takes in pointers and padding, so the image has to come from this very chart. Doubles
// must match in every bit, so a case has to repeat the sum, such as += 0.1, and not state a
// rounded result.
void expectSame(const Chart* chart, ChartImage& expected) {
    EXPECT_EQ(std::memcmp(chart, expected.record.data(), sizeof(Chart)), 0);
    for (int p = 0; p < chart->placeCount; ++p) {
        EXPECT_EQ(chart->places[p].x, expected.places[p].x) << "place " << p;
        EXPECT_EQ(chart->places[p].y, expected.places[p].y) << "place " << p;
        EXPECT_EQ(chart->places[p].flags, expected.places[p].flags) << "place " << p;
        EXPECT_EQ(chart->placeOffsets[p][0], expected.offsets[p][0]) << "place offset " << p;
        EXPECT_EQ(chart->placeOffsets[p][1], expected.offsets[p][1]) << "place offset " << p;
    }
}

// A positive dy lowers the second offset: 1000 and -1000 shifted by 1000, 1000 become 2000 and
// -2000. Nothing saturates here, so use it only away from the limits.
void shiftPair(int32_t* pair, int32_t dx, int32_t dy) {
    pair[0] += dx;
    pair[1] -= dy;
}

void moveAllPlaces(ChartImage& e, double cx, double cy) {
    for (ChartPlace& p : e.places) {
        p.x += cx;
        p.y -= cy;
        p.flags = 1;
    }
}

TEST(MoveChartPart, EachPartMovesOnlyTheStoredPositionsBehindIt) {
    // This is more than the 32 curves, so the last label place, id 10061, lies beyond the curve
    // numbers.
    constexpr int16_t kPlaces = 40;
    constexpr int32_t dx = 1000, dy = 1000;
    struct Case {
        const char* what;
        int16_t id;
        std::function<void(Chart&)> prepare;
        std::function<void(ChartImage&)> expect;
    };
    const auto nothing = [](Chart&) {};
    const Case cases[] = {
        {"legend box", 22000, nothing,
         [](ChartImage& e) {
             // The legend takes all label places along; the second box moves alone.
             ChartValueBox& box = e.chart().valueBoxes[0];
             box.values[0] += 0.1;
             box.values[1] -= 0.1;
             box.mode = 1;
             moveAllPlaces(e, 0.1, 0.1);
         }},
        {"second box", 23000, nothing,
         [](ChartImage& e) {
             ChartValueBox& box = e.chart().valueBoxes[1];
             box.values[0] += 0.1;
             box.values[1] -= 0.1;
             box.mode = 1;
         }},
        {"title 1", 20001, nothing,
         [](ChartImage& e) {
             // Titles add the distance in y, whereas the boxes above subtract it.
             FixedPlace& place = e.chart().fixedPlaces[0];
             place.values[0] += 0.1;
             place.values[1] += 0.1;
             place.flags = 1;
         }},
        {"title 3", 20003, nothing,
         [](ChartImage& e) {
             FixedPlace& place = e.chart().fixedPlaces[2];
             place.values[0] += 0.1;
             place.values[1] += 0.1;
             place.flags = 1;
         }},
        {"whole chart, axis 2 kept in place", 20000,
         [](Chart& c) {
             // With 0x2 clear in kindFlags, flag 0x10 keeps all ten pairs of axis 2 in place while
             // the other axes shift, used or not.
             c.axes[1].flags2 |= 0x10;
             c.kindFlags &= ~0x2u;
         },
         [](ChartImage& e) {
             for (int i = 0; i < kChartAxisCount; ++i)
                 if (i != 1)
                     for (auto& pair : e.chart().axes[i].offsets) shiftPair(pair, dx, dy);
             for (auto& pair : e.offsets) shiftPair(pair.data(), dx, dy);
         }},
        {"whole pie chart with placed sector labels", 20000,
         [](Chart& c) {
             // These two bits together make the label places move with the axes and place offsets;
             // in the case before, the places stay.
             c.kindFlags |= 0x2;
             c.valueBoxes[0].value1 |= 0x2000;
         },
         [](ChartImage& e) {
             for (ChartAxis& axis : e.chart().axes)
                 for (auto& pair : axis.offsets) shiftPair(pair, dx, dy);
             for (auto& pair : e.offsets) shiftPair(pair.data(), dx, dy);
             moveAllPlaces(e, 0.1, 0.1);
         }},
        {"axis 21 as a scale of its own", 23100, nothing,
         [](ChartImage& e) {
             // Id 23100 shifts all ten pairs of axis 21, while 10021 further down shifts only pair
             // 1.
             for (auto& pair : e.chart().axes[20].offsets) shiftPair(pair, dx, dy);
         }},
        {"first extra label", 19997, nothing, [](ChartImage& e) { shiftPair(e.offsets[0].data(), dx, dy); }},
        {"second extra label", 19998, nothing, [](ChartImage& e) { shiftPair(e.offsets[1].data(), dx, dy); }},
        {"first label place", 10022, nothing,
         [](ChartImage& e) {
             // Id 10022 + p moves places[p], while curve id 22 + p shifts placeOffsets[p].
             e.places[0].x += 0.1;
             e.places[0].y -= 0.1;
             e.places[0].flags = 1;
         }},
        {"last label place", 10022 + kPlaces - 1, nothing,
         [](ChartImage& e) {
             e.places[kPlaces - 1].x += 0.1;
             e.places[kPlaces - 1].y -= 0.1;
             e.places[kPlaces - 1].flags = 1;
         }},
        {"label place beyond the count", 10022 + kPlaces, nothing, [](ChartImage&) {}},
        {"label place 19999 beyond the count", 19999, nothing, [](ChartImage&) {}},
        {"minor ticks of axis 5", 30705, nothing,
         [](ChartImage& e) { shiftPair(e.chart().axes[4].offsets[9], dx, dy); }},
        {"major grid of axis 21", 10021, nothing,
         [](ChartImage& e) { shiftPair(e.chart().axes[20].offsets[1], dx, dy); }},
        {"title of axis 1", 30001, nothing, [](ChartImage& e) { shiftPair(e.chart().axes[0].offsets[2], dx, dy); }},
        {"minor grid of axis 3", 30503, nothing,
         [](ChartImage& e) { shiftPair(e.chart().axes[2].offsets[3], dx, dy); }},
        {"axis 4", 4, nothing, [](ChartImage& e) { shiftPair(e.chart().axes[3].offsets[0], dx, dy); }},
        {"curve 1", 22, nothing, [](ChartImage& e) { shiftPair(e.offsets[0].data(), dx, dy); }},
        {"curve 32", 53, nothing, [](ChartImage& e) { shiftPair(e.offsets[31].data(), dx, dy); }},
        {"further part of curve 1", 1022, nothing, [](ChartImage&) {}},
        {"fit line of curve 32", 2053, nothing, [](ChartImage&) {}},
        {"legend entries", 22001, nothing, [](ChartImage&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Chart* chart = newComputedChart(kPlaces);
        c.prepare(*chart);
        // The image is taken after prepare, so that its changes do not count as differences, and
        // before the move, so that it shows the state to start from.
        ChartImage expected(chart);
        c.expect(expected);
        moveChartPart(chart, c.id, dx, dy);
        expectSame(chart, expected);
        destroyChart(chart);
    }
}

TEST(MoveChartPart, MovingTheLegendByAMillimetreMovesItsBoxAndKeepsTheOtherBox) {
    Chart* chart = newComputedChart(3);
    chart->valueBoxes[0].values[0] = 4.0;
    chart->valueBoxes[0].values[1] = 6.0;
    moveChartPart(chart, 22000, 1000, 1000);
    EXPECT_DOUBLE_EQ(chart->valueBoxes[0].values[0], 4.1);
    EXPECT_DOUBLE_EQ(chart->valueBoxes[0].values[1], 5.9);
    EXPECT_EQ(chart->valueBoxes[0].mode, 1);
    EXPECT_EQ(chart->valueBoxes[1].mode, 0);
    destroyChart(chart);
}

TEST(MoveChartPart, AChartNeverComputedOrMissingStaysAsItIs) {
    Chart* chart = newDefaultChart();
    ChartImage expected(chart);
    // The ids cover the whole chart, the legend, a title, ticks, a curve and a label place;
    // without a computation none of them may change even a flag.
    for (int16_t id : {20000, 22000, 20001, 30705, 22, 10022}) moveChartPart(chart, id, 500, -500);
    expectSame(chart, expected);
    moveChartPart(nullptr, 20000, 1, 1);
    destroyChart(chart);
}

TEST(MoveChartPart, OffsetsAtTheLimitsSaturateInsteadOfWrapping) {
    Chart* chart = newComputedChart(1);
    chart->axes[0].offsets[0][0] = INT32_MAX - 10;
    chart->axes[0].offsets[0][1] = INT32_MAX - 10;
    moveChartPart(chart, 1, 1000, -1000);
    EXPECT_EQ(chart->axes[0].offsets[0][0], INT32_MAX);
    EXPECT_EQ(chart->axes[0].offsets[0][1], INT32_MAX);
    // Extreme distances whose results fit must come out exact: INT32_MAX + INT32_MIN is -1, and
    // INT32_MAX - INT32_MAX is 0.
    moveChartPart(chart, 1, INT32_MIN, INT32_MAX);
    EXPECT_EQ(chart->axes[0].offsets[0][0], -1);
    EXPECT_EQ(chart->axes[0].offsets[0][1], 0);
    destroyChart(chart);
}

} // namespace
