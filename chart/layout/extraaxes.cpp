// Extra axes and shared axis ranges.
#include "chart/layout/extraaxes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "chart/layout/axischain.h"
#include "chart/layout/axislayout.h"
#include "chart/layout/axisscale.h"
#include "chart/layout/categoryaxis.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/valuelabel.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"

namespace {

// Axis numbers count from 1 and axis n lies at axes[n - 1], so 6 to 19 are axes[5] to axes[18].
constexpr int16_t kFirstExtra = 6;
constexpr int16_t kLastExtra = 19;
constexpr uint32_t kExtraAxesTitleBits = 0x200 | 0x02000000;
constexpr uint32_t kExtraAxesRowCategories = 0x200000; // Chart::layoutFlags

// The range check that must precede an index with n - 1; a link of 0 or outside the array means no
// neighbour.
bool isExtraAxesAxisNumber(int n) { return n >= 1 && n <= kChartAxisCount; }
// Pointer arithmetic, so the axis must be an element of chart->axes itself and not a copy.
int16_t numberOfExtraAxes(const Chart* chart, const ChartAxis* axis) {
    return static_cast<int16_t>(axis - chart->axes + 1);
}
bool isExtraAxesLinked(const ChartAxis& a) {
    return isExtraAxesAxisNumber(a.chainPrevious) || isExtraAxesAxisNumber(a.chainNext);
}

// The previous member of a sound chain, or 0.
int16_t previousMember(const ChartAxis* axes, int16_t n) {
    // An out-of-range link becomes 0, which ends the walks that run while the number is above 0.
    const int16_t p = axes[n - 1].chainPrevious;
    return isExtraAxesAxisNumber(p) ? p : 0;
}

// Calls visit(member number) for n and each member reached from it through
// previousAxis; a chain with a cycle is n alone.
template <typename Visit>
void forMemberAndPrevious(ChartAxis* axes, int16_t n, Visit visit) {
    // Comes before the chain is looked up, so the callback runs for n even when there is no usable
    // chain.
    visit(n);
    if (findAxisChainEnd(axes, &axes[n - 1]) < 0) return; // unlinked, or a chain with a cycle
    int16_t at = previousMember(axes, n);
    // The step limit ends the walk even if the links never reach 0.
    for (int steps = 0; at > 0 && steps < kChartAxisCount; ++steps) {
        visit(at);
        at = previousMember(axes, at);
    }
}

// Marks of kind 0 sit at the axis minimum, so this has to run after each change of the minimum.
void moveOffMarkers(ChartAxis& a) {
    for (AxisMark& m : a.marks)
        if (m.kind == 0) m.position = a.minimum;
}

// Borrowed pointer to the x, y, z of axis n in the layout work, or null without one; callers test
// it before swapping or saving.
double* farCornerOfExtraAxes(Chart* chart, int16_t n) {
    ChartLayoutWork* work = getLayoutWork(chart);
    return work ? work->farCorner[n - 1] : nullptr;
}

// Gives the axis back as it was, whichever way drawing ends.
class AxisRestore {
public:
    // Takes its copies at construction, so it must be created before the first temporary change to
    // the axis or corner. It covers placement, origin, limits and corner only; other fields,
    // endPoints among them, keep what drawing left there.
    AxisRestore(ChartAxis* axis, double* corner)
        : axis_(axis), placement_(axis->placement), originX_(axis->originX), originY_(axis->originY),
          minimum_(axis->minimum), maximum_(axis->maximum), corner_(corner) {
        if (corner_) std::copy(corner_, corner_ + 3, savedCorner_);
    }
    ~AxisRestore() {
        axis_->placement = placement_;
        axis_->originX = originX_;
        axis_->originY = originY_;
        axis_->minimum = minimum_;
        axis_->maximum = maximum_;
        if (corner_) std::copy(savedCorner_, savedCorner_ + 3, corner_);
    }
    AxisRestore(const AxisRestore&) = delete;
    AxisRestore& operator=(const AxisRestore&) = delete;

private:
    ChartAxis* axis_;
    int16_t placement_;
    double originX_, originY_, minimum_, maximum_;
    double* corner_;
    double savedCorner_[3] = {};
};

bool stateAllowsExtraAxes(const Chart* chart) {
    return (chart->stateFlags & 0x48000000) && (chart->stateFlags & 0x30000000);
}

// A line width of zero or less skips only the registration; the callers go on to draw the axis.
void registerExtraAxis(Chart* chart, const ChartAxis* axis, int16_t number) {
    if (axis->axisLine.width <= 0) return;
    registerElement(chart, number, 0, 4, 0x204 | ((axis->flags2 & extraaxis::marked) ? 0x10000000 : 0), 20000);
}

} // namespace

