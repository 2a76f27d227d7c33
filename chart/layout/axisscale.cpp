// Axis scale check, scale factor, plot rectangle and axis chains.
#include "chart/layout/axisscale.h"

#include <cmath>
#include <functional>

#include "chart/model/drawingcoord.h"
#include "chart/layout/layouterror.h"
#include "chart/layout/scaletransform.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "resources/stringids.h"

namespace {

// Fits an axis to its drawing length: a scale transform that cannot show the limits gives way to
// linear, then the factor from transformed values to length and the plot rectangle in drawing
// units are stored in the axis record. checkAxisScale and computeAxisScale share one reset, so
// once the first has reset an axis, the second finds it linear and returns 1. The chain setters
// all go through walkChain, which gathers the members before it changes the first one. Results
// live only in the ChartAxis records; nothing is kept here between calls.
constexpr uint32_t kLogLabelBits = 0x780000;
constexpr uint16_t kPolarAngleBits = 0x1FE;

// The validity test of the scale; resets an invalid axis. True when reset.
bool resetInvalidScale(ChartAxis* axis) {
    // Transforms 1 to 3 need both limits positive; transform 4 needs a positive minimum and a
    // maximum other than zero. Limits 0 to 100 under transform 2 are therefore reset, while a
    // transform of 0 or less accepts whatever limits it has.
    const int16_t t = axis->scaleTransform;
    if (t <= 0) return false;
    const bool logarithm = t >= 1 && t <= 3;
    const bool invalid =
        (logarithm && axis->maximum <= 0.0) || axis->minimum <= 0.0 || (t == 4 && axis->maximum == 0.0);
    if (!invalid) return false;
    axis->scaleTransform = 0;
    axis->flags &= ~kLogLabelBits;
    return true;
}

bool isPolarAngleAxis(const ChartAxis* axis) { return (axis->valueMode & kPolarAngleBits) != 0; }

// The axes of the chain of `axis` (its own index first). Links outside
// 1..21 end a walk; a chain with a cycle or of more than 21 members gives
// the axis alone.
int collectChain(ChartAxis* axes, ChartAxis* axis, int members[kChartAxisCount]) {
    const int self = static_cast<int>(axis - axes);
    // Filled first, so that an early return of 1 leaves the axis alone as a valid result, whatever
    // was gathered behind it.
    members[0] = self;
    auto valid = [](int16_t link) { return link >= 1 && link <= kChartAxisCount; };
    bool seen[kChartAxisCount] = {};
    seen[self] = true;
    int count = 1;
    int last = self;
    while (valid(axes[last].chainNext)) {
        const int next = axes[last].chainNext - 1;
        if (seen[next]) return 1; // a cycle
        seen[next] = true;
        members[count++] = next;
        last = next;
    }
    // The way back crosses members already marked in `seen`, so it needs marks of its own: only
    // meeting a member twice on this way is a cycle.
    bool back[kChartAxisCount] = {};
    back[last] = true;
    // The way back starts at the far end of the chain, not at the axis. With axes 3, 5 and 8
    // linked both ways and a start at 5, the way forward gathers indexes 4 and 7, and the way back
    // passes 5 and adds index 2.
    int16_t link = axes[last].chainPrevious;
    while (valid(link)) {
        const int previous = link - 1;
        if (back[previous]) return 1; // a cycle
        back[previous] = true;
        if (!seen[previous]) {
            if (count == kChartAxisCount) return 1;
            seen[previous] = true;
            members[count++] = previous;
        }
        link = axes[previous].chainPrevious;
    }
    return count;
}

void walkChain(ChartAxis* axes, ChartAxis* axis, const std::function<void(ChartAxis*)>& change) {
    int members[kChartAxisCount];
    const int n = collectChain(axes, axis, members);
    for (int i = 0; i < n; ++i) change(&axes[members[i]]);
}

void changeBits(uint32_t* word, uint32_t mask, int16_t set) {
    if (set)
        *word |= mask;
    else
        *word &= ~mask;
}

} // namespace

