// Comparing a page that an outside renderer drew with the screen driver's
// picture of it: the tolerance of the golden-image tests of the drivers.
#pragma once
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gpi/bounds.h"
#include "platform/gpi/surface.h"

int channelDistance(gpi::Colour a, gpi::Colour b);
// 0 for white, 255 for black.
int darkness(gpi::Colour c);

// How a rendered page differs from the screen's picture. A pixel is off when
// it differs by more than 24 in a channel. In the strict areas every such
// pixel counts. Elsewhere outside the texts a pixel only counts when it also
// differs by that much from every pixel of the other picture within one
// pixel of it (either way round): slanted and curved edges, whose corners
// the screen rounds to its pixels and PostScript to tenths of a point, and
// images, which the screen resamples to its pixels and the interpreter
// samples itself, come out a pixel apart here and there by design; images
// are compared in their colours. In the texts, whose glyphs two rasterisers shape differently, the
// ink must agree within 10 percent. In every 8 x 8 tile the ink must agree
// within a sixth (a dotted line drawn solid has half as much again).
struct PageDifference {
    int off = 0;
    int tilesOff = 0;
    std::string firstTile; // where, and the two inks
    int64_t textInk = 0;
    int64_t textInkScreen = 0;
};

PageDifference comparePages(gpi::Surface* drawn, gpi::Surface* screen, const std::vector<gpi::Bounds>& textAreas,
                            const std::vector<gpi::Bounds>& strict = {});
// At most 0.1 % of `pixels` off, no tile off, the texts' ink within 10 %.
bool matchesScreen(const PageDifference& d, int pixels);
std::ostream& operator<<(std::ostream& os, const PageDifference& d);
// The device boxes (bottom-up) of the reference drawing's straight strokes
// and fills, which must match pixel for pixel: the seven dash styles, the
// wide dashed line and the hatch and gradient boxes.
std::vector<gpi::Bounds> referenceStrictAreas(int height);
// Ink bounds of a picture (pixels not white), as x0, y0, x1, y1 from the top left.
std::array<int, 4> inkBounds(gpi::Surface* s);
