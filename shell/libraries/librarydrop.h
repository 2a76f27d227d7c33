// Files dropped on a library window: the types it takes, and a dropped file
// brought into the library folder as a graph file of its own.
#pragma once
#include <cstdint>
#include <string>

#include "framework/files/filetype.h"

struct QplListView;
struct LibraryDropFeedback;

// Graph files and the pictures a graph imports (GEM, WMF, MET, BMP, TIF).
bool isLibraryDropType(FileType type);
// The answer to a drag over the window: 0 during its own drag or for
// another type, else 1 with the drop frame shown.
int16_t acceptLibraryDrag(QplListView* list, int16_t draggingOut, FileType type, LibraryDropFeedback* feedback);
// Brings the dropped file into `folder` as "<name>.QGF": a name in use is
// replaced only when the user confirms, else another one is asked for
// (cancelling adds nothing). A graph file is copied; a picture is imported
// into a new graph and saved there. 1 with the new file's path in `added`;
// 0 when nothing was added (failures reported, no partial file left).
int16_t addDroppedFileToFolder(const char* dropped, const std::string& folder, std::string& added);
