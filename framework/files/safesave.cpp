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

void abandonSafeSave(StreamFile* stream, const char* workPath) {
    closeStream(stream);
    os::removeFile(workPath);
    forgetWorkFile(workPath);
}
