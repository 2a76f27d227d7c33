// Directories over the platform layer.
#include "framework/files/directories.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/files/files.h"
#include "framework/files/paths.h"
#include "platform/os/file.h"
#include "platform/os/module.h"

namespace {

// The one directory search of the process.
struct Search {
    // Already filtered and sorted by the first call of findFile; later calls only read on.
    std::vector<os::DirEntry> entries;
    // Index of the entry the following call returns.
    size_t next = 0;
};
// Global: the find-first/find-next interface keeps no handle of its own, so the
// process has this one search.
Search search;

// Drops the list and sets next back to 0, so further calls for a next entry keep answering 0 until
// a new search starts. The name and directory fields of data keep their old contents.
void closeSearch(FindFileData* data) {
    search = Search{};
    data->size = 0;
    data->stamp = 0;
}

} // namespace

int16_t queryModuleDir(char* out) {
    std::string dir = os::getExecutableDir();
    if (dir.empty()) {
        // out is filled here too; the result 0 only says that it is not the executable's
        // directory.
        getCurrentDir(out);
        return 0;
    }
    copyPathOut(out, dir);
    return 1;
}

int32_t getCurrentDir(char* out) {
    std::string dir = os::currentDirectory();
    if (dir.empty() || dir.size() >= static_cast<size_t>(kMaxPath)) {
        out[0] = '\0';
        return 34; // ERANGE: no current directory that fits
    }
    copyPathOut(out, dir);
    return 0;
}

int16_t changeDir(const char* path) {
    if (!path || !*path) return 0;
    // An absolute path needs no current directory, so this works even when getCurrentDir fails.
    if (path[0] == '/') return os::setCurrentDirectory(path) ? 1 : 0;
    char current[kMaxPath], resolved[kMaxPath];
    if (getCurrentDir(current) != 0) return 0;
    resolvePath(resolved, current, path);
    return os::setCurrentDirectory(resolved) ? 1 : 0;
}

int16_t makeDir(const char* path) { return os::makeDirectory(path) ? 1 : 0; }

int16_t removeDir(const char* path) { return os::removeDirectory(path) ? 1 : 0; }

int16_t dirExists(const char* dir) {
    os::PathInfo info;
    return os::statPath(*dir ? dir : "/", info) && info.isDir ? 1 : 0;
}

int16_t findFile(FindFileData* data, const char* pattern, int16_t flags, int16_t first) {
    if (first) {
        search = Search{};
        char dir[kMaxPath], name[kMaxPath];
        splitPath(pattern, dir, name);
        bool hasDir = findLastSeparator(pattern) != nullptr;
        // Taken literally, "*.*" would ask for a dot in the name and miss files such as Makefile.
        std::string wanted = std::strcmp(name, "*.*") == 0 ? "*" : name;
        std::vector<os::DirEntry> all;
        if (!os::listDirectory(hasDir ? dir : ".", all)) {
            closeSearch(data);
            return 0;
        }
        for (auto& e : all) {
            // Flags are tested as bits. Entries that are neither regular files nor directories,
            // such as devices, are skipped with any flags.
            if (!e.isRegular && !(e.isDir && (flags & kFindDirectories))) continue;
            if (!os::matchName(wanted.c_str(), e.name.c_str())) continue;
            search.entries.push_back(std::move(e));
        }
        // Compares bytes, so "B" comes before "a" although the pattern ignores case.
        std::sort(search.entries.begin(), search.entries.end(),
                  [](const os::DirEntry& a, const os::DirEntry& b) { return a.name < b.name; });
    }
    // A first call also comes through here, so a search without a match ends just like one that
    // has run out.
    if (search.next >= search.entries.size()) {
        closeSearch(data);
        return 0;
    }
    const os::DirEntry& e = search.entries[search.next++];
    std::memset(data->name, 0, sizeof data->name);
    // Copies at most 255 characters into the zeroed field, so the name always ends with a zero.
    std::strncpy(data->name, e.name.c_str(), 255);
    // A file of 3 GB is reported as 2147483647 bytes, since the field is a signed 32-bit number.
    data->size = e.isDir ? 0 : static_cast<int32_t>(std::min<int64_t>(e.size, INT32_MAX));
    data->stamp = stampFromTime(e.mtime);
    data->directory = e.isDir ? 16 : 0;
    return 1;
}

void endFindFile(FindFileData*) {}
