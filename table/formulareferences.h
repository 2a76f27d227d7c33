// Column references in the formulas of a table, renumbered when columns are
// inserted or deleted.
#pragma once
#include <cstdint>
#include <string>

struct TableDocument;

// In the formula of every column from 1 on, every reference (s, S, c or C
// followed directly by digits) to a column n >= firstColumn becomes n + 1
// when columns were inserted and n - 1 when one was deleted. String literals
// are left alone, so LINK("S1.QTF", 2) keeps its file name. Deleting k
// columns calls this k times with the first deleted column.
void renumberFormulaReferences(TableDocument* doc, int32_t firstColumn, int16_t inserted);
// The same for `count` columns inserted or deleted at once, in one pass:
// a reference n >= firstColumn becomes n + count, or after a deletion
// n - count but not below firstColumn - 1, as count single calls give.
void shiftFormulaReferences(TableDocument* doc, int32_t firstColumn, int32_t count, int16_t inserted);
// True when the formula refers to a column from first to last.
bool formulaRefersToColumns(const std::string& formula, int32_t first, int32_t last);
