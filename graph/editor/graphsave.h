// Saving a graph document: the name (a dialog for Save As in the user's
// windows), a complete new file beside the target that replaces it in one
// step, the backup of the old file, and the document's state afterwards.
#pragma once
#include <cstdint>

struct GraphDocument;

// Number form bits of GraphPreferences::numberedNames.
namespace numberedname {
constexpr int16_t prefix = 0x20;
constexpr int16_t suffix = 0x40;
} // namespace numberedname

// Saves the document under `path` (Save As in the user's windows asks for
// the name, starting from `path` or the document's own). A document of a
// pipe session or a macro is saved under `path` as given, with ".qgf"
// added only to a name without extension, and no questions. A failed save leaves the file on disk (and its backup)
// as they were. 1 when saved, 0 when cancelled or failed (reported).
int16_t saveGraphDocument(GraphDocument* document, const char* path, int16_t saveAs, int16_t asTemplate);
// Writes the document as a complete graph file at `path` (a work file
// beside it takes its place in one step), as a copy: the document keeps its
// name, title and modified state, and no recent-file entry or backup is
// made. 0 while a chart of the document is being computed (the file would
// get its working copy) or when writing failed.
int16_t writeGraphCopy(GraphDocument* document, const char* path);
// The name Save As proposes for the document: its own file name; for a
// file of another format its name with ".qgf", numbered when the preference
// asks for it; "*.QGF" or "*.MTL" without a file. The dialog shows it in the
// document's folder. `out` holds kMaxPath
// bytes.
void proposeSaveName(const GraphDocument* document, int16_t asTemplate, char* out);
