// The program's colour value.
#pragma once
#include <cstdint>

// Red, green and blue, normally 0 to 255, and a black share used for CMYK output.
struct ColourRecord {
    int16_t red, green, blue, black;
};
