// Scaling the axes of a chart.
#include "chart/model/axisscaling.h"

#include <initializer_list>
#include <utility>

#include "chart/model/chart.h"
#include "chart/model/chartframes.h"
#include "chart/model/scaledvalues.h"

namespace {

// Same bit as chartstate::turned. When it is set, the functions below exchange the x and y
// factors.
constexpr uint32_t kTurned = 0x8000;         // Chart::stateFlags
constexpr uint32_t kDepthAxis = 0x08000000;  // ChartAxis::flags
constexpr uint32_t kHorizontalAxis = 0x2000; // ChartAxis::flags
constexpr int16_t kAcrossByLengthLimit = 10; // titleOption below: extraValue runs along x

// Maps a link such as 0, -1 or a number above kChartAxisCount to -1, so the walks can test the
// sign and never index outside the array.
bool isAxisNumber(int32_t n) { return n >= 1 && n <= kChartAxisCount; }
int16_t linkOf(int16_t link) { return isAxisNumber(link) ? link : -1; }
// Pointer arithmetic gives the 1-based number, so &axes[0] gives 1. The axis must be an element of
// `axes`, not a copy.
int16_t numberOf(const ChartAxis* axes, const ChartAxis* axis) { return static_cast<int16_t>(axis - axes + 1); }

// Follows next (forward) or previous links from axis n: the last axis
// reached, or -1 when the walk meets an axis twice. *steps counts the links.
int16_t walkChain(const ChartAxis* axes, int16_t n, bool forward, int16_t* steps) {
    // Marking visited axes bounds the walk on links that form a ring. The start number must be
    // valid, as it is used as an index unchecked.
    bool seen[kChartAxisCount] = {};
    seen[n - 1] = true;
    int16_t count = 0;
    for (;;) {
        const int16_t link = linkOf(forward ? axes[n - 1].chainNext : axes[n - 1].chainPrevious);
        if (link < 0) break;
        if (seen[link - 1]) return -1;
        seen[link - 1] = true;
        n = link;
        ++count;
    }
    // Written only when the walk succeeds. With links 1 to 2 to 3, walking forward from 1 returns
    // 3 with 2 steps, and an axis without a link returns itself with 0.
    if (steps) *steps = count;
    return n;
}

// The last axis of the chain of axis n, or -1 when n is in no chain that
// can be walked both ways.
int16_t findChainEnd(const ChartAxis* axes, int16_t n, int16_t* steps) {
    const ChartAxis& axis = axes[n - 1];
    const int16_t previous = linkOf(axis.chainPrevious);
    // Starts at the previous neighbour, or at the next one for the first axis, so the steps depend
    // on the axis asked about. In a chain 1, 4, 5 axis 4 starts from 1 and gets 2 steps, while
    // axis 1 starts from 4 and gets 1.
    const int16_t start = previous > 0 ? previous : linkOf(axis.chainNext);
    if (start < 0 || walkChain(axes, n, false, nullptr) < 0) return -1;
    const int16_t end = walkChain(axes, start, true, steps);
    // The walk back from the end must be free of repeats too, because forEachBack follows the same
    // links without a check of its own.
    if (end < 0 || walkChain(axes, end, false, nullptr) < 0) return -1;
    return end;
}

// Calls visit for the chain's last axis and every axis before it.
template <typename Visit>
void forEachBack(ChartAxis* axes, int16_t end, Visit visit) {
    // Terminates only for an end that findChainEnd has returned. The visitor must leave
    // chainPrevious alone, as it is read after the visit.
    for (int16_t at = end; at > 0; at = linkOf(axes[at - 1].chainPrevious)) visit(&axes[at - 1]);
}

void scaleAlone(ChartAxis* axis, double factor) {
    axis->length *= factor;
    axis->chainGap *= factor;
}

} // namespace

int16_t isAxisInChain(const ChartAxis* axes, const ChartAxis* axis) {
    return findChainEnd(axes, numberOf(axes, axis), nullptr) > 0 ? 1 : 0;
}