void checkAxisScale(ChartAxis* axis, const char* axisName) {
    if (resetInvalidScale(axis)) showMessage(ids::analysis::axisScaleReset, 1, axisName ? axisName : "");
}

int16_t computeAxisScale(ChartAxis* axis) {
    const bool reset = resetInvalidScale(axis);
    // Read after the reset, so that a rejected transform already counts as 0 in the factor.
    const auto t = static_cast<uint8_t>(axis->scaleTransform);
    const double factor = axis->length / (transformScale(t, axis->maximum) - transformScale(t, axis->minimum));
    // Equal limits would have trapped on the division.
    if (!std::isfinite(factor)) throw ChartLayoutError{"computeAxisScale"};
    axis->scaleFactor = factor;
    return reset ? 0 : 1;
}

void setAxisEndCoords(Chart* chart, ChartAxis* vertical, const ChartAxis* horizontal) {
    int32_t* box = vertical->endPoints;
    // With a polar angle axis the origin is the centre, so left and bottom lie one vertical length
    // before it: origin 2 and length 3 put the left edge at -1 instead of 2.
    if (isPolarAngleAxis(horizontal)) {
        box[0] = toDrawingCoord(chart, vertical->originX - vertical->length);
        box[3] = toDrawingCoord(chart, vertical->originY - vertical->length);
    } else {
        box[0] = toDrawingCoord(chart, vertical->originX);
        box[3] = toDrawingCoord(chart, vertical->originY);
    }
    box[1] = toDrawingCoord(chart, vertical->originX + horizontal->length);
    box[2] = toDrawingCoord(chart, vertical->originY + vertical->length);
}

void setAxisEndCoordsX(Chart* chart, ChartAxis* horizontal, const ChartAxis* vertical) {
    int32_t* box = horizontal->endPoints;
    if (isPolarAngleAxis(horizontal)) {
        box[0] = toDrawingCoord(chart, horizontal->originX - vertical->length);
        box[3] = toDrawingCoord(chart, horizontal->originY - vertical->length);
    } else {
        box[0] = toDrawingCoord(chart, horizontal->originX);
        box[3] = toDrawingCoord(chart, horizontal->originY);
    }
    box[1] = toDrawingCoord(chart, horizontal->originX + horizontal->length);
    box[2] = toDrawingCoord(chart, horizontal->originY + vertical->length);
}

void setAxisEndCoordsZ(Chart* chart, ChartAxis* depth, const ChartAxis* other) {
    int32_t* box = depth->endPoints;
    box[0] = toDrawingCoord(chart, depth->offset);
    box[1] = toDrawingCoord(chart, depth->offset - depth->length);
    box[3] = toDrawingCoord(chart, depth->originY);
    // Copied, not computed: the end points of the other axis must be set before this call.
    box[2] = other->endPoints[2];
}

void copyFlagBits(uint32_t* target, const uint32_t* source, uint32_t mask) {
    if (*source & mask)
        *target |= mask;
    else
        *target &= ~mask;
}

void setAxisChainFlags(ChartAxis* axes, ChartAxis* axis, uint32_t mask, int16_t set) {
    walkChain(axes, axis, [&](ChartAxis* a) { changeBits(&a->flags2, mask, set); });
}

void setAxisChainShift(ChartAxis* axes, ChartAxis* axis, int32_t value) {
    walkChain(axes, axis, [&](ChartAxis* a) { a->offsetValue = value; });
}

void setAxisChainLayoutFlags(ChartAxis* axes, ChartAxis* axis, uint32_t mask, int16_t set) {
    walkChain(axes, axis, [&](ChartAxis* a) { changeBits(&a->flags, mask, set); });
}

int16_t hasVisibleValueMarker(const ChartAxis* axis) {
    for (const AxisMark& mark : axis->marks)
        if (mark.kind && isInRange(mark.position, axis->minimum, axis->maximum) && mark.line.width > 0) return 1;
    return 0;
}
