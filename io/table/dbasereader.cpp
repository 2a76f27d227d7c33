// The dBASE III reader of the table import.
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "io/table/dbaseheader.h"
#include "io/table/dbasetext.h"
#include "io/table/importedcells.h"
#include "io/table/importhost.h"
#include "io/table/importreaders.h"
#include "resources/stringids.h"
#include "table/importoptions.h"
#include "table/tabledocument.h"

namespace {

// The descriptors from offset 32 up to the terminator or the header's count;
// a StringId refusal, 0 when read.
StringId readFields(StreamFile* stream, const DbaseHead& head, std::vector<DbaseField>* fields) {
    const int32_t expected = expectedDbaseFieldCount(head);
    if (!seekStream(stream, 0, kDbaseHeadSize)) return ids::graph::fileDamaged;
    for (int32_t k = 0; k < expected; ++k) {
        uint8_t raw[kDbaseDescriptorSize];
        // The first byte is read alone because the terminator is a single byte: in a short file
        // the other 31 bytes of a descriptor need not follow it.
        if (!readBytes(stream, raw, 1)) return ids::graph::fileDamaged;
        // A terminator before the promised count refuses the file: a header size of 97 promises
        // two descriptors, so 0x0D in place of the second ends the import.
        if (raw[0] == kDbaseHeaderEnd) return ids::table::dbaseFieldsMissing;
        if (!readBytes(stream, raw + 1, kDbaseDescriptorSize - 1)) return ids::graph::fileDamaged;
        fields->push_back(parseDbaseField(std::span<const uint8_t, kDbaseDescriptorSize>(raw, kDbaseDescriptorSize)));
    }
    return 0;
}

} // namespace

// Refusals of the header or the field list return 0 before a cell is stored. Once storing has
// begun, a failure only sets `result` to 0 and leaves the loops, so the progress box is still
// closed and finishWorksheetImport still runs.
int16_t readDbaseFile(TableDocument* doc, const char* path, ImportOptions* options, int16_t redraw, int16_t label,
                      int16_t clipboard) {
    // Null options are allowed and mean no progress box.
    ImportProgress progress(doc, path, options && (options->options & importopt::progressBox) ? 1 : 0);
    ImportStream file;
    if (!openStream(&file.stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return 0;
    }
    uint8_t raw[kDbaseHeadSize];
    if (!readBytes(&file.stream, raw, kDbaseHeadSize)) {
        showMessage(ids::graph::fileDamaged, 1, path);
        return 0;
    }
    const DbaseHead head = parseDbaseHead(std::span<const uint8_t, kDbaseHeadSize>(raw, kDbaseHeadSize));
    if (const StringId refusal = checkDbaseHead(head)) {
        showMessage(refusal, 1, path);
        return 0;
    }
    std::vector<DbaseField> fields;
    if (const StringId refusal = readFields(&file.stream, head, &fields)) {
        showMessage(refusal, 1, path);
        return 0;
    }
    // A record shorter than its fields would take the next record's bytes
    // for its own: the header is damaged.
    if (dbaseRecordLength(fields) > head.recordSize) {
        showMessage(ids::graph::fileDamaged, 1, path);
        return 0;
    }
    bool memo = false;
    for (const DbaseField& field : fields) memo = memo || field.type == 'M';
    if (memo) showMessage(ids::table::dbaseMemoLeftOut, 0, path);

    const DbaseCodePage codePage = dbaseCodePage(head.languageDriver);
    bool replaced = false;
    const int32_t line0 = importLine(doc);
    const int32_t column0 = importColumn(doc);
    ImportedCells cells{.doc = doc, .path = path};
    int16_t result = 1;
    int64_t column = column0;
    for (const DbaseField& field : fields) {
        // A memo field takes no column, so the fields after it move up: with a text, a memo and a
        // number field, the number goes to column0 + 1. The record loop has to skip the same
        // fields, or values would stand under the wrong titles.
        if (field.type == 'M') continue;
        if (!cells.store(0, column++, importDbaseText(field.name, codePage, &replaced))) {
            result = 0;
            break;
        }
    }
    // Records start below the titles.
    int64_t line = line0 < 1 ? 1 : line0;
    // The buffer has at least one byte, since dbaseRecordLength starts at 1 and recordSize is no
    // smaller. Reading the deletion byte below relies on that.
    std::vector<char> record(head.recordSize);
    // A title that could not be stored has set `result` to 0, and then no record is read.
    for (uint32_t r = 0; result && r < head.recordCount; ++r) {
        if (!updateImportProgress(&progress, r, head.recordCount)) {
            result = 0;
            break;
        }
        // Widened before multiplying, as a 32-bit product could wrap. With a header of 97 bytes
        // and records of 50, record 2 starts at 97 + 2 * 50 = 197.
        const int64_t at = head.headerSize + static_cast<int64_t>(r) * head.recordSize;
        // The offset is passed on as a 32-bit signed number, so a record starting beyond
        // 0x7FFFFFFF is reported as damage instead of being cut to a wrong place.
        if (at > 0x7FFFFFFF || !seekStream(&file.stream, 0, static_cast<int32_t>(at)) ||
            !readBytes(&file.stream, record.data(), head.recordSize)) {
            showMessage(ids::graph::fileDamaged, 1, path);
            result = 0;
            break;
        }
        // A deleted record is skipped before `line` advances and so leaves no empty row.
        if (static_cast<uint8_t>(record[0]) == kDbaseDeletedMark) continue;
        const char* bytes = record.data() + 1;
        column = column0;
        for (const DbaseField& field : fields) {
            const char* value = bytes;
            // The position moves on before the memo test, so that the field after a memo is still
            // cut at its own offset. The earlier check against recordSize keeps these steps inside
            // the record.
            bytes += field.length;
            if (field.type == 'M') continue;
            const std::string text =
                field.type == 'D' ? formatDbaseDate(value, field.length) : std::string(value, field.length);
            // The break leaves only the field loop; the zero in `result` then ends the record
            // loop.
            if (!cells.store(line, column++, importDbaseText(text, codePage, &replaced))) {
                result = 0;
                break;
            }
        }
        ++line;
    }
    closeImportProgress(&progress);
    // One flag gathers the replacements of titles and values, so the user gets one message for the
    // whole file.
    if (replaced) showMessage(ids::table::charactersReplaced, 0, path);
    finishWorksheetImport(doc, path, cells, redraw, label, clipboard);
    return result;
}
