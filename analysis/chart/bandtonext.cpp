/*
 * Fills the area between a curve's own X and Y columns and the next columns of the same types,
 * copying both pairs into the result table when asked. drawBandToNextColumn loads the first pair,
 * points the curve's column numbers at the second, loads that through the same helpers and hands
 * both point sets to drawAreaBetween. The curve's xColumn and yColumn thus act as parameters of
 * the helpers, and a destructor puts them back on every way out.
 */
#include "analysis/chart/bandtonext.h"

#include "analysis/chart/curvebits.h"
#include "analysis/chart/curveanalysis.h"
#include "analysis/chart/sortedrows.h"
#include "chart/layout/axischain.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/curvedata.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/resultcells.h"
#include "chart/model/chart.h"
#include "chart/render/areapolygon.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"

namespace analysis {

namespace {

constexpr int16_t kBandElementId = 22; // curve 1 + 21
constexpr uint32_t kBandSample = 0x4600000;
constexpr int16_t kXType = 2;

// Owns the arrays of one load and frees them at scope exit, so the early returns below need no
// cleanup. Copying is deleted because two owners would free the same arrays.
struct Points {
    int32_t* rows = nullptr;
    double* x = nullptr;
    double* y = nullptr;
    double* w = nullptr;
    double* e = nullptr;
    double* b = nullptr;
    int32_t n = 0;
    Points() = default;
    Points(const Points&) = delete;
    Points& operator=(const Points&) = delete;
    ~Points() { freeCurveArrays(&rows, &x, &y, &w, &e, &b); }
};

// Row 0 of the cells holds the type number of each column; a column out of range or a missing type
// cell yields 0.
int16_t typeOf(const ChartDataStore& s, int32_t column) {
    if (!s.cells || column < 1 || column > s.columns || isMissingValue(s.cells[0][column])) return 0;
    return static_cast<int16_t>(s.cells[0][column]);
}

// The first column after `after` of the type; 0 none.
int32_t nextColumnOfType(const ChartDataStore& s, int16_t type, int32_t after) {
    for (int32_t c = after + 1; c <= s.columns; ++c)
        if (typeOf(s, c) == type) return c;
    return 0;
}

int32_t countBandToNextColumnsOfType(const ChartDataStore& s, int16_t type) {
    int32_t n = 0;
    for (int32_t c = 1; c <= s.columns; ++c) n += typeOf(s, c) == type ? 1 : 0;
    return n;
}

// The curve's points in the order of its X column.
bool loadSorted(Chart* chart, ChartCurve& c, Points& p) {
    // Takes c.xColumn as it stands at the call, so the second load sorts by the second pair's X
    // column.
    const SortedRows sorted(chart, c.xColumn);
    if (!sorted.ready()) return false;
    return loadCurveArrays(chart, 0, 0, &c, &p.rows, &p.x, &p.y, &p.w, 0, &p.e, 0, &p.n) != 0;
}

bool copyPair(Chart* chart, const ChartCurve& c, const char* yHeader, const ChartAxis* xAxis, const ChartAxis* yAxis) {
    const ChartDataStore& s = chart->dataStore;
    // A curve on row numbers has no X column, so its pair takes one result column instead of two.
    if (c.xColumn > 0) {
        const char* name = s.columnNames && s.columnNames[c.xColumn] ? s.columnNames[c.xColumn] : "";
        if (!writeColumnCells(chart, c.xColumn, typeOf(s, c.xColumn), chart->resultColumn, name, xAxis, 0, 0))
            return false;
        ++chart->resultColumn;
    }
    if (!writeColumnCells(chart, c.yColumn, typeOf(s, c.yColumn), chart->resultColumn, yHeader, yAxis, 0, 0))
        return false;
    ++chart->resultColumn;
    return true;
}

bool copiesToTable(const Chart* chart, const ChartCurve& c) {
    return (chart->stateFlags & chartstate::writeResultTable) && chart->resultTable &&
           (c.options5 & curvestate::copyToResultTable) && !(c.options5 & curvestate::copiedToResultTable);
}

} // namespace

int16_t drawBandToNextColumn(Chart* chart, int32_t curve, int32_t* depthShift) {
    const int32_t number = wrapCurveNumber(curve);
    if (number < 1 || number >= kChartSlotCount) return 0;
    ChartCurve& c = chart->slots[number];
    if (c.options5 & curvestate::curveDrawn) return 0;
    int16_t type = 0;
    const ChartAxis* xAxis = getCurveXAxis(chart, &c, &type);
    const ChartAxis* yAxis = getCurveYAxis(chart, &c, &type);
    if (!xAxis || !yAxis) return 0;
    const ChartDataStore& s = chart->dataStore;
    const int32_t xColumn = c.xColumn, yColumn = c.yColumn;
    struct ColumnsKept {
        ChartCurve& curve;
        int32_t x, y;
        ~ColumnsKept() {
            curve.xColumn = x;
            curve.yColumn = y;
        }
    } kept{c, xColumn, yColumn};

    Points first;
    if (!loadSorted(chart, c, first)) return 0;
    const bool copy = copiesToTable(chart, c);
    const char* legend = c.legendText && *c.legendText ? c.legendText
                         : s.columnNames && yColumn >= 0 && yColumn <= s.columns && s.columnNames[yColumn]
                             ? s.columnNames[yColumn]
                             : "";
    if (copy && !copyPair(chart, c, legend, xAxis, yAxis)) return 0;

    int32_t secondX = xColumn;
    if (chart->layoutFlags & plotflag::xFromRowNumbers) {
        secondX = 0;
    } else if (countBandToNextColumnsOfType(s, kXType) > 1 || countBandToNextColumnsOfType(s, typeOf(s, yColumn)) > 1) {
        // With column types 2, 1, 2, 1 and the curve on columns 1 and 2, the second pair is 3 and
        // 4. With types 2, 1, 1 no later X column exists, so Y columns 2 and 3 share X column 1.
        secondX = xColumn > 0 ? nextColumnOfType(s, typeOf(s, xColumn), xColumn) : 0;
        if (secondX == 0) secondX = xColumn;
    }
    const int32_t secondY = nextColumnOfType(s, typeOf(s, yColumn), yColumn);
    // Without a partner column the curve stays unmarked, so the ordinary pass can still draw it.
    if (secondY == 0) return 0;
    c.xColumn = secondX;
    c.yColumn = secondY;
    Points second;
    if (!loadSorted(chart, c, second)) return 0;
    if (copy &&
        !copyPair(chart, c, s.columnNames && s.columnNames[secondY] ? s.columnNames[secondY] : "", xAxis, yAxis))
        return 0;

    setElementId(chart, kBandElementId, 0);
    const uint32_t keptOptions = c.options;
    c.options |= curvebit::fillToBaseline;
    const int16_t filled = drawAreaBetween(chart, curve, yAxis, xAxis, first.n, first.x, first.y, second.n, second.x,
                                           second.y, *depthShift);
    c.options = keptOptions;
    // Set even when nothing was filled; analyseCurve reads it as alreadyDrawn and then leaves out
    // the curve's line.
    c.options5 |= curvestate::curveDrawn;
    const bool drawn = filled && first.n >= 1 && second.n >= 1 && !(chart->stateFlags & chartstate::error);
    if (drawn) {
        c.legendSymbolWord |= kBandSample;
        // Restored here, ahead of the destructor, so that the legend calls find the curve on its
        // first pair.
        c.xColumn = xColumn;
        c.yColumn = yColumn;
        if (!buildCurveLegendText(chart, 1, number, yColumn, -1, nullptr) ||
            !emitLegendEntry(chart, number, c.legendSymbolWord, nullptr))
            return 0;
    }
    return drawn ? 1 : 0;
}

} // namespace analysis
