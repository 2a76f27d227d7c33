// The older Excel sheets (BIFF2 to BIFF4): one worksheet of cell records,
// read from the start of the file.
#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "io/table/excelreader.h"
#include "io/table/excelvalues.h"
#include "io/table/importedcells.h"
#include "io/table/importfinish.h"
#include "io/table/importhost.h"
#include "io/table/linkformula.h"
#include "io/table/worksheetnumbers.h"
#include "platform/os/byteorder.h"
#include "resources/stringids.h"
#include "table/importoptions.h"
#include "table/tabledocument.h"

namespace {

constexpr size_t kMaxOldText = 255;

// A damaged record ends the import with a message, while end is the regular finish after which
// columns are linked and labelled.
enum class OldExcelNext : uint8_t { record, end, cutHeader, damaged };

// Reads a four-byte header, type then body length as little-endian words, and after it the body.
// Type and body are only meaningful when the answer is record.
OldExcelNext readOldExcelRecord(StreamFile* stream, uint16_t* type, std::vector<uint8_t>* body) {
    uint8_t head[4];
    const size_t got = std::fread(head, 1, sizeof head, stream->handle);
    // Nothing read and no stream error means the file ended exactly between two records. A read
    // error with no bytes falls through to the next line and counts as damaged.
    if (got == 0 && !std::ferror(stream->handle)) return OldExcelNext::end;
    if (got != sizeof head) return got >= 2 ? OldExcelNext::cutHeader : OldExcelNext::damaged;
    *type = os::loadLe16(head);
    // The length is a 16-bit word, so a body never exceeds 65535 bytes. An empty body skips the
    // read below.
    body->resize(os::loadLe16(head + 2));
    if (!body->empty() && std::fread(body->data(), 1, body->size(), stream->handle) != body->size())
        return OldExcelNext::damaged;
    return OldExcelNext::record;
}

enum class Cell : uint8_t { none, text, longText, damaged };

// The cell of a record: its row, column and text, not yet converted.
Cell decodeOldCell(uint16_t type, std::span<const uint8_t> body, int32_t* row, int32_t* column, std::string* text) {
    const bool oldForm = type >= 1 && type <= 5;
    // Both forms start with two words for row and column. The BIFF2 types 1 to 5 then carry three
    // attribute bytes, the later ones a two-byte format index, so a number (0x0003) has its value
    // at offset 7 and its later form (0x0203) at offset 6.
    const size_t head = 4 + (oldForm ? 3 : 2);
    switch (type) {
        case 0x0002:
        case 0x0003:
        case 0x0203:
        case 0x0005:
        case 0x0205:
        case 0x027E:
        case 0x0004:
        case 0x0204: break;
        default: return Cell::none;
    }
    // This must precede the reads of row and column and the subtraction for left, which is
    // unsigned and would wrap on a shorter body.
    if (body.size() < head) return Cell::damaged;
    *row = os::loadLe16(body.data());
    *column = os::loadLe16(body.data() + 2);
    const uint8_t* p = body.data() + head;
    const size_t left = body.size() - head;
    switch (type) {
        case 0x0002:
            // Integer cells are unsigned words, so the text runs from 0 to 65535.
            if (left < 2) return Cell::damaged;
            *text = std::to_string(os::loadLe16(p));
            return Cell::text;
        case 0x0003:
        case 0x0203:
            if (left < 8) return Cell::damaged;
            *text = formatCellNumber(loadWorksheetDouble(p));
            return Cell::text;
        case 0x0005:
        case 0x0205:
            if (left < 2) return Cell::damaged;
            *text = getBoolErrText(p[0], p[1]);
            return Cell::text;
        case 0x027E:
            if (left < 4) return Cell::damaged;
            *text = formatCellNumber(decodeRkNumber(os::loadLe32(p)));
            return Cell::text;
        case 0x0004: {
            // BIFF2 text has a one-byte length. Testing left < 1 first keeps left - 1 from
            // wrapping; with left 6 a length of 5 just fits and 6 is damaged.
            if (left < 1 || left - 1 < p[0]) return Cell::damaged;
            text->assign(reinterpret_cast<const char*>(p + 1), p[0]);
            return Cell::text;
        }
        // Only 0x0204 gets here, because the first switch turned away every type without a case of
        // its own. Its length is a word, so it can exceed what a BIFF2 text can hold.
        default: {
            if (left < 2) return Cell::damaged;
            const size_t length = os::loadLe16(p);
            if (left - 2 < length) return Cell::damaged;
            text->assign(reinterpret_cast<const char*>(p + 2), length);
            // The text is handed over whole even when too long: 255 bytes are still plain text,
            // 256 make it longText, and the caller asks before cutting.
            return length > kMaxOldText ? Cell::longText : Cell::text;
        }
    }
}

} // namespace

