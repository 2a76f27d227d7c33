#include "chart/render/categorybars.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <cstdlib>

#include "chart/layout/barsection.h"
#include "chart/layout/barshapes.h"
#include "chart/layout/curvecommands.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/resultcells.h"
#include "chart/layout/valuemapping.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/barlabels.h"
#include "chart/render/barsolid.h"
#include "chart/render/labelregistry.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numfunc.h"
#include "graph/model/recordlist.h"

using namespace baroption;

BarArrays::~BarArrays() {
    freeMem(x);
    freeMem(cells);
}

namespace {

constexpr int kChainLimit = 21; // the longest chain of linked axes
constexpr uint32_t kCategoryBarsTurnedLayout = 0x8000;

bool isCategoryBarsValid(double v) { return v < kMissingValue; }

void setCategoryBarsError(Chart* chart) { chart->stateFlags |= chartstate::error; }

double cellOf(const Chart* chart, int32_t row, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    if (column < 1 || column > s.columns || !s.cells) return kMissingValue;
    const double v = s.cells[row][column];
    return std::isnan(v) ? kMissingValue : v;
}

uint32_t kindBit(int16_t kind) {
    switch (kind) {
        case 1: return stackedBars;
        case 2: return sideBySideBars;
        case 3: return rangeBarsSideBySide;
        case 4: return rangeBars;
        default: return 0;
    }
}

bool isRangeKind(int16_t kind) { return kind == 3 || kind == 4; }

// The column a range curve's bars start from: the value column of the same
// role and data set nearest left of its Y column in the data store (the
// first of its pair of Y columns). The store orders columns by their curve
// group, so an X column can stand between the two (the first Y column's
// group holds the X column too), and that X column is no value of the
// range. Without such a column, the column left of the Y column.
int32_t rangeStartColumn(const Chart* chart, const ChartCurve& cv) {
    const ChartDataStore& s = chart->dataStore;
    const int32_t y = cv.yColumn;
    if (!s.cells || !s.columnInfo || y < 2 || y > s.columns) return y - 1;
    const double role = s.cells[0][y];
    const int16_t dataSet = s.columnInfo[y - 1].dataSet;
    for (int32_t c = y - 1; c >= 1; --c)
        if (s.cells[0][c] == role && s.columnInfo[c - 1].dataSet == dataSet) return c;
    return y - 1;
}

// The curves a chart can hold: curveCount, at most the 32 slots.
int32_t curveLimit(const Chart* chart) { return std::clamp<int32_t>(chart->curveCount, 0, kChartSlotCount - 1); }

// The curves whose columns the arrays of a mode hold (hidden ones too).
bool selectsColumn(const ChartCurve& c, int16_t mode) {
    // Stacked areas (lines with stacked bars) share the stacked columns.
    if (mode == 1) return (c.options & stackedBars) != 0;
    if (!(c.options & barCurve)) return false;
    if (mode == 2) return (c.options & (sideBySideBars | intervalBars)) != 0;
    return (c.options & (rangeBarsSideBySide | rangeBars)) != 0;
}
int16_t modeOfKind(int16_t kind) { return kind == 1 ? int16_t{1} : kind == 2 ? int16_t{2} : int16_t{3}; }

ChartAxis* yAxisOf(Chart* chart, const ChartCurve* curve) {
    if (curve->yAxis < 1 || curve->yAxis > kChartAxisCount) return nullptr;
    return &chart->axes[curve->yAxis - 1];
}

bool isInAxisRange(const ChartAxis* axis, double v) {
    return isCategoryBarsValid(v) && v >= std::min(axis->minimum, axis->maximum) &&
           v <= std::max(axis->minimum, axis->maximum);
}

// A curve of the pass: shown, drawn as bars and of the kind.
bool takesPart(const ChartCurve& c, int16_t kind) {
    return !(c.options & curveHidden) && (c.options & barCurve) && (c.options & kindBit(kind));
}

bool isDepthChart(const Chart* chart) { return (chart->kindFlags & depthChart) != 0; }
bool isTurned(const Chart* chart) { return (chart->stateFlags & kCategoryBarsTurnedLayout) != 0; }
bool isRectMarkerBar(const ChartCurve& c) { return (c.options & rectBarOption) && getMarkerBars(&c) != 0; }

const char* rowNameOfCategoryBars(const Chart* chart, int32_t row) {
    const ChartDataStore& s = chart->dataStore;
    if (!s.rowNames || row < 0 || row > s.rows || !s.rowNames[row]) return "";
    return s.rowNames[row];
}

int32_t clampToCoord(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, kMinDrawingCoord, kMaxDrawingCoord));
}

struct BarTop {
    int32_t x, y, z, halfWidth;
    bool valid;
};

// The work arrays of one run over the rows, indexed by curve number, and
// in a depth chart the lists of one category's stacked segments.
struct RowWork {
    double* sums = nullptr;
    BarTop* previous = nullptr;
    BarTop* current = nullptr;
    BarListSlot slots[kChartSlotCount] = {};
    RowWork() = default;
    RowWork(const RowWork&) = delete;
    RowWork& operator=(const RowWork&) = delete;
    ~RowWork() {
        freeMem(sums);
        freeMem(previous);
        freeMem(current);
        dropSlots();
    }
    // Segments of a category that was not finished (the painter's order
    // turned there, or memory ran out): the category is drawn again.
    void dropSlots() {
        for (BarListSlot& s : slots) {
            freeRecordList(s.list);
            s.list = nullptr;
        }
    }
    bool allocate(int32_t n) {
        sums = static_cast<double*>(allocMem(static_cast<int32_t>(sizeof(double)) * n));
        previous = static_cast<BarTop*>(allocMem(static_cast<int32_t>(sizeof(BarTop)) * n));
        current = static_cast<BarTop*>(allocMem(static_cast<int32_t>(sizeof(BarTop)) * n));
        if (!sums || !previous || !current) return false;
        for (int32_t k = 0; k < n; ++k) {
            sums[k] = 0.0;
            previous[k] = current[k] = BarTop{0, 0, 0, 0, false};
        }
        return true;
    }
};

// The cross-sections of a curve's solids: outer always, inner for the
// hollow prism; points = shapeFacets + 1, 0 when the curve has none (its
// bars are then drawn flat).
struct CurveProfiles {
    ChartPoint* outer = nullptr;
    ChartPoint* inner = nullptr;
    int32_t points = 0;
};

