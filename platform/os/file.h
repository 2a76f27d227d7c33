// Files, directories and file systems: the POSIX calls the framework's file
// layer stands on. Nothing here shows messages.
//
// Paths and names are the program's code page 850 text. Every path handed in
// is converted to UTF-8 for the system; every name or path handed back is
// converted from UTF-8. A name on disk with characters that code page 850
// lacks (or bytes that are not UTF-8) is listed with '?' in their place and
// flagged; that lookalike name reaches no file (open, rename and remove fail
// as "not found") unless a file of exactly that name exists too, so such a
// file is never touched by mistake, only out of the program's reach. Paths
// the program works in (current directory) are never substituted: one that
// cannot be converted exactly counts as unknown.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace os {

// What stat() tells about a path (links followed).
struct PathInfo {
    bool exists = false;
    bool isDir = false;
    bool isRegular = false;
    // A regular file that carries no write permission bit at all, or that this
    // user may not write: the nearest thing Linux has to a read-only attribute.
    bool readOnly = false;
    int64_t size = 0;
    int64_t mtime = 0; // seconds since the epoch
};

// Fills `out`; false (and `out` reset) when the path cannot be queried.
bool statPath(const char* path, PathInfo& out);
// True only when the system says the path does not exist (it or a folder on
// the way is absent); a path that cannot be queried (no permission, a server
// out of reach) is not missing.
bool isPathMissing(const char* path);

// Broken-down local time of a time stamp.
struct LocalTime {
    int year, month, day, hour, minute, second; // month 1-12
};
LocalTime toLocalTime(int64_t seconds);

// Why an exclusive create failed.
enum class CreateFailure {
    none,
    exists,   // a file of that name is there (or access denied): try another name
    hopeless, // missing directory, bad name, too many open files: stop trying
};

// Creates a new file that must not exist yet (O_CREAT|O_EXCL, read-write,
// mode 0600) and attaches a buffered stream in mode "wb+". Null on failure,
// with the reason in `why`. When the create worked but the stream could not be
// attached, the descriptor is closed, the empty file stays and `attached` is
// false.
std::FILE* createExclusive(const char* path, CreateFailure& why, bool& attached);

// fopen(3) of a program path; null on failure.
std::FILE* openFile(const char* path, const char* mode);

// Random bits from the system's source, for unpredictable work-file names.
uint64_t randomBits();

bool removeFile(const char* path);
// rename(2): atomically replaces an existing target on the same file system.
bool renamePath(const char* from, const char* to);
// Flushes a file's data to the disk (fsync on a fresh descriptor).
bool syncFile(const char* path);
// Gives `path` the permission bits of `model` when that exists, else the
// default of a new file (0666 less the umask).
bool copyModeOrDefault(const char* model, const char* path);
// chmod u+w, so that a copied file is not read-only.
bool makeWritable(const char* path);
// access(2) with 'f', 'r' or 'w'; 0 when allowed, else the errno value.
int checkAccess(const char* path, char mode);

bool makeDirectory(const char* path, unsigned mode = 0777);
bool removeDirectory(const char* path);
// The process's current directory; empty on failure or when its name has
// characters outside code page 850.
std::string currentDirectory();
bool setCurrentDirectory(const char* path);

// One entry of a directory listing ("." and ".." left out).
struct DirEntry {
    std::string name;
    // The name on disk has characters outside code page 850 (or is not
    // UTF-8): `name` shows them as '?' and reaches another file or none.
    bool nameSubstituted = false;
    bool isDir = false;
    bool isRegular = false;
    int64_t size = 0;
    int64_t mtime = 0;
};
// All entries of a directory in the order the system gives them.
bool listDirectory(const char* dir, std::vector<DirEntry>& out);
// Shell wildcard match of a name, case-insensitive ('*', '?', '[...]').
bool matchName(const char* pattern, const char* name);

// File-system facts of the file system that holds `path`.
struct FsInfo {
    uint64_t freeBytes = 0;
    bool readOnly = false;
    bool remote = false; // NFS, SMB/CIFS, network FUSE and the like
};
bool queryFileSystem(const char* path, FsInfo& out);

} // namespace os
