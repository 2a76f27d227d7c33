/*
 * Draws the bars of one curve over its X values, with labels, error bars and result table columns.
 * drawCurveBars loads the rows and works out the sideways shift, drawCurveBarRun settles sizes,
 * cross-section and direction, and drawCurveBarRows or drawIntervalBars emits the bars. When the
 * drawing order of block bars turns partway, the index goes back to drawCurveBarRun, which
 * finishes the run from the other end. Progress is shared through CurveBarRun, the curve's
 * legendSymbolWord and curveDrawn bit, and the chart's error bit. Point arrays count from 1.
 */
#include "chart/render/xybars.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/layout/axischain.h"
#include "chart/layout/barsection.h"
#include "chart/layout/barshapes.h"
#include "chart/layout/curvecommands.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/curvedata.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/resultcells.h"
#include "chart/layout/valuelabel.h"
#include "chart/layout/valuemapping.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/model/rowsort.h"
#include "chart/render/barlabels.h"
#include "chart/render/barsolid.h"
#include "chart/render/categorybars.h"
#include "chart/render/errorbars.h"
#include "chart/render/labelregistry.h"
#include "chart/render/pointlabels.h"
#include "chart/render/roworderkeeper.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numfunc.h"

using namespace baroption;

namespace {

constexpr uint32_t kRectBarOption = 0x100;           // ChartCurve::options
constexpr uint32_t kYErrorBars = 0xC00;              // ChartCurve::options: 0x400 or 0x800
constexpr uint32_t kXyBarsCurveToTable = 0x1000000;  // ChartCurve::options5
constexpr uint32_t kXyBarsCurveInTable = 0x40000000; // ChartCurve::options5
constexpr uint32_t kErrorColumns = 0x80;             // Chart::layoutFlags
constexpr uint32_t kLeftSymmetric = 0x100;           // Chart::layoutFlags: symmetric Y errors, left axes
constexpr uint32_t kRightSymmetric = 0x800;          // ... right axes
constexpr uint32_t kLeftXSymmetric = 0x4000;         // symmetric X errors, left axes
constexpr uint32_t kRightXSymmetric = 0x20000;       // ... right axes
constexpr uint32_t kXyBarsDepthChart = 0x01;         // Chart::kindFlags
constexpr uint32_t kNoLegendEntries = 0x400;         // Chart::kindFlags (byte 1, 0x04)
constexpr int16_t kErrorBarRegistryCode = 3;
constexpr int32_t kErrorBarRegistryFlags = 0x20088;
constexpr int16_t kErrorBarParent = 20000;
// Compared with the axis's placement, not with its number in chart->axes.
constexpr int32_t kRightYAxis = 5;

// Values from kMissingValue up count as missing. Minus infinity passes, so code that scales with a
// value also tests isfinite.
bool isXyBarsValid(double v) { return v < kMissingValue && !std::isnan(v); }

void setXyBarsError(Chart* chart) { chart->stateFlags |= chartstate::error; }

// before is the error bit on entry. If it was already set the answer is false, so a function
// reports only failures from its own work.
bool hasNewError(const Chart* chart, uint32_t before) { return !before && (chart->stateFlags & chartstate::error); }

// Numbers count from 1. Any other number gives null, which each caller here tests for.
ChartAxis* axisByNumber(Chart* chart, int32_t number) {
    if (number < 1 || number > kChartAxisCount) return nullptr;
    return &chart->axes[number - 1];
}

bool isInXRange(const ChartAxis* axis, double v) {
    return isXyBarsValid(v) && isInRange(v, axis->minimum, axis->maximum);
}

// The drawing units of one X unit along the axis; 0 when the axis has no
// extent (equal limits, limits that are not numbers).
int32_t unitOfAxis(Chart* chart, const ChartAxis* axis) {
    // The absolute span gives a reversed axis the same unit. A length of 12 over limits 0 to 6
    // makes 2 per X unit, then converted to drawing units.
    const double span = std::fabs(axis->maximum - axis->minimum);
    if (!(span > 0.0) || !std::isfinite(span)) return 0;
    const double unit = axis->length / span;
    if (!std::isfinite(unit)) return 0;
    return toDrawingCoord(chart, unit);
}

// Hidden curves take no share of the width, so the visible ones close up.
bool isSideBySideCurve(const ChartCurve& c) {
    return !(c.options & curveHidden) && (c.options & barCurve) && (c.options & sideBySideBars);
}

int32_t countSideBySideCurves(const Chart* chart) {
    // Curves are counted from slot 1, and a curve count beyond the last slot is cut down to it.
    const int32_t n = std::min<int32_t>(chart->curveCount, kChartSlotCount - 1);
    int32_t count = 0;
    for (int32_t c = 1; c <= n; ++c)
        if (isSideBySideCurve(chart->slots[c])) ++count;
    return count;
}

// Gives empty text instead of null, so the label functions always get a string.
const char* rowNameOfXyBars(const Chart* chart, int32_t row) {
    const ChartDataStore& s = chart->dataStore;
    if (!s.rowNames || row < 0 || row > s.rows || !s.rowNames[row]) return "";
    return s.rowNames[row];
}

// Row 0 holds the column types, so it is refused like any index outside the table.
double cellOfXyBars(const Chart* chart, int32_t row, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    if (column < 1 || column > s.columns || row < 1 || row > s.rows || !s.cells) return kMissingValue;
    return s.cells[row][column];
}

// Both ends of a bar kept inside the value axis's plot box; a cut end gets
// its break flag. False when both ends were cut to one place (nothing left).
bool limitBarEnds(const ChartAxis* yAxis, int32_t* yBase, int32_t* y, int16_t* lowerBreak, int16_t* upperBreak) {
    // The smaller and larger end are picked because a reversed axis can have its bottom above its
    // top. The flags are taken before the clamp, which would hide the cut.
    const int32_t lo = std::min(yAxis->endPoints[kClipBottom], yAxis->endPoints[kClipTop]);
    const int32_t hi = std::max(yAxis->endPoints[kClipBottom], yAxis->endPoints[kClipTop]);
    *lowerBreak = (*yBase < lo || *yBase > hi) ? 1 : 0;
    *upperBreak = (*y < lo || *y > hi) ? 1 : 0;
    *yBase = std::clamp(*yBase, lo, hi);
    *y = std::clamp(*y, lo, hi);
    // In a box from 0 to 1000, a bar from -200 to 1400 becomes 0 to 1000 with both flags and
    // stays; one from 1200 to 1500 shrinks to 1000 and is dropped. A bar of no height inside the
    // box stays.
    return !(*lowerBreak && *upperBreak && *yBase == *y);
}

// The depth slot of one bar along z: the gap beside the bar plus its depth
// share, both percentages of the unit.
int32_t depthSlotOf(const ChartCurve* curve, int32_t unit) {
    // A width of 80 and a depth of 50 percent give 100 - 80 + 50 = 70 percent, so a unit of 1000
    // makes a slot of 700.
    const double percent =
        100.0 - curve->shapeValues[barfield::barWidthPercent] + curve->shapeValues[barfield::barDepthPercent];
    const double slot = percent * unit / 100.0;
    if (!std::isfinite(slot)) return 0;
    // Clamped before the cast, since converting a double outside the int32_t range is undefined.
    return static_cast<int32_t>(std::clamp(slot, -2147483600.0, 2147483600.0));
}

// The start of a bar's value: the curve's reference value.
int32_t barBaseOf(const Chart* chart, const ChartCurve* curve, const ChartAxis* yAxis) {
    return mapAxisValue(chart, curve->shapeValues[barfield::referenceValue], yAxis);
}

// A 1-based array owned for the length of one computation.
template <typename T>
struct PlotArray {
    // Owned, and released with freeMem. Copying is deleted so that the block is freed only once.
    T* data = nullptr;
    PlotArray() = default;
    PlotArray(const PlotArray&) = delete;
    PlotArray& operator=(const PlotArray&) = delete;
    ~PlotArray() { freeMem(data); }
    void** slot() { return reinterpret_cast<void**>(&data); }
};

// The profile arrays of a run of 3-D bars.
struct Profiles {
    // Both arrays are owned here, while CurveBarRun only holds spans over them, so this object
    // must stay until the run is drawn.
    ChartPoint* outer = nullptr;
    ChartPoint* inner = nullptr;
    int32_t points = 0;
    ~Profiles() {
        freeMem(outer);
        freeMem(inner);
    }
};

// Allocates and fills the cross-section of the curve's bars for a box of
// width x depth. False when memory ran out.
bool buildProfiles(Chart* chart, const ChartCurve* curve, int32_t curveNumber, int32_t width, int32_t depth,
                   Profiles* p) {
    // One point more than corners: 4 corners give 5 points. The limit of 1000 also bounds the
    // allocation.
    const int32_t facets = std::clamp<int32_t>(curve->cornerCount, 0, 1000);
    p->points = facets + 1;
    const int32_t bytes = static_cast<int32_t>(sizeof(ChartPoint)) * p->points;
    p->outer = static_cast<ChartPoint*>(allocMem(bytes));
    if (curve->sectionShape == barsolid::hollowPrism) p->inner = static_cast<ChartPoint*>(allocMem(bytes));
    // One of the two arrays may already be allocated here; the Profiles destructor frees it.
    if (!p->outer || (curve->sectionShape == barsolid::hollowPrism && !p->inner)) return false;
    std::fill(p->outer, p->outer + p->points, ChartPoint{});
    if (p->inner) std::fill(p->inner, p->inner + p->points, ChartPoint{});
    const std::span<ChartPoint> inner = p->inner ? std::span<ChartPoint>(p->inner, p->points) : std::span<ChartPoint>();
    // A refused outline is not a failure. With no points the outline span is empty, no solid is
    // emitted, and the curve carries on.
    if (!buildBarSectionOutline(chart, curveNumber, std::span<ChartPoint>(p->outer, p->points), inner, width, depth))
        p->points = 0; // a count the shape cannot take: no solid
    return true;
}

const char* columnNameOfXyBars(const Chart* chart, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    return s.columnNames && column >= 0 && column <= s.columns ? s.columnNames[column] : nullptr;
}

// Writes the curve's X column (when it has one) and Y column into the
// chart's result table. 1, or 0 when a cell could not be written.
int16_t writeXyBarsCurveColumns(Chart* chart, const ChartCurve* curve, const ChartAxis* xAxis, const ChartAxis* yAxis) {
    const ChartDataStore& s = chart->dataStore;
    // The type from row 0, or 0 when there is none; the finite test keeps NaN and infinity from
    // the cast.
    auto typeOf = [&s](int32_t column) {
        if (!s.cells || column < 1 || column > s.columns || !std::isfinite(s.cells[0][column])) return int16_t{0};
        return static_cast<int16_t>(s.cells[0][column]);
    };
    if (curve->xColumn > 0) {
        if (!writeColumnCells(chart, curve->xColumn, typeOf(curve->xColumn), chart->resultColumn,
                              columnNameOfXyBars(chart, curve->xColumn), xAxis, 0, 0))
            return 0;
        // Moves on only after a successful write, so the Y column lands next to X, or in its place
        // when the curve has no X column.
        ++chart->resultColumn;
    }
    if (curve->yColumn > 0) {
        const char* header = curve->legendText ? curve->legendText : columnNameOfXyBars(chart, curve->yColumn);
        if (!writeColumnCells(chart, curve->yColumn, typeOf(curve->yColumn), chart->resultColumn, header, yAxis, 0, 0))
            return 0;
        ++chart->resultColumn;
    }
    return 1;
}

// drawBarErrorBars uses the same test, so error columns are written under the same conditions as
// the curve's own columns.
bool writesToTable(const Chart* chart, const ChartCurve* curve) {
    return (chart->stateFlags & chartstate::resultsToTable) && (curve->options5 & kXyBarsCurveToTable) &&
           !(curve->options5 & kXyBarsCurveInTable) && !(curve->options & curveHidden);
}

// The row's value of a column over a size reference: 1.0 without the
// column, for a missing value or a reference that scales nothing.
double scaleFactor(const Chart* chart, int32_t column, int32_t row, double reference) {
    // 30 over a reference of 20 gives 1.5. Falling back to 1.0 keeps a bar without a usable size
    // at its normal size.
    if (column < 1) return 1.0;
    const double v = cellOfXyBars(chart, row, column);
    if (!isXyBarsValid(v) || !std::isfinite(reference) || reference == 0.0) return 1.0;
    const double f = v / reference;
    return std::isfinite(f) ? f : 1.0;
}

int32_t scaleCoord(double v, double f) {
    const double s = std::clamp(v * f, static_cast<double>(kMinDrawingCoord), static_cast<double>(kMaxDrawingCoord));
    return roundToInt(s);
}

} // namespace

