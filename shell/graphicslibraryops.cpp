// The seam to the library windows.
#include "shell/graphicslibraryops.h"

#include "framework/base/alert.h"
#include "resources/stringids.h"

namespace {
// Global: the installed table of the library windows.
const GraphicsLibraryOps* libraryOps = nullptr;
} // namespace

void setGraphicsLibraryOps(const GraphicsLibraryOps* ops) { libraryOps = ops; }

int16_t createGraphicsLibrary(const char* directory, int16_t flags) {
    if (!libraryOps || !libraryOps->createGraphicsLibrary) return 0;
    return libraryOps->createGraphicsLibrary(directory, flags);
}

int16_t openGraphicsLibraryFile(const char* path) {
    if (!libraryOps || !libraryOps->openGraphicsLibrary) {
        showMessage(ids::graph::fileKindNotOpened, 1, path);
        return 0;
    }
    return libraryOps->openGraphicsLibrary(path);
}
