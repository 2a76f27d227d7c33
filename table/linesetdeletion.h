// Deleting a set of lines that need not be adjacent in one table edit: the
// lines that stay move up over the deleted ones in one pass over each
// column, so that deleting many scattered lines costs no more than one
// block.
#pragma once
#include <cstdint>

struct TableDocument;

// Deletes the given lines (1 and up, ascending, no repeats; lines beyond the
// table are ignored): every later line moves up by the number of deleted
// lines before it, the last lines of the table become empty. One undo step;
// the table keeps its size. 1, or 0 for an empty or unordered set, or when
// the change cannot be recorded or the cells cannot move (alerted).
int16_t deleteLineSet(TableDocument* doc, const int32_t* lines, int32_t count);
