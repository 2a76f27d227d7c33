// Columns of a chart's data store by their types.
#include "chart/layout/chartcolumns.h"

#include <algorithm>

#include "chart/layout/columnscans.h"
#include "chart/layout/dateunits.h"
#include "chart/layout/scaletransform.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "resources/stringids.h"

namespace {

// Finds the columns of a chart's data store by the type number kept in row 0 and turns the values
// below it into positions and ranges. Columns and data rows count from 1, so 0 can stand for no
// column. Deviation columns are counted, checked against the number of Y columns and only then
// listed; widening a range takes such counts as its input. Values that a transformed axis cannot
// show are either treated as missing while a position is computed, or emptied in the store itself.
// Both ways use the limit below, so zero and negative values fall under it as well.
constexpr double kChartColumnsTiny = 1e-300;

// The store keeps the type as a double, hence the cast. The cells pointer is used unchecked here,
// so callers test it for null first.
int16_t columnTypeOf(const Chart* chart, int32_t column) {
    return static_cast<int16_t>(chart->dataStore.cells[0][column]);
}

// Only the low byte of scaleTransform takes part; higher bits must be masked off before a
// comparison with scaleLinear.
uint8_t transformOfChartColumns(const ChartAxis& axis) { return static_cast<uint8_t>(axis.scaleTransform & 0xFF); }

// The AxisNumber whose axis shows columns of the type; 0 for other types.
int16_t axisOfType(int16_t type) {
    switch (type) {
        case columnX:
        case columnXDev: return axisBottomX;
        case columnY:
        case columnYDev:
        case columnYDevPlus:
        case columnYDevMinus: return axisLeftY;
        case columnZ:
        case columnZ2: return axisZ;
        case columnXTop:
        case columnXTopDev: return axisTopX;
        case columnYRight:
        case columnYRightDev:
        case columnYRightDevPlus:
        case columnYRightDevMinus: return axisRightY;
        default: return 0;
    }
}

double cellPosition(const ChartAxis& axis, double origin, double scale, int32_t row, int32_t column,
                    const Chart* chart) {
    const double v = chart->dataStore.cells[row][column];
    // An empty cell leaves before the scale test, so it raises no message.
    if (v == kMissingValue) return kMissingValue;
    const uint8_t t = transformOfChartColumns(axis);
    if (t != scaleLinear && v < kChartColumnsTiny) {
        showMessage(ids::analysis::valueOutsideScale, 1, row);
        return kMissingValue;
    }
    // Value and axis minimum are both transformed before the subtraction, so scale counts in
    // transformed units. With transformed values 3 and 1, scale 2 and origin 5 the position is (3
    // - 1) * 2 + 5 = 9.
    return (transformScale(t, v) - transformScale(t, axis.minimum)) * scale + origin;
}

} // namespace

int32_t findColumnOfType(const Chart* chart, int16_t type) {
    if (!chart->dataStore.cells) return 0;
    for (int32_t c = 1; c <= chart->dataStore.columns; ++c)
        if (columnTypeOf(chart, c) == type) return c;
    return 0;
}

int32_t findYColumn(const Chart* chart) { return findColumnOfType(chart, columnY); }
int32_t findY2Column(const Chart* chart) { return findColumnOfType(chart, columnYRight); }
int32_t findXColumn(const Chart* chart) { return findColumnOfType(chart, columnX); }
int32_t findX2Column(const Chart* chart) { return findColumnOfType(chart, columnXTop); }
int32_t findZColumn(const Chart* chart) { return findColumnOfType(chart, columnZ); }
int32_t findZ2Column(const Chart* chart) { return findColumnOfType(chart, columnZ2); }

int32_t countColumnsOfType(int16_t type, const Chart* chart) {
    if (!chart->dataStore.cells) return 0;
    int32_t n = 0;
    for (int32_t c = 1; c <= chart->dataStore.columns; ++c)
        if (columnTypeOf(chart, c) == type) ++n;
    return n;
}

int16_t listColumnsOfType(Chart* chart, int16_t type, int32_t n, int32_t** list) {
    *list = nullptr;
    if (n <= 0) return 1;
    // Keeps (n + 1) * sizeof(int32_t) within 32 bits; the product below is formed in int32_t and
    // would overflow for a larger n.
    if (n >= INT32_MAX / static_cast<int32_t>(sizeof(int32_t)) - 1) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    auto* out = static_cast<int32_t*>(allocMem((n + 1) * static_cast<int32_t>(sizeof(int32_t))));
    if (!out) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    // Clears the unused entry 0 too, and leaves 0, which is no column number, wherever fewer than
    // n columns turn up.
    std::fill(out, out + n + 1, 0);
    int32_t k = 0;
    // The pre-increment below starts the list at entry 1, and k < n ends the scan once the list is
    // full, so surplus columns of the type cannot write past its end.
    for (int32_t c = 1; chart->dataStore.cells && c <= chart->dataStore.columns && k < n; ++c)
        if (columnTypeOf(chart, c) == type) out[++k] = c;
    *list = out;
    return 1;
}

// The secondary value sets (8, 10) take the deviation types 11 to 13, every
// other set 4 to 6.
namespace {
int16_t deviationTypeShift(int16_t set) { return set == 8 || set == 10 ? 7 : 0; }
} // namespace

