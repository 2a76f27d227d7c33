/*
 * Draws a grid of values over a row axis and a column axis, either as traced contours with filled
 * levels or as a cell map, flat or in a 3-D view. Row 0 of the grid holds the type code of each
 * column, row rows + 1 the column coordinates, and the last column the row coordinates.
 * drawXyzChart fills one XyzPass and sends it through the steps in a fixed order: the axis ranges,
 * the geometry, the levels, then the drawing. Each step reads what earlier ones left in the pass,
 * the chart's axes and its curve slots, so the order cannot be changed freely. A step that cannot
 * go on returns false, and the chart ends with 0.
 */
#include "chart/render/xyzchart.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "chart/layout/axislayout.h"
#include "chart/layout/axisscale.h"
#include "chart/layout/chartcolumns.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/colourramp.h"
#include "chart/layout/columntitle.h"
#include "chart/layout/depthwalls.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/legendlayout.h"
#include "chart/layout/plotframe.h"
#include "chart/layout/prepass.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/textextent.h"
#include "chart/layout/valuelabel.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/axisdatestate.h"
#include "chart/render/cellmap.h"
#include "chart/render/contourlines.h"
#include "chart/render/contourtrace.h"
#include "chart/render/isoplanes.h"
#include "chart/render/levelkey.h"
#include "chart/render/levelnormal.h"
#include "chart/render/lowestclass.h"
#include "chart/render/matrixsurface.h"
#include "chart/render/polargrid.h"
#include "chart/render/xyzplot.h"
#include "framework/base/alert.h"
#include "framework/base/missingvalue.h"
#include "resources/stringids.h"

