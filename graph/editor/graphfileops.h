// What the graph file commands ask of the subsystems above the graph editor:
// the picture imports, the start directories of the file dialogs, the recent-file list and the library
// windows. The shell and the import modules install the table at start-up;
// a test installs its own. Every slot has a default for an empty slot (or no
// table at all), given beside it.
#pragma once
#include <cstdint>

#include "framework/files/filetype.h"

struct GraphDocument;
struct QplWindow;
struct StreamFile;

struct GraphFileOps {
    // Imports a picture file that is not a graph file into the document's
    // current element list, by its file type and import mode. 1 imported,
    // 0 failed or cancelled (reported by the import). Empty: 0.
    int16_t (*importGraphicsFile)(GraphDocument* document, const char* path, FileType type, int16_t mode);
    // Imports the GEM metafile data at the stream's position into the
    // document's current element list: the data's length in 16-bit words,
    // -1 for a damaged file, 0 or -2 when nothing was imported or the user
    // cancelled. Empty: 0.
    int32_t (*importGemData)(GraphDocument* document, StreamFile* stream);
    // The directory the save dialog of the frame starts in (templates: the
    // templates directory; else the last directory opened), kMaxPath bytes.
    // Empty: "" (the current directory).
    void (*getStartDirectory)(QplWindow* frame, int16_t asTemplate, char* out);
    // Enters a saved or loaded file in the recent-file list. Empty: nothing.
    void (*addRecentFile)(QplWindow* frame, const char* path);
    // Tells the open symbol and graphics library windows that the file was
    // saved. Empty: nothing.
    void (*announceSavedFile)(const char* path);
};
// Installs `ops` (kept, not copied); null removes them.
void setGraphFileOps(const GraphFileOps* ops);

int16_t importGraphicsFile(GraphDocument* document, const char* path, FileType type, int16_t mode);
int32_t importGemData(GraphDocument* document, StreamFile* stream);
void getSaveStartDirectory(QplWindow* frame, int16_t asTemplate, char* out);
void addRecentGraphFile(QplWindow* frame, const char* path);
void announceSavedFile(const char* path);
