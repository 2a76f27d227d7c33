/*
 * Converts graphics library records to and from their fixed 22-byte index form and derives a
 * library's name, folder and index path from one another. It works on bytes and path strings alone
 * and touches no file. Paths are split at '/', and an extension counts only when its dot lies in
 * the file name part; the helpers for this are shared by the record makers and the comparisons.
 */
#include "shell/libraries/graphicslibraryindex.h"

#include <algorithm>
#include <cstring>

#include "platform/os/byteorder.h"

namespace {
constexpr char indexTag[4] = {'Q', 'G', 'E', '0'};

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Changes the letters a to z only and does not depend on the locale.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char l, char r) { return upper(l) == upper(r); });
}

// Position of the extension's '.' in the file name part, or npos.
size_t extensionDot(const std::string& path) {
    // For "a.b/c" the last dot is at 1 and the slash at 3, so the dot belongs to a folder and the
    // file has no extension.
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
    return dot;
}
} // namespace

std::vector<uint8_t> encodeGraphicsLibraryIndex(const GraphicsLibrary& library) {
    // Tag at offset 0, x at 4, y at 8, width at 12, height at 16 and flags at 20.
    // decodeGraphicsLibraryIndex reads the same offsets, so both must change together.
    std::vector<uint8_t> out(indexTag, indexTag + 4);
    os::putLe32(out, static_cast<uint32_t>(library.x));
    os::putLe32(out, static_cast<uint32_t>(library.y));
    // Negative values survive the unsigned cast: the default -100 is stored as 0xFFFFFF9C and read
    // back as -100.
    os::putLe32(out, static_cast<uint32_t>(library.width));
    os::putLe32(out, static_cast<uint32_t>(library.height));
    os::putLe16(out, static_cast<uint16_t>(library.flags));
    return out;
}

bool decodeGraphicsLibraryIndex(std::span<const uint8_t> bytes, GraphicsLibrary& library) {
    // Size and tag are checked before the first assignment, so a rejected body changes nothing in
    // the record.
    if (bytes.size() < graphicsLibraryIndexSize || std::memcmp(bytes.data(), indexTag, 4) != 0) return false;
    const uint8_t* p = bytes.data();
    library.x = static_cast<int32_t>(os::loadLe32(p + 4));
    library.y = static_cast<int32_t>(os::loadLe32(p + 8));
    library.width = static_cast<int32_t>(os::loadLe32(p + 12));
    library.height = static_cast<int32_t>(os::loadLe32(p + 16));
    library.flags = static_cast<int16_t>(os::loadLe16(p + 20));
    return true;
}

std::optional<GraphicsLibrary> libraryForIndexPath(const std::string& indexPath) {
    size_t dot = extensionDot(indexPath);
    if (dot == std::string::npos) return std::nullopt;
    GraphicsLibrary library;
    library.indexPath = indexPath;
    library.folder = directoryOf(indexPath);
    std::string file = fileNameOf(indexPath);
    // The earlier check ensures a dot in the file name, so "a.b.QGE" gives the name "a.b".
    library.name = file.substr(0, file.rfind('.'));
    return library;
}

std::optional<GraphicsLibrary> newLibraryForFolder(const std::string& folder) {
    size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash + 1 == folder.size()) return std::nullopt;
    GraphicsLibrary library;
    library.folder = folder;
    library.name = folder.substr(slash + 1);
    // Folder "/docs/charts" gives the name "charts" and the index path "/docs/charts/charts.QGE".
    library.indexPath = folder + "/" + library.name + ".QGE";
    return library;
}

bool sameLibraryIndexPath(const std::string& a, const std::string& b) {
    size_t da = extensionDot(a), db = extensionDot(b);
    // Without an extension on both sides there is no part to compare loosely, so the whole paths
    // must match.
    if (da == std::string::npos || db == std::string::npos) return a == b;
    return da == db && a.compare(0, da, b, 0, db) == 0 &&
           equalIgnoringCase(std::string_view(a).substr(da), std::string_view(b).substr(db));
}

bool isGraphFileName(const std::string& path) {
    size_t dot = extensionDot(path);
    return dot != std::string::npos && equalIgnoringCase(std::string_view(path).substr(dot), ".QGF");
}

bool isSavedIntoLibraryFolder(const std::string& savedPath, const std::string& folder) {
    return directoryOf(savedPath) == folder;
}
