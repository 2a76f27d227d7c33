// Work files and the commit of a save on POSIX: rename over the target with
// its owner, group and mode, or a rewrite in place where a rename would split
// hard links or give the file away.
#include "platform/os/savefile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/cp850.h"
#include "platform/os/file.h"

namespace os {

namespace {

constexpr char kWorkPrefix[] = "tm";
constexpr char kWorkSuffix[] = "-qavo.$$$";
constexpr int kMaxLinks = 40;

// Global: the seam's table, installed by a test.
const SaveStepOps* saveStepOps = nullptr;

bool mayTakeStep(SaveStep step, const std::string& path) {
    return !saveStepOps || !saveStepOps->beforeStep || saveStepOps->beforeStep(step, path.c_str());
}

// The file system's name of a program path: code page 850 to UTF-8.
std::string sys(const char* path) { return path ? cp850ToUtf8(path) : std::string(); }

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The work file's bytes on the disk before it takes the target's name.
bool syncWorkFile(int fd, const std::string& work) { return mayTakeStep(SaveStep::syncWork, work) && fsync(fd) == 0; }

bool renameOverTarget(const std::string& work, const std::string& target) {
    return mayTakeStep(SaveStep::rename, target) && rename(work.c_str(), target.c_str()) == 0;
}

// Flushes a directory, so that a rename in it is on the disk. File systems
// that cannot flush directories say EINVAL; that is no failure of the save.
void syncDirectory(const std::string& dir) {
    if (!mayTakeStep(SaveStep::syncFolder, dir)) return;
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    close(fd);
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies the work file's bytes over the target's, keeping the target's
// inode (its links, owner, group and mode).
bool rewriteInPlace(const std::string& work, const std::string& target) {
    const int in = open(work.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0) {
        close(in);
        return false;
    }
    struct stat st;
    bool ok = fstat(in, &st) == 0;
    // Claim the space first, so that a full disk fails before the old
    // content is touched (file systems without fallocate are written anyway).
    if (ok && st.st_size > 0 && fallocate(out, FALLOC_FL_KEEP_SIZE, 0, st.st_size) != 0)
        ok = errno == EOPNOTSUPP || errno == ENOSYS;
    char buffer[65536];
    while (ok) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = writeAll(out, buffer, static_cast<size_t>(n));
    }
    ok = ok && ftruncate(out, st.st_size) == 0 && fsync(out) == 0;
    ok = close(out) == 0 && ok;
    close(in);
    return ok && unlink(work.c_str()) == 0;
}

} // namespace

void setSaveStepOps(const SaveStepOps* ops) { saveStepOps = ops; }

bool isWorkFileName(const char* name) {
    if (!name) return false;
    const size_t prefix = sizeof kWorkPrefix - 1, suffix = sizeof kWorkSuffix - 1;
    if (std::strlen(name) != prefix + 6 + suffix) return false;
    if (std::strncmp(name, kWorkPrefix, prefix) != 0) return false;
    for (size_t i = prefix; i < prefix + 6; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return std::strcmp(name + prefix + 6, kWorkSuffix) == 0;
}

namespace {

// A fresh work file name in the directory `base` ("" or ending in '/'),
// noted when there are notes.
std::string chooseWorkName(const std::string& base, const WorkFileNotes* notes) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%06u%s", kWorkPrefix, static_cast<unsigned>(randomBits() % 1000000u),
                  kWorkSuffix);
    std::string path = base + name;
    if (notes && notes->note) notes->note(path.c_str());
    return path;
}

void forgetWorkName(const std::string& path, const WorkFileNotes* notes) {
    if (notes && notes->forget) notes->forget(path.c_str());
}

std::string workBase(const char* dir) {
    std::string base = dir && *dir ? dir : "";
    if (!base.empty() && base.back() != '/') base += '/';
    return base;
}

} // namespace

