// Recalculation of formula columns: one column, or all of them in the order
// their references ask for, as one undoable table edit.
#pragma once
#include <cstdint>

struct TableDocument;
struct LinkCache;

// Recomputes one column (column >= 0) or every formula column (column < 0)
// as one table edit with the menu text "Recalculation": seeds the random
// numbers anew, opens linked files for this recalculation only and closes
// them again, and stops with a message on a floating-point overflow, invalid
// operation or division by zero.
void recalcColumns(TableDocument* doc, int32_t column);
// Computes one column over its range of lines. 1 when every line was
// stored, 0 when the computation stopped (a message was shown).
int16_t recalcColumn(TableDocument* doc, int32_t column, LinkCache* linkCache);
// Computes every formula column once all the columns it refers to are done:
// in passes over the columns in order, a column waiting for a later one going
// to the next pass. Columns left over (circular references, formulas that do
// not compile, references to columns that do not exist) are reported with
// the title cell of the first selected.
void recalcAllColumns(TableDocument* doc, LinkCache* linkCache);
