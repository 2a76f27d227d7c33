// Well-known places.
#include "framework/files/places.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/files/directories.h"
#include "framework/files/files.h"
#include "framework/files/paths.h"
#include "framework/files/programdir.h"
#include "platform/os/environment.h"
#include "platform/os/file.h"

namespace {

// Global: the directory the process started in, taken once at start.
std::string startDirectory;

// Keeps a lone "/", which is the root; "/tmp//" becomes "/tmp".
std::string withoutTrailingSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// An absolute directory from the environment; empty when unset, relative or
// not expressible in code page 850.
std::string absoluteEnv(const char* name) {
    std::string v = os::getEnvironmentPath(name);
    return !v.empty() && v[0] == '/' ? v : std::string();
}

} // namespace

void getTempDir(char* out) {
    std::string v = os::getEnvironmentPath("QAVOTMP");
    if (v.empty()) v = os::getEnvironmentPath("TMPDIR");
    if (v.empty()) v = "/tmp";
    copyPathOut(out, withoutTrailingSlash(v));
}

int16_t getSettingsDir(char* out) {
    std::string dir;
    // "/cfg/" gives "/cfg/qavo". A relative value counts as unset, so HOME is tried next:
    // "/home/u" gives "/home/u/.config/qavo".
    if (std::string xdg = absoluteEnv("XDG_CONFIG_HOME"); !xdg.empty())
        dir = withoutTrailingSlash(xdg) + "/qavo";
    else if (std::string home = absoluteEnv("HOME"); !home.empty())
        dir = withoutTrailingSlash(home) + "/.config/qavo";
    // A path too long for the buffer counts as no directory, since cutting it would name a
    // different one.
    if (dir.size() >= static_cast<size_t>(kMaxPath)) dir.clear();
    copyPathOut(out, dir);
    return dir.empty() ? 0 : 1;
}

int16_t makeSettingsDir() {
    char dir[kMaxPath];
    if (!getSettingsDir(dir)) return 0;
    std::string path = dir;
    // Parents come before children: "/home", "/home/u" and so on, with pos == size taking the full
    // path. Starting at 1 skips the root's '/', which would give an empty level. Levels that exist
    // keep their mode.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos < path.size() && path[pos] != '/') continue;
        std::string level = path.substr(0, pos);
        if (!dirExists(level.c_str()) && !os::makeDirectory(level.c_str(), 0700)) return 0;
    }
    return 1;
}

int16_t getSettingsFilePath(const char* name, char* out) {
    char dir[kMaxPath];
    if (!getSettingsDir(dir)) {
        out[0] = '\0';
        return 0;
    }
    joinPath(out, dir, name);
    return 1;
}

int16_t findProgramFile(const char* name, char* out) {
    // The settings copy wins over the shipped file. If it is missing, out is overwritten with the
    // program directory's path.
    if (getSettingsFilePath(name, out) && fileExists(out)) return 1;
    char dir[kMaxPath];
    getProgramDir(dir);
    joinPath(out, dir, name);
    return fileExists(out);
}

void storeStartDirectory() {
    char dir[kMaxPath];
    // getCurrentDir returns 0 on success; after a failure the stored text stays as it was.
    if (getCurrentDir(dir) == 0) startDirectory = dir;
}

void getStartDirectory(char* out) { copyPathOut(out, startDirectory); }

int16_t getBootDriveRoot(char* out) {
    std::strcpy(out, "/");
    return 1;
}

// A fixed answer, like getBootDriveRoot's; out needs room for the text and its NUL.
int16_t getSystemDllDir(char* out) {
    std::strcpy(out, "/usr/lib");
    return 1;
}