struct PassProfiles {
    CurveProfiles curves[kChartSlotCount];
    ChartPoint* top = nullptr; // a pyramid segment's own top
    int32_t topPoints = 0;
    PassProfiles() = default;
    PassProfiles(const PassProfiles&) = delete;
    PassProfiles& operator=(const PassProfiles&) = delete;
    ~PassProfiles() {
        for (CurveProfiles& c : curves) {
            freeMem(c.outer);
            freeMem(c.inner);
        }
        freeMem(top);
    }
};

ChartPoint* allocPoints(int32_t n) {
    return static_cast<ChartPoint*>(allocMem(n * static_cast<int32_t>(sizeof(ChartPoint))));
}

struct Pass {
    Chart* chart;
    ChartAxis* categoryAxis;
    const BarArrays* arrays;
    int16_t kind;
    int32_t unit;
    LabelRegistry* registry;
    int32_t depthStart;   // the depth cursor on entry
    int32_t depthReached; // the largest depth reached
    bool drawn;
    bool depth;                        // a depth chart
    bool mayTurn;                      // block bars test the painter's order (the first run)
    ViewProjection view;               // set up for depth charts and block bars
    PassProfiles* profiles;            // null on numeric X
    int32_t columnOf[kChartSlotCount]; // the arrays' column of each curve
};

// The profiles of the curves with block bars, for the width and depth of
// their bars. False with the error bit set when memory ran out.
bool buildPassProfiles(Pass* p) {
    Chart* chart = p->chart;
    PassProfiles& pp = *p->profiles;
    const int32_t n = curveLimit(chart);
    int32_t longest = 0;
    for (int32_t c = 1; c <= n; ++c) {
        const ChartCurve& cv = chart->slots[c];
        if (!takesPart(cv, p->kind) || !(cv.options & blockBars) || cv.cornerCount < 1) continue;
        CurveProfiles& cp = pp.curves[c];
        const int32_t points = cv.cornerCount + 1;
        cp.outer = allocPoints(points);
        if (cv.sectionShape == barsolid::hollowPrism) cp.inner = allocPoints(points);
        if (!cp.outer || (cv.sectionShape == barsolid::hollowPrism && !cp.inner)) {
            setCategoryBarsError(chart);
            return false;
        }
        int32_t w = 0, d = 0;
        getBarWidthAndDepth(&cv, p->unit, p->unit, &w, &d);
        const std::span<ChartPoint> inner =
            cp.inner ? std::span<ChartPoint>(cp.inner, points) : std::span<ChartPoint>();
        if (buildBarSectionOutline(chart, c, std::span<ChartPoint>(cp.outer, points), inner, w, d) > 0)
            cp.points = points;
        if (p->kind == 1 && cv.sectionShape == barshape::trapezoid) longest = std::max(longest, points);
    }
    if (longest > 0) {
        pp.top = allocPoints(longest);
        if (!pp.top) {
            setCategoryBarsError(chart);
            return false;
        }
        pp.topPoints = longest;
    }
    return true;
}

// The segment of a pyramid between value a and b is cut by the axis range:
// how much of it lies beyond the range at its start and at its end.
void cutAway(const ChartAxis* axis, double a, double b, double* atStart, double* atEnd) {
    const double lo = std::min(axis->minimum, axis->maximum);
    const double hi = std::max(axis->minimum, axis->maximum);
    *atStart = std::fabs(std::clamp(a, lo, hi) - a);
    *atEnd = std::fabs(b - std::clamp(b, lo, hi));
}

// Output into a fresh list for one stacked segment of a depth chart; the
// chart's own list comes back by restore().
struct SegmentList {
    Chart* chart;
    RecordList* saved = nullptr;
    RecordList* list = nullptr;
    bool begin() {
        list = newRecordList();
        if (!list) {
            setCategoryBarsError(chart);
            return false;
        }
        saved = chart->primitives;
        chart->primitives = list;
        return true;
    }
    // The segment's list, handed to the caller.
    RecordList* restore() {
        if (!saved) return nullptr;
        chart->primitives = saved;
        saved = nullptr;
        RecordList* out = list;
        list = nullptr;
        return out;
    }
    ~SegmentList() { freeRecordList(restore()); }
};

// Files a finished segment in its curve's slot.
void fileSegment(RowWork& work, int32_t c, SegmentList& segment, int32_t yBase, int32_t y) {
    freeRecordList(work.slots[c].list);
    work.slots[c] = BarListSlot{segment.restore(), std::max(yBase, y), std::min(yBase, y)};
}

// The columns of the pass's curves: ascending curve order over the curves
// the arrays were built for, whatever the order of drawing.
void mapColumns(Pass* p) {
    const int16_t mode = modeOfKind(p->kind);
    const int32_t n = curveLimit(p->chart);
    for (int32_t c = 0, k = 0; c < kChartSlotCount; ++c)
        p->columnOf[c] = (c >= 1 && c <= n && selectsColumn(p->chart->slots[c], mode)) ? ++k : 0;
}

// What the steps of drawBarRows share: the run's curves in drawing order,
// its work arrays, where the slots of a class begin and how deep they are,
// and the cursor of the row being drawn.
struct BarRowsPass {
    Pass* p;
    Chart* chart;
    const BarArrays& a;
    int16_t kind;
    int16_t reverse;
    int32_t n;         // the last curve
    int32_t curveStep; // the order of drawing over the curves
    int32_t c0, c1;    // the first curve and the one past the last
    RowWork work{};
    int64_t slotMax = 0;   // the deepest slot of a curve
    int32_t offset0 = 0;   // the first bar's offset from the class centre
    int32_t depthBase = 0; // the depth of the first slot
    uint16_t savedFlags = 0;
    bool segments = false; // each stacked segment into a list of its own
    double total = 0.0;    // the row's whole stack (kind 1)
    double cum = 0.0;      // the stack below the bar being drawn
    int32_t offset = 0;    // the bar's offset from the class centre
    int32_t result = noTurn;
};

