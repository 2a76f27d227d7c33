// The shared run of the text readers.
#include "io/table/textimport.h"

#include <algorithm>
#include <new>

#include "framework/base/alert.h"
#include "framework/base/numbers.h"
#include "framework/files/files.h"
#include "io/table/importfinish.h"
#include "io/table/importhost.h"
#include "io/table/linkformula.h"
#include "io/table/textencoding.h"
#include "resources/stringids.h"
#include "table/cellstore.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"

namespace {

// Carries one text import from opening to closing, with all its state in TextImport.
// openTextImport settles options, encoding and the first line to read; nextImportLine then yields
// lines, holdTableLine makes room for them, and the store functions put cells into the table
// directly or through the batch. A failure in these steps sets run->stopped, after which
// nextImportLine gives no further line. finishTextImport comes last, since it stores what is still
// gathered before it trims and fits the columns.
constexpr int32_t kGrowLines = 50;

// Counts lines as readTextLine does: with bare line feeds empty lines are run over and do not
// count, so skipping 2 in "a", "", "b", "c" leaves "c" as the first line; with CR LF an empty line
// counts.
void skipLines(TextImport* run) {
    for (int32_t skipped = 0; skipped < run->options.skipLines; ++skipped) {
        if (!readTextLine(&run->source, &run->options, &run->line, true, false)) {
            // The file ended first: read it from its beginning.
            seekTextSource(&run->source, run->textStart);
            return;
        }
    }
}

} // namespace

// Runs also after a failed open or after finishTextImport has closed the stream, so closeStream
// must bear both.
TextImport::~TextImport() { closeStream(&stream); }

// Keeps the path pointer without copying the text, so the caller's string must outlive the run.
int16_t openTextImport(TextImport* run, TableDocument* doc, const char* path, const ImportOptions* options,
                       int16_t clipboard) {
    run->doc = doc;
    run->path = path;
    run->options = *options;
    run->sampling = (options->options & importopt::everyNthLine) && options->lineStep >= 2;
    run->minMax = run->sampling && (options->options & importopt::blockMinMax);
    // Works on the run's copy, so the caller's options keep their flags. With lineStep 1 both
    // flags go, even if blockMinMax was set.
    if (!run->sampling) run->options.options &= ~(importopt::everyNthLine | importopt::blockMinMax);
    if (!openStream(&run->stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 0, path);
        return 0;
    }
    int32_t size = 0;
    if (getFileSize(path, &size)) run->fileSize = size;
    run->fitting.begin(doc);
    // Text from the clipboard is in the program's characters; a file is
    // UTF-8 with a byte order mark, else as its first line of characters of
    // 128 or more decides.
    const bool marked = !clipboard && startsWithByteOrderMark(run->stream.handle);
    // Must precede openTextSource, which takes its starting position from the stream; textStart is
    // then 3 instead of 0.
    if (marked) seekStream(&run->stream, 0, 3);
    openTextSource(&run->source, &run->stream);
    run->source.utf8 = marked;
    // Set before skipLines, because a skipped line may already hold a character of 128 or more, at
    // which readTextLine settles the encoding from encodingFrom.
    run->source.encodingPending = !clipboard && !marked;
    run->source.encodingFrom = 0;
    run->textStart = textSourcePosition(&run->source);
    skipLines(run);
    run->firstLine = textSourcePosition(&run->source);
    return 1;
}

// Leaves run->stopped and the settled encoding as they are, so a stopped run stays stopped.
void rewindTextImport(TextImport* run) { seekTextSource(&run->source, run->firstLine); }

bool nextImportLine(TextImport* run, bool skipLeadingBlanks) {
    if (run->stopped || !readTextLine(&run->source, &run->options, &run->line, skipLeadingBlanks, true)) return false;
    if (run->line.end == TextLineEnd::tooLong) {
        showMessage(ids::table::textLineTooLong, 0, run->path);
        run->stopped = true;
        return false;
    }
    // The quote has drawn the rest of the file into this one line, which is still handed on.
    if (run->line.end == TextLineEnd::unclosedQuote) showMessage(ids::table::textUnclosedQuote, 0, run->path);
    return true;
}

bool holdTableLine(TextImport* run, int32_t line) {
    TableDocument* doc = run->doc;
    // Growth can be cut off at kMaxTableLines and still not reach the line; the next pass then
    // reports the table as too large.
    while (line >= doc->lineCount) {
        if (doc->lineCount >= kMaxTableLines) {
            alertMessage(ids::table::tableTooLarge);
            run->stopped = true;
            return false;
        }
        const int32_t lines = std::min(kMaxTableLines, std::max(doc->lineCount + kGrowLines, line + 1));
        if (!resizeTable(doc, lines, doc->columnCount)) {
            run->stopped = true;
            return false;
        }
    }
    return true;
}

