// Directories: the current directory, creating and removing, existence, and
// directory searches.
#pragma once
#include <cstdint>

// One entry found by findFile. Plain value in caller storage.
struct FindFileData {
    char name[1028];
    int32_t size;
    uint32_t stamp;    // packed as FileInfo::stamp
    int32_t directory; // 16 for a directory, else 0
};

// findFile flag: directories are found too.
constexpr int16_t kFindDirectories = 2;

// The directory of the running executable, result 1; the current directory
// and 0 when the system cannot tell. out holds kMaxPath bytes.
int16_t queryModuleDir(char* out);
// The current directory (no trailing '/' except for the root "/"); 0 on
// success, else an error number. out holds kMaxPath bytes.
int32_t getCurrentDir(char* out);
// Makes the directory current; a relative path is resolved against the
// current directory. 1/0.
int16_t changeDir(const char* path);
int16_t makeDir(const char* path);
int16_t removeDir(const char* path);
// 1 when the directory exists ("" is the root).
int16_t dirExists(const char* dir);
// first nonzero: starts a search for the pattern (dir/name with '*', '?' and
// '[...]', matched without regard to case; "*.*" matches every name);
// first zero: the next entry. Without kFindDirectories only regular files are
// found; names that begin with '.' are hidden. Entries come in name order.
// 1 with the entry filled; 0 when nothing (more) is found, with size and
// stamp 0 and the search closed. One search runs at a time, process-wide.
int16_t findFile(FindFileData* data, const char* pattern, int16_t flags, int16_t first);
void endFindFile(FindFileData* data);
