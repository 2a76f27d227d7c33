// The 3-D scatter chart computed whole: the roles of the columns and the box
// of axes, where each point lands on linear and log axes, the order of sets
// and rows, marker sizes from deviations, error bars, wall and drop lines,
// the options switched off by unfit data, the legend entries of sets drawn
// in reverse, bad input and memory running out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "chart/layout/chartaxes.h"
#include "chart/layout/chartkinds.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/columncheck.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/layoutwork.h"
#include "chart/model/chart.h"
#include "chart/model/columntypecounts.h"
#include "chart/render/kindrendering.h"
#include "chart/render/scatter3d.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/reslib.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"
#include "tools/dump/chartroutine.h"

namespace scatter3d_test {
namespace {

// Width in centimetres of the gap that a wall opens between the box of axes and the value and
// depth axes. With axis 1 running from 2 to 12, the value axis then stands at 1.4 on the left or
// 12.6 on the right. Drawn coordinates count 1/10000 cm, so the same gap appears there as 6000.
constexpr double kGap = 0.6;

// One row of a set: X, value, depth and (optional) deviation cells.
struct Point {
    double x, v, z;
    // Left at the missing value, the cell is written as a dash. It reaches the store only when the
    // Spec names deviation column types, so rows can carry a deviation without harm in charts that
    // have no such column.
    double dev = kMissingValue;
};

// A 3-D scatter chart (kind 4, subtype 5: markers) of `sets` sets of the
// rows given, each set of X (type 2), value (type 1, or `valueType`) and
// depth (type 3, or `depthType`) columns, with a deviation column of type
// `devType` per set when it is not 0. The axes are in use with the limits
// given (no rescale) unless `fresh`.
struct Spec {
    // Sets may differ in length: the store gets the rows of the longest one, and shorter sets are
    // filled up with missing cells.
    std::vector<std::vector<Point>> sets;
    int16_t valueType = 1;
    // Sets only the type of the third column. The fixture picks the depth axis from valueType, so
    // the two must be chosen as a pair: 1 or 8 with depth 3, and 3 or 10 with depth 1.
    int16_t depthType = 3;
    std::vector<int16_t> devTypes;  // error columns of each set, all of the point's dev
    // Written after all the default lines, so a setting given here replaces the default for the
    // same field. The indices are those of the arrays: axes[3] is axis 4.
    std::vector<std::string> lines; // further fixture lines
    bool fresh = false;
};

// Turns a Spec into fixture text, has it read into a chart, runs the renderer on that chart and
// picks the resulting primitives out by kind and element id. It owns the setup behind the chart
// and is not copyable, because two copies would both free it.
class ScatterChart {
public:
    // The path carries the process id, so test processes running side by side keep separate files.
    // Within one process each new chart overwrites the file of the one before, which is fine
    // because the file is read to the end of construction and not needed later.
    explicit ScatterChart(const Spec& spec) {
        const std::string path = ::testing::TempDir() + "scatter3d-fixture-" + std::to_string(::getpid()) + ".txt";
        {
            // The stream lives in its own block so that it is flushed and closed before the file
            // is read back below.
            std::ofstream out(path);
            const size_t per = 3 + spec.devTypes.size();
            size_t rows = 0;
            for (const auto& set : spec.sets) rows = std::max(rows, set.size());
            const size_t columns = per * spec.sets.size();
            out << "store " << rows << " " << columns << "\n";
            const bool zValues = spec.valueType == 3 || spec.valueType == 10;
            // Index into axes[], one less than the axis number that the tests use: value type 1
            // gives 3 (axis 4), 8 gives 4 (axis 5), 3 gives 19 (axis 20) and 10 gives 20 (axis
            // 21). With Z values upright the depth takes axis 4, otherwise axis 20.
            const int valueAxis = spec.valueType == 1 ? 3 : spec.valueType == 8 ? 4 : spec.valueType == 3 ? 19 : 20;
            const int depthAxis = zValues ? 3 : 19;
            for (size_t s = 0; s < spec.sets.size(); ++s) {
                // Store columns count from 1. With one deviation type a set takes four columns, so
                // set 2 starts at column 5, with its value in 6, its depth in 7 and its deviation
                // in 8.
                const size_t c = per * s + 1;
                out << "type " << c << " 2\ntype " << c + 1 << " " << spec.valueType << "\ntype " << c + 2 << " "
                    << spec.depthType << "\n";
                for (size_t e = 0; e < spec.devTypes.size(); ++e)
                    out << "type " << c + 3 + e << " " << spec.devTypes[e] << "\n";
                // Names just the value columns; the legend test recognises the entry of a set by
                // this name.
                out << "colname " << c + 1 << " \"value" << s + 1 << "\n";
            }
            const auto cell = [](double v) { return isMissingValue(v) ? std::string(" -") : " " + number(v); };
            for (size_t r = 0; r < rows; ++r) {
                out << "row " << r + 1;
                for (const auto& set : spec.sets) {
                    // A set shorter than the longest one still has to fill its columns, or the
                    // cells of the sets after it would slide to the left in this row.
                    const Point p = r < set.size() ? set[r] : Point{kMissingValue, kMissingValue, kMissingValue};
                    out << cell(p.x) << cell(p.v) << cell(p.z);
                    for (size_t e = 0; e < spec.devTypes.size(); ++e) out << cell(p.dev);
                }
                out << "\n";
            }
            out << "kind = 4\nsubtype = 5\nkindFlags = 0x1001\npreviousKindFlags = 0x1001\n";
            if (zValues) out << "layoutMode = 0x200\n";
            // No walls unless a case asks for them.
            out << "axes[0].flags = 0\naxes[" << depthAxis << "].flags = 0\naxes[" << valueAxis << "].flags = 0\n";
            out << "templateCurve.options = 0x8100\n";
            // Gives each of the 32 slots the marker size 2000 and its own number as marker symbol.
            // A test can therefore tell from a drawn marker which slot it was drawn with.
            for (int k = 1; k <= 32; ++k)
                out << "slots[" << k << "].options = 0x8100\nslots[" << k << "].styleValue = 2000\nslots[" << k
                    << "].styleWord = " << k << "\nslots[" << k << "].line2.width = 10\nslots[" << k
                    << "].line3.width = 10\n";
            out << "axes[0].originX = 2\naxes[0].originY = 2\naxes[0].length = 10\n";
            out << "axes[" << valueAxis << "].length = 8\naxes[" << depthAxis << "].length = 6\n";
            // Fixed limits of 0 to 10 make positions easy to work out: one unit is 1 cm along X
            // and depth and 0.8 cm along the value axis. A fresh chart gets no limits here and has
            // to find them from the data.
            if (!spec.fresh) {
                for (int a : {0, valueAxis, depthAxis})
                    out << "axes[" << a << "].placement = " << a + 1 << "\naxes[" << a << "].minimum = 0\naxes[" << a
                        << "].maximum = 10\n";
                // Replaces the depth length of 6 written above, which therefore holds for fresh
                // charts only.
                out << "axes[" << depthAxis << "].length = 10\n";
                out << "stateFlags = 0\n"; // no rescale requested
            }
            // Has to come last, since the defaults above would otherwise overwrite what a test
            // asked for.
            for (const std::string& line : spec.lines) out << line << "\n";
        }
        std::string error;
        setup_ = readRoutineFixture(path.c_str(), &error);
        EXPECT_NE(setup_, nullptr) << error;
        // The Z values were asked for before: the axes stay in use.
        if (setup_) chart()->previousLayoutMode = chart()->layoutMode;
        // The measuring screen's window library installed its boxes.
        installMessageRecorder();
        clearShownMessages();
    }
    ~ScatterChart() { freeRoutineSetup(setup_); }
    ScatterChart(const ScatterChart&) = delete;
    ScatterChart& operator=(const ScatterChart&) = delete;

