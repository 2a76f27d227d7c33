// Curve data arrays.
#include "chart/layout/curvedata.h"

#include <algorithm>
#include <cmath>

#include "chart/layout/axischain.h"
#include "chart/model/datastore.h"
#include "chart/model/drawingcoord.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "resources/stringids.h"

namespace {

constexpr uint32_t kCurveDataPolarAngleBits = 0x1FE; // ChartAxis::valueMode
constexpr uint32_t kSmoothing = 0x80000000;
// Options for which rowMargin keeps at least one row beyond the range, even when smoothing would
// reduce the margin to 0.
constexpr uint32_t kMarginInterpolations = 0x00010000 | 0x00020000 | 0x04000000;
constexpr uint32_t kAnalysisInterpolation = 0x04000000;
constexpr uint32_t kOtherFit = 0x00020000;
constexpr uint32_t kPairedErrors = 0x800; // fitOptions
constexpr uint32_t kFitUsesDeviations = 0x10;

// Missing values sit at the top of the number range, so one comparison suffices; NaN fails it too.
bool isValid(double v) { return v < kMissingValue; }

// A cell of the store: the row number for a column outside the store; a
// cell that is not a number counts as missing.
double cellValue(const Chart* chart, int32_t row, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    // Column 0 therefore yields row numbers, which the loaders use for X when there is no X
    // column. The row is not checked here, so callers must keep it within 1..rows.
    if (column < 1 || column > s.columns) return row;
    const double v = s.cells[row][column];
    return std::isnan(v) ? kMissingValue : v;
}

bool hasRows(const Chart* chart) { return chart->dataStore.cells && chart->dataStore.rows >= 1; }

int16_t transformOfCurveData(const ChartAxis* axis) {
    // Only the low byte selects the transform. A null axis gives 0, for which isValidAxisValue
    // accepts every value.
    return axis ? static_cast<int16_t>(axis->scaleTransform & 0xFF) : 0;
}

bool hasSmoothing(const ChartCurve* curve) {
    return curve->curveValue != 0 || (curve->options & kSmoothing) || (curve->options4 & 0x01);
}

int32_t rowMargin(const ChartCurve* curve) {
    int32_t m = 1;
    // Smoothing replaces the default margin by half of curveValue: 7 gives 3 rows, while 0 or 1
    // gives none unless the next test raises it to 1.
    if (hasSmoothing(curve)) m = static_cast<int32_t>(static_cast<uint32_t>(curve->curveValue) / 2);
    if (m == 0 && (curve->options & kMarginInterpolations)) m = 1;
    return m;
}

bool hasFilter(const ChartCurve* curve) { return (curve->filterFlags & 0x0F) != 0; }

int16_t modelNumber(const ChartCurve* curve) { return curve->fit ? static_cast<int16_t>(curve->fit->model) : 0; }
int16_t parameterCount(const ChartCurve* curve) { return curve->fit ? curve->fit->termCount : 0; }

void freeCurveDataArray(void** array) {
    freeMem(*array);
    *array = nullptr;
}

// The first row from 1 whose value(s) are valid, kept within 1..rows - 1.
int32_t firstValidRow(const Chart* chart, int32_t xColumn, int32_t yColumn) {
    const int32_t rows = chart->dataStore.rows;
    int32_t first = 1;
    while (first <= rows) {
        const bool x = xColumn <= 0 || isValid(cellValue(chart, first, xColumn));
        if (x && isValid(cellValue(chart, first, yColumn))) break;
        ++first;
    }
    // The upper bound leaves at least two rows to load where the store has them: with 10 rows and
    // no valid one, first runs to 11 and comes back as 9. A single row gives 1.
    return std::max(1, std::min(first, std::max(1, rows - 1)));
}

void dropFits(ChartCurve* curve) {
    // modelNumber is nonzero only when the curve has a fit record, so the pointer cannot be null
    // inside the branch. The option bit and the stored model or degree are cleared together so
    // that they keep agreeing.
    if (modelNumber(curve) != 0) {
        curve->options &= ~curveoption::nonlinearFit;
        curve->fit->model = 0;
    }
    if (curve->curveMode > 0) {
        curve->options &= ~curveoption::polynomialFit;
        curve->curveMode = 0;
    }
}

} // namespace

// Tells whether a value can be shown under the axis transform. A missing value passes the positive
// test of transforms 1 to 3, so callers must still test isValid themselves.
int16_t isValidAxisValue(int16_t transform, double value) {
    switch (transform) {
        case 1:
        case 2:
        case 3: return value > 0.0;
        case 4: return std::fabs(value) > 1e-300;
        // The second test admits large negative values, whose exponential is close to 0: -1000
        // passes, while 1000 fails both halves.
        case 5: return std::fabs(value) < 700.0 || std::fabs(std::exp(value)) < 700.0;
        default: return 1;
    }
}

