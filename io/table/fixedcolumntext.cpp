// Reading text in fixed columns.
#include "io/table/fixedcolumntext.h"

#include <algorithm>
#include <new>
#include <string>

#include "framework/base/alert.h"
#include "io/table/fieldtext.h"
#include "io/table/importhost.h"
#include "io/table/textimport.h"
#include "resources/stringids.h"
#include "table/tabledocument.h"

namespace {

// Imports text laid out in fixed columns in two passes over one opened file. The first pass marks
// the character positions that are in use and turns them into column spans. The file is then
// rewound, the table resized, and the second pass cuts each line at the spans, rewrites its
// numbers and stores cells or the bounds of a block of lines. Both passes share the TextImport,
// which carries the current line, the current cell text and the stopped flag. Once the file has
// been opened, finishTextImport runs on each way out of readFixedColumnText, including cancelling
// and lack of memory.
bool isFixedColumnTextBlank(char c) { return c == ' ' || c == '\0'; }
bool isFixedColumnTextDigit(char c) { return c >= '0' && c <= '9'; }

// The characters of the line at the column's positions, blanks left out.
void gatherField(const TextLine& line, const TextColumnSpan& span, std::string* out) {
    out->clear();
    // Spans include their last position, hence the + 1. A span 4..9 on a line of 7 characters
    // gives positions 4 to 6.
    const int32_t end = std::min(span.last + 1, line.length);
    for (int32_t at = span.first; at < end; ++at)
        if (!isFixedColumnTextBlank(line.text[static_cast<size_t>(at)]))
            out->push_back(line.text[static_cast<size_t>(at)]);
}

// The cell text of a gathered field: with sampling and no thousands
// character (or a blank one) every decimal character before a digit becomes
// '.'; with flag 0x20 the number characters are normalised; '/' doubled.
void buildFixedColumnTextCellText(TextImport* run, std::string* field) {
    const ImportOptions& o = run->options;
    const char decimal = static_cast<char>(o.decimalChar);
    if (run->sampling && (o.thousandsChar == 0 || o.thousandsChar == ' ') && decimal)
        for (size_t i = 0; i + 1 < field->size(); ++i)
            if ((*field)[i] == decimal && isFixedColumnTextDigit((*field)[i + 1])) (*field)[i] = '.';
    // The rewriting works in the field's own buffer and never lengthens it, so the resize only
    // cuts off the tail.
    if (o.options & importopt::ownNumberChars)
        field->resize(static_cast<size_t>(normalizeNumberChars(field->data(), static_cast<int32_t>(field->size()),
                                                               static_cast<char>(o.thousandsChar), decimal)));
    run->cell.clear();
    // Slashes are doubled last, so the number rewriting sees the field as it was in the file. The
    // cell is cleared first because the call appends.
    appendMarkupEscaped(&run->cell, field->data(), field->size(), false);
}

void readColumns(TextImport* run, ImportProgress* progress, const std::vector<TextColumnSpan>& columns,
                 int32_t insertLine, int32_t insertColumn) {
    const int32_t step = run->options.lineStep;
    int32_t tableLine = insertLine;
    bool lastLeftOut = false;
    std::string field;
    for (int64_t counter = 0; nextImportLine(run, false); ++counter) {
        // Cancelling here sets stopped, and readFixedColumnText still returns 1, because lines may
        // already be in the table. Cancelling during the scan makes it return 0.
        if (!updateImportProgress(progress, textSourcePosition(&run->source), run->fileSize)) {
            run->stopped = true;
            break;
        }
        // The first line is always stored as it stands; its numbers still
        // open the first block.
        const bool bounds = run->minMax && counter != 0;
        const bool leftOut = run->sampling && counter % step != 0;
        // Bounds fill two table lines, so the lower of the two is the one asked for.
        if (!leftOut && !holdTableLine(run, tableLine + (bounds ? 1 : 0))) break;
        // Columns that start behind the line's end get nothing from it, so
        // a short line costs only its own columns.
        const size_t reach = static_cast<size_t>(
            std::lower_bound(columns.begin(), columns.end(), run->line.length,
                             [](const TextColumnSpan& span, int32_t length) { return span.first < length; }) -
            columns.begin());
        // The search above needs the columns in ascending order of first, which is how
        // scanFixedColumns delivers them. With columns starting at 0, 8 and 15, a line of 10
        // characters has a reach of 2 and leaves the third alone.
        for (size_t index = 0; index < reach; ++index) {
            const int32_t column = insertColumn + static_cast<int32_t>(index);
            gatherField(run->line, columns[index], &field);
            buildFixedColumnTextCellText(run, &field);
            // The number is noted before the bounds are stored, so the line that closes a block is
            // itself part of it.
            if (run->minMax) noteImportNumber(run, column, run->cell);
            if (!leftOut) {
                const bool stored = bounds ? storeImportBounds(run, tableLine, column)
                                           : storeImportCell(run, tableLine, column, run->cell.data(),
                                                             static_cast<int32_t>(run->cell.size()));
                if (!stored) break;
            }
            if (!linkImportColumn(run, insertLine, static_cast<int32_t>(index), column)) break;
        }
        if (!run->stopped && !leftOut && bounds) {
            // Columns the line does not reach still close their block.
            for (int32_t column : run->blocks.touched)
                if (column - insertColumn >= static_cast<int32_t>(reach) && !storeImportBounds(run, tableLine, column))
                    break;
        }
        // A failed store above leaves only the column loop; it is the stopped flag that ends the
        // reading of further lines.
        if (run->stopped) break;
        if (!leftOut) {
            tableLine += bounds ? 2 : 1;
            // The block may be emptied only now, after the loop over its touched columns has
            // stored their bounds.
            if (bounds) emptyMinMax(&run->blocks);
        }
        lastLeftOut = leftOut;
    }
    if (!run->stopped && run->minMax && lastLeftOut) storePendingBounds(run, tableLine);
}

} // namespace

