// Bitmaps as PNG data, the form in which images travel between programs.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/gpi/bitmap.h"

namespace gpi {

// The bitmap as PNG bytes (RGB, top row first); empty when it has no pixels
// or cairo fails.
std::vector<uint8_t> encodeBitmapPng(const Bitmap& bitmap);
// A 24-bit bitmap of PNG bytes (alpha composed over white); nothing for data
// that is no PNG or an image larger than `maxPixels`.
std::optional<Bitmap> decodeBitmapPng(std::span<const uint8_t> png, int64_t maxPixels = int64_t{1} << 26);

} // namespace gpi
