// Reading, writing, creating and deleting symbol libraries.
#include "shell/libraries/symbollibraries.h"

#include <algorithm>
#include <cstdio>

#include "framework/base/alert.h"
#include "framework/files/places.h"
#include "framework/files/programdir.h"
#include "framework/files/streamfile.h"
#include "platform/os/file.h"
#include "resources/stringids.h"
#include "shell/safewrite.h"

namespace {

// Upper bound of what readDescriptor reads from a file, 1124 bytes; anything behind that is
// ignored.
constexpr size_t kMaxDescriptorSize = 4 + 80 + 1024 + 16;
// Folder numbers run from 0 to 98. Creating and recognising folders share this limit, so a change
// affects which existing folders deleteSymbolLibrary may empty.
constexpr int kMaxSymbolFolders = 99;

std::string joinSymbolLibrariesPath(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// Only a path the system says is absent counts: a folder on a server that
// cannot be reached or a folder the user may not read is not missing.
bool isKnownMissing(const std::string& path) { return os::isPathMissing(path.c_str()); }

// Gives bare names, not paths, sorted so that the result does not depend on the order the
// directory lists them. A directory that cannot be listed gives the same empty result as one
// without matches.
std::vector<std::string> listMatching(const std::string& dir, const char* pattern, bool regular) {
    std::vector<os::DirEntry> entries;
    std::vector<std::string> names;
    if (!os::listDirectory(dir.c_str(), entries)) return names;
    for (const os::DirEntry& entry : entries)
        if ((!regular || entry.isRegular) && !entry.nameSubstituted && os::matchName(pattern, entry.name.c_str()))
            names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

// A folder createSymbolLibrary makes: "SYMBOLn" (n below 99) with its
// descriptor "SYMBOLn.QSL" beside it.
bool isProgramMadeFolder(const SymbolLibrary& library) {
    const std::string& folder = library.folder;
    const size_t slash = folder.rfind('/');
    const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    const std::string digits = name.size() > 6 ? name.substr(6) : std::string();
    // The order of the tests matters: std::stoi runs last, on one or two verified digits, so it
    // cannot throw. SYMBOL7 and SYMBOL98 pass; SYMBOL07, SYMBOL99 and SYMBOL123 do not.
    const bool numbered = name.compare(0, 6, "SYMBOL") == 0 && !digits.empty() && digits.size() <= 2 &&
                          std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                          (digits.size() == 1 || digits[0] != '0') && std::stoi(digits) < kMaxSymbolFolders;
    return numbered && library.descriptorPath == folder + ".QSL";
}

// 1 read, 0 reported and reading ends.
int16_t readDescriptor(const std::string& path, const std::string& dir, std::vector<SymbolLibrary>& out) {
    std::FILE* file = os::openFile(path.c_str(), "rb");
    if (!file) {
        showMessage(ids::graph::fileCannotOpen, 1, path.c_str());
        return 0;
    }
    std::vector<uint8_t> bytes(kMaxDescriptorSize);
    // Shrinks the buffer to what was really read, so the decoder sees a short file as short
    // instead of padded with zeros.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    auto library = decodeSymbolLibrary(bytes, dir);
    if (!library) {
        showMessage(ids::grapheditor::symbolLibraryDamaged, 1, path.c_str());
        return 0;
    }
    library->descriptorPath = path;
    out.push_back(std::move(*library));
    return 1;
}

} // namespace

// The one list of the process, built at the first call. Callers get a reference to it, so adding
// or erasing a library can invalidate pointers and references to its elements.
std::vector<SymbolLibrary>& symbolLibraries() {
    static std::vector<SymbolLibrary> libraries;
    return libraries;
}

// Earlier directories take precedence: a descriptor name met again in a later one is skipped
// unread. A descriptor that fails to read ends everything at once, leaving the libraries read so
// far in `out` and skipping the removal of those whose folder is gone.
int16_t readSymbolLibrariesFrom(const std::vector<std::string>& dirs, std::vector<SymbolLibrary>& out) {
    std::vector<std::string> seen;
    for (const std::string& dir : dirs) {
        if (dir.empty()) continue;
        for (const std::string& name : listMatching(dir, "*.QSL", true)) {
            if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
            seen.push_back(name);
            if (!readDescriptor(joinSymbolLibrariesPath(dir, name), dir, out)) return 0;
        }
    }
    // Looks at all of `out`, including entries from before the call. A library whose folder is
    // missing leaves the list even when its descriptor cannot be deleted.
    std::erase_if(out, [](const SymbolLibrary& library) {
        if (!isKnownMissing(library.folder)) return false;
        if (!os::removeFile(library.descriptorPath.c_str()))
            showMessage(ids::grapheditor::fileCannotDelete, 1, library.descriptorPath.c_str());
        return true;
    });
    return 1;
}

// The settings directory comes first, so its descriptors win over those of the same name in the
// program directory. Libraries are appended, which is why startLibraries clears the list
// beforehand.
int16_t readSymbolLibraries() {
    char settings[kMaxPath] = "";
    char program[kMaxPath] = "";
    getSettingsDir(settings);
    getProgramDir(program);
    return readSymbolLibrariesFrom({settings, program}, symbolLibraries());
}

int16_t writeSymbolLibrary(const SymbolLibrary& library) {
    // The write callback captures nothing and so reaches the encoded bytes through this static
    // pointer. It is valid just for the duration of the writeFileSafely call, so two writes must
    // not overlap.
    static const std::vector<uint8_t>* pending = nullptr;
    const std::vector<uint8_t> bytes = encodeSymbolLibrary(library);
    pending = &bytes;
    const int16_t written = writeFileSafely(
        library.descriptorPath.c_str(),
        [](StreamFile* stream) -> int16_t {
            return writeBytes(stream, pending->data(), static_cast<int32_t>(pending->size()));
        },
        ids::graph::fileCannotOpen);
    pending = nullptr;
    return written;
}

// Takes the lowest number whose folder and descriptor names are both free in `dir` and in every
// directory of `taken`. With SYMBOL0 in `dir` and SYMBOL1.QSL in a `taken` directory, the new
// library becomes SYMBOL2. `out` grows only after the descriptor is written.
int16_t createSymbolLibrary(const std::string& name, const std::string& dir, const std::vector<std::string>& taken,
                            std::vector<SymbolLibrary>& out) {
    std::string folderName;
    for (int n = 0; n < kMaxSymbolFolders && folderName.empty(); ++n) {
        std::string candidate = "SYMBOL" + std::to_string(n);
        // A path that cannot be checked counts as in use, so an unreachable directory makes every
        // number fail rather than risk a clash.
        bool free = isKnownMissing(joinSymbolLibrariesPath(dir, candidate)) &&
                    isKnownMissing(joinSymbolLibrariesPath(dir, candidate + ".QSL"));
        // The other directories count too because readSymbolLibrariesFrom reads just the first of
        // two descriptors with the same name; a duplicate would hide one library.
        for (const std::string& other : taken)
            free = free && isKnownMissing(joinSymbolLibrariesPath(other, candidate)) &&
                   isKnownMissing(joinSymbolLibrariesPath(other, candidate + ".QSL"));
        if (free) folderName = candidate;
    }
    // Every name in use: nothing is overwritten, the folder counts as not made.
    if (folderName.empty() || !os::makeDirectory(joinSymbolLibrariesPath(dir, folderName).c_str())) {
        showMessage(ids::grapheditor::symbolFolderCannotCreate, 1);
        return 0;
    }
    SymbolLibrary library;
    library.name = name.substr(0, 79);
    library.folder = joinSymbolLibrariesPath(dir, folderName);
    library.descriptorPath = library.folder + ".QSL";
    library.relative = true;
    library.storedFolder = folderName;
    if (!writeSymbolLibrary(library)) {
        // The folder was made a moment ago and is still empty. Left behind, it would keep its
        // number in use for later calls.
        os::removeDirectory(library.folder.c_str());
        return 0;
    }
    out.push_back(std::move(library));
    return 1;
}

// An index past the end does nothing. Failed deletions are reported but do not stop the rest, and
// the library leaves the list in any case.
void deleteSymbolLibrary(std::vector<SymbolLibrary>& libraries, size_t index) {
    if (index >= libraries.size()) return;
    const SymbolLibrary& library = libraries[index];
    // The graph files and the folder go only when the program made the
    // folder; a folder of the user's loses nothing but its descriptor.
    if (isProgramMadeFolder(library)) {
        // Regular files matching *.QGF are the only ones deleted here; whatever else lies in the
        // folder is not touched.
        for (const std::string& name : listMatching(library.folder, "*.QGF", true)) {
            const std::string path = joinSymbolLibrariesPath(library.folder, name);
            if (!os::removeFile(path.c_str())) showMessage(ids::grapheditor::fileCannotDelete, 1, path.c_str());
        }
        if (!os::removeDirectory(library.folder.c_str()))
            showMessage(ids::grapheditor::folderCannotRemove, 1, library.folder.c_str());
    }
    if (!os::removeFile(library.descriptorPath.c_str()))
        showMessage(ids::grapheditor::fileCannotDelete, 1, library.descriptorPath.c_str());
    // Has to stay last: `library` refers to this element, and its paths are used up to the line
    // before.
    libraries.erase(libraries.begin() + static_cast<std::ptrdiff_t>(index));
}
