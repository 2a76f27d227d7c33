// The data of the two matrix chart kinds: scattered X, Y, Z points that are
// gridded later, or a value matrix (one column of heights per depth
// position, an X column or the row numbers, and as an option a title row of
// depth coordinates), which is copied into the chart's ValueMatrix for the
// full 3-D surface.
//
// ValueMatrix as built here: row 0 holds type codes (the value code in
// columns 1..columns-1, 2.0 in the last column, 0.0 in column 0); the data
// rows hold their X value in the last column and 0.0 in column 0; the last
// row holds the depth coordinates of the value columns. xTitle, yTitle and
// zTitle are the X, value and depth titles.
#pragma once
#include <cstdint>

struct Chart;
struct ColumnTypeCounts;
struct ValueMatrix;

// Template options5 bit: the data set is scattered XYZ data to be gridded.
inline constexpr uint32_t kGridScatteredData = 0x20;
// Template options5 bit: the data may not be taken as a value matrix.
inline constexpr uint32_t kNoValueMatrix = 0x10;
// layoutMode bit: the value columns are Z columns rather than Y columns.
inline constexpr int16_t kZValueColumns = 0x200;

// Decides the shape of a matrix chart's data. 1 accepted: a chart that has
// a ValueMatrix already; scattered data (at most two Y and two Z columns)
// with exactly one Y, one X and one Z column, flagged for gridding; a value
// matrix (more than two Y or Z columns) with at most one X column. 0
// refused, and 0 when memory ran out (stateFlags error bit) or the value
// matrix cannot be built. With skipSetUp (a chart being created) a value
// matrix is only accepted; otherwise its orientation is set, its X column
// ("@X" or "@x" in a column name when no column has type 2) and title row
// (a row name with "@" and the depth letter, Z or Y, in the last or first
// row; a first row moves to the end) are found, and the full 3-D surface
// (kind-flag byte 0 bit 0x08) gets its ValueMatrix.
int16_t prepareMatrixColumns(Chart* chart, const ColumnTypeCounts* counts, int16_t skipSetUp);
// The full 3-D surface builds its matrix from a working copy of the store;
// the chart's store is never changed.
//
// Arranges the working store of a computation (makeDiagram's copy) of a
// matrix kind with a value matrix: a column marked "@X" or "@x" takes the X
// role, a title row found first moves to the end with its name, as the
// renderers read them. 1 (also without counts), or 0 when memory ran out.
int16_t arrangeMatrixWorkingStore(Chart* chart, const ColumnTypeCounts* counts);

// Copies the store's value matrix into chart->valueMatrix, the store rows
// sorted by the X column first. 0 after message 0x0EA1002E for more than
// 10000000 cells (nothing changed), after alert 0x0EA1001A for an empty
// depth coordinate, X value or height (empty heights pass with stateFlags
// bit 0x200000), and when memory ran out (error bit); the matrix is then
// empty.
int16_t buildValueMatrix(Chart* chart, const ColumnTypeCounts* counts, int32_t xColumn, int16_t hasTitleRow,
                         int16_t zValues);

// Takes the X title (the X column's name, else the header of the row-name
// column) and the title row's name as the depth title (zValues) or the
// value title, each cut at its first "@" unless that is its first
// character. 0 when a copy fails: the error bit is set and all three titles
// are freed.
int16_t takeMatrixTitles(Chart* chart, ValueMatrix* matrix, int32_t xColumn, int16_t hasTitleRow, int16_t zValues);

// Moves the store's first data row, with its name, to the end; the other
// rows move up by one. 0 when memory ran out (error bit; the store is
// unchanged).
int16_t moveFirstRowToEnd(Chart* chart);
