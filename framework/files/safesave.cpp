// Saving beside the target and renaming over it.
#include "framework/files/safesave.h"

#include "framework/files/paths.h"
#include "platform/os/file.h"

int16_t beginSafeSave(StreamFile* stream, const char* target, char* workPath) {
    char dir[kMaxPath];
    splitPath(target, dir, nullptr);
    if (!*dir) dir[0] = '.', dir[1] = '\0';
    return createTempStream(stream, dir, workPath);
}

int16_t finishSafeSave(StreamFile* stream, const char* target, const char* workPath) {
    bool ok = closeStream(stream) && os::syncFile(workPath) &&
              os::copyModeOrDefault(target, workPath) && os::renamePath(workPath, target);
    if (!ok) {
        os::removeFile(workPath);
        return 0;
    }
    return 1;
}

void abandonSafeSave(StreamFile* stream, const char* workPath) {
    closeStream(stream);
    os::removeFile(workPath);
}
