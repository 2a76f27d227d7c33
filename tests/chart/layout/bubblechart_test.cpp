// The bubble chart computed whole: its column check, the numbering of the
// bubbles (slots, element ids, rows that take a number without a bubble),
// the legend limit, the bubble sizes and the Z range, the caption and its
// place, linked axis chains, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/legendentry.h"
#include "chart/model/chart.h"
#include "chart/render/bubblechart.h"
#include "chart/render/starchart.h"
#include "chart/render/ternarychart.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/reslib.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"
#include "tools/dump/chartroutine.h"

namespace bubblechart_test {
namespace {

// Marks an empty cell in a test's rows. The constructor finds it with == and writes it as "-". NaN
// would fail that comparison, so the NaN test puts its values straight into the store.
constexpr double kGap = kMissingValue;

// One row of the store; the order x, y, z matches the default column types 2, 1, 3.
struct Bubble {
    double x, y, z;
};

// A bubble chart (kind 6, subtype 3) of X, Y and Z columns. `ready` skips
// the first layout (both axes placed, ranges as given by `extra`); the
// rescale switches then decide which ranges are computed.
class BubbleChart {
public:
    // Writes the chart as a text fixture, reads it back and keeps the setup. The rows come first,
    // then the defaults, then `extra`. Lines in `extra` rely on a later assignment replacing an
    // earlier one, as "axes[19].minimum = 5" does after the default of 0.
    BubbleChart(const std::vector<Bubble>& rows, const std::vector<std::string>& extra = {}, bool ready = true,
                const std::vector<int>& types = {2, 1, 3}) {
        // The process id keeps test processes running side by side from writing the same file.
        // Within one process each fixture overwrites the last, which has been read by then.
        const std::string path = ::testing::TempDir() + "bubble-fixture-" + std::to_string(::getpid()) + ".txt";
        {
            // The stream lives in its own block, so the file is flushed and closed before it is
            // read.
            std::ofstream out(path);
            out << "store " << rows.size() << " " << types.size() << "\n";
            for (size_t c = 1; c <= types.size(); ++c) out << "type " << c << " " << types[c - 1] << "\n";
            for (size_t r = 0; r < rows.size(); ++r) {
                std::ostringstream line;
                // Seventeen significant digits bring a double back unchanged from its text.
                line.precision(17);
                line << "row " << r + 1;
                const double v[3] = {rows[r].x, rows[r].y, rows[r].z};
                for (size_t c = 0; c < types.size(); ++c) {
                    // A bubble has three values; a fourth column, used by the test of wrong
                    // columns, is filled with 1.0.
                    const double value = c < 3 ? v[c] : 1.0;
                    if (value == kGap)
                        line << " -";
                    else
                        line << " " << value;
                }
                out << line.str() << "\n";
            }
            out << "kind = 6\nsubtype = 3\nkindFlags = 0x100\n";
            out << "axes[0].originX = 2\naxes[0].originY = 2\naxes[0].length = 10\n";
            out << "axes[3].originX = 2\naxes[3].originY = 2\naxes[3].length = 10\n";
            // With 150 the largest bubble is 1.5 cm across, 15000 drawing units, which gives the
            // radius of 7500 that the size test expects.
            out << "templateCurve.styleValue = 150\n";
            // The previous kind equals the kind above, which makes the chart look computed before.
            // The axes then need placements and ranges of their own: 0 to 100 for X and Y, 0 to 10
            // for Z.
            if (ready) {
                out << "previousKindFlags = 0x100\nstateFlags = 0\n"; // computed before, no rescale
                out << "axes[0].placement = 1\naxes[3].placement = 4\naxes[19].placement = 20\n";
                out << "axes[0].minimum = 0\naxes[0].maximum = 100\naxes[3].minimum = 0\naxes[3].maximum = 100\n";
                out << "axes[19].minimum = 0\naxes[19].maximum = 10\n";
            }
            for (const std::string& e : extra) out << e << "\n";
        }
        std::string error;
        setup_ = readRoutineFixture(path.c_str(), &error);
        EXPECT_NE(setup_, nullptr) << error;
        installMessageRecorder();
        // Clears what earlier charts have shown, so that a test compares the messages of this
        // chart alone.
        clearShownMessages();
    }
    ~BubbleChart() { freeRoutineSetup(setup_); }
    // The object owns its setup and frees it in the destructor; a copy would free it a second
    // time.
    BubbleChart(const BubbleChart&) = delete;
    BubbleChart& operator=(const BubbleChart&) = delete;

