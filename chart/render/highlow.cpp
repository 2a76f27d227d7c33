// High-low charts.
#include "chart/render/highlow.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "chart/layout/axischain.h"
#include "chart/layout/barshapes.h"
#include "chart/layout/columnroles.h"
#include "chart/layout/curvecommands.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/curvedata.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/resultcells.h"
#include "chart/layout/valuelabel.h"
#include "chart/layout/valuemapping.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "chart/model/datastore.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/clippedpieces.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "resources/stringids.h"

namespace {

// With this bit drawHighLowRows draws ribbons that reach into the depth; without it, plain lines
// in the plane with a separate element for the ranges.
constexpr uint32_t kHighLowBlockBars = 0x1000;         // ChartCurve::options
constexpr uint32_t kHighLowCurveDrawn = 0x08;          // ChartCurve::options5
constexpr uint32_t kHighLowFullDrawCommand = 0x200000; // ChartCurve::options5
constexpr uint32_t kHighLowCurveToTable = 0x1000000;   // ChartCurve::options5
constexpr uint32_t kHighLowCurveInTable = 0x40000000;  // ChartCurve::options5
constexpr uint32_t kHighLowValueLabels = 0x01;         // ChartCurve::options3
constexpr uint32_t kHighLowDepthChart = 0x01;          // Chart::kindFlags
constexpr int kDepthExtent = 1;                        // ChartCurve::shapeValues
// Equals -2147483600. Rows count from 1, so no row number can be mistaken for it.
constexpr int32_t kNoTurn = static_cast<int32_t>(0x80000030);
constexpr int16_t kRangeRegistryCode = 3;
constexpr int32_t kRangeRegistryFlags = 264;

// A value at or above kMissingValue counts as missing, and so does NaN. Cells outside the table
// come back from cellOfHighLow as kMissingValue and therefore fail here as well.
bool isHighLowValue(double v) { return v < kMissingValue && !std::isnan(v); }

// Data rows and columns both start at 1; row 0 holds the column types that columnTypeOf reads. Any
// position outside the table reads as a missing value, so callers need no bounds check of their
// own.
double cellOfHighLow(const Chart* chart, int32_t row, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    if (!s.cells || row < 1 || row > s.rows || column < 1 || column > s.columns) return kMissingValue;
    return s.cells[row][column];
}

// The type is stored as a double in row 0 of the column. Without cells, or for a column outside
// the table, the type is 0.
int16_t columnTypeOf(const Chart* chart, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    if (!s.cells || column < 0 || column > s.columns) return 0;
    return static_cast<int16_t>(s.cells[0][column]);
}

const char* columnNameOfHighLow(const Chart* chart, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    return s.columnNames && column >= 0 && column <= s.columns ? s.columnNames[column] : nullptr;
}

// The value positions of a row: the point p and the range ends h and l.
struct Positions {
    int p, h, l;
};

// Slot 0 is what the row before links to. With width 3 it is also the point, so links join point
// to point; with width 4 the point is slot 1 and a link runs from it to slot 0 of the next row.
Positions positionsOf(const HighLowRows& rows) { return rows.width == 3 ? Positions{0, 1, 2} : Positions{1, 2, 3}; }

// State shared by the one or two passes that drawHighLowCurve makes over the same rows. `drawn`
// and `extent` add up over both passes, so they must not be reset in between. `view` stays null
// unless the curve has block bars.
struct RowWalk {
    Chart* chart;
    ChartCurve* curve;
    int32_t curveNumber;
    const HighLowRows* rows;
    const ChartAxis* xAxis;
    const ChartAxis* valueAxis;
    int32_t z;
    int32_t depth;
    const ViewProjection* view;
    int16_t drawn;
    // Whether a line or a ribbon of some extent was drawn: a line whose two
    // ends meet is not stored, so rows that all lie on one point with no
    // range draw nothing in the plane (a ribbon still has its depth).
    bool extent = false;
};

// The rows from first toward last; the row at which the painter's order
// turned, or kNoTurn after a full walk.
int32_t drawHighLowRows(RowWalk& w, int32_t first, int32_t last, int32_t step, int16_t reverse) {
    Chart* chart = w.chart;
    ChartCurve& curve = *w.curve;
    const HighLowRows& rows = *w.rows;
    const Positions at = positionsOf(rows);
    // The walk's curve number is the wrapped slot, so slot 2 gives element 23 for the curve and
    // 1023 for its ranges. drawHighLowCurve registers the elements under the same sums, so the
    // offsets must change together.
    const int16_t curveId = static_cast<int16_t>(w.curveNumber + 21);
    const int16_t rangeId = static_cast<int16_t>(w.curveNumber + 1021);
    const int32_t* clip = w.valueAxis->endPoints;
    const bool blocks = (curve.options & kHighLowBlockBars) != 0;
    setElementId(chart, curveId, 0);
    setAttributes(chart, &curve.line2, &curve.fill2);
    setDrawFlags(chart, (curve.options5 & kHighLowFullDrawCommand) ? 9 : 0x208);
    // With no rows the caller passes first 1 and last 0, which would count as a descending walk,
    // and row 1 was never filled.
    if (rows.count < 1) return kNoTurn;
    // The direction comes from the bounds, not from `step`: for a single row the bounds are equal
    // while the step may be -1.
    const int16_t down = last < first ? 1 : 0;
    for (int32_t i = first; isOrdered(down, i, last); i += step) {
        int32_t xA = 0, yA = 0, xB = 0, yB = 0;
        mapPointToDrawing(chart, rows.x[i], rows.at(i, at.p), &xA, &yA, w.xAxis, w.valueAxis, 0);
        // The link goes to the row with the next larger index whichever way the walk runs. The
        // last row has no successor, so its link shrinks to the point itself and reading past the
        // accepted rows is avoided.
        if (i < rows.count)
            mapPointToDrawing(chart, rows.x[i + 1], rows.at(i + 1, 0), &xB, &yB, w.xAxis, w.valueAxis, 0);
        else
            xB = xA, yB = yA;
        const int32_t yH = mapAxisValue(chart, rows.at(i, at.h), w.valueAxis);
        const int32_t yL = mapAxisValue(chart, rows.at(i, at.l), w.valueAxis);
        if (xA != xB || yA != yB || yL != yH || (blocks && w.depth != 0)) w.extent = true;
        if (!blocks) {
            emitClippedLine(chart, xA, yA, w.z, xB, yB, w.z, clip);
            // The range has its own line attributes and element. Both are set back afterwards,
            // because the next row's link is drawn with whatever is current.
            setAttributeRecord(chart, &curve.line3);
            setElementId(chart, rangeId, 0);
            // A range whose X lies outside the left and right clip bounds is skipped here; its two
            // ends in Y are left to the clipped drawing.
            if (isIntInRange(xA, clip[kClipLeft], clip[kClipRight]))
                emitClippedLine(chart, xA, yL, w.z, xA, yH, w.z, clip);
            setElementId(chart, curveId, 0);
            setAttributes(chart, &curve.line2, &curve.fill2);
            curve.legendSymbolWord |= 0x01;
        } else {
            // The test comes before the row is drawn, so the row returned is still undrawn and the
            // second pass has to include it.
            if (hasDrawingOrderTurned(chart, w.view, clip, xA, xB - xA, w.depth, reverse)) return i;
            setDrawFlags(chart, 0x400);
            // Row i's link lies between row i and row i + 1. Going up, the range comes first and
            // then the link; going down, the link comes first, so the pieces are painted in strict
            // sequence along the rows either way.
            if (step > 0) {
                emitClippedDepthQuad(chart, xA, yL, w.z, xA, yH, -w.depth, clip);
                emitClippedDepthQuad(chart, xA, yA, w.z, xB, yB, -w.depth, clip);
            } else {
                emitClippedDepthQuad(chart, xA, yA, w.z, xB, yB, -w.depth, clip);
                emitClippedDepthQuad(chart, xA, yL, w.z, xA, yH, -w.depth, clip);
            }
            setDrawFlags(chart, 4);
            curve.legendSymbolWord |= 0x10 | 0x800;
        }
        // Set for each row walked, even if its lines had no length; `extent` tells those cases
        // apart.
        w.drawn = 1;
        // The label shows the row's point value and stands at the point. Its frame attributes
        // replace the current ones, hence the reset for the next row.
        if (curve.options3 & kHighLowValueLabels) {
            setAttributeRecord(chart, &curve.valueLabels.style.frame);
            drawValueLabel(chart, xA, yA, w.z, 0, 0, w.valueAxis, rows.at(i, at.p), curve.options3 | 0x4000, 0, nullptr,
                           curve.valueLabels.style, &curve);
            setAttributes(chart, &curve.line2, &curve.fill2);
        }
        if (i == last) break;
    }
    return kNoTurn;
}

// Copies the curve's columns to the result table: X if there is one, then Y, then the further
// value columns found by the same search as in readHighLowRows. Running out of matching columns
// ends the loop and still returns 1; only a failed write returns 0.
int16_t writeHighLowColumns(Chart* chart, ChartCurve& curve, int32_t curveNumber, const ChartAxis* valueAxis,
                            int16_t valueType, int32_t width) {
    auto write = [&](int32_t column, const char* header, const ChartAxis* axis) {
        if (!writeColumnCells(chart, column, columnTypeOf(chart, column), chart->resultColumn, header, axis, 0, 0))
            return false;
        // Moves on only after a successful write, so a failed column does not use up a place.
        ++chart->resultColumn;
        return true;
    };
    if (curve.xColumn && !write(curve.xColumn, columnNameOfHighLow(chart, curve.xColumn), &chart->axes[0])) return 0;
    if (!curve.yColumn) return 1;
    if (!write(curve.yColumn, curve.legendText, valueAxis)) return 0;
    int32_t column = curve.yColumn;
    for (int32_t k = 1; k < width; ++k) {
        int16_t switched = 0;
        int32_t next = 0;
        if (!advanceColumnOfType(chart, curveNumber, &next, &switched, column, 1, valueType)) break;
        column = next;
        if (!write(column, columnNameOfHighLow(chart, column), valueAxis)) return 0;
    }
    return 1;
}

} // namespace

