// Placement of the axes, the depth of the chart and the scale checks.
#include "chart/layout/axisplacement.h"

#include <algorithm>
#include <cmath>

#include "chart/layout/axischain.h"
#include "chart/layout/axisscale.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/layoutwork.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/alert.h"
#include "resources/stringids.h"

namespace {

// ChartAxis::flags
constexpr uint32_t kAxisPlacementFarSide = 0x02;
constexpr uint32_t kAxisPlacementMirrored = 0x04;
constexpr uint32_t kAxisPlacementHorizontalAxis = 0x2000;
// Chart::kindFlags
constexpr uint32_t kDepthKind = 0x01;
constexpr uint32_t kAxisPlacementProfileKind = 0x0400;
// ChartAxis::valueMode: the angle units of a polar chart.
constexpr int16_t kAxisPlacementAngleModes = 0x1fe;
// ChartCurve::options
constexpr uint32_t kBar = 0x04;
constexpr uint32_t kStacked = 0x08;
constexpr uint32_t kSideBarA = 0x10;
constexpr uint32_t kSideBarB = 0x20;
constexpr uint32_t kOverlaid = 0x40;
constexpr uint32_t kSideBarC = 0x80;
constexpr uint32_t kOwnDepth = 0x1000;
constexpr uint32_t kLine = 0x01;
constexpr uint32_t kSwitchedOff = 0x10000000;

constexpr double kLeastDepth = 0.03;

// Axis numbers count from 1, so axis n lies in axes[n - 1]. Here 1 and 2 are the bottom and top X
// axes, 4 and 5 the left and right Y axes and 20 the depth axis. The number is not range checked.
ChartAxis& axisOfAxisPlacement(Chart* chart, int n) { return chart->axes[n - 1]; }

// The scale factor of an axis in use; an axis that cannot show its scale
// is now linear and named in the message.
void scaleAxisPlacementAxis(ChartAxis* axis, const char* caption) {
    if (!computeAxisScale(axis)) showMessage(ids::analysis::axisScaleReset, 1, caption);
}

// Points at the three doubles x, y, z kept for axis n in the layout work, or is null when the
// chart has no layout work; callers test for that and then store nothing.
double* farCornerOfAxisPlacement(Chart* chart, int n) {
    ChartLayoutWork* work = getLayoutWork(chart);
    return work ? work->farCorner[n - 1] : nullptr;
}

void setFarCorner(Chart* chart, int n, double x, double y, double z) {
    if (double* corner = farCornerOfAxisPlacement(chart, n)) {
        corner[0] = x;
        corner[1] = y;
        corner[2] = z;
    }
}

// The larger chain offset of the two axes of a direction.
double extentOf(const Chart* chart, int first, int second) {
    return std::max(getAxisChainOffset(chart->axes, &chart->axes[first - 1]),
                    getAxisChainOffset(chart->axes, &chart->axes[second - 1]));
}

// A bar with none of the four arrangement bits fails this test, and computeChartDepth then counts
// it as a curve with its own place in the depth.
bool isSideBySideBar(uint32_t o) {
    return (o & kBar) && !(o & kOverlaid) && !(o & kSwitchedOff) &&
           (o & (kStacked | kSideBarC | kSideBarA | kSideBarB));
}

bool isStackedForDepth(uint32_t o) {
    if (!(o & kStacked)) return false;
    return ((o & kBar) && (o & kOverlaid)) || ((o & kLine) && !(o & kSwitchedOff));
}

// A curve's own share of the depth: its gap, and with a depth of its own
// the bar depth or its stored depth.
double curveDepth(const ChartCurve& c, double scale) {
    double d = c.depthOffset;
    if (c.options & kOwnDepth) {
        // The bar's depth is a percentage of one axis unit, turned into cm by `scale`: with
        // shapeValues[3] = 20, shapeValues[4] = 10 and scale 0.5 it is 90 / 100 * 0.5 = 0.45. In
        // the other branch shapeValues[1] is added without scaling.
        if ((c.options & kBar) && !(c.options & kOverlaid))
            d += (100.0 - c.shapeValues[3] + c.shapeValues[4]) / 100.0 * scale;
        else
            d += c.shapeValues[1];
    }
    return d;
}

// Moves the axis and every axis before it in its chain.
void moveChain(Chart* chart, ChartAxis* axis, double value, int16_t setY, int16_t setX) {
    // One value serves both directions, so a caller that needs different x and y calls twice with
    // one switch set each time. The axis itself is set here, the rest of its chain by
    // setChainOrigins.
    if (setY) axis->originY = value;
    if (setX) axis->originX = value;
    setChainOrigins(chart, axis, value, setY, setX);
}

// The mask leaves out bit 0x01 of valueMode, so an axis with that bit alone is not polar.
bool isPolar(const ChartAxis& bottomX) { return (bottomX.valueMode & kAxisPlacementAngleModes) != 0; }

// The axes before a main axis in its chain stand beyond it along its
// direction, in the order of the chain, each after the gap of the member
// that follows it; they share the main axis's position across.
void placeChainMembers(Chart* chart, ChartAxis* main, bool vertical) {
    ChartAxis* axes = chart->axes;
    // The pointer difference gives the 1-based axis number, so `main` must be an element of
    // chart->axes.
    const int16_t steps = countChainSteps(axes, static_cast<int16_t>(main - axes + 1));
    const ChartAxis* from = main;
    // `along` is the far end of the axis placed last. With a main axis at 2, length 10 and
    // chainGap 0.5, the first member starts at 12.5; if that is 4 long with a gap of 0.5, the next
    // starts at 17.
    double along = (vertical ? main->originY : main->originX) + main->length;
    for (int16_t i = 0; i < steps; ++i) {
        ChartAxis* at = getPreviousAxis(axes, from);
        if (!at) break;
        along += from->chainGap;
        if (vertical) {
            at->originY = along;
            at->originX = main->originX;
        } else {
            at->originX = along;
            at->originY = main->originY;
        }
        along += at->length;
        from = at;
    }
}

} // namespace