// Entry 0 is kept for the count, 1..n for the values and one entry is spare, so 100 doubles take
// 816 bytes. The size is computed in 64 bits, and a size above INT32_MAX fails like an exhausted
// memory. The old pointer is overwritten, not freed, so the caller must release it first.
int16_t allocPlotArray(Chart* chart, int32_t elementSize, void** array, int32_t n) {
    const int64_t bytes = (int64_t{n} + 2) * elementSize;
    *array = bytes > 0 && bytes <= INT32_MAX ? allocMem(static_cast<int32_t>(bytes)) : nullptr;
    if (*array) return 1;
    chart->stateFlags |= chartstate::error;
    return 0;
}

// Finds the last row whose X lies below low and the first later row whose X lies above high, then
// widens both ends until margin valid rows are included. With X = 10, 20, .. 100, low 35 and high
// 62, margin 1 gives rows 3..7 and margin 2 gives rows 2..8. The curve can thus be continued past
// the edges of the range.
void findRowRangeByX(Chart* chart, const ChartCurve* curve, int32_t margin, int32_t xColumn, int32_t yColumn,
                     double low, double high, int32_t* first, int32_t* last) {
    const int32_t rows = chart->dataStore.rows;
    const int32_t upper = std::max(1, rows - 1);
    auto valid = [&](int32_t r) {
        return isValid(cellValue(chart, r, xColumn)) && isValid(cellValue(chart, r, yColumn));
    };
    // With a filter the X limits are ignored, and the rows run from the first valid one to the
    // end.
    if (hasFilter(curve)) {
        *first = firstValidRow(chart, xColumn, yColumn);
        *last = rows;
        return;
    }
    int32_t f = 0;
    for (int32_t r = rows; r >= 1; --r) {
        // X needs no validity test here, because a missing value is too large to lie below an
        // ordinary limit.
        if (cellValue(chart, r, xColumn) < low && isValid(cellValue(chart, r, yColumn))) {
            f = r;
            break;
        }
    }
    // No row below low leaves f at 0, which becomes row 1.
    f = std::min(std::max(f, 1), upper);
    // Rows with a missing X or Y are passed over without counting towards the margin; row 1 ends
    // the walk even if the margin is not reached.
    for (int32_t counted = 0; f >= 1; --f) {
        if (valid(f)) ++counted;
        if (counted >= margin || f == 1) break;
    }
    f = std::max(f, 1);
    // One past the end means that no row lies above high; the clamp after the search turns it into
    // the last row.
    int32_t l = rows + 1;
    for (int32_t r = f; r <= rows; ++r) {
        const double x = cellValue(chart, r, xColumn);
        // Here the validity test of X is needed, since a missing value would compare greater than
        // high and end the range too early.
        if (isValid(x) && x > high && isValid(cellValue(chart, r, yColumn))) {
            l = r;
            break;
        }
    }
    l = std::min(std::max(l, 1), rows);
    for (int32_t counted = 0; l <= rows; ++l) {
        if (valid(l)) ++counted;
        if (counted >= margin || l >= rows) break;
    }
    *first = f;
    *last = std::min(l, rows);
}

// Chooses the rows to read: all of them without restrict, by the X column when there is one, and
// otherwise by taking low and high as row numbers. Limits given in descending order are swapped
// first, so an axis that runs backwards works too.
void findCurveRowRange(Chart* chart, const ChartCurve* curve, double low, double high, int16_t restrict,
                       int32_t xColumn, int32_t yColumn, int32_t* first, int32_t* last) {
    const int32_t rows = chart->dataStore.rows;
    *first = 1;
    *last = rows;
    if (!restrict || !hasRows(chart)) return;
    const int32_t m = rowMargin(curve);
    if (low >= high) std::swap(low, high);
    if (xColumn > 0) {
        findRowRangeByX(chart, curve, m, xColumn, yColumn, low, high, first, last);
        return;
    }
    if (hasFilter(curve)) {
        *first = firstValidRow(chart, 0, yColumn);
        *last = rows;
        return;
    }
    // Limits far outside the rows (or not numbers) are cut to the rows
    // before any conversion.
    const double highRow = std::isnan(high) ? rows : std::clamp(std::floor(high), -1.0, rows + 1.0);
    const double lowRow = std::isnan(low) ? 1.0 : std::clamp(std::ceil(low), -1.0, rows + 1.0);
    // The limits are rounded inwards and then widened by the margin: low 2.5 and high 6.2 with
    // margin 1 give 3 - 1 = 2 and 6 + 1 = 7. Each end then moves outwards over rows with a missing
    // Y until it meets a valid row or the end of the store.
    int32_t l = std::clamp(static_cast<int32_t>(highRow) + m, 1, rows);
    while (l < rows && !isValid(cellValue(chart, l, yColumn))) ++l;
    int32_t f = std::clamp(static_cast<int32_t>(lowRow) - m, 1, rows);
    while (f > 1 && !isValid(cellValue(chart, f, yColumn))) --f;
    *first = f;
    *last = l;
}

