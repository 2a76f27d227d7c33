// The plot zoom and the chart value display on a chart of the stand-in
// chart table below: a chart whose axes map chart centimetres linearly to
// values, so that every expected limit can be worked out by hand. The
// started program's real charts are zoomed in tests/shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/windows/undolist.h"
#include "graph/editor/graphpalettes.h"
#include "graph/editor/statustext.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/plotzoom.h"
#include "platform/win/messages.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tool_fixture.h"

namespace {

// One axis of the stand-in: its kind, limits, and where it lies along its
// direction (chart centimetres).
struct FakeAxis {
    int16_t kind;
    double min, max;
    double start, length;
};

struct FakeChart {
    uint32_t flags1 = 0, flags2 = 0;
    int16_t againstZ = 0;
    FakeAxis axes[22]{}; // by axis number
    Rect bounds{};       // the page area of its parts
    int32_t originX = 0, originY = 0;
    int16_t dateAxis = 0; // the axis shown as a date
    int updates = 0;
};

// Global: the stand-in charts of the running test.
std::vector<FakeChart*> gCharts;

FakeChart* fake(const Chart* chart) { return reinterpret_cast<FakeChart*>(const_cast<Chart*>(chart)); }

Chart* fakeChartAt(GraphDocument*, int32_t x, int32_t y) {
    for (FakeChart* f : gCharts)
        if (x >= f->bounds.x && x < f->bounds.x + f->bounds.w && y >= f->bounds.y && y < f->bounds.y + f->bounds.h)
            return reinterpret_cast<Chart*>(f);
    return nullptr;
}
uint32_t fakeFlags(const Chart* c, int16_t which) { return which == 1 ? fake(c)->flags1 : fake(c)->flags2; }
int16_t fakeAgainstZ(const Chart* c) { return fake(c)->againstZ; }
int16_t fakeKind(const Chart* c, int16_t n) { return fake(c)->axes[n].kind; }
void fakeLimits(const Chart* c, int16_t n, double* min, double* max) {
    *min = fake(c)->axes[n].min;
    *max = fake(c)->axes[n].max;
}
void fakeStore(Chart* c, int16_t n, double min, double max) {
    fake(c)->axes[n].min = min;
    fake(c)->axes[n].max = max;
}
void fakeToChart(const Chart* c, int32_t x, int32_t y, double* cx, double* cy) {
    *cx = (fake(c)->originX + x) / 10000.0;
    *cy = (fake(c)->originY - y) / 10000.0;
}
// Axes 1 to 3 along x, the others along y; exchanged the other way round,
// axes 1 to 3 then counted from their maximum.
int16_t fakeValue(const Chart* c, int16_t n, double cx, double cy, int16_t exchanged, double* value) {
    const FakeAxis& a = fake(c)->axes[n];
    if (a.length == 0) return 0;
    const bool xKind = n <= 3;
    const double coordinate = (xKind != (exchanged != 0)) ? cx : cy;
    const double u = (coordinate - a.start) / a.length * (a.max - a.min);
    *value = xKind && exchanged ? a.max - u : a.min + u;
    return 1;
}
int16_t fakeExtent(const Chart* c, int16_t n, int16_t, double* start, double* end) {
    const FakeAxis& a = fake(c)->axes[n];
    *start = a.start;
    *end = a.start + a.length;
    return a.length != 0;
}
void fakeUpdate(QplWindow*, Chart* c) { ++fake(c)->updates; }
int16_t fakeDate(const Chart* c, int16_t n, double value, char* text, int32_t size) {
    if (fake(c)->dateAxis != n) return 0;
    std::snprintf(text, static_cast<size_t>(size), "day %.0f 12:00", value);
    return 1;
}

constexpr PlotZoomChartOps kFakeCharts{
    .findChartAt = fakeChartAt,
    .getChartFlags = fakeFlags,
    .usesAxes20And21 = fakeAgainstZ,
    .getAxisKind = fakeKind,
    .getAxisLimits = fakeLimits,
    .setAxisLimits = fakeStore,
    .toChartCoordinates = fakeToChart,
    .axisValueAtChartPosition = fakeValue,
    .getAxisExtent = fakeExtent,
    .updateChart = fakeUpdate,
    .formatAxisDate = fakeDate,
};

// A chart around the centre of the view: chart centimetre (10, 10) at the
// view's centre, its parts from 2 to 18 cm both ways; axis 1 runs over
// x 5..15 cm from 0 to 100, axis 4 over y 6..14 cm from -1 to 1.
class PlotZoomTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        if (HasFatalFailure()) return;
        setPlotZoomChartOps(&kFakeCharts);
        chart.originX = 100000 - c.x;
        chart.originY = 100000 + c.y;
        chart.axes[1] = {1, 0, 100, 5, 10};
        chart.axes[4] = {4, -1, 1, 6, 8};
        const Point corner = page(2, 18);
        chart.bounds = {corner.x, corner.y, 160000, 160000};
        gCharts = {&chart};
        const Chart* asChart = reinterpret_cast<Chart*>(&chart);
        ASSERT_EQ(appendArrayItem(&d->charts, &asChart), 1);
        immediateRecalculation = 1;
    }
    void TearDown() override {
        immediateRecalculation = 0;
        failAllocation(0);
        freeArray(&d->charts);
        gCharts.clear();
        setPlotZoomChartOps(nullptr);
        ToolTest::TearDown();
    }
    // The page point of a chart position in centimetres.
    Point page(double x, double y) const {
        return {static_cast<int32_t>(x * 10000) - chart.originX, chart.originY - static_cast<int32_t>(y * 10000)};
    }
    // The page rectangle between two chart positions (left-bottom,
    // right-top).
    Rect pageRect(double x1, double y1, double x2, double y2) const {
        const Point a = page(x1, y2), b = page(x2, y1);
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }
    std::string statusText() { return trimmedItemText(d->objectPalette, objectitem::status); }
    FakeChart chart;
};

