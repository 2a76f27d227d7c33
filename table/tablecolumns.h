// Per-column attributes of a table: whole column records, roles and formulas.
#pragma once
#include <cstdint>

struct TableDocument;
struct ColumnRecord;
struct UndoBytesWriter;
struct UndoBytesReader;

// Copies a column's record out; 0 (out untouched) outside the table.
int16_t getColumnRecord(const TableDocument* doc, int32_t column, ColumnRecord* out);
// Replaces a column's record, recording the old one for undo first. 1, or 0
// outside the table or when the undo entry cannot be recorded (unchanged).
int16_t setColumnRecord(TableDocument* doc, int32_t column, const ColumnRecord& record);
// setColumnRecord(to, the record of from).
int16_t copyColumnRecord(TableDocument* doc, int32_t from, int32_t to);
// Stores ordinal, kind and (unless rightFlag is -1) the right-axis bit,
// recording the old values first. 1, or 0 as setColumnRecord.
int16_t setColumnRoleFields(TableDocument* doc, int32_t column, int32_t ordinal, uint8_t kind, int16_t rightFlag);
// setColumnRoleFields(0, 0, 0).
int16_t clearColumnRole(TableDocument* doc, int32_t column);
// The role kind / right-axis bit; 0 outside the table.
uint8_t getColumnRoleKind(const TableDocument* doc, int32_t column);
int16_t isColumnOnRightAxis(const TableDocument* doc, int32_t column);
// No formula, 2 decimals, formula mark cleared. Records nothing.
void resetColumnFormula(TableDocument* doc, int32_t column);
// The first used column from firstColumn to lastColumn whose role is the
// role index's kind and axis with the given ordinal; -1 when none.
int32_t findColumnByRole(const TableDocument* doc, int16_t roleIndex, int32_t ordinal, int32_t firstColumn,
                         int32_t lastColumn);

// A column record as the bytes of an undo entry, and back.
void writeColumnRecordBytes(UndoBytesWriter* w, const ColumnRecord& record);
bool readColumnRecordBytes(UndoBytesReader* r, ColumnRecord* record);