// Fills entries 1..n with a column, with row numbers or with a constant, and puts the count in
// entry 0. Values the axis transform cannot show become missing but keep their place, so entry k
// belongs to row firstRow + k - 1.
int16_t loadColumnArray(Chart* chart, const ChartAxis* axis, int32_t column, double** array, int16_t useConstant,
                        double constant, int32_t firstRow, int32_t lastRow) {
    const int32_t n = std::max(0, lastRow - firstRow + 1);
    // An array left from an earlier call is reused when its count matches; otherwise it is freed
    // here, since allocPlotArray would overwrite the pointer.
    if (*array && plotArrayCount(*array) != n) freeCurveDataArray(reinterpret_cast<void**>(array));
    if (!*array) {
        // One spare entry beyond the n values, as every plot array has.
        if (!allocPlotArray(chart, sizeof(double), reinterpret_cast<void**>(array), n)) return 0;
    }
    double* a = *array;
    const int16_t t = transformOfCurveData(axis);
    const bool check = axis && t != 0;
    if (useConstant) {
        if (check && !isValidAxisValue(t, constant)) {
            // A constant the scale cannot show is moved to the lower axis limit, so the array
            // still gets usable entries.
            constant = std::min(axis->minimum, axis->maximum);
            showMessage(ids::analysis::valueOutsideScale, 1, 0);
        }
        for (int32_t k = 1; k <= n; ++k) a[k] = constant;
    } else {
        int32_t firstInvalid = 0;
        for (int32_t k = 1; k <= n; ++k) {
            const int32_t row = firstRow + k - 1;
            double v = hasRows(chart) ? cellValue(chart, row, column) : row;
            if (check && !isValidAxisValue(t, v)) {
                // Only the first unusable row is remembered, so a column gives at most one
                // message. Cells that were already missing are not reported.
                if (firstInvalid == 0 && isValid(v)) firstInvalid = row;
                v = kMissingValue;
            }
            a[k] = v;
        }
        if (firstInvalid) showMessage(ids::analysis::valueOutsideScale, 1, firstInvalid);
    }
    a[0] = n;
    return 1;
}

namespace {

// Releases the arrays of a failed load and nulls the caller's pointers.
int16_t failLoad(std::initializer_list<void**> arrays) {
    // An entry may be null where the caller passed no array. Freeing also nulls the caller's
    // pointer, so it is not left pointing at released memory.
    for (void** a : arrays)
        if (a) freeCurveDataArray(a);
    return 0;
}

} // namespace

// Loads X, Y and row numbers with one entry for each row of the range. Unlike loadCurveArrays it
// leaves missing values in place, so the entries stay parallel to consecutive rows.
int16_t loadCurveRows(Chart* chart, ChartCurve* curve, int32_t** rows, double** x, double** y, int32_t* n) {
    *n = 0;
    if (curve->yColumn == 0 || !hasRows(chart)) return 0;
    int16_t xType = 0, yType = 0;
    const ChartAxis* xAxis = getCurveXAxis(chart, curve, &xType);
    const ChartAxis* yAxis = getCurveYAxis(chart, curve, &yType);
    if (!xAxis || !yAxis) return 0;
    int32_t first = 1, last = 0;
    findCurveRowRange(chart, curve, xAxis->minimum, xAxis->maximum, (curve->options5 & kRestrictToXRange) != 0,
                      curve->xColumn, curve->yColumn, &first, &last);
    const bool rowCategories = (chart->layoutFlags & kRowCategories) != 0;
    // Without row categories X must come from a column, so a curve that has none cannot be loaded.
    if (!rowCategories && curve->xColumn == 0) return 0;
    auto fail = [&] {
        return failLoad({reinterpret_cast<void**>(rows), reinterpret_cast<void**>(x), reinterpret_cast<void**>(y)});
    };
    // Column 0 makes cellValue return the row number, which serves as X for row categories.
    if (!loadColumnArray(chart, xAxis, rowCategories ? 0 : curve->xColumn, x, 0, 0.0, first, last)) return fail();
    const int32_t count = last - first + 1;
    freeCurveDataArray(reinterpret_cast<void**>(rows));
    if (!allocPlotArray(chart, sizeof(int32_t), reinterpret_cast<void**>(rows), count)) return fail();
    for (int32_t k = 1; k <= count; ++k) (*rows)[k] = first + k - 1;
    if (!loadColumnArray(chart, yAxis, curve->yColumn, y, 0, 0.0, first, last)) return fail();
    *n = count;
    curve->workValue = count;
    // Integration comes first, so a curve with both options gets the derivative of its running
    // sum.
    if (curve->options & curveoption::integrate) integrateCurve(chart, curve, *x, *y, count, first);
    if (curve->options & curveoption::differentiate) {
        const double status = differentiateCurve(*x, *y, count);
        // Fewer than three rows cannot be differentiated: Y is unchanged, the option is dropped
        // and the load still succeeds. A missing status, by contrast, means that memory ran out,
        // and it ends the load.
        if (status == -1.0) curve->options &= ~curveoption::differentiate;
        if (isMissingValue(status)) {
            chart->stateFlags |= chartstate::error;
            return fail();
        }
    }
    return 1;
}