int16_t collectYDeviationColumns(Chart* chart, int16_t set, int32_t yCount, int32_t* symmetricCount,
                                 int32_t* minusCount, int32_t* plusCount, int32_t** symmetric, int32_t** minus,
                                 int32_t** plus) {
    // With a shift of 7 the symmetric, minus and plus types 4, 6 and 5 become 11, 13 and 12.
    const int16_t shift = deviationTypeShift(set);
    const auto typeS = static_cast<int16_t>(columnYDev + shift);
    const auto typeA = static_cast<int16_t>(columnYDevMinus + shift);
    const auto typeB = static_cast<int16_t>(columnYDevPlus + shift);
    *symmetric = *minus = *plus = nullptr;
    // The counts are handed out before any check, so they are set even when the call fails.
    const int32_t nS = *symmetricCount = countColumnsOfType(typeS, chart);
    const int32_t nA = *minusCount = countColumnsOfType(typeA, chart);
    const int32_t nB = *plusCount = countColumnsOfType(typeB, chart);
    if (nS == 0 && nA == 0 && nB == 0) {
        showMessage(ids::analysis::noDeviationColumns, 1, "");
        return 0;
    }
    if (nS > yCount || nA > yCount || nB > yCount) {
        alertMessage(ids::analysis::tooManyDeviationColumns);
        return 0;
    }
    if (nS > 0) {
        if (nS != yCount) {
            alertMessage(ids::analysis::deviationColumnCount);
            return 0;
        }
        // One-sided columns beside a full symmetric set only cause a warning and are still listed
        // below.
        if (nA || nB) showMessage(ids::analysis::deviationsBesideSymmetric, 1, "");
    } else if (nA != yCount || nB != yCount) {
        alertMessage(ids::analysis::deviationColumnCount);
        return 0;
    }
    // A kind with count 0 gives a null list and still succeeds, so a failure here comes from the
    // size limit or the allocation. Lists built before it are released, and the caller gets all
    // the lists or none.
    if (!listColumnsOfType(chart, typeS, nS, symmetric) || !listColumnsOfType(chart, typeA, nA, minus) ||
        !listColumnsOfType(chart, typeB, nB, plus)) {
        for (int32_t** list : {symmetric, minus, plus}) {
            freeMem(*list);
            *list = nullptr;
        }
        return 0;
    }
    return 1;
}

// Symmetric columns take precedence: e is the high end of their range, and only without them the
// larger of the plus and minus ones. lower is set first because it needs the old upper. With e = 3
// the range 8 to 10 becomes 7 to 13, while 0 to 10 becomes 0 to 13, since 10 - 3 = 7 lies above 0.
void widenRangeByDeviations(const Chart* chart, int16_t set, int32_t symmetricCount, int32_t minusCount,
                            int32_t plusCount, double* lower, double* upper) {
    const int16_t shift = deviationTypeShift(set);
    double e = 0;
    double low = 0, high = 0;
    if (symmetricCount > 0) {
        if (getColumnTypeRange(static_cast<int16_t>(columnYDev + shift), chart, &low, &high, 1)) e = high;
    } else {
        if (plusCount > 0 && getColumnTypeRange(static_cast<int16_t>(columnYDevPlus + shift), chart, &low, &high, 1))
            e = high;
        if (minusCount > 0 &&
            getColumnTypeRange(static_cast<int16_t>(columnYDevMinus + shift), chart, &low, &high, 1) && high > e)
            e = high;
    }
    *lower = std::min(*lower, *upper - e);
    *upper += e;
}

void reportNoData() { alertMessage(ids::analysis::noChartData); }

double cellToXPosition(double scale, int32_t row, int32_t column, const Chart* chart) {
    const ChartAxis& x = chart->axes[axisBottomX - 1];
    return cellPosition(x, x.originX, scale, row, column, chart);
}

double cellToYPosition(double scale, int32_t row, int32_t column, const Chart* chart) {
    const ChartAxis& x = chart->axes[axisBottomX - 1];
    // The height of the origin comes from the bottom X axis, while minimum and transform come from
    // the left Y axis.
    return cellPosition(chart->axes[axisLeftY - 1], x.originY, scale, row, column, chart);
}

int16_t clearNonPositiveCells(Chart* chart, int32_t column) {
    ChartDataStore& store = chart->dataStore;
    if (!store.cells || column < 1 || column > store.columns) return 1;
    // Starts at row 1 because row 0 holds the column types. The cells are overwritten in the
    // store, so later readers see them as empty.
    for (int32_t row = 1; row <= store.rows; ++row) {
        double& v = store.cells[row][column];
        if (v != kMissingValue && v < kChartColumnsTiny) {
            showMessage(ids::analysis::valueOutsideScale, 1, row);
            v = kMissingValue;
        }
    }
    return 1;
}

int16_t checkColumnsForLogAxis(Chart* chart, int16_t type) {
    const int16_t n = axisOfType(type);
    // n is tested first, as axes[n - 1] would lie before the array for a type without an axis.
    if (n && transformOfChartColumns(chart->axes[n - 1]) == scaleLinear) return 1;
    if (!chart->dataStore.cells) return 1;
    for (int32_t c = 1; c <= chart->dataStore.columns; ++c)
        if (columnTypeOf(chart, c) == type) clearNonPositiveCells(chart, c);
    return 1;
}

void mergeXDateFormats(Chart* chart, ChartAxis* axis) {
    int32_t count = 0;
    collectAxisDateFormats(chart, axis, columnX, &count);
    collectAxisDateFormats(chart, axis, columnXTop, &count);
    if (axis->dateFlags & dateaxis::dateAxis) axis->dateFlags |= dateaxis::formatsMerged;
}