    // Seventeen significant digits bring a double back unchanged from text, so the chart computes
    // with exactly the values the test compares against. The longest such text is well under 40
    // characters.
    static std::string number(double v) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", v);
        return text;
    }

    Chart* chart() const { return getSetupChart(setup_); }
    // Takes the axis number, counted from 1, while fixture lines use the array index: axis(20) is
    // the axes[19] of a fixture.
    ChartAxis& axis(int n) const { return chart()->axes[n - 1]; }
    // One computation through the installed kind renderers, as the chart
    // computation hands the chart over, on a fresh output.
    int16_t compute(int32_t failAt = 0) {
        // Starting a new output for each computation keeps the primitives of an earlier one out of
        // the counts. Primitives fetched before a second computation must be fetched again after
        // it.
        endChartOutput(chart());
        beginChartOutput(chart());
        ColumnTypeCounts counts{};
        clearShownMessages();
        // The result -1 means that the column check refused the data and the renderer did not run,
        // which keeps it apart from the 0 of a renderer that failed and the 1 of one that drew.
        if (!checkChartColumns(chart(), &counts, 0)) return -1;
        // Armed only now, so that the allocation number counts from the start of the rendering and
        // not from the output setup or the column check. It is disarmed right after the call, so
        // allocations made by the test itself are unaffected.
        if (failAt) failAllocation(failAt);
        const int16_t result = dispatchChartKind(nullptr, chart(), &counts);
        failAllocation(0);
        return result;
    }
    // The same without the column check (which refuses more than 32 sets
    // and unequal sets before the renderer sees them): the counts of the
    // value roles only, as the renderer reads them.
    int16_t computeUnchecked() {
        endChartOutput(chart());
        beginChartOutput(chart());
        ColumnTypeCounts counts{};
        const ChartDataStore& store = chart()->dataStore;
        // Row 0 of the cells holds the column types, and data rows and columns count from 1. Each
        // comparison adds 1 to its counter when the type matches. X and deviation columns are not
        // counted here.
        for (int32_t c = 1; c <= store.columns; ++c) {
            counts.y += store.cells[0][c] == 1;
            counts.y2 += store.cells[0][c] == 8;
            counts.z += store.cells[0][c] == 3;
            counts.z2 += store.cells[0][c] == 10;
        }
        clearShownMessages();
        return dispatchChartKind(nullptr, chart(), &counts);
    }
    // The primitives of a kind under an element id (0: any id).
    std::vector<const ChartPrimitive*> primitives(uint32_t kind, int16_t id = 0) const {
        std::vector<const ChartPrimitive*> out;
        // Records count from 1 and are collected in the order they were emitted. Tests of the
        // drawing order, and those that take the first marker as row 1, depend on this.
        const int32_t n = countRecords(chart()->primitives, 0);
        for (int32_t i = 1; i <= n; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart()->primitives, i));
            if (primitiveKind(p) == kind && (id == 0 || p->elementId == id)) out.push_back(p);
        }
        return out;
    }
    std::vector<const ChartPrimitive*> markers(int16_t id = 0) const { return primitives(primkind::marker, id); }
    // Points are in 1/10000 cm, with depth running negative: 2 cm along X is 20000, a depth of 1
    // cm is -10000. In a marker, point 0 is its position, points 1 and 2 span its size, and the x
    // of point 3 holds its symbol.
    static ChartPoint at(const ChartPrimitive* p, int i = 0) { return primitivePoints(p)[i]; }
    static int32_t sizeOf(const ChartPrimitive* marker) { return at(marker, 2).x - at(marker, 1).x; }

