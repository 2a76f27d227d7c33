// The plot frame and the break bands of linked axis chains.
#include "chart/layout/plotframe.h"

#include <algorithm>
#include <cstdlib>

#include "chart/layout/axischain.h"
#include "chart/model/drawingcoord.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/model/chart.h"

namespace {

constexpr uint32_t kPlotFrameFarSide = 0x02; // ChartAxis::flags
constexpr uint32_t kPlotFrameMirrored = 0x04;
constexpr uint32_t kBreakBefore = 0x100;
constexpr uint32_t kPlotFrameFrameWanted = 0x02; // Chart::stateFlags
constexpr uint32_t kPlotFrameChainsInUse = 0x20000000;
constexpr uint32_t kChainsSpanned = 0x40000000;
constexpr uint32_t kPlotFrameWithDepth = 0x01;  // Chart::kindFlags byte 0
constexpr int16_t kPlotFramePolarModes = 0x1fe; // Chart::layoutMode
constexpr int16_t kFrameParts = 4;              // registry group of depth walls

bool isPlotFrameAxisNumber(int16_t n) { return n >= 1 && n <= kChartAxisCount; }

int32_t clampCoord(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, kMinDrawingCoord, kMaxDrawingCoord));
}

// True when the axis lies on the frame side (far or near) with bands: a
// chained, unshifted axis there itself or as the mirrored copy.
bool sideHasBands(const Chart* chart, const ChartAxis* axis, bool far) {
    if (!axis || !(chart->stateFlags & kPlotFrameChainsInUse)) return false;
    if (!isPlotFrameAxisNumber(axis->chainPrevious) || axis->offsetValue != 0) return false;
    const bool onFar = (axis->flags & kPlotFrameFarSide) != 0;
    if (onFar == far) return true;
    return (axis->flags & kPlotFrameMirrored) && onFar != far;
}

// The four sides in the order the polygon follows them from the corner
// (left, bottom): bottom, right, top, left.
struct FrameSide {
    int32_t fromX, fromY, toX, toY;
    const ChartAxis* axis; // the axis whose chain may break the side
    bool far;
    bool alongY;   // a vertical side
    bool backward; // the polygon runs against the chain's direction
    int32_t side;
    int32_t edge; // where the walk starts: the chain's start, or the far end for a backward side
};

void drawOutline(Chart* chart, const ChartAxis* horizontalAxis, const ChartAxis* verticalAxis, const FrameRectangle& r,
                 bool exchanged) {
    const int32_t z = toDrawingCoord(chart, horizontalAxis ? horizontalAxis->offset : 0.0);
    // Which axis runs along x and which along y.
    const ChartAxis* alongX = exchanged ? verticalAxis : horizontalAxis;
    const ChartAxis* alongYAxis = exchanged ? horizontalAxis : verticalAxis;
    const FrameSide sides[4] = {
        {r.left, r.bottom, r.right, r.bottom, alongX, false, false, false, r.bottom, r.left},
        {r.right, r.bottom, r.right, r.top, alongYAxis, true, true, false, r.right, r.bottom},
        {r.right, r.top, r.left, r.top, alongX, true, false, true, r.top, r.right},
        {r.left, r.top, r.left, r.bottom, alongYAxis, false, true, true, r.left, r.top},
    };
    bool banded[4] = {false, false, false, false};
    chart->pointCount = 0;
    std::vector<ChartPoint> bands;
    for (int k = 0; k < 4; ++k) {
        const FrameSide& s = sides[k];
        pushPolygonPoint(chart, s.fromX, s.fromY, z, 1);
        bands.clear();
        if (!sideHasBands(chart, s.axis, s.far)) continue;
        const int32_t added = s.backward ? addBreakBandsBackward(chart, s.axis, s.side, s.edge, z, s.alongY, bands)
                                         : addBreakBands(chart, s.axis, s.side, s.edge, z, s.alongY, bands);
        if (added > 0) {
            banded[k] = true;
            for (const ChartPoint& p : bands) pushPolygonPoint(chart, p.x, p.y, p.z, 1);
        }
    }
    pushPolygonPoint(chart, 0, 0, 0, 2);
    for (int k = 0; k < 4; ++k) {
        const FrameSide& s = sides[k];
        if (!banded[k]) emitLine(chart, s.fromX, s.fromY, z, s.toX, s.toY, z);
    }
}

} // namespace

int32_t addBreakBands(Chart* chart, const ChartAxis* axis, int32_t side, int32_t edge, int32_t z, bool alongY,
                      std::vector<ChartPoint>& points) {
    ChartAxis* axes = chart->axes;
    const ChartAxis* start = findAxisChainStart(axes, const_cast<ChartAxis*>(axis));
    const size_t before = points.size();
    // Design decision: the position advances past every member of the chain,
    // whether it carries the break flag or not, so that each band stands in
    // the gap before its own member.
    int64_t p = int64_t{edge} + toDrawingCoordQuiet(chart, start->length);
    int16_t from = static_cast<int16_t>(start - axes + 1);
    int16_t at = start->chainNext;
    for (int steps = 0; isPlotFrameAxisNumber(at) && steps < kChartAxisCount; ++steps) {
        const ChartAxis& m = axes[at - 1];
        if (m.chainPrevious != from) break; // a broken link ends the walk
        const int64_t gap = toDrawingCoordQuiet(chart, m.chainGap);
        if (m.flags & kBreakBefore) {
            const int64_t w = m.halfTickLength;
            const int64_t e = p + gap;
            const int64_t along[4] = {p, p + std::llabs(w), e - std::llabs(w), e};
            const int64_t across[4] = {side, side + w, side - w, side};
            for (int k = 0; k < 4; ++k) {
                const int32_t a = clampCoord(along[k]), c = clampCoord(across[k]);
                points.push_back(alongY ? ChartPoint{c, a, z, 0} : ChartPoint{a, c, z, 0});
            }
        }
        p += gap + toDrawingCoordQuiet(chart, m.length);
        from = at;
        at = m.chainNext;
    }
    return static_cast<int32_t>(points.size() - before);
}