    Chart* chart() const { return getSetupChart(setup_); }
    // Ends the old output, begins a new one and draws. A nonzero failAt makes one allocation fail,
    // counted from the start of the drawing; it is armed after beginChartOutput so that the count
    // does not include the setup of the output.
    int16_t compute(int32_t failAt = 0) {
        endChartOutput(chart());
        beginChartOutput(chart());
        if (failAt) failAllocation(failAt);
        const int16_t result = drawBubbleChart(chart());
        // Disarmed at once, so that the test's own allocations afterwards succeed.
        failAllocation(0);
        // Remembers the kind just drawn, so that a second compute() sees a chart already computed
        // for it.
        chart()->previousKindFlags = chart()->kindFlags;
        return result;
    }
    // The bubbles drawn, in order: element id and radius (drawing units).
    struct Drawn {
        int16_t id;
        int32_t radius;
        int32_t x, y;
    };
    // Reads the bubbles back from the primitives in drawing order. Bubble number n has element id
    // 21 + n, so the first is 22; ellipses with ids outside 22 to 10000 are passed over.
    std::vector<Drawn> bubbles() const {
        std::vector<Drawn> out;
        const int32_t n = countRecords(chart()->primitives, 0);
        for (int32_t i = 1; i <= n; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart()->primitives, i));
            if (primitiveKind(p) != primkind::ellipse || p->elementId < 22 || p->elementId > 10000) continue;
            const ChartPoint* q = primitivePoints(p);
            // Point 4 serves as the centre and point 1 as a point on the edge to its right, so the
            // difference of their x is the radius.
            out.push_back({p->elementId, q[1].x - q[4].x, q[4].x, q[4].y});
        }
        return out;
    }
    // The caption is taken to be the last text drawn. The pointer leads into the chart's
    // primitives, so it must be fetched again after another compute(); the result is null when
    // there is no text.
    const ChartPrimitive* lastText() const {
        const ChartPrimitive* found = nullptr;
        const int32_t n = countRecords(chart()->primitives, 0);
        for (int32_t i = 1; i <= n; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart()->primitives, i));
            if (primitiveKind(p) == primkind::text) found = p;
        }
        return found;
    }
    // The lines of one element id: (x0, y0, x1, y1) in drawing units.
    std::vector<std::vector<int32_t>> linesOf(int16_t id) const {
        std::vector<std::vector<int32_t>> out;
        const int32_t n = countRecords(chart()->primitives, 0);
        for (int32_t i = 1; i <= n; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart()->primitives, i));
            if (primitiveKind(p) != primkind::line || p->elementId != id) continue;
            const ChartPoint* q = primitivePoints(p);
            out.push_back({q[0].x, q[0].y, q[1].x, q[1].y});
        }
        return out;
    }
    bool legendOff() const { return (static_cast<uint32_t>(chart()->valueBoxes[0].value1) & legendflag::off) != 0; }

private:
    RoutineSetup* setup_ = nullptr;
};

class BubbleChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A static local opens the library once for the whole process, and each test then checks
        // the remembered result.
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB"); // the caption's texts
        ASSERT_TRUE(libraryOpen);
        installMessageRecorder();
    }
    void TearDown() override {
        // Guards the next test: a failure still armed after an early exit would hit allocations
        // there.
        failAllocation(0);
        clearShownMessages();
    }
};

// Rows that all yield a bubble on the default ranges: x and y stay within 10 to 89 and z within 1
// to 9. For example k = 1 gives (11, 17, 2). The number of bubbles is therefore exactly n, which
// the tests at the limits 33 and 120 depend on.
std::vector<Bubble> manyBubbles(int n) {
    std::vector<Bubble> rows;
    for (int k = 0; k < n; ++k) rows.push_back({10.0 + k % 80, 10.0 + (k * 7) % 80, 1.0 + k % 9});
    return rows;
}