void placeMarkedAxesAtFarSide(Chart* chart, double position, int16_t mode) {
    for (ChartAxis& a : chart->axes) {
        if (a.placement == 0 || !(a.flags2 & extraaxis::marked) || !(a.flags & extraaxis::farSide)) continue;
        const bool alongX = (a.flags & extraaxis::alongX) != 0;
        // An axis whose direction does not fit the mode is left untouched, so placing both
        // directions takes two calls.
        if (mode != 0 && alongX) a.originY = position;
        if (mode == 0 && !alongX) a.originX = position;
    }
}

// Walks from the chain's end backwards, each member starting at the value where the one before it
// stopped. With a transform that leaves values unchanged, low 0, high 100, an end member of length
// 4 with gap 1, a previous member of length 5 and a chain offset of 10, perUnit is 0.1: the end
// gets 0 to 40 and the other 40 to 40 + (5 + 1) / 0.1 = 100.
void spreadRangeOverChain(Chart* chart, ChartAxis* axis, int16_t rescale, int16_t markShared, double dataMin,
                          double dataMax, double low, double high) {
    ChartAxis* axes = chart->axes;
    const int16_t end = findAxisChainEnd(axes, axis);
    if (end < 0) return;
    const auto t = static_cast<uint8_t>(axis->scaleTransform & 0xFF);
    // Centimetres per transformed unit. Equal transformed limits divide by zero and give infinity
    // or NaN, which the isfinite test below turns into "leave the limits alone".
    const double perUnit = getChainEndOffset(axes, end) / (transformScale(t, high) - transformScale(t, low));
    const ChartAxis& last = axes[end - 1];
    const bool keeps = (last.flags2 & extraaxis::marked) && (last.flags2 & extraaxis::ownLimits);
    // A zero perUnit is refused because it is the divisor below. When spread is false the members
    // still take the data range and the mark.
    const bool spread = rescale && !keeps && std::isfinite(perUnit) && perUnit != 0;
    const ChartAxis* before = nullptr;
    forMemberAndPrevious(axes, end, [&](int16_t n) {
        ChartAxis& m = axes[n - 1];
        if (spread) {
            if (!before) {
                m.minimum = low;
                m.maximum = inverseTransformScale(t, transformScale(t, low) + m.length / perUnit);
            } else {
                m.minimum = before->maximum;
                m.maximum =
                    inverseTransformScale(t, transformScale(t, m.minimum) + (m.length + before->chainGap) / perUnit);
            }
            moveOffMarkers(m);
        }
        m.values[0] = dataMin;
        m.values[1] = dataMax;
        if (markShared) m.flags2 |= extraaxis::rangeShared;
        before = &m;
    });
}