// One bar of a row: its curve, axis and values, where it stands in the
// drawing and the sizes and cross-sections it is drawn with.
struct RowBar {
    int32_t i; // the row
    double xv; // its class
    int32_t c; // the curve
    ChartCurve* cv = nullptr;
    ChartAxis* yAxis = nullptr;
    int32_t v = 0; // the column of the value
    int32_t w = 0, d = 0;
    double value = 0.0;
    double t = 0.0;      // the top of the bar
    double second = 0.0; // a range bar's other end
    int32_t x = 0, y = 0, yBase = 0;
    int16_t lowerBreak = 0, upperBreak = 0;
    bool zeroHeight = false;
    bool block = false;
    bool solid = false;
    int32_t bottomW = 0, topW = 0, bottomD = 0, topD = 0;
    std::span<const ChartPoint> outer{}, inner{}, top{};
};

// The width of the curves' bars side by side and the deepest slot: where
// the first bar of a class stands and how deep the slots begin.
void measureBarSlots(BarRowsPass& r) {
    Pass* p = r.p;
    Chart* chart = r.chart;
    const int16_t kind = r.kind;
    const int32_t curveStep = r.curveStep;
    int64_t& slotMax = r.slotMax;
    int32_t sumW = 0;
    for (int32_t c = r.c0; c != r.c1; c += curveStep) {
        const ChartCurve& cv = chart->slots[c];
        if (isBarCurveSkipped(&cv, kind) || ((cv.options & rangeBars) && kind != 4) || (cv.options5 & curveDrawn))
            continue;
        const double percent =
            100.0 - cv.shapeValues[barfield::barWidthPercent] + cv.shapeValues[barfield::barDepthPercent];
        const double slot = percent * p->unit / 100.0;
        if (std::fabs(slot) < 2147483000.0) slotMax = std::max<int64_t>(slotMax, static_cast<int64_t>(slot));
        sumW += roundToInt(p->unit * cv.shapeValues[barfield::barWidthPercent] / 100.0);
    }
    r.offset0 = -(sumW / 2) * curveStep;
    r.depthBase = p->depth ? clampToCoord(int64_t{p->depthStart} + slotMax / 2) : p->depthStart;
}

// The stack of row i up to each curve, and the row's whole stack.
void sumStackedRow(BarRowsPass& r, int32_t i) {
    const BarArrays& a = r.a;
    const int32_t* columnOf = r.p->columnOf;
    double run = 0.0;
    for (int32_t c = 1; c <= r.n; ++c) {
        if (!columnOf[c]) continue;
        const double v = a.at(i, columnOf[c]);
        if (isCategoryBarsValid(v)) run += std::fabs(v);
        r.work.sums[c] = run;
    }
    r.total = run;
}

// The curve's axis, bar size and value in the row; false when the curve
// has no bar there (a missing value still takes its place beside the
// others).
bool readBarValue(BarRowsPass& r, RowBar& b) {
    Pass* p = r.p;
    Chart* chart = r.chart;
    const BarArrays& a = r.a;
    const int16_t kind = r.kind;
    const int32_t c = b.c;
    ChartCurve*& cv = b.cv;
    ChartAxis*& yAxis = b.yAxis;
    int32_t& v = b.v;
    cv = &chart->slots[c];
    r.work.current[c].valid = false;
    if (isBarCurveSkipped(cv, kind)) return false;
    if (((cv->options & rangeBars) && kind != 4) || (cv->options5 & curveDrawn)) return false;
    yAxis = yAxisOf(chart, cv);
    const int32_t column = p->columnOf[c];
    v = isRangeKind(kind) ? 2 * column - 1 : column;
    if (!yAxis || column < 1 || v > a.columns) return false;
    getBarWidthAndDepth(cv, p->unit, p->unit, &b.w, &b.d);
    b.value = a.at(b.i, isRangeKind(kind) ? v + 1 : v);
    if (!isCategoryBarsValid(b.value)) {
        if (kind != 1) r.offset += r.curveStep * b.w;
        return false;
    }
    return true;
}

// The bar's top and base in the drawing, clipped to the axis with the
// breaks where they were cut, and its place beside the other curves' bars;
// false when a range bar has no other end.
bool mapBar(BarRowsPass& r, RowBar& b) {
    Pass* p = r.p;
    Chart* chart = r.chart;
    const int16_t kind = r.kind;
    const int32_t curveStep = r.curveStep;
    const double cum = r.cum;
    const ChartCurve* cv = b.cv;
    ChartAxis* yAxis = b.yAxis;
    const int32_t w = b.w;
    int32_t& x = b.x;
    int32_t& y = b.y;
    int32_t& yBase = b.yBase;
    int16_t& lowerBreak = b.lowerBreak;
    int16_t& upperBreak = b.upperBreak;
    const double t = b.t = kind == 1 ? cum + b.value : b.value;
    mapPointToDrawing(chart, b.xv, t, &x, &y, p->categoryAxis, yAxis, 0);
    if (kind == 1) {
        yBase = mapAxisValue(chart, cum, yAxis);
    } else if (kind == 2) {
        const double ref = cv->shapeValues[barfield::referenceValue];
        if (isInAxisRange(yAxis, ref)) {
            yBase = mapAxisValue(chart, ref, yAxis);
        } else if (yAxis->maximum > yAxis->minimum) {
            yBase = mapAxisValue(chart, yAxis->minimum, yAxis);
            lowerBreak = 1;
        } else {
            yBase = mapAxisValue(chart, yAxis->maximum, yAxis);
            upperBreak = 1;
        }
    } else {
        b.second = r.a.at(b.i, b.v);
        if (!isCategoryBarsValid(b.second)) {
            r.offset += curveStep * w;
            return false;
        }
        yBase = mapAxisValue(chart, b.second, yAxis);
    }
    b.zeroHeight = kind == 1 && yBase == y;
    const int32_t lo = std::min(yAxis->endPoints[kClipBottom], yAxis->endPoints[kClipTop]);
    const int32_t hi = std::max(yAxis->endPoints[kClipBottom], yAxis->endPoints[kClipTop]);
    if (yBase < lo || yBase > hi) lowerBreak = 1;
    if (y < lo || y > hi) upperBreak = 1;
    yBase = std::clamp(yBase, lo, hi);
    y = std::clamp(y, lo, hi);
    if (kind == 2 || kind == 3) x += r.offset + (w / 2) * curveStep;
    if (kind == 3 && !(cv->options & blockBars)) x += roundToInt(p->unit * barfield::barShiftPercent / 100.0);
    b.block = (cv->options & blockBars) != 0;
    return true;
}