namespace {

// What the steps of loadCurveArrays share: the curve, the caller's arrays,
// what the curve's options ask of the load and what the steps find. Lives on
// loadCurveArrays's stack.
struct CurveLoad {
    Chart* chart;
    ChartCurve* curve;
    int32_t** rows;
    double** x;
    double** y;
    double** deviation;
    double** xDeviation;
    int32_t* n;
    int16_t wantDeviation;
    int16_t wantXDeviation;
    // Fixed before the load starts. The option bit in the curve may be cleared while points are
    // copied, and checkLoadedPoints compares the two.
    bool interpolating;
    bool nonlinear;
    // Not constant: chooseDeviationColumns clears it when the fit has to be dropped, and the later
    // steps read it from here.
    bool polynomial;
    int32_t yColumn;
    bool paired; // errors given as a pair of columns
    bool anyFit;
    // 0 means that the deviation is not read; the load then neither allocates nor fills the
    // matching array.
    int32_t devColumn = 0, xDevColumn = 0;
    const ChartAxis* xAxis = nullptr;
    const ChartAxis* yAxis = nullptr;
    double fitFrom = 0, fitTo = 0;
    int32_t first = 1, last = 0;
    bool rowCategories = false;
    // Entries 1..k of the arrays are filled; k can be smaller than the number of rows in range.
    int32_t k = 0; // the points loaded
};

// Ends a failed load: the caller's arrays freed.
bool failCurveLoad(CurveLoad& p) {
    // failLoad returns 0, so the result is false and the steps can return it directly as their own
    // failure.
    return failLoad({reinterpret_cast<void**>(p.rows), reinterpret_cast<void**>(p.x), reinterpret_cast<void**>(p.y),
                     reinterpret_cast<void**>(p.deviation), reinterpret_cast<void**>(p.xDeviation)}) != 0;
}

// The deviation columns the load reads; a fit of paired errors without its
// column is dropped.
void chooseDeviationColumns(CurveLoad& p) {
    ChartCurve* curve = p.curve;
    const int16_t wantDeviation = p.wantDeviation;
    const int16_t wantXDeviation = p.wantXDeviation;
    uint32_t& options = p.curve->options;
    bool& polynomial = p.polynomial;
    const int32_t yColumn = p.yColumn;
    const bool paired = p.paired;
    const bool anyFit = p.anyFit;
    int32_t& devColumn = p.devColumn;
    int32_t& xDevColumn = p.xDevColumn;
    bool deviationError = false;
    if (wantDeviation) {
        // Paired errors need their column, so its absence is an error. Otherwise the Y deviations
        // are read only if some fit is on and options6 asks for them; the X deviations below do
        // not depend on a fit.
        if (curve->devColumn == 0 && paired)
            deviationError = true;
        else if (anyFit && (curve->options6 & (kPairedErrors | kFitUsesDeviations)))
            devColumn = curve->devColumn;
    }
    if (wantXDeviation) {
        if (curve->devXColumn == 0 && paired)
            deviationError = true;
        else
            xDevColumn = curve->devXColumn;
    }
    if (deviationError) {
        options &= ~curveoption::polynomialFit;
        curve->options6 &= ~kPairedErrors;
        // Cleared together with the option bit, because the later steps look at this copy and
        // would otherwise still restrict the points to the fit range.
        polynomial = false;
        showMessage(ids::analysis::deviationColumnMissing, 1, tableColumnOf(p.chart->dataStore, yColumn));
    }
}

// The axes and the rows in the range the curve is drawn or fitted over.
bool findRowsToLoad(CurveLoad& p) {
    Chart* chart = p.chart;
    ChartCurve* curve = p.curve;
    const bool interpolating = p.interpolating;
    const bool nonlinear = p.nonlinear;
    bool& polynomial = p.polynomial;
    const int32_t yColumn = p.yColumn;
    const ChartAxis*& xAxis = p.xAxis;
    const ChartAxis*& yAxis = p.yAxis;
    double& fitFrom = p.fitFrom;
    double& fitTo = p.fitTo;
    int32_t& first = p.first;
    int32_t& last = p.last;
    bool& rowCategories = p.rowCategories;
    int16_t xType = 0, yType = 0;
    xAxis = getCurveXAxis(chart, curve, &xType);
    yAxis = getCurveYAxis(chart, curve, &yType);
    if (!xAxis || !yAxis) return false;
    const int16_t restrict = (curve->options5 & kRestrictToXRange) != 0;
    fitFrom = curve->shapeValues[6];
    fitTo = curve->shapeValues[7];
    first = 1;
    last = chart->dataStore.rows;
    // Interpolations, fits and polar axes take their rows from the range stored in the curve,
    // other curves from the limits of the X axis. In the second case a filter leaves the full
    // range 1..rows set above.
    if (interpolating || nonlinear || polynomial || (xAxis->valueMode & kCurveDataPolarAngleBits))
        findCurveRowRange(chart, curve, fitFrom, fitTo, restrict, curve->xColumn, yColumn, &first, &last);
    else if (!hasFilter(curve))
        findCurveRowRange(chart, curve, xAxis->minimum, xAxis->maximum, restrict, curve->xColumn, yColumn, &first,
                          &last);
    rowCategories = (chart->layoutFlags & kRowCategories) != 0;
    if (!rowCategories && curve->xColumn == 0) return false;
    return true;
}

// The arrays, freed and allocated anew for the rows in range.
bool allocateCurveArrays(CurveLoad& p) {
    Chart* chart = p.chart;
    int32_t** rows = p.rows;
    double** x = p.x;
    double** y = p.y;
    double** deviation = p.deviation;
    double** xDeviation = p.xDeviation;
    int32_t& devColumn = p.devColumn;
    int32_t& xDevColumn = p.xDevColumn;
    int32_t& first = p.first;
    int32_t& last = p.last;
    auto fail = [&p] { return failCurveLoad(p); };
    // The largest number of points the range can give. copyCurveRows may keep fewer, so the true
    // count is written to entry 0 only in finishCurveArrays.
    const int32_t room = std::max(0, last - first + 1);
    for (void** a : {reinterpret_cast<void**>(rows), reinterpret_cast<void**>(x), reinterpret_cast<void**>(y)})
        freeCurveDataArray(a);
    // Deviation arrays that this load does not use are left as the caller passed them, unless the
    // load fails.
    if (devColumn) freeCurveDataArray(reinterpret_cast<void**>(deviation));
    if (xDevColumn) freeCurveDataArray(reinterpret_cast<void**>(xDeviation));
    // If one allocation fails, those that succeeded before it are released by fail.
    if (!allocPlotArray(chart, sizeof(double), reinterpret_cast<void**>(x), room) ||
        !allocPlotArray(chart, sizeof(double), reinterpret_cast<void**>(y), room) ||
        !allocPlotArray(chart, sizeof(int32_t), reinterpret_cast<void**>(rows), room) ||
        (devColumn && !allocPlotArray(chart, sizeof(double), reinterpret_cast<void**>(deviation), room)) ||
        (xDevColumn && !allocPlotArray(chart, sizeof(double), reinterpret_cast<void**>(xDeviation), room)))
        return fail();
    return true;
}

// The points of the rows in range that the axes can show.
void copyCurveRows(CurveLoad& p) {
    Chart* chart = p.chart;
    ChartCurve* curve = p.curve;
    int32_t** rows = p.rows;
    double** x = p.x;
    double** y = p.y;
    double** deviation = p.deviation;
    double** xDeviation = p.xDeviation;
    uint32_t& options = p.curve->options;
    const bool interpolating = p.interpolating;
    const bool nonlinear = p.nonlinear;
    bool& polynomial = p.polynomial;
    const int32_t yColumn = p.yColumn;
    const bool paired = p.paired;
    int32_t& devColumn = p.devColumn;
    int32_t& xDevColumn = p.xDevColumn;
    const ChartAxis*& xAxis = p.xAxis;
    const ChartAxis*& yAxis = p.yAxis;
    double& fitFrom = p.fitFrom;
    double& fitTo = p.fitTo;
    int32_t& first = p.first;
    int32_t& last = p.last;
    bool& rowCategories = p.rowCategories;
    int32_t& k = p.k;
    const int16_t xTransform = transformOfCurveData(xAxis), yTransform = transformOfCurveData(yAxis);
    int32_t firstInvalid = 0;
    for (int32_t row = first; row <= last; ++row) {
        // A value the transform cannot show is turned into a missing one, and the first such row
        // is kept for a single message after the loop.
        double xv = rowCategories ? row : cellValue(chart, row, curve->xColumn);
        double yv = cellValue(chart, row, yColumn);
        if (!isValidAxisValue(xTransform, xv)) {
            if (!firstInvalid && isValid(xv)) firstInvalid = row;
            xv = kMissingValue;
        }
        if (!isValidAxisValue(yTransform, yv)) {
            if (!firstInvalid && isValid(yv)) firstInvalid = row;
            yv = kMissingValue;
        }
        // Incomplete points are left out, so k falls behind the row number and the rows array
        // records where a point came from. For rows 4..8 with Y missing in row 6, entries 1..4
        // hold rows 4, 5, 7 and 8.
        if (!isValid(xv) || !isValid(yv)) continue;
        bool kept = true;
        // The row range includes margin rows outside the limits. A fit must not use them, so X is
        // tested again here; an interpolation also keeps points that lie within the visible axis
        // range.
        if (polynomial || nonlinear)
            kept = isInRange(xv, fitFrom, fitTo);
        else if (interpolating)
            kept = isInRange(xv, fitFrom, fitTo) || isInRange(xv, xAxis->minimum, xAxis->maximum);
        if (!kept) continue;
        ++k;
        (*x)[k] = xv;
        (*y)[k] = yv;
        (*rows)[k] = row;
        if (devColumn) {
            const double d = cellValue(chart, row, devColumn);
            double value = d;
            // A deviation that is missing or not positive is replaced by 0 for paired errors and
            // by 1 otherwise, so the entry always holds a number. With a valid second column the
            // pair is averaged: 2 and 4 give 3.
            if (!isValid(d) || d <= 0.0) {
                value = paired ? 0.0 : 1.0;
            } else if (paired && curve->devMinusColumn) {
                const double d2 = cellValue(chart, row, curve->devMinusColumn);
                if (isValid(d2) && d2 > 0.0) value = (d + d2) / 2.0;
            }
            (*deviation)[k] = value;
        }
        if (xDevColumn) {
            const double d = cellValue(chart, row, xDevColumn);
            (*xDeviation)[k] = isValid(d) && d > 0.0 ? d : 0.0;
        }
        // Interpolation needs strictly increasing X, so even two equal neighbours switch the
        // option off. Copying goes on, and the curve keeps its points.
        if (interpolating && k > 1 && !((*x)[k] > (*x)[k - 1])) options &= ~curveoption::interpolation;
    }
    if (firstInvalid) showMessage(ids::analysis::valueOutsideScale, 1, firstInvalid);
}

// The count and the checks of interpolation and fits on the points loaded.
bool checkLoadedPoints(CurveLoad& p) {
    ChartCurve* curve = p.curve;
    double** x = p.x;
    int32_t* n = p.n;
    uint32_t& options = p.curve->options;
    const bool interpolating = p.interpolating;
    const bool nonlinear = p.nonlinear;
    bool& polynomial = p.polynomial;
    const int32_t yColumn = p.yColumn;
    int32_t& k = p.k;
    auto fail = [&p] { return failCurveLoad(p); };
    *n = k;
    curve->workValue = k;
    // The message waits until all points are copied, so it appears once however many X values are
    // out of order.
    if (interpolating && !(options & curveoption::interpolation))
        alertMessage(ids::analysis::interpolationNeedsIncreasingX);
    // A polynomial of degree d needs d + 1 points. With 3 points and curveMode 4 the message asks
    // for 5 and the degree drops to 2; with fewer than 2 points it becomes 0.
    if (polynomial && k - 1 < curve->curveMode) {
        showMessage(ids::analysis::tooFewPoints, 1, tableColumnOf(p.chart->dataStore, yColumn), curve->curveMode + 1);
        curve->curveMode = static_cast<int16_t>(k < 2 ? 0 : k - 1);
    }
    // The fit needs two points more than it has parameters: 3 parameters need 5 points, and with 4
    // the model is cleared.
    if (nonlinear && k < parameterCount(curve) + 2) {
        // The message names the points the check needs.
        showMessage(ids::analysis::tooFewPoints, 1, tableColumnOf(p.chart->dataStore, yColumn),
                    parameterCount(curve) + 2);
        if (curve->fit) curve->fit->model = 0;
        options &= ~curveoption::nonlinearFit;
    }
    if (polynomial || nonlinear) {
        // Points that share one X give a fit nothing to work on. The check needs at least two
        // points, so a single point goes to the other message instead.
        bool allEqual = k >= 2;
        for (int32_t i = 2; i <= k && allEqual; ++i) allEqual = (*x)[i] == (*x)[1];
        if (allEqual) {
            showMessage(ids::analysis::fitXAllEqual, 1, tableColumnOf(p.chart->dataStore, yColumn));
            dropFits(curve);
        } else if (k < 2) {
            showMessage(ids::analysis::fitNeedsTwoPoints, 1, tableColumnOf(p.chart->dataStore, yColumn));
            dropFits(curve);
        }
        // A load without points fails like any other: its arrays go.
        if (k == 0) return fail();
    }
    return true;
}

// The counts in element 0; the integral or derivative in place of the
// points where the curve asks for one.
int16_t finishCurveArrays(CurveLoad& p) {
    Chart* chart = p.chart;
    ChartCurve* curve = p.curve;
    int32_t** rows = p.rows;
    double** x = p.x;
    double** y = p.y;
    double** deviation = p.deviation;
    double** xDeviation = p.xDeviation;
    int32_t* n = p.n;
    uint32_t& options = p.curve->options;
    int32_t& devColumn = p.devColumn;
    int32_t& xDevColumn = p.xDevColumn;
    int32_t& first = p.first;
    int32_t& k = p.k;
    auto fail = [&p] { return failCurveLoad(p); };
    (*x)[0] = k;
    (*y)[0] = k;
    if (devColumn) (*deviation)[0] = k;
    if (xDevColumn) (*xDeviation)[0] = k;
    // Runs on the loaded points only, but gets first so that the sum can start with the rows
    // before the range.
    if (options & curveoption::integrate) integrateCurve(chart, curve, *x, *y, k, first);
    if (options & curveoption::differentiate) {
        const double status = differentiateCurve(*x, *y, k);
        if (isMissingValue(status)) {
            chart->stateFlags |= chartstate::error;
            return fail();
        }
        // A negative status means fewer than three points, and Y is untouched. Otherwise at least
        // the first and last points are now missing, so compactCurveArrays removes the gaps and
        // updates *n.
        if (status < 0.0) {
            curve->options &= ~curveoption::differentiate;
        } else if (!compactCurveArrays(rows, x, y, n, 1)) {
            chart->stateFlags |= chartstate::error;
            return fail();
        }
    }
    return 1;
}

} // namespace

