// Files dropped onto a table window: which kinds it takes, a table file
// inserted at the selection, other files through the table import.
#pragma once
#include <cstdint>

struct QplWindow;

// Whether a file of the type may be dropped: unknown extensions, table
// files and the kinds the import reads.
bool acceptsTableDrop(int32_t fileType);
// A table file is inserted at the selection's first corner as one table
// edit; any other file goes to the table import there. 1 when the drop was
// taken (the framework then offers the next file).
int32_t dropOnTable(QplWindow* window, const char* path);