private:
    RoutineSetup* setup_ = nullptr;
};

class Scatter3DTest : public ::testing::Test {
protected:
    // The renderers have to be installed before a test computes, since dispatchChartKind reaches
    // the scatter chart through them.
    void SetUp() override {
        installMessageRecorder();
        installChartKindRenderers();
    }
    // Takes back what a test may have installed, including the library texts that the failure test
    // sets as message source, so that the next test starts from the same state.
    void TearDown() override {
        setMessageTextSource(nullptr);
        setChartKindOps(nullptr);
        setPolarGridOps(nullptr);
        failAllocation(0);
        installMessageRecorder();
    }
};

// Looks through the messages since the last clearing. Both compute functions clear the list first,
// so this answers for the latest computation alone.
bool wasShown(StringId id) {
    for (StringId shown : shownMessageIds())
        if (shown == id) return true;
    return false;
}

// Points on the diagonal, (1, 1, 1) up to (n, n, n), each with a deviation equal to its value. Up
// to n = 10 they all lie within the default limits of 0 to 10.
std::vector<Point> line(int n) {
    std::vector<Point> points;
    for (int i = 1; i <= n; ++i) points.push_back({double(i), double(i), double(i), double(i)});
    return points;
}

TEST_F(Scatter3DTest, RolesPickTheValueAndDepthAxesAndMarkTheZAxis) {
    struct Case {
        const char* name;
        int16_t valueType, depthType;
        int valueAxis, depthAxis, zAxis;
    };
    // The marked axis is the one that belongs to the Z data, whichever role that data plays: the
    // depth axis for Y values, the value axis for Z values.
    const Case cases[] = {
        {"Y values, Z depth", 1, 3, 4, 20, 20},
        {"Y2 values, Z depth", 8, 3, 5, 20, 20},
        {"Z values, Y depth", 3, 1, 20, 4, 20},
        {"Z2 values, Y depth", 10, 1, 21, 4, 21},
    };
    for (const Case& c : cases) {
        Spec spec;
        spec.sets = {line(5)};
        spec.valueType = c.valueType;
        spec.depthType = c.depthType;
        ScatterChart sc(spec);
        ASSERT_EQ(sc.compute(), 1) << c.name;
        const ChartCurve& slot = sc.chart()->slots[1];
        EXPECT_EQ(slot.yAxis, c.valueAxis) << c.name;
        EXPECT_EQ(slot.xAxis, 1) << c.name;
        EXPECT_EQ(slot.zAxis, c.depthAxis) << c.name;
        // Checks all five axes, so a mark left on a wrong axis fails the test as much as a missing
        // one.
        for (int a : {1, 4, 5, 20, 21})
            EXPECT_EQ((sc.axis(a).flags & 0x8000000) != 0, a == c.zAxis) << c.name << " axis " << a;
        // Every computation marks it again.
        sc.axis(c.zAxis).flags &= ~0x8000000u;
        ASSERT_EQ(sc.compute(), 1) << c.name;
        EXPECT_TRUE(sc.axis(c.zAxis).flags & 0x8000000) << c.name;
        // The value axis stands left of axis 1 (right for 5 and 21).
        const double expected = (c.valueAxis == 5 || c.valueAxis == 21) ? 12.0 : 2.0;
        // Axis 1 starts at 2 and is 10 long, so its right end is at 12. No wall is set here, so no
        // gap is added to either position.
        EXPECT_DOUBLE_EQ(sc.axis(c.valueAxis).originX, expected) << c.name;
        EXPECT_DOUBLE_EQ(sc.axis(c.depthAxis).originX, 12.0) << c.name;
    }
}

// Every axis's title is drawn, whichever role stands upright: with the Z
// values upright the depth axis is the Y column's axis 4, laid along the
// depth, and its title (the Y column's name) was left out of the drawing
// (only the bottom, top and Z axes were titled when lying flat).
TEST_F(Scatter3DTest, EveryAxisDrawsItsTitleTheOneAlongTheDepthToo) {
    struct Case {
        const char* name;
        int16_t valueType, depthType;
        int valueAxis, depthAxis;
    };
    const Case cases[] = {
        {"Y values, Z depth", 1, 3, 4, 20},
        {"Z values, Y depth", 3, 1, 20, 4},
    };
    for (const Case& c : cases) {
        Spec spec;
        spec.sets = {line(5)};
        spec.valueType = c.valueType;
        spec.depthType = c.depthType;
        spec.fresh = true; // the axes laid out for their roles by the chart
        const std::pair<int, std::string> titles[] = {
            {1, "L\xC3\xA4nge"}, {c.valueAxis, "H\xC3\xB6he"}, {c.depthAxis, "Tiefe"}};
        // The titles are keyed by axis number, hence the step down to the array index. Two of them
        // hold UTF-8 letters outside ASCII, and the drawn text must match them byte for byte.
        for (const auto& [axis, title] : titles)
            spec.lines.push_back("axes[" + std::to_string(axis - 1) + "].titleText = \"" + title + "\"");
        ScatterChart sc(spec);
        ASSERT_EQ(sc.compute(), 1) << c.name;
        std::vector<std::string> texts;
        for (const ChartPrimitive* p : sc.primitives(primkind::text)) texts.emplace_back(primitiveText(p));
        for (const auto& [axis, title] : titles)
            EXPECT_EQ(std::count(texts.begin(), texts.end(), title), 1) << c.name << ": the title of axis " << axis;
    }
}