void computeChartDepth(Chart* chart, const ChartAxis* bottomX) {
    // A chart without a depth side in use keeps the length its depth axis already had.
    if (!chart->zInUse) return;
    const double span = std::fabs(bottomX->maximum - bottomX->minimum);
    // Centimetres per unit of the bottom axis, used to turn bar widths into depths. The absolute
    // span allows for reversed limits, and equal limits give 0 instead of a division by zero.
    const double s = span > 0 ? bottomX->length / span : 0.0;
    double total = 0;
    int32_t sideBars = 0, narrowed = 0, stacked = 0;
    double widest = 0, widestGap = 0, stackDepth = 0, stackGap = 0;
    for (int32_t n = 1; n <= chart->layoutCurveCount; ++n) {
        const ChartCurve& c = chart->slots[wrapCurveNumber(n)];
        const uint32_t o = c.options;
        // Each curve falls into one of three groups: side-by-side bars share one place, stacked
        // curves share another, and the remaining shown, unstacked curves each add their own
        // depth. A curve that fits none adds nothing.
        if (isSideBySideBar(o)) {
            ++sideBars;
            if (o & (kSideBarC | kSideBarA)) ++narrowed;
            if (o & kOwnDepth) {
                double f = (100.0 - c.shapeValues[3] + c.shapeValues[4]) / 100.0;
                if (o & kStacked) f += c.depthOffset;
                widest = std::max(widest, f);
            }
            if (o & (kStacked | kOwnDepth)) widestGap = std::max(widestGap, c.depthOffset);
        } else if (isStackedForDepth(o)) {
            ++stacked;
            if (o & kOwnDepth)
                stackDepth = std::max(stackDepth, c.shapeValues[1] + c.depthOffset);
            else
                stackGap = std::max(stackGap, c.depthOffset);
        } else if (!(o & kSwitchedOff) && !(o & kStacked)) {
            total += curveDepth(c, s);
        }
    }
    // The whole row of bars counts once, with its widest bar and its largest gap; narrowed bars
    // divide the width among them. With s = 0.5, two narrowed bars, widest 0.9 and gap 0.2 the row
    // adds 0.5 * 0.45 + 0.2 = 0.425.
    if (sideBars) total += s * (narrowed ? widest / narrowed : widest) + widestGap;
    if (stacked) total += stackDepth + stackGap;
    // placeAxes reads this length for the back of the chart, so it has to be computed before the
    // axes are placed.
    chart->axes[19].length = std::max(total, kLeastDepth);
}

bool curvesShareOneDepth(const Chart* chart) {
    int32_t shown = 0;
    for (int32_t n = 1; n <= chart->layoutCurveCount; ++n) {
        const uint32_t o = chart->slots[wrapCurveNumber(n)].options;
        if (o & kSwitchedOff) continue;
        if (!isSideBySideBar(o)) return false;
        ++shown;
    }
    // With every curve switched off, or no curve at all, the answer is false.
    return shown > 0;
}