int16_t scaleAxisChain(ChartAxis* axes, ChartAxis* axis, double factor, int16_t vertical) {
    int16_t steps = 0;
    const int16_t end = findChainEnd(axes, numberOf(axes, axis), &steps);
    if (end < 0) return 0;
    forEachBack(axes, end, [&](ChartAxis* a) { scaleAlone(a, factor); });
    const ChartAxis& last = axes[end - 1];
    // Taken from the last axis, which therefore stays put. With the anchor at 10 and factor 0.5,
    // starts at 2 and 6 move to 6 and 8, so the spacing shrinks in proportion with the lengths.
    const double anchor = vertical ? last.originY : last.originX;
    forEachBack(axes, end, [&](ChartAxis* a) {
        double& c = vertical ? a->originY : a->originX;
        c = anchor + factor * (c - anchor);
        a->flags2 |= kAxisScaledInPass;
    });
    return steps;
}

void scaleAxisLength(Chart* chart, ChartAxis* axis, const PartTransform& t) {
    // Scaling one chain member scales the others with it, so a caller going through the axes
    // reaches some that are already done. Without this test they would be scaled twice.
    if (axis->flags2 & kAxisScaledInPass) return;
    double a = t.scaleX;
    double b = t.scaleY;
    // On a turned chart the x axes run vertically, so from here `a` is the factor along x axes and
    // `b` the one along y axes.
    if (chart->stateFlags & kTurned) std::swap(a, b);
    ChartAxis* axes = chart->axes;
    const int16_t placement = axis->placement;
    if (placement >= 1 && placement <= 3) {
        if (isAxisInChain(axes, axis)) {
            scaleAxisChain(axes, axis, a, 0);
        } else {
            scaleAlone(axis, a);
            // values[3] is handled as a position across the axis, scaled about originY: with
            // originY 2, values[3] 12 and b 0.5 it becomes 7.
            axis->values[3] = axis->originY + b * (axis->values[3] - axis->originY);
        }
    } else if (usesAxes20And21(chart)) {
        // Returns without setting the mark, since nothing was scaled. On such a chart placements 4
        // to 19 are left alone.
        if (placement != 20 && placement != 21) return;
        scaleAlone(axis, b);
    } else if (placement >= 4 && placement <= 19) {
        if (isAxisInChain(axes, axis)) {
            scaleAxisChain(axes, axis, b, 1);
        } else {
            scaleAlone(axis, b);
            // The counterpart for a y axis, about originX: with originX 5, values[2] 15 and a 2 it
            // becomes 25.
            axis->values[2] = axis->originX - a * (axis->originX - axis->values[2]);
        }
    } else {
        return;
    }
    axis->flags2 |= kAxisScaledInPass;
}