TEST_F(Scatter3DTest, AWallOfAxisOneOrTheDepthAxisOpensTheGap) {
    struct Case {
        const char* name;
        const char* wall; // the fixture line that gives an axis a wall, or ""
        int16_t valueType;
        double gap;
    };
    // Bit 0x10 of an axis's flags gives it a wall. The value axis has a wall in one case without
    // any gap opening, because only axis 1 and the depth axis count for it.
    const Case cases[] = {
        {"no wall", "", 1, 0.0},
        {"axis 1", "axes[0].flags = 0x10", 1, kGap},
        {"depth axis", "axes[19].flags = 0x10", 1, kGap},
        {"value axis only", "axes[3].flags = 0x10", 1, 0.0},
        {"right-hand value axis", "axes[0].flags = 0x10", 8, kGap},
    };
    for (const Case& c : cases) {
        Spec spec;
        spec.sets = {line(5)};
        spec.valueType = c.valueType;
        if (*c.wall) spec.lines.push_back(c.wall);
        ScatterChart sc(spec);
        ASSERT_EQ(sc.compute(), 1) << c.name;
        const ChartAxis& v = sc.axis(c.valueType == 1 ? 4 : 5);
        // The value axis moves outward on the side where it stands: to 2.0 - 0.6 = 1.4 on the
        // left, or 12.0 + 0.6 = 12.6 on the right. The depth axis goes to 12.6 in both cases.
        EXPECT_NEAR(v.originX, c.valueType == 1 ? 2.0 - c.gap : 12.0 + c.gap, 1e-12) << c.name;
        EXPECT_DOUBLE_EQ(v.originY, 2.0) << c.name;
        EXPECT_NEAR(sc.axis(20).originX, 12.0 + c.gap, 1e-12) << c.name;
        EXPECT_NEAR(sc.axis(20).offset, -c.gap, 1e-12) << c.name;
        // The depth of a point counts from the gap: depth 0 lies at -g.
        const auto markers = sc.markers(22);
        ASSERT_EQ(markers.size(), 5u) << c.name;
        // Row 1 has depth 1, which is 1 cm on this axis. With the gap it lies at -(0.6 + 1.0) *
        // 10000 = -16000, without it at -10000. Rounding, not truncating, keeps a product just
        // below a whole number from coming out one short.
        EXPECT_EQ(ScatterChart::at(markers[0]).z, -static_cast<int32_t>(std::lround((c.gap + 1.0) * 10000))) << c.name;
    }
}

// Where a value lands on an axis of limits lo..hi over `length` cm from
// `origin`: linear or log10, computed independently of the chart code.
double expectedPosition(double v, double lo, double hi, double length, double origin, bool log) {
    // The limits go through the same transform as the value. On a log axis of 1 to 1000 with
    // length 10 and origin 2, the value 10 lies a third of the way along, at about 5.33.
    const auto t = [&](double a) { return log ? std::log10(a) : a; };
    return origin + (t(v) - t(lo)) / (t(hi) - t(lo)) * length;
}

TEST_F(Scatter3DTest, EveryPointLandsWhereItsValuesMapThroughTheAxes) {
    for (const bool log : {false, true}) {
        // Fixed seeds give the same points in each run, so a failure can be repeated.
        std::mt19937 random(log ? 7 : 3);
        // The random range stays within the axis limits set below (-10 to 60, or 1 to 1000). No
        // row is dropped as out of range, and the markers pair up with the points by index.
        std::uniform_real_distribution<double> value(log ? 1.0 : -5.0, log ? 1000.0 : 50.0);
        std::vector<Point> points;
        for (int i = 0; i < 60; ++i) points.push_back({value(random), value(random), value(random)});
        Spec spec;
        spec.sets = {points};
        const double lo = log ? 1 : -10, hi = log ? 1000 : 60;
        for (int a : {0, 3, 19}) {
            spec.lines.push_back("axes[" + std::to_string(a) + "].minimum = " + ScatterChart::number(lo));
            spec.lines.push_back("axes[" + std::to_string(a) + "].maximum = " + ScatterChart::number(hi));
            if (log) spec.lines.push_back("axes[" + std::to_string(a) + "].scaleTransform = 1");
        }
        ScatterChart sc(spec);
        ASSERT_EQ(sc.compute(), 1) << (log ? "log" : "linear");
        ASSERT_EQ(sc.axis(1).scaleTransform, log ? 1 : 0);
        const auto markers = sc.markers(22);
        ASSERT_EQ(markers.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            const ChartPoint p = ScatterChart::at(markers[i]);
            // The tolerance of 1 is a single drawing unit, 1/10000 cm, and leaves room for
            // rounding to whole coordinates. The depth in the third check starts from origin 0,
            // because without a wall there is no gap, and is negated.
            EXPECT_NEAR(p.x, 1e4 * expectedPosition(points[i].x, lo, hi, 10, 2, log), 1.0) << i;
            EXPECT_NEAR(p.y, 1e4 * expectedPosition(points[i].v, lo, hi, 8, 2, log), 1.0) << i;
            EXPECT_NEAR(p.z, -1e4 * expectedPosition(points[i].z, lo, hi, 10, 0, log), 1.0) << i;
        }
    }
}