namespace {

// Bits of the chart's words read here (stateFlags unless named otherwise).
constexpr uint32_t kView3D = 0x01;                    // kindFlags
constexpr uint32_t kXyzKind = 0x08;                   // kindFlags
constexpr uint32_t kCellMap = 0x200000;               // kindFlags
constexpr uint32_t kXyzChartBitmapCells = 0x400000;   // kindFlags
constexpr uint32_t kCellVariant = 0x800000;           // kindFlags
constexpr uint32_t kReRangeYKind = 0x4000000;         // kindFlags
constexpr uint32_t kPercentValues = 0x04;             // values as percentages 0..100
constexpr uint32_t kEqualScaling = 0x40;              // row and column axes at one scale
constexpr uint32_t kKeepYLimits = 0x100;              // re-range the row axis only on request
constexpr uint32_t kXyzChartRenewTitles = 0x200;      //
constexpr uint32_t kGridSettingsValid = 0x2000;       //
constexpr uint32_t kXyzChartSubdivision = 0x40000;    // level subdivision
constexpr uint32_t kXyzChartRelayoutLevels = 0x80000; // re-range the values
constexpr uint32_t kReRangeColumns = 0x100000;        // re-title and re-range the column axis
constexpr uint32_t kRenewAllTitles = 0x2000000;       //
constexpr uint32_t kReRangeAll = 0x4000000;           //
constexpr uint32_t kXyzChartZValueColumns = 0x200;    // layoutMode: value and column axes exchanged
constexpr int16_t kXyzChartCartesian = 0x01;          // layoutMode: equal scaling allowed
constexpr int16_t kXyzChartPolarGrid = 0x1FE;         // layoutMode: a polar grid over the flat plot
constexpr uint32_t kXyzChartFilled = 0x200;           // ChartCurve::options
constexpr uint32_t kXyzChartReversedValues = 0x10;    // ChartCurve::options5
constexpr uint32_t kXyzChartSizedCells = 0x400000;    // ChartCurve::options5
constexpr uint32_t kXyzChartAreaCells = 0x800000;     // ChartCurve::options5
constexpr uint32_t kXyzChartValueLabels = 0x01;       // ChartCurve::options3
constexpr uint32_t kKeepLimits = 0x200;               // ChartAxis::flags
constexpr uint32_t kXyzChartAutomaticStep = 0x08;     // ChartAxis::flags
// A 1-based axis number like the others here: chart->axes is indexed with the number less one, so
// this is axes[5].
constexpr int16_t kXyzChartLevelAxis = 6;
// Serves two tests: the least value a non-linear axis accepts, and the spread below which the
// value range counts as flat.
constexpr double kXyzChartTiny = 1e-300;
// The trace matrix works in integers, and each of the three directions maps its axis range to
// 0..32000. The value axis's minimum is trace 0 even where the axis runs downward.
constexpr int32_t kTraceSpan = 32000;

// Positions on an axis are found by transforming the value and both limits with the same scale and
// taking the fraction between them. A linear axis skips the transform.
double transformedXyzChart(const ChartAxis& axis, double v) {
    return axis.scaleTransform == scaleLinear ? v : transformScale(static_cast<uint8_t>(axis.scaleTransform), v);
}

// Rejects NaN and both infinities only. A very large finite number passes, so callers that need a
// value inside an axis must test that as well.
bool isXyzChartUsable(double v) { return std::isfinite(v); }

// The minimum and maximum of a run of coordinates; false after the message
// of an empty cell. On a non-linear axis a value it cannot show is reported
// with its row and makes the axis linear.
bool scanRange(ChartAxis& axis, const std::vector<std::pair<double, int32_t>>& values, double* lo, double* hi) {
    *lo = kMissingValue;
    *hi = -kMissingValue;
    // The two results start at opposite extremes, so the first value scanned replaces both of
    // them.
    for (const auto& [v, row] : values) {
        // One unusable cell ends the scan, so the caller gives up the whole chart rather than draw
        // a range that ignores the cell.
        if (!isXyzChartUsable(v)) {
            alertMessage(ids::analysis::emptyChartCell);
            return false;
        }
        // Zero and negative values fall under this test too. Once the axis has become linear the
        // condition fails for the remaining values, so one scan shows the message at most once and
        // still takes every value into the range.
        if (axis.scaleTransform != scaleLinear && v < kXyzChartTiny) {
            showMessage(ids::analysis::valueOutsideScale, 1, row);
            axis.scaleTransform = scaleLinear;
        }
        *lo = std::min(*lo, v);
        *hi = std::max(*hi, v);
    }
    // With nothing scanned the start values are still crossed over, and the result is false
    // without a message from here.
    return *lo <= *hi;
}

// The first use of a row or column axis by an XYZ chart.
void setUpGridAxis(ChartAxis& axis, int16_t placement, bool view3D, uint16_t textFlag) {
    // The callers recognise a first use by a placement of 0. Writing it here ends that state, so
    // the next computation keeps whatever the user has changed since. Code that asks about first
    // use must therefore run, or save the answer, before this call.
    axis.placement = placement;
    axis.tickSize = 2000;
    axis.tickLength = 2000;
    // The text flag differs by caller: the row axis passes 0x10 and the column axis 0x08.
    if (view3D) {
        axis.labelDistance = 4000;
        axis.labels.style.flags |= textFlag;
        axis.labels2.style.flags |= textFlag;
    }
    axis.flags |= 0x70004;
    // Every tick keeps its label: the step is chosen for the room the
    // labels need, and labelling every third tick of it left rows 1 to 17
    // with "5" alone.
    if (axis.flags & 0x01) axis.flags |= 0x20;
    axis.tickSets[0].flags &= ~0x01u;
}

// Snaps numbered limits to half-integers around the rows they show.
void snapToHalves(ChartAxis& axis) {
    // Each limit goes to its nearest half-integer. Limits 0.7 and 10.2 become 0.5 and 10.5, so the
    // cells of rows 1 to 10 are shown whole, and limits that already are half-integers stay.
    double lo = std::round(axis.minimum - 0.5) + 0.5;
    double hi = std::round(axis.maximum + 0.5) - 0.5;
    // Limits around the same half-integer would leave no width: 3.4 and 3.6 both become 3.5, and
    // the axis then runs from 3.5 to 4.5.
    if (lo == hi) hi += 1;
    axis.minimum = lo;
    axis.maximum = hi;
}

// The legend laid out afresh at the origin, with colour boxes behind the
// level texts of filled levels and without them for lines.
void resetLevelLegend(Chart* chart, bool filled) {
    ChartValueBox& box = chart->valueBoxes[0];
    // The legend's flag bits occupy the storage of value1. The reference changes them in place,
    // without converting the field's number.
    auto& word = reinterpret_cast<uint32_t&>(box.value1);
    box.workWord = 1;
    word |= legendflag::reverse;
    box.values[0] = box.values[1] = 0;
    ChartTextStyle& text = chart->legendStyle;
    constexpr uint32_t kBoxes = legendflag::textsOnly | legendflag::textsByBarColour | legendflag::textsOnBarBoxes;
    // Both branches write the background, alignment, margins, box option and box flags, so
    // switching between fills and lines leaves none of these behind from the other style.
    if (filled) {
        word |= kBoxes;
        text.background.kind = 1;
        text.charStyle.alignment = 2;
        text.frame.colour = ColourRecord{0, 0, 0, 255};
        text.margin = text.charStyle.size / 5;
        text.storedValue = text.charStyle.size / 10;
        box.option = 0;
    } else {
        word &= ~kBoxes;
        text.background.kind = 0;
        text.charStyle.alignment = 1;
        text.margin = 0;
        text.storedValue = 0;
        // Clears two bits of the packed frame word and keeps the others. The cast brings the
        // widened result back to 16 bits.
        text.frame.packed = static_cast<uint16_t>(text.frame.packed & ~0x1800u);
        box.option = 1;
    }
}

// A flat plot under a polar grid stands in the square of half the row
// axis's length around the centre of the rows' extent; put back when the
// grid is drawn or the computation ends early.
struct PolarSquare {
    // Doubles as the mark that a shrink is pending: null means there is nothing to put back.
    ChartAxis* y = nullptr;
    ChartAxis* column = nullptr;
    // A row axis at 3 with length 10 covers 3 to 13; it becomes length 5 starting at 8, the
    // centre. The column axis gets only its length here. Its origin is copied from the row axis
    // afterwards, so the shrink has to come before that copy.
    void shrink(ChartAxis& rowAxis, ChartAxis& columnAxis) {
        y = &rowAxis;
        column = &columnAxis;
        const double half = rowAxis.length / 2;
        rowAxis.length = half;
        columnAxis.length = half;
        rowAxis.originX += half;
        rowAxis.originY += half;
    }
    // The origins move back by the halved lengths before these are doubled: 8 - 5 gives 3 again,
    // then 5 becomes 10. The other order would move them twice too far. Clearing y makes a second
    // call do nothing, which matters because the destructor calls this after an explicit restore.
    void restore() {
        if (!y) return;
        y->originX -= y->length;
        y->originY -= column->length;
        y->length *= 2;
        column->length *= 2;
        y = nullptr;
    }
    PolarSquare() = default;
    // A copy would carry the same pending pointers, and both objects would then undo the one
    // shrink.
    PolarSquare(const PolarSquare&) = delete;
    PolarSquare& operator=(const PolarSquare&) = delete;
    // Covers the paths without an explicit restore, such as the early returns of drawXyzChart and
    // the cell map.
    ~PolarSquare() { restore(); }
};

// The level values the layout of the level axis left in its value list, as
// the axis names them.
std::vector<double> levelValues(const ChartAxis& level) {
    std::vector<double> out;
    const ValueList& positions = level.tickSets[0].values;
    // No usable layout gives an empty list. The contour path answers that with its message about
    // missing levels instead of tracing.
    if (!positions.values || positions.count <= 0 || level.length <= 0) return out;
    const double t0 = transformedXyzChart(level, level.minimum);
    const double span = transformedXyzChart(level, level.maximum) - t0;
    out.reserve(static_cast<size_t>(positions.count));
    for (int32_t k = 0; k < positions.count; ++k) {
        // The list holds distances along the axis, not values. On a linear axis from 0 to 50 with
        // length 10, a distance of 4 is 0.4 of the span and gives the value 20. On other scales
        // the fraction applies to the transformed span, and the result is transformed back.
        const double t = t0 + positions.values[k] / level.length * span;
        const double v = level.scaleTransform == scaleLinear
                             ? t
                             : inverseTransformScale(static_cast<uint8_t>(level.scaleTransform), t);
        double normalised = 0;
        // The call both tests and rewrites the value: one it refuses is left out, so the result
        // can be shorter than the tick list.
        if (isXyzChartUsable(v) && normaliseLevelValue(level, v, &normalised)) out.push_back(normalised);
    }
    // Ascending whatever the direction of the axis. Later steps take the front as the smallest
    // level and the difference of two neighbours as a positive step.
    std::sort(out.begin(), out.end());
    return out;
}

// The curve slot of level i.
int16_t levelSlot(int32_t i) { return static_cast<int16_t>(i % 31 + 1); }

// The comparisons are negated so that NaN, which fails every comparison, takes the first return.
// Both bounds also keep the rounded number well inside 32 bits.
int32_t toTrace(double t) {
    if (!(t > -1e6)) return -1000000;
    if (!(t < 1e6)) return 1000000;
    return static_cast<int32_t>(std::lround(t));
}

// Owned for one call: the trace matrix and the level table.
struct ContourWork {
    // The destructor frees both members on every way out of drawContours. That includes a table
    // that was never allocated and a matrix drawContours has already freed, so both free functions
    // must accept an object in that state.
    TraceMatrix matrix{};
    ContourLevelTable table{};
    ContourWork() = default;
    ContourWork(const ContourWork&) = delete;
    ContourWork& operator=(const ContourWork&) = delete;
    ~ContourWork() {
        freeLevelTable(&table);
        freeTraceMatrix(&matrix);
    }
};

// Returns 0 so that callers with an int16_t result can pass it on. The bool steps compare it with
// 0, which gives false.
int16_t outOfMemoryXyzChart(Chart* chart) {
    chart->stateFlags |= chartstate::error;
    return 0;
}

// The contour path: the levels traced through the trace matrix, the iso
// planes and the level key. The number of legend entries, or -1 when memory
// ran out; *lowestClassDrawn tells whether the class below the lowest level
// was drawn and keyed (in slot 0).
int32_t drawContours(Chart* chart, const XyzPlot& p, bool view3D, bool resetColours, bool subdivisionChanged,
                     bool* lowestClassDrawn) {
    ChartAxis& y = *p.yAxis;
    ChartAxis& column = *p.columnAxis;
    ChartAxis& value = *p.valueAxis;
    const bool subdivide = chart->stateFlags & kXyzChartSubdivision;
    // The range may run downward when the axis is reversed, hence the absolute difference: rows 8
    // to 3 are 6 rows.
    const int32_t nRows = std::abs(p.lastRow - p.firstRow) + 1;
    const int32_t nColumns = std::abs(p.lastColumn - p.firstColumn) + 1;
    auto work = std::make_unique<ContourWork>();
    // One extra line in each direction, because index 0 holds coordinates. cells[j] is the
    // position of row j, cells[i * W] that of column i, and cells[i * W + j] the value where they
    // cross.
    if (!allocTraceMatrix(&work->matrix, nColumns + 1, nRows + 1)) return -1;
    chart->curveCount = 32;

    // The levels: every main level, and with subdivision the levels between
    // a filled level and the next.
    struct Wanted {
        double value;
        int16_t slot;
        int16_t main;
    };
    // Each main level is followed by its own intermediate levels, so the list ascends like
    // p.levels. Its last entry is the last main level, which has no next level to divide towards.
    std::vector<Wanted> wanted;
    for (int32_t i = 0; i < p.levelCount; ++i) {
        // Slots 1 to 31 are used in turn: level 30 takes slot 31 and level 31 takes slot 1 again.
        // Slot 0 stays free for the class below the lowest level and slot 32 for the data points.
        const int16_t slot = levelSlot(i);
        wanted.push_back({p.levels[i], slot, 1});
        const ChartCurve& curve = chart->slots[slot];
        if (subdivide && (curve.options & kXyzChartFilled) && i + 1 < p.levelCount) {
            // Levels 10 and 20 with a subdivision of 4 add 12.5, 15 and 17.5, all in the slot of
            // level 10. The clamp gives at least one step, which adds nothing, so a stored 0 is
            // harmless: the division by s is then never reached.
            const double s = curve.shapeValues[12];
            const int32_t steps = static_cast<int32_t>(std::lround(std::clamp(s, 1.0, 1000.0)));
            for (int32_t j = 1; j < steps; ++j)
                wanted.push_back({p.levels[i] + j * (p.levels[i + 1] - p.levels[i]) / s, slot, 0});
        }
    }
    // The last argument asks for fresh colours when the chart's level colours are reset or the
    // subdivision was switched, since either changes what the slots stand for.
    interpolateCurveColours(chart, 1, std::max(p.levelCount, 1), resetColours || subdivisionChanged ? 1 : 0);

    const double vLo = value.minimum, vHi = value.maximum;
    const double vSpan = vHi - vLo;
    // Linear in the value itself, also when the value axis has another scale. On an axis from 0 to
    // 50 the value 20 becomes 12800. On one from 50 down to 0 the span is negative and 40 becomes
    // 6400, so larger values get smaller trace numbers there.
    const auto traceValue = [&](double v) { return toTrace((v - vLo) * kTraceSpan / vSpan); };
    const double tyLo = transformedXyzChart(y, y.minimum), tySpan = transformedXyzChart(y, y.maximum) - tyLo;
    const double tcLo = transformedXyzChart(column, column.minimum),
                 tcSpan = transformedXyzChart(column, column.maximum) - tcLo;
    // The stride of the matrix: one column of the grid takes nRows + 1 cells, the first of them
    // its coordinate.
    const int32_t W = nRows + 1;
    TraceCell* cells = work->matrix.cells;
    // The grid indices follow the direction of the range, while the matrix indices j and i rise
    // from 1. The tracing therefore need not know whether an axis is reversed.
    const int32_t rowStep = p.lastRow >= p.firstRow ? 1 : -1;
    const int32_t columnStep = p.lastColumn >= p.firstColumn ? 1 : -1;
    for (int32_t r = p.firstRow, j = 1; j <= nRows; r += rowStep, ++j) {
        // Without a Y column in the data the row number itself is the coordinate.
        const double coordinate = p.numberedRows ? r : p.cells[r][p.columns];
        cells[j].value = toTrace((transformedXyzChart(y, coordinate) - tyLo) * kTraceSpan / tySpan);
    }
    for (int32_t o = p.firstColumn, i = 1; i <= nColumns; o += columnStep, ++i) {
        // o counts grid columns only, so it must be turned into a column index of cells before
        // use; other column types may lie between the grid columns.
        const int32_t c = gridColumnOf(p, o);
        cells[i * W].value =
            toTrace((transformedXyzChart(column, p.cells[p.rows + 1][c]) - tcLo) * kTraceSpan / tcSpan);
        // Each value is clamped to the axis limits first, which keeps its trace number within
        // 0..32000. Peaks beyond the axis are cut flat at the limit.
        for (int32_t r = p.firstRow, j = 1; j <= nRows; r += rowStep, ++j)
            cells[i * W + j].value = traceValue(clampToAxisRange(value, p.cells[r][c]));
    }

    if (wanted.empty()) {
        showMessage(ids::analysis::noContourLevels, 1);
        return 0;
    }
    // Each filled level fills the values at or above it; the values beyond
    // the outermost level in trace order form a class of their own, a plane
    // under all levels.
    size_t boundary = 0;
    // Compares trace numbers rather than values. On an axis running downward the outermost level
    // is the highest one: with levels 10, 20 and 30 on an axis from 50 to 0 their numbers are
    // 25600, 19200 and 12800, so the last is chosen.
    for (size_t k = 1; k < wanted.size(); ++k)
        if (traceValue(wanted[k].value) < traceValue(wanted[boundary].value)) boundary = k;
    // Values at the boundary level itself belong to its class.
    const int32_t boundaryTrace = traceValue(wanted[boundary].value);
    // Starts at the top of the trace range, so a grid lying wholly at that end still gives a
    // correct minimum.
    int32_t lowestCell = kTraceSpan;
    for (int32_t i = 1; i <= nColumns; ++i)
        for (int32_t j = 1; j <= nRows; ++j) lowestCell = std::min(lowestCell, cells[i * W + j].value);
    // Needed only when the boundary level is filled and some cell in range lies strictly below it.
    // With level lines alone there is no area to fill.
    const bool lowestClass =
        (chart->slots[wanted[boundary].slot].options & kXyzChartFilled) && lowestCell < boundaryTrace;
    *lowestClassDrawn = lowestClass;
    // The extra class takes entry 0 of the table and moves the wanted levels up by one.
    const size_t first = lowestClass ? 1 : 0;
    if (!allocLevelTable(&work->table, static_cast<int32_t>(wanted.size() + first))) return -1;
    if (lowestClass) {
        // The colours step from the boundary level away from its neighbour
        // among the main levels.
        int16_t neighbour = 0;
        // The boundary is either the first or the last entry of the ascending list, so its
        // neighbour is the second or the second-last main level. With a single level there is none
        // and the slot passed stays 0.
        if (p.levelCount >= 2) neighbour = boundary == 0 ? levelSlot(1) : levelSlot(p.levelCount - 2);
        styleLowestClass(chart, wanted[boundary].slot, neighbour);
        ContourLevel& level = work->table.levels[0];
        // At the value axis's start: in the 3-D view the plane lies on the
        // floor.
        level.value = vLo;
        // Trace 0 is the value axis's minimum, the lowest number a clamped cell can have, so this
        // plane takes in all cells.
        level.traceLevel = 0;
        level.mainLevel = 0;
        level.slot = kLowestClassSlot;
        level.filled = 1;
    }
    for (size_t k = 0; k < wanted.size(); ++k) {
        ContourLevel& level = work->table.levels[k + first];
        level.value = wanted[k].value;
        // Only the trace number of the first wanted level is raised, by one of the 32000 steps:
        // 6400 is traced as 6401. The exact value stays in level.value.
        level.traceLevel = traceValue(wanted[k].value) + (k == 0 ? 1 : 0);
        level.mainLevel = wanted[k].main;
        level.slot = wanted[k].slot;
        level.filled = (chart->slots[level.slot].options & kXyzChartFilled) ? 1 : 0;
    }

    auto context = std::make_unique<TraceContext>();
    TraceContext& t = *context;
    t.matrix = &work->matrix;
    // i runs over the grid columns and j over the rows, both from 1. The coordinate cells at index
    // 0 are outside the traced area.
    t.firstI = 1;
    t.lastI = nColumns;
    t.firstJ = 1;
    t.lastJ = nRows;
    t.borderRepeat = 1;
    t.direction = -1;
    t.openLine = -1;
    for (int32_t k = 0; k < work->table.count && !(chart->stateFlags & chartstate::error); ++k) {
        // The marks belong to the tracing of one level. Left in place, they would make the next
        // level's trace start from the visits of the previous one.
        clearVisitMarks(&work->matrix);
        traceLevelContours(chart, &t, &work->table, k);
    }
    if (chart->stateFlags & chartstate::error) return -1;

    t.view3D = view3D ? 1 : 0;
    // Drawing units per trace unit, along the rows here and along the columns below. A row axis
    // 6400 units long gives 0.2, so trace position 16000 lies 3200 units from its start.
    t.scaleFirst = toDrawingCoord(chart, y.length) / static_cast<double>(kTraceSpan);
    t.scaleSecond = toDrawingCoord(chart, column.length) / static_cast<double>(kTraceSpan);
    const auto scaledBack = [](int32_t v, double f) { return static_cast<int32_t>(std::trunc(v * f)); };
    // The frame runs from the first to the last row and column in range, which can be narrower
    // than the axes. The smaller and larger are taken because positions may fall as the index
    // rises. These cells must be read before the matrix is freed below.
    t.frameFirst0 = scaledBack(std::min(cells[1].value, cells[nRows].value), t.scaleFirst);
    t.frameFirst1 = scaledBack(std::max(cells[1].value, cells[nRows].value), t.scaleFirst);
    t.frameSecond0 = scaledBack(std::min(cells[W].value, cells[nColumns * W].value), t.scaleSecond);
    t.frameSecond1 = scaledBack(std::max(cells[W].value, cells[nColumns * W].value), t.scaleSecond);
    t.originX = toDrawingCoord(chart, y.originX);
    // In the 3-D view the columns run in depth, so the second coordinate starts from the row
    // axis's depth offset, and its Y origin becomes the height of the floor.
    t.originY = view3D ? toDrawingCoord(chart, y.offset) : toDrawingCoord(chart, y.originY);
    t.baseHeight = view3D ? toDrawingCoord(chart, y.originY) : 0;
    t.valueMinimum = std::min(vLo, vHi);
    t.valueMaximum = std::max(vLo, vHi);
    t.valueDownward = vLo > vHi ? 1 : 0;
    t.valueTransform = static_cast<uint8_t>(value.scaleTransform & 0xFF);
    const double span = transformedXyzChart(value, vHi) - transformedXyzChart(value, vLo);
    // Axis length per unit of the transformed value. Equal limits or a limit the scale cannot show
    // would give no finite factor, and 0 puts everything on the base instead.
    t.valueFactor = span != 0 && std::isfinite(span) ? value.length / span : 0;
    t.levelAxis = p.levelAxis;
    t.keyAxis = &y;
    // The matrix is done with once the lines are traced.
    freeTraceMatrix(&work->matrix);
    // A failure here and the error bit after the key are both reported as -1, which the caller
    // treats as memory having run out. Zero or more is a count of legend entries.
    if (!isoPlanesToHeap(chart, &work->table, &t)) return -1;
    const int16_t entries = drawLevelKey(chart, &work->table, &t);
    if (chart->stateFlags & chartstate::error) return -1;
    return entries;
}

// The scattered data points over the plot: markers in the style of curve
// slot 32 and, when it asks, their values as labels.
void drawDataPoints(Chart* chart, const XyzPlot& p, int16_t thirdType) {
    const ChartDataStore& store = chart->dataStore;
    ChartCurve& slot = chart->slots[32];
    if (!store.cells || !(slot.options & 0x8000)) return;
    int32_t valueColumn = 0, rowColumn = 0, columnColumn = 0, valueCount = 0, rowCount = 0, columnCount = 0;
    for (int32_t c = 1; c <= store.columns; ++c) {
        const double code = store.cells[0][c];
        if (code == p.valueType) valueColumn = c, ++valueCount;
        if (code == 2) rowColumn = c, ++rowCount;
        if (code == thirdType) columnColumn = c, ++columnCount;
    }
    // Exactly one column of each type is needed. With two of a type nothing says which belongs to
    // the point, and with none a coordinate or the value is missing, so no points are drawn.
    if (valueCount != 1 || rowCount != 1 || columnCount != 1) return;
    const ChartAxis& y = *p.yAxis;
    const ChartAxis& column = *p.columnAxis;
    slot.options5 |= 0x40;
    registerElement(chart, 53, 0, 3, 0x182, 20000);
    setElementId(chart, 53, 0);
    setMarkerSymbol(chart, slot.styleWord);
    setAttributes(chart, &slot.line1, &slot.fill1);
    setPrimitiveLevel(chart, 255);
    constexpr double kSlack = 0.01;
    // A point on the very end of an axis can miss it by rounding. The slack of 0.01 in axis length
    // units lets an offset of 10.005 pass on an axis of length 10.
    const auto inside = [&](double offset, double length) { return offset >= -kSlack && offset <= length + kSlack; };
    for (int32_t r = 1; r <= store.rows; ++r) {
        // mapAxisOffset does not limit its result to the axis, so points outside the shown range
        // are sorted out by the test that follows.
        const double a = mapAxisOffset(y, store.cells[r][rowColumn]);
        const double b = mapAxisOffset(column, store.cells[r][columnColumn]);
        if (!isXyzChartUsable(a) || !isXyzChartUsable(b) || !inside(a, y.length) || !inside(b, column.length)) continue;
        const double x = y.originX + a, yy = column.originY + b;
        emitMarkerAt(chart, x, yy, 0, slot.styleValue);
        if (slot.options3 & kXyzChartValueLabels) {
            drawValueLabel(chart, toDrawingCoord(chart, x), toDrawingCoord(chart, yy), 0, 0, 0, p.valueAxis,
                           store.cells[r][valueColumn], 0, 0, nullptr, slot.valueLabels.style, &slot);
            // Line and fill are set again after a label, so the next marker does not depend on the
            // attributes the label drawing left behind.
            setAttributes(chart, &slot.line1, &slot.fill1);
        }
    }
}

// What the steps of drawXyzChart share: the grid and its names, the axes
// of rows, columns, values and levels, and what the steps find on the way.
// Lives on drawXyzChart's stack; the polar square puts the axes back when it
// goes.
struct XyzPass {
    Chart* chart;
    double** cells;
    int32_t rows;
    int32_t columns;
    const char* rowName;
    const char* valueName;
    const char* columnName;
    // Starts as the caller's request, but the steps may switch it on: a first use of the row axis
    // or a change between dates and numbers does. The column axis then takes new limits as well.
    int16_t reRangeY;
    int16_t reRangeValues;
    bool view3D;
    bool cellMap;
    // A snapshot. The steps test it for what was asked of this computation, while
    // chart->stateFlags changes on the way, for example when equal scaling is given up or the
    // level axis is measured. Bits set during the pass are visible only in the chart.
    uint32_t state;  // stateFlags as the chart came
    uint32_t before; // the previous computation's kindFlags
    // Axis numbers count from 1, while the two types below are codes compared with row 0 of the
    // grid.
    int16_t valueNumber;
    int16_t columnNumber;
    int16_t valueType;
    int16_t thirdType;
    // References into chart->axes, so changes made by the steps stay in the chart after the pass
    // is gone.
    ChartAxis& y;
    ChartAxis& column;
    ChartAxis& value;
    ChartAxis& level;
    int32_t gridColumns = 0;
    bool measured = false;     // rows have a Y column
    bool resetColours = false; // the level colours start afresh
    // A scratch list of values, each with the row to name in a message. The three range steps fill
    // it in turn.
    std::vector<std::pair<double, int32_t>> coordinates;
    int32_t firstRow = 0, lastRow = 0;
    bool valueWasInUse = false;
    bool newLimits = false; // the value axis takes new limits
    PolarSquare polar;
    // Ordinals among the grid columns, from 1, not column indices of cells; gridColumnOf converts
    // them.
    int32_t firstColumn = 0, lastColumn = 0;
    bool sized = false; // a cell map whose cells are sized by value
    // plot.levels points into this vector, so it must keep its size once makeXyzPlot has run.
    std::vector<double> levels;
    bool subdivisionChanged = false;
    XyzPlot plot{};
    int32_t entries = 0;      // the legend entries of the contours
    bool lowestClass = false; // a class below the lowest level was drawn
};

// 1. The view, reset when the chart turns from flat to 3-D or back.
void setUpXyzView(XyzPass& p) {
    Chart* chart = p.chart;
    const bool view3D = p.view3D;
    const uint32_t before = p.before;
    ChartAxis& y = p.y;
    ChartAxis& value = p.value;
    // The exclusive or picks out a change of the 3-D bit alone. As the angles are set only then or
    // on first use, a view the user has turned survives other recomputations. A placement of 0 is
    // still visible here because the row axis is set up later.
    if (((chart->kindFlags ^ before) & kView3D) || y.placement == 0) {
        if (view3D) {
            chart->view.viewFlag = 1;
            setViewAngles(chart, 15, -15, 0);
            setViewExtents(chart, 0, value.length / 2, 40);
        } else {
            chart->view.viewFlag = 0;
            setViewAngles(chart, 0, 0, 0);
            setViewExtents(chart, 0, 0, 50);
        }
    }
    // Set on each computation, unlike the angles and extents above.
    setDrawFlags(chart, view3D ? 4 : 0x400);
    setDrawFlags(chart, 1);
}

// 2. A grid needs two grid columns.
bool checkXyzGrid(XyzPass& p) {
    double** cells = p.cells;
    const int32_t rows = p.rows;
    const int32_t columns = p.columns;
    const int16_t valueType = p.valueType;
    int32_t& gridColumns = p.gridColumns;
    // Stops before the last column, which holds the row coordinates. The null test sits in the
    // loop condition so that a missing grid reaches the report below.
    for (int32_t c = 1; cells && c < columns; ++c)
        if (cells[0][c] == valueType) ++gridColumns;
    // Three columns are the least possible: two grid columns and the row coordinates.
    if (!cells || columns < 3 || rows < 1 || gridColumns < 2) {
        reportNoData();
        return false;
    }
    return true;
}

// 3. Measured or numbered rows.
void noteXyzRows(XyzPass& p) {
    Chart* chart = p.chart;
    const uint32_t before = p.before;
    ChartAxis& y = p.y;
    ChartAxis& column = p.column;
    bool& measured = p.measured;
    bool& resetColours = p.resetColours;
    // A column of type 2 or 9 gives the rows their own coordinates. Otherwise the rows are
    // numbered, and the row number serves as the position.
    measured = countColumnsOfType(2, chart) > 0 || countColumnsOfType(9, chart) > 0;
    if (measured) y.flags &= ~0x01u;
    // The column axis follows the row axis in bit 0x01, which measured rows have just cleared. It
    // must be settled before setUpGridAxis, which reads the bit to choose its labelling.
    column.flags = (column.flags & ~0x01u) | (y.flags & 0x01u);
    // 4. The level colours start afresh for a new chart or kind.
    resetColours = y.placement == 0 || !(before & kXyzKind) ||
                   ((before & kCellMap) && !(before & (kXyzChartBitmapCells | kCellVariant)));
}

// 5. and 6. The row axis and its range.
bool rangeXyzRowAxis(XyzPass& p) {
    Chart* chart = p.chart;
    double** cells = p.cells;
    const int32_t rows = p.rows;
    const int32_t columns = p.columns;
    const char* rowName = p.rowName;
    int16_t& reRangeY = p.reRangeY;
    const bool view3D = p.view3D;
    const bool cellMap = p.cellMap;
    const uint32_t state = p.state;
    ChartAxis& y = p.y;
    std::vector<std::pair<double, int32_t>>& coordinates = p.coordinates;
    // A first use has no limits worth keeping, so it forces the ranging below whatever the caller
    // asked for.
    if (y.placement == 0) {
        setUpGridAxis(y, 1, view3D, 0x10);
        reRangeY = 1;
    }
    y.flags |= 0x2000;
    if (reRangeY || (state & (kReRangeAll | kRenewAllTitles))) setAxisTitleFromColumn(chart, rowName, &y);
    coordinates.reserve(static_cast<size_t>(std::max(rows, columns)));
    const auto rowCoordinate = [&](int32_t r) { return cells[r][columns]; };
    // The kind flag alone also leads in here, but then only the data extent in values[0] and
    // values[1] is renewed. The limits stay as they are unless the axis turned to or from dates.
    if (reRangeY || (chart->kindFlags & kReRangeYKind)) {
        for (int32_t r = 1; r <= rows; ++r) coordinates.emplace_back(rowCoordinate(r), r);
        double lo = 0, hi = 0;
        if (!scanRange(y, coordinates, &lo, &hi)) return false;
        bool isDate = false;
        if (axisDateStateChanged(chart, y, 2, &isDate)) reRangeY = 1;
        if (reRangeY) {
            // The flag survives only when the chart asked to keep the limits and the axis has it
            // set. It is settled before takeDataLimits sees the axis.
            if (!((state & kKeepYLimits) && (y.flags & kKeepLimits))) y.flags &= ~kKeepLimits;
            takeDataLimits(chart, y, lo, hi, isDate);
            // Cells are centred on their coordinates, so the outer ones need half a spacing more:
            // rows at 1, 2 and 3 with limits 1 to 3 get 0.5 to 3.5. Each end uses its own spacing,
            // as measured rows may be uneven, and a single row has none to use.
            if (cellMap && rows >= 2) {
                y.minimum -= std::fabs(rowCoordinate(2) - rowCoordinate(1)) / 2;
                y.maximum += std::fabs(rowCoordinate(rows) - rowCoordinate(rows - 1)) / 2;
            }
            // Comes after the widening, which takes the minimum as the lower limit and the maximum
            // as the upper one.
            swapReversedAxisLimits(&y);
        }
        if (!(state & kGridSettingsValid)) {
            y.values[0] = lo;
            y.values[1] = hi;
        }
    }
    return true;
}

// 7. The rows inside the row axis.
bool findXyzRowsInRange(XyzPass& p) {
    double** cells = p.cells;
    const int32_t rows = p.rows;
    const int32_t columns = p.columns;
    const bool cellMap = p.cellMap;
    ChartAxis& y = p.y;
    bool& measured = p.measured;
    int32_t& firstRow = p.firstRow;
    int32_t& lastRow = p.lastRow;
    // Rows are chosen by the axis limits as they stand now. The two indices may come back in
    // falling order, which the contour code allows for.
    if (!findRowRange(cells, columns, rows, y.minimum, y.maximum, &firstRow, &lastRow)) return false;
    firstRow = std::clamp(firstRow, 1, rows);
    lastRow = std::clamp(lastRow, 1, rows);
    // One row has no extent across, so neither contours nor a map can be built from it.
    if (firstRow == lastRow) {
        alertMessage(ids::analysis::noRowInXRange);
        return false;
    }
    // Done after the rows were chosen, so the rounding of the limits does not change which rows
    // are taken.
    if (cellMap && !measured) snapToHalves(y);
    return true;
}

// 8. and 9. The column axis and its range.
bool rangeXyzColumnAxis(XyzPass& p) {
    Chart* chart = p.chart;
    double** cells = p.cells;
    const int32_t rows = p.rows;
    const int32_t columns = p.columns;
    const char* columnName = p.columnName;
    int16_t& reRangeY = p.reRangeY;
    const bool view3D = p.view3D;
    const bool cellMap = p.cellMap;
    const uint32_t state = p.state;
    const int16_t columnNumber = p.columnNumber;
    const int16_t valueType = p.valueType;
    const int16_t thirdType = p.thirdType;
    ChartAxis& column = p.column;
    std::vector<std::pair<double, int32_t>>& coordinates = p.coordinates;
    // Kept because setUpGridAxis writes the placement, and the conditions further down still need
    // the earlier answer.
    const bool columnWasInUse = column.placement != 0;
    if (!columnWasInUse || (state & (kReRangeColumns | kXyzChartRenewTitles | kRenewAllTitles)) || reRangeY)
        setAxisTitleFromColumn(chart, columnName, &column);
    // Placements 20 and 21 belong to the 3-D view. The flat plot uses 4 while it is drawn, and
    // finishXyzChart puts 20 back at the end.
    if (!view3D && (column.placement == 20 || column.placement == 21)) column.placement = 4;
    if (!columnWasInUse) {
        setUpGridAxis(column, view3D ? columnNumber : int16_t{4}, view3D, 0x08);
        // Sets the bit in the chart only. The steps of this pass test p.state, which does not
        // change.
        chart->stateFlags |= kReRangeColumns;
    }
    const auto columnCoordinate = [&](int32_t c) { return cells[rows + 1][c]; };
    if ((state & kKeepYLimits) || reRangeY || (state & kReRangeAll) || !columnWasInUse) {
        column.flags &= ~kKeepLimits;
        coordinates.clear();
        std::vector<int32_t> grid;
        for (int32_t c = 1; c < columns; ++c)
            if (cells[0][c] == valueType) {
                // All column coordinates stand in the same row, so rows + 1 is the row a scale
                // message would name.
                coordinates.emplace_back(columnCoordinate(c), rows + 1);
                grid.push_back(c);
            }
        double lo = 0, hi = 0;
        if (!scanRange(column, coordinates, &lo, &hi)) return false;
        bool isDate = false;
        // Switching reRangeY on here also reaches placeXyzAxes, which then checks again whether
        // equal scaling still fits.
        if (axisDateStateChanged(chart, column, thirdType, &isDate)) reRangeY = 1;
        // Narrower than the condition around it: a request to re-range everything renews only the
        // data extent below, not the limits of a column axis already in use.
        if ((state & kKeepYLimits) || reRangeY || !columnWasInUse) {
            takeDataLimits(chart, column, lo, hi, isDate);
            // The same half-cell margin as for the rows. The spacings come from the collected
            // indices because neighbouring grid columns need not be adjacent in cells.
            if (cellMap && grid.size() >= 2) {
                const size_t n = grid.size();
                column.minimum -= std::fabs(columnCoordinate(grid[1]) - columnCoordinate(grid[0])) / 2;
                column.maximum += std::fabs(columnCoordinate(grid[n - 1]) - columnCoordinate(grid[n - 2])) / 2;
            }
            swapReversedAxisLimits(&column);
        }
        if (!(state & kGridSettingsValid)) {
            column.values[0] = lo;
            column.values[1] = hi;
        }
    }
    return true;
}

// 10. The value axis and its range.
bool rangeXyzValueAxis(XyzPass& p) {
    Chart* chart = p.chart;
    double** cells = p.cells;
    const int32_t rows = p.rows;
    const int32_t columns = p.columns;
    const char* valueName = p.valueName;
    int16_t& reRangeValues = p.reRangeValues;
    const uint32_t state = p.state;
    ChartCurve& tpl = p.chart->templateCurve;
    const int16_t valueNumber = p.valueNumber;
    const int16_t valueType = p.valueType;
    ChartAxis& y = p.y;
    ChartAxis& value = p.value;
    std::vector<std::pair<double, int32_t>>& coordinates = p.coordinates;
    bool& valueWasInUse = p.valueWasInUse;
    bool& newLimits = p.newLimits;
    // Saved for the legend step as well, which cannot ask the axis any more once its placement has
    // been set.
    valueWasInUse = value.placement != 0;
    if (!valueWasInUse) {
        value.placement = valueNumber;
        value.flags = (value.flags & ~kKeepLimits) | 0x04;
        value.labelDistance = 4000;
        value.tickSets[0].flags &= ~0x01u;
        reRangeValues = 1;
    }
    if (!valueWasInUse || reRangeValues || (state & (kXyzChartRenewTitles | kRenewAllTitles)))
        setAxisTitleFromColumn(chart, valueName, &value);
    // Read after the first-use branch, which may have switched reRangeValues on. The flag goes on
    // to the level axis, whose limits are renewed together with these.
    newLimits = reRangeValues || (state & kXyzChartRelayoutLevels) || !valueWasInUse;
    if (newLimits || (state & kReRangeAll)) {
        // Percentages take the fixed range 0 to 100 and skip the scan, so an empty cell is not
        // reported on that path.
        double lo = 0, hi = 100;
        if (!(state & kPercentValues)) {
            coordinates.clear();
            for (int32_t r = 1; r <= rows; ++r)
                for (int32_t c = 1; c < columns; ++c)
                    if (cells[0][c] == valueType) coordinates.emplace_back(cells[r][c], r);
            if (!scanRange(value, coordinates, &lo, &hi)) return false;
        }
        value.values[0] = lo;
        value.values[1] = hi;
        if (newLimits) {
            if (!((state & kXyzChartRelayoutLevels) && (value.flags & kKeepLimits))) value.flags &= ~kKeepLimits;
            y.flags |= 0x04;
            // Reversed values are stored as limits that run downward: the minimum then holds the
            // larger number. Later code must not assume minimum < maximum.
            const bool reversed = tpl.options5 & kXyzChartReversedValues;
            double m = reversed ? hi : lo;
            double other = reversed ? lo : hi;
            // A grid of equal values would give an axis without width and a division by zero in
            // the scaling. All values 5 give 5 to 10, or 5 to 0 when reversed. A start of 0 is
            // replaced first, since adding its own size would add nothing.
            if (std::fabs(hi - lo) < kXyzChartTiny) {
                if (m == 0) m = 1;
                other = reversed ? m - std::fabs(m) : m + std::fabs(m);
            }
            value.minimum = m;
            value.maximum = other;
            value.flags |= kXyzChartAutomaticStep;
        }
    }
    // No later step reads the list.
    coordinates = {};
    return true;
}

// 11. The legend starts afresh for a new value axis, a new kind, or
// levels that turned from lines to fills or back.
void startXyzCurvesAndLegend(XyzPass& p) {
    Chart* chart = p.chart;
    const int32_t rows = p.rows;
    const int32_t columns = p.columns;
    const bool view3D = p.view3D;
    const bool cellMap = p.cellMap;
    const uint32_t state = p.state;
    const uint32_t before = p.before;
    ChartCurve& tpl = p.chart->templateCurve;
    ChartAxis& level = p.level;
    bool& valueWasInUse = p.valueWasInUse;
    // options2 is compared with options bit by bit for the fill flag, so a change between lines
    // and fills is noticed even when the chart's kind stays the same. Sized cells have no level
    // fills and skip that test.
    if (!valueWasInUse || chart->kindFlags != before ||
        (!(tpl.options5 & kXyzChartSizedCells) && ((tpl.options ^ tpl.options2) & kXyzChartFilled)))
        resetLevelLegend(chart, tpl.options & kXyzChartFilled);

    // The first use of the curves and the legend with a new value axis.
    if (!valueWasInUse) {
        level.placement = 4;
        level.labelDistance2 = 8000;
        tpl.valueLabels.decimals = 0;
        // The product is formed in 64 bits because two large 32-bit counts could overflow.
        int64_t cellsCount = int64_t{rows} * columns;
        // Subdivided levels count double against the limit: 20 by 30 is 600 and keeps its labels,
        // but 1200 with subdivision does not.
        if ((state & kXyzChartSubdivision) && !(tpl.options5 & kXyzChartSizedCells)) cellsCount *= 2;
        if (cellsCount > 900 || cellMap)
            tpl.options3 &= ~kXyzChartValueLabels;
        else
            tpl.options3 |= kXyzChartValueLabels;
        if (cellMap && int64_t{rows} * columns > 100) tpl.options5 &= ~0x200000u;
        // The contour lengths (cm), where the surface options page edits
        // them: hachure length, hachure spacing, label spacing.
        tpl.shapeValues[contourfield::hachureLength] = 0.1;
        tpl.shapeValues[contourfield::hachureSpacing] = 0.3;
        tpl.shapeValues[contourfield::labelSpacing] = 2.0;
        if (!cellMap) tpl.options5 &= ~(kXyzChartAreaCells | kXyzChartSizedCells);
        for (int k = 0; k < kChartSlotCount; ++k) {
            ChartCurve& slot = chart->slots[k];
            slot.options3 = (slot.options3 & ~kXyzChartValueLabels) | (tpl.options3 & kXyzChartValueLabels);
            // Slots 0 to 31 carry levels and take the template's contour lengths and options. Slot
            // 32 belongs to the data points and receives only the label bit, which is cleared for
            // it right after the loop.
            if (k <= 31) {
                for (int f : {contourfield::hachureLength, contourfield::hachureSpacing, contourfield::labelSpacing})
                    slot.shapeValues[f] = tpl.shapeValues[f];
                slot.options5 = tpl.options5;
            }
        }
        chart->slots[32].options3 &= ~kXyzChartValueLabels;
        if (!view3D) {
            chart->slots[32].styleWord = 1;
            chart->slots[32].fill1.colour = ColourRecord{0, 0, 0, 255};
        }
    }
}

// 12. The axis geometry: the column axis stands on the row axis's origin.
void placeXyzAxes(XyzPass& p) {
    Chart* chart = p.chart;
    int16_t& reRangeY = p.reRangeY;
    const bool view3D = p.view3D;
    const uint32_t state = p.state;
    const int16_t columnNumber = p.columnNumber;
    ChartAxis& y = p.y;
    ChartAxis& column = p.column;
    ChartAxis& value = p.value;
    bool& resetColours = p.resetColours;
    PolarSquare& polar = p.polar;
    // The value axis starts at the row axis's origin. Two of the value axes are moved to its far
    // end later, in the 3-D drawing.
    value.originX = y.originX;
    value.originY = y.originY;
    // Equal scaling: a centimetre means as much along the columns as along
    // the rows, as long as the plot fits the page's height and is not too
    // slim.
    if ((chart->layoutMode & kXyzChartCartesian) && (chart->stateFlags & kEqualScaling)) {
        const double yRange = std::fabs(y.maximum - y.minimum);
        const double columnRange = std::fabs(column.maximum - column.minimum);
        if (yRange > 0 && columnRange > 0 && std::isfinite(yRange) && std::isfinite(columnRange) && y.length > 0) {
            // Rows spanning 5 over a length of 10 and columns spanning 8 give 10 * 8 / 5 = 16, the
            // same length per unit in both directions. The result is held to at least 1.
            const double L = std::max(y.length * columnRange / yRange, 1.0);
            double page[4] = {};
            getChartPageRectCm(chart, page);
            const double W = page[3] - 2 - y.originY;
            // Equal scaling is given up only while the colours or limits are new. With limits the
            // user already works with, the setting stays and the lengths are fitted below instead.
            if ((resetColours || (state & kKeepYLimits) || reRangeY) &&
                (!(L < W) || std::max(L / y.length, y.length / L) > 20))
                chart->stateFlags &= ~kEqualScaling;
            // If the column axis does not fit, it takes the room there is and the rows shrink with
            // it. With a room of 12 in the example the row axis becomes 12 * 5 / 8 = 7.5, and both
            // scales stay equal. Without any room the lengths are left alone.
            if (chart->stateFlags & kEqualScaling) {
                if (L < W) {
                    column.length = L;
                } else if (W > 0) {
                    column.length = W;
                    y.length = W * yRange / columnRange;
                }
            }
        }
    }
    // Has to follow the scaling, whose column length it replaces, and precede the copies of the
    // origin, which carry the column axis to the centre as well.
    if (!view3D && (chart->layoutMode & kXyzChartPolarGrid)) polar.shrink(y, column);
    column.originX = y.originX;
    column.originY = y.originY;
    column.offset = y.offset;
    registerElement(chart, 1, 0, 4, 0x204, 20000);
    registerElement(chart, columnNumber, 0, 4, 0x204, 20000);
}

// 13. The columns inside the column axis.
bool findXyzColumnsInRange(XyzPass& p) {
    Chart* chart = p.chart;
    double** cells = p.cells;
    const int32_t rows = p.rows;
    const int32_t columns = p.columns;
    const bool cellMap = p.cellMap;
    const int16_t valueType = p.valueType;
    ChartAxis& y = p.y;
    ChartAxis& column = p.column;
    int32_t& gridColumns = p.gridColumns;
    bool& measured = p.measured;
    int32_t& firstColumn = p.firstColumn;
    int32_t& lastColumn = p.lastColumn;
    // Reads the coordinates in row rows + 1 and gives ordinals among the grid columns, which is
    // why they are clamped to gridColumns and not to columns.
    if (!findColumnRange(cells, valueType, rows + 1, columns - 1, column.minimum, column.maximum, &firstColumn,
                         &lastColumn))
        return false;
    firstColumn = std::clamp(firstColumn, 1, gridColumns);
    lastColumn = std::clamp(lastColumn, 1, gridColumns);
    if (firstColumn == lastColumn) {
        alertMessage(ids::analysis::noColumnInDepthRange);
        return false;
    }
    if (cellMap && !measured) snapToHalves(column);
    // The plot rectangle in drawing units: start and end along the rows, then along the columns.
    // It is taken after the polar shrink, so it already describes the smaller square.
    column.endPoints[0] = toDrawingCoord(chart, y.originX);
    column.endPoints[1] = toDrawingCoord(chart, y.originX + y.length);
    column.endPoints[2] = toDrawingCoord(chart, column.originY);
    column.endPoints[3] = toDrawingCoord(chart, column.originY + column.length);
    return true;
}

// 14. The axes of the 3-D view, or the plot frame.
bool drawXyzAxesOrFrame(XyzPass& p) {
    Chart* chart = p.chart;
    const bool view3D = p.view3D;
    const int16_t valueNumber = p.valueNumber;
    const int16_t columnNumber = p.columnNumber;
    ChartAxis& y = p.y;
    ChartAxis& column = p.column;
    ChartAxis& value = p.value;
    ChartAxis& level = p.level;
    int32_t& gridColumns = p.gridColumns;
    // levelValues divides tick distances by this length, so it must be set before the level axis
    // is laid out.
    level.length = value.length;
    if (view3D) {
        // In the 3-D view the three axes share one far corner: the row axis's origin, moved back
        // in depth by the column axis's length.
        if (ChartLayoutWork* work = getLayoutWork(chart)) {
            double* d = work->farCorner[columnNumber - 1];
            d[0] = y.originX, d[1] = y.originY, d[2] = y.offset - column.length;
            double* v = work->farCorner[valueNumber - 1];
            v[0] = y.originX, v[1] = y.originY, v[2] = y.offset - column.length;
            double* x = work->farCorner[0];
            x[0] = y.originX, x[1] = y.originY, x[2] = y.offset - column.length;
        }
        registerElement(chart, valueNumber, 0, 4, 0x204, 20000);
        column.length = std::max(column.length, 0.0);
        setAxisEndCoords(chart, &value, &y);
        // Value axes 5 and 21 stand at the far end of the row axis. Their flag bits are switched
        // to match that side.
        if (valueNumber == 5 || valueNumber == 21) {
            value.originX = y.originX + y.length;
            value.flags = (value.flags | 0x02) & ~0x04u;
        }
        // Indexed by axis number from 1, with entry 0 unused. The value axis gets the number of
        // grid columns, capped because the entries are 16 bits wide.
        int16_t counts[kChartAxisCount + 1] = {};
        counts[1] = 1;
        counts[valueNumber] = static_cast<int16_t>(std::min<int32_t>(gridColumns, INT16_MAX));
        counts[columnNumber] = 1;
        // Turned to be seen from behind, the surface keeps its axis texts.
        const AxisTextsReadFromEitherSide readable(chart, true);
        if (!drawAxes3D(chart, counts, 1, 0, 1)) return outOfMemoryXyzChart(chart) != 0;
        // The 3-D view copies the value axis's range on each computation, so its levels follow the
        // drawn axis. In the flat view the level axis keeps its own limits until the values are
        // ranged anew.
        level.scaleTransform = value.scaleTransform;
        level.minimum = value.minimum;
        level.maximum = value.maximum;
    } else {
        // The far points: the mirrored column axis stands at the end of the
        // row axis, the mirrored row axis at the end of the column axis.
        if (ChartLayoutWork* work = getLayoutWork(chart)) {
            // When the column axis is number 4 itself, both passes write the same point.
            for (int16_t number : {columnNumber, int16_t{4}}) {
                double* d = work->farCorner[number - 1];
                d[0] = y.originX + y.length, d[1] = y.originY, d[2] = 0;
            }
            double* x = work->farCorner[0];
            x[0] = y.originX, x[1] = y.originY + column.length, x[2] = 0;
        }
        // Each of the two axes ends where the other one does, hence the two calls with the
        // arguments exchanged.
        setAxisEndCoords(chart, &column, &y);
        setAxisEndCoords(chart, &y, &column);
        drawPlotFrame(chart, &column, 4);
    }
    return true;
}

// 15. The level axis, laid out only to find its values.
void layOutXyzLevelAxis(XyzPass& p) {
    Chart* chart = p.chart;
    int16_t& reRangeValues = p.reRangeValues;
    const bool cellMap = p.cellMap;
    const uint32_t state = p.state;
    ChartCurve& tpl = p.chart->templateCurve;
    ChartAxis& value = p.value;
    ChartAxis& level = p.level;
    bool& newLimits = p.newLimits;
    bool& sized = p.sized;
    std::vector<double>& levels = p.levels;
    // Cells sized by value need no level steps. The list of levels stays empty, and the level axis
    // only takes over the value axis's range.
    sized = cellMap && (tpl.options5 & kXyzChartSizedCells);
    if (sized) {
        if (newLimits || (state & kReRangeAll)) {
            level.values[0] = value.values[0];
            level.values[1] = value.values[1];
        }
        if (newLimits) {
            level.minimum = value.minimum;
            level.maximum = value.maximum;
            level.values[2] = value.minimum;
            level.scaleTransform = value.scaleTransform;
        }
    } else {
        // The flag stays on while drawAxis runs just to fill the tick list. It must be cleared
        // again below, before the real axes are drawn.
        chart->stateFlags |= chartstate::measuring;
        if (newLimits) {
            level.values[0] = value.values[0];
            level.values[1] = value.values[1];
            level.minimum = value.minimum;
            level.maximum = value.maximum;
            level.scaleTransform = value.scaleTransform;
            // The automatic step is wanted only for this layout. It is switched off again after
            // it, so later computations keep the step until the limits are new.
            level.flags |= kXyzChartAutomaticStep;
        }
        drawAxis(0, &level, 4, chart, 0);
        levels = levelValues(level);
        // values[2] keeps the lowest level. Without any level it falls back to the lower limit,
        // whichever end of the axis that is.
        level.values[2] = levels.empty() ? std::min(level.minimum, level.maximum) : levels.front();
        if (cellMap && !levels.empty()) {
            // One step below the first level: 10, 20 and 30 give 0. A single level has no step to
            // copy and uses 0.1, so 10 gives 9.9.
            const double below = levels.size() >= 2 ? levels[0] - (levels[1] - levels[0]) : levels[0] - 0.1;
            level.values[2] = below;
            // A cell map whose levels follow the values starts them one
            // step below the first, so that every cell takes a level's
            // colour and none is left out.
            if (newLimits && (level.scaleTransform == scaleLinear || below > 0)) {
                (level.minimum <= level.maximum ? level.minimum : level.maximum) = below;
                // The limit has moved, so the tick distances of the first layout no longer match
                // the axis. Both the layout and the reading are repeated. A non-linear axis gets
                // here only with a start above 0.
                drawAxis(0, &level, 4, chart, 0);
                levels = levelValues(level);
            }
        }
        if (newLimits) level.flags &= ~kXyzChartAutomaticStep;
        chart->stateFlags &= ~chartstate::measuring;
    }
    // Comes after the layout, which settles the decimals of the level labels. Slot 32 keeps its
    // own decimals for the data points.
    if (reRangeValues) {
        tpl.valueLabels.decimals = level.labels.decimals;
        for (int k = 0; k < 32; ++k) chart->slots[k].valueLabels.decimals = level.labels.decimals;
    }
}

// 16. The level count and the subdivision of filled levels.
void subdivideXyzLevels(XyzPass& p) {
    Chart* chart = p.chart;
    const bool cellMap = p.cellMap;
    const uint32_t state = p.state;
    ChartCurve& tpl = p.chart->templateCurve;
    bool& resetColours = p.resetColours;
    std::vector<double>& levels = p.levels;
    bool& subdivisionChanged = p.subdivisionChanged;
    // True in either direction, whether the subdivision was just switched on or off. drawContours
    // then starts the colours afresh.
    subdivisionChanged = (state ^ chart->previousStateFlags) & kXyzChartSubdivision;
    if ((state & kXyzChartSubdivision) && !cellMap && (resetColours || subdivisionChanged) && !levels.empty()) {
        // Aims at about 128 steps over all levels: 8 levels get 16 each. With 300 levels it rounds
        // to 0, which drawContours raises to a single step.
        const double s = std::round(128.0 / static_cast<double>(levels.size()));
        tpl.shapeValues[12] = s;
        for (int k = 0; k < 32; ++k) chart->slots[k].shapeValues[12] = s;
    }
    // Forgets the level values of an earlier computation. The cell map fills them in again for the
    // slots it uses.
    for (int k = 1; k < kChartSlotCount; ++k) chart->slots[k].shapeValues[5] = kMissingValue;
}

// The grid, its axes and the rows, columns and levels in range, as the
// cell map and contour paths read them.
void makeXyzPlot(XyzPass& p) {
    double** cells = p.cells;
    const int32_t rows = p.rows;
    const int32_t columns = p.columns;
    const int16_t valueNumber = p.valueNumber;
    const int16_t columnNumber = p.columnNumber;
    const int16_t valueType = p.valueType;
    ChartAxis& y = p.y;
    ChartAxis& column = p.column;
    ChartAxis& value = p.value;
    ChartAxis& level = p.level;
    bool& measured = p.measured;
    int32_t& firstRow = p.firstRow;
    int32_t& lastRow = p.lastRow;
    int32_t& firstColumn = p.firstColumn;
    int32_t& lastColumn = p.lastColumn;
    std::vector<double>& levels = p.levels;
    XyzPlot& plot = p.plot;
    plot.cells = cells;
    plot.rows = rows;
    plot.columns = columns;
    plot.valueType = valueType;
    plot.yAxis = &y;
    plot.columnAxis = &column;
    plot.columnNumber = columnNumber;
    plot.valueAxis = &value;
    plot.valueNumber = valueNumber;
    plot.levelAxis = &level;
    // Decides which coordinate drawContours uses for the rows: their number or the last column of
    // the grid.
    plot.numberedRows = !measured;
    plot.firstRow = firstRow;
    plot.lastRow = lastRow;
    plot.firstColumn = firstColumn;
    plot.lastColumn = lastColumn;
    // Borrowed from the vector in the pass, which has to outlive the use of plot and must not be
    // resized.
    plot.levels = levels.data();
    plot.levelCount = static_cast<int32_t>(levels.size());
}

// 17. The cell-map path.
int16_t drawXyzCellMap(XyzPass& p) {
    Chart* chart = p.chart;
    const int32_t rows = p.rows;
    const int32_t columns = p.columns;
    const uint32_t before = p.before;
    ChartCurve& tpl = p.chart->templateCurve;
    bool& resetColours = p.resetColours;
    bool& sized = p.sized;
    std::vector<double>& levels = p.levels;
    XyzPlot& plot = p.plot;
    if (!sized) {
        // Beyond 31 levels the slots repeat and the later level wins: level 31 replaces the value
        // of level 0 in slot 1.
        for (int32_t i = 0; i < plot.levelCount; ++i) chart->slots[levelSlot(i)].shapeValues[5] = levels[i];
        chart->curveCount = 32;
        interpolateCurveColours(chart, 1, std::max<int32_t>(plot.levelCount, 1), resetColours ? 1 : 0);
    } else {
        // Sized cells need no colour steps, so a single curve is enough.
        chart->curveCount = 1;
    }
    // Only when the chart has just become a cell map, so labels the user switches on afterwards
    // are kept in later computations.
    if (!(before & kCellMap) && int64_t{rows} * columns > 100) {
        tpl.options3 &= ~kXyzChartValueLabels;
        for (int k = 0; k < kChartSlotCount; ++k) chart->slots[k].options3 &= ~kXyzChartValueLabels;
    }
    // Ends the chart: the contour steps, the flat axes and the legend of finishXyzChart are not
    // reached from here.
    return drawCellMap(chart, plot);
}

// 18. to 23. The contour path.
bool drawXyzContours(XyzPass& p) {
    Chart* chart = p.chart;
    const bool view3D = p.view3D;
    const int16_t valueNumber = p.valueNumber;
    bool& resetColours = p.resetColours;
    bool& subdivisionChanged = p.subdivisionChanged;
    XyzPlot& plot = p.plot;
    int32_t& entries = p.entries;
    bool& lowestClass = p.lowestClass;
    // Having no levels is not a failure. The user gets a message, the axes are still drawn, and no
    // legend is built.
    if (!plot.levelCount) {
        showMessage(ids::analysis::noContourLevels, 1);
    } else {
        entries = drawContours(chart, plot, view3D, resetColours, subdivisionChanged, &lowestClass);
        // -1 stands for exhausted memory. The call sets the error bit and gives false, which ends
        // the chart.
        if (entries < 0) return outOfMemoryXyzChart(chart) != 0;
        if (!commitAxisObjects(chart, valueNumber, 0)) return outOfMemoryXyzChart(chart) != 0;
    }
    return true;
}

// 24. The flat axes, or the polar grid around the plot's centre.
bool drawXyzFlatAxes(XyzPass& p) {
    Chart* chart = p.chart;
    const bool view3D = p.view3D;
    ChartAxis& y = p.y;
    ChartAxis& column = p.column;
    PolarSquare& polar = p.polar;
    if (!view3D) {
        setPrimitiveLevel(chart, 0);
        registerElement(chart, 4, 0, 4, 0x204, 20000);
        if (chart->layoutMode & kXyzChartPolarGrid) {
            // Hands the layout's grid bits to drawPolarGrid through the axis.
            y.valueMode = chart->layoutMode;
            drawPolarGrid(&column, 4, &y, 1, chart);
            // Comes before the error test, so the full lengths are back on both ways out. The
            // destructor then finds nothing left to undo.
            polar.restore();
            if (chart->stateFlags & chartstate::error) return false;
        } else {
            y.flags &= ~0x02u;
            drawAxis(-1000, &y, 1, chart, 0);
            column.flags &= ~0x02u;
            drawAxis(-1000, &column, 4, chart, 0);
        }
    }
    return true;
}

// 25. and 26. The scattered data points, the legend and the result.
int16_t finishXyzChart(XyzPass& p) {
    Chart* chart = p.chart;
    const bool view3D = p.view3D;
    const int16_t columnNumber = p.columnNumber;
    const int16_t thirdType = p.thirdType;
    ChartAxis& column = p.column;
    XyzPlot& plot = p.plot;
    int32_t& entries = p.entries;
    const bool lowestClass = p.lowestClass;
    if (!view3D) drawDataPoints(chart, plot, thirdType);
    // Undoes the flat placement of 4 set while the column axis was ranged. It has to wait until
    // the axis has been drawn.
    if (!view3D && columnNumber == 20) column.placement = 20;
    // The class below the lowest level is keyed in slot 0, after the levels
    // in the key's reverse order.
    if (plot.levelCount) buildLegend(chart, lowestClass ? kLowestClassSlot : 1, entries);
    registerElement(chart, 20000, 0, 0, 0, 0);
    // Steps without a result of their own report trouble only through the error bit, so it decides
    // the outcome here.
    return (chart->stateFlags & chartstate::error) ? 0 : 1;
}

} // namespace