TEST_F(BubbleChartTest, WrongColumnsAreRefusedWithoutOutput) {
    // In the type codes 2 is X, 1 is Y and 3 is Z. The cases are a second Y column, no Z, a second
    // Z, and no X.
    const std::vector<std::vector<int>> cases = {{2, 1, 3, 1}, {2, 1}, {2, 1, 3, 3}, {1, 3}};
    for (const auto& types : cases) {
        SCOPED_TRACE(types.size());
        BubbleChart bubbles({{1, 1, 1}, {2, 2, 2}}, {}, true, types);
        EXPECT_EQ(bubbles.compute(), 0);
        EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::analysis::columnCountsUnfit}));
        EXPECT_EQ(countRecords(bubbles.chart()->primitives, 0), 0);
    }
}

TEST_F(BubbleChartTest, RowsTakeNumbersByTheirZValue) {
    // Row 2 has no Z: no number. Row 3 has no X and row 4 a Y above the
    // axis: numbers 2 and 3, but no bubble and no entry.
    BubbleChart bubbles({{10, 10, 1}, {20, 20, kGap}, {kGap, 30, 2}, {40, 400, 3}, {50, 50, 4}});
    // The call succeeds although three of the five rows draw nothing.
    ASSERT_EQ(bubbles.compute(), 1);
    const auto drawn = bubbles.bubbles();
    ASSERT_EQ(drawn.size(), 2u);
    // Row 1 is number 1 and gets id 22. Row 5 is number 4, since row 2 took none, and gets id 25.
    EXPECT_EQ(drawn[0].id, 22);
    EXPECT_EQ(drawn[1].id, 25);
    // For a bubble, the slot's yColumn holds the row it came from: bubble 4 is row 5.
    EXPECT_EQ(bubbles.chart()->slots[4].yColumn, 5);
    EXPECT_TRUE(bubbles.chart()->slots[4].options5 & 0x40);
    EXPECT_FALSE(bubbles.chart()->slots[2].options5 & 0x40) << "a bubble not drawn has no entry";
    EXPECT_FALSE(bubbles.chart()->slots[3].options5 & 0x40);
}

TEST_F(BubbleChartTest, ThirtyThreeBubblesReuseSlotOne) {
    BubbleChart bubbles(manyBubbles(33));
    ASSERT_EQ(bubbles.compute(), 1);
    const auto drawn = bubbles.bubbles();
    ASSERT_EQ(drawn.size(), 33u);
    // Element ids go on counting past the slots, so bubble 33 has id 54 although it shares slot 1
    // with the first bubble.
    for (size_t k = 0; k < drawn.size(); ++k) EXPECT_EQ(drawn[k].id, 22 + static_cast<int>(k));
    EXPECT_EQ(bubbles.chart()->slots[1].yColumn, 33) << "bubble 33 uses slot 1";
    EXPECT_EQ(bubbles.chart()->slots[2].yColumn, 2);
}

TEST_F(BubbleChartTest, MoreThan120BubblesSwitchTheLegendOff) {
    // Both sides of the limit: 120 bubbles keep the legend, one more switches it off.
    for (const int n : {120, 121}) {
        SCOPED_TRACE(n);
        BubbleChart bubbles(manyBubbles(n));
        // The legend must be on beforehand, or the check after compute() would prove nothing.
        ASSERT_FALSE(bubbles.legendOff());
        ASSERT_EQ(bubbles.compute(), 1);
        EXPECT_EQ(bubbles.legendOff(), n > 120);
    }
}

// One list of Z values with the mode asked for, and the Z range and mode expected after the
// computation.
struct SizeCase {
    const char* name;
    std::vector<double> z;
    bool area;
    double zMin, zMax;
    bool areaAfter;
};

