// Files, directories and file systems on POSIX.
#include "platform/os/file.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <random>

#include "platform/os/cp850.h"

namespace os {

namespace {

// The file system's name of a program path: code page 850 to UTF-8.
std::string sys(const char* path) { return path ? cp850ToUtf8(path) : std::string(); }

// Looks only at the mode bits, so a 0444 file counts as read-only even for root, whom access()
// would let write; 0464 does not, as the group may write.
bool hasNoWriteBit(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

} // namespace

bool statPath(const char* path, PathInfo& out) {
    out = PathInfo{};
    if (!path) return false;
    std::string name = sys(path);
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return false;
    out.exists = true;
    out.isDir = S_ISDIR(st.st_mode);
    out.isRegular = S_ISREG(st.st_mode);
    out.size = st.st_size;
    out.mtime = st.st_mtime;
    if (out.isRegular) {
        // access() is asked only when some write bit is set. Of its failures only EACCES and EROFS
        // mean read-only; a file that vanished since the stat is not reported as such.
        out.readOnly = hasNoWriteBit(st) || (access(name.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS));
    }
    return true;
}

LocalTime toLocalTime(int64_t seconds) {
    time_t t = static_cast<time_t>(seconds);
    struct tm parts {};
    localtime_r(&t, &parts);
    // struct tm counts years from 1900 and months from 0: 124 and 0 come out as 2024 and 1.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

bool isPathMissing(const char* path) {
    // stat("") would fail with ENOENT, so without this test an empty path would count as missing.
    if (!path || !*path) return false;
    struct stat st;
    if (stat(sys(path).c_str(), &st) == 0) return false;
    return errno == ENOENT || errno == ENOTDIR;
}

std::FILE* createExclusive(const char* path, CreateFailure& why, bool& attached) {
    why = CreateFailure::none;
    attached = false;
    // O_EXCL makes the check and the creation one step, so two processes trying the same name
    // cannot both get the file.
    int fd = open(sys(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        switch (errno) {
            case ENOENT:
            case ENOTDIR:
            case EINVAL:
            case ENAMETOOLONG:
            case EMFILE:
            case ENFILE:
            case ELOOP:
            case EROFS: why = CreateFailure::hopeless; break;
            default: why = CreateFailure::exists; break;
        }
        return nullptr;
    }
    std::FILE* f = fdopen(fd, "wb+");
    if (!f) {
        // `why` is still none here, which tells this case, where an empty file was left behind,
        // from a failed open.
        close(fd);
        return nullptr;
    }
    attached = true;
    return f;
}

std::FILE* openFile(const char* path, const char* mode) { return path ? std::fopen(sys(path).c_str(), mode) : nullptr; }

uint64_t randomBits() {
    uint64_t v = 0;
    // Anything but a full eight bytes falls through to random_device, whose two 32-bit draws fill
    // the upper and the lower half.
    if (getrandom(&v, sizeof v, 0) == static_cast<ssize_t>(sizeof v)) return v;
    std::random_device rd;
    return (static_cast<uint64_t>(rd()) << 32) ^ rd();
}

bool removeFile(const char* path) { return unlink(sys(path).c_str()) == 0; }

bool renamePath(const char* from, const char* to) { return rename(sys(from).c_str(), sys(to).c_str()) == 0; }

bool syncFile(const char* path) {
    int fd = open(sys(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // fsync writes out the file's cached data whichever descriptor wrote it, so a read-only one
    // will do. Data still in a stdio buffer is not covered: flush the stream first.
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

bool copyModeOrDefault(const char* model, const char* path) {
    struct stat st;
    mode_t mode;
    if (model && stat(sys(model).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else {
        // umask() tells the mask only by replacing it, so the second call puts the old one back at
        // once. With a mask of 022 the file gets 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    return chmod(sys(path).c_str(), mode) == 0;
}

bool makeWritable(const char* path) {
    std::string name = sys(path);
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return false;
    // Only the owner's bit is added: 0444 becomes 0644, and the other bits stay.
    return chmod(name.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

int checkAccess(const char* path, char mode) {
    int how = F_OK;
    if (mode == 'r')
        how = R_OK;
    else if (mode == 'w')
        how = W_OK;
    if (access(sys(path).c_str(), how) == 0) return 0;
    return errno ? errno : EACCES;
}

bool makeDirectory(const char* path, unsigned mode) { return mkdir(sys(path).c_str(), mode) == 0; }

bool removeDirectory(const char* path) { return rmdir(sys(path).c_str()) == 0; }

std::string currentDirectory() {
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        // The buffer doubles from 4096 bytes while the path does not fit. At exactly 1 MiB it may
        // double once more, so the last try has 2 MiB; any other error gives up at once.
        if (errno != ERANGE || buf.size() > (1u << 20)) return {};
        buf.resize(buf.size() * 2);
    }
    std::string dir;
    return utf8ToCp850(buf.data(), dir) ? dir : std::string();
}

bool setCurrentDirectory(const char* path) { return chdir(sys(path).c_str()) == 0; }

bool listDirectory(const char* dir, std::vector<DirEntry>& out) {
    out.clear();
    std::string base = sys(dir);
    DIR* d = opendir(base.c_str());
    if (!d) return false;
    if (!base.empty() && base.back() != '/') base += '/';
    while (struct dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        DirEntry entry;
        entry.nameSubstituted = !utf8ToCp850(e->d_name, entry.name);
        struct stat st;
        // Uses the raw name from the disk, not the converted one, so that an entry with a
        // substituted name still gets its own type and size. When stat fails, as for a dangling
        // link, the entry is listed with the defaults.
        if (stat((base + e->d_name).c_str(), &st) == 0) {
            entry.isDir = S_ISDIR(st.st_mode);
            entry.isRegular = S_ISREG(st.st_mode);
            entry.size = st.st_size;
            entry.mtime = st.st_mtime;
        }
        out.push_back(std::move(entry));
    }
    closedir(d);
    return true;
}

// FNM_PERIOD makes a leading dot match only a literal one: "*" does not find ".profile". Both
// texts go to fnmatch unconverted.
bool matchName(const char* pattern, const char* name) { return fnmatch(pattern, name, FNM_CASEFOLD | FNM_PERIOD) == 0; }

bool queryFileSystem(const char* path, FsInfo& out) {
    out = FsInfo{};
    struct statvfs vfs;
    std::string name = sys(path);
    if (statvfs(name.c_str(), &vfs) != 0) return false;
    // f_bavail is what unprivileged users may still take, counted in units of f_frsize: 1000 units
    // of 4096 give 4096000 bytes.
    out.freeBytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    out.readOnly = (vfs.f_flag & ST_RDONLY) != 0;
    struct statfs fs;
    // A failure here leaves `remote` false, and the call still succeeds with the facts from
    // statvfs.
    if (statfs(name.c_str(), &fs) == 0) {
        switch (static_cast<unsigned long>(fs.f_type)) {
            case 0x6969:     // NFS
            case 0x517B:     // SMB
            case 0xFF534D42: // CIFS
            case 0xFE534D42: // SMB2
            case 0x65735546: // FUSE (sshfs and other network mounts)
            case 0x564C:     // NCP
            case 0x73757245: // Coda
            case 0x5346414F: // AFS
            case 0x01021997: // 9P
                out.remote = true;
                break;
            default: break;
        }
    }
    return true;
}

} // namespace os