// The distance from the start of the axis in length units: on a linear axis from 0 to 50 with
// length 10 the value 20 lies at 4. Values outside are not cut, so 60 gives 12. Equal limits
// divide by zero, and the non-finite result is returned as kMissingValue.
double mapAxisOffset(const ChartAxis& axis, double v) {
    if (!isXyzChartUsable(v)) return kMissingValue;
    const double t0 = transformedXyzChart(axis, axis.minimum);
    const double f = axis.length / (transformedXyzChart(axis, axis.maximum) - t0);
    const double offset = (transformedXyzChart(axis, v) - t0) * f;
    return isXyzChartUsable(offset) ? offset : kMissingValue;
}

// A reversed axis has its minimum above its maximum, and std::clamp requires ordered bounds, so
// the two are sorted first.
double clampToAxisRange(const ChartAxis& axis, double v) {
    const double lo = std::min(axis.minimum, axis.maximum);
    const double hi = std::max(axis.minimum, axis.maximum);
    return std::clamp(v, lo, hi);
}

// Counts the columns whose code is the value type: with codes 1, 2, 1 and type 1, ordinal 2 is
// column 3. The last column is left out because it holds the row coordinates. An ordinal that does
// not exist gives 0, which is never a grid column.
int32_t gridColumnOf(const XyzPlot& plot, int32_t ordinal) {
    for (int32_t c = 1, k = 0; c < plot.columns; ++c)
        if (plot.cells[0][c] == plot.valueType && ++k == ordinal) return c;
    return 0;
}