// 0 skips no points: emitBarErrorBars adds 1 and steps by the result.
int32_t getErrorPointStep(const ChartCurve*) { return 0; }

// Scales the run's shared cross-section into new arrays for this one bar, x by the row's value in
// devXColumn and y by the one in zColumn, and emits the solid from them. The result is 1 on every
// path; running out of memory shows only in the chart's error bit.
int16_t emitScaledBarShape(Chart* chart, const ChartCurve* curve, const ChartAxis* yAxis, int32_t curveNumber,
                           const CurveBarRun* run, int32_t point, int32_t x, int32_t yBase, int32_t z, int32_t height,
                           int32_t depth, int32_t* depthReached) {
    const int32_t row = run->rows ? run->rows[point] : point;
    const double fx = scaleFactor(chart, curve->devXColumn, row, run->sizeReferenceX);
    const double fz = scaleFactor(chart, curve->zColumn, row, run->sizeReferenceZ);
    *depthReached = static_cast<int32_t>(std::clamp(depth * fz, -2147483600.0, 2147483600.0));
    const size_t n = run->outer.size();
    if (n == 0) return 1;
    ChartPoint* outer = static_cast<ChartPoint*>(allocMem(static_cast<int32_t>(sizeof(ChartPoint) * n)));
    ChartPoint* inner =
        run->inner.empty() ? nullptr : static_cast<ChartPoint*>(allocMem(static_cast<int32_t>(sizeof(ChartPoint) * n)));
    if (!outer || (!run->inner.empty() && !inner)) {
        freeMem(outer);
        freeMem(inner);
        setXyBarsError(chart);
        return 1;
    }
    for (size_t k = 0; k < n; ++k) {
        // Copied whole first, so other fields of the point keep their values. The run's outline
        // itself must stay unchanged, because the next bar scales from it again.
        outer[k] = run->outer[k];
        outer[k].x = scaleCoord(run->outer[k].x, fx);
        outer[k].y = scaleCoord(run->outer[k].y, fz);
        if (inner) {
            inner[k] = run->inner[k];
            inner[k].x = scaleCoord(run->inner[k].x, fx);
            inner[k].y = scaleCoord(run->inner[k].y, fz);
        }
    }
    emitBarSolid(chart, yAxis, curveNumber, std::span<const ChartPoint>(outer, n),
                 inner ? std::span<const ChartPoint>(inner, n) : std::span<const ChartPoint>(), {}, x, yBase, z,
                 height);
    freeMem(outer);
    freeMem(inner);
    return 1;
}

