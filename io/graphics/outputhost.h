// What printing and the copy tool of graph files ask of the program above
// them: the export directory and the list directory of the settings, and
// the file-list and directory dialogs. The shell installs the table at
// start-up; a test installs its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/base/stringid.h"

struct QplWindow;

struct GraphOutputHostOps {
    // The export directory of the settings (kMaxPath bytes), which the
    // caller may change in place. Empty slot: a scratch buffer of its own
    // holding "" (nothing is kept).
    char* (*exportDirectory)();
    // The directory in which the file-list dialogs start (kMaxPath bytes),
    // shared by every list of files. Empty slot: as exportDirectory.
    char* (*listDirectory)();
    // Lets the user edit a list of files, starting in `directory` (which
    // the dialog may change). 1 when accepted, 0 when cancelled. Empty
    // slot: 0, the list unchanged.
    int16_t (*editFileList)(QplWindow* owner, std::vector<std::string>* files, char* directory);
    // Lets the user choose a directory (kMaxPath bytes, in and out); the
    // dialog is titled by `title` and its one filter reads `label`. 1 when
    // chosen, else 0. Empty slot: 0.
    int16_t (*selectDirectory)(QplWindow* owner, StringId title, const char* label, char* directory);
};
// Installs `ops` (kept, not copied); null removes them.
void setGraphOutputHostOps(const GraphOutputHostOps* ops);

char* graphExportDirectory();
char* graphListDirectory();
int16_t editGraphFileList(QplWindow* owner, std::vector<std::string>* files, char* directory);
int16_t selectGraphDirectory(QplWindow* owner, StringId title, const char* label, char* directory);
