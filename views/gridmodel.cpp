// The grid model: rows of typed cells, their sizes, the cell types and the
// observers.
#include "views/gridmodel.h"

#include "framework/base/memory.h"

namespace {

// Stores the grid row by row, with the array of column widths setting the column count; every row
// keeps exactly one cell per column, and the order of steps when adding or dropping protects that.
// Setting or fetching a cell first grows the grid through growGrid and resizeGrid. Values are
// given up through the release routine of their type, so the type table must outlive the cells.
// Positions are not stored but summed from the sizes on each call.
constexpr int32_t kRowStep = 16;

GridRow* rowAt(GridModel* m, int32_t row) { return static_cast<GridRow*>(getArrayItem(&m->rows, row)); }

GridCell* cellAt(GridRow* r, int32_t column) { return static_cast<GridCell*>(getArrayItem(&r->cells, column)); }

int32_t* widthAt(GridModel* m, int32_t column) { return static_cast<int32_t*>(getArrayItem(&m->columnWidths, column)); }

// Leaves the row entry itself in the model with its cells gone, so the caller must delete it next.
void releaseRow(GridModel* m, GridRow* r) {
    for (int32_t c = 0; c < r->cells.count; ++c) releaseGridCell(m, cellAt(r, c));
    freeArray(&r->cells);
}

int16_t dropRows(GridModel* m, int32_t rows) {
    // Runs from the end so that deleting never shifts a row still to be visited: going from 5 rows
    // to 2 drops 4, 3, 2.
    for (int32_t i = m->rows.count - 1; i >= rows; --i) {
        releaseRow(m, rowAt(m, i));
        deleteArrayItem(&m->rows, i);
    }
    return 1;
}

int16_t addRows(GridModel* m, int32_t rows) {
    const GridCell empty{0, 0};
    while (m->rows.count < rows) {
        GridRow r{0, {}};
        initArrayStep(&r.cells, sizeof(GridCell), 4);
        // The row gets its cells before it joins the model, so a failure here leaves no short row
        // behind.
        for (int32_t c = 0; c < m->columnWidths.count; ++c) {
            if (!appendArrayItem(&r.cells, &empty)) {
                freeArray(&r.cells);
                return 0;
            }
        }
        // The model takes a copy of the row and with it the cell array; only when that fails is
        // the local array still ours to free.
        if (!appendArrayItem(&m->rows, &r)) {
            freeArray(&r.cells);
            return 0;
        }
    }
    return 1;
}

int16_t dropColumns(GridModel* m, int32_t columns) {
    for (int32_t c = m->columnWidths.count - 1; c >= columns; --c) {
        for (int32_t i = 0; i < m->rows.count; ++i) {
            GridRow* r = rowAt(m, i);
            releaseGridCell(m, cellAt(r, c));
            deleteArrayItem(&r->cells, c);
        }
        // The width goes last, after every row has lost its cell of this column.
        deleteArrayItem(&m->columnWidths, c);
    }
    return 1;
}

// One more column: an empty cell in every row, then its width. A row that
// cannot take the cell takes back the cells already added.
int16_t addColumn(GridModel* m) {
    const GridCell empty{0, 0};
    const int32_t c = m->columnWidths.count;
    for (int32_t i = 0; i < m->rows.count; ++i) {
        if (insertArrayItem(&rowAt(m, i)->cells, c, &empty)) continue;
        // The cells taken back are still empty, so they need no release.
        for (int32_t j = 0; j < i; ++j) deleteArrayItem(&rowAt(m, j)->cells, c);
        return 0;
    }
    const int32_t width = 0;
    // Appended last because the number of widths is the column count; if it fails, every row gives
    // its new cell back.
    if (appendArrayItem(&m->columnWidths, &width)) return 1;
    for (int32_t i = 0; i < m->rows.count; ++i) deleteArrayItem(&rowAt(m, i)->cells, c);
    return 0;
}

// The first index whose running sum of sizes exceeds the offset, compared
// unsigned so that a negative offset lies beyond everything.
int32_t findBySums(int32_t count, int32_t (*sizeOf)(GridModel*, int32_t), GridModel* m, int32_t offset) {
    const auto wanted = static_cast<uint32_t>(offset);
    // 64 bits wide, so that large sizes cannot wrap the sum.
    uint64_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        sum += static_cast<uint32_t>(sizeOf(m, i));
        // With sizes 50, 0, 30 the offset 49 gives 0, 50 gives 2 and 80 gives -1; an entry of size
        // 0 is never found.
        if (wanted < sum) return i;
    }
    return -1;
}

} // namespace

