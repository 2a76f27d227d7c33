// Writing the files of the desktop integration in the user's data directory.
#include "framework/files/userdatafile.h"

#include "framework/files/safesave.h"
#include "framework/files/streamfile.h"
#include "platform/os/environment.h"
#include "platform/os/file.h"

// Finds the user's directories and replaces whole files below them. writeUserDataFile makes the
// folders first, then opens a safe save, writes the bytes to its stream and ends it with either
// abandonSafeSave or finishSafeSave; `work` carries the work file's path between these calls.
std::string getUserHomeDir(const char* variable, const char* fallback) {
    std::string xdg = os::getEnvironmentPath(variable);
    if (!xdg.empty() && xdg[0] == '/') return xdg;
    std::string home = os::getEnvironmentPath("HOME");
    if (!home.empty() && home[0] == '/') return home + fallback;
    return {};
}

std::string getUserDataHome() { return getUserHomeDir("XDG_DATA_HOME", "/.local/share"); }

bool makeUserDataDirs(const std::string& dir) {
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        // The end of the string counts as a slash, so the last folder is made too: "/a/b" gives
        // "/a", then "/a/b". Starting at 1 skips the root.
        if (pos < dir.size() && dir[pos] != '/') continue;
        const std::string level = dir.substr(0, pos);
        os::PathInfo info;
        if (!os::statPath(level.c_str(), info) && !os::makeDirectory(level.c_str())) return false;
    }
    return true;
}

bool writeUserDataFile(const std::string& path, const std::string& bytes) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || !makeUserDataDirs(path.substr(0, slash))) return false;
    StreamFile stream;
    char work[kMaxPath];
    if (!beginSafeSave(&stream, path.c_str(), work)) return false;
    if (!bytes.empty() && !writeBytes(&stream, bytes.data(), static_cast<int32_t>(bytes.size()))) {
        abandonSafeSave(&stream, work);
        return false;
    }
    return finishSafeSave(&stream, path.c_str(), work) == 1;
}
