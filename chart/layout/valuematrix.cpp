#include "chart/layout/valuematrix.h"

#include <cctype>
#include <cstring>

#include "chart/layout/chartcolumns.h"
#include "chart/layout/columncounts.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/rowsort.h"
#include "framework/base/alert.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "resources/stringids.h"
#include "text/markuptag.h"

namespace {

constexpr int64_t kMaxMatrixCells = 10000000;
// stateFlags bits read and written here.
constexpr uint32_t kMissingValuesAllowed = 0x200000;
constexpr uint32_t kMatrixAxesFromData = 0x40;

uint32_t kindValueMatrixByte(const Chart* chart, int n) { return (chart->kindFlags >> (8 * n)) & 0xFF; }

int16_t typeOfColumn(const ChartDataStore& store, int32_t column) {
    return static_cast<int16_t>(store.cells[0][column]);
}

// The first column whose name holds the marker; 0 when none.
int32_t findMarkedColumn(const ChartDataStore& store, const char* marker) {
    if (!store.columnNames) return 0;
    for (int32_t c = 1; c <= store.columns; ++c)
        if (store.columnNames[c] && std::strstr(store.columnNames[c], marker)) return c;
    return 0;
}

// Whether the plain text of a row name holds "@" followed by the letter of
// the depth axis, in either case.
bool hasDepthMarker(const char* name, char letter) {
    if (!name) return false;
    char* plain = markupToPlainText(name);
    bool found = false;
    for (const char* p = plain; *p && !found; ++p)
        found = p[0] == '@' && std::toupper(static_cast<unsigned char>(p[1])) == letter;
    if (plain != name) freeMem(plain);
    return found;
}

// The next store column from i on (i itself included) whose type is the
// value code; past the last column when none.
int32_t nextValueColumn(const ChartDataStore& store, int32_t i, int16_t valueCode) {
    while (i <= store.columns && typeOfColumn(store, i) != valueCode) ++i;
    return i;
}

void freeTitles(ValueMatrix* matrix) {
    freeMem(matrix->xTitle);
    freeMem(matrix->yTitle);
    freeMem(matrix->zTitle);
    matrix->xTitle = matrix->yTitle = matrix->zTitle = nullptr;
}

// A copy of the name cut at its first "@" unless that is its first
// character. False when memory ran out.
bool copyTitle(const char* name, char** title) {
    const char* at = name[0] ? std::strchr(name + 1, '@') : nullptr;
    const size_t length = at ? static_cast<size_t>(at - name) : std::strlen(name);
    *title = static_cast<char*>(allocMem(static_cast<int32_t>(length + 1)));
    if (!*title) return false;
    std::memcpy(*title, name, length);
    (*title)[length] = '\0';
    return true;
}

// Drops a half-built matrix: its cells and the three titles.
int16_t dropMatrix(Chart* chart, double** cells, bool outOfMemory) {
    freeMatrix(cells);
    ValueMatrix& matrix = chart->valueMatrix;
    freeTitles(&matrix);
    freeMatrix(matrix.cells);
    matrix.cells = nullptr;
    matrix.rows = matrix.columns = 0;
    if (outOfMemory) chart->stateFlags |= chartstate::error;
    return 0;
}

int16_t refuseEmptyCell(Chart* chart, double** cells) {
    alertMessage(ids::analysis::emptyChartCell);
    return dropMatrix(chart, cells, false);
}

} // namespace

