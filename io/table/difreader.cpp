// The DIF reader of the table import.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/numbers.h"
#include "framework/files/files.h"
#include "framework/files/streamfile.h"
#include "io/table/difitems.h"
#include "io/table/fieldtext.h"
#include "io/table/importedcells.h"
#include "io/table/importhost.h"
#include "io/table/importreaders.h"
#include "io/table/linkformula.h"
#include "io/table/minmaxblocks.h"
#include "io/table/textencoding.h"
#include "resources/stringids.h"
#include "table/importoptions.h"
#include "table/tabledocument.h"

namespace {

// The smallest a tuple ("-1,0", "BOT") and a cell ("0,1", "V") can be in the
// file: a header's counts are believed only as far as the file can hold them.
constexpr int64_t kSmallestTuple = 9;
// A file of 600 bytes is therefore believed to hold at most 600 / 6 + 1 = 101 columns, and by the
// tuple size 600 / 9 + 1 = 67 tuples, whatever its header says.
constexpr int64_t kSmallestCell = 6;

// The block's minimum and maximum of a column into the line and the next.
bool storeBounds(ImportedCells* cells, const MinMaxBlocks& blocks, int64_t line, int64_t column) {
    // The pair needs two lines, so the last table line cannot start one. Such a position goes to
    // store, which reports a cell that does not fit.
    if (line + 1 >= kMaxTableLines || column >= kMaxTableColumns) return cells->store(line + 1, column, "");
    if (!writeMinMaxCells(cells->doc, &blocks, static_cast<int32_t>(line), static_cast<int32_t>(column))) return false;
    // These cells do not go through store, so the range of columns written is widened here for the
    // finishing step.
    cells->firstColumn = std::min(cells->firstColumn, static_cast<int32_t>(column));
    cells->lastColumn = std::max(cells->lastColumn, static_cast<int32_t>(column));
    return true;
}

} // namespace