struct ZoomCase {
    const char* what;
    uint32_t flags1, flags2;
    int16_t againstZ;
    double x1, y1, x2, y2; // the rectangle in chart centimetres
    int16_t changed;
    double axis1[2], axis2[2], axis4[2], axis20[2];
};

TEST_F(PlotZoomTest, TheRectangleSetsTheLimitsOfTheZoomableAxes) {
    // Axis 2 is not in use (kind 0) and never taken; axis 20 is a Z axis.
    const ZoomCase cases[] = {
        {"inside the plot", 0, 0, 0, 7, 8, 9, 12, 1, {20, 40}, {7, 9}, {-0.5, 0.5}, {0, 10}},
        {"clamped to the axis ends", 0, 0, 0, 3, 8, 9, 16, 1, {0, 40}, {7, 9}, {-0.5, 1}, {0, 10}},
        {"beyond all four ends", 0, 0, 0, 2.5, 2.5, 17, 17, 1, {0, 100}, {7, 9}, {-1, 1}, {0, 10}},
        {"missing the Y axis", 0, 0, 0, 7, 14.5, 9, 17, 1, {20, 40}, {7, 9}, {-1, 1}, {0, 10}},
        {"missing every axis", 0, 0, 0, 2.5, 14.5, 4.5, 17, 0, {0, 100}, {7, 9}, {-1, 1}, {0, 10}},
        {"exchanged axes", 0, 0x8000, 0, 7, 8, 9, 12, 1, {30, 70}, {7, 9}, {-0.75, -0.25}, {0, 10}},
        {"against axes 20 and 21", 0, 0, 1, 7, 8, 9, 12, 1, {20, 40}, {7, 9}, {-1, 1}, {2.5, 7.5}},
        {"kind bit 0x0001", 0x0001, 0, 0, 7, 8, 9, 12, 0, {0, 100}, {7, 9}, {-1, 1}, {0, 10}},
        {"kind bit 0x0800", 0x0800, 0, 0, 7, 8, 9, 12, 0, {0, 100}, {7, 9}, {-1, 1}, {0, 10}},
        {"kind bit 0x0004 is no bar", 0x0004, 0, 0, 7, 8, 9, 12, 1, {20, 40}, {7, 9}, {-0.5, 0.5}, {0, 10}},
        {"centre beside the chart", 0, 0, 0, 12, 15, 30, 30, 0, {0, 100}, {7, 9}, {-1, 1}, {0, 10}},
    };
    for (const ZoomCase& k : cases) {
        chart.flags1 = k.flags1;
        chart.flags2 = k.flags2;
        chart.againstZ = k.againstZ;
        chart.axes[1] = {1, 0, 100, 5, 10};
        chart.axes[2] = {0, 7, 9, 5, 10};
        chart.axes[4] = {4, -1, 1, 6, 8};
        chart.axes[20] = {20, 0, 10, 6, 8};
        chart.updates = 0;
        clearUndoList(frame);
        EXPECT_EQ(applyPlotZoom(v, pageRect(k.x1, k.y1, k.x2, k.y2)), k.changed) << k.what;
        const std::pair<int, const double*> expected[] = {{1, k.axis1}, {2, k.axis2}, {4, k.axis4}, {20, k.axis20}};
        for (const auto& [n, limits] : expected) {
            EXPECT_NEAR(chart.axes[n].min, limits[0], 1e-3) << k.what << " axis " << n;
            EXPECT_NEAR(chart.axes[n].max, limits[1], 1e-3) << k.what << " axis " << n;
        }
        EXPECT_EQ(countUndoSteps(frame), k.changed) << k.what;
        EXPECT_EQ(chart.updates, k.changed) << k.what;
    }
    EXPECT_TRUE(shownMessageIds().empty());
}

