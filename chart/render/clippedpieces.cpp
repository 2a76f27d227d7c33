// Pieces cut to a plot box.
#include "chart/render/clippedpieces.h"

#include <algorithm>

#include "chart/layout/emitters.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/clipping.h"

namespace {
constexpr int16_t kNothingInside = 3;
}

void emitClippedLine(Chart* chart, int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                     const int32_t* clipBox) {
    // The ends are cut in place, so the line drawn below is the part inside. Only x and y are
    // clipped; z passes through unchanged.
    if (clipSegmentToBox(&x1, &y1, &x2, &y2, clipBox) == kNothingInside) return;
    emitLine(chart, x1, y1, z1, x2, y2, z2);
}

int32_t emitClippedDepthQuad(Chart* chart, int32_t x1, int32_t y1, int32_t z, int32_t x2, int32_t y2, int32_t depth,
                             const int32_t* clipBox) {
    if (clipSegmentToBox(&x1, &y1, &x2, &y2, clipBox) == kNothingInside) return 0;
    // Added in 64 bits, so a large z plus depth cannot overflow before the clamp.
    const auto back = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{z} + depth, int64_t{kMinDrawingCoord}, int64_t{kMaxDrawingCoord}));
    // Front, back, back, front: going round keeps the sides from crossing.
    const int32_t corners[12] = {x1, y1, z, x1, y1, back, x2, y2, back, x2, y2, z};
    return emitQuad(chart, corners);
}