// Draws the points from first to last and returns noTurn, or the index where the drawing order
// turned; the bar at that index is not drawn yet. The chart's draw flags are put back on every way
// out.
int32_t drawCurveBarRows(Chart* chart, ChartCurve* curve, int32_t curveNumber, CurveBarRun* run) {
    const uint16_t savedFlags = chart->drawFlags;
    const bool blocks = (curve->options & blockBars) != 0;
    if (!blocks) setDrawFlags(chart, 0x400);
    // Interval bars get their width from neighbouring points and have their own loop. It changes
    // the draw flags and relies on the restore here.
    if (curve->options & intervalBars) {
        const int32_t r = drawIntervalBars(chart, curve, curveNumber, run);
        chart->drawFlags = savedFlags;
        return r;
    }
    ChartAxis* yAxis = axisByNumber(chart, curve->yAxis);
    ChartAxis* xAxis = run->xAxis;
    if (!yAxis || !xAxis) {
        chart->drawFlags = savedFlags;
        return noTurn;
    }
    setAttributes(chart, &curve->line2, &curve->fill2);
    setPrimitiveLevel(chart, 255);
    setDrawFlags(chart, (curve->options5 & fullDrawCommand) ? uint16_t{9} : uint16_t{520});
    // The same calculation from the same unit as in drawCurveBarRun, so these sizes match the
    // cross-section built there.
    const int32_t slot = depthSlotOf(curve, run->unit);
    int32_t w = 0, d = 0;
    getBarWidthAndDepth(curve, run->unit, slot, &w, &d);
    const bool markers = (curve->options & kRectBarOption) && getMarkerBars(curve);
    const int16_t baseInRange =
        isInRange(curve->shapeValues[barfield::referenceValue], yAxis->minimum, yAxis->maximum) ? 1 : 0;
    int32_t reached = run->depth;
    int32_t result = noTurn;
    // step can be negative with first above last, so the end test depends on its sign.
    for (int32_t i = run->first; run->step > 0 ? i <= run->last : i >= run->last; i += run->step) {
        const double xv = run->x[i];
        const double yv = run->y[i];
        if (!isInXRange(xAxis, xv) || !isXyBarsValid(yv)) continue;
        int32_t x = 0, y = 0;
        if (!mapPointToDrawing(chart, xv, yv, &x, &y, xAxis, yAxis, 0)) continue;
        // offset is the negated shift, so step 1 adds the shift and step -1, as on a reversed X
        // axis, takes it off: an offset of -200 moves x by +200 or by -200.
        x -= run->step * run->offset;
        // Worked out anew for each bar, because limitBarEnds changes it when the reference value
        // lies outside the plot box.
        int32_t yBase = barBaseOf(chart, curve, yAxis);
        int16_t lowerBreak = 0, upperBreak = 0;
        if (!limitBarEnds(yAxis, &yBase, &y, &lowerBreak, &upperBreak)) continue;
        const int32_t height = y - yBase;
        int32_t z = run->depth;
        if (blocks) {
            // Tested before anything of bar i is emitted, so the second pass can include i without
            // drawing it twice.
            if (hasDrawingOrderTurned(chart, &run->view, yAxis->endPoints, x, w, d, run->reverse)) {
                result = i;
                break;
            }
            // The middle of the depth slot. run->depth does not change inside the loop, so all
            // bars of the curve stand at one depth.
            z = run->depth + slot / 2;
            if (markers) {
                emitRectMarker(chart, x - w / 2, yBase, z, w, height);
            } else if (curve->devXColumn > 0 || curve->zColumn > 0) {
                // A size column gives each bar its own outline; otherwise all bars share the
                // run's.
                int32_t scaledDepth = 0;
                emitScaledBarShape(chart, curve, yAxis, curveNumber, run, i, x, yBase, z, height, d, &scaledDepth);
            } else if (!run->outer.empty()) {
                emitBarSolid(chart, yAxis, curveNumber, run->outer, run->inner, {}, x, yBase, z, height);
            }
            reached = std::max(reached, z + slot / 2);
        } else {
            if (markers) {
                emitRectMarker(chart, x - w / 2, yBase, z, w, height);
            } else {
                const bool cut = lowerBreak || upperBreak;
                // Only an uncut trapezoid gets a top width of 0. One cut at the plot box is drawn
                // with the full width at the top.
                const int32_t top = (curve->sectionShape == barshape::trapezoid && !cut) ? 0 : w;
                emitBarShape(chart, curve, xAxis, yAxis, x, yBase, z, w, top, height, lowerBreak, upperBreak);
            }
            reached = std::max(reached, z);
        }
        run->drawn = 1;
        const int32_t row = run->rows ? run->rows[i] : i;
        // With a label registry the label is only recorded. Without one it is emitted at once, and
        // only then is the options3 bit tested here.
        if (LabelRegistry* labels = openPointLabels(chart)) {
            // Placed once the curve is drawn on all its axes.
            addBarLabel(chart, labels, row, static_cast<int16_t>(wrapCurveNumber(curveNumber) + 21), barkind::curveBar,
                        x, yBase, z, w, d, y, yv, 0, baseInRange, curve);
        } else if (curve->options3 & 0x01) {
            emitCurveBarLabel(chart, curve, yAxis, baseInRange, x, w, yBase, y, z, rowNameOfXyBars(chart, row), yv);
        }
        // Set only once a bar is drawn. drawCurveBarRun and drawCurveBars take a nonzero word as
        // the sign that the curve needs a legend entry.
        curve->legendSymbolWord |= 0x10 | 0x10000;
    }
    chart->drawFlags = savedFlags;
    run->depth = reached;
    return result;
}