TEST_F(BubbleChartTest, BubbleSizesAndTheZRange) {
    // The range is widened to include 0: 2 to 10 becomes 0 to 10, and -5 to -1 becomes -5 to 0.
    // Negative values also switch area mode off. When every Z is 0 the maximum becomes 1, so the
    // range keeps a width.
    const std::vector<SizeCase> cases = {
        {"diameter, 2 to 10", {2, 5, 10}, false, 0, 10, false},
        {"area, 2 to 10", {2, 5, 10}, true, 0, 10, true},
        {"negative Z", {-5, -3, -1}, true, -5, 0, false},
        {"all Z 0", {0, 0, 0}, true, 0, 1, true},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bubble> rows;
        for (size_t k = 0; k < c.z.size(); ++k) rows.push_back({20.0 + 20 * k, 50, c.z[k]});
        // Rescale both ranges (state 0x100 and 0x80000) without a first layout.
        BubbleChart bubbles(rows,
                            {"stateFlags = 0x80100", c.area ? "templateCurve.options5 = 0x800000" : "# diameter"});
        ASSERT_EQ(bubbles.compute(), 1);
        const ChartAxis& z = bubbles.chart()->axes[19];
        EXPECT_EQ(z.minimum, c.zMin);
        EXPECT_EQ(z.maximum, c.zMax);
        EXPECT_EQ((bubbles.chart()->templateCurve.options5 & 0x800000) != 0, c.areaAfter);
        // The radii below are worked out for the range 0 to 10; the other cases check range and
        // mode alone.
        if (c.zMax != 10) continue;
        const auto drawn = bubbles.bubbles();
        ASSERT_EQ(drawn.size(), 3u);
        EXPECT_EQ(drawn[2].radius, 7500) << "the largest Z has the full 1.5 cm";
        // Z = 5 is half of the range. In diameter mode the radius is half of 7500, which is 3750.
        // In area mode the square of the radius is halved, giving about 5303; the tolerance allows
        // for rounding to whole units.
        if (c.area)
            EXPECT_NEAR(double(drawn[1].radius) * drawn[1].radius / (7500.0 * 7500.0), 0.5, 1e-3);
        else
            EXPECT_EQ(drawn[1].radius, 3750);
    }
}

// A Z below the minimum the user fixed has no size: its row keeps its
// number but draws no bubble (area mode would take the root of a negative
// number, diameter mode a negative size).
TEST_F(BubbleChartTest, AZBelowAFixedMinimumDrawsNoBubble) {
    // The Z range is 5 to 10, from the extra line and the default maximum. Z = 2 lies below it and
    // Z = 8 inside.
    for (const bool area : {false, true}) {
        SCOPED_TRACE(area);
        BubbleChart bubbles({{20, 20, 2}, {40, 40, 8}},
                            {"axes[19].minimum = 5", area ? "templateCurve.options5 = 0x800000" : "# diameter"});
        ASSERT_EQ(bubbles.compute(), 1);
        const auto drawn = bubbles.bubbles();
        ASSERT_EQ(drawn.size(), 1u);
        // Row 2 keeps number 2 and so id 23, although it is the first bubble drawn.
        EXPECT_EQ(drawn[0].id, 23);
        EXPECT_GT(drawn[0].radius, 0);
        EXPECT_FALSE(bubbles.chart()->slots[1].options5 & 0x40) << "bubble 1 has no entry";
        EXPECT_TRUE(bubbles.chart()->slots[2].options5 & 0x40);
    }
    // A Z below the minimum is reported as a negative diameter in both modes. A NaN would fail
    // these comparisons too, since NaN is not less than 0.
    EXPECT_LT(bubbleDiameter(2, 5, 1, false), 0);
    EXPECT_LT(bubbleDiameter(2, 5, 1, true), 0);
    EXPECT_FALSE(std::isnan(bubbleDiameter(-1, 0, 1, true)));
}

TEST_F(BubbleChartTest, TheCaptionKeepsAPlaceTheUserFixedAndNamesTheZColumn) {
    // The caption's place is record 3, counted from 0, so it takes at least four records to hold
    // one. The cases are just enough, one too few and no records.
    for (const int16_t places : {4, 3, 0}) {
        SCOPED_TRACE(places);
        BubbleChart bubbles({{20, 20, 2}, {40, 40, 8}, {60, 60, 4}}, {"colname 3 \"Weight\""});
        Chart* chart = bubbles.chart();
        if (places) {
            // The chart takes over this array; the test does not free it.
            chart->places = static_cast<ChartPlace*>(allocMem(static_cast<int32_t>(sizeof(ChartPlace)) * places));
            ASSERT_NE(chart->places, nullptr);
            for (int16_t k = 0; k < places; ++k) chart->places[k] = ChartPlace{};
            chart->placeCount = places;
            // The x of 15.0 cm is expected back as 150000 drawing units in the caption's first
            // point.
            if (places > 3) chart->places[3] = ChartPlace{15.0, 4.0, {0, 0}, 1};
        }
        ASSERT_EQ(bubbles.compute(), 1);
        const ChartPrimitive* caption = bubbles.lastText();
        ASSERT_NE(caption, nullptr);
        const std::string text = primitiveText(caption);
        // The name of the Z column must begin a line of its own in the caption.
        EXPECT_NE(text.find("\nWeight"), std::string::npos) << text;
        if (places > 3) {
            EXPECT_EQ(primitivePoints(caption)[0].x, 150000) << "the user's place";
            // Drawing must leave the user's record as it was, or the second computation would
            // start from a moved place.
            EXPECT_EQ(chart->places[3].x, 15.0);
            ASSERT_EQ(bubbles.compute(), 1);
            EXPECT_EQ(primitivePoints(bubbles.lastText())[0].x, 150000) << "and again";
        } else if (places) {
            EXPECT_EQ(chart->placeCount, places) << "the caption's place is not read beyond the records";
        }
    }
}

