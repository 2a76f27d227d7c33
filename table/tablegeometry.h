// Column widths and line heights of a table: the cumulative edges of its
// column and line records.
#pragma once
#include <algorithm>
#include <cstdint>

#include "table/tabledocument.h"

// The distance of two edges, kept within 32 bits however far apart they are.
inline int32_t edgeDistance(int32_t from, int32_t to) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{to} - from, INT32_MIN, INT32_MAX));
}

// Width of a column / height of a line from the edges; 0 outside the table.
// The height is inline: bulk fills look at it for every cell.
int32_t columnWidth(const TableDocument* doc, int32_t column);
inline int32_t lineHeight(const TableDocument* doc, int32_t line) {
    if (line < 0 || line >= doc->lineCount) return 0;
    const auto at = static_cast<size_t>(line);
    return edgeDistance(line == 0 ? 0 : doc->lineRecords[at - 1].bottomEdge, doc->lineRecords[at].bottomEdge);
}

// Makes the column `width` pixels wide by moving the right edges of it and
// every later column; records the change for undo first. 1, or 0 when the
// undo entry cannot be recorded, the column is outside, the width is
// negative or the edges would pass 2^31 - 1 (nothing changed then).
int16_t setColumnWidth(TableDocument* doc, int32_t column, int32_t width, int16_t redraw);
// The same for a line's height and the bottom edges; the old height is
// recorded for undo (entry lineHeight), so that an undo gives a height set by
// hand back exactly. When the entry cannot be recorded nothing changes.
void setLineHeight(TableDocument* doc, int32_t line, int32_t height, int16_t redraw);
// Sets one right edge directly, recording the old edge for undo first; 1, or 0.
int16_t setColumnEdge(TableDocument* doc, int32_t column, int32_t edge);
// The largest measured text height of the line's cells.
int32_t tallestCellHeight(const TableDocument* doc, int32_t line);
// Columns of width 0 or less get the default width; edges rebuilt.
void normalizeColumnEdges(TableDocument* doc);
// Lines not above the minimum height get the default height, then every line
// is cut to its tallest text plus 4; edges rebuilt.
void fitLineHeights(TableDocument* doc);
// Widens every column to its widest cell and sets every line that holds a
// cell to its tallest one (at least the minimum height), as the automatic
// sizing of stored cells does, in one pass over the filled cells; edges are
// rebuilt once and nothing is recorded for undo. The file readers store
// cells without sizing and call this at the end, so that reading stays
// linear in the size of the file.
void sizeTableToCells(TableDocument* doc);