std::FILE* createWorkFile(const char* dir, std::string& path, const WorkFileNotes* notes) {
    const std::string base = workBase(dir);
    for (int tries = 0; tries < 100; ++tries) {
        path = chooseWorkName(base, notes);
        CreateFailure why;
        bool attached = false;
        std::FILE* f = createExclusive(path.c_str(), why, attached);
        if (f) return f;
        if (why == CreateFailure::none) {
            // Created but no stream attached: the empty file goes again.
            removeFile(path.c_str());
            forgetWorkName(path, notes);
            break;
        }
        forgetWorkName(path, notes);
        if (why == CreateFailure::hopeless) break;
    }
    path.clear();
    return nullptr;
}

bool linkWorkFile(const char* existing, const char* dir, std::string& path, const WorkFileNotes* notes) {
    const std::string base = workBase(dir), from = sys(existing);
    for (int tries = 0; tries < 100; ++tries) {
        path = chooseWorkName(base, notes);
        if (::link(from.c_str(), sys(path.c_str()).c_str()) == 0) return true;
        const int error = errno;
        forgetWorkName(path, notes);
        if (error != EEXIST) break;
    }
    path.clear();
    return false;
}

bool resolveSaveTarget(const char* path, std::string& target) {
    target.clear();
    if (!path || !*path) return false;
    std::string current = sys(path);
    for (int depth = 0;; ++depth) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (depth == kMaxLinks) return false;
        std::string named(static_cast<size_t>(st.st_size > 0 ? st.st_size : 1024) + 1, '\0');
        const ssize_t n = readlink(current.c_str(), named.data(), named.size());
        if (n <= 0 || static_cast<size_t>(n) >= named.size()) return false;
        named.resize(static_cast<size_t>(n));
        current = named[0] == '/' ? named : directoryOf(current) + "/" + named;
    }
    return utf8ToCp850(current, target);
}

bool commitWorkFile(const char* work, const char* target, bool evenIfLinked) {
    const std::string from = sys(work), to = sys(target);
    int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = syncWorkFile(fd, from);
    struct stat old;
    const bool replacing = lstat(to.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) ok = false;
    bool inPlace = false;
    if (ok && replacing) {
        // Owner and group first: a change of owner clears the set-id bits
        // that the mode then gives back. A group the user is not in, or
        // another owner, is not allowed; the owner is then kept by writing
        // in place.
        if (fchown(fd, old.st_uid, old.st_gid) != 0) (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        struct stat now;
        ok = fchmod(fd, old.st_mode & 07777) == 0 && fstat(fd, &now) == 0;
        inPlace = !evenIfLinked && (old.st_nlink > 1 || now.st_uid != old.st_uid);
    } else if (ok) {
        const mode_t mask = umask(0);
        umask(mask);
        ok = fchmod(fd, 0666 & ~mask) == 0;
    }
    close(fd);
    if (!ok) return false;
    if (inPlace) return rewriteInPlace(from, to);
    if (!renameOverTarget(from, to)) return false;
    // A rename that is made stays made: a folder that cannot be flushed
    // leaves the new file in place, as the system will write it.
    syncDirectory(directoryOf(to));
    return true;
}

bool statLink(const char* path, LinkInfo& out) {
    out = LinkInfo{};
    struct stat st;
    if (!path || lstat(sys(path).c_str(), &st) != 0) return false;
    out.exists = true;
    out.isLink = S_ISLNK(st.st_mode);
    out.isRegular = S_ISREG(st.st_mode);
    out.ownedByUser = st.st_uid == geteuid();
    out.mtime = st.st_mtime;
    return true;
}

bool makeSymlink(const char* target, const char* link) {
    const std::string name = sys(link), named = sys(target);
    if (symlink(named.c_str(), name.c_str()) == 0) return true;
    struct stat st;
    if (errno != EEXIST || lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    unlink(name.c_str());
    return symlink(named.c_str(), name.c_str()) == 0;
}

bool readSymlink(const char* link, std::string& target) {
    target.clear();
    char buffer[4096];
    const ssize_t n = readlink(sys(link).c_str(), buffer, sizeof buffer);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return false;
    return utf8ToCp850(std::string(buffer, static_cast<size_t>(n)), target);
}

int64_t currentTime() { return static_cast<int64_t>(std::time(nullptr)); }

} // namespace os