TEST_F(PlotZoomTest, UndoRestoresEveryZoomedAxisAndRedoZoomsAgain) {
    chart.axes[2] = {2, 100, 0, 5, 10}; // the top X axis, stored reversed
    ASSERT_EQ(applyPlotZoom(v, pageRect(7, 8, 9, 12)), 1);
    ASSERT_NE(peekUndoEntry(frame), nullptr);
    EXPECT_EQ(peekUndoEntry(frame)->textId, ids::grapheditor::undoPlotZoom);
    const FakeChart zoomed = chart;
    EXPECT_NEAR(zoomed.axes[2].min, 80, 1e-9);
    EXPECT_NEAR(zoomed.axes[2].max, 60, 1e-9);
    for (int round = 0; round < 2; ++round) {
        undoStep(frame);
        for (int n : {1, 2, 4}) {
            const FakeAxis& before = n == 1   ? FakeAxis{1, 0, 100, 5, 10}
                                     : n == 2 ? FakeAxis{2, 100, 0, 5, 10}
                                              : FakeAxis{4, -1, 1, 6, 8};
            EXPECT_EQ(chart.axes[n].min, before.min) << round << " axis " << n;
            EXPECT_EQ(chart.axes[n].max, before.max) << round << " axis " << n;
        }
        redoStep(frame);
        for (int n : {1, 2, 4}) {
            EXPECT_EQ(chart.axes[n].min, zoomed.axes[n].min) << round << " axis " << n;
            EXPECT_EQ(chart.axes[n].max, zoomed.axes[n].max) << round << " axis " << n;
        }
    }
    // Each application recalculated the chart once.
    EXPECT_EQ(chart.updates, 5);
    EXPECT_EQ(d->modified, 1);
}

TEST_F(PlotZoomTest, WithImmediateRecalculationOffOnlyTheLimitsChange) {
    immediateRecalculation = 0;
    ASSERT_EQ(applyPlotZoom(v, pageRect(7, 8, 9, 12)), 1);
    EXPECT_EQ(chart.axes[1].min, 20);
    EXPECT_EQ(chart.updates, 0);
    undoStep(frame);
    EXPECT_EQ(chart.axes[1].min, 0);
    EXPECT_EQ(chart.updates, 0);
}

// A chart taken out of the document (its undo records may outlive it in
// the list until they are released) takes no limits.
TEST_F(PlotZoomTest, AStepOfAChartNoLongerInTheDocumentChangesNothing) {
    ASSERT_EQ(applyPlotZoom(v, pageRect(7, 8, 9, 12)), 1);
    deleteArrayItem(&d->charts, 0);
    undoStep(frame);
    EXPECT_EQ(chart.axes[1].min, 20);
    EXPECT_EQ(countUndoSteps(frame), 0) << "the refused step empties the list";
}

