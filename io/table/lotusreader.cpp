// The Lotus worksheet reader of the table import (WKS, WK1, WK3).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/streamfile.h"
#include "io/table/importedcells.h"
#include "io/table/importhost.h"
#include "io/table/importreaders.h"
#include "io/table/lotusrecords.h"
#include "platform/os/byteorder.h"
#include "resources/stringids.h"
#include "table/importoptions.h"
#include "table/tabledocument.h"

namespace {

// Reads a Lotus worksheet as a run of records, each a type, a length and a body, and stores the
// decoded cells in the table as text. The layout used for decoding is WK1 until a BOF record
// chooses, so that record has to come before the cells it governs. Only an end of file between two
// records counts as success. Once the file is open, every way out of the loop still closes the
// progress box and finishes the import with the cells stored so far.
enum class Next : uint8_t { record, end, damaged };

// The next record's type and body. The end of the file before a record is
// the end of the worksheet; a record cut short is damage.
Next readRecord(StreamFile* stream, uint16_t* type, std::vector<uint8_t>* body) {
    uint8_t head[4];
    const size_t got = std::fread(head, 1, sizeof head, stream->handle);
    // Zero bytes can mean the end of the file or a failed read. Without the ferror test a read
    // error would pass for the end of a complete worksheet. One to three bytes are a head cut
    // short.
    if (got == 0 && !std::ferror(stream->handle)) return Next::end;
    if (got != sizeof head) return Next::damaged;
    *type = os::loadLe16(head);
    // The length is a u16, so a damaged file can ask for 65535 bytes at most.
    body->resize(os::loadLe16(head + 2));
    if (!body->empty() && std::fread(body->data(), 1, body->size(), stream->handle) != body->size())
        return Next::damaged;
    return Next::record;
}

} // namespace

int16_t readLotusFile(TableDocument* doc, const char* path, ImportOptions* options, int16_t redraw, int16_t label,
                      int16_t clipboard) {
    // Null options count as no option set: no progress box, and cells go in at the cursor.
    const uint32_t flags = options ? options->options : 0;
    ImportProgress progress(doc, path, (flags & importopt::progressBox) ? 1 : 0);
    int32_t fileSize = 0;
    getFileSize(path, &fileSize);
    ImportStream file;
    if (!openStream(&file.stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return 0;
    }
    const bool atOrigin = flags & importopt::detectTitles;
    const int64_t line0 = atOrigin ? 0 : importLine(doc);
    const int64_t column0 = atOrigin ? 0 : importColumn(doc);
    ImportedCells cells{.doc = doc, .path = path};
    bool wk3 = false;
    bool longLabelsAccepted = false;
    int16_t result = 0;
    uint16_t type = 0;
    std::vector<uint8_t> body;
    for (;;) {
        const Next next = readRecord(&file.stream, &type, &body);
        if (next == Next::end) {
            result = 1;
            break;
        }
        if (next == Next::damaged) {
            showMessage(ids::graph::fileDamaged, 1, path);
            break;
        }
        // Leaves with result still 0 and shows no message here, since a stopped import is not a
        // damaged file.
        if (!updateImportProgress(&progress, tellStream(&file.stream), fileSize)) break;
        if (type == lotusrecord::bof) {
            wk3 = isWk3Layout(body);
            continue;
        }
        WorksheetCell cell;
        if (decodeLotusRecord(type, wk3, body, &cell) == RecordResult::tooShort) {
            showMessage(ids::graph::fileDamaged, 1, path);
            break;
        }
        if (cell.kind == WorksheetCellKind::none) continue;
        std::string text;
        if (cell.kind == WorksheetCellKind::number) {
            text = formatImportedNumber(cell.value);
        } else {
            if (cell.text.size() > kMaxLotusLabel) {
                // Asked once per file: answer 1 is remembered and later long labels are cut
                // without a question, while any other answer ends the import with 0. The cut comes
                // before the conversion, so the limit counts bytes of the file: a 300-byte label
                // keeps its first 255.
                if (!longLabelsAccepted && showMessage(ids::table::labelTooLongAsk, 0, path) != 1) break;
                longLabelsAccepted = true;
                cell.text.resize(kMaxLotusLabel);
            }
            text = importWindowsText(cell.text);
        }
        if (!cells.store(line0 + cell.line, column0 + cell.column, text)) break;
    }
    closeImportProgress(&progress);
    finishWorksheetImport(doc, path, cells, redraw, label, clipboard);
    return result;
}
