/*
 * Rewrites column types, and for hundred-percent stacks also cell values, directly in the chart's
 * data store, and later reverses this from side arrays that the caller holds in between. Row 0 of
 * the cells carries the column types and data starts at row 1 and column 1. Each prepare or merge
 * call is paired with its restore call, and the store's rows and columns must keep their number
 * and order until then, because saved types and values are matched by position alone.
 */
#include "chart/layout/stackedvalues.h"

#include <limits>

#include "chart/layout/columncounts.h"
#include "chart/layout/curvecount.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "resources/stringids.h"

namespace {

constexpr double kTinySum = 1e-300;

int16_t* allocSavedTypes(Chart* chart) {
    // The size is worked out in 64 bits so that a large column count cannot wrap before the
    // INT32_MAX test. The extra element lets the array be indexed by the 1-based column number.
    const int64_t bytes = (static_cast<int64_t>(chart->dataStore.columns) + 1) * static_cast<int64_t>(sizeof(int16_t));
    int16_t* saved = bytes <= INT32_MAX ? static_cast<int16_t*>(allocMem(static_cast<int32_t>(bytes))) : nullptr;
    if (!saved) {
        chart->stateFlags |= chartstate::error;
        return nullptr;
    }
    for (int32_t c = 0; c <= chart->dataStore.columns; ++c) saved[c] = -1;
    return saved;
}

void putTypesBack(Chart* chart, const int16_t* saved) {
    // Starts at 1 because element 0 holds no column's type.
    for (int32_t c = 1; c <= chart->dataStore.columns; ++c)
        if (saved[c] != -1) chart->dataStore.cells[0][c] = saved[c];
}

int16_t columnStackedValuesType(const Chart* chart, int32_t c) {
    return static_cast<int16_t>(chart->dataStore.cells[0][c]);
}

// The type the Y columns were unified onto.
int16_t stackedType(const int16_t* saved) { return saved[0] == columnY ? columnYRight : columnY; }

int32_t countStackedColumns(const Chart* chart, int16_t type) {
    int32_t n = 0;
    for (int32_t c = 1; c <= chart->dataStore.columns; ++c)
        if (columnStackedValuesType(chart, c) == type) ++n;
    return n;
}

} // namespace

int16_t prepareStackedValues(Chart* chart, ColumnTypeCounts* counts, int32_t yColumns, int16_t** savedTypes,
                             double** rowFactors) {
    *savedTypes = nullptr;
    *rowFactors = nullptr;
    int16_t* saved = allocSavedTypes(chart);
    if (!saved) return 0;
    // Copied before the counts change, so that undo can return them whole.
    const ColumnTypeCounts before = *counts;
    ChartDataStore& store = chart->dataStore;

    // One side for every Y column.
    const bool toLeft = counts->y >= counts->y2;
    const int16_t from = toLeft ? columnYRight : columnY;
    const int16_t to = toLeft ? columnY : columnYRight;
    // Recorded even when no column has to move, since stackedType derives the stacked side from it
    // during the restore.
    saved[0] = from;
    for (int32_t c = 1; c <= store.columns; ++c) {
        if (columnStackedValuesType(chart, c) != from) continue;
        saved[c] = from;
        store.cells[0][c] = to;
    }
    *columnTypeCount(counts, to) = counts->yTotal;
    *columnTypeCount(counts, from) = 0;
    counts->yBothSides = 0;

    // Types go back before the array holding them is freed. The caller's pointers are still null
    // here, as they are set only on success.
    auto undo = [&] {
        putTypesBack(chart, saved);
        freeMem(saved);
        *counts = before;
    };

    const uint32_t flags = chart->layoutFlags;
    // The empty-cell test is skipped only when the bars flag is set without stackedBars. It runs
    // before any value is scaled, so undo has only types and counts to reverse.
    if (!(flags & layoutflag::bars) || (flags & layoutflag::stackedBars)) {
        for (int32_t c = 1; c <= store.columns; ++c) {
            if (columnStackedValuesType(chart, c) != to) continue;
            for (int32_t r = 1; r <= store.rows; ++r) {
                if (store.cells[r][c] != kMissingValue) continue;
                alertMessage(ids::analysis::emptyChartCell);
                undo();
                return 0;
            }
        }
    }
    if (!(chart->stateFlags & chartstate::stacksOfHundred)) {
        *savedTypes = saved;
        return 1;
    }

    // Hundred-percent form: factors, then the values before scaling.
    const int32_t stacked = countStackedColumns(chart, to);
    // One block holds both parts: 3 rows and 2 stacked columns take 3 + 1 + 6 = 10 doubles, with
    // factors at 0..3 and the original values from index 4.
    const int64_t count = static_cast<int64_t>(store.rows) + 1 + static_cast<int64_t>(store.rows) * stacked;
    const int64_t bytes = count * static_cast<int64_t>(sizeof(double));
    double* factors = bytes <= INT32_MAX ? static_cast<double*>(allocMem(static_cast<int32_t>(bytes))) : nullptr;
    if (!factors) {
        chart->stateFlags |= chartstate::error;
        undo();
        return 0;
    }
    // The equal part given to each value of a row whose sum is too small to divide by, 25 for 4
    // columns. The fallbacks keep the divisor above 0.
    const double share = 100.0 / (yColumns > 0 ? yColumns : (stacked > 0 ? stacked : 1));
    double* original = factors + store.rows + 1;
    factors[0] = kMissingValue;
    for (int32_t r = 1; r <= store.rows; ++r) {
        double sum = 0;
        bool any = false;
        for (int32_t c = 1; c <= store.columns; ++c) {
            // Missing cells are copied too, so the restore can step through the copy one element
            // per stacked cell.
            if (columnStackedValuesType(chart, c) != to) continue;
            const double v = store.cells[r][c];
            *original++ = v;
            if (v == kMissingValue) continue;
            sum += v;
            any = true;
        }
        // Values 20 and 30 give the factor 2 and become 40 and 60. Minus infinity marks a row that
        // gets equal shares; negative sums fall under this as well.
        const double factor = !any             ? kMissingValue
                              : sum < kTinySum ? -std::numeric_limits<double>::infinity()
                                               : 100.0 / sum;
        factors[r] = factor;
        if (!any) continue;
        for (int32_t c = 1; c <= store.columns; ++c) {
            if (columnStackedValuesType(chart, c) != to || store.cells[r][c] == kMissingValue) continue;
            store.cells[r][c] = factor == -std::numeric_limits<double>::infinity() ? share : store.cells[r][c] * factor;
        }
    }
    *savedTypes = saved;
    *rowFactors = factors;
    return 1;
}