// The widths and depths of the bar at its base and top: a pyramid's
// segment narrows with the share of the stack above it, cut by the axis
// range. False when the segment lies wholly beyond the range.
bool narrowPyramidSegment(BarRowsPass& r, RowBar& b) {
    const int16_t kind = r.kind;
    const double total = r.total;
    const double cum = r.cum;
    const int32_t c = b.c;
    const ChartCurve* cv = b.cv;
    const ChartAxis* yAxis = b.yAxis;
    const double t = b.t;
    const int32_t w = b.w, d = b.d;
    b.bottomW = w;
    b.topW = 0;
    b.bottomD = d;
    b.topD = 0;
    if (kind == 1 && cv->sectionShape == barshape::trapezoid && total != 0.0) {
        const double lo2 = std::min(yAxis->minimum, yAxis->maximum);
        const double hi2 = std::max(yAxis->minimum, yAxis->maximum);
        const bool bothOut = !isInAxisRange(yAxis, cum) && !isInAxisRange(yAxis, t);
        const bool holdsLimit = (std::min(cum, t) <= lo2 && std::max(cum, t) >= lo2) ||
                                (std::min(cum, t) <= hi2 && std::max(cum, t) >= hi2);
        if (bothOut && !holdsLimit) return false;
        const int32_t* columnOf = r.p->columnOf;
        int32_t before = c - 1;
        while (before >= 1 && !(columnOf[before] && takesPart(r.chart->slots[before], 1))) --before;
        double below = before >= 1 ? r.work.sums[before] : 0.0;
        double above = r.work.sums[c];
        double cutStart = 0.0, cutEnd = 0.0;
        cutAway(yAxis, cum, t, &cutStart, &cutEnd);
        below += cutStart;
        above -= cutEnd;
        const double fB = 1.0 - below / total, fT = 1.0 - above / total;
        b.bottomW = static_cast<int32_t>(w * fB);
        b.topW = static_cast<int32_t>(w * fT);
        b.bottomD = static_cast<int32_t>(d * fB);
        b.topD = static_cast<int32_t>(d * fT);
    }
    return true;
}

// The cross-sections a block bar is drawn with: its curve's, and for a
// pyramid's segment the outlines of its base and its own top.
void takeBarProfiles(BarRowsPass& r, RowBar& b) {
    Pass* p = r.p;
    Chart* chart = r.chart;
    const int16_t kind = r.kind;
    const int32_t c = b.c;
    const ChartCurve* cv = b.cv;
    const int32_t bottomW = b.bottomW, topW = b.topW, bottomD = b.bottomD, topD = b.topD;
    const CurveProfiles& prof = p->profiles->curves[c];
    b.solid = b.block && prof.points > 0;
    if (b.solid) {
        b.outer = std::span<const ChartPoint>(prof.outer, prof.points);
        if (prof.inner) b.inner = std::span<const ChartPoint>(prof.inner, prof.points);
        if (kind == 1 && cv->sectionShape == barshape::trapezoid && p->profiles->top) {
            // The segment narrows upward; one that grows downward
            // has its wide end at its start, above its end.
            const bool down = b.value < 0;
            const std::span<ChartPoint> own(p->profiles->top, prof.points);
            const std::span<ChartPoint> curveOwn(prof.outer, prof.points);
            const std::span<ChartPoint> none;
            const bool topOk =
                buildBarSectionOutline(chart, c, own, none, down ? bottomW : topW, down ? bottomD : topD) > 0;
            buildBarSectionOutline(chart, c, curveOwn, none, down ? topW : bottomW, down ? topD : bottomD);
            b.top = topOk ? std::span<const ChartPoint>(own) : std::span<const ChartPoint>();
        }
    }
}

// The bar's body at depth z, solid or flat; the depth it reached.
int32_t emitBarBody(BarRowsPass& r, RowBar& b, int32_t z) {
    Pass* p = r.p;
    Chart* chart = r.chart;
    ChartCurve* cv = b.cv;
    ChartAxis* yAxis = b.yAxis;
    const int32_t x = b.x, y = b.y, yBase = b.yBase, bottomW = b.bottomW;
    const bool zeroHeight = b.zeroHeight;
    const bool cut = b.lowerBreak || b.upperBreak;
    int32_t reached = z;
    if (b.solid) {
        int32_t height = y - yBase;
        if (zeroHeight && p->depth) height = -1;
        if (isRectMarkerBar(*cv))
            emitRectMarker(chart, x - bottomW / 2, yBase, z, bottomW, height);
        else if (height != 0 && !(zeroHeight && cut))
            emitBarSolid(chart, yAxis, b.c, b.outer, b.inner, b.top, x, yBase, z, height);
        if (p->depth) reached = clampToCoord(int64_t{z} + r.slotMax / 2);
    } else {
        int32_t height = y - yBase;
        if (zeroHeight) height = cut ? 0 : 2;
        if (isRectMarkerBar(*cv))
            emitRectMarker(chart, x - bottomW / 2, yBase, z, bottomW, height);
        else if (height != 0)
            emitBarShape(chart, cv, p->categoryAxis, yAxis, x, yBase, z, bottomW, b.topW, height, b.lowerBreak,
                         b.upperBreak);
        b.d = 0;
    }
    return reached;
}

// The bar's value label, drawn at once in a depth chart and otherwise
// registered for the labels' pass; false when memory ran out.
bool labelBar(BarRowsPass& r, const RowBar& b, int32_t z) {
    Pass* p = r.p;
    Chart* chart = r.chart;
    const int16_t kind = r.kind;
    ChartCurve* cv = b.cv;
    ChartAxis* yAxis = b.yAxis;
    const int32_t i = b.i, c = b.c;
    const int16_t baseInRange = isInAxisRange(yAxis, cv->shapeValues[barfield::referenceValue]) ? 1 : 0;
    const double labelSecond = isRangeKind(kind) ? b.second : 0.0;
    if (p->depth) {
        emitCategoryBarLabel(chart, cv, yAxis, baseInRange, kind, b.x, b.w, b.d, b.yBase, b.y, z,
                             rowNameOfCategoryBars(chart, i), b.value, labelSecond);
    } else if (!addBarLabel(chart, p->registry, i, static_cast<int16_t>(c + 21), kind, b.x, b.yBase, z, b.w, b.d, b.y,
                            b.value, labelSecond, baseInRange, cv)) {
        return false;
    }
    return true;
}

