// The table chart (ChartKind 5): the texts of the chart's data store drawn
// as a table instead of plotting values, with an optional header row of the
// column names and an optional first column of the row names. The table is
// laid out from its measured texts the first time; later layouts keep the
// size it has (tablesize.h).
#pragma once
#include <cstdint>

#include "chart/render/tablecontext.h"

struct Chart;
struct ChartTextStyle;

// Lays the table out and draws it; `window` is the graph window showing the
// chart (null: sizes in messages are given in cm). 1 drawn; 0 refused (more
// than 28 columns, a limit of the table's size, the font question answered
// that way) or failed (memory: the chart's error bit).
int16_t drawTableChart(void* window, Chart* chart);

// Measures, sizes and draws the table of the context. 1 done; 0 failed.
int16_t layoutTable(Chart* chart, TableContext* context);
// Measures every text and computes the column widths and row heights. 0 when
// the table would be wider than 840 cm or higher than 118 cm (with a
// message) or measuring failed (without one).
int16_t measureTable(TableContext* context);
// The size of a text in a style; a turned text by the corners of its box.
// A null text measures (0, 0). 0 when measuring failed.
int16_t measureCellText(const Chart* chart, const char* text, const ChartTextStyle* style, int32_t* width,
                        int32_t* height);
// The largest height of the column names in the header style; 0 on failure.
int32_t maxColumnHeaderHeight(const TableContext* context);
// The texts placed without drawing: 1 when every text fits its cell; else 0
// and *percent the scale of the fonts that would make them fit (above 100:
// they have room to grow, unless growth is limited).
int16_t checkTableTexts(TableContext* context, double* percent);
// Draws cells, texts and lines; 1 when every text fits.
int16_t drawTable(TableContext* context);

// Moves the column styles of slots first..32 by one slot: step +1 up (slot
// first keeps its style as well), step -1 down (slot 32 keeps its own).
void shiftColumnStyles(Chart* chart, int16_t first, int16_t step);
// Whether some row name (rows 1..rows) resp. column name (1..columns, and 0
// with countFirst) is not empty.
bool hasRowNames(const Chart* chart);
bool hasColumnNames(const Chart* chart, bool countFirst);
