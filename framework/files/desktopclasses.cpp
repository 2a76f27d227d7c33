// Desktop classes as shared-mime-info packages and mimeapps.list lines.
#include "framework/files/desktopclasses.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/files/userdatafile.h"
#include "platform/os/cp850.h"
#include "platform/os/file.h"
#include "platform/os/process.h"

namespace {

// Makes document classes known to a freedesktop desktop and takes default-application entries away
// again. A class name is looked up in the table below; registering writes an XML package into the
// user's MIME directory and deregistering deletes it, each followed by an update of the MIME
// database. Removing an association goes from a pattern to a type, through the table or the built
// database, and then edits mimeapps.list. An empty path means that no user directory is known and
// makes these operations give 0.
constexpr DesktopClassType kClasses[] = {
    {"QavoGData", "application/x-qavo-graph", "Qavo graph", "*.qgf", 0x21157007u, 0},
    {"QavoTData", "application/x-qavo-table", "Qavo table", "*.qtf", 0x74513674u, 0x74513673u},
};

std::string packagePath(const DesktopClassType& c) {
    std::string dir = getUserMimeDir();
    return dir.empty() ? dir : dir + "/packages/qavo-" + c.className + ".xml";
}

bool readWhole(const std::string& path, std::string& out) {
    out.clear();
    std::FILE* f = os::openFile(path.c_str(), "rb");
    if (!f) return false;
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    // fread gives 0 both at the end and on an error; ferror tells them apart.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::string hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

std::string packageText(const DesktopClassType& c) {
    std::string magic = "      <match type=\"big32\" value=\"" + hex32(c.magic) + "\" offset=\"0\"/>\n";
    // An olderMagic of 0 means there is none. Sibling matches are alternatives, so a file with
    // either magic is recognised.
    if (c.olderMagic) magic += "      <match type=\"big32\" value=\"" + hex32(c.olderMagic) + "\" offset=\"0\"/>\n";
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"") +
           c.mimeType + "\">\n    <comment>" + c.comment + "</comment>\n    <glob pattern=\"" + c.glob +
           "\"/>\n    <magic priority=\"60\">\n" + magic + "    </magic>\n  </mime-type>\n</mime-info>\n";
}

void updateMimeDatabase() {
    const std::string dir = getUserMimeDir();
    // The update is optional: without the tool or the packages directory it is skipped, and the
    // caller is not told.
    if (dir.empty() || !os::findProgram("update-mime-database")) return;
    os::PathInfo info;
    if (!os::statPath((dir + "/packages").c_str(), info)) return;
    // The external program gets the path in UTF-8, while the os call above takes it unconverted.
    os::runProgram({"update-mime-database", os::cp850ToUtf8(dir)});
}

std::string lowered(const char* text) {
    std::string out(text ? text : "");
    // tolower is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The type the user's database gives to a pattern (globs2 lines
// "weight:type:pattern[:flags]").
std::string typeOfDatabaseGlob(const std::string& pattern) {
    std::string text;
    const std::string dir = getUserMimeDir();
    if (dir.empty() || !readWhole(dir + "/globs2", text)) return {};
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        // In "50:text/x-demo:*.abc:cs" a is 2, b is 14 and c is 20; without flags c is npos and
        // the pattern runs to the end of the line.
        const size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) continue;
        size_t c = line.find(':', b + 1);
        // Only the database side is lowered here, so pattern must come in lower case; the first
        // matching line wins.
        if (lowered(line.substr(b + 1, c == std::string::npos ? c : c - b - 1).c_str()) == pattern)
            return line.substr(a + 1, b - a - 1);
    }
    return {};
}

} // namespace

std::string getUserMimeDir() {
    std::string dir = getUserDataHome();
    return dir.empty() ? dir : dir + "/mime";
}

std::string getMimeAppsListPath() {
    std::string dir = getUserHomeDir("XDG_CONFIG_HOME", "/.config");
    return dir.empty() ? dir : dir + "/mimeapps.list";
}

const DesktopClassType* findDesktopClass(const char* className) {
    for (const DesktopClassType& c : kClasses)
        if (className && std::strcmp(c.className, className) == 0) return &c;
    return nullptr;
}

int16_t registerDesktopClass(const char* className, const char*) {
    const DesktopClassType* c = findDesktopClass(className);
    if (!c) return 0;
    const std::string path = packagePath(*c);
    if (path.empty() || !writeUserDataFile(path, packageText(*c))) return 0;
    // The result rests on the package file alone; 1 is returned whatever the update did.
    updateMimeDatabase();
    return 1;
}

int16_t deregisterDesktopClass(const char* className) {
    const DesktopClassType* c = findDesktopClass(className);
    if (!c) return 0;
    const std::string path = packagePath(*c);
    os::PathInfo info;
    // A class whose package is not there gives 0, and the database is left alone.
    if (path.empty() || !os::statPath(path.c_str(), info) || !os::removeFile(path.c_str())) return 0;
    updateMimeDatabase();
    return 1;
}

int16_t removeAssocType(const char* mimeType) {
    if (!mimeType || !*mimeType) return 0;
    const std::string path = getMimeAppsListPath();
    std::string text;
    if (path.empty() || !readWhole(path, text)) return 0;
    // Only the lines of the [Default Applications] group whose key is the
    // type go; every other byte is copied as it stands.
    const std::string key = mimeType;
    std::string out;
    bool inDefaults = false, removed = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // Keeps the newline in the line, so that copied lines stay byte for byte the same, even a
        // last one without a newline.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        start = end;
        size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '[') {
            // 22 is the length of the group name with its brackets. A header of another group
            // switches inDefaults off.
            inDefaults = line.compare(first, 22, "[Default Applications]") == 0;
        } else if (inDefaults && first != std::string::npos) {
            const size_t equals = line.find('=');
            // A line without '=' gets an empty name, which cannot equal the key, as an empty type
            // was turned away above.
            std::string name = equals == std::string::npos ? "" : line.substr(first, equals - first);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
            if (name == key) {
                removed = true;
                continue;
            }
        }
        out += line;
    }
    if (!removed) return 0;
    return writeUserDataFile(path, out) ? 1 : 0;
}

int16_t removeAssocFilter(const char* filter) {
    const std::string pattern = lowered(filter);
    if (pattern.empty()) return 0;
    // The table is asked first, so its patterns work even before the database has been built.
    for (const DesktopClassType& c : kClasses)
        if (pattern == c.glob) return removeAssocType(c.mimeType);
    const std::string type = typeOfDatabaseGlob(pattern);
    return type.empty() ? 0 : removeAssocType(type.c_str());
}

int16_t releaseModule(const char*) { return 1; }
