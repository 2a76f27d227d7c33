/*
 * Turns the x and y columns of a chart's data store into a periodogram and puts the result in the
 * store's place. The valid rows are gathered into 1-based arrays, the oversampling and highest
 * frequency are taken from the template curve and checked, and the transform fills two work
 * arrays. A second store is then built from these, named and filled, and replaces the old one only
 * when it is complete, so a failure on the way leaves the chart's data as they were. Unusable data
 * or a grid past the limit give a message and the answer 1.
 */
#include "analysis/chart/lombchart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/chart/storecolumns.h"
#include "analysis/filterrecord.h"
#include "analysis/lombperiodogram.h"
#include "chart/layout/chartnames.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/columntypecounts.h"
#include "chart/model/datastore.h"
#include "framework/base/alert.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"

namespace analysis {

namespace {

// The abscissa, the power and one column for each of the six probabilities: 2 + 6 = 8.
constexpr int32_t kColumnsWithLevels = 8;

struct LombInput {
    // Element 0 is a placeholder that n() subtracts, so the arrays can be handed to 1-based code
    // as they are.
    std::vector<double> x{0.0}, y{0.0}; // 1-based
    int32_t xColumn = 0, yColumn = 0;
    int16_t xType = 2, yType = 1;
    double xmin = 0.0, xmax = 0.0;
    int n() const { return static_cast<int>(x.size()) - 1; }
};

// The valid rows of the abscissa (ColumnType 2, else 9, else row numbers)
// and the values (1, else 8).
bool collectInput(const ChartDataStore& store, LombInput& in) {
    in.xColumn = findColumnOfType(store, 2);
    if (!in.xColumn) {
        in.xColumn = findColumnOfType(store, 9);
        if (in.xColumn) in.xType = 9;
    }
    in.yColumn = findColumnOfType(store, 1);
    if (!in.yColumn) {
        in.yColumn = findColumnOfType(store, 8);
        in.yType = 8;
    }
    // Without a value column the input stays empty and the answer is still true; the caller then
    // meets n() == 0 and shows its message. False is kept for lack of memory.
    if (!in.yColumn) return true;
    try {
        for (int32_t r = 1; r <= store.rows; ++r) {
            const double x = readStoreCell(store, r, in.xColumn), y = readStoreCell(store, r, in.yColumn);
            if (!isPresentValue(x) || !isPresentValue(y)) continue;
            // The first valid row seeds both limits. This must come before the push_back, since
            // n() is 0 only until then.
            if (in.n() == 0) in.xmin = in.xmax = x;
            in.xmin = std::min(in.xmin, x);
            in.xmax = std::max(in.xmax, x);
            in.x.push_back(x);
            in.y.push_back(y);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The descriptors of the columns beyond the old ones.
void describeNewColumns(ChartDataStore& store, int32_t oldColumns) {
    if (!store.columnInfo) return;
    for (int32_t c = oldColumns + 1; c <= store.columns; ++c) {
        ChartColumnInfo& info = store.columnInfo[c - 1];
        info = ChartColumnInfo{};
        info.flags = 2;
        info.curveGroup = static_cast<int16_t>(c - 1);
    }
}

// In the level layout column c takes probability c - 3, so column 3 is named "Error prob. =
// 0.001"; without levels the columns from 3 on get empty names.
bool nameColumns(ChartDataStore& store, const std::string& xName, const std::string& yName, bool periods, bool levels) {
    std::string first = getResString(periods ? ids::analysis::periodWord : ids::analysis::frequencyWord);
    if (!xName.empty()) first += " " + xName;
    if (!setColumnName(store, 0, "") || !setColumnName(store, 1, first.c_str()) ||
        !setColumnName(store, 2, yName.c_str()))
        return false;
    for (int32_t c = 3; c <= store.columns; ++c) {
        char name[40] = "";
        if (levels) std::snprintf(name, sizeof name, "Error prob. = %g", kLombProbabilities[c - 3]);
        if (!setColumnName(store, c, name)) return false;
    }
    return true;
}

// Enters one abscissa and valueColumns values under the types the input was found with, after
// clearing the old counts; a null counts is allowed.
void setCounts(ColumnTypeCounts* counts, const LombInput& in, int32_t valueColumns) {
    if (!counts) return;
    *counts = ColumnTypeCounts{};
    (in.xType == 2 ? counts->x : counts->x2) = 1;
    counts->xTotal = 1;
    (in.yType == 1 ? counts->y : counts->y2) = valueColumns;
    counts->yTotal = valueColumns;
}

} // namespace

int16_t computeLombChart(Chart* chart, ColumnTypeCounts* counts) {
    ChartCurve& tmpl = chart->templateCurve;
    ChartDataStore& store = chart->dataStore;
    LombInput in;
    if (!collectInput(store, in)) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    const int n = in.n();
    // The mean Nyquist frequency needs two rows on two abscissae.
    if (n < 2 || !(in.xmax > in.xmin)) {
        showMessage(ids::analysis::fitNeedsTwoPoints, 1, tableColumnOf(store, in.yColumn));
        return 1;
    }
    double ofac = getLombOversampling(&tmpl);
    // The negated comparison also catches NaN, which together with zero, negative and infinite
    // settings falls back to 1.
    if (!(ofac > 0) || !std::isfinite(ofac)) ofac = 1.0;
    // The highest frequency as a multiple of the mean Nyquist frequency: 100 rows over a span of
    // 50 give 100 / (2 * 50) = 1, so a highest frequency of 2 makes hifac 2.
    double hifac = getLombHighest(&tmpl) / (n / (2.0 * (in.xmax - in.xmin)));
    if (!(hifac > 0) || !std::isfinite(hifac)) hifac = 1.0;
    // A grid past the limit is named as such, not as lack of memory.
    if (!(std::trunc(ofac * hifac * n * analysis::kLombSpread) < analysis::kLombMostGrid)) {
        showMessage(ids::analysis::periodogramTooLarge, 1, tableColumnOf(store, in.yColumn),
                    analysis::kLombMostFrequencies);
        return 1;
    }
    const int nout = countLombFrequencies(n, ofac, hifac);
    const int grid = countLombGrid(n, ofac, hifac);
    if (nout < 1) {
        showMessage(ids::analysis::fitNeedsTwoPoints, 1, tableColumnOf(store, in.yColumn));
        return 1;
    }
    std::vector<double> wk1, wk2;
    // Each array has 2 * grid elements plus the unused element 0; the 64-bit product keeps the
    // doubling from overflowing.
    if (grid == 0 || !takeWorkArray(wk1, 2 * static_cast<int64_t>(grid) + 1) ||
        !takeWorkArray(wk2, 2 * static_cast<int64_t>(grid) + 1)) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    int outCount = 0, jmax = 0;
    double prob = 0.0;
    lombPeriodogram(in.x.data(), in.y.data(), n, ofac, hifac, wk1.data(), wk2.data(), 2 * grid, &outCount, &jmax,
                    &prob);

    const bool levels = !(tmpl.filterFlags & filteropt::noSignificanceLines);
    const bool periods = (tmpl.filterFlags & filteropt::periodUnits) != 0;
    const int32_t oldColumns = store.columns;
    const int32_t columns = levels ? kColumnsWithLevels : std::max(oldColumns, 2);
    // Copied into strings now, because the store that holds these columns is released further
    // down.
    const std::string xName = getColumnName(store, in.xColumn), yName = getColumnName(store, in.yColumn);
    ChartDataStore fresh{};
    if (!copyDataStoreResized(&fresh, nout, columns, &store, nullptr, 0, 0)) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    describeNewColumns(fresh, oldColumns);
    // The copied row names belong to the old data rows and would label frequencies wrongly.
    freeStringArray(fresh.rowNames, fresh.rows + 1);
    fresh.rowNames = nullptr;
    if (!nameColumns(fresh, xName, yName, periods, levels)) {
        releaseDataStore(&fresh, 0);
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    const int half = n / 2;
    double** cells = fresh.cells;
    for (int32_t c = 1; c <= columns; ++c) {
        // Row 0 holds the column types. The level columns share the type of the values; other
        // columns past the second get 0.
        cells[0][c] = c == 1 ? in.xType : (c == 2 || levels) ? in.yType : 0;
        for (int32_t r = 1; r <= nout; ++r) cells[r][c] = (c <= 2 || !levels) ? 0.0 : kMissingValue;
    }
    for (int32_t r = 1; r <= nout; ++r) {
        cells[r][1] = periods ? 1.0 / wk1[r] : wk1[r];
        cells[r][2] = wk2[r] / half;
    }
    if (levels) {
        const double independent = 2.0 * nout / ofac;
        for (int c = 3; c <= kColumnsWithLevels; ++c) {
            // Divided by half like the powers, so that both stand on the same scale. Only the
            // first and last rows get the level; the rows between stay missing.
            const double level = logRatio(independent, kLombProbabilities[c - 3]) / half;
            cells[1][c] = cells[nout][c] = level;
        }
    }
    // The struct assignment hands the arrays of fresh over to the chart, so fresh must not be
    // released after this point.
    releaseDataStore(&store, 0);
    store = fresh;
    setCounts(counts, in, levels ? 7 : 1);
    if (chart->stateFlags & chartstate::writeResultTable) setLombHalfCount(&tmpl, half);
    return 1;
}

} // namespace analysis
