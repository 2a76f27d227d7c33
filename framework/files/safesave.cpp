// Saving beside the target and putting the complete file in its place.
#include "framework/files/safesave.h"

#include <string>

#include "framework/files/files.h"
#include "framework/files/paths.h"
#include "framework/files/workfiles.h"
#include "platform/os/file.h"
#include "platform/os/savefile.h"

namespace {

int16_t beginSave(StreamFile* stream, const char* target, char* workPath, bool noted) {
    std::string real;
    if (!os::resolveSaveTarget(target, real) || real.size() >= static_cast<size_t>(kMaxPath)) {
        stream->status = kStreamOpenFailed;
        stream->handle = nullptr;
        stream->open = 0;
        return 0;
    }
    char dir[kMaxPath];
    splitPath(real.c_str(), dir, nullptr);
    return noted ? createNotedTempStream(stream, dir, workPath) : createTempStream(stream, dir, workPath);
}

bool commitSave(StreamFile* stream, const char* target, const char* workPath) {
    std::string real;
    const bool ok =
        closeStream(stream) && os::resolveSaveTarget(target, real) && os::commitWorkFile(workPath, real.c_str());
    if (!ok) os::removeFile(workPath);
    return ok;
}

} // namespace

int16_t beginSafeSave(StreamFile* stream, const char* target, char* workPath) {
    return beginSave(stream, target, workPath, true);
}

int16_t finishSafeSave(StreamFile* stream, const char* target, const char* workPath) {
    const bool ok = commitSave(stream, target, workPath);
    forgetWorkFile(workPath);
    return ok ? 1 : 0;
}

int16_t beginUnnotedSave(StreamFile* stream, const char* target, char* workPath) {
    return beginSave(stream, target, workPath, false);
}

int16_t finishUnnotedSave(StreamFile* stream, const char* target, const char* workPath) {
    return commitSave(stream, target, workPath) ? 1 : 0;
}

namespace {

// A copy of the file `source` in a fresh work file beside `backup`, whose
// path goes to `copy`. False (nothing left) when it cannot be made whole.
bool copyBesideBackup(const char* source, const std::string& backup, char* copy) {
    int32_t size = 0;
    if (!getFileSize(source, &size)) return false;
    char dir[kMaxPath];
    splitPath(backup.c_str(), dir, nullptr);
    if (!*dir) dir[0] = '.', dir[1] = '\0';
    StreamFile in{}, out{};
    if (!openStream(&in, source, 'r')) return false;
    if (!createNotedTempStream(&out, dir, copy)) {
        closeStream(&in);
        return false;
    }
    bool ok = copyStreamBytes(&out, &in, size) != 0;
    closeStream(&in);
    ok = closeStream(&out) && ok;
    if (!ok) {
        os::removeFile(copy);
        forgetWorkFile(copy);
    }
    return ok;
}

} // namespace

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
    // The old file stays in its place until the new one replaces it in one
    // rename: the backup is a copy of it, so that a save killed at any
    // moment leaves the old file or the new one under the target's name.
    char copy[kMaxPath] = "";
    if (!copyBesideBackup(real.c_str(), backup, copy)) return fail();
    const auto dropCopy = [&] {
        os::removeFile(copy);
        forgetWorkFile(copy);
    };
    // The backup's name is never empty: the older backup gets a second name
    // (a hard link) and the copy is renamed over the backup's name in one
    // step, so that a failed step can give the older one back the same way.
    // Where the file system has no hard links, the older backup is replaced
    // all the same, by a copy of the file that stays under the target's name.
    char aside[kMaxPath] = "";
    os::LinkInfo older;
    const bool hadOlder = os::statLink(backup.c_str(), older) && older.exists;
    if (hadOlder) {
        char dir[kMaxPath];
        splitPath(backup.c_str(), dir, nullptr);
        if (!*dir) dir[0] = '.', dir[1] = '\0';
        if (!linkNotedWorkFile(backup.c_str(), dir, aside)) aside[0] = '\0';
    }
    const auto giveBackOlder = [&] {
        if (!*aside) return;
        if (os::renamePath(aside, backup.c_str())) forgetWorkFile(aside);
    };
    if (!os::commitWorkFile(copy, backup.c_str(), true)) {
        dropCopy();
        if (*aside) {
            os::removeFile(aside);
            forgetWorkFile(aside);
        }
        return fail();
    }
    forgetWorkFile(copy);
    if (!os::commitWorkFile(workPath, real.c_str())) {
        if (*aside)
            giveBackOlder();
        else if (!hadOlder)
            os::removeFile(backup.c_str());
        return fail();
    }
    if (*aside) {
        os::removeFile(aside);
        forgetWorkFile(aside);
    }
    forgetWorkFile(workPath);
    return 1;
}

void abandonSafeSave(StreamFile* stream, const char* workPath) {
    closeStream(stream);
    os::removeFile(workPath);
    forgetWorkFile(workPath);
}
