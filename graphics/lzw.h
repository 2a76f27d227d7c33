// LZW compression in the TIFF form: 9- to 12-bit codes packed most
// significant bit first, clear code 256, end code 257, the code width
// growing as readers of TIFF expect it (one code early in the reader's
// count), and a fresh table after 4096 entries.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

// Appends one strip to `out`: a clear code, the codes of `in`, the end code
// and the last bits padded to a byte. May throw std::bad_alloc.
void compressLzwStrip(std::span<const uint8_t> in, std::vector<uint8_t>& out);