namespace {

// Whether the counts make a value matrix of a matrix kind (not scattered
// points, at most one X column, not refused by the template).
bool isValueMatrix(const Chart* chart, const ColumnTypeCounts* counts) {
    return !(counts->zTotal <= 2 && counts->yTotal <= 2) && counts->x <= 1 &&
           !(chart->templateCurve.options5 & kNoValueMatrix);
}

// Finds the X column and the title row in the chart's store and arranges
// the store for them: a marked X column gets the X role, a first title row
// moves to the end with its name. 0 when memory ran out.
int16_t arrangeStore(Chart* chart, int32_t* xColumnOut, bool* hasTitleRowOut) {
    ChartDataStore& store = chart->dataStore;
    const bool zValues = (chart->layoutMode & kZValueColumns) != 0;
    int32_t xColumn = findXColumn(chart);
    if (!xColumn && store.cells) {
        xColumn = findMarkedColumn(store, "@X");
        if (!xColumn) xColumn = findMarkedColumn(store, "@x");
        if (xColumn) store.cells[0][xColumn] = columnX;
    }
    const char letter = zValues ? 'Y' : 'Z';
    bool hasTitleRow = false;
    if (store.rowNames && store.rows >= 1) {
        if (hasDepthMarker(store.rowNames[store.rows], letter)) {
            hasTitleRow = true;
        } else if (hasDepthMarker(store.rowNames[1], letter)) {
            if (!moveFirstRowToEnd(chart)) return 0;
            hasTitleRow = true;
        }
    }
    *xColumnOut = xColumn;
    *hasTitleRowOut = hasTitleRow;
    return 1;
}

} // namespace

int16_t prepareMatrixColumns(Chart* chart, const ColumnTypeCounts* counts, int16_t skipSetUp) {
    if (chart->valueMatrix.cells) return 1;
    if (counts->zTotal <= 2 && counts->yTotal <= 2) { // scattered points
        if (counts->yTotal != 1 || counts->x != 1 || counts->zTotal != 1) return 0;
        chart->templateCurve.options5 |= kGridScatteredData;
        return 1;
    }
    if (counts->x > 1) return 0;
    if (chart->templateCurve.options5 & kNoValueMatrix) {
        alertMessage(ids::analysis::valueMatrixRefused);
        return 0;
    }
    if (skipSetUp) return 1;

    const bool zValues = counts->zTotal > counts->yTotal;
    if (zValues)
        chart->layoutMode |= kZValueColumns;
    else
        chart->layoutMode &= ~kZValueColumns;
    if (!(kindValueMatrixByte(chart, 0) & 0x08)) return 1; // the matrix surface reads its working store

    // The full 3-D surface copies the matrix, rows sorted by X, from a
    // working copy of the store: the user's store, its row order and row
    // names stay as they are.
    ChartDataStore users = chart->dataStore;
    ChartDataStore* copy = copyDataStore(nullptr, &users, nullptr, 1);
    if (!copy) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    chart->dataStore = *copy;
    freeMem(copy);
    int32_t xColumn = 0;
    bool hasTitleRow = false;
    int16_t built = arrangeStore(chart, &xColumn, &hasTitleRow);
    if (built) built = buildValueMatrix(chart, counts, xColumn, hasTitleRow ? 1 : 0, zValues ? 1 : 0);
    if (built && !(xColumn && hasTitleRow)) chart->stateFlags &= ~kMatrixAxesFromData;
    releaseDataStore(&chart->dataStore, 0);
    chart->dataStore = users;
    return built;
}

int16_t arrangeMatrixWorkingStore(Chart* chart, const ColumnTypeCounts* counts) {
    if (!counts || !(kindValueMatrixByte(chart, 0) & 0x0C) || !isValueMatrix(chart, counts)) return 1;
    int32_t xColumn = 0;
    bool hasTitleRow = false;
    return arrangeStore(chart, &xColumn, &hasTitleRow);
}

