// Copying the selected cells of a table window into a chart's data store:
// column by column in the order of the columns' roles, numbers and dates
// converted (numeric layout) or the cells kept as texts (table charts), with
// names, the table's titles and the table as the store's single data link.
#pragma once
#include <cstdint>

struct Chart;
struct ChartDataStore;
struct QplWindow;
struct TableDocument;
struct TextFormat;

// Refills or fills a chart from the table window's selection. A non-empty
// template name marks a chart refilled from a template graph file (its old
// data released first). Without a table window nothing is copied (1). With
// copyName the table's path becomes the chart's data-table name and the
// link's file name. 1 success, 0 failure (reported; the store released).
int16_t copyTableSelectionToChart(const char* templateName, QplWindow* table, QplWindow* graph, Chart* chart,
                                  int16_t copyName);
// The numeric layout: every kind but the table chart. keepTitles leaves the
// chart's titles and style as they are. 1 / 0.
int16_t fillDataStoreFromSelection(QplWindow* table, Chart* chart, int16_t keepTitles, int16_t copyName);
// The text layout of table charts (kind 5). 1 / 0.
int16_t fillTextStoreFromSelection(QplWindow* table, Chart* chart, int16_t copyName);
// Converts table column `column` into numeric store column `storeColumn`,
// rows 1, 2, ... for the lines first..last that are chosen and selected (or,
// with anyChosen, chosen at all); with copyHeader the store column's name
// becomes the header cell's markup. Dates and durations by the column's
// format; an empty, unconvertible or marked-missing cell is missingValue.
// 1, or 0 after the message of a bad date or a number beyond 1e99.
int16_t copyColumnValues(QplWindow* table, ChartDataStore* store, int32_t column, int32_t storeColumn,
                         int32_t firstLine, int32_t lastLine, int16_t anyChosen, int16_t copyHeader);
// Replaces the owned text slot by the markup of `text` in `format` (a null
// text gives a null slot). 1, or 0 on lack of memory (the slot unchanged).
int16_t setMarkupText(const TextFormat* format, char** slot, const char* text);
// The markup of a table cell in the table's character style, owned by the
// caller (allocMem); null for an empty cell or on lack of memory (*failed
// set then).
char* makeCellMarkup(const TableDocument* table, int32_t line, int32_t column, bool* failed);
// Allocates the arrays of a store of rows x columns (descriptors, numeric
// or text cells, column names, row names; all zero) after setting its size
// and clearing its pointers. 1, or 0 when memory ran out (what was made stays
// for freeDataStore).
int16_t allocChartDataStore(ChartDataStore* store, int32_t rows, int32_t columns, bool text);
// The chart takes the table's titles when its stateFlags ask for it (0x80),
// every "/" doubled. 1 / 0.
int16_t takeTableTitles(Chart* chart, const TableDocument* table);
// Replaces the store's links by one link (first, last line, a copy of the
// name). 1, or 0 on lack of memory (no links then).
int16_t setSingleDataLink(ChartDataStore* store, int32_t firstLine, int32_t lastLine, const char* name);
// The first used column of first..last with the role kind and ordinal on the
// primary axis, else on the secondary axis; *onPrimary says which. -1: none.
int32_t findRoleColumn(const TableDocument* table, int16_t kind, int32_t ordinal, int32_t firstColumn,
                       int32_t lastColumn, int16_t* onPrimary);
// Releases the chart's three title texts (null afterwards).
void freeChartTitles(Chart* chart);
// The new-chart preference word's bits 0x4000 and 0x8000 reset the chart's
// colours and attributes to the preferences. 1.
int16_t applyNewChartStyle(Chart* chart);
// Gives the selected columns roles. Without a chart, only when none has
// one: every used selected column becomes a Y column (with cycle and
// exactly 4 used columns: X, Y, Z, Z), a first column that rises the X
// column. For the chart of a kind, every used selected column without a
// role gets one in the order of the selection, the roles the user gave are
// kept: of three columns of points in space (3-D scatter, gridded
// contours, bubbles) the new ones take those of X, Y and Z that none has,
// in that order, of a ternary chart those of X, Y and Y on the right axis;
// otherwise Y, and the first of new columns only that rises
// X when the kind draws over X, no selected column is X yet and the others
// fill the kind's curves (a high-low curve takes three or four). A single
// selected cell stands for the whole table, which is selected afterwards.
void ensureColumnRoles(QplWindow* table, int16_t cycle, const Chart* chart = nullptr);
