// The display formats of columns as the column menu offers and applies them:
// the list of format names, the format the selected columns share, and
// giving a range of columns a format.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TableDocument;

// Most format names the list offers.
constexpr int32_t kMaxFormatChoices = 10;

// The format names of the column menu: the two formats of the table
// preferences (menuFormats, empty ones left out), then the distinct display
// formats of the table's columns from column 1 on in column order, each name
// once, at most kMaxFormatChoices in all. The scan stops as soon as the list
// is full, so it is linear in the columns.
std::vector<std::string> listFormatChoices(const TableDocument* doc);

// The format every column from first to last (in either order, column 0 left
// out, cut to the table) shares: 1 and the format ("" when none of them has
// one), or 0 when they differ or the range is empty.
int16_t commonColumnFormat(const TableDocument* doc, int32_t first, int32_t last, std::string* format);

// Gives the columns from first to last (column 0 left out, cut to the
// table) the display format `format`, from the last column to the first;
// null or "" clears hasFormat and the text, any other text (cut to the
// field) sets hasFormat 1. A column whose header then needs more width (the
// format, or the "none" word, plus 9) is widened, the later columns moving
// with it in one pass. One table edit with the menu text "Display format".
// 1, or 0 when a change could not be recorded (what was done stays undoable).
int16_t applyColumnFormat(TableDocument* doc, int32_t first, int32_t last, const char* format);
