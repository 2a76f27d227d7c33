// The descriptor file of a symbol library: its name, the folder of its
// symbol files and the last rectangle of its window.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct SymbolLibrary {
    std::string descriptorPath;
    std::string name;                            // at most 79 bytes are stored
    std::string folder;                          // full path of the folder of symbol files
    int32_t x = 0, y = 0, width = 0, height = 0; // width or height 0: never placed
    bool relative = false;                       // the descriptor stores the folder below the program directory
};

// Decodes a descriptor's bytes. Folders of descriptors written on other
// systems are converted: '\' becomes '/', a drive letter ("C:") is dropped
// and its path made absolute. A folder not starting with '/' is a name below
// `programDir`. Empty when the file is shorter than its layout.
std::optional<SymbolLibrary> decodeSymbolLibrary(std::span<const uint8_t> bytes, const std::string& programDir);

// Encodes `library` in the current layout. A relative library stores only
// its folder's last component; names and folders too long for their fields
// are cut at a byte boundary that leaves room for the terminating zero.
std::vector<uint8_t> encodeSymbolLibrary(const SymbolLibrary& library);
