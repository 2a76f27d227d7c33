/*
 * Checks whether the data columns of a chart suit its kind, and derives the curve count and the
 * number of axes from them. The public checks go through checkColumnsOf, which passes table charts
 * at once, turns the store for charts drawn by rows, and otherwise goes straight to
 * checkStoreColumns. That function examines the data sets one by one and stores curveCount and
 * checkValue in the chart only if the outcome is 1. Lack of memory is told through the error bit
 * of stateFlags, which callers save and restore around a check.
 */
#include "chart/layout/columncheck.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

#include "chart/layout/columncounts.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/rolelimits.h"
#include "chart/layout/rolerules.h"
#include "chart/layout/rowcurves.h"
#include "chart/layout/valuematrix.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"

namespace {

constexpr int32_t kNameFileChars = 80;
constexpr int32_t kNameSize = 200;

// Byte n counted from the low end: for kindFlags 0x00012000 byte 0 is 0x00, byte 1 is 0x20 and
// byte 2 is 0x01.
uint32_t kindByte(const Chart* chart, int n) { return (chart->kindFlags >> (8 * n)) & 0xFF; }

// A store without data links is one data set.
int16_t countDataSets(const ChartDataStore* store) {
    return store->links && store->linkCount > 0 ? store->linkCount : 1;
}

// A missing name gives an empty string, never null, so callers can measure and print the result
// without a test.
const char* fileNameOf(const ChartDataStore* store, int16_t dataSet) {
    if (!store->links || dataSet >= store->linkCount || !store->links[dataSet].fileName) return "";
    return store->links[dataSet].fileName;
}

// The maximum is taken role by role, because the data sets share the axes: one set with two left
// axes and another with one left and one right need two left and one right, 3 in sum and not 4.
void raiseAxes(AxesInUse* most, const AxesInUse& axes) {
    most->bottomX = std::max(most->bottomX, axes.bottomX);
    most->leftY = std::max(most->leftY, axes.leftY);
    most->depth = std::max(most->depth, axes.depth);
    most->topX = std::max(most->topX, axes.topX);
    most->rightY = std::max(most->rightY, axes.rightY);
    most->depth2 = std::max(most->depth2, axes.depth2);
}

int32_t sumAxes(const AxesInUse& a) { return a.bottomX + a.leftY + a.depth + a.topX + a.rightY + a.depth2; }

struct MemDeleter {
    void operator()(void* p) const { freeMem(p); }
};

} // namespace

void getDataSetName(const ChartDataStore* store, int16_t dataSet, char* name, int32_t size) {
    if (size <= 0) return;
    const char* file = fileNameOf(store, dataSet);
    const char* suffix = getResString(ids::analysis::dataSetSuffix);
    // One byte is held back for the terminator, and the file name goes before the suffix when
    // space is short: with size 10 a name of 12 characters is cut to 9 and the suffix gets no
    // room, while a name of 5 leaves it 4.
    const size_t fileChars = std::min<size_t>(strnlen(file, kNameFileChars), static_cast<size_t>(size - 1));
    std::memcpy(name, file, fileChars);
    const size_t suffixChars = std::min(std::strlen(suffix), static_cast<size_t>(size - 1) - fileChars);
    std::memcpy(name + fileChars, suffix, suffixChars);
    name[fileChars + suffixChars] = '\0';
}

