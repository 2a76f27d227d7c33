// A colour as the program passes it around: red, green and blue (0 to 255)
// and the share of black used for CMYK output.
#pragma once
#include <cstdint>

struct ColourRecord {
    int16_t red;
    int16_t green;
    int16_t blue;
    int16_t black; // black share for CMYK output
};
static_assert(sizeof(ColourRecord) == 8);

constexpr bool operator==(const ColourRecord& a, const ColourRecord& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.black == b.black;
}