// Wherever memory runs out, the zoom is either made whole with its undo
// step or not made at all.
TEST_F(PlotZoomTest, LackOfMemoryNeverLeavesAHalfZoom) {
    for (int32_t n = 1; n < 40; ++n) {
        chart.axes[1] = {1, 0, 100, 5, 10};
        chart.axes[4] = {4, -1, 1, 6, 8};
        clearUndoList(frame);
        clearShownMessages();
        failAllocation(n);
        const int16_t changed = applyPlotZoom(v, pageRect(7, 8, 9, 12));
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) {
            EXPECT_EQ(changed, 1);
            EXPECT_EQ(countUndoSteps(frame), 1);
            break;
        }
        const bool zoomed = chart.axes[1].min == 20 && chart.axes[4].max == 0.5;
        const bool untouched = chart.axes[1].min == 0 && chart.axes[4].max == 1;
        EXPECT_TRUE(zoomed || untouched) << n;
        if (untouched) {
            EXPECT_EQ(changed, 0) << n;
            EXPECT_EQ(countUndoSteps(frame), 0) << n;
            EXPECT_FALSE(shownMessageIds().empty()) << n << ": the lack of memory is shown";
        }
    }
}

// The drag as the user makes it with the plot-zoom sub-tool.
TEST_F(PlotZoomTest, ADragOverMoreThanSevenPixelsBothWaysZooms) {
    struct Case {
        int32_t w, h;
        bool zooms;
    };
    for (const Case& k :
         {Case{7, 40, false}, Case{40, 7, false}, Case{7, 7, false}, Case{8, 8, true}, Case{-40, -30, true}}) {
        chart.axes[1] = {1, 0, 100, 5, 10};
        chart.axes[4] = {4, -1, 1, 6, 8};
        selectTool(frame, graphtool::zoom, 4);
        const Point from = px(-10, 10), to = px(-10 + k.w, 10 - k.h);
        dragFrom(from, to);
        EXPECT_EQ(isPlotZoomActive(), 0);
        EXPECT_EQ(v->overrideHandler, nullptr);
        EXPECT_EQ(d->tool, graphtool::pointer) << "the preference returns to the pointer";
        const bool zoomed = chart.axes[1].min != 0 || chart.axes[1].max != 100;
        EXPECT_EQ(zoomed, k.zooms) << k.w << " x " << k.h;
        if (!k.zooms) continue;
        // The limits are the values at the dragged corners (within a pixel).
        const double pixelCm = step / 10000.0;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        fakeToChart(reinterpret_cast<Chart*>(&chart), std::min(from.x, to.x), std::max(from.y, to.y), &x1, &y1);
        fakeToChart(reinterpret_cast<Chart*>(&chart), std::max(from.x, to.x), std::min(from.y, to.y), &x2, &y2);
        EXPECT_NEAR(chart.axes[1].min, (x1 - 5) * 10, 2 * pixelCm * 10) << k.w;
        EXPECT_NEAR(chart.axes[1].max, (x2 - 5) * 10, 2 * pixelCm * 10) << k.w;
        EXPECT_NEAR(chart.axes[4].min, -1 + (y1 - 6) / 4, 2 * pixelCm / 4) << k.w;
        EXPECT_NEAR(chart.axes[4].max, -1 + (y2 - 6) / 4, 2 * pixelCm / 4) << k.w;
    }
}

TEST_F(PlotZoomTest, EscEndsTheDragWithoutZooming) {
    graphPreferences().returnToPointer = 0;
    selectTool(frame, graphtool::zoom, 4);
    const Point a = px(-30, 30), b = px(30, -30);
    win::test::movePointer(onDesktop(a.x, a.y));
    win::test::pressButton(onDesktop(a.x, a.y));
    win::test::movePointer(onDesktop(b.x, b.y));
    win::test::processPending();
    ASSERT_EQ(isPlotZoomActive(), 1);
    key(win::vk::esc);
    EXPECT_EQ(isPlotZoomActive(), 0);
    win::test::releaseButton(onDesktop(b.x, b.y));
    win::test::processPending();
    EXPECT_EQ(chart.axes[1].min, 0);
    EXPECT_EQ(chart.axes[1].max, 100);
    EXPECT_EQ(d->tool, graphtool::pointer);
    EXPECT_EQ(v->overrideHandler, nullptr);
    EXPECT_EQ(countUndoSteps(frame), 0);
}

struct ValueCase {
    const char* what;
    uint32_t flags1, flags2;
    int16_t againstZ;
    int16_t firstKind, fourthKind; // kinds of axes 1 and 4
    int16_t dateAxis;
    uint16_t shift;
    const char* values; // the text of the values there, null: none
    bool shown;         // the move shows the values (else the page position)
};

