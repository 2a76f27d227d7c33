// Desktop objects as freedesktop.org desktop entries.
#include "framework/files/desktopobjects.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/files/files.h"
#include "framework/files/paths.h"
#include "framework/files/userdatafile.h"
#include "platform/os/cp850.h"
#include "platform/os/file.h"

namespace {

// Global: object handles are unique in the process.
int32_t lastHandle = 0;

// The file-name part of an object id: "<" and ">" dropped, every character
// but letters, digits, '-', '_' and '.' replaced by '_'.
std::string entryName(const char* objectId) {
    std::string name;
    for (const char* c = objectId; *c; ++c) {
        if (*c == '<' || *c == '>') continue;
        bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '-' ||
                     *c == '_' || *c == '.';
        name += plain ? *c : '_';
    }
    // An id such as "<>" leaves no name, and a leading '.' would make a hidden file. Both give "",
    // which getDesktopEntryPath turns into a failure. A '/' has become '_' by now, so an id cannot
    // name another directory.
    if (name.empty() || name[0] == '.') return {};
    return "qavo-" + name;
}

// A string value: backslash, newline, tab and CR escaped. False for other
// control characters.
bool escapeValue(const char* text, std::string& out) {
    // A null text passes as an empty value, so a null title gives an empty Name line.
    out.clear();
    for (const char* c = text ? text : ""; *c; ++c) {
        switch (*c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                // The cast matters where char is signed: code page 850 letters above 127 would be
                // negative there and be refused as control characters.
                if (static_cast<unsigned char>(*c) < 32 || *c == 127) return false;
                out += *c;
        }
    }
    return true;
}

// One argument of an Exec line: quoted when it holds a reserved character,
// with '"', '`', '$' and '\' escaped inside the quotes, and '%' doubled so it
// is no field code.
std::string quoteArgument(const std::string& arg) {
    static const char reserved[] = " \t\n\"'\\><~|&;$*?#()`";
    // An empty argument needs its quotes, or it would vanish between the blanks of the Exec line.
    bool quote = arg.empty() || arg.find_first_of(reserved) != std::string::npos;
    std::string out;
    for (char c : arg) {
        if (c == '%')
            out += "%%";
        else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            (out += '\\') += c;
        else
            out += c;
    }
    return quote ? "\"" + out + "\"" : out;
}

// Splits at blanks outside quotes; the quotes themselves are dropped. `have` tells an empty
// argument "" from a mere run of blanks: -o "a b" "" gives three arguments, the last one empty.
std::vector<std::string> splitParameters(const char* parameters) {
    std::vector<std::string> args;
    std::string current;
    bool inQuotes = false, have = false;
    for (const char* c = parameters ? parameters : ""; *c; ++c) {
        if (*c == '"') {
            inQuotes = !inQuotes;
            have = true;
        } else if ((*c == ' ' || *c == '\t') && !inQuotes) {
            if (have) args.push_back(current);
            current.clear();
            have = false;
        } else {
            current += *c;
            have = true;
        }
    }
    // The last argument has no blank after it; one whose quote is never closed is also kept.
    if (have) args.push_back(current);
    return args;
}

struct Key {
    const char* name;
    std::string value; // already escaped
};

// Shared end of the create functions: finds the path, joins the lines in key order and writes the
// file. The handle counter moves only after a successful write, so a failure uses up no number and
// 0 never stands for an object.
int32_t writeEntry(const char* objectId, bool folder, const std::vector<Key>& keys) {
    char path[kMaxPath];
    if (!objectId || !getDesktopEntryPath(objectId, folder, path)) return 0;
    std::string text = "[Desktop Entry]\n";
    for (const Key& k : keys) text += std::string(k.name) + "=" + k.value + "\n";
    // Converted once, after joining: key names and escapes are ASCII and come through unchanged,
    // while titles and paths arrive in code page 850.
    text = os::cp850ToUtf8(text); // desktop entries are UTF-8
    if (!writeUserDataFile(path, text)) return 0;
    return ++lastHandle;
}

// Appends the key only when its text can be escaped; on false the list is as before and the caller
// gives up the whole entry.
bool addValue(std::vector<Key>& keys, const char* name, const char* text) {
    std::string v;
    if (!escapeValue(text, v)) return false;
    keys.push_back({name, v});
    return true;
}

// Type, Name, Exec and the object id of a program entry.
bool programKeys(std::vector<Key>& keys, const char* title, const char* programFile, const char* parameters,
                 const char* objectId) {
    if (!programFile || !*programFile) return false;
    std::string exec = quoteArgument(programFile);
    // The caller's quotes end here and quoteArgument sets new ones where Exec needs them: the
    // parameters "my file" 50% become "my file" 50%%.
    for (const std::string& a : splitParameters(parameters)) {
        exec += ' ';
        exec += quoteArgument(a);
    }
    keys.push_back({"Type", "Application"});
    if (!addValue(keys, "Name", title)) return false;
    // The Exec text is escaped twice, first as arguments and then as a string value. One backslash
    // in a program path becomes two inside the quotes and four in the file; leaving out either
    // step would change the command that is read back.
    if (!addValue(keys, "Exec", exec.c_str())) return false;
    return addValue(keys, "X-Qavo-ObjectId", objectId);
}

} // namespace

