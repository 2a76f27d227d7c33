// Aspect fitting and stacking of dropped objects.
#include "chart/3d/bartiles.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t roundCoord(double v) {
    const double r = std::round(v); // halves away from zero
    // Clamped while still a double, because converting a value outside the 32-bit range would be
    // undefined.
    return static_cast<int32_t>(std::clamp(r, double{INT32_MIN}, double{INT32_MAX}));
}

// Its own inverse: tileBar turns a horizontal bar upright with it and turns the finished tiles
// back.
DropRect swapAxes(DropRect r) { return DropRect{r.y, r.x, r.h, r.w}; }

// Stacks along y: the tiles of a vertical bar.
int32_t tileUpward(DropRect r, double ow, double oh, double s, uint16_t flags, std::vector<DropRect>* tiles) {
    tiles->clear();
    if (r.w < 1 || r.h < 1) return 0;
    const double k0 = std::round((double(r.h) / r.w) / (oh / ow)) + 1;
    // How often the object, scaled to the bar's width, goes into its height, plus one; the spacing
    // then divides this. A bar 10 wide and 35 high with a square object at 100 percent gives
    // round(3.5) + 1 = 5.
    const double kd = std::trunc(k0 / s);
    const int32_t k = static_cast<int32_t>(std::clamp(kd, 0.0, double{INT32_MAX}));
    if (k < 1) return k;
    const int32_t tileHeight = (flags & dropflag::equalShares) ? r.h / k : roundCoord(r.w * oh / ow);
    if (tileHeight < 1) return k;
    // At least 1, so that a tiny spacing still moves y on from copy to copy.
    const int32_t step = std::max(1, roundCoord(s * tileHeight));
    const int64_t top = int64_t{r.y} + r.h;
    int64_t y = r.y;
    while (static_cast<int32_t>(tiles->size()) < k && y + tileHeight <= top) {
        tiles->push_back(DropRect{r.x, static_cast<int32_t>(y), r.w, tileHeight});
        y += step;
    }
    // Negative when a wide spacing has stepped past the top. In the 10 by 35 example three copies
    // of 10 leave 5, which a centred 5 by 5 copy fills: four tiles, though k is 5.
    const int64_t rest = top - y;
    if (static_cast<int32_t>(tiles->size()) < k && !(flags & (dropflag::wholeCopiesOnly | dropflag::equalShares)) &&
        rest >= 1) {
        const auto R = static_cast<int32_t>(rest);
        const int32_t width = roundCoord(R * ow / oh);
        const int32_t left = r.x + roundCoord(r.w / 2.0 - width / 2.0);
        tiles->push_back(DropRect{left, static_cast<int32_t>(top - R), width, R});
    }
    return k;
}

} // namespace

DropRect fitObjectAspect(DropRect r, int32_t objectWidth, int32_t objectHeight) {
    return fitObjectAlong(r, objectWidth, objectHeight, objectWidth >= objectHeight);
}

DropRect fitObjectAlong(DropRect r, int32_t objectWidth, int32_t objectHeight, bool keepWidth) {
    if (keepWidth) {
        const int32_t h = roundCoord(double(objectHeight) * r.w / objectWidth);
        return DropRect{r.x, r.y + roundCoord(r.h / 2.0 - h / 2.0), r.w, h};
    }
    const int32_t w = roundCoord(double(objectWidth) * r.h / objectHeight);
    return DropRect{r.x + roundCoord(r.w / 2.0 - w / 2.0), r.y, w, r.h};
}

int32_t tileBar(const BarTiling& tiling, std::vector<DropRect>* tiles) {
    const double s = (tiling.spacingPercent > 0 ? tiling.spacingPercent : 100) / 100.0;
    DropRect bar = tiling.bar;
    double ow = tiling.objectWidth, oh = tiling.objectHeight;
    if (tiling.horizontal) {
        bar = swapAxes(bar);
        std::swap(ow, oh);
    }
    int32_t k = tileUpward(bar, ow, oh, s, tiling.dropFlags, tiles);
    // Nothing fitted, as when the bar is lower than one whole copy or the equal shares round down
    // to 0: without both flags a reduced copy can fill the rest.
    if (tiles->empty())
        k = tileUpward(bar, ow, oh, s,
                       static_cast<uint16_t>(tiling.dropFlags & ~(dropflag::wholeCopiesOnly | dropflag::equalShares)),
                       tiles);
    if (tiling.horizontal)
        for (DropRect& t : *tiles) t = swapAxes(t);
    return k;
}
