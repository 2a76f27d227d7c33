/*
 * Translates a library's descriptor between its bytes and a SymbolLibrary, touching no file
 * itself. Both directions share one order of fields: a four-byte tag, the name, the folder, then
 * four little-endian 32-bit numbers for the window rectangle. Decoding accepts two layouts that
 * differ in the size of the folder field; encoding writes the larger one. A relative folder is
 * kept both as stored and joined to the program directory, so that writing the library again gives
 * back the stored form.
 */
#include "shell/libraries/symbollibraryfile.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/os/byteorder.h"

namespace {

constexpr size_t kTagSize = 4;
constexpr size_t kNameSize = 80;
constexpr size_t kFolderSize = 1024;
constexpr size_t kOldFolderSize = 256;

// The text of a zero-terminated field; nothing when the field holds no zero.
std::optional<std::string> readField(const uint8_t* p, size_t size) {
    const auto* end = std::find(p, p + size, uint8_t{0});
    if (end == p + size) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));
}

void putField(std::vector<uint8_t>& out, const std::string& text, size_t size) {
    // The text gets at most size - 1 bytes, so at least one zero follows it: an 80-byte name is
    // stored as 79 bytes and one zero.
    const size_t n = std::min(text.size(), size - 1);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    out.insert(out.end(), size - n, uint8_t{0});
}

// "C:\A\B" -> "/A/B"; "A\B" -> "A/B"; a colon after anything but a letter
// is part of a name ("/:x" stays).
std::string convertFolder(std::string folder) {
    std::replace(folder.begin(), folder.end(), '\\', '/');
    const auto letter = static_cast<unsigned char>(folder.empty() ? 0 : folder[0]);
    // The test against 0x80 keeps out letters beyond ASCII that a locale may accept. "C:A" has no
    // separator after the drive and still becomes "/A"; "C:" alone becomes "/".
    if (folder.size() >= 2 && folder[1] == ':' && std::isalpha(letter) && letter < 0x80) {
        folder.erase(0, 2);
        if (folder.empty() || folder[0] != '/') folder.insert(folder.begin(), '/');
    }
    return folder;
}

} // namespace

std::optional<SymbolLibrary> decodeSymbolLibrary(std::span<const uint8_t> bytes, const std::string& programDir) {
    if (bytes.size() < kTagSize) return std::nullopt;
    const bool old = std::memcmp(bytes.data(), "QSL1", kTagSize) == 0;
    if (!old && std::memcmp(bytes.data(), "QSL2", kTagSize) != 0) return std::nullopt;
    const size_t folderSize = old ? kOldFolderSize : kFolderSize;
    // 4 + 80 + 256 + 16 = 356 bytes for QSL1 and 4 + 80 + 1024 + 16 = 1124 for QSL2. Bytes after
    // that are ignored.
    const size_t size = kTagSize + kNameSize + folderSize + 16;
    if (bytes.size() < size) return std::nullopt;
    const uint8_t* p = bytes.data() + kTagSize;
    SymbolLibrary library;
    // A name that fills its field is cut to what a field stores; a folder
    // that fills its field is damage, as no cut of it names the folder.
    const std::optional<std::string> name = readField(p, kNameSize);
    library.name = name ? *name : std::string(reinterpret_cast<const char*>(p), kNameSize - 1);
    p += kNameSize;
    const std::optional<std::string> storedFolder = readField(p, folderSize);
    if (!storedFolder) return std::nullopt;
    std::string folder = convertFolder(*storedFolder);
    p += folderSize;
    library.x = static_cast<int32_t>(os::loadLe32(p));
    library.y = static_cast<int32_t>(os::loadLe32(p + 4));
    library.width = static_cast<int32_t>(os::loadLe32(p + 8));
    library.height = static_cast<int32_t>(os::loadLe32(p + 12));
    if (!folder.empty() && folder[0] == '/') {
        library.folder = folder;
    } else {
        library.relative = true;
        library.storedFolder = folder;
        library.folder = programDir;
        if (!library.folder.empty() && library.folder.back() != '/') library.folder += '/';
        library.folder += folder;
    }
    return library;
}

std::vector<uint8_t> encodeSymbolLibrary(const SymbolLibrary& library) {
    std::vector<uint8_t> out(reinterpret_cast<const uint8_t*>("QSL2"),
                             reinterpret_cast<const uint8_t*>("QSL2") + kTagSize);
    putField(out, library.name, kNameSize);
    std::string folder = library.folder;
    if (library.relative && !library.storedFolder.empty()) {
        folder = library.storedFolder;
    } else if (library.relative) {
        // With no stored form, "/prog/SYMBOL3" is written as "SYMBOL3", which decoding joins to
        // the program directory again.
        const size_t slash = folder.find_last_of('/');
        if (slash != std::string::npos) folder.erase(0, slash + 1);
    }
    putField(out, folder, kFolderSize);
    for (int32_t v : {library.x, library.y, library.width, library.height}) os::putLe32(out, static_cast<uint32_t>(v));
    return out;
}
