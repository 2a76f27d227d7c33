// Writing the program's own files through a work file.
#include "shell/safewrite.h"

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/safesave.h"
#include "framework/files/streamfile.h"
#include "resources/stringids.h"

// Checks for a read-only target first, then lets the callback fill a work file and swaps it in,
// with a message at whichever step fails first.
int16_t writeFileSafely(const char* path, int16_t (*write)(StreamFile*), StringId openFailed) {
    if (fileExists(path) && isReadOnlyFile(path)) {
        showMessage(ids::graph::fileReadOnly, 1, path);
        return 0;
    }
    StreamFile stream{};
    char workPath[kMaxPath];
    if (!beginSafeSave(&stream, path, workPath)) {
        showMessage(openFailed, 1, path);
        return 0;
    }
    // A zero from the callback ends here, so a half-written stream never reaches finishSafeSave,
    // the step that replaces the file.
    if (!write(&stream)) {
        abandonSafeSave(&stream, workPath);
        showMessage(ids::graph::fileNotSaved, 1, path);
        return 0;
    }
    if (!finishSafeSave(&stream, path, workPath)) {
        showMessage(ids::graph::fileNotSaved, 1, path);
        return 0;
    }
    return 1;
}
