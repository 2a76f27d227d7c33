// The reader of delimited text: lines split at a separator character (or
// white space), with quoting, sampling, block minima and maxima, the
// detection of a title line and a label column, and LINK() formulas.
#include <new>
#include <string>

#include "framework/base/alert.h"
#include "framework/base/numbers.h"
#include "io/table/fieldtext.h"
#include "io/table/fixedcolumntext.h"
#include "io/table/importhost.h"
#include "io/table/importreaders.h"
#include "io/table/textfields.h"
#include "io/table/textimport.h"
#include "resources/stringids.h"
#include "table/cellstore.h"
#include "table/tabledocument.h"

namespace {

enum class FieldKind { missing, number, text };

FieldKind classifyField(const TextField& field, std::string* scratch) {
    if (field.quoted) return FieldKind::text;
    scratch->assign(field.text, static_cast<size_t>(field.length));
    return startsWithNumber(scratch->c_str()) ? FieldKind::number : FieldKind::text;
}

struct Detected {
    bool titleLine = false;
    bool labelColumn = false;
};

// Looks at the first two fields of the first two lines: a text first field
// over a text or missing second one makes a title line, over a number a
// label column, and so does a text first field in the second line. Then
// returns to the first line to read.
Detected detectTitles(TextImport* run, FieldCursor* cursor) {
    FieldKind kinds[2][2] = {{FieldKind::missing, FieldKind::missing}, {FieldKind::missing, FieldKind::missing}};
    std::string scratch;
    for (auto& kind : kinds) {
        if (!readTextLine(&run->source, &run->options, &run->line, true, true)) break;
        TextField field;
        if (!cutField(cursor, &run->line, &run->options, &field)) continue;
        kind[0] = classifyField(field, &scratch);
        if (cutField(cursor, nullptr, &run->options, &field)) kind[1] = classifyField(field, &scratch);
    }
    rewindTextImport(run);
    Detected found;
    if (kinds[0][0] == FieldKind::text) {
        if (kinds[0][1] == FieldKind::number)
            found.labelColumn = true;
        else
            found.titleLine = true;
        if (kinds[1][0] == FieldKind::text) found.labelColumn = true;
    }
    return found;
}

// The cell text of a field: number characters normalised with flag 0x20,
// '/' doubled (line feeds kept only inside quotes), doubled quote
// characters of a quoted field made single.
void buildCellText(TextImport* run, const FieldCursor& cursor, const TextField& field, std::string* scratch) {
    const ImportOptions& o = run->options;
    const char* text = field.text;
    size_t length = static_cast<size_t>(field.length);
    if (o.options & importopt::ownNumberChars) {
        scratch->assign(text, length);
        const int32_t kept = normalizeNumberChars(scratch->data(), static_cast<int32_t>(length),
                                                  static_cast<char>(o.thousandsChar), static_cast<char>(o.decimalChar));
        scratch->resize(static_cast<size_t>(kept));
        text = scratch->data();
        length = scratch->size();
    }
    run->cell.clear();
    appendMarkupEscaped(&run->cell, text, length, (o.options & importopt::quoted) != 0);
    if (field.quoted) collapseDoubledQuotes(&run->cell, cursor.quote1, cursor.quote2);
}

// True when buildCellText would give the field's own bytes: no number
// characters of the user's to change, no quotes, no '/' to double and no
// line feed.
bool isCellTextAsItStands(const ImportOptions& o, const TextField& field) {
    if ((o.options & importopt::ownNumberChars) || field.quoted) return false;
    for (int32_t i = 0; i < field.length; ++i)
        if (field.text[i] == '/' || field.text[i] == '\n') return false;
    return true;
}

void readLines(TextImport* run, ImportProgress* progress, FieldCursor* cursor, int32_t insertLine, int32_t insertColumn,
               bool titleLine) {
    const int32_t step = run->options.lineStep;
    int32_t tableLine = insertLine;
    bool lastLeftOut = false;
    std::string scratch;
    // Cells go to the table a page of lines at a time, a column in one pass,
    // unless block bounds or LINK() formulas are written along with them.
    const bool linking = (run->options.options & importopt::linkFormulas) && run->options.skipLines <= 0;
    run->batching = !run->minMax && !linking;
    run->batch.firstColumn = insertColumn;
    for (int64_t counter = 0; nextImportLine(run, true); ++counter) {
        if (!updateImportProgress(progress, textSourcePosition(&run->source), run->fileSize)) {
            run->stopped = true;
            break;
        }
        const bool isTitle = titleLine && counter == 0;
        const bool bounds = run->minMax && !isTitle;
        const bool leftOut = run->sampling && counter % step != 0 && !isTitle;
        if (!leftOut && !holdTableLine(run, tableLine + (bounds ? 1 : 0))) break;
        // With batching, the line is kept once and its plain fields are
        // gathered as places in it.
        const bool keepLine = run->batching && !leftOut;
        const size_t lineKept = keepLine ? keepImportLine(&run->batch, run->line.text.data(), run->line.length) : 0;
        TextField field;
        const TextLine* line = &run->line;
        for (int32_t index = 0; cutField(cursor, line, &run->options, &field); ++index) {
            line = nullptr;
            const int32_t column = insertColumn + index;
            // Most fields are their cell's text as they stand: stored from
            // the line without a copy.
            const bool asItStands = !bounds && !field.emptyFirst && isCellTextAsItStands(run->options, field);
            if (field.emptyFirst)
                run->cell.clear();
            else if (!asItStands)
                buildCellText(run, *cursor, field, &scratch);
            if (bounds && !field.quoted && !field.emptyFirst) noteImportNumber(run, column, run->cell);
            if (!leftOut) {
                const char* text = asItStands ? field.text : run->cell.data();
                const int32_t length = asItStands ? field.length : static_cast<int32_t>(run->cell.size());
                bool stored = false;
                if (bounds)
                    stored = storeImportBounds(run, tableLine, column);
                else if (asItStands && keepLine)
                    stored =
                        storeImportField(run, tableLine, column,
                                         lineKept + static_cast<size_t>(field.text - run->line.text.data()), length);
                else
                    stored = storeImportCell(run, tableLine, column, text, length);
                if (!stored) break;
            }
            if (!linkImportColumn(run, insertLine, index, column)) break;
        }
        if (run->stopped) break;
        if (!leftOut) {
            if (run->batching && (tableLine + 1) % kCellPageLines == 0 && !storeGatheredCells(run)) break;
            tableLine += bounds ? 2 : 1;
            if (run->minMax) emptyMinMax(&run->blocks);
        }
        lastLeftOut = leftOut;
    }
    storeGatheredCells(run);
    run->batching = false;
    if (!run->stopped && run->minMax && lastLeftOut) storePendingBounds(run, tableLine);
}

} // namespace