// Draws bars that each reach from one valid X to the next, so the last point only closes the bar
// before it. X values 1, 3, 4 with Y values 5, 7, 9 give a bar of 5 from 1 to 3 and one of 7 from
// 3 to 4. The draw flags set here are restored by drawCurveBarRows.
int32_t drawIntervalBars(Chart* chart, ChartCurve* curve, int32_t curveNumber, CurveBarRun* run) {
    ChartAxis* yAxis = axisByNumber(chart, curve->yAxis);
    ChartAxis* xAxis = run->xAxis;
    if (!yAxis || !xAxis) return noTurn;
    const bool blocks = (curve->options & blockBars) != 0;
    setAttributes(chart, &curve->line2, &curve->fill2);
    setPrimitiveLevel(chart, 255);
    setDrawFlags(chart, (curve->options5 & fullDrawCommand) ? uint16_t{9} : uint16_t{520});
    if (!blocks) setDrawFlags(chart, 0x400);
    (void)curveNumber;
    const int32_t depth = toDrawingCoord(chart, curve->shapeValues[1]);
    const bool markers = (curve->options & kRectBarOption) && getMarkerBars(curve);
    // Bounds for the search for the next point in either direction. In the second pass after a
    // turn they end at the turning point.
    const int32_t lo = std::min(run->first, run->last);
    const int32_t hi = std::max(run->first, run->last);
    const int32_t left = std::min(xAxis->endPoints[kClipLeft], xAxis->endPoints[kClipRight]);
    const int32_t right = std::max(xAxis->endPoints[kClipLeft], xAxis->endPoints[kClipRight]);
    int32_t reached = run->depth;
    for (int32_t i = run->first; run->step > 0 ? i <= run->last : i >= run->last; i += run->step) {
        if (!isXyBarsValid(run->x[i])) continue;
        int32_t j = i + run->step;
        while (j >= lo && j <= hi && !isXyBarsValid(run->x[j])) j += run->step;
        if (j < lo || j > hi) break;
        // The bar takes the Y of the point with the lower index in both directions, so a backward
        // run draws the same bars.
        const int32_t valuePoint = run->step > 0 ? i : j;
        const double value = run->y[valuePoint];
        if (!isXyBarsValid(value)) continue;
        const int32_t from = run->step > 0 ? i : j;
        const int32_t to = run->step > 0 ? j : i;
        int32_t x1 = mapAxisValue(chart, run->x[from], xAxis);
        int32_t x2 = mapAxisValue(chart, run->x[to], xAxis);
        // Cut to the plot box. A bar wholly to one side of it ends with width 0 and is skipped
        // below, as is one between equal X values.
        x1 = std::clamp(x1, left, right);
        x2 = std::clamp(x2, left, right);
        const int32_t start = std::min(x1, x2);
        const int32_t width = std::abs(x2 - x1);
        if (width == 0) continue;
        int32_t y = mapAxisValue(chart, value, yAxis);
        // These bars start at 0, not at the curve's reference value.
        int32_t yBase = mapAxisValue(chart, 0.0, yAxis);
        int16_t lowerBreak = 0, upperBreak = 0;
        if (!limitBarEnds(yAxis, &yBase, &y, &lowerBreak, &upperBreak)) continue;
        const int32_t height = y - yBase;
        int32_t z = run->depth;
        if (blocks) {
            // The bar starting at i is still undrawn; the second pass runs back to point i and
            // draws it from the other side.
            if (hasDrawingOrderTurned(chart, &run->view, yAxis->endPoints, start, width, depth, run->reverse)) return i;
            z = run->depth + depth;
            if (markers)
                emitRectMarker(chart, start, yBase, z - depth / 2, width, height);
            else
                emitBarBlock(chart, curve, xAxis, yAxis, start, yBase, z, width, depth, height);
        } else if (markers) {
            emitRectMarker(chart, start, yBase, z, width, height);
        } else {
            // emitBarShape takes the middle of the bar, while the block and the marker take its
            // lower X edge.
            emitBarShape(chart, curve, xAxis, yAxis, start + width / 2, yBase, z, width, width, height, lowerBreak,
                         upperBreak);
        }
        reached = std::max(reached, z);
        run->drawn = 1;
        if (curve->options3 & 0x01) {
            const int32_t row = run->rows ? run->rows[valuePoint] : valuePoint;
            emitIntervalBarLabel(chart, curve, yAxis, start + width / 2, width, yBase, y, z,
                                 rowNameOfXyBars(chart, row), value);
        }
        curve->legendSymbolWord |= 0x10000 | 0x10;
    }
    run->depth = reached;
    return noTurn;
}

