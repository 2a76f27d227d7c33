// The names files are written under and found by.
#include "framework/files/targetname.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/files/files.h"
#include "framework/files/paths.h"
#include "platform/os/file.h"

namespace {

// ASCII letters only: the bytes of other characters (code page 850) compare
// as they are.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalInAnyCase(const std::string& a, const std::string& b) {
    // Equal sizes also keep the index below within b.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// Looks behind the last '/', so that a dot in a folder name is not taken for an extension:
// "v1.2/plan" gives "plan". The result points into path.
const char* namePartOf(const char* path) {
    const char* separator = std::strrchr(path, '/');
    return separator ? separator + 1 : path;
}

std::string loweredTargetName(const char* ext) {
    std::string e = ext ? ext : "";
    for (char& c : e) c = lowerAscii(c);
    return e;
}

bool exists(const std::string& path) {
    FileInfo info{};
    return queryFileInfo(path.c_str(), &info) != 0;
}

} // namespace

void lowerExtension(const char* ext, char* out) {
    const std::string e = loweredTargetName(ext);
    std::memcpy(out, e.c_str(), e.size() + 1);
}

void addDefaultExtension(char* path, const char* ext) {
    // Any dot in the name part counts, also a leading or a trailing one: "plan." stays as it is.
    if (std::strchr(namePartOf(path), '.')) return;
    const std::string lower = std::string(path) + '.' + loweredTargetName(ext);
    // A file the older platform named with the extension in capitals is
    // the one the bare name means: it is not doubled by a new name.
    std::string upper = std::string(path) + '.';
    for (const char* c = ext ? ext : ""; *c; ++c)
        upper += (*c >= 'a' && *c <= 'z') ? static_cast<char>(*c - 'a' + 'A') : *c;
    // For "plan" and "qgf", plan.QGF is taken only when it exists and plan.qgf does not; with both
    // or neither the result is plan.qgf.
    copyPathOut(path, !exists(lower) && exists(upper) ? upper : lower);
}

void setFormatExtension(char* path, const char* ext) {
    char typed[kMaxPath];
    getFileExtension(path, typed);
    if (equalInAnyCase(typed, ext ? ext : "")) return;
    // Goes through addDefaultExtension so that an existing file with the extension in capitals is
    // found here too.
    if (!typed[0]) {
        addDefaultExtension(path, ext);
        return;
    }
    setFileExtension(path, loweredTargetName(ext).c_str());
}

int16_t proposeTargetName(const char* documentPath, const char* ext, char* dir, char* name) {
    if (!documentPath || !*documentPath) {
        dir[0] = '\0';
        copyPathOut(name, "*." + loweredTargetName(ext));
        return 0;
    }
    splitPath(documentPath, dir, name);
    const std::string e = loweredTargetName(ext);
    // The 2 stands for the dot and the terminator. The old extension is not deducted, so the test
    // is on the strict side: with a three-letter ext a name of 1018 characters passes and one of
    // 1019 gives an empty name. The result is still 1, as the document has a path.
    if (std::strlen(name) + e.size() + 2 >= static_cast<size_t>(kMaxPath)) {
        name[0] = '\0';
        return 1;
    }
    setFileExtension(name, e.c_str());
    return 1;
}

int16_t findFileInAnyCase(const char* path, char* out) {
    if (!path || !*path) return 0;
    // The exact spelling wins before any folder is listed.
    if (exists(path)) {
        copyPathOut(out, path);
        return 1;
    }
    // Walk the components from the left; each one that does not exist as
    // written is looked up in its folder.
    std::string resolved = path[0] == '/' ? "/" : "";
    const std::string whole = path;
    size_t start = path[0] == '/' ? 1 : 0;
    // For "/data/Plans/a.qgf" the parts are "data", "Plans" and "a.qgf". The last has no '/'
    // behind it, so end becomes the size and start moves past it, which ends the loop. Empty parts
    // from doubled or trailing slashes are skipped.
    while (start <= whole.size()) {
        size_t end = whole.find('/', start);
        if (end == std::string::npos) end = whole.size();
        const std::string part = whole.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        // An empty resolved means a relative path: no '/' may be put in front, or the search would
        // move to the root. Its first part is looked up in ".".
        std::string next = resolved.empty() || resolved.back() == '/' ? resolved + part : resolved + '/' + part;
        if (!exists(next)) {
            std::vector<os::DirEntry> entries;
            if (!os::listDirectory(resolved.empty() ? "." : resolved.c_str(), entries)) return 0;
            const std::string* best = nullptr;
            // Keeping the smallest name makes the choice independent of the listing order: of
            // "plan.qgf" and "PLAN.qgf" the second is taken, since capitals sort first.
            for (const os::DirEntry& e : entries)
                if (!e.nameSubstituted && equalInAnyCase(e.name, part) && (!best || e.name < *best)) best = &e.name;
            if (!best) return 0;
            next = resolved.empty() || resolved.back() == '/' ? resolved + *best : resolved + '/' + *best;
        }
        resolved = next;
    }
    // Checked before the only write to out on this route, so a failed search leaves it unchanged
    // even when it is the same buffer as path.
    if (resolved.size() >= static_cast<size_t>(kMaxPath)) return 0;
    copyPathOut(out, resolved);
    return 1;
}
