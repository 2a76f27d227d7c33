/*
 * Replaces a chart's real column by the halved real parts of its Fourier transform. The rows with
 * a value are collected first, reordered into a work array, transformed there and written back
 * from row 1 on. All checks and allocations that can fail come before the first write to a cell,
 * so a return of 0 leaves the cell values as they were.
 */
#include "analysis/chart/charttransform.h"

#include <new>
#include <vector>

#include "analysis/chart/powerspectrum.h"
#include "analysis/chart/storecolumns.h"
#include "analysis/fft.h"
#include "chart/layout/filteroptions.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"

namespace analysis {

namespace {

// v & (v - 1) clears the lowest set bit, so only a power of two gives 0; the lower bound rejects
// 1, 0 and negative counts.
bool isPowerOfTwo(int64_t v) { return v >= 2 && (v & (v - 1)) == 0; }

} // namespace

int16_t transformChartData(Chart* chart) {
    ChartCurve& tmpl = chart->templateCurve;
    // Has to be decided before curveCount is overwritten with 1 below.
    if (chart->curveCount == 1)
        tmpl.filterFlags |= filteropt::realInputOnly;
    else
        tmpl.filterFlags &= ~filteropt::realInputOnly;
    ChartDataStore& store = chart->dataStore;
    const int32_t xColumn = findColumnOfType(store, 2);
    const int32_t reColumn = findColumnOfType(store, 1);
    const int32_t imColumn = reColumn ? findColumnOfType(store, 1, reColumn) : 0;
    chart->curveCount = 1;
    if (reColumn) chart->slots[1].yColumn = reColumn;

    std::vector<int32_t> valid{0}; // 1-based chart rows
    try {
        for (int32_t r = 1; reColumn && r <= store.rows; ++r)
            if (isPresentValue(readStoreCell(store, r, xColumn)) && isPresentValue(readStoreCell(store, r, reColumn)))
                valid.push_back(r);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const int64_t n = static_cast<int64_t>(valid.size()) - 1;
    const int64_t count = n - 1;
    // Five valid rows give count 4 and pass. Without a real column no row is collected, count is
    // -1 and the function ends here, so reColumn is nonzero from here on.
    if (!isPowerOfTwo(count)) {
        showMessage(ids::analysis::transformNeedsOddPowerRows, 1);
        return 0;
    }
    std::vector<double> data;
    if (!takeWorkArray(data, 2 * count + 1)) return 0;
    // Wrap-around order: the centre and the positive half, then the
    // negative half; the first row (−T) is left out.
    int64_t k = 1;
    auto put = [&](int64_t i) {
        const int32_t r = valid[static_cast<size_t>(i)];
        const double im = imColumn ? readStoreCell(store, r, imColumn) : 0.0;
        data[static_cast<size_t>(2 * k - 1)] = store.cells[r][reColumn];
        data[static_cast<size_t>(2 * k)] = isPresentValue(im) ? im : 0.0;
        ++k;
    };
    // For count 4 the valid rows go in as 3, 4, 5, 2: abscissae -2, -1, 0, 1, 2 become 0, 1, 2,
    // -1.
    for (int64_t i = count / 2 + 1; i <= count + 1; ++i) put(i);
    for (int64_t i = 2; i <= count / 2; ++i) put(i);
    complexFft(data.data(), static_cast<int>(count), 0);

    // The abscissa now holds frequencies: its column and the X axis say so
    // (they kept the name of the time column).
    if (xColumn) {
        const char* frequency = getResString(ids::analysis::frequencyWord);
        if (!setColumnName(store, xColumn, frequency)) {
            alertMessage(ids::framework::outOfMemory);
            return 0;
        }
        titleAnalysisAxis(chart->axes[0], frequency, true);
    }
    // Read before the loop below overwrites the column. A last abscissa of 2 gives a step of 0.25;
    // one of 0 leaves no step, and the column is filled with missing values.
    const double last = xColumn ? store.cells[valid[static_cast<size_t>(n)]][xColumn] : 0.0;
    const double step = last != 0.0 ? 1.0 / last / 2.0 : 0.0;
    for (int32_t r = 1; r <= store.rows; ++r) {
        if (r <= count) {
            store.cells[r][reColumn] = data[static_cast<size_t>(2 * r - 1)] / 2.0;
            if (xColumn) store.cells[r][xColumn] = step != 0.0 ? r * step : kMissingValue;
        } else {
            store.cells[r][reColumn] = kMissingValue;
            if (xColumn) store.cells[r][xColumn] = kMissingValue;
        }
    }
    return 1;
}

} // namespace analysis