// Reads header entries up to DATA, grows the table by their counts, then stores one data item
// after the other. Returns 1 when the data ended with EOD or with the file, and 0 when a file or
// header was refused, the progress update asked to stop, or a cell could not be stored. Cells
// stored before such a stop stay in the table.
int16_t readDifFile(TableDocument* doc, const char* path, ImportOptions* options, int16_t redraw, int16_t label,
                    int16_t clipboard) {
    // Quoting with the double quote is switched on in the caller's options.
    ImportOptions none;
    none.kind = ImportKind::dif;
    // A reference, so the quoting set below remains in the caller's options after the import;
    // without options the local ones take it.
    ImportOptions& settings = options ? *options : none;
    settings.options |= importopt::quoted;
    settings.quote1 = '"';
    const int32_t step = settings.lineStep;
    // A step of 0 or 1 means that every tuple is kept, and minimum and maximum blocks exist only
    // while tuples are left out.
    const bool sampling = (settings.options & importopt::everyNthLine) && step >= 2;
    const bool minMax = sampling && (settings.options & importopt::blockMinMax);
    ImportProgress progress(doc, path, (settings.options & importopt::progressBox) ? 1 : 0);
    ImportStream file;
    int32_t fileSize = 0;
    if (!getFileSize(path, &fileSize) || !openStream(&file.stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return 0;
    }
    DifLineReader reader{.file = file.stream.handle};
    // Text from the clipboard is in the program's characters already.
    if (!clipboard) {
        const TextEncoding encoding = detectTextEncoding(file.stream.handle);
        reader.utf8 = encoding.utf8;
        // This has to come before the first read, because the reader fills its buffer from the
        // current position. Mark bytes left in place would stand before the first topic, and TABLE
        // would not be recognised.
        if (encoding.markBytes) std::fseek(file.stream.handle, encoding.markBytes, SEEK_SET);
    }

    bool table = false, vectors = false, tuples = false, data = false;
    int64_t columnCount = 0, tupleCount = 0;
    DifHeaderItem head;
    // The loop stops right behind the DATA entry, so that the next line read is the first data
    // item. An entry without a comma also ends it, and the check for the four topics then decides.
    while (!data && readDifHeaderItem(&reader, &head)) {
        if (!updateImportProgress(&progress, reader.consumed, fileSize)) {
            closeImportProgress(&progress);
            finishWorksheetImport(doc, path, ImportedCells{}, redraw, 0, clipboard);
            return 0;
        }
        if (isDifTopic(head.topic, "TABLE")) table = true;
        if (isDifTopic(head.topic, "VECTORS")) {
            vectors = true;
            columnCount = std::clamp<int64_t>(head.value, 0, fileSize / kSmallestCell + 1);
        }
        if (isDifTopic(head.topic, "TUPLES")) {
            tuples = true;
            tupleCount = std::clamp<int64_t>(head.value, 0, fileSize / kSmallestTuple + 1);
        }
        if (isDifTopic(head.topic, "DATA")) data = true;
    }
    if (!(table && vectors && tuples && data)) {
        showMessage(ids::table::difNotTable, 1, path);
        closeImportProgress(&progress);
        finishWorksheetImport(doc, path, ImportedCells{}, redraw, 0, clipboard);
        return 0;
    }

    int64_t line0 = importLine(doc);
    int64_t column0 = importColumn(doc);
    // Only a forecast for growing the table: 100 tuples with a step of 10 give 10 lines, or 20
    // when each block takes a minimum and a maximum line.
    int64_t expected = sampling ? tupleCount / step : tupleCount;
    if (minMax) expected *= 2;
    ImportedCells cells{.doc = doc, .path = path};
    if (!cells.recordSize()) {
        closeImportProgress(&progress);
        finishWorksheetImport(doc, path, cells, redraw, 0, clipboard);
        return 0;
    }
    if (expected > 0 || columnCount > 0) {
        // A count of 0 is taken as 1, so that the last line does not fall before the first when
        // only the other count is known.
        const int64_t lastLine = std::min<int64_t>(line0 + std::max<int64_t>(expected, 1) - 1, kMaxTableLines - 1);
        const int64_t lastColumn =
            std::min<int64_t>(column0 + std::max<int64_t>(columnCount, 1) - 1, kMaxTableColumns - 1);
        growTableToHold(doc, static_cast<int32_t>(lastLine), static_cast<int32_t>(lastColumn));
    }

    MinMaxBlocks blocks;
    const bool linking = (settings.options & importopt::linkFormulas) && settings.skipLines == 0;
    // Counts the tuples of the file, kept or not, while line moves on only for kept ones.
    int64_t tuple = 0;
    int64_t line = line0;
    int64_t column = column0;
    bool seenTuple = false;
    bool titleTuple = false;
    bool kept = true;
    int16_t result = 0;
    DifDataItem item;
    std::string text;
    for (;;) {
        if (!readDifDataItem(&reader, &item)) {
            // A file that ends without EOD still counts as read; only a read error makes it a
            // failure.
            result = reader.failed ? 0 : 1;
            if (reader.failed) showMessage(ids::graph::fileDamaged, 1, path);
            break;
        }
        if (!updateImportProgress(&progress, reader.consumed, fileSize)) break;
        if (item.type == -1) {
            if (item.text.compare(0, 3, "EOD") == 0) {
                result = 1;
                break;
            }
            if (item.text.compare(0, 3, "BOT") != 0) continue;
            column = column0;
            // The line moves on when the next tuple begins, not when one ends, so the first BOT
            // leaves it at line0. A title takes one line even where the other tuples take two.
            if (seenTuple) {
                if (kept) {
                    line += minMax && !titleTuple ? 2 : 1;
                    // With a step of 3, tuple 0 forms a block alone, and tuples 1 to 3 form the
                    // next, written at tuple 3. The block is emptied only after a kept tuple, so
                    // skipped ones keep adding to it.
                    if (minMax && !titleTuple) emptyMinMax(&blocks);
                }
                ++tuple;
                titleTuple = false;
            }
            seenTuple = true;
            kept = !sampling || tuple % step == 0;
            continue;
        }
        if (item.type == 0 && (settings.options & importopt::ownNumberChars)) {
            normalizeNumberText(item.value.data(), &settings);
            // The text was changed in place as a C string and may have become shorter, so the
            // length is taken again from its end mark.
            item.value.resize(std::char_traits<char>::length(item.value.c_str()));
        }
        // Such an item takes no column: the next cell goes where this one would have gone.
        if (!difCellText(item, &text)) continue;
        // A text opening the data read in at the top left (the first cell of
        // the first tuple) makes that tuple the title line and its first
        // column the label column. Later texts never move cells already read.
        if (tuple == 0 && column == column0 && line0 == 1 && column0 == 1 && text.size() >= 2 &&
            !startsWithNumber(text.c_str())) {
            column = 0;
            line0 = line = 0;
            column0 = 0;
            titleTuple = true;
            kept = true;
        }
        if (column >= kMaxTableColumns) {
            cells.store(line, column, text); // reports the cell that cannot be stored
            break;
        }
        double value = 0;
        // Numbers of skipped tuples are noted too, since the bounds stand for the whole block.
        if (item.type == 0 && minMax && !titleTuple && parseNumber(text.c_str(), &value))
            noteMinMax(&blocks, static_cast<int32_t>(column), value);
        if (kept) {
            const bool stored =
                minMax && !titleTuple ? storeBounds(&cells, blocks, line, column) : cells.store(line, column, text);
            if (!stored) break;
            // The column within the file, counted from 0, is passed beside the table column, as
            // the two differ when the import starts further right.
            if (linking && !setLINKinFormula(doc, &settings, path, static_cast<int32_t>(line0),
                                             static_cast<int32_t>(column - column0), static_cast<int32_t>(column)))
                break;
        }
        ++column;
    }
    // The block after the last kept tuple, left unfinished by the end.
    if (result && minMax && !kept && line + 1 < kMaxTableLines &&
        !writePendingMinMax(doc, &blocks, static_cast<int32_t>(line), &cells.firstColumn, &cells.lastColumn))
        result = 0;
    closeImportProgress(&progress);
    if (reader.replaced) showMessage(ids::table::charactersReplaced, 0, path);
    // The label is handed on only after a complete import.
    finishWorksheetImport(doc, path, cells, redraw, result ? label : 0, clipboard);
    return result;
}
