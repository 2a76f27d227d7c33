// The drawn curve's columns in the result table.
#include "chart/render/curveresultcolumns.h"

#include <cmath>

#include "chart/layout/curvecount.h"
#include "chart/layout/resultcells.h"
#include "chart/model/chart.h"

namespace {
// Copies a drawn curve's X and Y data columns into the chart's result table, advancing
// chart->resultColumn after each column stored.
constexpr uint32_t kCurveToTable = 0x1000000; // ChartCurve::options5
constexpr uint32_t kCurveInTable = 0x40000000;
} // namespace

int16_t writeCurveResultColumns(Chart* chart, int32_t curveNumber, const ChartAxis* xAxis, const ChartAxis* yAxis) {
    const ChartCurve& c = chart->slots[wrapCurveNumber(curveNumber)];
    // Having nothing to write counts as success, so 0 is left to mean a failed write.
    if (!(chart->stateFlags & chartstate::resultsToTable) || !(c.options5 & kCurveToTable) ||
        (c.options5 & kCurveInTable))
        return 1;
    const ChartDataStore& s = chart->dataStore;
    auto write = [&](int32_t column, const ChartAxis* axis) {
        // A column number outside the data store is skipped as success and uses up no result
        // column.
        if (column < 1 || column > s.columns) return true;
        const double type = s.cells ? s.cells[0][column] : 0.0;
        // The range is tested before the cast because converting NaN or an oversized double to an
        // integer is undefined. A cell of 3.7 gives role 3, and -1 or 100 gives 0.
        const int16_t role = std::isfinite(type) && type >= 0 && type < 100 ? static_cast<int16_t>(type) : 0;
        const char* name = s.columnNames ? s.columnNames[column] : nullptr;
        if (!writeColumnCells(chart, column, role, chart->resultColumn, name, axis, 0, 0)) return false;
        ++chart->resultColumn;
        return true;
    };
    // A failed X column stops the Y column from being written. If only Y fails, resultColumn stays
    // advanced past X.
    return write(c.xColumn, xAxis) && write(c.yColumn, yAxis) ? 1 : 0;
}
