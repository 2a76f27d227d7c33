// Files by path: existence, information and stamps, delete, rename, copy and
// access checks.
#pragma once
#include <cstdint>

// What queryFileInfo tells about a file. Plain value, no ownership.
struct FileInfo {
    int32_t size;   // bytes (0 for a directory; capped at INT32_MAX)
    uint32_t stamp; // last write: date in the low, time in the high 16 bits
    int16_t readOnly;
};

// 1 when the file can be opened for reading.
int16_t fileExists(const char* path);
// Deletes the file when it exists; 1 also when it did not exist. A refused
// delete shows ids::framework::readOnlyOrDeleteRefused with the path and
// gives 0.
int16_t deleteFile(const char* path);
// rename(); replaces an existing target. 1/0.
int16_t renameFile(const char* oldPath, const char* newPath);
// 1 and the fields for an existing file or directory, else 0 and all zero.
int16_t queryFileInfo(const char* path, FileInfo* info);
// 1 when the file exists and the user may not write to it.
int16_t isReadOnlyFile(const char* path);
// 1 and the size, or 0 (size untouched) when the file cannot be queried.
int16_t getFileSize(const char* path, int32_t* size);
// Date bits 0-4 day, 5-8 month, 9-15 year - 1980; time bits 0-4 seconds / 2,
// 5-10 minutes, 11-15 hours.
uint32_t packFileStamp(uint16_t date, uint16_t time);
// The packed stamp of a time in seconds since the epoch, in local time;
// years outside 1980-2107 are held at the nearest end.
uint32_t stampFromTime(int64_t seconds);
// Copies source over destination (written beside it and renamed over it), and
// leaves the copy writable. Failures show ids::framework::fileNotOpened
// (source missing: the source path; destination not reachable: the
// destination) or ids::framework::fileNotWritten (the destination) with a
// beep and give 0. `size` is not used.
int16_t copyFile(const char* source, const char* dest, int32_t size);
// Creates the missing directory levels of the destination, then copyFile.
int16_t copyFileMakeDirs(const char* source, const char* dest, int32_t size);
// 1 when targetDir/name exists; else copies sourceDir/name there when that
// exists (copyFileMakeDirs result); 0 when the file is in neither place.
int16_t ensureFileInDir(const char* targetDir, const char* sourceDir, const char* name);
// 0 when the access is allowed, else an error number: mode 0 or 'f'
// existence, 'r' reading, 'w' writing; 'x' is always refused.
int32_t checkFileAccess(const char* path, char mode);