// Works in passes: first the axis's own chain, then unlinked extra axes of the same placement,
// then linked ones. The rangeShared bit tells later steps who has been served and is cleared from
// the extra axes at the end.
int16_t shareAxisRange(Chart* chart, ChartAxis* axis, const char* columnName, int16_t rescale,
                       AxisTitleFromColumn setTitle) {
    ChartAxis* axes = chart->axes;
    const bool renew = rescale || (chart->stateFlags & kExtraAxesTitleBits);
    // Saved before the chain is split, because the split may leave this axis only its share of the
    // range, while the linked chains further down must divide the whole of it.
    const double entryMin = axis->minimum, entryMax = axis->maximum;
    const int16_t kind = axis->placement;
    if (kind == 1 || kind == 2 || kind == 4 || kind == 5)
        spreadRangeOverChain(chart, axis, rescale, 1, axis->values[0], axis->values[1], axis->minimum, axis->maximum);
    double highest = axis->maximum;
    // Each visit overwrites the value, so the last member reached decides. Limits rise from the
    // end backwards, so after a split that member holds the top of the range; an unlinked axis
    // gives its own maximum.
    forMemberAndPrevious(axes, numberOfExtraAxes(chart, axis), [&](int16_t n) { highest = axes[n - 1].maximum; });

    for (int16_t n = kFirstExtra; n <= kLastExtra; ++n) {
        ChartAxis& a = axes[n - 1];
        if (&a == axis || kind == 0 || a.placement != kind || isExtraAxesLinked(a) ||
            (a.flags2 & extraaxis::rangeShared))
            continue;
        // The data range is passed on even without rescale and to axes that keep their own limits.
        a.values[0] = axis->values[0];
        a.values[1] = axis->values[1];
        a.flags2 |= extraaxis::rangeShared;
        if (!rescale) continue;
        if (!(a.flags2 & extraaxis::ownLimits)) {
            a.minimum = axis->minimum;
            a.maximum = highest;
            // Runs before swapReversedAxisLimits so that the markers take the minimum just
            // assigned.
            moveOffMarkers(a);
            swapReversedAxisLimits(&a);
        }
        if (renew && setTitle) setTitle(chart, columnName, &a);
    }
    for (int16_t n = kFirstExtra; n <= kLastExtra; ++n) {
        ChartAxis& a = axes[n - 1];
        if (&a == axis || kind == 0 || a.placement != kind || (a.flags2 & extraaxis::rangeShared)) continue;
        // Marks the members it reaches, so the loop passes over the rest of that chain and does
        // not split it again.
        spreadRangeOverChain(chart, &a, rescale, 1, axis->values[0], axis->values[1], entryMin, entryMax);
        if (renew && setTitle) setTitle(chart, columnName, &a);
    }
    // The drawing loops test the same bit; a mark left here would keep an extra axis from being
    // drawn.
    for (int16_t n = kFirstExtra; n <= kLastExtra; ++n) axes[n - 1].flags2 &= ~extraaxis::rangeShared;
    return 1;
}

// Adds up from the chain's end and stops at the axis. If the end has length 3 and gap 0 and the
// member before it length 2 and gap 1, the axis before those gets 3 + 0 + 2 + 1 = 6, and the end
// itself gets 0. The casts only satisfy the helpers' parameter types; the callback just reads.
double lengthAfterInChain(const ChartAxis* axes, const ChartAxis* axis) {
    auto* all = const_cast<ChartAxis*>(axes);
    auto* self = const_cast<ChartAxis*>(axis);
    const int16_t end = findAxisChainEnd(all, self);
    if (end < 0) return 0.0;
    // The members from the end back to the axis, the axis itself left out.
    double sum = 0;
    bool reached = false;
    forMemberAndPrevious(all, end, [&](int16_t n) {
        if (&axes[n - 1] == axis) reached = true;
        if (!reached) sum += axes[n - 1].length + axes[n - 1].chainGap;
    });
    return reached ? sum : 0.0;
}

int16_t drawExtraYAxis(Chart* chart, ChartAxis* axis, int16_t number, const ChartAxis* mainAxis) {
    if (number == -1) return 0;
    registerExtraAxis(chart, axis, number);
    computeAxisScale(axis);
    setAxisEndCoords(chart, axis, mainAxis);
    // Follows setAxisEndCoords so that the span of the main axis's chain is what stays in these
    // two entries.
    if (axis->flags & extraaxis::farSide) {
        axis->endPoints[0] = toDrawingCoord(chart, mainAxis->originX);
        axis->endPoints[1] = toDrawingCoord(chart, mainAxis->originX + getAxisChainOffset(chart->axes, mainAxis));
    }
    if (!(chart->stateFlags & chartstate::turned)) {
        drawAxis(-1000, axis, number, chart, 0);
        return 1;
    }
    double* corner = farCornerOfExtraAxes(chart, number);
    // Must precede the swaps; its destructor undoes them after drawAxis, when the function
    // returns.
    AxisRestore restore(axis, corner);
    axis->placement = 1;
    std::swap(axis->originX, axis->originY);
    if (corner) std::swap(corner[0], corner[1]);
    drawAxis(-1000, axis, number, chart, 0);
    return 1;
}