// Returns 1 when the contour chart is complete and otherwise whatever the cell map reports; 0
// means a step ended early. Settings already written to the axes and slots stay in that case,
// apart from the polar square, which the destruction of the pass puts back.
int16_t drawXyzChart(Chart* chart, ColumnTypeCounts*, double** cells, int32_t rows, int32_t columns,
                     const char* rowName, const char* valueName, const char* columnName, int16_t reRangeY,
                     int16_t reRangeValues) {
    const bool view3D = chart->kindFlags & kView3D;
    const bool cellMap = chart->kindFlags & kCellMap;
    // Both words are copied before any step runs, because the steps change the chart's flags while
    // they still need to know the original request.
    const uint32_t state = chart->stateFlags;
    const uint32_t before = chart->previousKindFlags;
    const bool exchanged = chart->layoutMode & kXyzChartZValueColumns;
    bool hasY = false, hasZ = false;
    // Looks for the preferred value types 1 and 3. A null grid skips the loop, and checkXyzGrid
    // reports it.
    for (int32_t c = 1; cells && c < columns; ++c) {
        hasY |= cells[0][c] == 1;
        hasZ |= cells[0][c] == 3;
    }
    // Normally the values stand on axis 4, or on 5 when no column has type 1, and the columns on
    // axis 20. In the exchanged layout the values stand on 20 or 21 and the columns on 4. The two
    // numbers never coincide, so the references below name different axes.
    const int16_t valueNumber = exchanged ? (hasZ ? 20 : 21) : (hasY ? 4 : 5);
    const int16_t columnNumber = exchanged ? 4 : 20;
    const int16_t valueType = exchanged ? (hasZ ? 3 : 10) : (hasY ? 1 : 8);
    const int16_t thirdType = exchanged ? 1 : 3;
    ChartAxis& y = chart->axes[0];
    ChartAxis& column = chart->axes[columnNumber - 1];
    ChartAxis& value = chart->axes[valueNumber - 1];
    ChartAxis& level = chart->axes[kXyzChartLevelAxis - 1];

    XyzPass p{.chart = chart,
              .cells = cells,
              .rows = rows,
              .columns = columns,
              .rowName = rowName,
              .valueName = valueName,
              .columnName = columnName,
              .reRangeY = reRangeY,
              .reRangeValues = reRangeValues,
              .view3D = view3D,
              .cellMap = cellMap,
              .state = state,
              .before = before,
              .valueNumber = valueNumber,
              .columnNumber = columnNumber,
              .valueType = valueType,
              .thirdType = thirdType,
              .y = y,
              .column = column,
              .value = value,
              .level = level};
    // Must run before the row axis is ranged, as that step ends the first-use state the view reset
    // tests for.
    setUpXyzView(p);
    if (!checkXyzGrid(p)) return 0;
    noteXyzRows(p);
    // Evaluated from left to right and stopped at the first failure. The rows are chosen after
    // their axis has its limits, and the row step may switch on reRangeY, which the column step
    // reads.
    if (!rangeXyzRowAxis(p) || !findXyzRowsInRange(p) || !rangeXyzColumnAxis(p) || !rangeXyzValueAxis(p)) return 0;
    startXyzCurvesAndLegend(p);
    // Needs the limits of both grid axes for equal scaling, and gives the positions that the end
    // points and the drawing take next.
    placeXyzAxes(p);
    if (!findXyzColumnsInRange(p) || !drawXyzAxesOrFrame(p)) return 0;
    // Follows the drawing of the axes, because in the 3-D view the level axis takes its limits
    // from there, and its length is set there in both views.
    layOutXyzLevelAxis(p);
    subdivideXyzLevels(p);
    makeXyzPlot(p);
    if (cellMap) return drawXyzCellMap(p);
    if (!drawXyzContours(p) || !drawXyzFlatAxes(p)) return 0;
    return finishXyzChart(p);
}
