// Well-known places.
#include "framework/places.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/directories.h"
#include "framework/files.h"
#include "framework/paths.h"
#include "framework/programdir.h"
#include "platform/os/file.h"

namespace {

// Works out the temporary, settings, program and start directories from environment variables and
// stored state, and writes them to buffers of the caller with room for maxPath bytes. The settings
// directory is worked out anew on each call; makeSettingsDir creates it. storeStartDirectory has
// to run before getStartDirectory, which gives an empty string until then.
std::string startDirectory;

void copyOut(char* out, const std::string& text) {
    // Longer text is cut, with one byte kept for the terminator.
    size_t n = std::min(text.size(), static_cast<size_t>(maxPath - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

std::string withoutTrailingSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    // The root "/" keeps its slash, or it would become an empty path.
    return s;
}

const char* absoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    return (v && v[0] == '/') ? v : nullptr;
}

} // namespace

void getTempDir(char* out) {
    const char* v = std::getenv("QAVOTMP");
    if (!v || !*v) v = std::getenv("TMPDIR");
    if (!v || !*v) v = "/tmp";
    copyOut(out, withoutTrailingSlash(v));
}

int16_t getSettingsDir(char* out) {
    std::string dir;
    if (const char* xdg = absoluteEnv("XDG_CONFIG_HOME")) dir = withoutTrailingSlash(xdg) + "/qavo";
    else if (const char* home = absoluteEnv("HOME")) dir = withoutTrailingSlash(home) + "/.config/qavo";
    // A path too long is dropped rather than cut by copyOut, since the shortened one would name
    // another directory.
    if (dir.size() >= static_cast<size_t>(maxPath)) dir.clear();
    copyOut(out, dir);
    return dir.empty() ? 0 : 1;
}

int16_t makeSettingsDir() {
    char dir[maxPath];
    if (!getSettingsDir(dir)) return 0;
    std::string path = dir;
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos < path.size() && path[pos] != '/') continue;
        std::string level = path.substr(0, pos);
        if (!dirExists(level.c_str()) && !os::makeDirectory(level.c_str(), 0700)) return 0;
    }
    return 1;
}

int16_t getSettingsFilePath(const char* name, char* out) {
    char dir[maxPath];
    if (!getSettingsDir(dir)) {
        out[0] = '\0';
        return 0;
    }
    joinPath(out, dir, name);
    return 1;
}

int16_t findProgramFile(const char* name, char* out) {
    // A file in the settings directory wins over one of the same name in the program directory.
    if (getSettingsFilePath(name, out) && fileExists(out)) return 1;
    char dir[maxPath];
    getProgramDir(dir);
    joinPath(out, dir, name);
    return fileExists(out);
}

void storeStartDirectory() {
    char dir[maxPath];
    if (getCurrentDir(dir) == 0) startDirectory = dir;
}

void getStartDirectory(char* out) { copyOut(out, startDirectory); }

int16_t getBootDriveRoot(char* out) {
    std::strcpy(out, "/");
    return 1;
}

int16_t getSystemDllDir(char* out) {
    std::strcpy(out, "/usr/lib");
    return 1;
}