bool storeImportCell(TextImport* run, int32_t line, int32_t column, const char* text, int32_t length) {
    if (column >= kMaxTableColumns) {
        alertMessage(ids::table::tableTooLarge);
        run->stopped = true;
        return false;
    }
    // The batch takes the cell without touching firstColumn and lastColumn; storeGatheredCells has
    // them updated when the cells reach the table.
    if (run->batching) {
        gatherImportCell(&run->batch, line, column, text, length);
        return true;
    }
    if (!storeCellText(run->doc, line, column, text, length, 0)) {
        alertMessage(ids::table::cellNotStored);
        run->stopped = true;
        return false;
    }
    run->firstColumn = std::min(run->firstColumn, column);
    run->lastColumn = std::max(run->lastColumn, column);
    return true;
}

// Goes to the batch whether or not run->batching is set.
bool storeImportField(TextImport* run, int32_t line, int32_t column, size_t offset, int32_t length) {
    if (column >= kMaxTableColumns) {
        alertMessage(ids::table::tableTooLarge);
        run->stopped = true;
        return false;
    }
    gatherImportField(&run->batch, line, column, offset, length);
    return true;
}

bool storeGatheredCells(TextImport* run) {
    if (run->batch.count == 0) return true;
    if (storeImportBatch(&run->batch, run->doc, &run->firstColumn, &run->lastColumn)) return true;
    alertMessage(ids::table::cellNotStored);
    run->stopped = true;
    return false;
}

void noteImportNumber(TextImport* run, int32_t column, const std::string& text) {
    double value = 0.0;
    if (parseNumber(text.c_str(), &value)) noteMinMax(&run->blocks, column, value);
}

bool storeImportBounds(TextImport* run, int32_t line, int32_t column) {
    if (column >= kMaxTableColumns) {
        alertMessage(ids::table::tableTooLarge);
        run->stopped = true;
        return false;
    }
    if (!writeMinMaxCells(run->doc, &run->blocks, line, column)) {
        run->stopped = true;
        return false;
    }
    run->firstColumn = std::min(run->firstColumn, column);
    run->lastColumn = std::max(run->lastColumn, column);
    return true;
}

bool storePendingBounds(TextImport* run, int32_t line) {
    if (!holdTableLine(run, line + 1)) return false;
    if (writePendingMinMax(run->doc, &run->blocks, line, &run->firstColumn, &run->lastColumn)) return true;
    run->stopped = true;
    return false;
}

bool linkImportColumn(TextImport* run, int32_t startLine, int32_t fileColumn, int32_t tableColumn) {
    if (!(run->options.options & importopt::linkFormulas) || run->options.skipLines > 0) return true;
    const size_t at = static_cast<size_t>(tableColumn);
    if (at < run->linked.size() && run->linked[at]) return true;
    if (at >= run->linked.size()) run->linked.resize(std::max(at + 1, run->linked.size() * 2), 0);
    // Marked by table column, so a second file column that lands in the same one gets no further
    // formula.
    run->linked[at] = 1;
    if (setLINKinFormula(run->doc, &run->options, run->path, startLine, fileColumn, tableColumn)) return true;
    alertMessage(ids::table::cellNotStored);
    run->stopped = true;
    return false;
}

void finishTextImport(TextImport* run, ImportProgress* progress, int16_t redraw, int16_t label, int16_t clipboard) {
    // What a stop left gathered (lack of memory) is kept too.
    storeGatheredCells(run);
    closeStream(&run->stream);
    closeImportProgress(progress);
    // When no cell was stored, firstColumn is still huge and lastColumn -1, so the loop does
    // nothing.
    for (int32_t column = std::max(run->firstColumn, 0); column <= run->lastColumn && column < run->doc->columnCount;
         ++column)
        trimCellColumn(run->doc->cells[static_cast<size_t>(column)]);
    if (run->source.replaced) showMessage(ids::table::charactersReplaced, 0, run->path);
    if (label) finishTableImport(run->doc, run->path, run->firstColumn, run->lastColumn, clipboard);
    // Ends the joint sizing of the cells before the window is fitted to the table.
    run->fitting.end(0);
    fitImportWindow(run->doc);
    if (redraw) repaintImportWindow(run->doc);
    run->doc->flags |= tableflag::modified;
}