TEST_F(Scatter3DTest, ARowOutsideARangeDrawsNothingAndTheLineJoinsItsNeighbours) {
    // Puts the middle row out of range in one role at a time: X, then value, then depth. Each must
    // drop the whole row and not just the coordinate concerned.
    for (int outside = 0; outside < 3; ++outside) {
        std::vector<Point> points = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
        (outside == 0 ? points[1].x : outside == 1 ? points[1].v : points[1].z) = 11; // beyond 0..10
        Spec spec;
        spec.sets = {points};
        spec.lines.push_back("slots[1].options5 = 0x80000");
        ScatterChart sc(spec);
        ASSERT_EQ(sc.compute(), 1);
        const auto markers = sc.markers(22);
        ASSERT_EQ(markers.size(), 2u) << "role " << outside;
        const auto lines = sc.primitives(primkind::line, 22);
        // A single line means that rows 1 and 3 are joined across the dropped row. The checks
        // below compare the smaller and larger X of its ends, so the direction in which it was
        // drawn does not matter.
        ASSERT_EQ(lines.size(), 1u) << "role " << outside;
        EXPECT_EQ(std::min(ScatterChart::at(lines[0], 0).x, ScatterChart::at(lines[0], 1).x),
                  ScatterChart::at(markers[0]).x);
        EXPECT_EQ(std::max(ScatterChart::at(lines[0], 0).x, ScatterChart::at(lines[0], 1).x),
                  ScatterChart::at(markers[1]).x);
        EXPECT_TRUE(sc.chart()->slots[1].legendSymbolWord & 0x01);
    }
}

TEST_F(Scatter3DTest, RowsRunBackwardOnAReversedXAxisAndSetsByTheDepthAxis) {
    Spec spec;
    spec.sets = {line(3), line(3), line(3)};
    ScatterChart sc(spec);
    ASSERT_EQ(sc.compute(), 1);
    // Depth axis low to high: the last set first.
    std::vector<int16_t> order;
    for (const ChartPrimitive* m : sc.markers())
        if (m->elementId < 1000) order.push_back(m->elementId); // not the legend's samples
    // Set s is drawn under element id 21 + s, so 24 is set 3 and 22 is set 1.
    EXPECT_EQ(order, (std::vector<int16_t>{24, 24, 24, 23, 23, 23, 22, 22, 22}));
    EXPECT_LT(ScatterChart::at(sc.markers(24)[0]).x, ScatterChart::at(sc.markers(24)[1]).x);

    // An axis is reversed by swapping its limits. Reversing the depth axis turns the order of the
    // sets round, and reversing axis 1 turns the order of the rows within each set.
    sc.axis(20).minimum = 10;
    sc.axis(20).maximum = 0;
    sc.axis(1).minimum = 10;
    sc.axis(1).maximum = 0;
    ASSERT_EQ(sc.compute(), 1);
    order.clear();
    for (const ChartPrimitive* m : sc.markers())
        if (m->elementId < 1000) order.push_back(m->elementId); // not the legend's samples
    EXPECT_EQ(order, (std::vector<int16_t>{22, 22, 22, 23, 23, 23, 24, 24, 24}));
    // Row 3 first: on the reversed axis 10..0 its X of 3 lies 7 cm along.
    const auto set1 = sc.markers(22);
    EXPECT_EQ(ScatterChart::at(set1[0]).x, 20000 + 7 * 10000);
    EXPECT_EQ(ScatterChart::at(set1[2]).x, 20000 + 9 * 10000);
}

TEST_F(Scatter3DTest, MarkerSizesFollowTheDeviations) {
    struct Case {
        const char* name;
        const char* options5;
        std::vector<double> deviations;
        std::vector<int32_t> sizes; // 0: no marker
    };
    // The largest deviation gets the slot's full size of 2000. By diameter the size follows the
    // ratio: 4 of 8 gives 1000 and 2 of 8 gives 500. By area it follows the square root: 2 of 8
    // gives 2000 * sqrt(0.25) = 1000. A deviation of 0 draws no marker.
    const Case cases[] = {
        {"by diameter", "0x400000", {8, 4, 0, 2}, {2000, 1000, 0, 500}},
        {"by area", "0xC00000", {8, 2, 0, 8}, {2000, 1000, 0, 2000}},
    };
    for (const Case& c : cases) {
        std::vector<Point> points;
        for (size_t i = 0; i < c.deviations.size(); ++i) points.push_back({double(i + 1), 5, 5, c.deviations[i]});
        Spec spec;
        spec.sets = {points};
        spec.devTypes = {4};
        spec.lines = {"templateCurve.options = 0x8500", "slots[1].options = 0x8500",
                      std::string("slots[1].options5 = ") + c.options5};
        ScatterChart sc(spec);
        ASSERT_EQ(sc.compute(), 1) << c.name;
        const auto markers = sc.markers(22);
        std::vector<int32_t> sizes;
        for (const ChartPrimitive* m : markers) sizes.push_back(ScatterChart::sizeOf(m));
        std::vector<int32_t> expected;
        for (int32_t s : c.sizes)
            if (s) expected.push_back(s);
        EXPECT_EQ(sizes, expected) << c.name;
        // Deviations size the markers and draw no bars.
        EXPECT_TRUE(sc.primitives(primkind::line, 1022).empty()) << c.name;
    }
}

