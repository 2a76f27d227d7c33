// Comparing a rendered page with the screen's picture.
#include "tests/graphics/drivers/page_compare.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// Measures how far two pictures of one page differ, in two passes over the screen picture's size.
// The first pass compares pixels: those in text areas go into two ink totals, the others may count
// as off and leave their darkness in two ink maps. The second pass sums these maps over tiles,
// which catches extra or lacking ink that the one-pixel leeway of the first lets through.
// matchesScreen then turns the resulting PageDifference into a verdict, and the stream operator
// prints it.
int channelDistance(gpi::Colour a, gpi::Colour b) {
    return std::max({std::abs(gpi::redOf(a) - gpi::redOf(b)), std::abs(gpi::greenOf(a) - gpi::greenOf(b)),
                     std::abs(gpi::blueOf(a) - gpi::blueOf(b))});
}

// The plain mean of the channels, so pure red gives 255 - 85 = 170.
int darkness(gpi::Colour c) { return 255 - (gpi::redOf(c) + gpi::greenOf(c) + gpi::blueOf(c)) / 3; }

namespace {

constexpr int kTolerance = 24;

// False for an empty list, so without text areas the whole page is compared pixel by pixel.
bool inside(const std::vector<gpi::Bounds>& areas, int x, int y) {
    return std::any_of(areas.begin(), areas.end(), [&](const gpi::Bounds& t) { return gpi::containsPoint(t, {x, y}); });
}

} // namespace

// Width and height come from `screen` alone, so `drawn` has to be of the same size.
PageDifference comparePages(gpi::Surface* drawn, gpi::Surface* screen, const std::vector<gpi::Bounds>& textAreas,
                            const std::vector<gpi::Bounds>& strict) {
    const int w = gpi::surfaceWidth(screen), h = gpi::surfaceHeight(screen);
    auto colour = [](gpi::Surface* s, int x, int y) { return gpi::surfacePixel(s, {x, y}); };
    auto matchesNear = [&](gpi::Surface* s, int x, int y, gpi::Colour c) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                // Neighbours beyond the picture's edge are skipped, not taken as a match.
                if (nx >= 0 && ny >= 0 && nx < w && ny < h && channelDistance(colour(s, nx, ny), c) <= kTolerance)
                    return true;
            }
        return false;
    };
    PageDifference d;
    std::vector<int> inkA(static_cast<size_t>(w * h)), inkB(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const gpi::Colour a = colour(drawn, x, y), b = colour(screen, x, y);
            const bool text = inside(textAreas, x, y);
            // Text leaves no ink in the maps, so glyphs shaped differently cannot put a tile off.
            inkA[static_cast<size_t>(y * w + x)] = text ? 0 : darkness(a);
            inkB[static_cast<size_t>(y * w + x)] = text ? 0 : darkness(b);
            if (text) {
                d.textInk += darkness(a);
                d.textInkScreen += darkness(b);
                // Text is tested before `strict`: a pixel in both areas never counts as off.
                continue;
            }
            if (channelDistance(a, b) > kTolerance &&
                (inside(strict, x, y) || !matchesNear(screen, x, y, a) || !matchesNear(drawn, x, y, b)))
                ++d.off;
        }
    constexpr int kTile = 8;
    // Ink of a tile, grown by `margin` pixels on every side.
    auto tileInk = [&](const std::vector<int>& ink, int tx, int ty, int margin) {
        int64_t sum = 0;
        // Clamped to the picture, so tiles at the edges sum fewer pixels.
        for (int y = std::max(0, ty - margin); y < std::min(h, ty + kTile + margin); ++y)
            for (int x = std::max(0, tx - margin); x < std::min(w, tx + kTile + margin); ++x)
                sum += ink[static_cast<size_t>(y * w + x)];
        return sum;
    };
    // A tile is off when one picture has a sixth more ink in it than the
    // other has in the tile grown by two pixels (strokes and ends a pixel or
    // two apart stay in).
    for (int ty = 0; ty < h; ty += kTile)
        for (int tx = 0; tx < w; tx += kTile) {
            const int64_t a = tileInk(inkA, tx, ty, 0), b = tileInk(inkB, tx, ty, 0);
            const int64_t aWide = tileInk(inkA, tx, ty, 2), bWide = tileInk(inkB, tx, ty, 2);
            // The allowance is at least 765, three black pixels, which keeps nearly empty tiles
            // from failing on a speck. With bWide = 6000 it is 1000, so `a` must exceed 7000.
            if (a > bWide + std::max<int64_t>(bWide / 6, 255 * 3) ||
                b > aWide + std::max<int64_t>(aWide / 6, 255 * 3)) {
                if (!d.tilesOff++)
                    d.firstTile = std::to_string(tx) + "," + std::to_string(ty) + ": " + std::to_string(a) + "/" +
                                  std::to_string(bWide) + " " + std::to_string(b) + "/" + std::to_string(aWide);
            }
        }
    return d;
}

bool matchesScreen(const PageDifference& d, int pixels) {
    // For 400 x 300 pixels up to 120 may be off. If the screen has no text ink, the drawn page may
    // have none either.
    return d.off <= pixels / 1000 && d.tilesOff == 0 && std::abs(d.textInk - d.textInkScreen) * 10 <= d.textInkScreen;
}

std::ostream& operator<<(std::ostream& os, const PageDifference& d) {
    return os << d.off << " pixels off, " << d.tilesOff << " tiles with other ink (" << d.firstTile << "), text ink "
              << d.textInk << " against " << d.textInkScreen;
}

std::vector<gpi::Bounds> referenceStrictAreas(int height) {
    // Top-down rows of the drawing's 400 x 300 pixels, three pixels around.
    auto rows = [height](int left, int top, int right, int bottom) {
        // Turning the rows swaps the edges: at height 300, rows 16 to 85 become 215 to 284.
        return gpi::Bounds{left, height - bottom, right, height - top};
    };
    return {rows(7, 16, 134, 85), rows(146, 94, 345, 107), rows(7, 106, 204, 174)};
}

// Ink bounds of a picture (pixels not white), as x0, y0, x1, y1 from the top left.
std::array<int, 4> inkBounds(gpi::Surface* s) {
    // A blank picture returns these start values; otherwise the last two are the last inked column
    // and row, inclusive.
    std::array<int, 4> b{INT32_MAX, INT32_MAX, -1, -1};
    for (int y = 0; y < gpi::surfaceHeight(s); ++y)
        for (int x = 0; x < gpi::surfaceWidth(s); ++x)
            if (channelDistance(gpi::surfacePixel(s, {x, y}), 0xFFFFFF) > 24) {
                b[0] = std::min(b[0], x), b[1] = std::min(b[1], y);
                b[2] = std::max(b[2], x), b[3] = std::max(b[3], y);
            }
    return b;
}
