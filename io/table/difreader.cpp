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
#include "io/table/importedcells.h"
#include "io/table/importhost.h"
#include "io/table/importreaders.h"
#include "resources/stringids.h"
#include "table/importoptions.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"

namespace {

struct OpenStream {
    StreamFile stream{};
    ~OpenStream() { closeStream(&stream); }
};

// The smallest a tuple ("-1,0", "BOT") and a cell ("0,1", "V") can be in the
// file: a header's counts are believed only as far as the file can hold them.
constexpr int64_t kSmallestTuple = 9;
constexpr int64_t kSmallestCell = 6;

// The minimum and maximum of each imported column over a block of lines.
struct BlockRange {
    std::vector<double> minima, maxima;

    void add(size_t column, double value) {
        if (column >= minima.size()) {
            minima.resize(column + 1, HUGE_VAL);
            maxima.resize(column + 1, -HUGE_VAL);
        }
        minima[column] = std::min(minima[column], value);
        maxima[column] = std::max(maxima[column], value);
    }
    void clear() {
        std::fill(minima.begin(), minima.end(), HUGE_VAL);
        std::fill(maxima.begin(), maxima.end(), -HUGE_VAL);
    }
    // The pair of a column into `line` and the line below; empty texts for
    // a column without numbers.
    bool write(ImportedCells* cells, int64_t line, int64_t column, size_t index) const {
        char text[32] = "";
        const double low = index < minima.size() ? minima[index] : HUGE_VAL;
        const double high = index < maxima.size() ? maxima[index] : -HUGE_VAL;
        if (low != HUGE_VAL) std::snprintf(text, sizeof text, "%.8G", low);
        if (!cells->store(line, column, text)) return false;
        text[0] = 0;
        if (high != -HUGE_VAL) std::snprintf(text, sizeof text, "%.8G", high);
        return cells->store(line + 1, column, text);
    }
};

// The LINK() formula of an imported column, unless it has a formula already.
bool linkImportedColumn(TableDocument* doc, const char* path, int64_t fileColumn, int64_t column) {
    if (column >= doc->columnCount || std::char_traits<char>::length(path) >= 964) return true;
    ColumnRecord record = doc->columnRecords[static_cast<size_t>(column)];
    if (!record.formula.empty()) return true;
    record.formula = "LINK(\"" + std::string(path) + "\"," + std::to_string(fileColumn + 1) + ")";
    return setColumnRecord(doc, static_cast<int32_t>(column), record) != 0;
}

} // namespace

int16_t readDifFile(TableDocument* doc, const char* path, ImportOptions* options, int16_t redraw, int16_t label,
                    int16_t clipboard) {
    // Quoting with the double quote is switched on in the caller's options.
    ImportOptions none;
    ImportOptions& settings = options ? *options : none;
    settings.options |= importopt::quoted;
    settings.quote1 = '"';
    const int32_t step = settings.lineStep;
    const bool sampling = (settings.options & importopt::everyNthLine) && step >= 2;
    const bool minMax = sampling && (settings.options & readeropt::minMax);
    ImportProgress progress(doc, path, (settings.options & readeropt::progressBox) ? 1 : 0);
    OpenStream file;
    int32_t fileSize = 0;
    if (!getFileSize(path, &fileSize) || !openStream(&file.stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return 0;
    }
    DifLineReader reader{.file = file.stream.handle};

    bool table = false, vectors = false, tuples = false, data = false;
    int64_t columnCount = 0, tupleCount = 0;
    DifHeaderItem head;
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
    int64_t expected = sampling ? tupleCount / step : tupleCount;
    if (minMax) expected *= 2;
    ImportedCells cells{.doc = doc, .path = path};
    if (!cells.recordSize()) {
        closeImportProgress(&progress);
        finishWorksheetImport(doc, path, cells, redraw, 0, clipboard);
        return 0;
    }
    if (expected > 0 || columnCount > 0) {
        const int64_t lastLine = std::min<int64_t>(line0 + std::max<int64_t>(expected, 1) - 1, kMaxTableLines - 1);
        const int64_t lastColumn =
            std::min<int64_t>(column0 + std::max<int64_t>(columnCount, 1) - 1, kMaxTableColumns - 1);
        growTableToHold(doc, static_cast<int32_t>(lastLine), static_cast<int32_t>(lastColumn));
    }

    BlockRange range;
    const bool linking = (settings.options & readeropt::linkColumns) && settings.skipLines == 0;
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
            if (seenTuple) {
                if (kept) {
                    line += minMax && !titleTuple ? 2 : 1;
                    if (minMax && !titleTuple) range.clear();
                }
                ++tuple;
                titleTuple = false;
            }
            seenTuple = true;
            kept = !sampling || tuple % step == 0;
            continue;
        }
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
        if (item.type == 0 && minMax && !titleTuple) {
            double value = 0;
            if (parseNumber(text.c_str(), &value)) {
                range.add(static_cast<size_t>(column - column0), value);
            }
        }
        if (kept) {
            const bool stored = minMax && !titleTuple
                                    ? range.write(&cells, line, column, static_cast<size_t>(column - column0))
                                    : cells.store(line, column, text);
            if (!stored) break;
            if (linking && !linkImportedColumn(doc, path, column - column0, column)) break;
        }
        ++column;
    }
    // The block after the last kept tuple, left unfinished by the end.
    if (result && minMax && !kept) {
        for (size_t k = 0; k < range.minima.size() && result; ++k)
            if (!range.write(&cells, line, column0 + static_cast<int64_t>(k), k)) result = 0;
    }
    closeImportProgress(&progress);
    finishWorksheetImport(doc, path, cells, redraw, result ? label : 0, clipboard);
    return result;
}
