// The state file of the recalculate flags: one line "1 PATH" for each file
// whose flag is on, with '\' and line feeds in the path escaped.
#include "desktop/recalcflags.h"

#include <cstdio>
#include <vector>

#include "framework/files/places.h"
#include "framework/files/safesave.h"
#include "framework/files/streamfile.h"
#include "platform/os/file.h"

namespace {

// Keeps a set of paths in a text file that is read whole for a query and rewritten whole for a
// change; nothing is cached between calls. A path's presence in the list is its flag, so the
// leading "1" is the same on each line. Escaping keeps an entry on one line even when the file
// name holds a line feed.
constexpr const char* kStateFile = "desktop-recalc";

std::string escapePath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Undoes escapePath in one pass from the left, so two stored backslashes before an n give one
// backslash and an n, not a line feed. A single backslash at the very end is kept.
std::string unescapePath(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
            out += text[i] == 'n' ? '\n' : text[i];
        } else {
            out += text[i];
        }
    }
    return out;
}

bool statePath(std::string& out) {
    char path[kMaxPath];
    if (!getSettingsFilePath(kStateFile, path)) return false;
    out = path;
    return true;
}

// The paths whose flag is on.
std::vector<std::string> readFlags(const std::string& path) {
    std::vector<std::string> files;
    std::FILE* f = os::openFile(path.c_str(), "rb");
    if (!f) return files;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // At least one character must follow the "1 ". Lines of another form are skipped here, and
        // so vanish at the next rewrite.
        if (end - start > 2 && text.compare(start, 2, "1 ") == 0)
            files.push_back(unescapePath(text.substr(start + 2, end - start - 2)));
        start = end + 1;
    }
    return files;
}

} // namespace

int16_t queryRecalcFlag(const std::string& file) {
    std::string path;
    if (file.empty() || !statePath(path)) return 0;
    for (const std::string& f : readFlags(path))
        if (f == file) return 1;
    return 0;
}

int16_t setRecalcFlag(const std::string& file, int16_t flag) {
    std::string path;
    if (file.empty() || !statePath(path) || !makeSettingsDir()) return 0;
    std::string text;
    bool present = false;
    for (const std::string& f : readFlags(path)) {
        if (f == file) {
            present = true;
            // Leaving the entry out is what turns the flag off; repeated entries of the same path
            // go with it.
            if (!flag) continue;
        }
        text += "1 " + escapePath(f) + "\n";
    }
    if (flag && !present) text += "1 " + escapePath(file) + "\n";
    StreamFile stream;
    char work[kMaxPath];
    if (!beginSafeSave(&stream, path.c_str(), work)) return 0;
    // When the last flag is turned off the text is empty: there is nothing to write, but the save
    // must still finish to replace the old list.
    if (!text.empty() && !writeBytes(&stream, text.data(), static_cast<int32_t>(text.size()))) {
        abandonSafeSave(&stream, work);
        return 0;
    }
    return finishSafeSave(&stream, path.c_str(), work);
}