int16_t loadCurveArrays(Chart* chart, int32_t columnOverride, int16_t forAnalysis, ChartCurve* curve, int32_t** rows,
                        double** x, double** y, double** deviation, int16_t wantDeviation, double** xDeviation,
                        int16_t wantXDeviation, int32_t* n) {
    *n = 0;
    // A reference, so options that the steps clear stay cleared in the curve after the load. The
    // flags derived below are taken before that happens.
    uint32_t& options = curve->options;
    const bool interpolating =
        (options & curveoption::splineInterpolation) || (forAnalysis && (options & kAnalysisInterpolation));
    const bool nonlinear = forAnalysis && (options & curveoption::nonlinearFit);
    bool polynomial = forAnalysis && (options & curveoption::polynomialFit);
    const int32_t yColumn = columnOverride != 0 ? columnOverride : curve->yColumn;
    const bool paired = (curve->options6 & kPairedErrors) != 0;
    const bool anyFit = (options & (kOtherFit | curveoption::nonlinearFit | curveoption::polynomialFit)) != 0;

    CurveLoad p{.chart = chart,
                .curve = curve,
                .rows = rows,
                .x = x,
                .y = y,
                .deviation = deviation,
                .xDeviation = xDeviation,
                .n = n,
                .wantDeviation = wantDeviation,
                .wantXDeviation = wantXDeviation,
                .interpolating = interpolating,
                .nonlinear = nonlinear,
                .polynomial = polynomial,
                .yColumn = yColumn,
                .paired = paired,
                .anyFit = anyFit};
    // The order of the steps is fixed: the deviation columns decide which arrays are allocated,
    // the row range gives their size, and the checks need the copied points. Returning before the
    // allocation leaves the caller's arrays as they were.
    chooseDeviationColumns(p);
    if (!hasRows(chart)) return 0;
    if (!findRowsToLoad(p) || !allocateCurveArrays(p)) return 0;
    copyCurveRows(p);
    if (!checkLoadedPoints(p)) return 0;
    return finishCurveArrays(p);
}

