// Saving a table window's table: Save As with its file dialog, and the
// question before a window with unsaved changes closes.
#pragma once
#include <cstdint>

struct QplWindow;

// Asks for a QTF file name (the file dialog starts in the program's table
// directory with a name proposed from `suggestedPath`) and writes the table
// there. A read-only target or a failed write asks again; an existing target
// is replaced only when the user confirms (no question for a window of a
// macro or a pipe session). 1 saved, 0 cancelled.
int16_t saveTableAs(QplWindow* window, const char* suggestedPath);
// The name Save As proposes for `suggestedPath`: its name when it is a QTF
// file; for another file (a CSV) its name with the extension "qtf", with the
// next number when the numbered-names preference asks for one; "" for a
// name without extension (an untitled table). `out` holds kMaxPath bytes.
// The dialog shows it in the folder of `suggestedPath`.
void proposeTableSaveName(const char* suggestedPath, char* out);
// Before a table window closes: when the user's table has unsaved changes,
// asks whether to save them. Save (written to its file, else Save As; asked
// again when that fails or is cancelled) and Discard answer 1, go on
// closing; Cancel answers 0, keep the window.
int16_t askSaveChanges(QplWindow* window);