GridModel* createGridModel() {
    auto* m = static_cast<GridModel*>(allocMem(sizeof(GridModel)));
    if (!m) return nullptr;
    initArrayStep(&m->columnWidths, sizeof(int32_t), 4);
    initArrayStep(&m->rows, sizeof(GridRow), kRowStep);
    initArrayStep(&m->cellTypes, sizeof(GridCellType), 4);
    initArrayStep(&m->observers, sizeof(GridObserver*), 4);
    const GridCellType empty{nullptr, nullptr};
    // Must be the first type added: new cells carry type 0 and rely on finding this entry, which
    // has no routines.
    if (!appendArrayItem(&m->cellTypes, &empty)) {
        freeMem(m);
        return nullptr;
    }
    return m;
}

void destroyGridModel(GridModel* m) {
    if (!m) return;
    // Comes before the type table is freed, because releasing a cell looks up its type there.
    dropRows(m, 0);
    freeArray(&m->rows);
    freeArray(&m->columnWidths);
    freeArray(&m->cellTypes);
    freeArray(&m->observers);
    freeMem(m);
}

int32_t addGridCellType(GridModel* m, const GridCellType* type) {
    if (!type || !appendArrayItem(&m->cellTypes, type)) return -1;
    return m->cellTypes.count - 1;
}

const GridCellType* getGridCellType(GridModel* m, int16_t index) {
    if (index < 0 || index >= m->cellTypes.count) return nullptr;
    return static_cast<const GridCellType*>(getArrayItem(&m->cellTypes, index));
}

// Does not reset the cell, so the caller must overwrite or delete it afterwards, or the value
// would be released twice.
int16_t releaseGridCell(GridModel* m, GridCell* cell) {
    if (cell->type < 0 || cell->type >= m->cellTypes.count) return -2;
    const GridCellType* t = getGridCellType(m, static_cast<int16_t>(cell->type));
    return t->release ? t->release(m, cell->value) : 1;
}

void getGridSize(GridModel* m, int32_t* rows, int32_t* columns) {
    if (rows) *rows = m->rows.count;
    if (columns) *columns = m->columnWidths.count;
}

int32_t getGridColumnWidth(GridModel* m, int32_t column) {
    if (column < 0 || column >= m->columnWidths.count) return kGridDefaultColumnWidth;
    return *widthAt(m, column);
}

int32_t getGridRowHeight(GridModel* m, int32_t row) {
    if (row < 0 || row >= m->rows.count) return kGridDefaultRowHeight;
    return rowAt(m, row)->height;
}

int32_t getGridColumnX(GridModel* m, int32_t column) {
    int32_t x = 0;
    // Columns past the last count with the default width: for widths 50 and 30, column 3 starts at
    // 50 + 30 + 64 = 144.
    for (int32_t c = 0; c < column; ++c) x += getGridColumnWidth(m, c);
    return x;
}

int32_t getGridRowY(GridModel* m, int32_t row) {
    int32_t y = 0;
    for (int32_t r = 0; r < row; ++r) y += getGridRowHeight(m, r);
    return y;
}

int32_t findGridColumn(GridModel* m, int32_t offset) {
    return findBySums(m->columnWidths.count, getGridColumnWidth, m, offset);
}

