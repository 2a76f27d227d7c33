// The rectangles that copies of a dropped object take: fitted to the
// object's aspect ratio, or stacked along a bar. Drawing units, y up; a
// rectangle's (x, y) is its lower left corner.
#pragma once
#include <cstdint>
#include <vector>

// Drop flags of a drop record.
namespace dropflag {
constexpr uint16_t keepAspect = 0x04;
constexpr uint16_t stack = 0x08;
constexpr uint16_t wholeCopiesOnly = 0x10;
constexpr uint16_t equalShares = 0x20;
} // namespace dropflag

struct DropRect {
    int32_t x, y, w, h;
};

// The object's aspect ratio inside r: narrower than high keeps the height,
// otherwise the width; centred on r. The object's sides are positive.
DropRect fitObjectAspect(DropRect r, int32_t objectWidth, int32_t objectHeight);
// The aspect ratio keeping r's height (keepWidth false) or its width.
DropRect fitObjectAlong(DropRect r, int32_t objectWidth, int32_t objectHeight, bool keepWidth);

struct BarTiling {
    DropRect bar;
    int32_t objectWidth, objectHeight; // positive
    int16_t spacingPercent;            // step between copies; 0 or less counts as 100
    uint16_t dropFlags;
    bool horizontal; // bars along x (axes exchanged)
};

// Stacks copies along the bar into `tiles` (emptied first) and returns k,
// the number of copies the bar is meant to hold. Throws std::bad_alloc
// when the list cannot grow.
int32_t tileBar(const BarTiling& tiling, std::vector<DropRect>* tiles);
