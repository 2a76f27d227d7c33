// The chart's three titles taken from the titles of its table.
#pragma once
#include <cstdint>

struct Chart;
struct TableDocument;

// Stores in the owned text slot a copy of `text` with every "/" doubled, so
// that the markup reader shows it as the character it is; a null text
// counts as empty. 1, or 0 on lack of memory (the slot keeps its text).
int16_t setEscapedText(char** slot, const char* text);

// When the chart takes the table's titles (stateFlags 0x80), titles 1 to 3
// become the table's titles, or where one is empty the preferences' default
// text of that title, every "/" doubled in both. Without the bit nothing
// changes. 1, or 0 at the first title that cannot be stored.
int16_t takeTableTitlesEscaped(Chart* chart, const TableDocument* table);
