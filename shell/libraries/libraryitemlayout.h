// How a graphics library window lays out and orders its items: preview size
// in the 150 x 160 cell, the shortened file name, the sort by date or name.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>

struct PreviewSize {
    int32_t width = 0, height = 0;
};

// A preview up to 148 x 136 keeps its size; a larger one is fitted into a
// 136 x 136 square keeping its aspect (rounded half away from zero).
PreviewSize fitLibraryPreview(int32_t width, int32_t height);

// The name as drawn in a cell 150 wide: a wider name loses characters from its
// end until it is at most 149 wide, then its last three become "...".
// `textWidth` measures a text in the label font.
std::string shortenLibraryLabel(const std::string& name, const std::function<int32_t(const std::string&)>& textWidth);

struct LibraryItemKey {
    std::string path;
    double date = 0;   // the file's write time
    int32_t index = 0; // where the item stood before sorting
};

// Sorts by date, oldest first (flag 0x0001), else by path byte-wise (0x0002),
// else keeps the listing order. Stable, O(n log n).
void sortLibraryItemKeys(std::span<LibraryItemKey> items, int16_t flags);

// A symbol preview fitted into a 146-pixel square keeping its aspect: the
// longer side becomes 146, the other is cut toward zero. Empty for an
// empty image.
PreviewSize fitSymbolPreview(int32_t width, int32_t height);