// readHighLowRows sets both pointers to null after freeing them on failure, so nothing is freed
// twice here.
HighLowRows::~HighLowRows() {
    freeMem(x);
    freeMem(values);
}

// May be called again on the same rows: the arrays of an earlier reading are freed first. It finds
// the value columns, sorts an index of the store's rows by X, then copies the accepted rows
// without gaps from place 1 on.
int16_t readHighLowRows(Chart* chart, int32_t curve, HighLowRows* rows) {
    freeMem(rows->x);
    freeMem(rows->values);
    rows->x = rows->values = nullptr;
    rows->count = 0;
    // Only the three-value flag is tested; without it, rows have four values.
    const int32_t b = (chart->kindFlags & highlowkind::threeValueRows) ? 3 : 4;
    rows->width = b;
    ChartCurve& c = chart->slots[wrapCurveNumber(curve)];
    const ChartDataStore& store = chart->dataStore;
    const int32_t n = store.cells ? std::max(store.rows, 0) : 0;
    int16_t valueType = 0;
    const ChartAxis* valueAxis = getCurveYAxis(chart, &c, &valueType);
    const ChartAxis* xAxis = &chart->axes[0];
    auto fail = [&]() {
        freeMem(rows->x);
        freeMem(rows->values);
        rows->x = rows->values = nullptr;
        rows->count = 0;
        chart->stateFlags |= chartstate::error;
        return int16_t{0};
    };
    // The columns of the row's values.
    int32_t columns[4] = {c.yColumn, 0, 0, 0};
    if (!valueAxis || c.yColumn < 1 || c.yColumn > store.columns) return fail();
    for (int32_t k = 1; k < b; ++k) {
        int16_t switched = 0;
        // Each search starts from the column found before, so the columns chain onward from Y. One
        // that cannot be found fails the whole reading.
        if (!advanceColumnOfType(chart, curve, &columns[k], &switched, columns[k - 1], 1, valueType)) return fail();
    }
    // allocMem takes a 32-bit size, so the largest array is measured in 64 bits first. With four
    // values a row takes 32 bytes, which allows n + 2 up to 67108863. The two smaller arrays then
    // fit too.
    if (static_cast<int64_t>(n + 2) * b * static_cast<int64_t>(sizeof(double)) > 0x7FFFFFF0) return fail();
    rows->x = static_cast<double*>(allocMem(static_cast<int32_t>((n + 2) * sizeof(double))));
    rows->values = static_cast<double*>(allocMem(static_cast<int32_t>((n + 2) * b * sizeof(double))));
    auto* order = static_cast<int32_t*>(allocMem(static_cast<int32_t>((n + 1) * sizeof(int32_t))));
    if (!rows->x || !rows->values || !order) {
        freeMem(order);
        return fail();
    }
    // With an X column the rows are read in the order of their X (rows
    // without X last, equal X in the store's order); the store keeps its own.
    std::iota(order, order + n, 1);
    // X values 5, missing, 2, 5 in rows 1 to 4 give the order 3, 1, 4, 2. Two rows without X
    // compare as equal, which the sort needs for a consistent order.
    if (c.xColumn)
        std::stable_sort(order, order + n, [&](int32_t a, int32_t bRow) {
            const double xa = cellOfHighLow(chart, a, c.xColumn), xb = cellOfHighLow(chart, bRow, c.xColumn);
            if (!isHighLowValue(xb)) return isHighLowValue(xa);
            return isHighLowValue(xa) && xa < xb;
        });
    bool reported = false;
    auto report = [&](int32_t row) {
        if (!reported) showMessage(ids::analysis::valueOutsideScale, 1, row);
        reported = true;
    };
    int32_t i = 1;
    for (int32_t j = 0; j < n; ++j) {
        const int32_t r = order[j];
        // Without an X column the store's row number is the X, so a row left out leaves a gap:
        // accepted rows 1 and 3 keep X 1 and 3.
        const double x = c.xColumn ? cellOfHighLow(chart, r, c.xColumn) : r;
        if (!isHighLowValue(x)) continue;
        if (!isValidAxisValue(xAxis->scaleTransform, x)) {
            report(r);
            break;
        }
        bool accepted = true;
        for (int32_t k = 0; k < b && accepted; ++k) {
            const double v = cellOfHighLow(chart, r, columns[k]);
            if (!isHighLowValue(v)) {
                accepted = false;
            } else if (!isValidAxisValue(valueAxis->scaleTransform, v)) {
                // A value the axis cannot show leaves the row out, as a
                // missing one does: no stale values of another row.
                report(r);
                accepted = false;
            } else {
                // Values go straight to place i, before the row is known to be accepted. A
                // rejected row leaves i alone, so the next accepted row overwrites all its slots.
                // With width 4, place 2 fills slots 8 to 11.
                rows->values[static_cast<int64_t>(i) * b + k] = v;
            }
        }
        if (!accepted) continue;
        rows->x[i] = x;
        ++i;
    }
    freeMem(order);
    // i is the next free place, so the count is one less.
    rows->count = i - 1;
    return 1;
}

