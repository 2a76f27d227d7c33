// Saving beside the target and putting the complete file in its place.
#include "framework/files/safesave.h"

#include <string>

#include "framework/files/paths.h"
#include "framework/files/workfiles.h"
#include "platform/os/file.h"
#include "platform/os/savefile.h"

int16_t beginSafeSave(StreamFile* stream, const char* target, char* workPath) {
    std::string real;
    if (!os::resolveSaveTarget(target, real) || real.size() >= static_cast<size_t>(kMaxPath)) {
        stream->status = kStreamOpenFailed;
        stream->handle = nullptr;
        stream->open = 0;
        return 0;
    }
    char dir[kMaxPath];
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

int16_t finishSafeSaveKeepingBackup(StreamFile* stream, const char* target, const char* workPath) {
    std::string real;
    os::PathInfo old;
    if (!os::resolveSaveTarget(target, real) || !os::statPath(real.c_str(), old) || !old.exists || real.empty() ||
        real.back() == '~' || real.back() == '/')
        return finishSafeSave(stream, target, workPath);
    std::string backup = real;
    backup.back() = '~';
    const auto fail = [&] {
        os::removeFile(workPath);
        forgetWorkFile(workPath);
        return int16_t(0);
    };
    if (!closeStream(stream)) return fail();
    // The older backup waits under a fresh name until the new file is in
    // place, so that a failed rename can give it back.
    char aside[kMaxPath] = "";
    os::PathInfo older;
    if (os::statPath(backup.c_str(), older) && older.exists) {
        char dir[kMaxPath];
        splitPath(backup.c_str(), dir, nullptr);
        if (!*dir) dir[0] = '.', dir[1] = '\0';
        StreamFile holder;
        if (!createTempStream(&holder, dir, aside)) return fail();
        closeStream(&holder);
        if (!os::renamePath(backup.c_str(), aside)) {
            os::removeFile(aside);
            return fail();
        }
    }
    const auto giveBackOlder = [&] {
        if (*aside) os::renamePath(aside, backup.c_str());
    };
    if (!os::renamePath(real.c_str(), backup.c_str())) {
        giveBackOlder();
        return fail();
    }
    if (!os::commitWorkFile(workPath, real.c_str())) {
        os::renamePath(backup.c_str(), real.c_str());
        giveBackOlder();
        return fail();
    }
    if (*aside) os::removeFile(aside);
    forgetWorkFile(workPath);
    return 1;
}

void abandonSafeSave(StreamFile* stream, const char* workPath) {
    closeStream(stream);
    os::removeFile(workPath);
    forgetWorkFile(workPath);
}