int16_t drawExtraYAxes(Chart* chart, int16_t n) {
    if (!stateAllowsExtraAxes(chart) || !isExtraAxesAxisNumber(n)) return 0;
    ChartAxis* axes = chart->axes;
    int16_t drawn = 0;
    forMemberAndPrevious(axes, n, [&](int16_t member) {
        for (int16_t k = kFirstExtra; k <= kLastExtra; ++k) {
            ChartAxis& a = axes[k - 1];
            if (a.placement == 0 || (a.flags2 & extraaxis::rangeShared) ||
                (a.flags & (extraaxis::alongX | extraaxis::drawnIn3D)))
                continue;
            // Set before drawing, so the axis is not drawn again when the walk moves on to the
            // next chain member.
            a.flags2 |= extraaxis::rangeShared;
            drawn = static_cast<int16_t>(drawn + drawExtraYAxis(chart, &a, k, &axes[member - 1]));
        }
    });
    for (int16_t k = kFirstExtra; k <= kLastExtra; ++k) {
        ChartAxis& a = axes[k - 1];
        // Uses the same direction and 3-D test as the drawing loop, leaving the marks of the other
        // extra axes alone.
        if (!(a.flags & (extraaxis::alongX | extraaxis::drawnIn3D))) a.flags2 &= ~extraaxis::rangeShared;
    }
    return drawn;
}

int16_t drawExtraXAxis(Chart* chart, ChartAxis* axis, double position, int16_t number, const ChartAxis* mainAxis,
                       char* const* categoryLabels) {
    if (number == -1) return 0;
    registerExtraAxis(chart, axis, number);
    computeAxisScale(axis);
    setAxisEndCoordsX(chart, axis, mainAxis);
    // Tested before the turned state, so category axes take this path either way and are never
    // swapped here.
    if (chart->layoutFlags & kExtraAxesRowCategories) {
        drawCategoryAxis(chart, axis, number, mainAxis, categoryLabels, static_cast<int16_t>(chart->kindFlags & 0x01),
                         0);
        return 1;
    }
    if (!(chart->stateFlags & chartstate::turned)) {
        drawAxis(-1000, axis, number, chart, 0);
        return 1;
    }
    double* corner = farCornerOfExtraAxes(chart, number);
    AxisRestore restore(axis, corner);
    // originY is overwritten before originX takes its old value, hence the copy.
    const double oldY = axis->originY;
    axis->placement = 4;
    // Measured back from the far end: position 20, 6 cm of later members and a length of 5 give 20
    // - 6 - 5 = 9.
    axis->originY = position - lengthAfterInChain(chart->axes, axis) - axis->length;
    axis->originX = oldY;
    if (corner) std::swap(corner[0], corner[1]);
    // Exchanged for this one drawing; the restore object puts the limits back.
    std::swap(axis->minimum, axis->maximum);
    drawAxis(-1000, axis, number, chart, 0);
    return 1;
}

int16_t drawExtraXAxes(Chart* chart, int16_t n, char* const* categoryLabels) {
    if (!stateAllowsExtraAxes(chart) || !isExtraAxesAxisNumber(n)) return 0;
    ChartAxis* axes = chart->axes;
    // The origin comes from axis 1 only if its placement is 1, otherwise from axis 2, but both
    // chains count for the length: origin 2 with chain offsets 10 and 8 gives 12.
    const ChartAxis& first = axes[0].placement == 1 ? axes[0] : axes[1];
    const double position =
        first.originX + std::max(getAxisChainOffset(axes, &axes[0]), getAxisChainOffset(axes, &axes[1]));
    int16_t drawn = 0;
    forMemberAndPrevious(axes, n, [&](int16_t member) {
        for (int16_t k = kFirstExtra; k <= kLastExtra; ++k) {
            ChartAxis& a = axes[k - 1];
            if (a.placement == 0 || !(a.flags & extraaxis::alongX) || (a.flags2 & extraaxis::rangeShared)) continue;
            a.flags2 |= extraaxis::rangeShared;
            drawn =
                static_cast<int16_t>(drawn + drawExtraXAxis(chart, &a, position, k, &axes[member - 1], categoryLabels));
        }
    });
    for (int16_t k = kFirstExtra; k <= kLastExtra; ++k) {
        ChartAxis& a = axes[k - 1];
        if (a.flags & extraaxis::alongX) a.flags2 &= ~extraaxis::rangeShared;
    }
    return drawn;
}
