// Saving beside the target and putting the complete file in its place.
#include "framework/files/safesave.h"

#include <string>

#include "framework/files/paths.h"
#include "framework/files/workfiles.h"
#include "platform/os/file.h"
#include "platform/os/savefile.h"

int16_t beginSafeSave(StreamFile* stream, const char* target, char* workPath) {
    std::string real;
    if (!os::resolveSaveTarget(target, real) || real.size() >= static_cast<size_t>(maxPath)) {
        stream->status = streamOpenFailed;
        stream->handle = nullptr;
        stream->open = 0;
        return 0;
    }
    char dir[maxPath];
    splitPath(real.c_str(), dir, nullptr);
    if (!createTempStream(stream, dir, workPath)) return 0;
    noteWorkFile(workPath);
    return 1;
}

int16_t finishSafeSave(StreamFile* stream, const char* target, const char* workPath) {
    std::string real;
    bool ok = closeStream(stream) && os::resolveSaveTarget(target, real) && os::commitWorkFile(workPath, real.c_str());
    if (!ok) os::removeFile(workPath);
    forgetWorkFile(workPath);
    return ok ? 1 : 0;
}

int16_t finishSafeSaveWithBackup(StreamFile* stream, const char* target, const char* workPath,
                                 const char* backupPath) {
    os::PathInfo old;
    if (!backupPath || !*backupPath || !os::statPath(target, old) || !old.exists)
        return finishSafeSave(stream, target, workPath);
    if (!closeStream(stream) || !os::syncFile(workPath) || !os::copyModeOrDefault(target, workPath)) {
        os::removeFile(workPath);
        return 0;
    }
    // The older backup waits under a fresh name until the new file is in
    // place, so that a failed rename can give it back.
    char aside[maxPath] = "";
    os::PathInfo older;
    if (os::statPath(backupPath, older) && older.exists) {
        char dir[maxPath];
        splitPath(backupPath, dir, nullptr);
        if (!*dir) dir[0] = '.', dir[1] = '\0';
        StreamFile holder;
        if (!createTempStream(&holder, dir, aside)) {
            os::removeFile(workPath);
            return 0;
        }
        closeStream(&holder);
        if (!os::renamePath(backupPath, aside)) {
            os::removeFile(aside);
            os::removeFile(workPath);
            return 0;
        }
    }
    const auto giveBackOlder = [&] {
        if (*aside) os::renamePath(aside, backupPath);
    };
    if (!os::renamePath(target, backupPath)) {
        giveBackOlder();
        os::removeFile(workPath);
        return 0;
    }
    if (!os::renamePath(workPath, target)) {
        os::renamePath(backupPath, target);
        giveBackOlder();
        os::removeFile(workPath);
        return 0;
    }
    if (*aside) os::removeFile(aside);
    return 1;
}

void abandonSafeSave(StreamFile* stream, const char* workPath) {
    closeStream(stream);
    os::removeFile(workPath);
    forgetWorkFile(workPath);
}