int16_t drawCurveBarRun(Chart* chart, ChartCurve* curve, int32_t curveNumber, double sizeReferenceX,
                        double sizeReferenceZ, ChartAxis* xAxis, const double* x, const double* y, const int32_t* rows,
                        int16_t sorted, int32_t offset, int32_t count, int32_t* depth, int16_t* drawn) {
    // A curve already marked as drawn counts as success, and depth and drawn keep the values the
    // caller gave them.
    if (curve->options5 & curveDrawn) return 1;
    setPrimitiveLevel(chart, 255);
    ChartAxis* yAxis = axisByNumber(chart, curve->yAxis);
    if (!yAxis || !xAxis) return 1;
    const uint32_t errorBefore = chart->stateFlags & chartstate::error;
    const bool blocks = (curve->options & blockBars) != 0;
    CurveBarRun run{};
    run.xAxis = xAxis;
    run.x = x;
    run.y = y;
    run.rows = rows;
    run.offset = offset;
    run.sizeReferenceX = sizeReferenceX;
    run.sizeReferenceZ = sizeReferenceZ;
    Profiles profiles;
    // sorted is 0 only for interval bars whose rows drawCurveBars has put in X order. Their width
    // comes from the points, so they need no unit, label angle or cross-section.
    if (sorted) {
        int32_t unit = unitOfAxis(chart, xAxis);
        const int32_t sideBySide = countSideBySideCurves(chart);
        // The same division as share in drawCurveBars, so width and sideways shift rest on one
        // unit.
        if (sideBySide > 0) unit /= sideBySide;
        run.unit = unit;
        int32_t w = 0, d = 0;
        getBarWidthAndDepth(curve, unit, unit, &w, &d);
        // The clamp brings infinite limits into range but lets NaN through; the isfinite test then
        // keeps NaN from the casts.
        const double lo = std::clamp(xAxis->minimum, -2147483600.0, 2147483600.0);
        const double hi = std::clamp(xAxis->maximum, -2147483600.0, 2147483600.0);
        if (std::isfinite(lo) && std::isfinite(hi))
            chooseLabelAngle(w, chart, yAxis, curve, static_cast<int32_t>(lo), static_cast<int32_t>(hi));
        if (blocks) {
            const int32_t slot = depthSlotOf(curve, unit);
            getBarWidthAndDepth(curve, unit, slot, &w, &d);
            if (!buildProfiles(chart, curve, curveNumber, w, d, &profiles)) {
                setXyBarsError(chart);
                return 0;
            }
            // Spans over arrays owned by profiles, valid until this function returns; the second
            // pass uses them too.
            run.outer = std::span<ChartPoint>(profiles.outer, profiles.points);
            if (profiles.inner) run.inner = std::span<ChartPoint>(profiles.inner, profiles.points);
        }
    }
    if (blocks) setupViewProjection(chart, &run.view);
    run.first = 1;
    run.last = count;
    run.step = 1;
    if (xAxis->maximum < xAxis->minimum) {
        run.first = count;
        run.last = 1;
        run.step = -1;
    }
    // A turned view reverses the walk once more. With 10 points, a reversed axis or a turned view
    // alone runs 10 to 1, and both together run 1 to 10.
    if (blocks && (chart->stateFlags & chartstate::turned)) {
        run.step = static_cast<int16_t>(-run.step);
        run.reverse = 1;
        std::swap(run.first, run.last);
    }
    if (chart->kindFlags & kXyBarsDepthChart) *depth += toDrawingCoord(chart, curve->depthOffset);
    run.depth = *depth;
    const int32_t turn = drawCurveBarRows(chart, curve, curveNumber, &run);
    int32_t reached = run.depth;
    // The second pass comes from the far end back to the turning point. With 10 points and a turn
    // at 6, the first pass draws 1 to 5 and the second 10, 9, 8, 7, 6.
    if (turn != noTurn) {
        CurveBarRun back = run;
        back.step = static_cast<int16_t>(-run.step);
        back.reverse = run.reverse ? 0 : 1;
        back.first = run.last;
        back.last = turn;
        // Taken from *depth, because the first pass may have raised run.depth and both passes must
        // place their bars at the same depth.
        back.depth = *depth;
        drawCurveBarRows(chart, curve, curveNumber, &back);
        run.drawn = static_cast<int16_t>(run.drawn | back.drawn);
        reached = std::max(reached, back.depth);
    }
    *depth = std::max(*depth, reached);
    curve->options5 |= curveDrawn;
    *drawn = run.drawn;
    if (writesToTable(chart, curve) && !writeXyBarsCurveColumns(chart, curve, xAxis, yAxis)) {
        setXyBarsError(chart);
        return 0;
    }
    // Added only to a nonzero word; otherwise a curve without a bar would ask for a legend entry
    // in drawCurveBars.
    if (curve->legendSymbolWord != 0) curve->legendSymbolWord |= 0x800;
    return hasNewError(chart, errorBefore) ? 0 : 1;
}

