// The seam to the graphics library windows.
#include "shell/graphicslibraryops.h"

namespace {
// Global: the installed table of the library windows.
const GraphicsLibraryOps* libraryOps = nullptr;
} // namespace

void setGraphicsLibraryOps(const GraphicsLibraryOps* ops) { libraryOps = ops; }

int16_t createGraphicsLibrary(const char* directory, int16_t flags) {
    if (!libraryOps || !libraryOps->createGraphicsLibrary) return 0;
    return libraryOps->createGraphicsLibrary(directory, flags);
}
