// The index file of a graphics library: a 22-byte record beside the library
// folder that keeps the window's rectangle and the sorting and selection flags.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum GraphicsLibraryFlags : int16_t {
    librarySortedByDate = 0x0001,
    librarySortedByName = 0x0002,
    libraryAllSelected = 0x0004,
};

struct GraphicsLibrary {
    std::string indexPath;
    std::string name;   // the index file's name without its extension
    std::string folder; // the directory holding the index file
    int32_t x = 0, y = 0, width = -100, height = -100;
    int16_t flags = librarySortedByName;
};

inline constexpr size_t graphicsLibraryIndexSize = 22;

// The index bytes of `library` (tag "QGE0", rectangle, flags; little-endian).
std::vector<uint8_t> encodeGraphicsLibraryIndex(const GraphicsLibrary& library);
// Reads the rectangle and flags into `library`; false on a wrong tag or a
// short body (the record is then left as it was).
bool decodeGraphicsLibraryIndex(std::span<const uint8_t> bytes, GraphicsLibrary& library);

// The record for an index path: name is the file name cut at its last '.',
// folder its directory. None when the file name has no '.'.
std::optional<GraphicsLibrary> libraryForIndexPath(const std::string& indexPath);
// The record of a new library of `folder` (no trailing '/'): index path is
// folder/<last component>.QGE, default rectangle, sorted by name. None when the
// folder has no '/' or ends in one.
std::optional<GraphicsLibrary> newLibraryForFolder(const std::string& folder);

// Index paths compare exactly except for the extension, which compares
// without case ("a/b.QGE" names the same library as "a/b.qge").
bool sameLibraryIndexPath(const std::string& a, const std::string& b);
// True when the file name ends in ".QGF" in any case.
bool isGraphFileName(const std::string& path);
// True when a graph file saved to `savedPath` lies directly in `folder`
// (byte-wise; sub- and parent folders do not count).
bool isSavedIntoLibraryFolder(const std::string& savedPath, const std::string& folder);