// The arrays count from 1. When symmetric is given, upper and lower are ignored. The result is 1
// if at least one error bar was drawn, so 0 does not by itself mean a failure.
int16_t emitBarErrorBars(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curveNumber,
                         int32_t count, const double* x, const double* y, const double* symmetric, const double* upper,
                         const double* lower, int32_t xShift, int32_t depth, int32_t pointStep, int16_t vertical) {
    ChartCurve* curve = &chart->slots[wrapCurveNumber(curveNumber)];
    if (!xAxis || !yAxis || !x || !y) return 0;
    const int32_t cap = toDrawingCoord(chart, curve->shapeValues[0]);
    setAttributeRecord(chart, &curve->line3);
    const int32_t every = std::max(pointStep, 0) + 1;
    uint32_t drawnKinds = 0;
    bool any = false;
    auto at = [](const double* a, int64_t i) { return a ? a[i] : kMissingValue; };
    // One bar of sign * error; a missing error draws nothing.
    auto bar = [&](double xv, double yv, double error, double sign, uint32_t kind) {
        // Both tests are needed, since minus infinity passes the first one.
        if (!isXyBarsValid(error) || !std::isfinite(error)) return;
        if (!drawErrorBar(chart, xAxis, yAxis, xv, yv, xShift, depth, sign * error, cap, vertical)) return;
        any = true;
        drawnKinds |= kind;
    };
    // A 64-bit index cannot overflow when the step is added near the top of the int32_t range.
    for (int64_t i = 1; i <= count; i += every) {
        const double xv = x[i];
        const double yv = y[i];
        if (!isXyBarsValid(xv) || !isXyBarsValid(yv) || !isInXRange(xAxis, xv)) continue;
        if (symmetric) {
            const double e = symmetric[i];
            if (!isXyBarsValid(e)) continue;
            // An error of 2 at y = 10 is drawn once as +2 and once as -2, under one legend bit.
            bar(xv, yv, e, 1.0, vertical ? 0x20 : 0x100);
            bar(xv, yv, e, -1.0, vertical ? 0x20 : 0x100);
            continue;
        }
        // The sides are independent: a missing upper error does not stop the lower one, and a null
        // array counts as missing throughout.
        bar(xv, yv, at(upper, i), 1.0, vertical ? 0x40 : 0);
        bar(xv, yv, at(lower, i), -1.0, vertical ? 0x80 : 0);
    }
    // Only kinds that were really drawn reach the legend word.
    curve->legendSymbolWord |= drawnKinds;
    return any ? 1 : 0;
}