// Replaces Y by its running sum; the distances between X values play no part. The sum starts with
// the valid rows before firstRow, so a restricted range continues the total of the whole column.
// For Y values 1, 2, 3, 4 and firstRow 3 it starts at 3 and yields 6 and 10.
void integrateCurve(Chart* chart, const ChartCurve* curve, const double* x, double* y, int32_t n, int32_t firstRow) {
    double s = 0.0;
    const bool rowCategories = (chart->layoutFlags & kRowCategories) != 0;
    if (hasRows(chart)) {
        const int32_t before = std::min(firstRow - 1, chart->dataStore.rows);
        for (int32_t r = 1; r <= before; ++r) {
            const double v = cellValue(chart, r, curve->yColumn);
            if (!isValid(v)) continue;
            // Rows without a usable X are not points of the curve, so they must not add to the
            // starting sum either.
            if (!rowCategories && !isValid(cellValue(chart, r, curve->xColumn))) continue;
            s += v;
        }
    }
    double previous = s;
    for (int32_t k = 1; k <= n; ++k) {
        // A missing point stays missing, and the sum carries on unchanged to the next valid one.
        if (!isValid(x[k]) || !isValid(y[k])) continue;
        y[k] += previous;
        previous = y[k];
    }
}

// Returns 0 when Y has been replaced, -1 when there are fewer than three entries and kMissingValue
// when memory ran out; in the last two cases Y is untouched.
double differentiateCurve(const double* x, double* y, int32_t n) {
    if (n < 3) return -1.0;
    // The slopes go to a separate array because a point's original Y is still needed for the slope
    // at the next point.
    auto* derivative = static_cast<double*>(allocMem(static_cast<int32_t>((int64_t{n} + 1) * sizeof(double))));
    if (!derivative) return kMissingValue;
    for (int32_t k = 0; k <= n; ++k) derivative[k] = kMissingValue;
    // Walk the valid points keeping the last two: the derivative of the
    // middle one is the slope between the midpoints of its two intervals.
    int32_t previous = 0, current = 0;
    for (int32_t k = 1; k <= n; ++k) {
        if (!isValid(x[k]) || !isValid(y[k])) continue;
        // Entries start at 1, so 0 means that two valid points have not been seen yet. The first
        // and the last valid point therefore get no derivative.
        if (previous) {
            const double mx1 = x[previous] + (x[current] - x[previous]) / 2;
            const double my1 = y[previous] + (y[current] - y[previous]) / 2;
            const double mx2 = x[current] + (x[k] - x[current]) / 2;
            const double my2 = y[current] + (y[k] - y[current]) / 2;
            const double dx = mx2 - mx1;
            // For the points (0, 0), (2, 4) and (4, 16) the midpoints are (1, 2) and (3, 10), so
            // the slope at X = 2 is 8 / 2 = 4. Midpoints with the same X give a missing value
            // instead of a division by zero.
            derivative[current] = dx == 0.0 ? kMissingValue : (my2 - my1) / dx;
        }
        previous = current;
        current = k;
    }
    for (int32_t k = 1; k <= n; ++k) y[k] = derivative[k];
    freeMem(derivative);
    return 0.0;
}