// The bar drawn with its curve's look, its label, its top kept for the
// series lines and its segment filed; the cursor moves past it. False when
// memory ran out.
bool drawBar(BarRowsPass& r, RowBar& b) {
    Pass* p = r.p;
    Chart* chart = r.chart;
    const int16_t kind = r.kind;
    const int32_t c = b.c;
    ChartCurve* cv = b.cv;
    SegmentList segment{chart};
    if (r.segments && !segment.begin()) return false;
    setDrawFlags(chart, static_cast<uint16_t>(8 | (b.block ? 0 : 0x400)));
    setElementId(chart, static_cast<int16_t>(c + 21), 0);
    setAttributes(chart, &cv->line2, &cv->fill2);
    setDrawFlags(chart, (cv->options5 & fullDrawCommand) ? uint16_t{1} : uint16_t{0x200});
    int32_t z = p->depthStart;
    if (p->depth) z = clampToCoord(int64_t{r.depthBase} + toDrawingCoord(chart, cv->depthOffset));
    const int32_t reached = emitBarBody(r, b, z);
    p->depthReached = std::max(p->depthReached, reached);
    if (kind == 1)
        r.work.current[c] = BarTop{b.x, b.y, clampToCoord(int64_t{z} + b.d / 2),
                                   (cv->sectionShape == barshape::trapezoid ? b.topW : b.bottomW) / 2, true};
    p->drawn = true;
    cv->legendSymbolWord |= 0x10;
    if ((cv->options3 & 0x01) && !labelBar(r, b, z)) return false;
    if (r.segments) fileSegment(r.work, c, segment, b.yBase, b.y);
    if (kind == 1)
        r.cum = b.t;
    else
        r.offset += r.curveStep * b.w;
    chart->drawFlags = r.savedFlags;
    return true;
}

// The bars of row i, curve after curve; false when the run ends there,
// the record's result saying where.
bool drawRowBars(BarRowsPass& r, int32_t i, double xv) {
    Pass* p = r.p;
    r.total = 0.0;
    if (r.kind == 1) sumStackedRow(r, i);
    r.cum = 0.0;
    r.offset = r.offset0;
    for (int32_t c = r.c0; c != r.c1; c += r.curveStep) {
        RowBar b{.i = i, .xv = xv, .c = c};
        if (!readBarValue(r, b) || !mapBar(r, b)) continue;
        if (b.block && p->mayTurn &&
            hasDrawingOrderTurned(r.chart, &p->view, b.yAxis->endPoints, b.x, b.w, b.d, r.reverse)) {
            r.result = i;
            return false;
        }
        if (!narrowPyramidSegment(r, b)) {
            r.cum = b.t;
            continue;
        }
        takeBarProfiles(r, b);
        if (!drawBar(r, b)) return false;
    }
    return true;
}

// The series lines of a stacked chart from the previous row's tops to this
// row's; this row's tops become the previous.
void joinSeriesLines(BarRowsPass& r, bool firstVisited) {
    Chart* chart = r.chart;
    RowWork& work = r.work;
    if (!firstVisited && !(chart->stateFlags & axisChainsInUse)) {
        for (int32_t c = r.c0; c != r.c1; c += r.curveStep) {
            ChartCurve* cv = &chart->slots[c];
            if (!takesPart(*cv, 1) || !(cv->options5 & seriesLines) || (cv->options & blockBars)) continue;
            const BarTop& from = work.previous[c];
            const BarTop& to = work.current[c];
            if (!from.valid || !to.valid) continue;
            setElementId(chart, static_cast<int16_t>(c + 2021), 0);
            setAttributeRecord(chart, &cv->line4);
            emitLine(chart, from.x + from.halfWidth, from.y, from.z, to.x - to.halfWidth, to.y, to.z);
        }
    }
    for (int32_t c = 1; c <= r.n; ++c) work.previous[c] = work.current[c];
}

// One run over the rows with the curves' current Y axes: the row at which
// the painter's order of block bars turned (after the bars of that row that
// came before the turning bar), or the sentinel.
int32_t drawBarRows(Pass* p, int32_t first, int32_t last, int32_t step, int16_t reverse) {
    Chart* chart = p->chart;
    const int16_t kind = p->kind;
    const int32_t n = curveLimit(chart);
    const int32_t curveStep = (reverse && kind != 1) ? -1 : 1;
    BarRowsPass r{.p = p,
                  .chart = chart,
                  .a = *p->arrays,
                  .kind = kind,
                  .reverse = reverse,
                  .n = n,
                  .curveStep = curveStep,
                  .c0 = curveStep > 0 ? 1 : n,
                  .c1 = curveStep > 0 ? n + 1 : 0};
    if (!r.work.allocate(n + 2)) {
        setCategoryBarsError(chart);
        return noTurn;
    }
    measureBarSlots(r);
    const double catLo = std::min(p->categoryAxis->minimum, p->categoryAxis->maximum);
    const double catHi = std::max(p->categoryAxis->minimum, p->categoryAxis->maximum);
    r.savedFlags = static_cast<uint16_t>(chart->drawFlags);
    r.segments = kind == 1 && p->depth;
    bool firstVisited = true;
    for (int32_t i = first; step > 0 ? i <= last : i >= last; i += step) {
        const double xv = r.a.x[i];
        if (!isCategoryBarsValid(xv) || xv < catLo || xv > catHi) continue;
        if (!drawRowBars(r, i, xv)) return r.result;
        chart->drawFlags = r.savedFlags;
        if (r.segments) mergeBarListsByDepth(chart, r.work.slots, n);
        if (kind == 1) joinSeriesLines(r, firstVisited);
        firstVisited = false;
    }
    return noTurn;
}

