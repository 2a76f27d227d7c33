// The KPTS worksheet reader of the table import.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "io/table/fieldtext.h"
#include "io/table/importedcells.h"
#include "io/table/importreaders.h"
#include "io/table/kptsrecords.h"
#include "resources/stringids.h"
#include "table/tabledocument.h"

namespace {

// The text as it stands, every '/' doubled: a '/' of the worksheet is a
// character, not a markup code.
std::string kptsCellText(const std::string& text) {
    std::string out;
    appendMarkupEscaped(&out, text.data(), text.size(), true);
    return out;
}

} // namespace

// Parses the header, seeks to the records and walks them by their stated lengths until recordsSize
// bytes are used up, storing each cell as it is decoded. Damage found after the header ends the
// loop but still reaches finishWorksheetImport, so the cells stored before it are finished like
// those of a whole file.
int16_t readKptsFile(TableDocument* doc, const char* path, int16_t redraw, int16_t label, int16_t clipboard) {
    ImportStream file;
    if (!openStream(&file.stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return 0;
    }
    std::vector<uint8_t> header(kKptsHeaderSize);
    KptsHeader head;
    if (!readBytes(&file.stream, header.data(), kKptsHeaderSize) ||
        !parseKptsHeader(std::span<const uint8_t, kKptsHeaderSize>(header.data(), kKptsHeaderSize), &head)) {
        showMessage(ids::graph::fileDamaged, 1, path);
        return 0;
    }
    ImportedCells cells{.doc = doc, .path = path};
    int16_t result = 1;
    // Signed and wider than the u32 it comes from: a last record longer than the bytes left takes
    // it below zero, which ends the loop instead of wrapping. With 10 left, a 24-byte record gives
    // -14.
    int64_t remaining = head.recordsSize;
    // The seek takes an int32_t, so an offset above 0x7FFFFFFF is refused before the cast could
    // make it negative. With no record bytes the offset is not looked at, and the empty worksheet
    // counts as read.
    if (remaining >= 1 &&
        (head.recordsOffset > 0x7FFFFFFF || !seekStream(&file.stream, 0, static_cast<int32_t>(head.recordsOffset)))) {
        showMessage(ids::graph::fileDamaged, 1, path);
        result = 0;
    }
    std::vector<uint8_t> rest;
    while (result && remaining >= 1) {
        uint8_t raw[kKptsRecordHeadSize];
        const std::span<const uint8_t, kKptsRecordHeadSize> recordHead(raw, kKptsRecordHeadSize);
        WorksheetCell cell;
        // A record shorter than its head would never advance: refused.
        bool read =
            readBytes(&file.stream, raw, kKptsRecordHeadSize) && kptsRecordLength(recordHead) >= kKptsRecordHeadSize;
        if (read) {
            // The stated length includes the head: 24 bytes leave 17 to read. A length of exactly
            // 7 leaves nothing, and the read is skipped.
            rest.resize(kptsRecordLength(recordHead) - kKptsRecordHeadSize);
            read = rest.empty() || readBytes(&file.stream, rest.data(), static_cast<int32_t>(rest.size()));
        }
        if (!read || decodeKptsRecord(recordHead, rest, &cell) == RecordResult::tooShort) {
            showMessage(ids::graph::fileDamaged, 1, path);
            result = 0;
            break;
        }
        // Counted before records without a cell are skipped, as their bytes belong to recordsSize
        // too.
        remaining -= kptsRecordLength(recordHead);
        if (cell.kind == WorksheetCellKind::none) continue;
        const std::string text =
            cell.kind == WorksheetCellKind::number ? formatImportedNumber(cell.value) : kptsCellText(cell.text);
        if (!cells.store(cell.line, cell.column, text)) result = 0;
    }
    finishWorksheetImport(doc, path, cells, redraw, label, clipboard);
    return result;
}