// Copies the entries to keep into new arrays and swaps them in. With onlyValid the incomplete
// points go; without it just the first entry goes, so 5 entries become 4 whether valid or not.
int16_t compactCurveArrays(int32_t** rows, double** x, double** y, int32_t* n, int16_t onlyValid) {
    const int32_t count = *n;
    int32_t kept = 0;
    for (int32_t k = 1; k <= count; ++k)
        if (isValid((*x)[k]) && isValid((*y)[k])) ++kept;
    if (!onlyValid) kept = std::max(0, count - 1);
    const int32_t bytes = static_cast<int32_t>((int64_t{kept} + 2) * sizeof(double));
    auto* nx = static_cast<double*>(allocMem(bytes));
    auto* ny = static_cast<double*>(allocMem(bytes));
    auto* nr = static_cast<int32_t*>(allocMem(static_cast<int32_t>((int64_t{kept} + 2) * sizeof(int32_t))));
    // The caller's arrays have not been touched at this point, so after a failure they and *n
    // still describe the old points.
    if (!nx || !ny || !nr) {
        freeMem(nx);
        freeMem(ny);
        freeMem(nr);
        return 0;
    }
    // With onlyValid every valid entry stays: after a differentiation the
    // first is missing anyway, and a curve that was not differentiated
    // keeps its first point.
    int32_t m = 0;
    for (int32_t k = onlyValid ? 1 : 2; k <= count; ++k) {
        if (onlyValid && !(isValid((*x)[k]) && isValid((*y)[k]))) continue;
        ++m;
        nx[m] = (*x)[k];
        ny[m] = (*y)[k];
        // The row array is optional on entry; without one the new array is filled with 0.
        nr[m] = *rows ? (*rows)[k] : 0;
    }
    nx[0] = ny[0] = m;
    // The old arrays can go only now, after the copy loop has read them.
    freeMem(*x);
    freeMem(*y);
    freeMem(*rows);
    *x = nx;
    *y = ny;
    *rows = nr;
    *n = m;
    return 1;
}

// Adds b to a entry by entry, provided both exist and have equal counts. Where either value is
// missing, the entry of a stays as it is, so a gap in b does not remove a point from a.
int16_t addCurveArrays(double* a, const double* b) {
    if (!a || !b || a[0] != b[0]) return 0;
    const int32_t n = plotArrayCount(a);
    for (int32_t k = 1; k <= n; ++k)
        if (isValid(a[k]) && isValid(b[k])) a[k] += b[k];
    return 1;
}
