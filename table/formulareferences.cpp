// Renumbering the column references of formula texts.
#include "table/formulareferences.h"

#include <algorithm>
#include <string>

#include "table/tabledocument.h"

namespace {

bool isFormulaReferencesDigit(char c) { return c >= '0' && c <= '9'; }
bool isReferenceLetter(char c) { return c == 's' || c == 'S' || c == 'c' || c == 'C'; }

// The formula with its references renumbered; literals in double quotes are
// copied as they stand (an open literal runs to the end).
// A reference n at or after firstColumn becomes n + delta, but never less
// than firstColumn - 1; with `found`, the references to columns firstColumn
// to lastFound are only looked for (nothing is renumbered).
std::string renumberText(const std::string& formula, int64_t firstColumn, int64_t delta, int64_t lastFound = -1,
                         bool* found = nullptr) {
    std::string out;
    out.reserve(formula.size() + 8);
    bool inLiteral = false;
    size_t i = 0;
    while (i < formula.size()) {
        const char c = formula[i];
        if (c == '"') inLiteral = !inLiteral;
        if (inLiteral || !isReferenceLetter(c) || i + 1 >= formula.size() ||
            !isFormulaReferencesDigit(formula[i + 1])) {
            out += c;
            ++i;
            continue;
        }
        out += c;
        size_t end = i + 1;
        while (end < formula.size() && isFormulaReferencesDigit(formula[end])) ++end;
        const std::string digits = formula.substr(i + 1, end - i - 1);
        // A number too long to be a column stays as it is, as does one below
        // the first column.
        const bool tooLong = digits.size() > 12;
        const int64_t n = tooLong ? 0 : std::stoll(digits);
        if (found && !tooLong && n >= firstColumn && n <= lastFound) *found = true;
        if (!found && !tooLong && n >= firstColumn)
            out += std::to_string(std::max(n + delta, firstColumn - 1));
        else
            out += digits;
        i = end;
    }
    return out;
}

} // namespace

void renumberFormulaReferences(TableDocument* doc, int32_t firstColumn, int16_t inserted) {
    if (!doc) return;
    const int32_t columns = static_cast<int32_t>(doc->columnRecords.size());
    for (int32_t column = 1; column < columns && column < doc->columnCount; ++column) {
        std::string& formula = doc->columnRecords[column].formula;
        if (!formula.empty()) formula = renumberText(formula, firstColumn, inserted ? 1 : -1);
    }
}

void shiftFormulaReferences(TableDocument* doc, int32_t firstColumn, int32_t count, int16_t inserted) {
    if (!doc || count <= 0) return;
    const int32_t columns = std::min(static_cast<int32_t>(doc->columnRecords.size()), doc->columnCount);
    for (int32_t column = 1; column < columns; ++column) {
        std::string& formula = doc->columnRecords[column].formula;
        if (!formula.empty()) formula = renumberText(formula, firstColumn, inserted ? count : -int64_t{count});
    }
}

bool formulaRefersToColumns(const std::string& formula, int32_t first, int32_t last) {
    bool found = false;
    renumberText(formula, first, 0, last, &found);
    return found;
}