// Reads the rows, walks them in painting order, then writes the result columns, the legend entry
// and the element registrations. The drawn bit is set only after the table step, so a failure
// there leaves the curve unmarked.
int16_t drawHighLowCurve(Chart* chart, int32_t* depthCursor, int32_t curveNumber) {
    setPrimitiveLevel(chart, 255);
    const int32_t slot = wrapCurveNumber(curveNumber);
    ChartCurve& curve = chart->slots[slot];
    HighLowRows rows;
    // Comes before the test for a curve already drawn, so a curve whose columns cannot be read
    // returns 0 in either case.
    if (!readHighLowRows(chart, curveNumber, &rows)) return 0;
    if (curve.options5 & kHighLowCurveDrawn) return 1;
    int16_t valueType = 0;
    const ChartAxis* valueAxis = getCurveYAxis(chart, &curve, &valueType);
    const ChartAxis* xAxis = &chart->axes[0];
    // The cursor belongs to the caller and keeps the advance, so the next curve starts from this
    // one's depth.
    if (chart->kindFlags & kHighLowDepthChart)
        *depthCursor += toDrawingCoord(chart, curve.shapeValues[kDepthExtent] + curve.depthOffset);
    RowWalk walk{chart, &curve, slot, &rows, xAxis, valueAxis, *depthCursor, 0, nullptr, 0};
    walk.depth = toDrawingCoord(chart, curve.shapeValues[kDepthExtent]);
    int32_t first = 1, last = rows.count, step = 1;
    // On an axis that runs backwards the rows are walked from the highest X down.
    if (xAxis->maximum < xAxis->minimum) first = rows.count, last = 1, step = -1;
    int16_t reverse = 0;
    ViewProjection view{};
    if (curve.options & kHighLowBlockBars) {
        setupViewProjection(chart, &view);
        walk.view = &view;
        // Turning flips whatever direction the axis gave. Five rows on a backward axis would go 5
        // to 1 with step -1; turned, they go 1 to 5 with step 1.
        if (chart->stateFlags & chartstate::turned) {
            step = -step;
            reverse = 1;
            std::swap(first, last);
        }
    }
    const int32_t turned = drawHighLowRows(walk, first, last, step, reverse);
    // If a walk from 1 to 5 turns at 3, the first pass has drawn 1 and 2, and this one draws 5, 4
    // and 3.
    if (turned != kNoTurn) {
        // The rest is drawn from the other end back to the row that turned.
        drawHighLowRows(walk, last, turned, -step, reverse ? 0 : 1);
    }
    // Rows that all lie on one point with no range show nothing (nor a label
    // at the point): the user is told, once a command, of the first curve.
    if (walk.drawn && !walk.extent && !(curve.options3 & kHighLowValueLabels)) {
        if (!chart->quietReports && !chart->fewPointsReported)
            showMessage(ids::analysis::tooFewPoints, 1, tableColumnOf(chart->dataStore, curve.yColumn), 2);
        // Set even when quiet reports held the message back.
        chart->fewPointsReported = true;
    }
    if ((chart->stateFlags & chartstate::resultsToTable) && chart->resultTable &&
        (curve.options5 & kHighLowCurveToTable) && !(curve.options5 & kHighLowCurveInTable) &&
        !writeHighLowColumns(chart, curve, curveNumber, valueAxis, valueType, rows.width))
        return 0;
    curve.options5 |= kHighLowCurveDrawn;
    // The walk sets bits here for each row it draws; while the word is zero the curve gets no
    // legend entry and no registration.
    if (curve.legendSymbolWord) {
        curve.legendSymbolWord |= 0x4200000;
        if (!buildCurveLegendText(chart, 1, slot, curve.yColumn, -1, nullptr)) return 0;
        if (!emitLegendEntry(chart, slot, curve.legendSymbolWord, nullptr)) return 0;
        // Ribbons draw their ranges under the curve's own element, so only the line form has a
        // range element to register, with the curve's element given as the last argument.
        if (!(curve.options & kHighLowBlockBars))
            registerElement(chart, static_cast<int16_t>(slot + 1021), 0, kRangeRegistryCode, kRangeRegistryFlags,
                            static_cast<int16_t>(slot + 21));
        registerCurveElement(chart, slot, static_cast<int32_t>(convertCurveFlags(curve.legendSymbolWord, 0)));
    }
    return 1;
}