int32_t findGridRow(GridModel* m, int32_t offset) { return findBySums(m->rows.count, getGridRowHeight, m, offset); }

int16_t resizeGrid(GridModel* m, int32_t rows, int32_t columns) {
    if (m->locked || rows < 0 || columns < 0) return 0;
    // Surplus rows go before columns are added, so no cells are made for them: 3 x 2 to 2 x 4
    // drops one row, then extends the remaining two.
    if (rows < m->rows.count) dropRows(m, rows);
    if (rows > m->rows.count && !addRows(m, rows)) return 0;
    if (columns < m->columnWidths.count) dropColumns(m, columns);
    while (columns > m->columnWidths.count)
        if (!addColumn(m)) return 0;
    return 1;
}

int16_t growGrid(GridModel* m, int32_t rows, int32_t columns) {
    // Raising both counts to the present ones keeps growth in one direction from shrinking the
    // other: a 5 x 3 grid asked for 2 x 6 becomes 5 x 6.
    if (rows < m->rows.count) rows = m->rows.count;
    if (columns < m->columnWidths.count) columns = m->columnWidths.count;
    // Answers before resizeGrid tests the lock, so getGridCell still reaches existing cells of a
    // locked model.
    if (rows == m->rows.count && columns == m->columnWidths.count) return 1; // nothing to grow
    return resizeGrid(m, rows, columns);
}

int16_t setGridCell(GridModel* m, int32_t row, int32_t column, int32_t width, int32_t height, int16_t type,
                    intptr_t value) {
    // The lock is tested here as well because growGrid answers 1 for a cell that already exists.
    if (m->locked || row < 0 || column < 0) return 0;
    if (!growGrid(m, row + 1, column + 1)) return 0;
    GridRow* r = rowAt(m, row);
    GridCell* cell = cellAt(r, column);
    // The old value is released before the new one is stored, so storing the value the cell
    // already holds would release it first.
    releaseGridCell(m, cell);
    cell->type = type;
    cell->value = value;
    int32_t* w = widthAt(m, column);
    // Sizes only go up: after a width of 40, a cell of width 25 leaves the column at 40.
    if (*w < width) *w = width;
    if (r->height < height) r->height = height;
    return 1;
}

GridCell* getGridCell(GridModel* m, int32_t row, int32_t column) {
    if (row < 0 || column < 0 || !growGrid(m, row + 1, column + 1)) return nullptr;
    return cellAt(rowAt(m, row), column);
}

void drawGridCell(GridModel* m, Vgc* vgc, int32_t x, int32_t y, int32_t row, int32_t column) {
    if (row < 0 || column < 0 || row >= m->rows.count || column >= m->columnWidths.count) return;
    const GridCell* cell = cellAt(rowAt(m, row), column);
    const GridCellType* t = getGridCellType(m, static_cast<int16_t>(cell->type));
    // The type may be null here, since setGridCell stores an index without checking that it is
    // registered.
    if (t && t->draw) t->draw(m, vgc, x, y, cell->value);
}

int16_t setGridObserver(GridModel* m, GridObserver* observer, int16_t add) {
    // Duplicates are not filtered: an observer added twice is called twice and must be removed
    // twice.
    if (add) return appendArrayItem(&m->observers, &observer);
    for (int32_t i = 0; i < m->observers.count; ++i) {
        if (getArrayPtr(&m->observers, i) != observer) continue;
        deleteArrayItem(&m->observers, i);
        return 1;
    }
    return 0;
}

void notifyGridObservers(GridModel* m, int32_t code, int32_t a, int32_t b) {
    // A routine must not remove observers during the call, as the entries behind would move up
    // under the running index.
    for (int32_t i = 0; i < m->observers.count; ++i) {
        auto* o = static_cast<GridObserver*>(getArrayPtr(&m->observers, i));
        if (o && o->routine) o->routine(o->userData, m, code, a, b);
    }
}

void notifyGridClick(GridModel* m) { notifyGridObservers(m, kGridClick, 0, 0); }
