// Reading and writing list files.
#include "chart/dialogs/filelistfile.h"

#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/files/countedstring.h"
#include "framework/files/safesave.h"
#include "framework/files/streamfile.h"

// Streams a path list to and from disk. Both loops carry `ok` in their condition, so the first
// failed step ends the loop and one exit path settles the result. Writing commits or abandons the
// work file there, while reading just closes the stream.
int16_t writeFileListFile(const char* path, const DynArray* list) {
    StreamFile stream{};
    char workPath[kMaxPath];
    if (!beginSafeSave(&stream, path, workPath)) return 0;
    bool ok = writeInt32(&stream, list->count) != 0;
    for (int32_t i = 0; ok && i < list->count; ++i)
        ok = writeCountedString(&stream, static_cast<char* const*>(getArrayItem(list, i))) != 0;
    if (!ok) {
        abandonSafeSave(&stream, workPath);
        return 0;
    }
    return finishSafeSave(&stream, path, workPath);
}

int16_t readFileListFile(const char* path, DynArray* list) {
    StreamFile stream{};
    if (!openStream(&stream, path, 'r')) return 0;
    int32_t count = 0;
    // An empty list is written with a count of 0, which is refused here.
    bool ok = readInt32(&stream, &count) && count > 0;
    for (int32_t i = 0; ok && i < count; ++i) {
        char* text = nullptr;
        ok = readCountedString(&stream, &text) != 0;
        // An absent text names no file: it is not listed.
        if (ok && text && !appendArrayItem(list, &text)) {
            // The list did not take the text, so this function still owns it.
            freeMem(text);
            ok = false;
        }
    }
    closeStream(&stream);
    return ok ? 1 : 0;
}
