// Chosen flags of lines and selection queries.
#include "table/tablelines.h"

#include <algorithm>
#include <cstdint>

#include "table/tabledocument.h"
#include "table/tableundo.h"
#include "table/undobytes.h"

int16_t isLineChosen(const TableDocument* doc, int32_t line) {
    return line >= 0 && line < doc->lineCount ? doc->lineRecords[line].chosen : 0;
}

int16_t lineChosenFlag(const TableDocument* doc, int32_t line) { return doc->lineRecords[line].chosen; }

int16_t setLineChosen(TableDocument* doc, int32_t line, int16_t value) {
    if (value == -1) return 1;
    if (line < 0 || line >= doc->lineCount) return 0;
    if (isRecordingUndo(doc)) {
        UndoBytesWriter w;
        w.putInt32(line);
        w.putInt16(doc->lineRecords[line].chosen);
        if (!recordUndoEntry(doc, tableundo::lineChosen, w.bytes.data(), w.size())) return 0;
    }
    doc->lineRecords[line].chosen = value;
    return 1;
}

int16_t chooseLine(TableDocument* doc, int32_t line) { return setLineChosen(doc, line, 1); }

int16_t isColumnSelected(const TableDocument* doc, int32_t column) {
    if (column < 0 || column >= doc->columnCount) return 0;
    return column >= std::min(doc->selColumn1, doc->selColumn2) && column <= std::max(doc->selColumn1, doc->selColumn2);
}

int16_t isLineSelected(const TableDocument* doc, int32_t line) {
    if (line < 0 || line >= doc->lineCount) return 0;
    return line >= std::min(doc->selLine1, doc->selLine2) && line <= std::max(doc->selLine1, doc->selLine2);
}

int16_t isDefinedColumnSelected(const TableDocument* doc, int32_t column) {
    return isColumnSelected(doc, column) && doc->columnRecords[column].roleKind != 0;
}

int16_t isChosenLineSelected(const TableDocument* doc, int32_t line) {
    return isLineSelected(doc, line) && doc->lineRecords[line].chosen;
}

namespace {
// The number of indexes from one corner to the other, both included; at most
// 2^31 - 1 however far apart the corners lie.
int32_t cornerSpan(int32_t a, int32_t b) {
    const int64_t span = (a > b ? int64_t(a) - b : int64_t(b) - a) + 1;
    return static_cast<int32_t>(std::min<int64_t>(span, INT32_MAX));
}
} // namespace

int32_t selectedLineCount(const TableDocument* doc) { return cornerSpan(doc->selLine1, doc->selLine2); }

int32_t selectedColumnCount(const TableDocument* doc) { return cornerSpan(doc->selColumn1, doc->selColumn2); }
