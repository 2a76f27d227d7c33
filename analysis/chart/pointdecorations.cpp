/*
 * Turns a curve's points into drawn marks by mapping data values to drawing coordinates through
 * the axes and passing the result to the chart's emitters. Pen, fill and draw flags are state on
 * the chart, so they are set just before the emission they concern. Horizontal and vertical
 * segments go through drawClippedLine, while the radial lines of a polar chart are cut at the axis
 * length instead. The clipping limits are the endPoints of the Y-value axis, which the label code
 * widens for a moment and then restores. Drawing also adds legend sample bits to the curve.
 */
#include "analysis/chart/pointdecorations.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/chart/curvebits.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/colourramp.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/valuelabel.h"
#include "chart/layout/valuemapping.h"
#include "chart/model/chart.h"
#include "chart/model/datastore.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/areapolygon.h"
#include "framework/base/alert.h"
#include "framework/base/missingvalue.h"
#include "resources/stringids.h"

namespace analysis {

namespace {

// Draw-flag commands of the decorations.
constexpr uint16_t kLineOption = 0x100;
constexpr uint16_t kClearLineOption = 0x8000;
constexpr uint16_t kOverride = 0x80;
constexpr uint16_t kClearOverride = 0x2000;
constexpr uint16_t kFilled = 0x8;
constexpr uint16_t kLineAfterFill = 0x9;
// The fill of a step line takes at most this many points of both runs.
constexpr int32_t kMaxStepFillPoints = 4086;
// Chart::stateFlags: value labels half way down go to the chart's bottom.
constexpr uint32_t kLabelsToChartBottom = 0x20000000;

bool isValue(double v) { return !isMissingValue(v); }

void useLineAttributes(Chart* chart, const ChartCurve& c) { setAttributes(chart, &c.line2, &c.fill2); }
void useMarkerAttributes(Chart* chart, const ChartCurve& c) { setAttributes(chart, &c.line1, &c.fill1); }

// Transform 0 passes the value through unchanged. The scale limits and the Z value must go through
// the same transform, or their ratio would mean nothing.
double transformed(int16_t transform, double v) {
    return transform == 0 ? v : transformScale(static_cast<uint8_t>(transform), v);
}

// The colour of a marker by the Z value of its row on the colour scale of
// axis 21.
void colourMarkerByValue(Chart* chart, const ChartCurve& c, int32_t row) {
    // Set ahead of the checks below, so the override is on even when no colour is found. The
    // caller has to clear it after the marker on every path.
    setDrawFlags(chart, kOverride);
    const ChartDataStore& s = chart->dataStore;
    if (!s.cells || row < 1 || row > s.rows || c.zColumn < 1 || c.zColumn > s.columns) return;
    const double z = s.cells[row][c.zColumn];
    if (!isValue(z)) return;
    const ChartAxis& scale = chart->axes[20];
    const double low = transformed(scale.scaleTransform, scale.minimum);
    const double high = transformed(scale.scaleTransform, scale.maximum);
    const double span = high - low;
    // Position of z between the transformed limits. Without a transform, limits 20 to 60 and z =
    // 30 give 10 / 40 = 0.25; a falling scale from 60 to 20 gives -30 / -40 = 0.75. Equal limits
    // give 0 instead of a division by zero.
    double t = span != 0 ? (transformed(scale.scaleTransform, z) - low) / span : 0.0;
    // The finite test comes first because std::clamp would let a NaN through; a NaN or an infinity
    // takes the colour at 0.
    t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    ColourRecord colour{};
    interpolateColour(&colour, chart->legendFill.colour, chart->legendFill.background, t, chart->legendFill.kind);
    setOverrideColour(chart, colour);
}

// The base of drop lines: 0 on the Y-value axis when it lies between its
// limits, else the plot's bottom (top for a falling axis).
int32_t dropLineBase(const Chart* chart, const ChartAxis* yAxis) {
    if (isInRange(0.0, yAxis->minimum, yAxis->maximum)) return mapAxisValue(chart, 0.0, yAxis);
    return yAxis->maximum > yAxis->minimum ? yAxis->endPoints[kClipBottom] : yAxis->endPoints[kClipTop];
}

// Radial lines of a polar chart from every point to the centre.
bool drawRadialLines(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, const double* x, const double* y,
                     int32_t n, int32_t z, uint32_t mode) {
    const int32_t cx = toDrawingCoordQuiet(chart, yAxis->originX);
    const int32_t cy = toDrawingCoordQuiet(chart, yAxis->originY);
    const int32_t length = toDrawingCoordQuiet(chart, yAxis->length);
    bool drawn = false;
    for (int32_t i = 1; i <= n; ++i) {
        if (!isValue(y[i])) continue;
        // The mapped Y value less the centre's Y coordinate is the radius. Values that map below
        // the centre have no radius and are skipped.
        int32_t r = mapAxisValue(chart, y[i], yAxis) - cy;
        if (r < 0) continue;
        // A point beyond the rim gets a line of full axis length with the line option off. In
        // stems mode the next point that fits turns the option on again, so the cut does not carry
        // over to it.
        if (r > length) {
            r = length;
            setDrawFlags(chart, kClearLineOption);
        } else if (mode == decoration::stems) {
            setDrawFlags(chart, kLineOption);
        }
        if (!isValue(x[i])) continue;
        int32_t ex = 0, ey = 0;
        polarToDrawing(chart, &ex, &ey, r, x[i], xAxis);
        emitLine(chart, ex, ey, z, cx, cy, z);
        drawn = true;
    }
    // Leaves the option off whatever the last point set, including a point that was skipped for
    // its missing angle after the flag was set.
    setDrawFlags(chart, kClearLineOption);
    return drawn;
}

bool inHorizontalRange(int32_t px, const int32_t* rect) { return isIntInRange(px, rect[kClipLeft], rect[kClipRight]); }

} // namespace

// A value equal to a bound counts as inside: with the bounds 100 and 0, 100 stays and gives false,
// while 120 becomes 100 and gives true.
bool clampToRange(int32_t* value, int32_t low, int32_t high) {
    const int32_t lo = std::min(low, high), hi = std::max(low, high);
    if (*value < lo) {
        *value = lo;
        return true;
    }
    if (*value > hi) {
        *value = hi;
        return true;
    }
    return false;
}

int16_t drawClippedLine(Chart* chart, int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                        const int32_t* rect, bool flagSwitch) {
    // With flagSwitch the option is still on at return, also when the line is skipped, so turning
    // it off is left to the caller.
    if (flagSwitch) setDrawFlags(chart, kLineOption);
    const int32_t top = rect[kClipTop], bottom = rect[kClipBottom];
    const int32_t left = rect[kClipLeft], right = rect[kClipRight];
    // These two tests must precede the clamping, which would otherwise pull a line lying wholly to
    // one side onto the edge of the rectangle and draw it there.
    if (!isIntInRange(y1, bottom, top) && !isIntInRange(y2, bottom, top)) return 0;
    if (!isIntInRange(x1, left, right) && !isIntInRange(x2, left, right)) return 0;
    bool clamped = clampToRange(&y1, bottom, top);
    // The call stands before `|| clamped` so that it runs even when an earlier coordinate was
    // already clamped. Swapping the operands would leave later coordinates outside the rectangle.
    // The `drawn` updates in this file use the same order for the same reason.
    clamped = clampToRange(&y2, bottom, top) || clamped;
    clamped = clampToRange(&x1, left, right) || clamped;
    clamped = clampToRange(&x2, left, right) || clamped;
    if (clamped && flagSwitch) setDrawFlags(chart, kClearLineOption);
    emitLine(chart, x1, y1, z1, x2, y2, z2);
    if (clamped && flagSwitch) setDrawFlags(chart, kLineOption);
    return 1;
}

int16_t drawPointDecorations(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curve,
                             const double* x, const double* y, const int32_t* rows, int32_t n, int32_t z,
                             uint32_t mode) {
    ChartCurve& c = chart->slots[wrapCurveNumber(curve)];
    // The legend bits are set before any point is looked at, so they appear even if nothing is
    // emitted. The mode is compared as a whole, so a call must pass exactly one mode; a
    // combination of bits matches no branch.
    if (mode == decoration::stems) c.legendSymbolWord |= 0x8;
    if (mode == decoration::markers) c.legendSymbolWord |= 0x2 | 0x10000;
    if (mode == decoration::dropLines) c.legendSymbolWord |= 0x4;
    const bool filled = (c.options & curvebit::filledMarkers) && getUserSymbol(&c) != 0;
    const bool polar = (chart->kindFlags & chartflag::polarLayout) != 0;
    const int32_t size = getMarkerSize(&c);
    useLineAttributes(chart, c);
    setMarkerSymbol(chart, c.styleWord);
    const int32_t* rect = yAxis->endPoints;
    bool drawn = false;
    if (mode == decoration::markers || mode == decoration::dropLines) {
        const int32_t base = dropLineBase(chart, yAxis);
        const int32_t interval = getMarkerInterval(&c);
        const bool colourByValue = (chart->kindFlags & chartflag::colourMarkersByValue) && c.zColumn > 0;
        // Starting at 1 makes the first point count. With an interval of 2 the counter goes 1 to 0
        // at point 1, is raised to 3 and reaches 0 again at point 4, then at 7. A chosen point
        // that cannot be mapped uses up its turn; its neighbour does not take its place.
        int64_t countdown = 1;
        for (int32_t i = 1; i <= n; ++i) {
            --countdown;
            if (countdown > 0) continue;
            countdown += interval + 1;
            int32_t px = 0, py = 0;
            if (!mapCurvePoint(chart, &px, &py, x[i], y[i], xAxis, yAxis, 0)) continue;
            if (mode == decoration::dropLines && !polar) {
                useLineAttributes(chart, c);
                drawn = drawClippedLine(chart, px, py, z, px, base, z, rect, false) || drawn;
            }
            if (mode == decoration::markers && pointInClipBox(px, py, rect)) {
                useMarkerAttributes(chart, c);
                // Without `rows` the point's own index serves as the chart row whose Z value is
                // looked up.
                if (colourByValue) colourMarkerByValue(chart, c, rows ? rows[i] : i);
                const int16_t missed = filled ? emitMarkerInRect(chart, px, py, z, size, rect)
                                              : emitOutlinedMarkerInRect(chart, px, py, z, size, rect);
                // The emitters' result is 0 for a marker that was placed, but a marker of size
                // below 1 still does not count as drawn.
                drawn = drawn || (missed == 0 && size >= 1);
                // Ends the override that colourMarkerByValue switched on, so that it cannot reach
                // what is emitted next.
                setDrawFlags(chart, kClearOverride);
                useMarkerAttributes(chart, c);
            }
        }
    }
    useLineAttributes(chart, c);
    // The loop above leaves the drop lines of a polar chart to this call. Stems are drawn here
    // too, and on a chart that is not polar the stems mode sets its legend bit but emits nothing.
    if (polar && (mode == decoration::stems || mode == decoration::dropLines))
        drawn = drawRadialLines(chart, xAxis, yAxis, x, y, n, z, mode) || drawn;
    return drawn ? 1 : 0;
}

int16_t drawStepLine(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curve, const double* x,
                     const double* y, int32_t n, int32_t z) {
    ChartCurve& c = chart->slots[wrapCurveNumber(curve)];
    if (n < 2) {
        showMessage(ids::analysis::tooFewPoints, 1, tableColumnOf(chart->dataStore, c.yColumn), 2);
        return 0;
    }
    setPrimitiveLevel(chart, 255);
    const int32_t* rect = yAxis->endPoints;
    // The base is the height of value 0, moved to the nearer plot edge when 0 is out of view, so
    // the bottom line of a cut area stays inside the plot.
    int32_t base = mapAxisValue(chart, 0.0, yAxis);
    clampToRange(&base, rect[kClipBottom], rect[kClipTop]);
    const bool fillWanted = (c.options & curvebit::fillToBaseline) != 0;
    bool drawn = false;
    // The stretch of points inside the plot's horizontal range.
    int32_t firstInside = 0, lastInside = 0;
    if (fillWanted) {
        // Finds the first and last point whose X lies inside the plot; Y is not looked at. Index 0
        // can stand for "none" because the points start at 1.
        for (int32_t i = 1; i <= n; ++i) {
            if (!isValue(x[i]) || !inHorizontalRange(mapAxisValue(chart, x[i], xAxis), rect)) continue;
            if (!firstInside) firstInside = i;
            lastInside = i;
        }
    }
    const bool cut = firstInside != 0 && (firstInside != 1 || lastInside != n);
    // The limit counts all n points twice, once for the base and once for the curve, not just the
    // visible ones. A longer curve skips the fill and goes on to its line; the 64-bit product
    // keeps a large n from overflowing.
    if (fillWanted && firstInside != 0 && 2 * static_cast<int64_t>(n) <= kMaxStepFillPoints) {
        const int32_t m = lastInside - firstInside + 1;
        std::vector<double> bx(static_cast<size_t>(m) + 1), by(static_cast<size_t>(m) + 1);
        std::vector<double> cx(static_cast<size_t>(m) + 1), cy(static_cast<size_t>(m) + 1);
        // Element 0 of these arrays holds the number of points. Both runs share their X values;
        // the first lies at 0 and the second follows the curve.
        bx[0] = by[0] = cx[0] = cy[0] = m;
        for (int32_t k = 1; k <= m; ++k) {
            bx[k] = cx[k] = x[firstInside + k - 1];
            by[k] = 0.0;
            cy[k] = y[firstInside + k - 1];
        }
        c.legendSymbolWord |= 0x10;
        useLineAttributes(chart, c);
        // For a cut area the line switch is off during the fill. The kept word is put back before
        // the failure check, so both ways out leave the curve's own setting, which is tested again
        // further down.
        const uint32_t keptState = c.options5;
        if (cut) c.options5 &= ~curvestate::lineSwitchOn;
        setDrawFlags(chart, kFilled);
        const int16_t filledOk =
            drawAreaBetween(chart, curve, yAxis, xAxis, m, bx.data(), by.data(), m, cx.data(), cy.data(), z);
        c.options5 = keptState;
        if (!filledOk || (chart->stateFlags & chartstate::error)) {
            chart->stateFlags |= chartstate::resultWriteFailed;
            return 0;
        }
        drawn = m >= 2;
    }
    setDrawFlags(chart, kLineAfterFill);
    useLineAttributes(chart, c);
    c.legendSymbolWord |= 0x800;
    // A filled curve with its line switch off ends here with the fill alone. A curve without a
    // fill gets its line whatever the switch says.
    if (!(c.options5 & curvestate::lineSwitchOn) && fillWanted) return drawn ? 1 : 0;
    c.legendSymbolWord |= 0x1;
    // The shift centres steps on points one unit apart: for X values 1, 2, 3 the steps change at
    // 0.5, 1.5 and 2.5, and the value at 1 spans 0.5 to 1.5.
    const double shift = (c.options & curvebit::halfStepShift) ? -0.5 : 0.0;
    bool havePrevious = false;
    int32_t px = 0, py = 0;
    double lastX = 0;
    for (int32_t i = 1; i <= n; ++i) {
        // A missing value breaks the line; the next complete point starts a new stretch with no
        // connection back.
        if (!isValue(x[i]) || !isValue(y[i])) {
            havePrevious = false;
            continue;
        }
        const int32_t nx = mapAxisValue(chart, x[i] + shift, xAxis);
        const int32_t ny = mapAxisValue(chart, y[i], yAxis);
        // Each step runs level at the previous Y and then upright to the new one. A point beyond
        // the sides draws nothing itself but still becomes the previous point, so the step from it
        // into the plot starts at the edge.
        if (havePrevious && inHorizontalRange(nx, rect)) {
            drawn = drawClippedLine(chart, px, py, z, nx, py, z, rect, false) || drawn;
            drawn = drawClippedLine(chart, nx, py, z, nx, ny, z, rect, false) || drawn;
        }
        px = nx;
        py = ny;
        lastX = x[i] + shift;
        havePrevious = true;
    }
    // Shifted steps need a closing piece, since the last point has no successor: in the example
    // above it runs from 2.5 to 3.5.
    if (shift != 0.0 && havePrevious) {
        const int32_t end = mapAxisValue(chart, lastX + 1.0, xAxis);
        if (inHorizontalRange(end, rect)) drawn = drawClippedLine(chart, px, py, z, end, py, z, rect, false) || drawn;
    }
    // The edges of a filled area cut at the plot's sides.
    if (fillWanted && cut) {
        const int32_t x1 = mapAxisValue(chart, x[firstInside] + shift, xAxis);
        const int32_t x2 = mapAxisValue(chart, x[lastInside] + shift, xAxis);
        drawn = drawClippedLine(chart, x1, base, z, x2, base, z, rect, false) || drawn;
        // An upright edge is drawn where the curve itself begins or ends inside the plot; a side
        // where the points run on beyond it gets none.
        if (firstInside == 1 && isValue(y[1]))
            drawn = drawClippedLine(chart, x1, base, z, x1, mapAxisValue(chart, y[1], yAxis), z, rect, false) || drawn;
        if (lastInside == n && isValue(y[n]))
            drawn = drawClippedLine(chart, x2, base, z, x2, mapAxisValue(chart, y[n], yAxis), z, rect, false) || drawn;
    }
    return drawn ? 1 : 0;
}

int16_t drawValueLabels(Chart* chart, ChartAxis* xAxis, ChartAxis* yAxis, const int32_t* rows, int32_t curve,
                        const double* x, const double* y, int32_t n, int32_t z, int32_t width) {
    ChartCurve& c = chart->slots[wrapCurveNumber(curve)];
    const uint32_t flags = c.options3;
    const bool hasNext = yAxis->chainNext >= 1 && yAxis->chainNext <= kChartAxisCount;
    const bool hasPrevious = yAxis->chainPrevious >= 1 && yAxis->chainPrevious <= kChartAxisCount;
    const int32_t outerTop = chart->textExtent.maxY, outerBottom = chart->textExtent.minY;
    const ChartDataStore& s = chart->dataStore;
    auto rowName = [&](int32_t i) -> const char* {
        const int32_t row = rows ? rows[i] : i;
        return s.rowNames && row >= 0 && row <= s.rows && s.rowNames[row] ? s.rowNames[row] : "";
    };
    bool drawn = false;
    // The bottom wins when both edge bits apply. An edge counts for this axis only if no further
    // axis is chained on that side.
    const bool edgeBottom = (flags & 0x2) && !hasNext;
    const bool edgeTop = !edgeBottom && (flags & 0x4) && !hasPrevious;
    if (edgeBottom || edgeTop) {
        int32_t keptX[4], keptY[4];
        std::copy_n(xAxis->endPoints, 4, keptX);
        std::copy_n(yAxis->endPoints, 4, keptY);
        // Widened to the outer extent so that labels at its edge are not clipped away. The loop
        // below must not return early, or both axes would keep the wrong limits.
        for (ChartAxis* a : {xAxis, yAxis}) {
            a->endPoints[kClipTop] = outerTop;
            a->endPoints[kClipBottom] = outerBottom;
        }
        const int32_t ly = edgeBottom ? outerBottom : outerTop;
        for (int32_t i = 1; i <= n; ++i) {
            if (!isValue(x[i]) || !isValue(y[i])) continue;
            const int32_t lx = mapAxisValue(chart, x[i], xAxis);
            drawn =
                drawValueLabel(chart, lx, ly, z, width, 0, yAxis, y[i], 0, 0, rowName(i), c.valueLabels.style, &c) ||
                drawn;
        }
        std::copy_n(keptX, 4, xAxis->endPoints);
        std::copy_n(keptY, 4, yAxis->endPoints);
        return drawn ? 1 : 0;
    }
    // An axis with a neighbour on the requested side draws no labels at all; it does not fall back
    // to labels at the points.
    if (((flags & 0x2) && hasNext) || ((flags & 0x4) && hasPrevious)) return 0;
    for (int32_t i = 1; i <= n; ++i) {
        int32_t px = 0, py = 0;
        if (!mapCurvePoint(chart, &px, &py, x[i], y[i], xAxis, yAxis, 0) || !pointInClipBox(px, py, yAxis->endPoints))
            continue;
        // Half way means the middle between point and bottom: a point at 300 over a bottom at 100
        // gets its label at 200. The limits are widened for one label at a time because the next
        // point is tested against the plot's own rectangle.
        if (flags & 0x40) {
            const int32_t bottom =
                (chart->stateFlags & kLabelsToChartBottom) ? outerBottom : yAxis->endPoints[kClipBottom];
            const int32_t keptTop = yAxis->endPoints[kClipTop], keptBottom = yAxis->endPoints[kClipBottom];
            yAxis->endPoints[kClipTop] = outerTop;
            yAxis->endPoints[kClipBottom] = outerBottom;
            drawn = drawValueLabel(chart, px, (py + bottom) / 2, z, width, 0, yAxis, y[i], 0, 0, rowName(i),
                                   c.valueLabels.style, &c) ||
                    drawn;
            yAxis->endPoints[kClipTop] = keptTop;
            yAxis->endPoints[kClipBottom] = keptBottom;
        } else {
            drawn =
                drawValueLabel(chart, px, py, z, width, 0, yAxis, y[i], 0, 0, rowName(i), c.valueLabels.style, &c) ||
                drawn;
        }
    }
    return drawn ? 1 : 0;
}

} // namespace analysis