int32_t addBreakBandsBackward(Chart* chart, const ChartAxis* axis, int32_t side, int32_t edge, int32_t z, bool alongY,
                              std::vector<ChartPoint>& points) {
    ChartAxis* axes = chart->axes;
    const size_t before = points.size();
    // A cycle makes the axis stand alone: its start is itself, and the walk
    // below finds no previous member.
    const ChartAxis* start = findAxisChainStart(axes, const_cast<ChartAxis*>(axis));
    if (start == axis) return 0;
    // p is the far end of the member m; its gap lies below its own length.
    int64_t p = edge;
    int16_t at = static_cast<int16_t>(axis - axes + 1);
    for (int steps = 0; steps < kChartAxisCount; ++steps) {
        const ChartAxis& m = axes[at - 1];
        const int16_t previous = m.chainPrevious;
        if (!isPlotFrameAxisNumber(previous) || axes[previous - 1].chainNext != at) break;
        const int64_t e = p - toDrawingCoordQuiet(chart, m.length);
        const int64_t a = e - toDrawingCoordQuiet(chart, m.chainGap);
        if (m.flags & kBreakBefore) {
            // The band of the forward walk, followed from its far end.
            const int64_t w = m.halfTickLength;
            const int64_t along[4] = {e, e - std::llabs(w), a + std::llabs(w), a};
            const int64_t across[4] = {side, side - w, side + w, side};
            for (int k = 0; k < 4; ++k) {
                const int32_t u = clampCoord(along[k]), c = clampCoord(across[k]);
                points.push_back(alongY ? ChartPoint{c, u, z, 0} : ChartPoint{u, c, z, 0});
            }
        }
        p = a;
        at = previous;
    }
    return static_cast<int32_t>(points.size() - before);
}

void drawFrameOutline(Chart* chart, const ChartAxis* horizontalAxis, const ChartAxis* verticalAxis,
                      const FrameRectangle& rectangle) {
    drawOutline(chart, horizontalAxis, verticalAxis, rectangle, false);
}

void drawFrameOutlineExchanged(Chart* chart, const ChartAxis* horizontalAxis, const ChartAxis* verticalAxis,
                               const FrameRectangle& rectangle) {
    drawOutline(chart, horizontalAxis, verticalAxis, rectangle, true);
}

void drawPlotFrame(Chart* chart, ChartAxis* axis, int16_t axisNumber) {
    if (!(chart->stateFlags & kPlotFrameFrameWanted) || (chart->kindFlags & kPlotFrameWithDepth) ||
        (chart->layoutMode & kPlotFramePolarModes))
        return;
    ChartAxis* axes = chart->axes;
    const bool firstInUse = axes[axisBottomX - 1].placement != 0;
    ChartAxis* other = firstInUse ? &axes[axisBottomX - 1] : &axes[axisTopX - 1];
    const int16_t otherNumber = firstInUse ? axisBottomX : axisTopX;
    const bool otherInUse = other->placement != 0;
    FrameRectangle r{axis->endPoints[0], axis->endPoints[3], axis->endPoints[1], axis->endPoints[2]};
    const bool spanned = (chart->stateFlags & kChainsSpanned) && (chart->stateFlags & kPlotFrameChainsInUse);
    const int32_t verticalChain = toDrawingCoord(chart, getAxisChainOffset(axes, axis));
    const int32_t otherChain = toDrawingCoord(chart, getAxisChainOffset(axes, other));
    if (spanned) {
        r.top = clampCoord(int64_t{r.bottom} + verticalChain);
        if (otherInUse) r.right = clampCoord(int64_t{r.left} + otherChain);
    }
    const bool exchanged = (chart->stateFlags & chartstate::turned) != 0;
    if (exchanged) {
        if (!(chart->stateFlags & chartstate::measuring)) {
            r.left = toDrawingCoord(chart, other->originY);
            if (otherNumber != axisBottomX) r.left = clampCoord(int64_t{r.left} - verticalChain);
        } else {
            r.left = toDrawingCoord(chart, axis->originY);
        }
        r.bottom = toDrawingCoord(chart, other->originX);
        r.right = clampCoord(int64_t{r.left} + verticalChain);
        r.top = clampCoord(int64_t{r.bottom} + otherChain);
    }
    const int16_t frameStyle = chart->plotGroup;
    registerElement(chart, axisNumber, kFrameParts, 4, 0x24 | (frameStyle != 0 ? 0x800 : 0x10), 20000);
    setElementId(chart, axisNumber, kFrameParts);
    setPrimitiveLevel(chart, 255);
    setAttributes(chart, &chart->plotFrame, &chart->plotFill);
    setDrawFlags(chart, spanned ? 0x200 : 0x01);
    setDrawFlags(chart, 0x400);
    setDrawFlags(chart, frameStyle > 0 ? 0x10 : 0x08);
    const uint16_t saved = chart->drawFlags;
    if (exchanged)
        drawFrameOutlineExchanged(chart, other, axis, r);
    else
        drawFrameOutline(chart, other, axis, r);
    if (frameStyle > 0) chart->drawFlags = saved;
}