TEST_F(BubbleChartTest, AxisChainsDrawTheBubblesOncePerPair) {
    struct ChainCase {
        const char* name;
        std::vector<std::string> links;
        size_t times;
    };
    // Links name axes counted from 1: chainPrevious = 2 on axes[0] leads to axes[1], and chainNext
    // = 1 leads back. The cycle must come to an end, and 99 must not be followed; both draw the
    // bubbles once.
    const std::vector<ChainCase> cases = {
        {"two X axes", {"axes[0].chainPrevious = 2", "axes[1].chainNext = 1", "stateFlags = 0x40000000"}, 2},
        {"a cycle", {"axes[0].chainPrevious = 2", "axes[1].chainPrevious = 1"}, 1},
        {"a link outside the axes", {"axes[0].chainPrevious = 99"}, 1},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> extra = {"axes[1].placement = 2",      "axes[1].originX = 12",
                                          "axes[1].originY = 2",        "axes[1].length = 5",
                                          "axes[1].minimum = 0",        "axes[1].maximum = 100",
                                          "axes[3].chainPrevious = -1", "axes[1].chainPrevious = -1"};
        // Added last, so that a case's links replace the -1 that stands for no link.
        extra.insert(extra.end(), c.links.begin(), c.links.end());
        BubbleChart bubbles({{10, 10, 1}, {30, 30, 2}}, extra);
        ASSERT_EQ(bubbles.compute(), 1);
        const auto drawn = bubbles.bubbles();
        ASSERT_EQ(drawn.size(), 2 * c.times);
        // Each pass over an axis pair numbers the bubbles afresh: two passes give ids 22, 23, 22,
        // 23.
        for (size_t k = 0; k < drawn.size(); ++k) EXPECT_EQ(drawn[k].id, 22 + static_cast<int>(k % 2)) << k;
    }
}