namespace {

int16_t checkDataSetColumnsOf(Chart* chart, ChartDataStore* store, ColumnTypeCounts* totals, ColumnTypeCounts* counts,
                              int16_t dataSet, const ColumnRoleLimits* limits, int16_t skipMatrixSetUp,
                              int32_t* firstGood, int16_t* result, bool* matrixRefused);

int16_t checkStoreColumns(Chart* chart, ColumnTypeCounts* totals, int16_t skipMatrixSetUp, bool* matrixRefused) {
    ColumnRoleLimits limits;
    getColumnRoleLimits(chart, &limits);
    ChartDataStore* store = &chart->dataStore;
    const int16_t dataSets = countDataSets(store);
    const std::unique_ptr<int32_t, MemDeleter> totalsBlock(
        static_cast<int32_t*>(allocMem(static_cast<int32_t>(dataSets * sizeof(int32_t)))));
    if (!totalsBlock) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    const std::span<int32_t> columnTotals(totalsBlock.get(), static_cast<size_t>(dataSets));
    int16_t result = 1;
    *totals = ColumnTypeCounts{};
    ColumnTypeCounts counts;
    // Each call overwrites counts, so only the totals per data set outlast this loop.
    // checkDataSetColumnsOf counts a set again before it is checked.
    for (int16_t d = 0; d < dataSets; ++d) columnTotals[d] = countColumnTypes(store, d, &limits, &counts, 1);

    // No data set with role columns: each is reported. (The one data set of
    // a single-set store is reported alike.)
    if (std::all_of(columnTotals.begin(), columnTotals.end(), [](int32_t n) { return n == 0; })) {
        for (int16_t d = 0; d < dataSets; ++d) showMessage(ids::analysis::noRoleColumns, 1, fileNameOf(store, d));
        return 0;
    }

    int32_t firstGood = -1;
    // Matrix kinds leave the loop below before curvesNeeded is called and so keep this value.
    int32_t curves = kMaxLayoutCurves;
    AxesInUse most{};
    bool matrix = false;
    for (int16_t d = 0; d < dataSets; ++d) {
        // An empty data set is passed over without a message as long as another set has role
        // columns.
        if (columnTotals[d] == 0) continue;
        const int16_t r = checkDataSetColumnsOf(chart, store, totals, &counts, d, &limits, skipMatrixSetUp, &firstGood,
                                                &result, matrixRefused);
        // A matrix kind takes the first data set that has role columns; the sets after it are not
        // looked at.
        if (r == 2) {
            matrix = true;
            break;
        }
        if (r != 1) continue;
        curves = curvesNeeded(chart, &counts);
        AxesInUse axes;
        countAxesInUse(chart, &counts, &axes);
        raiseAxes(&most, axes);
        addColumnTypeCounts(totals, &counts);
    }
    // One good data set is enough. If the second of three sets fails, result is 0 but firstGood is
    // 0 as well, so the answer becomes 1; if all fail, firstGood stays -1 and the chart's curve
    // count is left alone.
    if (!matrix && result == 0 && firstGood >= 0) result = 1;
    if (result == 1) {
        chart->curveCount = std::min(curves, kMaxLayoutCurves);
        chart->checkValue = sumAxes(most);
    }
    return result;
}

// A chart drawn by rows is checked on the store turned for its rows (a
// curve a row, a point a value column); the user's store stays as it is.
int16_t checkRowCurveColumns(Chart* chart, ColumnTypeCounts* totals, int16_t skipMatrixSetUp, bool* matrixRefused) {
    // Tested before the store is turned, since each row would become a curve.
    if (chart->dataStore.rows > kMostRowCurves) {
        showMessage(ids::analysis::tooManyRows, 1, kMostRowCurves);
        return 0;
    }
    ChartDataStore turned;
    if (!makeRowCurveStore(chart->dataStore, &turned)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    // The turned store stands in the chart during the check because the functions called there,
    // such as curvesNeeded, read chart->dataStore. A return between here and the restoring
    // assignment would leave the chart with the turned store. It is released through the chart,
    // before the user's record overwrites it.
    const ChartDataStore users = chart->dataStore;
    chart->dataStore = turned;
    const int16_t result = checkStoreColumns(chart, totals, skipMatrixSetUp, matrixRefused);
    releaseDataStore(&chart->dataStore, 0);
    chart->dataStore = users;
    return result;
}

int16_t checkColumnsOf(Chart* chart, ColumnTypeCounts* totals, int16_t skipMatrixSetUp, bool* matrixRefused) {
    // Table charts pass without a count, so totals is not written for them.
    if (kindByte(chart, 1) & 0x02) return 1; // table charts
    if (drawsRowCurves(chart)) return checkRowCurveColumns(chart, totals, skipMatrixSetUp, matrixRefused);
    return checkStoreColumns(chart, totals, skipMatrixSetUp, matrixRefused);
}

// Returns 1 for a set that passed, 0 for one that failed and 2 for a matrix kind, which tells the
// caller to stop. A failure also clears the caller's result, and later good sets do not set it
// again here.
int16_t checkDataSetColumnsOf(Chart* chart, ChartDataStore* store, ColumnTypeCounts* totals, ColumnTypeCounts* counts,
                              int16_t dataSet, const ColumnRoleLimits* limits, int16_t skipMatrixSetUp,
                              int32_t* firstGood, int16_t* result, bool* matrixRefused) {
    countColumnTypes(store, dataSet, limits, counts, 1);
    char name[kNameSize];
    getDataSetName(store, dataSet, name, sizeof name);
    chart->templateCurve.options5 &= ~kGridScatteredData;

    if (kindByte(chart, 0) & 0x0C) { // matrix kinds
        // The error bit tells of a lack of memory in this preparation
        // alone: a refusal of the roles is told apart from it.
        const uint32_t errorBefore = chart->stateFlags & chartstate::error;
        chart->stateFlags &= ~chartstate::error;
        if (!prepareMatrixColumns(chart, counts, skipMatrixSetUp)) {
            showMessage(ids::analysis::zColumnsDoNotPair, 1, name, 1);
            if (matrixRefused && !(chart->stateFlags & chartstate::error)) *matrixRefused = true;
        }
        chart->stateFlags |= errorBefore;
        *totals = *counts;
        // Also returned after a refusal, with result untouched, so checkStoreColumns still answers
        // 1; only matrixRefused carries the refusal outwards.
        return 2;
    }
    // The first check that fails ends the chain, so the later ones do not run for this set.
    const bool passed = checkRoleMinimums(name, counts, limits) && checkRoleMaximums(name, counts, limits) &&
                        checkPairedColumns(name, counts, limits, (kindByte(chart, 0) & 0x20) ? 1 : 0) &&
                        checkDeviationColumns(name, counts, limits);
    if (!passed) {
        *result = 0;
        return 0;
    }
    if (*firstGood == -1) *firstGood = dataSet;
    return 1;
}

} // namespace

int16_t checkChartColumns(Chart* chart, ColumnTypeCounts* totals, int16_t skipMatrixSetUp) {
    return checkColumnsOf(chart, totals, skipMatrixSetUp, nullptr);
}

int16_t checkChartColumnsToCompute(Chart* chart, ColumnTypeCounts* totals) {
    // The bit is cleared so that afterwards it speaks of this check alone, and the old state is
    // added back at the end so that an earlier error is not lost.
    const uint32_t errorBefore = chart->stateFlags & chartstate::error;
    chart->stateFlags &= ~chartstate::error;
    bool matrixRefused = false;
    const int16_t checked = checkColumnsOf(chart, totals, 0, &matrixRefused);
    // A check that ran out of memory itself is reported here: no
    // computation follows to report it.
    if (!checked && (chart->stateFlags & chartstate::error)) alertMessage(ids::graph::outOfMemory);
    chart->stateFlags |= errorBefore;
    return matrixRefused ? 0 : checked;
}

int16_t checkDataSetColumns(Chart* chart, ChartDataStore* store, ColumnTypeCounts* totals, ColumnTypeCounts* counts,
                            int16_t dataSet, const ColumnRoleLimits* limits, int16_t skipMatrixSetUp,
                            int32_t* firstGood, int16_t* result) {
    return checkDataSetColumnsOf(chart, store, totals, counts, dataSet, limits, skipMatrixSetUp, firstGood, result,
                                 nullptr);
}

// The first matching kind decides, so the order of the tests matters. Divisions drop the
// remainder: 7 y columns in groups of three give 2 curves. Several branches return more than
// kMaxLayoutCurves if the data does, and checkStoreColumns applies the limit.
int32_t curvesNeeded(const Chart* chart, const ColumnTypeCounts* counts) {
    const uint32_t b0 = kindByte(chart, 0), b1 = kindByte(chart, 1), b2 = kindByte(chart, 2);
    const uint32_t options = chart->templateCurve.options;
    const int32_t rows = chart->dataStore.rows;
    if (b1 & 0x20) return counts->yTotal / 3;
    if (b1 & 0x40) return counts->yTotal / 4;
    if ((b0 & 0x80) || (b1 & 0x01)) return rows;
    if ((b1 & 0x80) && (options & 0x10)) return counts->yTotal - 1;
    if (((b2 & 0x01) && (options & 0x30)) || (b0 & 0x20)) return counts->yTotal / 2;
    if (b0 & 0x08) return kMaxLayoutCurves;
    if (b0 & 0x02) return std::min(rows, kMaxLayoutCurves);
    if (b0 & 0x04) return kMaxLayoutCurves;
    return counts->yTotal;
}

void countAxesInUse(const Chart* chart, const ColumnTypeCounts* counts, AxesInUse* axes) {
    const uint32_t b0 = kindByte(chart, 0), b1 = kindByte(chart, 1);
    *axes = AxesInUse{};
    if ((b0 & 0x0C) || (b1 & 0x10)) {
        *axes = AxesInUse{.bottomX = 1, .leftY = 2, .depth = 2};
    } else if (b1 & 0x01) {
        *axes = AxesInUse{.bottomX = 1, .leftY = 2, .depth = 1};
    } else if (b0 & 0x42) {
        *axes = AxesInUse{.bottomX = 1, .leftY = 1};
    } else if (b0 & 0x20) {
        *axes = AxesInUse{.bottomX = 1, .leftY = 1, .rightY = 1};
    } else if (b0 & 0x80) {
        *axes = AxesInUse{.bottomX = 2, .leftY = 1};
    } else if (b1 & 0x04) {
        // Here every y column has a left axis of its own: x with three y columns makes 1 + 3 = 4
        // axes.
        axes->bottomX = counts->x > 0 ? 1 : 0;
        axes->leftY = static_cast<int16_t>(counts->y);
    } else {
        // For the remaining kinds a role counts as one axis however many columns it has.
        axes->bottomX = counts->x > 0;
        axes->leftY = counts->y > 0;
        axes->depth = counts->z > 0;
        axes->topX = counts->x2 > 0;
        axes->rightY = counts->y2 > 0;
        axes->depth2 = counts->z2 > 0;
    }
    // Applies after whichever branch ran, but never replaces a depth count already given.
    if (axes->depth == 0 && (b0 & 0x01)) axes->depth = 1;
}
