// The role pattern dialog: the program's list of column-role patterns
// (QCOLTYPE.TXT), a pattern field and the choices how the pattern is laid on
// the columns.
#pragma once
#include <cstdint>

struct TableDocument;

// Runs the dialog on pattern (in/out, at least 257 bytes), fromLeft (in/out)
// and useSelection (in/out; null: the choice is shown disabled). With
// showPattern the field starts with the pattern, else empty. OK refuses an
// invalid pattern with a message and stays. When confirmed, the field and
// both choices are returned, and a list changed in the dialog is written
// back. 1 when confirmed, 0 otherwise (nothing returned).
int16_t editColumnRolePatterns(char* pattern, int16_t* fromLeft, int16_t* useSelection, int16_t showPattern);

// The askRolePattern slot of the table window: the dialog with the pattern
// shown and the selection choice offered.
int16_t askRolePatternInDialog(TableDocument* doc, char* pattern, int16_t* fromLeft, int16_t* useSelection);
