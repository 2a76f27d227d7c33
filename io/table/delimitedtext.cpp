// The reader of delimited text: lines split at a separator character (or
// white space), with quoting, sampling, block minima and maxima, the
// detection of a title line and a label column, and LINK() formulas.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <string>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "framework/base/alert.h"
#include "framework/base/numbers.h"
#include "io/table/fieldtext.h"
#include "io/table/fixedcolumntext.h"
#include "io/table/importbatch.h"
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

// True when the line's fields are cut and stored by gatherPlainFields: a
// line kept in the batch without a '/', quote character, line feed or
// character of 128 or more, with the user's number characters off, that
// does not begin with a separator.
bool isPlainLine(const TextImport* run, const FieldCursor& cursor) {
    const TextLine& line = run->line;
    if (line.marked || (run->options.options & importopt::ownNumberChars) || line.length <= 0) return false;
    return !cursor.separates[static_cast<unsigned char>(line.text[0])];
}

// Gathers the field in column `column` of the plain line at `offset` of the
// kept bytes; false when it lies beyond the last column (message shown).
inline bool gatherPlainField(TextImport* run, int32_t tableLine, int32_t column, size_t offset, int32_t length) {
    if (column < kMaxTableColumns) {
        gatherImportField(&run->batch, tableLine, column, offset, length);
        return true;
    }
    return storeImportField(run, tableLine, column, offset, length);
}

// The fields of a line cut one after the other: the next one begins at
// `at` and goes to `column`.
struct FieldRun {
    TextImport* run;
    int32_t tableLine;
    int32_t column;
    size_t lineKept;
    int32_t at = 0;
};

// Gathers the field that ends at `end` (gatherPlainField). Inline: it runs
// for every field of a file.
[[gnu::always_inline]] inline bool endFieldAt(FieldRun* fields, int32_t end) {
    const bool gathered = gatherPlainField(fields->run, fields->tableLine, fields->column++,
                                           fields->lineKept + static_cast<size_t>(fields->at), end - fields->at);
    fields->at = end + 1;
    return gathered;
}

// gatherPlainFields of a line whose fields each end at one separator
// character: the separators are found sixteen characters at a time.
bool gatherEverySeparatedField(TextImport* run, char separator, int32_t tableLine, int32_t insertColumn,
                               size_t lineKept) {
    const char* text = run->line.text.data();
    const int32_t length = run->line.length;
    FieldRun fields{run, tableLine, insertColumn, lineKept};
    int32_t block = 0;
#ifdef __SSE2__
    const __m128i separators = _mm_set1_epi8(separator);
    for (; block + 16 <= length; block += 16) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + block));
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, separators))); mask;
             mask &= mask - 1)
            if (!endFieldAt(&fields, block + std::countr_zero(mask))) return false;
    }
#endif
    for (; block < length; ++block)
        if (text[block] == separator && !endFieldAt(&fields, block)) return false;
    // A separator that ends the line leaves no field after it.
    return fields.at >= length || endFieldAt(&fields, length);
}

// The fields of a plain line, cut as cutField cuts them and gathered as
// they stand: a separator ends a field (with flag 0x1 one separator, a
// separator that ends the line giving no field; without it every one). The
// line is kept at lineKept. False when a field lies beyond the last column
// (message shown).
bool gatherPlainFields(TextImport* run, const FieldCursor& cursor, int32_t tableLine, int32_t insertColumn,
                       size_t lineKept) {
    const bool every = (run->options.options & importopt::everySeparator) != 0;
    if (every && run->options.separator > 0 && run->options.separator < 256)
        return gatherEverySeparatedField(run, static_cast<char>(run->options.separator), tableLine, insertColumn,
                                         lineKept);
    const auto* text = reinterpret_cast<const unsigned char*>(run->line.text.data());
    const int32_t length = run->line.length;
    int32_t at = 0;
    for (int32_t column = insertColumn; at < length; ++column) {
        int32_t end = at;
        while (end < length && !cursor.separates[text[end]]) ++end;
        if (!gatherPlainField(run, tableLine, column, lineKept + static_cast<size_t>(at), end - at)) return false;
        at = end;
        if (every)
            ++at;
        else
            while (at < length && cursor.separates[text[at]]) ++at;
    }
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
    // Lines with a quote that does not enclose its field, and the first.
    int64_t strayLines = 0, firstStray = 0;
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
        const bool plain = keepLine && isPlainLine(run, *cursor);
        if (plain) {
            if (!gatherPlainFields(run, *cursor, tableLine, insertColumn, lineKept)) break;
            cursor->started = false; // cutField finds no further field of this line
        }
        TextField field;
        const TextLine* line = plain ? nullptr : &run->line;
        bool stray = false;
        for (int32_t index = 0; cutField(cursor, line, &run->options, &field); ++index) {
            line = nullptr;
            stray = stray || field.stray;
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
        if (stray && strayLines++ == 0) firstStray = std::max<int64_t>(run->options.skipLines, 0) + counter + 1;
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
    if (strayLines > 0)
        showMessage(ids::table::textFieldsInconsistent, 0, run->path ? run->path : "",
                    static_cast<int32_t>(std::min<int64_t>(firstStray, INT32_MAX)),
                    static_cast<int32_t>(std::min<int64_t>(strayLines, INT32_MAX)));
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