int16_t importOldExcelFile(TableDocument* doc, const char* path, ImportOptions* options, int16_t redraw, int16_t label,
                           int16_t clipboard) {
    const uint32_t flags = options ? options->options : 0;
    ImportStream file;
    if (!openStream(&file.stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return 0;
    }
    ImportProgress progress(doc, path, (flags & importopt::progressBox) ? 1 : 0);
    int32_t fileSize = 0;
    getFileSize(path, &fileSize);
    const bool atOrigin = flags & importopt::detectTitles;
    const int64_t line0 = atOrigin ? 0 : importLine(doc);
    const int64_t column0 = atOrigin ? 0 : importColumn(doc);
    const int32_t skip = options ? options->skipLines : 0;
    ImportedCells cells{.doc = doc, .path = path};
    bool longTextsAccepted = false;
    // Stays -1 until a cell record has been decoded, which keeps the linking loop and the
    // labelling below from running on a sheet without cells.
    int32_t largestColumn = -1;
    uint16_t type = 0;
    // Kept outside the loop so that its storage is reused from record to record.
    std::vector<uint8_t> body;
    for (;;) {
        const OldExcelNext next = readOldExcelRecord(&file.stream, &type, &body);
        if (next == OldExcelNext::cutHeader) return 1;
        if (next == OldExcelNext::end) break;
        // The damaged test comes first, so progress is not updated for a broken record. When the
        // update itself answers 0, the import stops without the damage message.
        if (next == OldExcelNext::damaged || !updateImportProgress(&progress, tellStream(&file.stream), fileSize)) {
            if (next == OldExcelNext::damaged) showMessage(ids::graph::fileDamaged, 1, path);
            closeImportProgress(&progress);
            finishWorksheetImport(doc, path, cells, redraw, 0, clipboard);
            return 0;
        }
        int32_t row = 0, column = 0;
        std::string text;
        const Cell cell = decodeOldCell(type, body, &row, &column, &text);
        // Records that hold no cell, such as the BOF record at the start, are passed over.
        if (cell == Cell::none) continue;
        if (cell == Cell::damaged) {
            showMessage(ids::graph::fileDamaged, 1, path);
            finishWorksheetImport(doc, path, cells, redraw, 0, clipboard);
            return 0;
        }
        if (cell == Cell::longText) {
            // The question is asked once per file: after the first consent, later long texts are
            // cut without asking. Any answer but 1 ends the import with 0.
            if (!longTextsAccepted && showMessage(ids::table::labelTooLongAsk, 0, path) != 1) {
                finishWorksheetImport(doc, path, cells, redraw, 0, clipboard);
                return 0;
            }
            longTextsAccepted = true;
            text.resize(kMaxOldText);
        }
        // Only the two text records carry characters from the file; the other cells were formatted
        // here. Conversion follows the cut, so the limit of 255 counts bytes as stored in the
        // file.
        if (type == 0x0004 || type == 0x0204) text = importWindowsText(text);
        // Counted before the line test below, so a column whose cells are all in skipped rows
        // still belongs to the imported range.
        largestColumn = std::max(largestColumn, column);
        const int64_t line = line0 - skip + row;
        if (line >= 0 && !cells.store(line, column0 + column, text)) {
            finishWorksheetImport(doc, path, cells, redraw, 0, clipboard);
            return 0;
        }
    }
    closeImportProgress(&progress);
    // Links are made only when no lines are skipped. Each column from 0 to the largest is linked
    // to its table column, column0 further right; the first failure is reported and ends the
    // linking, but the import still answers 1.
    if ((flags & importopt::linkFormulas) && skip == 0)
        for (int32_t c = 0; c <= largestColumn; ++c)
            if (!setLINKinFormula(doc, options, path, static_cast<int32_t>(line0), c,
                                  static_cast<int32_t>(column0) + c)) {
                alertMessage(ids::table::cellNotStored);
                break;
            }
    fitImportWindow(doc);
    // Without a cell, largestColumn is -1 and the last column passed here would lie before the
    // first.
    if (label && largestColumn >= 0)
        finishTableImport(doc, path, static_cast<int32_t>(column0), static_cast<int32_t>(column0) + largestColumn,
                          clipboard);
    if (redraw) repaintImportWindow(doc);
    doc->flags |= tableflag::modified;
    return 1;
}