// Loads the error values of points first to last, copies their columns to the result table when
// wanted, and draws them. vertical selects Y errors; X errors have no separate lower column.
int16_t drawBarErrorBars(Chart* chart, int32_t xShift, const int32_t* rows, const double* x, const double* y,
                         int32_t first, int32_t last, int32_t depth, int32_t curveNumber, int16_t vertical) {
    const int32_t slot = wrapCurveNumber(curveNumber);
    ChartCurve* curve = &chart->slots[slot];
    setPrimitiveLevel(chart, 255);
    const ChartAxis* xAxis = axisByNumber(chart, curve->xAxis);
    const ChartAxis* yAxis = axisByNumber(chart, curve->yAxis);
    if (!xAxis || !yAxis || !x || !y || first > last) return 0;
    const bool right = yAxis->placement == kRightYAxis;
    int32_t symmetricColumn = 0, upperColumn = 0, lowerColumn = 0;
    if (vertical) {
        // Without the symmetric bit or without a column, symmetricColumn stays 0 and the one-sided
        // columns are used.
        if (chart->layoutFlags & (right ? kRightSymmetric : kLeftSymmetric)) symmetricColumn = curve->devColumn;
        upperColumn = curve->devColumn;
        lowerColumn = curve->devMinusColumn;
    } else {
        if (chart->layoutFlags & (right ? kRightXSymmetric : kLeftXSymmetric)) symmetricColumn = curve->devXColumn;
        upperColumn = curve->devXColumn;
    }
    const int32_t count = last - first + 1;
    PlotArray<double> symmetric, upper, lower;
    auto load = [&](int32_t column, PlotArray<double>* out) {
        if (!allocPlotArray(chart, sizeof(double), out->slot(), count)) return false;
        // Element 0 holds the count and the values start at 1. With first = 3, k = 1 takes
        // rows[3]. Column 0 gives an array of missing values, so nothing is drawn for it.
        out->data[0] = count;
        for (int32_t k = 1; k <= count; ++k) {
            const int32_t row = rows ? rows[first + k - 1] : first + k - 1;
            out->data[k] = column > 0 ? cellOfXyBars(chart, row, column) : kMissingValue;
        }
        return true;
    };
    if ((symmetricColumn > 0 && !load(symmetricColumn, &symmetric)) || !load(upperColumn, &upper) ||
        (vertical && !load(lowerColumn, &lower))) {
        setXyBarsError(chart);
        return 0;
    }
    if (writesToTable(chart, curve)) {
        for (int32_t column : {upperColumn, lowerColumn}) {
            if (column < 1 || column > chart->dataStore.columns) continue; // no such column: nothing to copy
            if (!writeColumnCells(chart, column, 0, chart->resultColumn, columnNameOfXyBars(chart, column),
                                  vertical ? yAxis : xAxis, 0, 0)) {
                setXyBarsError(chart);
                return 0;
            }
            ++chart->resultColumn;
        }
    }
    // Error bars have their own element id, 1000 above the curve's: slot 3 uses 1024 here and 24
    // for its bars. The curve's id is set again at the end.
    setElementId(chart, static_cast<int16_t>(slot + 1021), 0);
    const bool sideBySide = (curve->options & sideBySideBars) != 0;
    // Moving x and y on by first - 1 makes their element 1 the point first, in step with the
    // arrays loaded above.
    const int16_t any =
        emitBarErrorBars(chart, xAxis, yAxis, curveNumber, count, x + first - 1, y + first - 1, symmetric.data,
                         symmetric.data ? nullptr : upper.data, symmetric.data ? nullptr : lower.data,
                         sideBySide ? xShift : 0, depth, getErrorPointStep(curve), vertical);
    if (any)
        registerElement(chart, static_cast<int16_t>(slot + 1021), 0, kErrorBarRegistryCode, kErrorBarRegistryFlags,
                        kErrorBarParent);
    setElementId(chart, static_cast<int16_t>(slot + 21), 0);
    return any;
}