// Bars at numeric X (kinds 1 and 2; kind 2 only curves with interval
// bars): each bar spans from the X of a row to the X of the next row with
// an X and has the value of the lower-numbered of the two.
int32_t drawBarsAtX(Pass* p, int32_t first, int32_t last, int32_t step, int16_t reverse) {
    Chart* chart = p->chart;
    const BarArrays& a = *p->arrays;
    const int16_t kind = p->kind;
    if (kind != 1 && kind != 2) return noTurn;
    const int32_t n = curveLimit(chart);
    const int32_t curveStep = (step > 0 || kind == 1) ? 1 : -1;
    const int32_t c0 = curveStep > 0 ? 1 : n;
    const int32_t c1 = curveStep > 0 ? n + 1 : 0;
    const bool segments = kind == 1 && p->depth;
    int32_t maxDepth = 0;
    if (segments)
        for (int32_t c = 1; c <= n; ++c)
            if (takesPart(chart->slots[c], 1))
                maxDepth =
                    std::max(maxDepth, toDrawingCoord(chart, chart->slots[c].shapeValues[barfield::depthExtent]));
    RowWork work;
    const double catLo = std::min(p->categoryAxis->minimum, p->categoryAxis->maximum);
    const double catHi = std::max(p->categoryAxis->minimum, p->categoryAxis->maximum);
    const uint16_t savedFlags = static_cast<uint16_t>(chart->drawFlags);
    for (int32_t i = first; step > 0 ? i <= last : i >= last; i += step) {
        if (!isCategoryBarsValid(a.x[i])) continue;
        // Row 0 as the lower bound: a walk downward reaches row 1.
        const int32_t j = findNextValidX(a.x, step, 0, a.rows, i);
        if (j == 0) break;
        if (a.x[i] < catLo || a.x[i] > catHi || a.x[j] < catLo || a.x[j] > catHi) continue;
        const int32_t row = std::min(i, j);
        const int32_t xa = mapAxisValue(chart, a.x[row], p->categoryAxis);
        const int32_t xb = mapAxisValue(chart, a.x[std::max(i, j)], p->categoryAxis);
        const int32_t x0 = std::min(xa, xb);
        const int32_t width = clampToCoord(std::llabs(int64_t{xb} - xa));
        bool stackStarted = false;
        int64_t stackNext = 0;
        for (int32_t c = c0; c != c1; c += curveStep) {
            ChartCurve* cv = &chart->slots[c];
            if (!takesPart(*cv, kind) || (kind == 2 && !(cv->options & intervalBars))) continue;
            if ((cv->options & rangeBars) || (cv->options5 & curveDrawn)) continue;
            ChartAxis* yAxis = yAxisOf(chart, cv);
            const int32_t column = p->columnOf[c];
            if (!yAxis || column < 1 || column > a.columns) continue;
            const double value = a.at(row, column);
            if (!isCategoryBarsValid(value)) continue;
            const int32_t y = mapAxisValue(chart, value, yAxis);
            int64_t yBase = 0, yTop = y;
            if (kind == 2) {
                yBase = mapAxisValue(chart, 0.0, yAxis);
            } else {
                yBase = stackStarted ? stackNext : mapAxisValue(chart, 0.0, yAxis);
                const double start = yAxis->maximum >= yAxis->minimum ? yAxis->minimum : yAxis->maximum;
                yTop = yBase + (int64_t{y} - mapAxisValue(chart, start, yAxis));
                stackStarted = true;
                stackNext = yTop;
            }
            const int32_t lo = std::min(yAxis->endPoints[kClipBottom], yAxis->endPoints[kClipTop]);
            const int32_t hi = std::max(yAxis->endPoints[kClipBottom], yAxis->endPoints[kClipTop]);
            const int16_t lowerBreak = (yBase < lo || yBase > hi) ? 1 : 0;
            const int16_t upperBreak = (yTop < lo || yTop > hi) ? 1 : 0;
            const int32_t base = static_cast<int32_t>(std::clamp<int64_t>(yBase, lo, hi));
            const int32_t top = static_cast<int32_t>(std::clamp<int64_t>(yTop, lo, hi));
            const int32_t depth = toDrawingCoord(chart, cv->shapeValues[barfield::depthExtent]);
            if ((cv->options & blockBars) && p->mayTurn &&
                hasDrawingOrderTurned(chart, &p->view, yAxis->endPoints, x0, width, depth, reverse))
                return i;
            SegmentList segment{chart};
            if (segments && !segment.begin()) return noTurn;
            setDrawFlags(chart, static_cast<uint16_t>(8 | ((cv->options & blockBars) ? 0 : 0x400)));
            setElementId(chart, static_cast<int16_t>(c + 21), 0);
            setAttributes(chart, &cv->line2, &cv->fill2);
            setDrawFlags(chart, (cv->options5 & fullDrawCommand) ? uint16_t{1} : uint16_t{0x200});
            int32_t z = p->depthStart;
            const int32_t height = top - base;
            if (p->depth) {
                z = clampToCoord(int64_t{z} + (int64_t{depth} + maxDepth) / 2 + toDrawingCoord(chart, cv->depthOffset));
                if (isRectMarkerBar(*cv))
                    emitRectMarker(chart, x0, base, z - depth / 2, width, height);
                else
                    emitBarBlock(chart, cv, p->categoryAxis, yAxis, x0, base, z, width, depth, height);
            } else if (isRectMarkerBar(*cv)) {
                emitRectMarker(chart, x0, base, z, width, height);
            } else {
                emitBarShape(chart, cv, p->categoryAxis, yAxis, clampToCoord(int64_t{x0} + width / 2), base, z, width,
                             width, height, lowerBreak, upperBreak);
            }
            p->depthReached = std::max(p->depthReached, z);
            p->drawn = true;
            cv->legendSymbolWord |= 0x10 | 0x10000;
            if (cv->options3 & 0x01)
                emitIntervalBarLabel(chart, cv, yAxis, clampToCoord(int64_t{x0} + width / 2), width, base, top, z,
                                     rowNameOfCategoryBars(chart, row), value);
            if (segments) fileSegment(work, c, segment, base, top);
            chart->drawFlags = savedFlags;
        }
        if (segments) mergeBarListsByDepth(chart, work.slots, n);
    }
    return noTurn;
}

int32_t drawRows(Pass* p, int32_t first, int32_t last, int32_t step, int16_t reverse) {
    if (p->chart->layoutFlags & baroption::rowCategories) return drawBarRows(p, first, last, step, reverse);
    return drawBarsAtX(p, first, last, step, reverse);
}