// Both axes meet at the bottom axis's origin (2, 2) and reach across the
// whole chain of the other: the mean line of Y runs from the left axis over
// every X axis of the chain, the mean line of X up over every Y axis, and
// both axes keep their ticks and labels outside the plot.
TEST_F(BubbleChartTest, TheAxesReachAcrossTheChainsOfEachOther) {
    struct PlaceCase {
        const char* name;
        std::vector<std::string> links;
        int32_t xEnd, yEnd; // drawing units
    };
    // One pair ends at 2 + 10 = 12 cm. The second X axis adds a gap of 1 and a length of 5, so the
    // chain ends at 18 cm even though its originX is given as 12. The second Y axis adds no gap
    // and a length of 4, which makes 16 cm.
    const std::vector<PlaceCase> cases = {
        {"one pair", {}, 120000, 120000},
        {"two X axes",
         {"axes[1].placement = 2", "axes[1].originX = 12", "axes[1].originY = 2", "axes[1].length = 5",
          "axes[1].minimum = 0", "axes[1].maximum = 100", "axes[0].chainPrevious = 2", "axes[1].chainNext = 1",
          "axes[0].chainGap = 1"},
         180000,
         120000},
        {"two Y axes",
         {"axes[4].placement = 5", "axes[4].originX = 2", "axes[4].originY = 12", "axes[4].length = 4",
          "axes[4].minimum = 0", "axes[4].maximum = 100", "axes[3].chainPrevious = 5", "axes[4].chainNext = 4",
          "axes[3].chainGap = 0"},
         120000,
         160000},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The marks stand at 40 on X and 60 on Y, on ranges of 0 to 100 over 10 cm from an origin
        // of 2. They fall at 6 cm and 8 cm, the 60000 and 80000 checked below. Both axes start
        // with flag 0x02 set, so that the drawing has something to clear.
        std::vector<std::string> extra = {"stateFlags = 0x08",
                                          "axes[0].marks[0].kind = 1",
                                          "axes[0].marks[0].position = 40",
                                          "axes[0].marks[0].line.width = 10",
                                          "axes[3].marks[0].kind = 1",
                                          "axes[3].marks[0].position = 60",
                                          "axes[3].marks[0].line.width = 10",
                                          "axes[0].flags = 0x02",
                                          "axes[3].flags = 0x02"};
        // All four axes start without links; the links of the case come after these lines.
        for (const char* axis : {"axes[0]", "axes[1]", "axes[3]", "axes[4]"})
            for (const char* link : {".chainPrevious = -1", ".chainNext = -1"})
                extra.push_back(std::string(axis) + link);
        extra.insert(extra.end(), c.links.begin(), c.links.end());
        BubbleChart bubbles({{10, 10, 1}, {30, 30, 2}}, extra);
        ASSERT_EQ(bubbles.compute(), 1);
        // Each mean line starts 0.2 cm outside its axis (the marker's
        // overhang) and ends at the far side of the other axis's chain.
        const auto xMean = bubbles.linesOf(30201), yMean = bubbles.linesOf(30204);
        ASSERT_EQ(xMean.size(), 1u);
        ASSERT_EQ(yMean.size(), 1u);
        EXPECT_EQ(xMean[0][0], 60000);
        EXPECT_EQ(xMean[0][2], 60000);
        // The axis stands at 20000 and the overhang is 2000, hence 18000. Minimum and maximum are
        // taken so that the direction of the line does not matter.
        EXPECT_EQ(std::min(xMean[0][1], xMean[0][3]), 18000);
        EXPECT_EQ(std::max(xMean[0][1], xMean[0][3]), c.yEnd);
        EXPECT_EQ(yMean[0][1], 80000);
        EXPECT_EQ(yMean[0][3], 80000);
        EXPECT_EQ(std::min(yMean[0][0], yMean[0][2]), 18000);
        EXPECT_EQ(std::max(yMean[0][0], yMean[0][2]), c.xEnd);
        EXPECT_FALSE(bubbles.chart()->axes[0].flags & 0x02) << "the bottom axis stands on the near side";
        EXPECT_FALSE(bubbles.chart()->axes[3].flags & 0x02) << "the left axis stands on the near side";
    }
}

