// Column references in the formulas of a table, renumbered when columns are
// inserted or deleted.
#pragma once
#include <cstdint>

struct TableDocument;

// In the formula of every column from 1 on, every reference (s, S, c or C
// followed directly by digits) to a column n >= firstColumn becomes n + 1
// when columns were inserted and n - 1 when one was deleted. String literals
// are left alone, so LINK("S1.QTF", 2) keeps its file name. Deleting k
// columns calls this k times with the first deleted column.
void renumberFormulaReferences(TableDocument* doc, int32_t firstColumn, int16_t inserted);
