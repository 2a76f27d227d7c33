// Adding a data file to a chart: a file dropped on a chart becomes a further
// data set; a foreign file is imported and saved as a table file beside the
// graph document first. The added table's columns get roles that fit the
// chart and the quadrant where the file was dropped.
#pragma once
#include <cstdint>

struct Chart;
struct ChartDataStore;
struct GraphDocument;
struct QplWindow;
struct TableDocument;

// What getTableSelectionRange reports; -1 until found.
struct TableRange {
    int32_t maxOrdinal; // largest role ordinal
    int32_t firstLine;
    int32_t lastLine;
    int32_t firstColumn;
    int32_t lastColumn;
    int32_t lineCount; // chosen and selected lines of the extent
    int32_t columnCount;
};

// The column and line extent of the table's selection: the columns that
// are selected and have a role (and with requireUsed are used), or every
// column with allColumns; with withLines the lines that are chosen and
// selected (any with allColumns) with a used cell in such a column.
TableRange getTableSelectionRange(const TableDocument* table, int16_t requireUsed, int16_t allColumns,
                                  int16_t withLines);
// Adds the file as data set n of the chart (quadrant 1..4 of the drop). 1
// done or nothing to do (also after a message), 0 failure.
int16_t addDataFileToChart(QplWindow* graph, Chart* chart, const char* path, int16_t quadrant);
// Imports a foreign file into a hidden table window and saves it as a table
// file beside the graph document (the next free numbered name when one of
// that name exists); the window, or null.
QplWindow* convertFileToTable(GraphDocument* graph, const char* path, const char* options);
// Gives the table's columns roles for the chart and the drop quadrant
// (isTableFile: the file was a table file, not converted). 1.
int16_t assignRolesForChart(Chart* chart, QplWindow* table, int16_t quadrant, int16_t isTableFile);
// What the chart's kind allows for the columns of an added table.
struct KindRoleAllowance {
    int32_t leftY, rightY, anyY;
    int32_t bottomX, topX, anyX;
    int32_t devLeft, devRight, devAny;
    int32_t devPlusMinus;
    int32_t xDevBottom, xDevTop, xDevAny;
};
// The role for a table column from data set 0's role code and the quadrant,
// or 0 when the kind allows none.
int16_t roleForQuadrant(int16_t code, int16_t quadrant, const KindRoleAllowance& allowed);
// Moves the role codes of a parsed pattern to the quadrant's axes.
void remapRolesForQuadrant(int16_t* codes, int32_t count, int16_t quadrant);
// 1 when data set `dataSet` of the store fits the chart's kind, 0 after the
// column check's own message.
int16_t checkDataSetForKind(Chart* chart, ChartDataStore* store, int16_t dataSet);