// Chart position (10, 10): axis 1 gives 50, axis 2 500, axis 4 0, axis 5
// 250, axis 20 5.
TEST_F(PlotZoomTest, ShiftOverAChartShowsTheValuesUnderThePointer) {
    const ValueCase cases[] = {
        {"plain", 0, 0, 0, 1, 4, 0, win::kc::shift, "x=50.0000  y=0.00000", true},
        {"no axis 1", 0, 0, 0, 0, 4, 0, win::kc::shift, "x=500.000  y=0.00000", true},
        {"no axis 4", 0, 0, 0, 1, 0, 0, win::kc::shift, "x=50.0000  y=250.000", true},
        {"against axes 20 and 21", 0, 0, 1, 1, 4, 0, win::kc::shift, "x=50.0000  z=5.00000", true},
        {"date axis", 0, 0, 0, 1, 4, 1, win::kc::shift, "x=day 50 12:00  y=0.00000", true},
        {"date axis 20", 0, 0, 1, 1, 4, 20, win::kc::shift, "x=50.0000  z=day 5 12:00", true},
        {"exchanged", 0, 0x8000, 0, 1, 4, 0, win::kc::shift, "x=50.0000  y=0.00000", true},
        {"kind bit 0x0008 shows", 0x0008, 0, 0, 1, 4, 0, win::kc::shift, "x=50.0000  y=0.00000", true},
        {"kind bit 0x0002 refuses", 0x0002, 0, 0, 1, 4, 0, win::kc::shift, nullptr, false},
        {"no Shift", 0, 0, 0, 1, 4, 0, 0, "x=50.0000  y=0.00000", false},
        {"Shift and Ctrl", 0, 0, 0, 1, 4, 0, win::kc::shift | win::kc::ctrl, "x=50.0000  y=0.00000", false},
    };
    for (const ValueCase& k : cases) {
        chart.flags1 = k.flags1;
        chart.flags2 = k.flags2;
        chart.againstZ = k.againstZ;
        chart.dateAxis = k.dateAxis;
        chart.axes[1] = {k.firstKind, 0, 100, 5, 10};
        chart.axes[2] = {2, 0, 1000, 5, 10};
        chart.axes[4] = {k.fourthKind, -1, 1, 6, 8};
        chart.axes[5] = {5, 0, 500, 6, 8};
        chart.axes[20] = {20, 0, 10, 6, 8};
        const Point p = page(10, 10);
        EXPECT_EQ(formatChartValues(d, p.x, p.y), k.values ? k.values : "") << k.what;
        // Moved there with the shift state of the case: the values at the
        // pointer's pixel, or the page position.
        const Point device = toDevice(p.x, p.y);
        Point atPixel{};
        deviceToDocPoint(d, device.x, device.y, &atPixel.x, &atPixel.y);
        win::test::movePointer(onDesktop(p.x + 3 * step, p.y + 3 * step));
        win::test::movePointer(onDesktop(p.x, p.y), k.shift);
        win::test::processPending();
        const std::string expected =
            k.shown ? formatChartValues(d, atPixel.x, atPixel.y) : formatPointerPosition(d, atPixel.x, atPixel.y, 0);
        EXPECT_EQ(statusText(), expected) << k.what;
    }
}

TEST_F(PlotZoomTest, ShiftBesideEveryChartShowsThePagePosition) {
    const Point p = page(20, 10);
    const Point device = toDevice(p.x, p.y);
    Point atPixel{};
    deviceToDocPoint(d, device.x, device.y, &atPixel.x, &atPixel.y);
    win::test::movePointer(onDesktop(p.x, p.y), win::kc::shift);
    win::test::processPending();
    EXPECT_EQ(statusText(), formatPointerPosition(d, atPixel.x, atPixel.y, 0));
    EXPECT_EQ(formatChartValues(d, p.x, p.y), "");
    // Without the table nothing lies over a chart either.
    setPlotZoomChartOps(nullptr);
    const Point inside = page(10, 10);
    EXPECT_EQ(formatChartValues(d, inside.x, inside.y), "");
    EXPECT_EQ(applyPlotZoom(v, pageRect(7, 8, 9, 12)), 0);
}

} // namespace
