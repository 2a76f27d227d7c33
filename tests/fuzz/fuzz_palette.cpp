// Palette files on any bytes. A file read is written and read back to the
// same colours; a file refused leaves the palette as it was.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "framework/files/palette.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool samePalette(const ColourRecord* a, const ColourRecord* b) {
    return std::memcmp(a, b, sizeof(ColourRecord) * kPaletteSize) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceAlerts();
    initDefaultPalette();
    colourPalette[7] = {1, 2, 3, 4}; // not a default: a refused file must keep it
    ColourRecord before[kPaletteSize];
    std::copy(std::begin(colourPalette), std::end(colourPalette), before);
    const char* path = fuzz::writeScratchFile("fuzz.PAL", data, size);
    if (!readPaletteFile(path)) {
        fuzz::check(samePalette(colourPalette, before), "a refused palette file changed the palette");
        return 0;
    }
    ColourRecord read[kPaletteSize];
    std::copy(std::begin(colourPalette), std::end(colourPalette), read);
    fuzz::check(writePaletteFile(path) == 1, "a palette read cannot be written");
    initDefaultPalette();
    fuzz::check(readPaletteFile(path) == 1, "a palette written does not read back");
    fuzz::check(samePalette(colourPalette, read), "a palette written reads back other colours");
    return 0;
}