// Draws one curve. The result is 1 also when there is nothing to draw. The two wanted flags start
// at 0 and can become 1 only when the legend word is nonzero.
int16_t drawCurveBars(Chart* chart, int32_t* depth, int32_t curveNumber, double sizeReferenceX, double sizeReferenceZ,
                      int16_t* legendWanted, int16_t* registerWanted) {
    *legendWanted = 0;
    *registerWanted = 0;
    if (curveNumber < 1) return 1;
    const int32_t slot = wrapCurveNumber(curveNumber);
    if (slot < 1 || slot >= kChartSlotCount) return 1;
    ChartCurve* curve = &chart->slots[slot];
    const uint32_t o = curve->options;
    const bool sideBySide = (o & sideBySideBars) && !(o & blockBars);
    if (!(o & barCurve) && !sideBySide) return 1;
    // Only the rows in the X range are loaded for the bars; the user's own
    // setting of the option comes back afterwards.
    const uint32_t userRange = curve->options5 & kRestrictToXRange;
    curve->options5 |= kRestrictToXRange;
    // Working through the destructor covers every return below. Only this one bit is put back, so
    // curveDrawn, set meanwhile in the same word, survives.
    struct RestoreRange {
        ChartCurve* curve;
        uint32_t bit;
        ~RestoreRange() { curve->options5 = (curve->options5 & ~kRestrictToXRange) | bit; }
    } restoreRange{curve, userRange};
    setPrimitiveLevel(chart, 255);
    setDrawFlags(chart, 8);
    ChartAxis* xAxis = axisByNumber(chart, curve->xAxis);
    if (!xAxis || !axisByNumber(chart, curve->yAxis)) return 1;
    const uint32_t errorBefore = chart->stateFlags & chartstate::error;
    RowOrderKeeper order;
    int16_t sorted = 1;
    // Interval bars reach to the next X, so their rows must be in X order. The order is kept
    // before the sort changes the chart's data.
    if ((o & intervalBars) && !(chart->layoutFlags & rowCategories) && curve->xColumn > 0) {
        if (!order.keep(chart)) {
            setXyBarsError(chart);
            return 0;
        }
        sortRowsByColumn(chart, curve->xColumn, 1, chart->dataStore.rows, 1);
        sorted = 0;
    }
    PlotArray<int32_t> rows;
    PlotArray<double> x, y;
    int32_t n = 0;
    // A load that gives no rows without a new error means nothing to draw and counts as success.
    if (!loadCurveRows(chart, curve, &rows.data, &x.data, &y.data, &n)) return hasNewError(chart, errorBefore) ? 0 : 1;
    if (n < 1) return 1;
    const int32_t unit = unitOfAxis(chart, xAxis);
    if (unit <= 0) return 1;
    setElementId(chart, static_cast<int16_t>(slot + 21), 0);
    int16_t drawn = 0;
    int16_t ok = 1;
    const bool errorBars = !(o & blockBars) && (chart->layoutFlags & kErrorColumns) && (o & kYErrorBars);
    if ((o & barCurve) && !(o & sideBySideBars)) {
        ok = drawCurveBarRun(chart, curve, curveNumber, sizeReferenceX, sizeReferenceZ, xAxis, x.data, y.data,
                             rows.data, sorted, 0, n, depth, &drawn);
        // Comes after the bars because drawCurveBarRun updates *depth, where the error bars are
        // placed.
        if (ok && errorBars) drawBarErrorBars(chart, 0, rows.data, x.data, y.data, 1, n, *depth, curveNumber, 1);
    } else if (sideBySide) {
        // At least 1, because a side-by-side curve without barCurve gets here uncounted and share
        // must not divide by 0.
        const int32_t count = std::max(countSideBySideCurves(chart), 1);
        const int32_t share = unit / count;
        const int32_t last = std::min<int32_t>(chart->curveCount, kChartSlotCount - 1);
        auto widthOf = [share](const ChartCurve& c) {
            return roundToInt(
                std::clamp(share * c.shapeValues[barfield::barWidthPercent] / 100.0, -2147483600.0, 2147483600.0));
        };
        // total is the width of the whole group, before that of the curves in lower slots. With a
        // share of 500 and two curves at 80 percent, each is 400 wide, and the first three terms
        // of offset give -200 and +200, centring the group on the X value.
        int64_t total = 0, before = 0;
        for (int32_t c = 1; c <= last; ++c) {
            if (!isSideBySideCurve(chart->slots[c])) continue;
            total += widthOf(chart->slots[c]);
            if (c < slot) before += widthOf(chart->slots[c]);
        }
        const int32_t own = widthOf(*curve);
        const int64_t offset = before + own / 2 - total / 2 + roundToInt(share * barfield::barShiftPercent / 100.0);
        const int32_t shift = static_cast<int32_t>(std::clamp<int64_t>(offset, kMinDrawingCoord, kMaxDrawingCoord));
        // Negated because drawCurveBarRows subtracts its offset; drawBarErrorBars takes the shift
        // as it is.
        ok = drawCurveBarRun(chart, curve, curveNumber, sizeReferenceX, sizeReferenceZ, xAxis, x.data, y.data,
                             rows.data, sorted, -shift, n, depth, &drawn);
        if (ok && errorBars) {
            // The cap is no wider than the bar; the curve keeps the narrower cap.
            const double barWidth = own / 10000.0;
            // The negated test also replaces a cap that is NaN.
            if (!(curve->shapeValues[0] < barWidth)) curve->shapeValues[0] = barWidth;
            drawBarErrorBars(chart, shift, rows.data, x.data, y.data, 1, n, *depth, curveNumber, 1);
        }
    }
    if (curve->legendSymbolWord != 0) {
        curve->legendSymbolWord |= 0x1800000;
        *legendWanted = (chart->kindFlags & kNoLegendEntries) ? 0 : 1;
        *registerWanted = 1;
    }
    // Catches failures that only set the chart's bit, such as those in scaled shapes or error
    // bars, whose results are not tested above.
    if (hasNewError(chart, errorBefore)) return 0;
    return ok;
}