// The rows once per segment of the curves' linked value axes; in each, a
// run from the first row and, when the painter's order of block bars turned,
// a run from the far end back to the row where it turned. The labels
// collected over all segments are placed once per bar.
int16_t drawBarsOnAxisChain(Pass* p, int32_t first, int32_t last, int32_t step, int16_t reverse) {
    Chart* chart = p->chart;
    const int32_t n = curveLimit(chart);
    LabelRegistry registry{};
    if (!newLabelRegistry(chart, &registry)) return 0;
    p->registry = &registry;
    int16_t saved[kChartSlotCount] = {};
    for (int32_t c = 1; c <= n; ++c) saved[c] = chart->slots[c].yAxis;
    const uint32_t errorBefore = chart->stateFlags & chartstate::error;
    auto failed = [&] { return !errorBefore && (chart->stateFlags & chartstate::error); };
    for (int segment = 0; segment < kChainLimit; ++segment) {
        p->mayTurn = true;
        const int32_t turnedAt = drawRows(p, first, last, step, reverse);
        // The run back from the far end draws every row down to the turn:
        // a view whose order flips more than once (an eye within the plot,
        // points beyond the projection's reach) loses no bar.
        p->mayTurn = false;
        if (turnedAt != noTurn && !failed()) drawRows(p, last, turnedAt, -step, reverse ? int16_t{0} : int16_t{1});
        if (failed()) break;
        bool allLinked = true;
        bool any = false;
        for (int32_t c = 1; c <= n && allLinked; ++c) {
            const ChartCurve& cv = chart->slots[c];
            if (!takesPart(cv, p->kind)) continue;
            const ChartAxis* axis = yAxisOf(chart, &cv);
            any = true;
            allLinked = axis && axis->chainPrevious >= 1 && axis->chainPrevious <= kChartAxisCount;
        }
        if (!any || !allLinked) break;
        for (int32_t c = 1; c <= n; ++c) {
            ChartCurve& cv = chart->slots[c];
            if (takesPart(cv, p->kind)) cv.yAxis = yAxisOf(chart, &cv)->chainPrevious;
        }
    }
    if (!p->depth) placeCategoryBarLabels(chart, &registry, p->categoryAxis->endPoints, rowNameOfCategoryBars);
    freeLabelRegistry(&registry);
    p->registry = nullptr;
    for (int32_t c = 1; c <= n; ++c) chart->slots[c].yAxis = saved[c];
    return failed() ? 0 : 1;
}

// The drawn curve's columns into the result table: its X column, the
// start column of a range curve and its Y column, each at the next result
// column.
int16_t writeCurveColumns(Chart* chart, const ChartAxis* categoryAxis, int32_t c, int16_t kind) {
    ChartCurve& cv = chart->slots[c];
    const ChartDataStore& s = chart->dataStore;
    auto write = [&](int32_t column, const char* header, const ChartAxis* axis) {
        if (column < 1 || column > s.columns) return true;
        const double type = s.cells ? s.cells[0][column] : 0.0;
        const int16_t role = std::isfinite(type) && type >= 0 && type < 100 ? static_cast<int16_t>(type) : 0;
        if (!writeColumnCells(chart, column, role, chart->resultColumn, header, axis, 0, 0)) return false;
        ++chart->resultColumn;
        return true;
    };
    auto nameOf = [&](int32_t column) -> const char* {
        return s.columnNames && column >= 1 && column <= s.columns ? s.columnNames[column] : nullptr;
    };
    const ChartAxis* yAxis = yAxisOf(chart, &cv);
    if (cv.xColumn > 0 && !write(cv.xColumn, nameOf(cv.xColumn), categoryAxis)) return 0;
    if (isRangeKind(kind) && !write(rangeStartColumn(chart, cv), cv.legendText, yAxis)) return 0;
    return write(cv.yColumn, nameOf(cv.yColumn), yAxis) ? 1 : 0;
}

bool writesResultTable(const Chart* chart) { return (chart->stateFlags & chartstate::resultsToTable) != 0; }

} // namespace

int16_t buildBarArrays(Chart* chart, int16_t mode, BarArrays* arrays) {
    const int32_t rows = chart->dataStore.cells ? chart->dataStore.rows : 0;
    const int32_t n = std::min<int32_t>(chart->curveCount, kChartSlotCount - 1);
    auto selected = [mode](const ChartCurve& c) { return selectsColumn(c, mode); };
    int32_t columns = 0;
    int32_t xColumn = 0;
    for (int32_t c = 1; c <= n; ++c) {
        if (!selected(chart->slots[c])) continue;
        if (columns == 0) xColumn = chart->slots[c].xColumn;
        columns += mode == 3 ? 2 : 1;
    }
    freeMem(arrays->x);
    freeMem(arrays->cells);
    arrays->x = arrays->cells = nullptr;
    arrays->rows = rows;
    arrays->columns = columns;
    const int64_t cellCount = static_cast<int64_t>(rows + 1) * std::max(columns, 1);
    if (cellCount * static_cast<int64_t>(sizeof(double)) > 0x7FFFFFF0) {
        setCategoryBarsError(chart);
        return 0;
    }
    arrays->x = static_cast<double*>(allocMem(static_cast<int32_t>(sizeof(double)) * (rows + 1)));
    arrays->cells = static_cast<double*>(allocMem(static_cast<int32_t>(sizeof(double) * cellCount)));
    if (!arrays->x || !arrays->cells) {
        freeMem(arrays->x);
        freeMem(arrays->cells);
        arrays->x = arrays->cells = nullptr;
        arrays->rows = arrays->columns = 0;
        setCategoryBarsError(chart);
        return 0;
    }
    const bool rowCategories = (chart->layoutFlags & baroption::rowCategories) || xColumn < 1;
    arrays->x[0] = rows;
    for (int32_t r = 1; r <= rows; ++r) arrays->x[r] = rowCategories ? r : cellOf(chart, r, xColumn);
    int32_t k = 0;
    for (int32_t c = 1; c <= n; ++c) {
        const ChartCurve& cv = chart->slots[c];
        if (!selected(cv)) continue;
        // A range curve: its start column, then its Y column.
        const int32_t taken[2] = {rangeStartColumn(chart, cv), cv.yColumn};
        for (const int32_t col : std::span(taken).last(mode == 3 ? 2 : 1)) {
            double* out = arrays->column(++k);
            out[0] = rows;
            for (int32_t r = 1; r <= rows; ++r) out[r] = cellOf(chart, r, col);
        }
    }
    return 1;
}

int16_t isBarCurveSkipped(const ChartCurve* curve, int16_t kind) {
    if ((curve->options & curveHidden) || !(curve->options & barCurve)) return 1;
    if (kind >= 1 && kind <= 3 && !(curve->options & kindBit(kind))) return 1;
    return 0;
}

