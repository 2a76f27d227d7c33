// Noting work files of saves and removing the stale ones at start.
#include "framework/files/workfiles.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "framework/files/places.h"
#include "framework/files/streamfile.h"
#include "platform/os/file.h"
#include "platform/os/instancelock.h"
#include "platform/os/savefile.h"

namespace {

// The folder of the notes: <settings>/work; "" without a settings directory.
std::string notesFolder() {
    char dir[kMaxPath];
    if (!getSettingsDir(dir)) return std::string();
    return std::string(dir) + "/work";
}

std::string absolutePath(const char* path) {
    if (path[0] == '/') return path;
    while (path[0] == '.' && path[1] == '/') path += 2;
    const std::string here = os::currentDirectory();
    if (here.empty()) return std::string();
    std::string absolute = here;
    if (absolute.back() != '/') absolute += '/';
    return absolute.append(path);
}

// The note of a work file: named by a hash of its absolute path, so that the
// save can find it again without keeping it.
std::string notePath(const std::string& folder, const std::string& work) {
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : work) hash = (hash ^ c) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "/%016" PRIx64, hash);
    return folder + name;
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes `path` when it is one of this user's work files, last written
// before `before`. True when it is gone (or was never there).
bool removeIfStale(const std::string& path, int64_t before, int32_t* removed) {
    os::LinkInfo info;
    if (!os::statLink(path.c_str(), info)) return true;
    if (!info.isRegular || !info.ownedByUser || !os::isWorkFileName(nameOf(path).c_str())) return true;
    if (info.mtime >= before) return false;
    if (!os::removeFile(path.c_str())) return false;
    ++*removed;
    return true;
}

} // namespace

void noteWorkFile(const char* workPath) {
    const std::string folder = notesFolder();
    if (folder.empty() || !workPath) return;
    const std::string work = absolutePath(workPath);
    if (work.empty()) return;
    if (!makeSettingsDir()) return;
    os::makeDirectory(folder.c_str(), 0700);
    os::makeSymlink(work.c_str(), notePath(folder, work).c_str());
}

void forgetWorkFile(const char* workPath) {
    const std::string folder = notesFolder();
    if (folder.empty() || !workPath) return;
    const std::string work = absolutePath(workPath);
    if (work.empty()) return;
    const std::string note = notePath(folder, work);
    std::string named;
    if (os::readSymlink(note.c_str(), named) && named == work) os::removeFile(note.c_str());
}

int32_t removeWorkFilesWrittenBefore(int64_t before) { return removeWorkFilesWrittenBefore(before, before); }

int32_t removeWorkFilesWrittenBefore(int64_t notedBefore, int64_t before) {
    int32_t removed = 0;
    const std::string folder = notesFolder();
    std::vector<os::DirEntry> entries;
    if (!folder.empty() && os::listDirectory(folder.c_str(), entries)) {
        for (const os::DirEntry& entry : entries) {
            const std::string note = folder + "/" + entry.name;
            std::string work;
            if (entry.nameSubstituted || !os::readSymlink(note.c_str(), work)) continue;
            // The note goes with its work file, or when the work file is gone.
            if (removeIfStale(work, notedBefore, &removed)) os::removeFile(note.c_str());
        }
    }
    char temp[kMaxPath];
    getTempDir(temp);
    if (os::listDirectory(temp, entries)) {
        for (const os::DirEntry& entry : entries)
            if (!entry.nameSubstituted && os::isWorkFileName(entry.name.c_str()))
                removeIfStale(std::string(temp) + "/" + entry.name, before, &removed);
    }
    return removed;
}

namespace {

// Global: what the sweep of a start that is alone removed; written only
// while the instance lock is held exclusively.
int32_t removedAlone = -1;

void removeEveryNotedWorkFile() {
    removedAlone =
        removeWorkFilesWrittenBefore(std::numeric_limits<int64_t>::max(), os::currentTime() - kStaleWorkFileSeconds);
}

} // namespace

int32_t removeStaleWorkFiles() {
    removedAlone = -1;
    // Alone, every work file noted is a leftover: the instances that wrote
    // them have ended (those of the temporary directory, found by their name
    // only, keep the rule of age). The sweep runs before the lock is shared,
    // so that no instance that starts meanwhile begins a save. A process
    // that holds the lock already sweeps as when others run.
    if (os::claimInstanceLock(removeEveryNotedWorkFile) == os::InstanceCount::alone && removedAlone >= 0)
        return removedAlone;
    return removeWorkFilesWrittenBefore(os::currentTime() - kStaleWorkFileSeconds);
}

int16_t createNotedTempStream(StreamFile* stream, const char* dir, char* outPath) {
    return createTempStream(stream, dir, outPath, &kWorkFileNotes);
}

bool linkNotedWorkFile(const char* existing, const char* dir, char* outPath) {
    std::string path;
    if (!os::linkWorkFile(existing, dir, path, &kWorkFileNotes)) return false;
    if (path.size() >= static_cast<size_t>(kMaxPath)) {
        os::removeFile(path.c_str());
        forgetWorkFile(path.c_str());
        return false;
    }
    std::memcpy(outPath, path.c_str(), path.size() + 1);
    return true;
}