// A store with its columns but no rows, in each of the three kinds of this
// group: nothing of the data is drawn, the user is told why or the chart
// is drawn empty, and the store stays as it was.
TEST_F(BubbleChartTest, AnEmptyStoreDrawsNoDataInAnyOfTheThreeKinds) {
    // Holds the drawing function as a pointer, so that one loop can run three kinds of chart, each
    // with its own fixture lines, expected result and messages.
    struct EmptyCase {
        const char* name;
        std::vector<std::string> lines;
        int16_t (*draw)(Chart*);
        uint32_t kind; // of the primitives that show the data
        int16_t result;
        std::vector<StringId> messages;
    };
    // Bubbles and stars answer 0 with messages, the stars one for each of their three columns. The
    // ternary chart answers 1 without a message.
    const std::vector<EmptyCase> cases = {
        {"bubbles",
         {"type 1 2", "type 2 1", "type 3 3", "kind = 6", "subtype = 3", "kindFlags = 0x100", "axes[0].originX = 2",
          "axes[0].originY = 2", "axes[0].length = 10", "axes[3].originX = 2", "axes[3].originY = 2",
          "axes[3].length = 10"},
         drawBubbleChart,
         primkind::ellipse,
         0,
         {ids::analysis::columnWithoutValues, ids::analysis::noChartData}},
        {"stars",
         {"type 1 1", "type 2 1", "type 3 1", "kind = 6", "subtype = 2", "kindFlags = 0x80", "renderOption2 = 1",
          "axes[3].originX = 2", "axes[3].originY = 2", "axes[3].length = 10"},
         drawStarChart,
         primkind::polygon,
         0,
         std::vector<StringId>(3, ids::analysis::columnWithoutValues)},
        {"ternary",
         {"type 1 1", "type 2 8", "type 3 2", "kind = 6", "subtype = 9", "kindFlags = 0x20", "axes[0].originX = 2",
          "axes[0].originY = 2", "axes[0].length = 10"},
         drawTernaryChart,
         primkind::marker,
         1,
         {}}, // the empty triangle
    };
    for (const EmptyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ::testing::TempDir() + "empty-store-" + std::to_string(::getpid()) + ".txt";
        {
            std::ofstream out(path);
            out << "store 1 3\n"; // the fixtures hold a row at least: it is taken away below
            for (const std::string& line : c.lines) out << line << "\n";
        }
        std::string error;
        RoutineSetup* setup = readRoutineFixture(path.c_str(), &error);
        ASSERT_NE(setup, nullptr) << error;
        installMessageRecorder();
        clearShownMessages();
        Chart* chart = getSetupChart(setup);
        // Taken away after reading and before the output begins, so the whole drawing sees three
        // columns and no rows.
        chart->dataStore.rows = 0;
        beginChartOutput(chart);
        const int16_t result = c.draw(chart);
        int32_t drawn = 0;
        const int32_t n = countRecords(chart->primitives, 0);
        for (int32_t i = 1; i <= n; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
            // Primitives of the right kind but with ids outside 22 to 9999 are not counted as
            // data.
            if (primitiveKind(p) == c.kind && p->elementId >= 22 && p->elementId < 10000) ++drawn;
        }
        EXPECT_EQ(drawn, 0);
        EXPECT_EQ(chart->dataStore.rows, 0);
        EXPECT_EQ(chart->dataStore.columns, 3);
        EXPECT_FALSE(chart->stateFlags & chartstate::error) << "an empty store is no failure of memory";
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(shownMessageIds(), c.messages);
        endChartOutput(chart);
        // The row count goes back to what the fixture was read with before the setup is freed.
        chart->dataStore.rows = 1;
        freeRoutineSetup(setup);
    }
}

TEST_F(BubbleChartTest, BadInputAndAllocationFailures) {
    {
        // NaN cells: such a row gets no bubble.
        BubbleChart bubbles({{10, 10, 1}, {20, 20, 2}});
        // Cells are addressed by row and then column, both from 1. This is the X of row 1 and the
        // next is the Z of row 2, so each row has one NaN and neither may draw.
        bubbles.chart()->dataStore.cells[1][1] = std::nan("");
        bubbles.chart()->dataStore.cells[2][3] = std::nan("");
        EXPECT_EQ(bubbles.compute(), 1);
        EXPECT_TRUE(bubbles.bubbles().empty());
    }
    {
        // All values missing: the range fails with its messages.
        BubbleChart bubbles({{kGap, kGap, kGap}}, {"stateFlags = 0x80100"});
        EXPECT_EQ(bubbles.compute(), 0);
        EXPECT_FALSE(shownMessageIds().empty());
    }
    {
        // Z all equal: a range of one unit.
        BubbleChart bubbles({{10, 10, 4}, {20, 20, 4}}, {"stateFlags = 0x80100"});
        EXPECT_EQ(bubbles.compute(), 1);
        // The range reaches down to 0 here as well, so a single value of 4 gives 0 to 4 and not an
        // empty range.
        EXPECT_EQ(bubbles.chart()->axes[19].minimum, 0.0);
        EXPECT_EQ(bubbles.chart()->axes[19].maximum, 4.0);
    }
    // Fails each of the first 40 allocations in turn, on a new chart every time. The chart is not
    // marked as computed before, so the first layout runs and its allocations are tried too.
    for (int32_t failAt = 1; failAt <= 40; ++failAt) {
        SCOPED_TRACE(failAt);
        BubbleChart bubbles(manyBubbles(5), {"colname 3 \"Z\""}, false);
        // A computation may still succeed with the failure armed; when it answers 0, the chart has
        // to carry the error state.
        if (!bubbles.compute(failAt)) EXPECT_TRUE(bubbles.chart()->stateFlags & chartstate::error);
    }
}

} // namespace
} // namespace bubblechart_test
