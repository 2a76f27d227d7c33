// Finding a linked table file beside the document or in the default folder.
#include "chart/layout/linkedfile.h"

#include <cstdio>

#include "chart/model/chartpreferences.h"
#include "framework/files/paths.h"
#include "framework/resources/reslib.h"
#include "platform/os/file.h"
#include "resources/stringids.h"

namespace {

// The tests run in this order so that a null or empty path never reaches the file system. Folders
// fail the last one.
bool isFile(const char* path) {
    os::PathInfo info;
    return path && *path && os::statPath(path, info) && info.isRegular;
}

// Cuts a path that is too long and still terminates it; null becomes an empty string.
void copyPath(char* out, const char* path) { std::snprintf(out, kMaxPath, "%s", path ? path : ""); }

int16_t found(char* status, int32_t statusSize, StringId text, int16_t result) {
    // The size is capped at 32767 because it is passed on as a 16-bit number, where a larger one
    // would not fit.
    if (statusSize > 0) copyResString(text, status, static_cast<int16_t>(statusSize > 32767 ? 32767 : statusSize));
    return result;
}

} // namespace

int16_t locateLinkedFile(char* status, int32_t statusSize, char* path, const char* documentPath,
                         const char* storedPath) {
    if (statusSize > 0) status[0] = 0;
    if (isFile(storedPath)) {
        copyPath(path, storedPath);
        return 1;
    }
    char name[kMaxPath] = {}, folder[kMaxPath] = {}, candidate[kMaxPath] = {};
    char stored[kMaxPath] = {};
    copyPath(stored, storedPath);
    // The conversion works on a copy, before the name is split off; the caller's path stays as it
    // was for the fallback at the end.
    convertLegacyPath(stored);
    splitPath(stored, nullptr, name);
    if (*name && documentPath && *documentPath) {
        splitPath(documentPath, folder, nullptr);
        joinPath(candidate, folder, name);
        // A document path without a folder part gives no place to search.
        if (*folder && isFile(candidate)) {
            copyPath(path, candidate);
            return found(status, statusSize, ids::analysis::linkFoundBesideDocument, -1);
        }
    }
    if (*name && *chartPreferences.defaultTableFolder) {
        joinPath(candidate, chartPreferences.defaultTableFolder, name);
        if (isFile(candidate)) {
            copyPath(path, candidate);
            return found(status, statusSize, ids::analysis::linkFoundInTableFolder, -2);
        }
    }
    // The caller gets the stored path back unconverted, so the link keeps its text.
    copyPath(path, storedPath);
    return found(status, statusSize, ids::analysis::linkNotFound, 0);
}