namespace {

void scaleLabelFormat(Vgc* vgc, NumberLabelFormat* labels, const PartTransform& t) {
    // The affixes come first, while labels->style still holds the sizes from before the scaling.
    scaleAffixMarkup(vgc, &labels->prefix, labels->style, t.scaleX);
    scaleAffixMarkup(vgc, &labels->suffix, labels->style, t.scaleX);
    scaleTextStyle(&labels->style, t);
}

void scaleAxisLineWidths(ChartAxis* axis, double sx) {
    // Line widths and tickSize follow the horizontal factor whatever the direction of the axis,
    // and the turned state plays no part.
    for (LineStyleEntry* line : {&axis->axisLine, &axis->tickLine, &axis->minorTickLine, &axis->tickSets[0].line,
                                 &axis->tickSets[1].line, &axis->backgroundFrame})
        line->width = scaleWidth(line->width, sx);
    for (AxisMark& mark : axis->marks) {
        mark.line.width = scaleWidth(mark.line.width, sx);
        mark.style.frame.width = scaleWidth(mark.style.frame.width, sx);
    }
    axis->tickSize = scaleRounded(axis->tickSize, sx);
}

void scaleAxisTextSizes(Vgc* vgc, ChartAxis* axis, const PartTransform& t) {
    const double sx = t.scaleX;
    // Without a title text the title style is not scaled either. The same goes for a mark without
    // text below, except for its frame width, which scaleAxisLineWidths has already changed.
    if (axis->titleText) scaleMarkupText(vgc, &axis->titleText, &axis->titleStyle, sx);
    scaleLabelFormat(vgc, &axis->labels, t);
    scaleLabelFormat(vgc, &axis->labels2, t);
    scaleAxisLineWidths(axis, sx);
    for (AxisMark& mark : axis->marks)
        if (mark.text) scaleMarkupText(vgc, &mark.text, &mark.style, sx);
}

// The distances across the axis: d along the axis's normal, and the extra
// value by the factor of its own direction.
void scaleAxisDistances(Chart* chart, ChartAxis* axis, const PartTransform& t) {
    // Here `a` starts as the vertical factor, the reverse of scaleAxisLength, because these
    // distances lie across the axis: an x axis takes its tick lengths from scaleY.
    double a = t.scaleY;
    double c = t.scaleX;
    if (chart->stateFlags & kTurned) std::swap(a, c);
    const int16_t placement = axis->placement;
    const bool against20 = usesAxes20And21(chart) != 0;
    // Stays 1 for a placement the chart does not plot against, so its distances are not resized
    // and its extraValue is not touched.
    double d = 1.0;
    if (placement >= 1 && placement <= 3) {
        d = a;
        axis->extraValue = scaleRounded(axis->extraValue, a);
    } else if ((placement == 20 || placement == 21) && against20) {
        d = c;
        axis->extraValue = scaleRounded(axis->extraValue, a);
    } else if (placement >= 4 && placement <= 19 && !against20) {
        d = c;
        // A titleOption of 4 scales extraValue by `a`, one of 12 by `c`.
        axis->extraValue = scaleRounded(axis->extraValue, axis->titleOption < kAcrossByLengthLimit ? a : c);
    }
    for (int32_t* value : {&axis->offsetValue, &axis->tickLength, &axis->minorTickLength, &axis->labelDistance,
                           &axis->labelDistance2, &axis->tickSets[0].value, &axis->tickSets[1].value})
        *value = scaleRounded(*value, d);
    for (AxisMark& mark : axis->marks) {
        mark.size1 = scaleRounded(mark.size1, d);
        mark.size2 = scaleRounded(mark.size2, d);
    }
}

} // namespace

void scaleAxisTexts(Vgc* vgc, Chart* chart, ChartAxis* axis, Point reference, const PartTransform& t) {
    if (t.scaleSizes) scaleAxisTextSizes(vgc, axis, t);
    // The offset pairs follow the resize even when scaleSizes is off, unlike the sizes and
    // distances.
    for (int32_t(&pair)[2] : axis->offsets) scaleOffsetPair(pair, reference, t);
    if (t.scaleSizes) scaleAxisDistances(chart, axis, t);
}

void scaleAxisLengths(ChartAxis* axes, ChartAxis* excluded, double factor, int16_t vertical, int16_t onlyFlagged) {
    if (isUsableScale(factor)) {
        // Marking the excluded axis and its chain in advance makes the loop below pass over them
        // as if they were already scaled.
        if (excluded) {
            excluded->flags2 |= kAxisScaledInPass;
            const int16_t end = findChainEnd(axes, numberOf(axes, excluded), nullptr);
            if (end > 0) forEachBack(axes, end, [](ChartAxis* a) { a->flags2 |= kAxisScaledInPass; });
        }
        for (int32_t i = 0; i < kChartAxisCount; ++i) {
            ChartAxis* axis = &axes[i];
            // With both `vertical` and `onlyFlagged` set no axis passes, as one leaves out the
            // axes with kHorizontalAxis and the other those without it.
            if (axis->placement == 0 || (axis->flags2 & (kAxisScaledInPass | kAxisKeptInPlace)) ||
                (axis->flags & kDepthAxis) || (vertical && (axis->flags & kHorizontalAxis)) ||
                (onlyFlagged && !(axis->flags & kHorizontalAxis)))
                continue;
            if (isAxisInChain(axes, axis))
                scaleAxisChain(axes, axis, factor, vertical);
            else
                scaleAlone(axis, factor);
        }
    }
    // Runs for an unusable factor too. A mark left behind would make the next pass skip that axis.
    for (int32_t i = 0; i < kChartAxisCount; ++i) axes[i].flags2 &= ~kAxisScaledInPass;
}