TEST_F(Scatter3DTest, ErrorBarsEndAtTheValueAxisTopWithoutACapAndLogAxesLeaveOutWhatTheyCannotPlace) {
    Spec spec;
    // Value 9 with deviation 3 reaches 12, past the top of 0..10; value 5
    // with 2 stays inside on both sides.
    spec.sets = {{{2, 9, 5, 3}, {4, 5, 5, 2}}};
    spec.devTypes = {4};
    spec.lines = {"templateCurve.options = 0x8500", "slots[1].options = 0x8500"};
    ScatterChart sc(spec);
    ASSERT_EQ(sc.compute(), 1);
    const auto bars = sc.primitives(primkind::line, 1022);
    // Row 1: a cut bar up (one line) and a capped one down (bar and cap);
    // row 2: two capped bars.
    ASSERT_EQ(bars.size(), 7u);
    // Gives the lower and upper end of a bar whichever way it was drawn. A cap lies level, so both
    // of its ends have the same height.
    const auto ends = [](const ChartPrimitive* bar) {
        return std::pair{std::min(ScatterChart::at(bar, 0).y, ScatterChart::at(bar, 1).y),
                         std::max(ScatterChart::at(bar, 0).y, ScatterChart::at(bar, 1).y)};
    };
    // The value axis maps 0 to 10 onto 8 cm from 2 cm up. Value 9 lies 7.2 cm above the origin,
    // and the top that stops the bar lies 8 cm above it.
    EXPECT_EQ(ends(bars[0]), std::pair(20000 + 72000, 20000 + 80000)) << "the cut bar ends at the axis top";
    for (const ChartPrimitive* bar : bars) EXPECT_LE(ends(bar).second, 100000);
    EXPECT_TRUE(sc.chart()->slots[1].legendSymbolWord & 0x20);

    // On a log value axis the bar down to 9 - 10 < 0 cannot be placed.
    sc.chart()->dataStore.cells[1][4] = 10;
    // Changes the chart already computed: row 1 now has deviation 10 and the value axis is
    // logarithmic from 1 to 100.
    sc.axis(4).scaleTransform = 1;
    sc.axis(4).minimum = 1;
    sc.axis(4).maximum = 100;
    ASSERT_EQ(sc.compute(), 1);
    const auto logBars = sc.primitives(primkind::line, 1022);
    // Row 1 reaches 9 + 10 = 19, below the top of 100, so its upper bar keeps its cap and counts
    // as two lines. Row 2 spans 3 to 7, and both of its capped bars fit, which gives four.
    ASSERT_EQ(logBars.size(), 2u + 4u) << "row 1: the bar up (with cap) only";
    const int32_t pointY = ScatterChart::at(sc.markers(22)[0]).y;
    EXPECT_EQ(ends(logBars[0]).first, pointY) << "the bar runs up from the point";
}

TEST_F(Scatter3DTest, SetThirtyThreeTakesSlotOneUnderElementFiftyFour) {
    Spec spec;
    // The values run from 1 to 1 + 32 * 0.2 = 7.4, so all 33 sets lie within the axis limits.
    for (int s = 0; s < 33; ++s) spec.sets.push_back({{1, 1 + s * 0.2, 1}});
    spec.lines = {"slots[1].styleValue = 3000", "slots[1].styleWord = 7"};
    ScatterChart sc(spec);
    // The column check would refuse 33 sets, so the renderer is called without it.
    ASSERT_EQ(sc.computeUnchecked(), 1);
    const auto markers = sc.markers(54);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(ScatterChart::sizeOf(markers[0]), 3000);
    EXPECT_EQ(ScatterChart::at(markers[0], 3).x, 7) << "slot 1's marker symbol";
    // Set 1 shares slot 1 with set 33 but keeps its own element id, so its single marker is still
    // found under 22.
    EXPECT_EQ(sc.markers(22).size(), 1u);
}

TEST_F(Scatter3DTest, WallAndDropLinesOfSubtypeSixAndBarsInsteadOfDropLines) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        size_t linesPerPoint;
        bool bars;
    };
    // The lines per point are a drop line to the floor, a line to the wall at the value axis if
    // that axis has bit 0x10, and one more if bit 0x04 is set as well. Option bit 0x4000, the
    // difference between 0xC100 and the default 0x8100, asks for the drop line outside subtype 6.
    const Case cases[] = {
        {"subtype 6, plain value axis", {"subtype = 6", "axes[3].flags = 0x10"}, 2, false},
        {"subtype 6, mirrored value axis", {"subtype = 6", "axes[3].flags = 0x14"}, 3, false},
        {"subtype 6 without a value-axis wall", {"subtype = 6"}, 1, false},
        {"drop lines of the slot", {"slots[1].options = 0xC100"}, 1, false},
        {"bars", {"slots[1].options = 0xC100", "slots[1].shapeWords[2] = 1"}, 0, true},
    };
    for (const Case& c : cases) {
        Spec spec;
        spec.sets = {{{3, 4, 5}, {6, 7, 2}}};
        spec.lines = c.lines;
        spec.lines.push_back("axes[0].flags = 0x10"); // a gap of 0.6
        ScatterChart sc(spec);
        ASSERT_EQ(sc.compute(), 1) << c.name;
        const auto lines = sc.primitives(primkind::line, 22);
        EXPECT_EQ(lines.size(), 2 * c.linesPerPoint) << c.name;
        const ChartPoint point = ScatterChart::at(sc.markers(22)[0]);
        bool drop = false, side = false;
        // A line may start or end at the first point, so the ends are swapped where needed to make
        // a the point itself. Lines that do not touch this point belong to the other row or are
        // not told apart here, and are passed over.
        for (const ChartPrimitive* l : lines) {
            ChartPoint a = ScatterChart::at(l, 0), b = ScatterChart::at(l, 1);
            if (b.x == point.x && b.y == point.y && b.z == point.z) std::swap(a, b);
            if (a.x != point.x || a.y != point.y || a.z != point.z) continue;
            // A drop line keeps X and depth and ends at 20000, the floor where value 0 lies. A
            // side line keeps height and depth and ends at 14000, where the value axis stands
            // after the gap of 0.6 cm.
            drop = drop || (b.x == a.x && b.y == 20000 && b.z == a.z);
            side = side || (b.x == 20000 - 6000 && b.y == a.y && b.z == a.z);
        }
        EXPECT_EQ(drop, !c.bars && c.linesPerPoint >= 1) << c.name;
        EXPECT_EQ(side, c.linesPerPoint >= 2) << c.name;
        const auto quads = sc.primitives(primkind::quad, 22);
        const auto polygons = sc.primitives(primkind::polygon, 22);
        // Either kind of primitive counts as a bar, so the test does not depend on which of the
        // two the renderer uses for its faces.
        EXPECT_EQ(!quads.empty() || !polygons.empty(), c.bars) << c.name;
    }
}

