// Files by path.
#include "framework/files/files.h"

#include <climits>
#include <cstdio>
#include <string>

#include "framework/files/directories.h"
#include "framework/base/alert.h"
#include "framework/files/paths.h"
#include "framework/files/safesave.h"
#include "framework/files/streamfile.h"
#include "platform/os/file.h"
#include "resources/stringids.h"

int16_t fileExists(const char* path) {
    if (!path || !*path) return 0;
    os::PathInfo info;
    if (!os::statPath(path, info) || info.isDir) return 0;
    // Opening the file tests the user's right to read it, which its mere presence does not show.
    std::FILE* f = os::openFile(path, "r");
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

int16_t deleteFile(const char* path) {
    if (!fileExists(path)) return 1;
    if (os::removeFile(path)) return 1;
    showMessage(ids::framework::readOnlyOrDeleteRefused, 1, path);
    return 0;
}

int16_t renameFile(const char* oldPath, const char* newPath) { return os::renamePath(oldPath, newPath) ? 1 : 0; }

// The time sits in the high half, so stamps can be compared for equality, but their numeric order
// follows the time of day before the date.
uint32_t packFileStamp(uint16_t date, uint16_t time) { return static_cast<uint32_t>(time) * 65536u + date; }

uint32_t stampFromTime(int64_t seconds) {
    os::LocalTime t = os::toLocalTime(seconds);
    // The year has seven bits, 0 to 127 after subtracting 1980; a year outside would spill over or
    // wrap into a wrong date.
    if (t.year < 1980) t = {1980, 1, 1, 0, 0, 0};
    if (t.year > 2107) t = {2107, 12, 31, 23, 59, 58};
    // 15 March 2024, 13:45:30 gives the date 44 * 512 + 3 * 32 + 15 = 22639 and the time 13 * 2048
    // + 45 * 32 + 15 = 28079. Odd seconds lose one.
    auto date = static_cast<uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
    auto time = static_cast<uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
    return packFileStamp(date, time);
}

int16_t queryFileInfo(const char* path, FileInfo* info) {
    *info = FileInfo{0, 0, 0};
    os::PathInfo p;
    if (!path || !*path || !os::statPath(path, p)) return 0;
    if (!p.isDir) info->size = p.size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(p.size);
    info->stamp = stampFromTime(p.mtime);
    info->readOnly = p.readOnly ? 1 : 0;
    return 1;
}

int16_t isReadOnlyFile(const char* path) {
    FileInfo info;
    // A missing file counts as not read-only.
    return queryFileInfo(path, &info) && info.readOnly ? 1 : 0;
}

// Takes the rules of queryFileInfo with it: a directory succeeds with size 0, and large files are
// capped.
int16_t getFileSize(const char* path, int32_t* size) {
    FileInfo info;
    if (!queryFileInfo(path, &info)) return 0;
    *size = info.size;
    return 1;
}

int16_t copyFile(const char* source, const char* dest, int32_t) {
    StreamFile in;
    if (!openStream(&in, source, 'r')) {
        showMessage(ids::framework::fileNotOpened, 1, source);
        return 0;
    }
    StreamFile out;
    char work[kMaxPath];
    // From here the data goes to the file named by work; dest keeps its old contents until
    // finishSafeSave, so a copy that breaks off does not damage it.
    if (!beginSafeSave(&out, dest, work)) {
        closeStream(&in);
        showMessage(ids::framework::fileNotOpened, 1, dest);
        return 0;
    }
    bool ok = true;
    char block[4096];
    for (;;) {
        // A short read ends the loop: 10000 bytes come as 4096, 4096 and 1808. A size that is an
        // exact multiple of the block ends with a read of 0 bytes, which writes nothing.
        size_t n = std::fread(block, 1, sizeof block, in.handle);
        if (n > 0 && !writeBytes(&out, block, static_cast<int32_t>(n))) {
            ok = false;
            break;
        }
        if (n < sizeof block) {
            // A short read may be the end of the file or an error; only ferror tells them apart,
            // and without it a cut-off copy would replace dest.
            ok = !std::ferror(in.handle);
            break;
        }
    }
    closeStream(&in);
    if (!ok) {
        abandonSafeSave(&out, work);
        showMessage(ids::framework::fileNotWritten, 1, dest);
        return 0;
    }
    // Finishing can still fail after every block was written, so success is known only here.
    if (!finishSafeSave(&out, dest, work)) {
        showMessage(ids::framework::fileNotWritten, 1, dest);
        return 0;
    }
    os::makeWritable(dest);
    return 1;
}

int16_t copyFileMakeDirs(const char* source, const char* dest, int32_t size) {
    char dir[kMaxPath];
    splitPath(dest, dir, nullptr);
    std::string full = dir;
    std::string existing = full;
    // Walks up to the deepest level that exists. For /a/b/c with only /a present it stops at /a;
    // when no level exists it ends empty and the loop below starts at the first level.
    while (!existing.empty() && !dirExists(existing.c_str())) {
        size_t sep = existing.rfind('/');
        if (sep == std::string::npos) {
            existing.clear();
            break;
        }
        existing.resize(sep);
    }
    // Create each level below the part that exists.
    size_t pos = existing.size();
    // pos is the length of the part already handled. From /a the search for the next '/' gives the
    // levels /a/b and then /a/b/c, each made after its parent.
    while (pos < full.size()) {
        size_t sep = full.find('/', pos + 1);
        if (sep == std::string::npos) sep = full.size();
        std::string level = full.substr(0, sep);
        // A level that cannot be made ends the loop without a message; copyFile still runs and its
        // result is returned.
        if (!level.empty() && !dirExists(level.c_str()) && !makeDir(level.c_str())) break;
        pos = sep;
    }
    return copyFile(source, dest, size);
}

int16_t ensureFileInDir(const char* targetDir, const char* sourceDir, const char* name) {
    char target[kMaxPath], source[kMaxPath];
    joinPath(target, targetDir, name);
    // An existing target stays as it is; it is not compared with the source, even if that is
    // newer.
    if (fileExists(target)) return 1;
    joinPath(source, sourceDir, name);
    if (!fileExists(source)) return 0;
    return copyFileMakeDirs(source, target, 0);
}

int32_t checkFileAccess(const char* path, char mode) {
    if (mode == 'x') return 13; // EACCES: running files is not this layer's business
    // Mode 0 and any unknown letter fall back to the plain existence test.
    if (mode != 'r' && mode != 'w') mode = 'f';
    return os::checkAccess(path, mode);
}
