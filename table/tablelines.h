// The chosen flags of lines and the queries on the selected cell range.
#pragma once
#include <cstdint>

struct TableDocument;

// The chosen flag; 0 outside the table. lineChosenFlag has no bounds test.
int16_t isLineChosen(const TableDocument* doc, int32_t line);
int16_t lineChosenFlag(const TableDocument* doc, int32_t line);
// Stores the flag, recording the old one for undo first; -1 changes nothing.
// 1, or 0 outside the table or when the undo entry cannot be recorded.
int16_t setLineChosen(TableDocument* doc, int32_t line, int16_t value);
int16_t chooseLine(TableDocument* doc, int32_t line);
// Gives every line from first to last (in either order, cut to the table) the
// chosen flag 1 or 0 in one table edit with the menu text "Choose lines" or
// "Unchoose lines"; the old flags are recorded in runs. Redraws the lines
// from the first. 1, or 0 when a run of flags cannot be recorded (that run
// and the later ones keep their flags; the earlier ones stay undoable).
int16_t setLinesChosen(TableDocument* doc, int32_t first, int32_t last, int16_t chosen);
// 1 when some line from first to last (in either order, cut to the table)
// has the chosen flag `chosen`.
int16_t hasLineChosenAs(const TableDocument* doc, int32_t first, int32_t last, int16_t chosen);

// Selection queries between the minimum and maximum of the two corners;
// indices outside the table answer 0.
int16_t isColumnSelected(const TableDocument* doc, int32_t column);
int16_t isLineSelected(const TableDocument* doc, int32_t line);
// Selected and carrying a role.
int16_t isDefinedColumnSelected(const TableDocument* doc, int32_t column);
// Selected and chosen.
int16_t isChosenLineSelected(const TableDocument* doc, int32_t line);
int32_t selectedLineCount(const TableDocument* doc);
int32_t selectedColumnCount(const TableDocument* doc);
