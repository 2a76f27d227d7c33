/*
 * Turns a data table on its side, so that a line chart can draw each data row as a curve of its
 * own. makeRowCurveStore picks the value columns by the role codes in row 0 of the cells,
 * allocates the turned store and fills in roles, names, values and links; turnStoreToRowCurves
 * puts the result in place of a chart's store. Cells and names count their data from 1, while
 * columnInfo and the list of value columns count from 0.
 */
#include "chart/layout/rowcurves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdatacopy.h"
#include "chart/model/chartenums.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/ownedstring.h"

namespace {

// Roles are kept as doubles in row 0 of the cells, so they are rounded to the nearest integer, not
// truncated, before being compared.
int32_t roleOfRowCurveColumn(const ChartDataStore& store, int32_t column) {
    return static_cast<int32_t>(std::lround(store.cells[0][column]));
}

// The name of a row without one: its value in the first X column, as a
// number is written.
int16_t nameRowCurveByX(const ChartDataStore& from, int32_t row, int32_t xColumn, char** name) {
    // Column 0 never holds data, so it can stand for "no X column". Returning 1 here and for a
    // missing value leaves the name null without being taken for a failed allocation.
    if (xColumn == 0) return 1;
    const double x = from.cells[row][xColumn];
    if (x == kMissingValue || !std::isfinite(x)) return 1;
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", x);
    return setString(name, text);
}

} // namespace

bool drawsRowCurves(const Chart* chart) { return chart->kind == chartKindLine && chart->subtype == kRowCurvesSubtype; }

int16_t makeRowCurveStore(const ChartDataStore& from, ChartDataStore* to) {
    *to = ChartDataStore{};
    std::vector<int32_t> values; // the value columns of `from`, in order
    int32_t xColumn = 0;
    if (from.cells) {
        for (int32_t c = 1; c <= from.columns; ++c) {
            const int32_t role = roleOfRowCurveColumn(from, c);
            if (role == columnY || role == columnYRight) values.push_back(c);
            if (role == columnX && xColumn == 0) xColumn = c;
        }
    }
    // Null cells leave the list empty, so both sizes become 0 and no loop below reads from.cells.
    const int32_t rows = static_cast<int32_t>(values.size());
    // Without value columns there is no curve to draw.
    const int32_t columns = rows > 0 ? from.rows : 0;
    const auto failed = [to] {
        // Releases the half-built store, then empties it, so that the caller is not left with
        // pointers to freed blocks.
        releaseDataStore(to, 0);
        *to = ChartDataStore{};
        return int16_t{0};
    };
    // The sizes trade places: 12 source rows with 3 value columns give 3 rows and 12 columns.
    if (!allocChartDataStore(to, rows, columns, false)) return failed();
    // allocMem gives zeroed blocks: names null, descriptors zero.
    for (int32_t c = 1; c <= columns; ++c) {
        to->cells[0][c] = columnY;
        ChartColumnInfo& info = to->columnInfo[c - 1];
        // Each curve gets a group number of its own, held at 32767 where the 16-bit field ends.
        info.curveGroup = static_cast<int16_t>(std::min<int32_t>(c, INT16_MAX));
        const char* name = from.rowNames ? from.rowNames[c] : nullptr;
        // An empty name counts as none, so the row then takes its X value as its name.
        if (name && *name ? !setString(&to->columnNames[c], name)
                          : !nameRowCurveByX(from, c, xColumn, &to->columnNames[c]))
            return failed();
    }
    if (from.columnNames && !setString(&to->columnNames[0], from.columnNames[0])) return failed();
    for (int32_t r = 1; r <= rows; ++r) {
        const int32_t source = values[static_cast<size_t>(r - 1)];
        // With value columns 2 and 4, row 2 of the turned store reads source column 4: cells[2][c]
        // = from.cells[c][4].
        for (int32_t c = 1; c <= columns; ++c) to->cells[r][c] = from.cells[c][source];
        if (from.columnNames && !setString(&to->rowNames[r], from.columnNames[source])) return failed();
    }
    if (from.links && from.linkCount > 0) {
        to->links = static_cast<DataLink*>(allocMem(from.linkCount * static_cast<int32_t>(sizeof(DataLink))));
        if (!to->links) return failed();
        for (int16_t i = 0; i < from.linkCount; ++i) {
            to->links[i].firstLine = from.links[i].firstLine;
            to->links[i].lastLine = from.links[i].lastLine;
            // The count grows with the loop and before the file name is set, so a failure there
            // hands releaseDataStore only the links begun so far.
            to->linkCount = static_cast<int16_t>(i + 1);
            if (!setString(&to->links[i].fileName, from.links[i].fileName)) return failed();
        }
    }
    return 1;
}

int16_t turnStoreToRowCurves(Chart* chart) {
    ChartDataStore turned;
    if (!makeRowCurveStore(chart->dataStore, &turned)) return 0;
    // The old store goes only after the turned one is complete; the assignment then hands the
    // blocks to the chart, so `turned` must not be released here.
    releaseDataStore(&chart->dataStore, 0);
    chart->dataStore = turned;
    return 1;
}
