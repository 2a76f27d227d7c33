// The table window's Export command and its options dialog.
#pragma once
#include <cstdint>

struct ExportOptions;
struct QplWindow;

// The export options dialog on `options`: the format list (the row chosen
// last first), the common options and, for LaTeX only, the rules and
// alignments. 1 when confirmed (options written), 0 otherwise.
int16_t exportOptionsDialog(ExportOptions* options);

// Export: the options dialog, then the file dialog until a name is
// confirmed that may be written (a read-only target or directory is
// refused, an existing file replaced only on the user's word), then the
// writer. CSV and DIF files always get their extension. The result of the
// writer; 0 when cancelled.
int16_t cmdExportTable(QplWindow* window);