void alignFlaggedAxes(Chart* chart, double coordinate, int16_t top) {
    for (ChartAxis& a : chart->axes) {
        // Placement 0 marks an axis that is not in use. The direction is read from the horizontal
        // flag, which placeAxes therefore sets on both X axes before it calls here.
        if (a.placement == 0 || !(a.flags & kAxisPlacementFarSide)) continue;
        if (top && (a.flags & kAxisPlacementHorizontalAxis))
            a.originY = coordinate;
        else if (!top && !(a.flags & kAxisPlacementHorizontalAxis) && a.placement != 20 && a.placement != 21)
            a.originX = coordinate;
    }
}

void placeAxes(Chart* chart) {
    ChartAxis& bottom = axisOfAxisPlacement(chart, 1);
    ChartAxis& topX = axisOfAxisPlacement(chart, 2);
    ChartAxis& left = axisOfAxisPlacement(chart, 4);
    ChartAxis& right = axisOfAxisPlacement(chart, 5);
    const bool depth = (chart->kindFlags & kDepthKind) != 0;
    // The back of the chart lies at negative z; a chart without depth gets 0, so the sums below
    // work for both.
    const double d = depth ? -(chart->axes[19].length * chart->zInUse) : 0.0;
    const double xExtent = extentOf(chart, 1, 2);
    const double yExtent = extentOf(chart, 4, 5);

    bottom.flags |= kAxisPlacementHorizontalAxis;
    topX.flags |= kAxisPlacementHorizontalAxis;
    // Neither of two opposite axes keeps the mirrored flag when both are in use; the Y axes get
    // the same treatment further down.
    if (chart->bottomXInUse && chart->topXInUse) {
        bottom.flags &= ~kAxisPlacementMirrored;
        topX.flags &= ~kAxisPlacementMirrored;
    }

    if (chart->leftYInUse) {
        if (chart->kindFlags & kAxisPlacementProfileKind) {
            // One Y axis per curve, stacked upwards with the curves' gaps.
            double y = bottom.originY;
            // The cap keeps the curve axes within axes 4 to 19; a seventeenth would overwrite the
            // depth axis.
            const int32_t curves = std::min<int32_t>(chart->leftYInUse, 16);
            for (int32_t i = 1; i <= curves; ++i) {
                ChartAxis& a = axisOfAxisPlacement(chart, 3 + i);
                if (i > 1) {
                    const ChartAxis& before = axisOfAxisPlacement(chart, 2 + i);
                    // Each axis starts at the top of the one before plus that curve's gap: origin
                    // 2, length 3 and gap 0.8 put the next at 5.8.
                    y = before.originY + before.length + chart->slots[wrapCurveNumber(i - 1)].depthOffset;
                }
                a.originY = y;
                a.originX = bottom.originX;
                setFarCorner(chart, 3 + i, bottom.originX + xExtent, y, bottom.offset);
            }
            setFarCorner(chart, 1, bottom.originX, left.originY + left.length, d + bottom.offset);
        } else {
            // The shared corner takes its y from the left axis and its x from the bottom axis, so
            // these two values decide where the plot stands.
            bottom.originY = left.originY;
            left.originX = bottom.originX;
            const double yEnd = left.originY + yExtent;
            setChainFarCorners(chart, &bottom, bottom.originX, yEnd);
            setFarCorner(chart, 1, bottom.originX, yEnd, d + bottom.offset);
            setChainFarCorners(chart, &left, bottom.originX + xExtent, left.originY);
            setFarCorner(chart, 4, bottom.originX + xExtent, left.originY, left.offset);
            alignFlaggedAxes(chart, yEnd, 1);
            // In a polar chart both origins move right and up by the Y extent, the radius, to the
            // centre of the circle: (2, 3) with extent 5 becomes (7, 8). The far corners stored
            // above keep the positions from before the move.
            if (isPolar(bottom)) {
                bottom.renderOption = chart->renderOption;
                bottom.renderOption2 = chart->renderOption2;
                bottom.originX += yExtent;
                bottom.originY += yExtent;
                left.originX = bottom.originX;
                left.originY = bottom.originY;
            }
            if (chart->topXInUse) {
                // Read afresh from left.originY, because the polar step may have moved it since
                // yEnd was computed.
                const double topY = left.originY + yExtent;
                moveChain(chart, &topX, topY, 1, 0);
                moveChain(chart, &topX, left.originX, 0, 1);
                setChainFarCorners(chart, &topX, topX.originX, topY);
                setFarCorner(chart, 2, topX.originX, topY, d + topX.offset);
            }
            alignFlaggedAxes(chart, bottom.originX + xExtent, 0);
        }
    }

    if (chart->rightYInUse) {
        const double x = bottom.originX + xExtent;
        moveChain(chart, &right, x, 0, 1);
        moveChain(chart, &right, bottom.originY, 1, 0);
        right.offset = d;
        setChainFarCorners(chart, &right, bottom.originX, right.originY);
        setFarCorner(chart, 5, bottom.originX, right.originY, right.offset);
        // The top X axis's far corner has to meet the right Y axis, so its x is replaced; its y
        // and z stay as they were.
        if (chart->topXInUse) {
            if (double* corner = farCornerOfAxisPlacement(chart, 2)) corner[0] = x;
        }
    }

    if (chart->leftYInUse && chart->rightYInUse) {
        left.flags &= ~kAxisPlacementMirrored;
        right.flags &= ~kAxisPlacementMirrored;
    }

    if (depth) {
        // This replaces the offset the right axis was given above. Only an unturned chart adds the
        // bottom axis's own offset to the depth.
        const double z = (chart->stateFlags & chartstate::turned) ? d : d + bottom.offset;
        if (chart->leftYInUse) left.offset = z;
        if (chart->rightYInUse) right.offset = z;
    }

    // Chain members are placed last, since they are measured from the final origins of their main
    // axes. Profile charts are left out: there the axes from 4 on belong to the curves.
    if (!(chart->kindFlags & kAxisPlacementProfileKind)) {
        if (chart->bottomXInUse) placeChainMembers(chart, &bottom, false);
        if (chart->topXInUse) placeChainMembers(chart, &topX, false);
        if (chart->leftYInUse) placeChainMembers(chart, &left, true);
        if (chart->rightYInUse) placeChainMembers(chart, &right, true);
    }
}