void restoreStackedValues(Chart* chart, int16_t** savedTypes, double** rowFactors) {
    ChartDataStore& store = chart->dataStore;
    // Values must go back before the types: the stacked columns are recognised by their unified
    // type, which putTypesBack removes.
    if (*rowFactors && *savedTypes) {
        const int16_t type = stackedType(*savedTypes);
        const double* factors = *rowFactors;
        const double* original = factors + store.rows + 1;
        for (int32_t r = 1; r <= store.rows; ++r) {
            for (int32_t c = 1; c <= store.columns; ++c) {
                if (columnStackedValuesType(chart, c) != type) continue;
                // The pointer advances even for a row without values, whose cells were never
                // changed; otherwise later rows would receive the wrong values.
                const double v = *original++;
                if (factors[r] != kMissingValue) store.cells[r][c] = v;
            }
        }
    }
    if (*rowFactors) freeMem(*rowFactors);
    *rowFactors = nullptr;
    if (*savedTypes) {
        putTypesBack(chart, *savedTypes);
        freeMem(*savedTypes);
    }
    *savedTypes = nullptr;
}

int16_t mergeTopXColumns(Chart* chart, ColumnTypeCounts* counts, int16_t** savedTypes) {
    *savedTypes = allocSavedTypes(chart);
    if (!*savedTypes) return 0;
    int16_t* saved = *savedTypes;
    for (int32_t c = 1; c <= chart->dataStore.columns; ++c) {
        if (columnStackedValuesType(chart, c) != columnXTop) continue;
        saved[c] = columnXTop;
        chart->dataStore.cells[0][c] = columnX;
    }
    // The old count is kept because counts->x2 is about to be cleared, and the restore needs it to
    // split the total again.
    saved[0] = static_cast<int16_t>(counts->x2);
    counts->x += counts->x2;
    counts->x2 = 0;
    counts->xBothSides = 0;
    return 1;
}

void restoreTopXColumns(Chart* chart, ColumnTypeCounts* counts, int16_t** savedTypes) {
    if (!*savedTypes) return;
    const int16_t* saved = *savedTypes;
    putTypesBack(chart, saved);
    counts->x2 = saved[0];
    // Subtracting reverses the merge: counts of 1 and 2 became 3 and 0, and return to 1 and 2. The
    // flag is then derived from the restored counts.
    counts->x -= saved[0];
    counts->xBothSides = counts->x && counts->x2 ? 1 : 0;
    freeMem(*savedTypes);
    *savedTypes = nullptr;
}