TEST_F(Scatter3DTest, FailuresShowTheirMessagesInOrder) {
    struct Case {
        const char* name;
        Spec spec;
        StringId message;
        const char* wording; // what the box says (its ids serve the surfaces and the gridding too)
    };
    Spec unequal;
    unequal.sets = {line(3)};
    // Column 3 is the depth column of the only set. Retyping it as 1 leaves one X column facing
    // two value columns, so the counts no longer match.
    unequal.lines = {"type 3 1"}; // two value columns, one depth column
    Spec empty;
    empty.sets = {{{1, 1, kMissingValue}, {2, 2, kMissingValue}}};
    empty.fresh = true;
    Spec flat;
    flat.sets = {line(3)};
    // The minimum is 0 by default, so a maximum of 0 gives an axis equal limits. All three axes
    // are unfit here and the later cases mend one at a time, which shows the order of the checks:
    // depth, then value, then X.
    flat.lines = {"axes[19].maximum = 0", "axes[3].maximum = 0", "axes[0].maximum = 0"};
    Spec flatValue = flat;
    flatValue.lines = {"axes[3].maximum = 0", "axes[0].maximum = 0"};
    Spec flatX = flat;
    flatX.lines = {"axes[0].maximum = 0"};
    const Case cases[] = {
        {"unequal column counts", unequal, ids::analysis::columnCountsUnfit, "a 3-D scatter chart as many X columns"},
        {"a column type without values", empty, ids::analysis::columnWithoutValues, "holds no values"},
        {"degenerate depth range first", flat, ids::analysis::noColumnInDepthRange, "The depth axis has equal limits"},
        {"then the value range", flatValue, ids::analysis::valueAxisWithoutRange, "The value axis has equal limits"},
        {"then the X range", flatX, ids::analysis::noRowInXRange, "The X axis has equal limits"},
    };
    // Static, so the library is opened once per process even if the test is repeated. Its texts
    // then feed the message box, which lets the wording be checked as well as the id.
    static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    ASSERT_TRUE(libraryOpen);
    setMessageTextSource(findResString);
    for (const Case& c : cases) {
        ScatterChart sc(c.spec);
        EXPECT_EQ(sc.computeUnchecked(), 0) << c.name;
        ASSERT_FALSE(shownMessageIds().empty()) << c.name;
        // Only the first message is compared, since the order of the checks decides which one that
        // is.
        EXPECT_EQ(shownMessageIds()[0], c.message) << c.name;
        EXPECT_NE(shownMessages()[0].text.find(c.wording), std::string::npos)
            << c.name << ": " << shownMessages()[0].text;
        EXPECT_TRUE(sc.primitives(primkind::marker).empty()) << c.name;
    }
}

TEST_F(Scatter3DTest, UnfitSizeOptionsAreSwitchedOffInTheChartAndTheDrawingGoesOn) {
    // Area sizes with minus and plus columns.
    {
        Spec spec;
        spec.sets = {line(3)};
        spec.devTypes = {6, 5};
        spec.lines = {"templateCurve.options = 0x8500", "templateCurve.options5 = 0xC00000"};
        // The option is set in the 32 slots and in the template, because it has to be cleared from
        // the whole chart and not just from the slot that set 1 uses.
        for (int k = 1; k <= 32; ++k) spec.lines.push_back("slots[" + std::to_string(k) + "].options5 = 0xC00000");
        ScatterChart sc(spec);
        ASSERT_EQ(sc.compute(), 1);
        EXPECT_TRUE(wasShown(ids::analysis::areaSizesNeedDeviations));
        EXPECT_FALSE(sc.chart()->templateCurve.options5 & 0x800000);
        // 0xC00000 is 0x800000 for area sizes together with 0x400000 for sizes from deviations.
        // The loop checks that the first bit is gone from all slots from 0 to 32.
        for (int k = 0; k <= 32; ++k) EXPECT_FALSE(sc.chart()->slots[k].options5 & 0x800000) << k;
        EXPECT_TRUE(sc.chart()->templateCurve.options5 & 0x400000) << "only the area option goes";
        EXPECT_EQ(sc.markers(22).size(), 3u);
    }
    // A negative deviation with sizes from deviations.
    {
        Spec spec;
        spec.sets = {{{1, 1, 1, 2}, {2, 2, 2, -1}, {3, 3, 3, 1}}};
        spec.devTypes = {4};
        // Slot 5 gets the option although no set is drawn with it, to show that the clearing
        // reaches unused slots too.
        spec.lines = {"templateCurve.options = 0x8500", "templateCurve.options5 = 0x400000",
                      "slots[1].options = 0x8500", "slots[1].options5 = 0x400000", "slots[5].options5 = 0x400000"};
        ScatterChart sc(spec);
        ASSERT_EQ(sc.compute(), 1);
        ASSERT_TRUE(wasShown(ids::analysis::valuesBelowZero));
        ASSERT_FALSE(shownMessages()[0].args.empty());
        // The columns of the set are X 1, value 2, depth 3 and deviation 4; the message names the
        // column as text.
        EXPECT_EQ(shownMessages()[0].args[0], "4") << "the set's deviation column";
        EXPECT_FALSE(sc.chart()->templateCurve.options5 & 0x400000);
        EXPECT_FALSE(sc.chart()->slots[1].options5 & 0x400000);
        EXPECT_FALSE(sc.chart()->slots[5].options5 & 0x400000);
        // Drawn with error bars instead and markers of the slot's size.
        const auto markers = sc.markers(22);
        ASSERT_EQ(markers.size(), 3u);
        for (const ChartPrimitive* m : markers) EXPECT_EQ(ScatterChart::sizeOf(m), 2000);
        EXPECT_FALSE(sc.primitives(primkind::line, 1022).empty());
    }
}

