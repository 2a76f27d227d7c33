// Column records, roles and formulas.
#include "table/tablecolumns.h"

#include <algorithm>

#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableundo.h"
#include "table/undobytes.h"

namespace {
// Keeps each column's record in the document's columnRecords and guards access by index, so a
// column outside the table gives 0 or no change. Changes to a whole record or to its role first
// save the old values as an undo entry while recording is on, and go ahead only if that entry was
// kept. The formula reset bypasses this path. The byte writer and reader turn a record into the
// body of such an entry and back, so their field order and widths must match exactly.
bool insideColumns(const TableDocument* doc, int32_t column) { return column >= 0 && column < doc->columnCount; }
} // namespace

void writeColumnRecordBytes(UndoBytesWriter* w, const ColumnRecord& record) {
    w->putInt32(record.rightEdge);
    w->putInt32(record.roleOrdinal);
    w->putInt16(record.hasFormat);
    w->putBytes(reinterpret_cast<const char*>(&record.roleKind), 1);
    w->putBytes(reinterpret_cast<const char*>(&record.roleFlags), 1);
    w->putBytes(record.displayFormat, sizeof record.displayFormat);
    w->putInt32(record.formulaFirstLine);
    w->putInt32(record.formulaLastLine);
    w->putBytes(reinterpret_cast<const char*>(&record.formulaDecimals), 1);
    w->putBytes(reinterpret_cast<const char*>(&record.formulaMarks), 1);
    w->putText(record.formula.c_str());
}

// Reads fields straight into the record and stops at the first one that fails, so after false the
// record may be half filled and must not be used. A field added to the writer has to be added here
// at the same position.
bool readColumnRecordBytes(UndoBytesReader* r, ColumnRecord* record) {
    const char* formula;
    int32_t length;
    if (!r->getInt32(&record->rightEdge) || !r->getInt32(&record->roleOrdinal) || !r->getInt16(&record->hasFormat) ||
        !r->getRaw(&record->roleKind, 1) || !r->getRaw(&record->roleFlags, 1) ||
        !r->getRaw(record->displayFormat, sizeof record->displayFormat) || !r->getInt32(&record->formulaFirstLine) ||
        !r->getInt32(&record->formulaLastLine) || !r->getRaw(&record->formulaDecimals, 1) ||
        !r->getRaw(&record->formulaMarks, 1) || !r->getText(&formula, &length))
        return false;
    // The array was filled from raw bytes, so the last byte is forced to zero to keep later string
    // reads inside it.
    record->displayFormat[sizeof record->displayFormat - 1] = '\0';
    record->formula.assign(formula, static_cast<size_t>(length));
    return true;
}

int16_t getColumnRecord(const TableDocument* doc, int32_t column, ColumnRecord* out) {
    if (!insideColumns(doc, column)) return 0;
    *out = doc->columnRecords[column];
    return 1;
}

int16_t setColumnRecord(TableDocument* doc, int32_t column, const ColumnRecord& record) {
    if (!insideColumns(doc, column)) return 0;
    // The entry has to be made before the assignment below, while the old record still exists.
    if (isRecordingUndo(doc)) {
        UndoBytesWriter w;
        w.putInt32(column);
        writeColumnRecordBytes(&w, doc->columnRecords[column]);
        if (!recordUndoEntry(doc, tableundo::columnRecord, w.bytes.data(), w.size())) return 0;
    }
    doc->columnRecords[column] = record;
    return 1;
}

int16_t copyColumnRecord(TableDocument* doc, int32_t from, int32_t to) {
    if (!insideColumns(doc, from)) return 0;
    // A local copy keeps the source independent of the table while the target is recorded and
    // overwritten. The target index is checked by setColumnRecord.
    const ColumnRecord record = doc->columnRecords[from];
    return setColumnRecord(doc, to, record);
}

int16_t setColumnRoleFields(TableDocument* doc, int32_t column, int32_t ordinal, uint8_t kind, int16_t rightFlag) {
    if (!insideColumns(doc, column)) return 0;
    ColumnRecord& record = doc->columnRecords[column];
    if (isRecordingUndo(doc)) {
        UndoBytesWriter w;
        w.putInt32(column);
        w.putInt32(record.roleOrdinal);
        w.putInt16(record.roleKind);
        // Only the axis bit is saved, because the other role flags are not changed here.
        w.putInt16(record.roleFlags & kRightAxisFlag);
        if (!recordUndoEntry(doc, tableundo::columnRole, w.bytes.data(), w.size())) return 0;
    }
    record.roleOrdinal = ordinal;
    record.roleKind = kind;
    // With -1 the axis stays as it was; with 0 or 1 the bit is cleared or set and the remaining
    // flags survive.
    if (rightFlag != -1)
        record.roleFlags =
            static_cast<uint8_t>((record.roleFlags & ~kRightAxisFlag) | (rightFlag ? kRightAxisFlag : 0));
    return 1;
}

int16_t clearColumnRole(TableDocument* doc, int32_t column) { return setColumnRoleFields(doc, column, 0, 0, 0); }

uint8_t getColumnRoleKind(const TableDocument* doc, int32_t column) {
    return insideColumns(doc, column) ? doc->columnRecords[column].roleKind : 0;
}

int16_t isColumnOnRightAxis(const TableDocument* doc, int32_t column) {
    return insideColumns(doc, column) ? doc->columnRecords[column].roleFlags & kRightAxisFlag : 0;
}

// The formula's first and last line are left alone. A caller that wants this undoable must record
// the column beforehand.
void resetColumnFormula(TableDocument* doc, int32_t column) {
    if (!insideColumns(doc, column)) return;
    ColumnRecord& record = doc->columnRecords[column];
    record.formula.clear();
    record.formulaDecimals = 2;
    record.formulaMarks &= static_cast<uint8_t>(~kFormulaMark);
}

int32_t findColumnByRole(const TableDocument* doc, int16_t roleIndex, int32_t ordinal, int32_t firstColumn,
                         int32_t lastColumn) {
    const uint8_t kind = ColumnRole::kindOfIndex(roleIndex);
    // The axis is compared as 0 or 1 with the masked flag, so kRightAxisFlag has to be the lowest
    // bit.
    const int16_t right = ColumnRole::isRightIndex(roleIndex) ? 1 : 0;
    // The range is cut to the table: -3 to 99 in a table of 5 columns searches 0 to 4, and an
    // empty table gives -1 as the last column, so nothing is searched.
    const int32_t last = std::min(lastColumn, doc->columnCount - 1);
    for (int32_t column = std::max(firstColumn, 0); column <= last; ++column) {
        const ColumnRecord& record = doc->columnRecords[column];
        if (record.roleKind == kind && record.roleOrdinal == ordinal && (record.roleFlags & kRightAxisFlag) == right &&
            isColumnUsed(doc, column))
            return column;
    }
    return -1;
}