int16_t buildValueMatrix(Chart* chart, const ColumnTypeCounts* counts, int32_t xColumn, int16_t hasTitleRow,
                         int16_t zValues) {
    ChartDataStore& store = chart->dataStore;
    if (!store.cells) return 0;
    const int32_t r = store.rows;
    const int32_t rowCount = hasTitleRow ? r : r + 1;
    const int16_t valueCode = zValues ? (counts->z > 0 ? columnZ : columnZ2) : (counts->y > 0 ? columnY : columnYRight);
    const int32_t columnCount = countColumnsOfType(valueCode, chart) + 1;
    if (int64_t{columnCount} * rowCount > kMaxMatrixCells) {
        showMessage(ids::analysis::valueMatrixTooLarge, 1);
        return 0;
    }

    auto** cells = static_cast<double**>(allocMatrix(rowCount + 1, columnCount + 1, sizeof(double)));
    if (!cells) return dropMatrix(chart, nullptr, true);
    ValueMatrix& matrix = chart->valueMatrix;
    if (!matrix.xTitle && !matrix.yTitle && !matrix.zTitle &&
        !takeMatrixTitles(chart, &matrix, xColumn, hasTitleRow, zValues))
        return dropMatrix(chart, cells, true);

    cells[0][columnCount] = columnX;
    const int32_t n = hasTitleRow ? r - 1 : r;

    // Depth coordinates: the title row's cells, else the ordinals.
    for (int32_t j = 1, i = 1; j < columnCount; ++j, ++i) {
        i = nextValueColumn(store, i, valueCode);
        if (!hasTitleRow) {
            cells[rowCount][j] = j;
            continue;
        }
        if (isMissingValue(store.cells[r][i])) return refuseEmptyCell(chart, cells);
        cells[rowCount][j] = store.cells[r][i];
    }

    if (xColumn) {
        if (hasTitleRow) store.cells[r][xColumn] = kMissingValue; // sorts last
        sortRowsByColumn(chart, xColumn, 1, r, 1);
    }
    for (int32_t k = 1; k <= n; ++k) {
        if (xColumn && isMissingValue(store.cells[k][xColumn])) return refuseEmptyCell(chart, cells);
        cells[k][columnCount] = xColumn ? store.cells[k][xColumn] : k;
        cells[k][0] = 0.0;
    }
    cells[rowCount][0] = 0.0;
    if (xColumn && hasTitleRow) cells[rowCount][columnCount] = kMissingValue;
    cells[0][0] = 0.0;

    const bool missingAllowed = chart->stateFlags & kMissingValuesAllowed;
    for (int32_t j = 1, i = 1; j < columnCount; ++j, ++i) {
        i = nextValueColumn(store, i, valueCode);
        cells[0][j] = valueCode;
        for (int32_t k = 1; k <= n; ++k) {
            const double v = store.cells[k][i];
            if (isMissingValue(v) && !missingAllowed) return refuseEmptyCell(chart, cells);
            cells[k][j] = v;
        }
    }

    freeMatrix(matrix.cells);
    matrix.cells = cells;
    matrix.rows = rowCount;
    matrix.columns = columnCount;
    return 1;
}

int16_t takeMatrixTitles(Chart* chart, ValueMatrix* matrix, int32_t xColumn, int16_t hasTitleRow, int16_t zValues) {
    const ChartDataStore& store = chart->dataStore;
    const char* xName = nullptr;
    if (store.columnNames) {
        const char* columnName = xColumn > 0 ? store.columnNames[xColumn] : nullptr;
        xName = columnName && columnName[0] ? columnName : store.columnNames[0];
    }
    const char* rowName = hasTitleRow && store.rowNames ? store.rowNames[store.rows] : nullptr;
    char** rowTitle = zValues ? &matrix->zTitle : &matrix->yTitle;
    const bool copied = (!xName || copyTitle(xName, &matrix->xTitle)) && (!rowName || copyTitle(rowName, rowTitle));
    if (copied) return 1;
    chart->stateFlags |= chartstate::error;
    freeTitles(matrix);
    return 0;
}

int16_t moveFirstRowToEnd(Chart* chart) {
    ChartDataStore& store = chart->dataStore;
    const int32_t r = store.rows, c = store.columns;
    if (!store.cells || r < 2) return 1;
    auto** cells = static_cast<double**>(allocMatrix(r + 1, c + 1, sizeof(double)));
    if (!cells) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    const size_t rowBytes = sizeof(double) * static_cast<size_t>(c + 1);
    std::memcpy(cells[0], store.cells[0], rowBytes);
    for (int32_t k = 2; k <= r; ++k) std::memcpy(cells[k - 1], store.cells[k], rowBytes);
    std::memcpy(cells[r], store.cells[1], rowBytes);
    freeMatrix(store.cells);
    store.cells = cells;
    if (store.rowNames) {
        char* first = store.rowNames[1];
        std::memmove(store.rowNames + 1, store.rowNames + 2, sizeof(char*) * static_cast<size_t>(r - 1));
        store.rowNames[r] = first;
    }
    return 1;
}
