// Block minima and maxima of sampled text imports.
#include "io/table/minmaxblocks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "framework/base/alert.h"
#include "resources/stringids.h"
#include "table/tablecells.h"

namespace {

// Keeps the smallest and largest value of each column over a block and writes them as two cells,
// the minimum above the maximum. Values are gathered first, then written, and the block is emptied
// before the next one begins; emptying earlier would lose the bounds. The list of touched columns
// spares the later steps a walk over the whole width. The infinities mark a column without values
// and are chosen so that a first finite value replaces both.
constexpr double kEmptyMinimum = std::numeric_limits<double>::infinity();
constexpr double kEmptyMaximum = -std::numeric_limits<double>::infinity();

// "%.8G" of the value, or the empty text for the empty mark.
void formatBound(char* out, size_t size, double value, double empty) {
    // Eight significant digits are kept: 1234567.891 becomes 1234567.9.
    if (value == empty)
        out[0] = '\0';
    else
        std::snprintf(out, size, "%.8G", value);
}

} // namespace

// The column must not be negative, since the cast would turn it into a huge index.
void noteMinMax(MinMaxBlocks* blocks, int32_t column, double value) {
    const size_t at = static_cast<size_t>(column);
    if (at >= blocks->minima.size()) {
        // Doubling avoids a resize for each new column, and at + 1 covers a jump: from size 4,
        // column 4 gives 8 and column 20 gives 21. Both arrays grow together, so one size test
        // serves both.
        const size_t size = std::max(at + 1, blocks->minima.size() * 2);
        blocks->minima.resize(size, kEmptyMinimum);
        blocks->maxima.resize(size, kEmptyMaximum);
    }
    // Has to come before the update, which removes the marks that show the column as new to this
    // block.
    if (blocks->minima[at] == kEmptyMinimum && blocks->maxima[at] == kEmptyMaximum) blocks->touched.push_back(column);
    blocks->minima[at] = std::min(blocks->minima[at], value);
    blocks->maxima[at] = std::max(blocks->maxima[at], value);
}

void emptyMinMax(MinMaxBlocks* blocks) {
    // Only touched columns are reset, and the arrays keep their size for the next block.
    for (int32_t column : blocks->touched) {
        blocks->minima[static_cast<size_t>(column)] = kEmptyMinimum;
        blocks->maxima[static_cast<size_t>(column)] = kEmptyMaximum;
    }
    blocks->touched.clear();
}

int16_t writeMinMaxCells(TableDocument* doc, const MinMaxBlocks* blocks, int32_t line, int32_t column) {
    const size_t at = static_cast<size_t>(column);
    // A column beyond the arrays has had no value and gets two empty cells, like one still at its
    // marks.
    const bool known = at < blocks->minima.size();
    char minimum[64], maximum[64];
    formatBound(minimum, sizeof minimum, known ? blocks->minima[at] : kEmptyMinimum, kEmptyMinimum);
    formatBound(maximum, sizeof maximum, known ? blocks->maxima[at] : kEmptyMaximum, kEmptyMaximum);
    // If the second store fails, the minimum already written stays in the table.
    if (!storeCellText(doc, line, column, minimum, static_cast<int32_t>(std::strlen(minimum)), 0) ||
        !storeCellText(doc, line + 1, column, maximum, static_cast<int32_t>(std::strlen(maximum)), 0)) {
        alertMessage(ids::table::cellNotStored);
        return 0;
    }
    return 1;
}

// Widens the range the caller passes in, so both ends need starting values. After a failure the
// range covers only the columns written in full.
int16_t writePendingMinMax(TableDocument* doc, const MinMaxBlocks* blocks, int32_t line, int32_t* firstColumn,
                           int32_t* lastColumn) {
    for (int32_t column : blocks->touched) {
        if (!writeMinMaxCells(doc, blocks, line, column)) return 0;
        *firstColumn = std::min(*firstColumn, column);
        *lastColumn = std::max(*lastColumn, column);
    }
    return 1;
}