// The id must not be null, which the callers check first. out is written only on success.
int16_t getDesktopEntryPath(const char* objectId, int16_t folder, char* out) {
    std::string home = getUserDataHome();
    std::string name = entryName(objectId);
    if (home.empty() || name.empty()) return 0;
    std::string path =
        home + (folder ? "/desktop-directories/" + name + ".directory" : "/applications/" + name + ".desktop");
    // The length must stay below kMaxPath because strcpy adds the closing zero.
    if (path.size() >= static_cast<size_t>(kMaxPath)) return 0;
    std::strcpy(out, path.c_str());
    return 1;
}

int32_t createFolderObject(const char* title, const char*, const char* objectId) {
    std::vector<Key> keys{{"Type", "Directory"}};
    if (!addValue(keys, "Name", title) || !addValue(keys, "X-Qavo-ObjectId", objectId)) return 0;
    return writeEntry(objectId, true, keys);
}

int32_t createProgramObject(const char* title, const char* parameters, const char*, const char* objectId,
                            const char* programFile) {
    std::vector<Key> keys;
    if (!programKeys(keys, title, programFile, parameters, objectId)) return 0;
    return writeEntry(objectId, false, keys);
}

// Takes no parameters, so Exec holds the program file alone. An empty start directory writes no
// Path line, but an empty filter or type is still recorded as an empty value; only null leaves
// those out.
int32_t createAssociatedProgramObject(const char* title, const char* programFile, const char* startDir, const char*,
                                      const char* objectId, const char* filter, const char* type) {
    std::vector<Key> keys;
    if (!programKeys(keys, title, programFile, nullptr, objectId)) return 0;
    if (startDir && *startDir && !addValue(keys, "Path", startDir)) return 0;
    if (filter && !addValue(keys, "X-Qavo-AssociationFilter", filter)) return 0;
    if (type && !addValue(keys, "X-Qavo-AssociationType", type)) return 0;
    return writeEntry(objectId, false, keys);
}

int16_t destroyObject(const char* objectId) {
    if (!objectId || std::strcmp(objectId, kDesktopObjectId) == 0) return 0;
    int16_t removed = 0;
    // The id does not tell whether it names a program or a folder, so both places are tried, and
    // one removed file is enough for 1.
    for (int16_t folder = 0; folder < 2; ++folder) {
        char path[kMaxPath];
        if (getDesktopEntryPath(objectId, folder, path) && fileExists(path) && os::removeFile(path)) removed = 1;
    }
    return removed;
}
