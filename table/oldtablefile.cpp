// Reading the older single-block table files ("TB3", "TB2").
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "graphics/legacytext.h"
#include "resources/stringids.h"
#include "table/recordpayload.h"
#include "table/tablecells.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/tablegeometry.h"
#include "table/tablewindowops.h"

namespace {

// Rewrites an old text's sub- and superscript codes in a buffer large
// enough for the markers that convertLegacyChars inserts.
std::vector<char> convertedText(const std::string& text) {
    // The zero fill supplies the terminator, as the copy below brings over the characters without
    // a NUL.
    std::vector<char> buffer(std::max<size_t>(1024, text.size() + 2), '\0');
    std::memcpy(buffer.data(), text.data(), text.size());
    convertLegacyChars(buffer.data());
    return buffer;
}

// 1 read, 0 damaged or cut short (message still to show), -1 reported.
int16_t readCells(TableDocument* doc, RecordPayload* p, int32_t lines, int32_t columns) {
    std::string text;
    // Cells are stored line by line, one NUL-terminated string each; an empty cell is a lone NUL
    // and is passed over without a call to setCellText.
    for (int32_t l = 0; l < lines; ++l) {
        for (int32_t c = 0; c < columns; ++c) {
            if (!takeCString(p, &text, SIZE_MAX)) return 0;
            if (text.empty()) continue;
            char* markup = legacyTextToMarkup(convertedText(text).data());
            if (!markup) return -1;
            const int16_t stored = setCellText(doc, l, c, markup, 0);
            // The markup belongs to this loop and is freed before the result is looked at, so that
            // the failing path does not leak it.
            freeMem(markup);
            if (!stored) {
                alertMessage(ids::graph::outOfMemory);
                return -1;
            }
        }
    }
    return 1;
}

// Titles and formulas as far as the file holds them.
void readTitlesAndFormulas(TableDocument* doc, RecordPayload* p, int32_t lines, int32_t columns) {
    // All titles are emptied first, because a file that ends early leaves the loop below with the
    // remaining ones unset.
    for (auto& title : doc->titles) title[0] = '\0';
    std::string text;
    for (auto& title : doc->titles) {
        if (!takeCString(p, &text, SIZE_MAX)) return;
        const std::vector<char> converted = convertedText(text);
        // A title longer than its array is cut to leave room for the NUL.
        const size_t n = std::min(std::strlen(converted.data()), sizeof title - 1);
        std::memcpy(title, converted.data(), n);
        title[n] = '\0';
    }
    for (int32_t c = 0; c < columns; ++c) {
        if (!takeCString(p, &text, kMaxFormulaLength)) return;
        ColumnRecord& record = doc->columnRecords[c];
        record.formula = text;
        record.formulaFirstLine = 1;
        record.formulaLastLine = lines - 1;
        int16_t decimals;
        if (!takeBe16(p, &decimals)) return;
        // Values outside 0 to 14 are pulled to the nearer end before narrowing, so -1 becomes 0
        // and 20 becomes 14.
        record.formulaDecimals = static_cast<uint8_t>(std::clamp<int16_t>(decimals, 0, 14));
    }
}

// Reads in file order: four magic bytes, line and column count, two blocks that are passed over,
// the cells, then titles and formulas. Cells are required, while a file that ends within the
// titles or formulas still counts as read. Each failure returns 0 and leaves the clearing of
// half-filled cells to readOldTableFile.
int16_t readBlock(TableDocument* doc, StreamFile* s, const char* path) {
    char magic[4];
    if (!readBytes(s, magic, 4) || (std::memcmp(magic, "TB3", 4) != 0 && std::memcmp(magic, "TB2", 4) != 0)) {
        showMessage(ids::table::notTableFile, 1, path);
        return 0;
    }
    // The version decides the size of the column block: with 100 lines and 5 columns, 450 bytes
    // are skipped for TB3 and 440 for TB2.
    const bool tb3 = magic[2] == '3';
    int16_t lines, columns;
    if (!readBe16(s, &lines) || !readBe16(s, &columns)) {
        showMessage(ids::graph::fileDamaged, 1, path);
        return 0;
    }
    if (!resizeTableWindow(doc, lines, columns)) return 0;
    // Every line stays chosen; the per-line and per-column blocks are not used.
    const int32_t skipped = 4 * int32_t(lines) + (tb3 ? 10 : 8) * int32_t(columns);
    const int32_t start = tellStream(s);
    // Going to the end of the stream lets the next tellStream give the file's size, which bounds
    // the payload below.
    if (start < 0 || !seekStream(s, 2, 0)) {
        showMessage(ids::graph::fileDamaged, 1, path);
        return 0;
    }
    const int32_t end = tellStream(s);
    // The sum is formed in 64 bits so that it cannot overflow; passing this test also keeps the
    // payload length from being negative.
    if (end < int64_t(start) + skipped || !seekStream(s, 0, start + skipped)) {
        showMessage(ids::graph::fileDamaged, 1, path);
        return 0;
    }
    for (int32_t c = 0; c < columns; ++c)
        if (!setColumnRoleFields(doc, c, 0, 0, 0)) return 0;
    RecordPayload p;
    beginRecordPayload(&p, s, end - start - skipped);
    const int16_t cells = readCells(doc, &p, lines, columns);
    // A result of -1 has been reported already, so a message is shown for 0 alone.
    if (cells == 0) showMessage(ids::graph::fileDamaged, 1, path);
    if (cells != 1) return 0;
    readTitlesAndFormulas(doc, &p, lines, columns);
    return 1;
}

} // namespace

// Wraps readBlock with the pointer change, the stream's closing and the cleanup. Once the stream
// is open, any failure empties the table's cells and titles, even when the magic did not match; a
// file that cannot be opened leaves the table untouched.
int16_t readOldTableFile(TableDocument* doc, const char* path) {
    StreamFile stream;
    if (!openStream(&stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return 0;
    }
    setTablePointer(1);
    const uint8_t autoSize = doc->flags & tableflag::autoSize;
    // Automatic sizing is off while the table fills and is restored on success and failure alike;
    // the sizing is then done once, after a successful read.
    doc->flags &= static_cast<uint8_t>(~tableflag::autoSize);
    const int16_t result = readBlock(doc, &stream, path);
    closeStream(&stream);
    doc->flags |= autoSize;
    if (!result) {
        freeTableCells(doc);
        for (auto& title : doc->titles) title[0] = '\0';
    } else if (autoSize) {
        sizeTableToCells(doc);
    }
    setTablePointer(0);
    return result;
}