void checkAxisScales(Chart* chart) {
    ChartAxis& bottom = axisOfAxisPlacement(chart, 1);
    ChartAxis& topX = axisOfAxisPlacement(chart, 2);
    ChartAxis& left = axisOfAxisPlacement(chart, 4);
    ChartAxis& right = axisOfAxisPlacement(chart, 5);
    ChartAxis& z = axisOfAxisPlacement(chart, 20);
    // Each axis gets its end positions relative to an axis of the other direction; the top X or
    // right Y axis steps in when the usual partner is not in use.
    ChartAxis* xPartner = chart->bottomXInUse ? &bottom : &topX;
    ChartAxis* yPartner = chart->leftYInUse ? &left : &right;

    if (chart->leftYInUse) {
        const int32_t axes =
            (chart->kindFlags & kAxisPlacementProfileKind) ? std::min<int32_t>(chart->leftYInUse, 16) : 1;
        for (int32_t i = 1; i <= axes; ++i) {
            ChartAxis& a = axisOfAxisPlacement(chart, 3 + i);
            scaleAxisPlacementAxis(&a, "L Y");
            setAxisEndCoords(chart, &a, xPartner);
        }
    }
    // In a profile chart axis 5 is the second curve's Y axis, already handled by the loop above.
    if (chart->rightYInUse && !(chart->kindFlags & kAxisPlacementProfileKind)) {
        scaleAxisPlacementAxis(&right, "R Y");
        setAxisEndCoords(chart, &right, xPartner);
        // These two entries must follow setAxisEndCoords so that they hold the drawing x of the
        // partner's start and end whatever that call stored.
        right.endPoints[4] = toDrawingCoord(chart, xPartner->originX);
        right.endPoints[5] = toDrawingCoord(chart, xPartner->originX + xPartner->length);
    }
    if (chart->bottomXInUse) {
        scaleAxisPlacementAxis(&bottom, "U X");
        setAxisEndCoordsX(chart, &bottom, yPartner);
    }
    if (chart->topXInUse) {
        scaleAxisPlacementAxis(&topX, "O X");
        setAxisEndCoordsX(chart, &topX, yPartner);
    }
    if (chart->zInUse) {
        scaleAxisPlacementAxis(&z, "Z");
        setAxisEndCoordsZ(chart, &z, xPartner);
    }
}

void shiftPolarAxes(Chart* chart) {
    ChartAxis& bottom = axisOfAxisPlacement(chart, 1);
    ChartAxis& left = axisOfAxisPlacement(chart, 4);
    // Both axes must be in use and the bottom axis must carry an angle mode, otherwise nothing
    // moves.
    if (!bottom.placement || !left.placement || !isPolar(bottom)) return;
    const double l = left.length;
    // Takes back the polar move of placeAxes when the Y extent equals the left axis's length: (7,
    // 8) with length 5 returns to (2, 3). The shift is relative, so every further call moves the
    // axes again.
    bottom.originY = left.originY - l;
    bottom.originX -= l;
    left.originX = bottom.originX;
    left.originY = bottom.originY;
}
