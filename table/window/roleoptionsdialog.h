// The automatic roles of columns added to a table (by an import or a link):
// the dialog on a role pattern and a role option word, and the table's own
// role options edited through it.
#pragma once
#include <cstdint>

struct TableDocument;

// Bits of a role option word (TableDocument::roleOptions and the link
// options of charts).
namespace roleoption {
constexpr uint16_t titlesFromTable = 0x0001;
constexpr uint16_t repeatRoles = 0x0080;     // the roles of the existing columns, in order
constexpr uint16_t keepRoles = 0x0100;       // the added columns keep their own roles
constexpr uint16_t usePattern = 0x0200;      // the role pattern
constexpr uint16_t patternFromLeft = 0x0400; // kept as it is by the dialog
constexpr uint16_t copyWithoutRole = 0x0800; // with repeatRoles: columns without a role too
constexpr uint16_t codesAsTheyAre = 0x1000;
constexpr uint16_t furtherImport = 0x2000;
} // namespace roleoption

// The role options dialog on pattern (in/out, 257 bytes) and options
// (in/out). The bits of `fixed` cannot be changed: their controls are
// disabled and their bits keep their values. 1 when confirmed with OK
// (options and, with the role pattern chosen, pattern written), 0 otherwise
// with nothing changed.
int16_t editColumnRoleOptions(char* pattern, uint16_t* options, uint16_t fixed);

// The dialog on the table's rolePattern and roleOptions, without the option
// of role codes as they are. A confirmed change marks the table modified.
// 1 when confirmed, 0 otherwise.
int16_t editTableRoleOptions(TableDocument* doc);