int16_t readDelimitedText(TableDocument* doc, const char* path, ImportOptions* options, int16_t redraw, int16_t label,
                          int16_t clipboard, int16_t* titleLine) {
    if (options->separator == kFixedColumnsSeparator)
        return readFixedColumnText(doc, path, options, redraw, label, clipboard);
    TextImport run;
    if (!openTextImport(&run, doc, path, options, clipboard)) return 0;
    ImportProgress progress(doc, path, (options->options & importopt::progressBox) ? 1 : 0);
    try {
        FieldCursor cursor;
        prepareFieldCursor(&cursor, &run.options);
        Detected found;
        if (run.options.options & importopt::detectTitles) {
            found = detectTitles(&run, &cursor);
            if (doc->selLine1 < 2 && doc->selColumn1 < 2) {
                doc->selLine1 = found.titleLine ? 0 : 1;
                doc->selColumn1 = found.labelColumn ? 0 : 1;
                if (titleLine) *titleLine = found.titleLine ? 1 : 0;
            }
        }
        readLines(&run, &progress, &cursor, doc->selLine1, doc->selColumn1, found.titleLine);
    } catch (const std::bad_alloc&) {
        alertMessage(ids::graph::outOfMemory);
    }
    finishTextImport(&run, &progress, redraw, label, clipboard);
    return 1;
}