TEST_F(Scatter3DTest, EachLegendEntryBelongsToTheSlotItsSetIsDrawnWith) {
    Spec spec;
    // Set 2 lies outside the X range and draws nothing.
    spec.sets = {line(3), {{20, 1, 1}, {30, 2, 2}}, line(3)};
    spec.lines = {"slots[2].styleWord = 2", "slots[3].styleWord = 3", "slots[4].styleWord = 4"};
    ScatterChart sc(spec);
    Chart* chart = sc.chart();
    // Sets are drawn 3, 2, 1.
    ASSERT_LT(sc.axis(20).minimum, sc.axis(20).maximum);
    // The entries must follow the slots and not the order of drawing. With sets drawn 3, 2, 1 and
    // set 2 empty, counting entries as they come would give set 3 the wrong slot.
    ASSERT_EQ(sc.compute(), 1);
    ASSERT_NE(chart->slots[1].legendText, nullptr);
    ASSERT_NE(chart->slots[3].legendText, nullptr);
    EXPECT_NE(std::string(chart->slots[1].legendText).find("value1"), std::string::npos);
    EXPECT_NE(std::string(chart->slots[3].legendText).find("value3"), std::string::npos);
    EXPECT_EQ(chart->slots[2].legendText, nullptr) << "the set that drew nothing has no entry";
    EXPECT_EQ(chart->slots[4].legendText, nullptr);
    // The entries' markers: each with its own slot's symbol.
    std::vector<int32_t> symbols;
    for (const ChartPrimitive* m : sc.markers())
        if (m->elementId != 22 && m->elementId != 24) symbols.push_back(ScatterChart::at(m, 3).x);
    // Sorted because the test asks which symbols appear in the legend, not in what order. Each
    // slot's symbol equals its number, so 1 and 3 stand for sets 1 and 3, and a marker drawn for
    // set 2 would add a 2.
    std::sort(symbols.begin(), symbols.end());
    EXPECT_EQ(symbols, (std::vector<int32_t>{1, 3}));
}

TEST_F(Scatter3DTest, BadInputDoesNotCrash) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        std::vector<std::vector<Point>> sets;
        std::vector<int16_t> devTypes;
        bool fresh;
    };
    const Case cases[] = {
        {"all values missing", {{{kMissingValue, kMissingValue, kMissingValue}}}, {}, true},
        {"NaN cells", {{{nan, 1, 1, 1}, {2, nan, 2, nan}, {3, 3, nan, 1}, {4, 4, 4, 2}}}, {4}, false},
        {"NaN deviations sizing markers", {{{1, 1, 1, nan}, {2, 2, 2, 1}}}, {4}, true},
        {"equal values", {{{5, 5, 5}, {5, 5, 5}}}, {}, true},
        {"zero and negative deviations", {{{1, 1, 1, 0}, {2, 2, 2, -3}}}, {4}, false},
        {"one hundred sets", std::vector<std::vector<Point>>(100, line(2)), {}, true},
    };
    for (const Case& c : cases) {
        Spec spec;
        spec.sets = c.sets;
        spec.devTypes = c.devTypes;
        spec.fresh = c.fresh;
        spec.lines = {"templateCurve.options = 0x8500", "templateCurve.options5 = 0x480000"};
        ScatterChart sc(spec);
        // Either result; no crash, no sanitizer report.
        sc.compute();
        // Runs the renderer even on data that the column check turned away in the call before,
        // such as the hundred sets.
        sc.computeUnchecked();
    }
    // An empty store: no rows.
    Spec spec;
    spec.sets = {line(1)};
    ScatterChart empty(spec);
    // The store is read with one row and then told it has none, so the renderer meets an empty row
    // range with its columns still in place.
    empty.chart()->dataStore.rows = 0;
    empty.computeUnchecked();
    EXPECT_TRUE(empty.markers(22).empty());
    // Puts the row count back before the destructor frees the setup, so the store is released with
    // the size it was read with.
    empty.chart()->dataStore.rows = 1;
}

TEST_F(Scatter3DTest, MemoryRunningOutSetsTheErrorBitAndLeaksNothing) {
    Spec spec;
    spec.sets = {line(4), line(4)};
    spec.devTypes = {4};
    spec.lines = {"templateCurve.options = 0x8500", "slots[1].options = 0x8500", "slots[2].options = 0x8500",
                  "slots[1].options5 = 0x80000"};
    int failures = 0;
    // Fails the first allocation of the rendering, then the second, and so on, until a computation
    // succeeds. Each step builds a new chart, so that nothing left from one failure can affect the
    // next.
    for (int32_t at = 1; at <= 400; ++at) {
        ScatterChart sc(spec);
        // Cleared first, so that the bit found after a failed computation was set by that
        // computation.
        sc.chart()->stateFlags &= ~chartstate::error;
        const int16_t result = sc.compute(at);
        if (result == 1) break;
        ++failures;
        EXPECT_TRUE(sc.chart()->stateFlags & chartstate::error) << "allocation " << at;
    }
    // The renderer allocates a few times; each of them may fail.
    EXPECT_GT(failures, 0);
}

} // namespace
} // namespace scatter3d_test
