// What the shell asks of the library windows above it: the settings file of
// an older version gets a graphics library of the documents directory, the
// main window's commands and the command line create and open graphics
// libraries. The library windows install the table at start; a test
// installs a recorder.
#pragma once
#include <cstdint>

struct GraphicsLibraryOps {
    // Creates (or opens) the graphics library of the files in `directory`
    // ("" or null: a folder the user chooses); with `flags` 1 a new library
    // writes its index at once. 1 when a window is open. Empty: none is
    // created.
    int16_t (*createGraphicsLibrary)(const char* directory, int16_t flags);
    // Opens the window of a graphics library index file; 1 when one is open.
    // Empty: the user is told that the file cannot be opened yet.
    int16_t (*openGraphicsLibrary)(const char* path);
};
// Installs `ops` (kept, not copied); null removes them.
void setGraphicsLibraryOps(const GraphicsLibraryOps* ops);

int16_t createGraphicsLibrary(const char* directory, int16_t flags);
int16_t openGraphicsLibraryFile(const char* path);
