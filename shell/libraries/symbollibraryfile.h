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
    std::string storedFolder;                    // a relative library's folder as the descriptor stores it
};

// Decodes a descriptor's bytes. Folders of descriptors written on other
// systems are converted: '\' becomes '/', a drive letter ("C:") is dropped
// and its path made absolute. A folder not starting with '/' is a name below
// `programDir` (kept whole in storedFolder). A name that fills its field is
// cut to 79 bytes. Empty when the file is shorter than its layout, its tag is
// neither "QSL1" nor "QSL2", or its folder fills the field without an end.
std::optional<SymbolLibrary> decodeSymbolLibrary(std::span<const uint8_t> bytes, const std::string& programDir);

// Encodes `library` in the current layout. A relative library stores its
// storedFolder (its folder's last component when that is empty); names and folders too long for their fields
// are cut at a byte boundary that leaves room for the terminating zero.
std::vector<uint8_t> encodeSymbolLibrary(const SymbolLibrary& library);
