// What the settings file asks of the graphics library windows, which are not
// written yet: a settings file of an older version gets a graphics library of
// the documents directory. The library windows install the table when they
// land; a test installs a recorder.
#pragma once
#include <cstdint>

struct GraphicsLibraryOps {
    // Creates a graphics library of the files in `directory`. Empty: none is
    // created.
    int16_t (*createGraphicsLibrary)(const char* directory, int16_t flags);
};
// Installs `ops` (kept, not copied); null removes them.
void setGraphicsLibraryOps(const GraphicsLibraryOps* ops);

int16_t createGraphicsLibrary(const char* directory, int16_t flags);