bool scanFixedColumns(TextImport* run, ImportProgress* progress, std::vector<TextColumnSpan>* columns,
                      int32_t* lineCount) {
    std::vector<uint8_t> marked;
    int32_t lines = 0;
    while (nextImportLine(run, false)) {
        if (!updateImportProgress(progress, textSourcePosition(&run->source), run->fileSize)) return false;
        ++lines;
        const TextLine& line = run->line;
        // The marks grow with the longest line so far and are never cleared between lines, so a
        // gap divides columns only when it is blank on every line. Lines with characters at 0, 1,
        // 4, 5 and at 0, 4, 6 together give the spans 0..1 and 4..6.
        if (marked.size() < static_cast<size_t>(line.length)) marked.resize(static_cast<size_t>(line.length), 0);
        for (int32_t at = 0; at < line.length; ++at)
            if (!isFixedColumnTextBlank(line.text[static_cast<size_t>(at)])) marked[static_cast<size_t>(at)] = 1;
    }
    columns->clear();
    for (size_t at = 0; at < marked.size();) {
        if (!marked[at]) {
            ++at;
            continue;
        }
        const size_t first = at;
        while (at < marked.size() && marked[at]) ++at;
        columns->push_back({static_cast<int32_t>(first), static_cast<int32_t>(at - 1)});
    }
    *lineCount = lines;
    return true;
}

int16_t readFixedColumnText(TableDocument* doc, const char* path, ImportOptions* options, int16_t redraw, int16_t label,
                            int16_t clipboard) {
    TextImport run;
    if (!openTextImport(&run, doc, path, options, clipboard)) return 0;
    ImportProgress progress(doc, path, (options->options & importopt::progressBox) ? 1 : 0);
    int16_t result = 1;
    try {
        std::vector<TextColumnSpan> columns;
        int32_t lines = 0;
        // The stopped flag is tested separately, because the scan returns true whenever
        // nextImportLine ends it, whatever the cause.
        if (!scanFixedColumns(&run, &progress, &columns, &lines)) {
            result = 0;
        } else if (!run.stopped) {
            // The scan has read to the end, so without the rewind the second pass would find no
            // lines.
            rewindTextImport(&run);
            // The sums are made in 64 bits and limited afterwards, so they cannot overflow. With
            // the cursor in column 3 and 4 columns found, 8 columns are wanted; a table that
            // already has more keeps its count, up to the maximum.
            const int64_t wantColumns =
                static_cast<int64_t>(doc->selColumn1) + static_cast<int64_t>(columns.size()) + 1;
            const int64_t wantLines = static_cast<int64_t>(lines) + 1;
            const int32_t newColumns = static_cast<int32_t>(
                std::min<int64_t>(std::max<int64_t>(wantColumns, doc->columnCount), kMaxTableColumns));
            const int32_t newLines =
                static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(wantLines, doc->lineCount), kMaxTableLines));
            if (resizeTable(doc, newLines, newColumns))
                readColumns(&run, &progress, columns, doc->selLine1, doc->selColumn1);
        }
    } catch (const std::bad_alloc&) {
        // The result stays 1 after this message, and the import is still finished below.
        alertMessage(ids::graph::outOfMemory);
    }
    finishTextImport(&run, &progress, redraw, label, clipboard);
    return result;
}