void getBarWidthAndDepth(const ChartCurve* curve, int32_t a, int32_t b, int32_t* width, int32_t* depth) {
    auto part = [](double percent, int32_t of) {
        const double v = percent / 100.0 * of;
        if (!(std::fabs(v) < 2147483000.0)) return 0;
        return static_cast<int32_t>(v);
    };
    *width = std::max(part(curve->shapeValues[barfield::barWidthPercent], a), 0);
    *depth = std::max(part(curve->shapeValues[barfield::barDepthPercent], b), 0);
}

int32_t findNextValidX(const double* x, int32_t step, int32_t first, int32_t last, int32_t row) {
    for (int32_t r = row + step; step > 0 ? r <= last : r >= first + 1; r += step)
        if (isCategoryBarsValid(x[r])) return r;
    return 0;
}

int16_t drawCategoryBars(Chart* chart, ChartAxis* categoryAxis, const BarArrays& arrays, int32_t* depth, int16_t kind) {
    setPrimitiveLevel(chart, 255);
    const int32_t n = curveLimit(chart);
    int32_t taking = 0;
    bool blocks = false;
    for (int32_t c = 1; c <= n; ++c) {
        ChartCurve& cv = chart->slots[c];
        if (!takesPart(cv, kind)) continue;
        ++taking;
        blocks |= (cv.options & blockBars) != 0;
        cv.legendSymbolWord = 0;
    }
    if (taking == 0 || arrays.rows < 1 || !arrays.x || !arrays.cells) return 1;
    const double span = std::fabs(categoryAxis->maximum - categoryAxis->minimum);
    if (!(span > 0.0)) return 1;
    const bool rowCategories = (chart->layoutFlags & baroption::rowCategories) != 0;
    if (chart->version <= 75 && kind == 1 && rowCategories) {
        for (int32_t c = 1, k = 0; c <= n; ++c) {
            ChartCurve& cv = chart->slots[c];
            if (!selectsColumn(cv, 1)) continue;
            ++k;
            ChartAxis* yAxis = yAxisOf(chart, &cv);
            if (takesPart(cv, 1) && yAxis && isInAxisRange(yAxis, cv.shapeValues[barfield::referenceValue]))
                convertLegacyBarLabelFlags(yAxis, categoryAxis, arrays.x, arrays.rows, arrays.column(k), &cv.options3);
        }
    }
    int32_t unit = toDrawingCoord(chart, categoryAxis->length / span);
    if (kind == 2 || kind == 3) unit /= taking;
    PassProfiles profiles;
    Pass pass{};
    pass.chart = chart;
    pass.categoryAxis = categoryAxis;
    pass.arrays = &arrays;
    pass.kind = kind;
    pass.unit = unit;
    pass.depthStart = pass.depthReached = *depth;
    pass.depth = isDepthChart(chart);
    pass.profiles = &profiles;
    mapColumns(&pass);
    // Block bars get their solids in every chart; outside a depth chart
    // they stand at the depth cursor.
    if (rowCategories && !buildPassProfiles(&pass)) return 0;
    int32_t first = 1, last = arrays.rows, step = 1;
    if (categoryAxis->maximum < categoryAxis->minimum) std::swap(first, last), step = -1;
    int16_t reverse = 0;
    if (pass.depth || blocks) setupViewProjection(chart, &pass.view);
    if (pass.depth && isTurned(chart)) {
        step = -step;
        reverse = 1;
        std::swap(first, last);
    }
    const int16_t ok = drawBarsOnAxisChain(&pass, first, last, step, reverse);
    *depth = std::max(*depth, pass.depthReached);
    if (!ok) return 0;
    for (int32_t c = 1; c <= n; ++c) {
        ChartCurve& cv = chart->slots[c];
        if (!takesPart(cv, kind) || (cv.options5 & curveDrawn)) continue;
        if (writesResultTable(chart) && (cv.options5 & curveToTable) && !(cv.options5 & curveInTable) &&
            !writeCurveColumns(chart, categoryAxis, c, kind)) {
            setCategoryBarsError(chart);
            return 0;
        }
        cv.options5 |= curveDrawn;
        if (cv.legendSymbolWord == 0) continue;
        cv.legendSymbolWord |= 0x800 | 0x10000;
        if (kind == 2 || (kind != 1 && (cv.options & intervalBars))) cv.legendSymbolWord |= 0x1000000;
        cv.legendSymbolWord |= 0x4600000;
        const int32_t nameColumn = isRangeKind(kind) ? rangeStartColumn(chart, cv) : cv.yColumn;
        if (!buildCurveLegendText(chart, 1, c, nameColumn, 0, nullptr) ||
            !emitLegendEntry(chart, c, cv.legendSymbolWord, nullptr))
            return 0;
        registerCurveElement(chart, c,
                             static_cast<int32_t>(convertCurveFlags(cv.legendSymbolWord, getMarkerBars(&cv))));
        if (kind == 1 && (cv.options5 & seriesLines) && !(cv.options & blockBars))
            registerElement(chart, static_cast<int16_t>(c + 2021), 0, 3, 0x8080, 20000);
    }
    if (chart->stateFlags & chartstate::error) return 0;
    return 1;
}

int16_t drawBarPasses(Chart* chart, int32_t* depth) {
    const int32_t n = curveLimit(chart);
    bool sideBySide = false, range = false, rangeOnly = false;
    for (int32_t c = 1; c <= n; ++c) {
        const uint32_t o = chart->slots[c].options;
        if (!(o & barCurve)) continue;
        sideBySide |= (o & (sideBySideBars | intervalBars)) != 0;
        range |= (o & (rangeBarsSideBySide | rangeBars)) != 0;
        rangeOnly |= (o & rangeBars) != 0;
    }
    int16_t mode = 0, kind = 0;
    if (sideBySide)
        mode = 2, kind = 2;
    else if (range)
        mode = 3, kind = rangeOnly ? int16_t{4} : int16_t{3};
    else
        return 1;
    BarArrays arrays;
    if (!buildBarArrays(chart, mode, &arrays)) return 0;
    if (writesResultTable(chart)) {
        if (!writeColumnCells(chart, 0, 0, chart->resultColumn, nullptr, nullptr, 0, 0)) {
            setCategoryBarsError(chart);
            return 0;
        }
        ++chart->resultColumn;
    }
    if (!drawCategoryBars(chart, &chart->axes[0], arrays, depth, kind)) {
        setCategoryBarsError(chart);
        return 0;
    }
    return 1;
}
