// A small table of typed cells: rows and columns whose cells carry a type
// index and a value owned by that type, the cell types (a release and a draw
// routine each), and the observers told about clicks. Plain code: it draws
// through a graphics context but needs no window.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"

struct GridModel;
struct Vgc;

// A cell type: release gives up a value of the type (its answer is passed
// on by releaseGridCell); draw draws a value with its top-left corner at
// (x, y). Either may be null: no release frees nothing, no draw draws
// nothing. Copied into the model by addGridCellType.
struct GridCellType {
    int16_t (*release)(GridModel* model, intptr_t value);
    int (*draw)(GridModel* model, Vgc* vgc, int32_t x, int32_t y, intptr_t value);
};

// One cell: the value belongs to the cell's type; type 0 is the empty cell.
struct GridCell {
    intptr_t value;
    int32_t type;
};

// One row: its height and one cell per column (a DynArray of GridCell).
struct GridRow {
    int32_t height;
    DynArray cells;
};

// An observer: the routine is called with its user data for every
// notification of the model. Owned by whoever registers it; it must be
// removed before it is freed.
struct GridObserver {
    void* userData;
    int32_t reserved;
    void (*routine)(void* userData, GridModel* model, int32_t code, int32_t a, int32_t b);
};

// The model. Created by createGridModel and freed by destroyGridModel, which
// releases every cell value through its type. While `locked` is nonzero,
// resizing, growing and setting cells are refused.
struct GridModel {
    int32_t locked;
    DynArray columnWidths; // int32
    DynArray rows;         // GridRow
    DynArray cellTypes;    // GridCellType; entry 0 the empty cell
    DynArray observers;    // GridObserver*
};

// Sizes of rows and columns beyond the stored ones.
inline constexpr int32_t kGridDefaultColumnWidth = 64;
inline constexpr int32_t kGridDefaultRowHeight = 16;
// The notification of a click on a cell.
inline constexpr int32_t kGridClick = 1;

// An empty model with the empty cell type; null when out of memory.
GridModel* createGridModel();
void destroyGridModel(GridModel* model);
// Appends a copy of the type: its index, or -1 when out of memory.
int32_t addGridCellType(GridModel* model, const GridCellType* type);
// The registered type of an index, or null outside the registered ones.
const GridCellType* getGridCellType(GridModel* model, int16_t index);
// Releases the cell's value through its type: the type's answer (1 for a
// type without release routine), -2 when the type is not registered.
int16_t releaseGridCell(GridModel* model, GridCell* cell);
void getGridSize(GridModel* model, int32_t* rows, int32_t* columns);
int32_t getGridColumnWidth(GridModel* model, int32_t column);
int32_t getGridRowHeight(GridModel* model, int32_t row);
// Left edge of a column and top edge of a row: the sums before them.
int32_t getGridColumnX(GridModel* model, int32_t column);
int32_t getGridRowY(GridModel* model, int32_t row);
// The column (row) whose span holds the offset; -1 for a negative offset
// or one beyond the last.
int32_t findGridColumn(GridModel* model, int32_t offset);
int32_t findGridRow(GridModel* model, int32_t offset);
// Makes the grid rows x columns: dropped cells are released, new rows and
// columns start with size 0 and empty cells. 1, or 0 when locked, for
// negative counts or when out of memory (what was done so far stays, every
// row keeping one cell per column).
int16_t resizeGrid(GridModel* model, int32_t rows, int32_t columns);
// resizeGrid to at least the counts; never shrinks.
int16_t growGrid(GridModel* model, int32_t rows, int32_t columns);
// Stores type and value in the cell (growing the grid to hold it) after
// releasing the old value, and widens the column to at least width and the
// row to at least height. 1, or 0 when locked, for a negative position or
// when growing fails (the value stays the caller's then).
int16_t setGridCell(GridModel* model, int32_t row, int32_t column, int32_t width, int32_t height, int16_t type,
                    intptr_t value);
// The cell, growing the grid to hold it; null when that fails.
GridCell* getGridCell(GridModel* model, int32_t row, int32_t column);
// Draws the cell's value at (x, y) through its type; nothing outside the grid
// or for a type without draw routine.
void drawGridCell(GridModel* model, Vgc* vgc, int32_t x, int32_t y, int32_t row, int32_t column);
// add 1: appends the observer (0 when out of memory); add 0: removes its
// first registration (0 when it is not registered).
int16_t setGridObserver(GridModel* model, GridObserver* observer, int16_t add);
// Calls every observer with a routine, in order of registration.
void notifyGridObservers(GridModel* model, int32_t code, int32_t a, int32_t b);
// The click notification: code 1 with no cell position.
void notifyGridClick(GridModel* model);
