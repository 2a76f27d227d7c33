/*
 * Draws a chart whose data rows become circles placed by their X and Y values and sized by their Z
 * value. The limits of axes 1, 4 and 20 are settled first, since positions and the single size
 * factor derive from them; the X and Y limits are then widened so that circles near the border
 * fit, and the axes are drawn before the circles. The same rows are drawn again for each pairing
 * of chained X and Y axes. Legend, caption and result table follow. The stages share the Chart's
 * axes, template curve and slots, and a failure shows as a 0 result.
 */
#include "chart/render/bubblechart.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <string>

#include "chart/layout/autoscale.h"
#include "chart/layout/axischain.h"
#include "chart/layout/axislayout.h"
#include "chart/layout/axisplacement.h"
#include "chart/layout/axisscale.h"
#include "chart/layout/chartcolumns.h"
#include "chart/layout/columnscans.h"
#include "chart/layout/columntitle.h"
#include "chart/layout/curvecommands.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/extraaxes.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/legendlayout.h"
#include "chart/layout/plotframe.h"
#include "chart/layout/prepass.h"
#include "chart/layout/resultcells.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/layout/valuelabel.h"
#include "chart/layout/valuemapping.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/alert.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"

namespace {

// Chart::stateFlags
constexpr uint32_t kPlotFrameWanted = 0x02;
constexpr uint32_t kReferenceLinesOn = 0x08;
constexpr uint32_t kRetitleX = 0x200;
constexpr uint32_t kRetitleY = 0x02000000;
constexpr uint32_t kRescaleAlways = 0x04000000;
constexpr uint32_t kKeepXLimits = 0x100;
constexpr uint32_t kFitAlways = 0x80000;
constexpr uint32_t kShareRanges = 0x08000000 | 0x40000000;
constexpr uint32_t kResultTable = 0x800000;
// Chart::previousKindFlags
constexpr uint32_t kKeptReferenceLines = 0x100;
// ChartCurve::options, options5, options3
constexpr uint32_t kAsMarker = 0x100;
constexpr uint32_t kFilled = 0x200;
constexpr uint32_t kOutlined = 0x200000;
// Set by the first layout; drawBubbleChart removes it when a Z limit is negative, as the square
// root needs values from 0 up.
constexpr uint32_t kAreaProportional = 0x800000;
constexpr uint32_t kSlotDrawn = 0x40;
constexpr uint32_t kLabelsOn = 0x01;
constexpr uint32_t kLabelBelow = 0x08;
constexpr uint32_t kLabelAbove = 0x10;
// ChartAxis::flags
constexpr uint32_t kKeptMaximum = 0x200;
constexpr uint32_t kFarSide = 0x02;
constexpr int16_t kRegistryParent = 20000;
constexpr int32_t kMostChainMembers = 21;

// No range check: callers pass 1, 4, 20 or a number from walkChain, whose starting axis must
// itself be valid.
ChartAxis& axisOf(Chart* chart, int16_t n) { return chart->axes[n - 1]; }

bool isValue(double v) { return v < kMissingValue && !std::isnan(v); }

// The legend's flag word is kept in the bytes of the first value box's value1, so writing that
// field changes the legend's flags and the other way round.
uint32_t& legendWordOf(Chart* chart) { return reinterpret_cast<uint32_t&>(chart->valueBoxes[0].value1); }

bool legendOff(Chart* chart) { return (legendWordOf(chart) & legendflag::off) != 0; }

// The axes of a chain from axis n along the previous links: at most 21, a
// link outside 1..21 ends it, and a chain with a cycle is axis n alone.
int32_t walkChain(const Chart* chart, int16_t n, int16_t out[kMostChainMembers]) {
    int32_t count = 0;
    out[count++] = n;
    int16_t at = n;
    while (count < kMostChainMembers) {
        const int16_t next = chart->axes[at - 1].chainPrevious;
        if (next < 1 || next > kMostChainMembers) break;
        // A repeated axis proves a cycle. Links 1, 5, 7, 5 give back the count 1, and out[0] still
        // holds axis 1, so the caller draws that one alone.
        if (std::find(out, out + count, next) != out + count) return 1;
        out[count++] = next;
        at = next;
    }
    return count;
}

// Centimetres per unit of the transformed scale: a 12 cm axis whose transformed limits are 0 and 3
// gives 4. The result 0 stands for limits that coincide or cannot be transformed, and fitBubbles
// gives up on it.
double scaleOf(const ChartAxis& axis) {
    const auto t = static_cast<uint8_t>(axis.scaleTransform & 0xFF);
    const double span = transformScale(t, axis.maximum) - transformScale(t, axis.minimum);
    return span != 0 && std::isfinite(span) ? axis.length / span : 0.0;
}

// The position (cm) of a value along the axis, false when the transform
// cannot take it.
bool positionOf(const ChartAxis& axis, double factor, double origin, double v, double* out) {
    const auto t = static_cast<uint8_t>(axis.scaleTransform & 0xFF);
    const double p = transformScale(t, v);
    if (!std::isfinite(p)) return false;
    *out = origin + (p - transformScale(t, axis.minimum)) * factor;
    return std::isfinite(*out);
}

// X range (and Y, which also sets the Z range): 0 when a range failed.
int16_t scaleDataAxis(Chart* chart, ChartAxis& axis, int16_t type, int16_t rescale, const char* name) {
    double low = 0, high = 0;
    if (!getColumnTypeRange(type, chart, &low, &high, 0)) return 0;
    axis.values[0] = low;
    axis.values[1] = high;
    if (!rescale) return 1;
    axis.minimum = low;
    axis.maximum = high;
    checkAxisScale(&axis, name);
    if (!((chart->stateFlags & kKeepXLimits) && (axis.flags & kKeptMaximum))) axis.flags &= ~kKeptMaximum;
    int32_t dates = 0;
    collectAxisDateFormats(chart, &axis, type, &dates);
    // A column of equal values, all 5 say, gets limits 5 and 6; a zero span would leave no factor
    // to place points by.
    if (std::fabs(axis.maximum - axis.minimum) < 1e-300) axis.maximum = axis.minimum + 1;
    // Last, because the widening above adds to the maximum as the upper limit, which a reversed
    // axis no longer has after the swap.
    swapReversedAxisLimits(&axis);
    return 1;
}

int16_t scaleZAxis(Chart* chart, ChartAxis& z, int16_t rescale) {
    double low = 0, high = 0;
    if (!getColumnTypeRange(3, chart, &low, &high, 0)) return 0;
    z.values[0] = low;
    z.values[1] = high;
    if (!rescale) return 1;
    z.minimum = low;
    z.maximum = high;
    int32_t dates = 0;
    collectAxisDateFormats(chart, &z, 3, &dates);
    // Z limits of one sign are drawn out to zero: 3 to 9 becomes 0 to 9, so a bubble of 3 keeps a
    // size instead of shrinking to nothing at the minimum, and -9 to -3 becomes -9 to 0.
    if (z.minimum > 0 && z.maximum > 0) z.minimum = 0;
    if (z.minimum < 0 && z.maximum < 0) z.maximum = 0;
    if (std::fabs(z.maximum - z.minimum) < 1e-300) z.maximum = z.minimum + 1;
    swapReversedAxisLimits(&z);
    z.flags &= ~kKeptMaximum;
    return 1;
}

void setMeanLine(Chart* chart, ChartAxis& axis, int32_t column, int16_t rescale) {
    AxisMark& line = axis.marks[0];
    // A line kept from an earlier layout is left where it is; a rescale, or a chart without kept
    // lines, puts it at the mean of the column.
    if (rescale || !(chart->previousKindFlags & kKeptReferenceLines)) {
        line.kind = 0;
        if (chart->stateFlags & kReferenceLinesOn) {
            double mean = 0, deviation = 0;
            int32_t count = 0;
            getColumnMeanStdDev(&mean, &deviation, &count, chart->dataStore.rows, column, chart);
            if (isValue(mean)) {
                line.position = mean;
                line.option = 0;
                line.kind = 1;
            }
        }
    }
    // The chart's switch has the last word and touches only the kind, so hiding and showing a kept
    // line leaves its position.
    if (chart->stateFlags & kReferenceLinesOn) {
        if (line.kind == 0) line.kind = 1;
    } else {
        line.kind = 0;
    }
}

// The line position of axis n (and of the axes chained before it): the
// corner of the plot across from its origin, which decides the side of its
// ticks and labels and how far its grid and reference lines run.
void placeAxisLine(Chart* chart, int16_t n, double x, double y, double z) {
    ChartAxis& axis = axisOf(chart, n);
    axis.flags &= ~kFarSide;
    if (ChartLayoutWork* work = getLayoutWork(chart)) {
        work->farCorner[n - 1][0] = x;
        work->farCorner[n - 1][1] = y;
        work->farCorner[n - 1][2] = z;
    }
    setChainFarCorners(chart, &axis, x, y);
}

// Both axes meet at the bottom axis's origin; each reaches across the whole
// chain of the other, and the axes standing on the far side move to the
// chains' ends.
void placeBubbleAxes(Chart* chart) {
    const ChartAxis& bottom = axisOf(chart, 1);
    const ChartAxis& left = axisOf(chart, 4);
    const double ox = getAxisChainOffset(chart->axes, &bottom);
    const double oy = getAxisChainOffset(chart->axes, &left);
    placeAxisLine(chart, 4, bottom.originX + ox, left.originY, bottom.offset);
    placeAxisLine(chart, 1, bottom.originX, left.originY + oy, bottom.offset);
    alignFlaggedAxes(chart, left.originY + oy, 1);
    alignFlaggedAxes(chart, bottom.originX + ox, 0);
}

// Called while the placement is 0 and sets it to 1, so it does not run again for an axis that
// keeps it. It also writes defaults for the whole chart: areas in proportion to Z, filled bubbles
// in the template and in all slots, reference lines on and the legend off.
void firstLayoutOfBottomAxis(Chart* chart, ChartAxis& bottom) {
    bottom.placement = 1;
    // drawBubbleChart divides by 100, so the largest bubble starts at 1.5 cm.
    chart->templateCurve.styleValue = 150;
    chart->templateCurve.options5 |= kAreaProportional;
    legendWordOf(chart) = (legendWordOf(chart) | legendflag::off) & ~static_cast<uint32_t>(0x0200 | 0x0400);
    chart->valueBoxes[0].words[0] = 1;                                                            // legendRows
    // Held in 16 bits, hence the limit: 40000 rows give 32767.
    chart->valueBoxes[0].words[2] = static_cast<int16_t>(std::min(chart->dataStore.rows, 32767)); // legendLastEntry
    chart->templateCurve.options |= kFilled;
    for (ChartCurve& slot : chart->slots) slot.options |= kFilled;
    bottom.tickSets[0].flags &= static_cast<uint16_t>(~0x01u);
    bottom.flags = (bottom.flags & ~0x04u) | 0x2000u;
    bottom.labels.style.charStyle.alignment = 2;
    bottom.labels2.style.charStyle.alignment = 2;
    chart->stateFlags |= kReferenceLinesOn;
    setViewAngles(chart, 0, 0, 0);
    setViewExtents(chart, 0, 0, 50);
    chart->view.viewFlag = 1;
}

void firstLayoutOfLeftAxis(Chart* chart, ChartAxis& left) {
    left.placement = 4;
    left.tickSets[0].flags &= static_cast<uint16_t>(~0x01u);
    left.flags &= ~0x04u;
    chart->templateCurve.options5 |= kAreaProportional;
    if (chart->stateFlags & kPlotFrameWanted) chart->plotFill.kind = 0;
}

// Widens the ranges of both axes so that the bubbles near the border fit.
void fitBubbles(Chart* chart, double scale, bool area, int32_t xColumn, int32_t yColumn, int32_t zColumn,
                int16_t rescaleX, int16_t rescaleY) {
    ChartAxis& bottom = axisOf(chart, 1);
    ChartAxis& left = axisOf(chart, 4);
    const ChartAxis& zAxis = axisOf(chart, 20);
    // Taken before the limits change; the positions gathered below are turned back into values
    // with these same factors.
    const double fX = scaleOf(bottom), fY = scaleOf(left);
    if (fX == 0 || fY == 0) return;
    const double leftEdge = bottom.originX - 1e-300, rightEdge = bottom.originX + bottom.length + 1e-300;
    const double bottomEdge = left.originY - 1e-300, topEdge = left.originY + left.length + 1e-300;
    // Highs start at the low edges and lows at the high edges, so without a usable row none of the
    // four tests for widening succeeds.
    double hiX = leftEdge, hiY = bottomEdge, loX = rightEdge, loY = topEdge;
    const ChartDataStore& store = chart->dataStore;
    for (int32_t r = 1; r <= store.rows; ++r) {
        const double* row = store.cells[r];
        if (!isValue(row[xColumn]) || !isValue(row[yColumn]) || !isValue(row[zColumn])) continue;
        double x = 0, y = 0;
        if (!positionOf(bottom, fX, bottom.originX, row[xColumn], &x) ||
            !positionOf(left, fY, left.originY, row[yColumn], &y))
            continue;
        // A point beyond the present limits is left out, so it cannot stretch an axis whose limits
        // exclude it.
        if (x < leftEdge || x > rightEdge || y < bottomEdge || y > topEdge) continue;
        const double d = std::max(bubbleDiameter(row[zColumn], zAxis.minimum, scale, area), 0.0);
        // More than twice the radius: a bubble of 1 cm asks for 1.2 cm on each side of its centre,
        // not 0.5.
        const double reach = d + d / 5;
        hiX = std::max(hiX, x + reach);
        hiY = std::max(hiY, y + reach);
        loX = std::min(loX, x - reach);
        loY = std::min(loY, y - reach);
    }
    const bool widen = ((chart->stateFlags & kKeepXLimits) && (chart->stateFlags & kFitAlways)) || rescaleX || rescaleY;
    if (widen) {
        const double xMin = bottom.minimum, yMin = left.minimum;
        // On a linear axis from 0 to 5 over 10 cm with its origin at 2, fX is 2, and a bubble
        // reaching 12.6 sets the maximum to (12.6 - 2) / 2 = 5.3. Positions are measured from the
        // old minimum, which is why it was saved.
        if (hiX >= rightEdge) bottom.maximum = (hiX - bottom.originX) / fX + xMin;
        if (loX < leftEdge) bottom.minimum = (loX - bottom.originX) / fX + xMin;
        if (hiY >= topEdge) left.maximum = (hiY - left.originY) / fY + yMin;
        if (loY < bottomEdge) left.minimum = (loY - left.originY) / fY + yMin;
    }
    double step = 0;
    checkAxisScale(&bottom, "X");
    autoscaleAxis(chart, &bottom, &step);
    checkAxisScale(&left, "Y");
    autoscaleAxis(chart, &left, &step);
    if (chart->stateFlags & kShareRanges) {
        const char* const* names = chart->dataStore.columnNames;
        shareAxisRange(chart, &left, names ? names[yColumn] : nullptr, rescaleY, setAxisTitleFromColumn);
        shareAxisRange(chart, &bottom, names ? names[xColumn] : nullptr, rescaleX, setAxisTitleFromColumn);
    }
}

// One bubble pair of axes; counter is the number of bubbles afterwards.
int16_t drawBubbles(Chart* chart, int16_t xAxis, int16_t yAxis, double scale, int32_t xColumn, int32_t yColumn,
                    int32_t zColumn, int32_t* counter) {
    const ChartAxis& a = axisOf(chart, xAxis);
    const ChartAxis& b = axisOf(chart, yAxis);
    const double zMin = axisOf(chart, 20).minimum;
    const bool area = (chart->templateCurve.options5 & kAreaProportional) != 0;
    const ChartDataStore& store = chart->dataStore;
    setDrawFlags(chart, 1);
    setPrimitiveLevel(chart, 255);
    *counter = 0;
    for (int32_t r = 1; r <= store.rows; ++r) {
        const double z = store.cells[r][zColumn];
        if (!isValue(z)) continue;
        const double d = bubbleDiameter(z, zMin, scale, area);
        // The radius -1 marks a Z below the axis minimum, for which bubbleDiameter is negative;
        // the row still takes its number and is skipped after mapping.
        const int32_t radius = d >= 0 ? toDrawingCoord(chart, d) / 2 : -1;
        // Counts rows that have a Z value, drawn or not, so a row that falls outside the axes does
        // not shift the slots, ids and legend numbers of those after it. The count starts at 0 for
        // each pair of axes.
        const int32_t n = ++*counter;
        // Bubble numbers past 32 reuse slots, 33 taking slot 1 again, so the fields set below
        // describe the last row that used the slot.
        int32_t s = n;
        while (s > 32) s -= 32;
        ChartCurve& slot = chart->slots[s];
        slot.yAxis = yAxis;
        slot.xAxis = xAxis;
        slot.yColumn = r;
        const auto id = static_cast<int16_t>(21 + n);
        setElementId(chart, id, 0);
        // Bits are collected while the bubble is drawn and must be complete before they go into
        // the slot, the registry and the legend sample.
        uint32_t legend = 0x10000;
        if (slot.options & kFilled) {
            legend |= 0x8800;
            setDrawFlags(chart, 8);
            setDrawFlags(chart, (slot.options5 & kOutlined) ? 1 : 0x200);
        } else {
            legend |= 0x4000;
            setDrawFlags(chart, 0x800);
        }
        setAttributes(chart, &slot.line2, &slot.fill2);
        int32_t x = 0, y = 0;
        if (!mapCurvePoint(chart, &x, &y, store.cells[r][xColumn], store.cells[r][yColumn], &a, &b, 1)) continue;
        if (radius < 0) continue; // below the Z range the user fixed: no size to draw
        if ((slot.options & kAsMarker) && getMarkerBars(&slot)) {
            setMarkerSymbol(chart, slot.styleWord);
            emitOutlinedMarker(chart, x, y, 0, 2 * radius);
        } else {
            emitEllipseArc(chart, x, y, 0, radius, radius, 0, 3600, 0);
        }
        legend |= 0x4600000;
        slot.legendSymbolWord = legend;
        if (slot.options3 & kLabelsOn) {
            // With neither position bit the label sits on the centre; with both, the two shifts
            // cancel and it sits there too.
            int32_t labelY = y;
            if (slot.options3 & kLabelAbove) labelY += radius;
            if (slot.options3 & kLabelBelow) labelY -= radius;
            setAttributeRecord(chart, &slot.valueLabels.style.frame);
            const char* name = store.rowNames ? store.rowNames[r] : nullptr;
            drawValueLabel(chart, x, labelY, 0, 0, 0, &b, z, 0, 0, name, slot.valueLabels.style, &slot);
            // The label set its frame's attributes, so the bubble's are put back before the legend
            // sample is emitted.
            setAttributes(chart, &slot.line2, &slot.fill2);
        }
        registerElement(chart, id, 0, 3, static_cast<int32_t>(convertCurveFlags(legend, getMarkerBars(&slot) > 0)),
                        kRegistryParent);
        if (!legendOff(chart)) {
            if (!buildCurveLegendText(chart, 0, n, r, -1, nullptr) || !emitLegendEntry(chart, n, legend, nullptr))
                return 0;
        }
        slot.options5 |= kSlotDrawn;
    }
    return (chart->stateFlags & chartstate::error) ? 0 : 1;
}

// The sentence broken at its spaces into lines no wider than `width` (a word
// wider than that stands on a line of its own); false when a line could not
// be measured.
bool wrapToWidth(Chart* chart, const std::string& sentence, const ChartTextStyle& style, int32_t width,
                 std::string* wrapped) {
    wrapped->clear();
    std::string line;
    size_t at = 0;
    while (at < sentence.size()) {
        const size_t space = sentence.find(' ', at);
        const std::string word = sentence.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? sentence.size() : space + 1;
        // The first word of a line is taken without measuring, which is what lets an overlong word
        // stand alone; a leading space yields an empty word and drops out.
        if (line.empty()) {
            line = word;
            continue;
        }
        const std::string longer = line + " " + word;
        int32_t w = 0, h = 0;
        if (!measureTextExtent(chart, longer.c_str(), &style, &w, &h, 1)) return false;
        if (w <= width) {
            line = longer;
        } else {
            *wrapped += line + "\n";
            line = word;
        }
    }
    *wrapped += line;
    return true;
}

// The caption below the legend: how the size is read, and the Z column's
// name on a line of its own. The sentence is wrapped to the width of the
// plot, so that the caption beside it stays within the frame the chart was
// given room for.
int16_t drawCaption(Chart* chart, bool area, int32_t zColumn) {
    const ChartDataStore& store = chart->dataStore;
    // Bubble ids start at 22, so with 10 rows they end at 31 at most and the caption gets 32.
    const auto id = static_cast<int16_t>(std::min(store.rows + 22, 32767));
    registerElement(chart, id, 0, 2, 1, 0);
    setElementId(chart, id, 0);
    const ChartTextStyle& style = chart->legendStyle;
    const double h = style.charStyle.size * 0.0351 / 1000;
    double x = chart->textExtent.maxX / 10000.0 + 1.0;
    double y = chart->plotExtent.minY / 10000.0 - 2 * h;
    // The caption's place is the entry after the rows'; a chart with fewer
    // places keeps the computed one.
    if (chart->places && store.rows >= 0 && store.rows < chart->placeCount) {
        ChartPlace& place = chart->places[store.rows];
        // With this bit set the stored position wins; otherwise the computed one is stored, before
        // the shift by one and a half lines below.
        if (place.flags & 1) {
            x = place.x;
            y = place.y;
        } else {
            place.x = x;
            place.y = y;
        }
    }
    const char* caption = getResString(area ? ids::analysis::bubbleAreaCaption : ids::analysis::bubbleDiameterCaption);
    const std::string sentence(caption ? caption : "", 0, 70);
    const ExtentBox& plot = chart->plotExtent;
    const auto plotWidth = static_cast<int32_t>(std::clamp<int64_t>(int64_t{plot.maxX} - plot.minX, 0, INT32_MAX));
    std::string text;
    if (!wrapToWidth(chart, sentence, style, plotWidth, &text)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    const char* name = store.columnNames ? store.columnNames[zColumn] : nullptr;
    // Added after wrapping, so the name itself is not broken and may be wider than the plot.
    if (name && *name) text += std::string("\n") + name;
    // Shifted after the place was stored, so a stored position drawn again gets the same shift
    // once and does not creep down.
    y -= 1.5 * h;
    int32_t w = 0, th = 0;
    if (!measureTextExtent(chart, text.c_str(), &style, &w, &th, 1)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    setAttributeRecord(chart, &style.frame);
    if (!emitText(chart, toDrawingCoord(chart, x), toDrawingCoord(chart, y), 0, w, th, text.c_str(), &style.charStyle,
                  static_cast<uint16_t>(style.flags), 0, nullptr)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    setDrawFlags(chart, 0x800);
    registerElement(chart, kRegistryParent, 0, 0, 0, 0);
    return 1;
}

int16_t writeResultTable(Chart* chart) {
    const ChartDataStore& store = chart->dataStore;
    // Column 0 is written before the data columns, and only while the table's column counter is
    // still 0.
    if (chart->resultColumn == 0 && !writeColumnCells(chart, 0, 0, 0, nullptr, nullptr, 0, 0)) return 0;
    for (int32_t c = 1; c <= store.columns; ++c) {
        ++chart->resultColumn;
        // Types in row 0 select the axis: 2 is X, 1 is Y, 3 is Z; other columns go out without an
        // axis.
        const double type = store.cells ? store.cells[0][c] : 0;
        const ChartAxis* axis = type == 2   ? &axisOf(chart, 1)
                                : type == 1 ? &axisOf(chart, 4)
                                : type == 3 ? &axisOf(chart, 20)
                                            : nullptr;
        const char* name = store.columnNames ? store.columnNames[c] : nullptr;
        if (!writeColumnCells(chart, c, static_cast<int16_t>(std::lround(type)), chart->resultColumn, name ? name : "",
                              axis, 0, 0))
            return 0;
    }
    return 1;
}

} // namespace

// In area mode sizes compare the diameters of circles whose area is Z, sqrt(4 z / pi). With Z from
// 0 to 100 and a largest size of 1.5, the factor is 1.5 / 11.28 and z = 25 gives 5.64 times that,
// 0.75: a quarter of the value, half the diameter. Linear mode gives 0.375. A negative result
// means no size in both modes.
double bubbleDiameter(double z, double zMin, double scale, bool area) {
    if (!area) return (z - zMin) * scale;
    if (z < zMin || z < 0 || zMin < 0) return -1.0;
    return (std::sqrt(4 * z / std::numbers::pi) - std::sqrt(4 * zMin / std::numbers::pi)) * scale;
}

// Each pair of chain members gets its own pass over all rows, with the end points of both axes
// borrowed for the plot rectangle. On return counter holds the number of the last pair, not a sum.
int16_t drawBubblesForAxisChains(Chart* chart, int16_t xAxis, int16_t yAxis, double scale, int32_t xColumn,
                                 int32_t yColumn, int32_t zColumn, int32_t* counter) {
    int16_t xs[kMostChainMembers], ys[kMostChainMembers];
    const int32_t nx = walkChain(chart, xAxis, xs), ny = walkChain(chart, yAxis, ys);
    for (int32_t i = 0; i < nx; ++i) {
        ChartAxis& a = axisOf(chart, xs[i]);
        int32_t savedA[6];
        std::copy(a.endPoints, a.endPoints + 6, savedA);
        // The end points are copied first, so whatever this call does to them is undone as well.
        computeAxisScale(&a);
        for (int32_t j = 0; j < ny; ++j) {
            ChartAxis& b = axisOf(chart, ys[j]);
            int32_t savedB[6];
            std::copy(b.endPoints, b.endPoints + 6, savedB);
            computeAxisScale(&b);
            // Both describe the plot rectangle of the pair: the ends of A
            // across, those of B upward (a chain member keeps no ends of its
            // own before the layout has placed it, so they come from the
            // axes' places).
            b.endPoints[0] = a.endPoints[0] = toDrawingCoord(chart, a.originX);
            b.endPoints[1] = a.endPoints[1] = toDrawingCoord(chart, a.originX + a.length);
            a.endPoints[2] = b.endPoints[2] = toDrawingCoord(chart, b.originY + b.length);
            a.endPoints[3] = b.endPoints[3] = toDrawingCoord(chart, b.originY);
            const int16_t ok = drawBubbles(chart, xs[i], ys[j], scale, xColumn, yColumn, zColumn, counter);
            // Restored before the result is tested, so a failed pair leaves the end points as they
            // were too.
            std::copy(savedB, savedB + 6, b.endPoints);
            std::copy(savedA, savedA + 6, a.endPoints);
            if (!ok) return 0;
        }
        std::copy(savedA, savedA + 6, a.endPoints);
    }
    return 1;
}

int16_t drawBubbleChart(Chart* chart) {
    int16_t rescaleX = 0, rescaleY = 0;
    if (!prepareChart(chart, &rescaleX, &rescaleY)) return 0;
    chart->view.workWords[0] = 0;
    setDrawFlags(chart, 0x0800);
    // Rows are read through exactly one X, one Y and one Z column; other counts, none included,
    // stop the drawing here.
    if (countColumnsOfType(2, chart) != 1 || countColumnsOfType(1, chart) != 1 || countColumnsOfType(3, chart) != 1) {
        showMessage(ids::analysis::columnCountsUnfit, 1);
        return 0;
    }
    const int32_t xColumn = findXColumn(chart), yColumn = findYColumn(chart), zColumn = findZColumn(chart);
    ChartAxis& bottom = axisOf(chart, 1);
    ChartAxis& left = axisOf(chart, 4);
    ChartAxis& zAxis = axisOf(chart, 20);
    // Column type 1 belongs to the left axis and 2 to the bottom one. A column its scale cannot
    // take sets the axis back to transform 0, before the limits are worked out with it.
    if (!checkColumnsForLogAxis(chart, 1)) left.scaleTransform = 0;
    if (!checkColumnsForLogAxis(chart, 2)) bottom.scaleTransform = 0;
    if (!checkColumnsForLogAxis(chart, 3)) zAxis.scaleTransform = 0;
    const char* const* names = chart->dataStore.columnNames;
    const bool retitle = (chart->stateFlags & (kRetitleX | kRetitleY)) != 0;
    if (names && (bottom.placement == 0 || rescaleX || retitle)) setAxisTitleFromColumn(chart, names[xColumn], &bottom);
    if (names && (left.placement == 0 || rescaleY || retitle)) setAxisTitleFromColumn(chart, names[yColumn], &left);
    if (!(chart->previousKindFlags & kKeptReferenceLines)) chart->stateFlags |= kReferenceLinesOn;
    // Placement 0 marks an axis not yet laid out; besides getting its defaults it is rescaled, so
    // its limits come from the data.
    if (bottom.placement == 0) {
        firstLayoutOfBottomAxis(chart, bottom);
        rescaleX = 1;
    }
    if (left.placement == 0) {
        firstLayoutOfLeftAxis(chart, left);
        rescaleY = 1;
    }
    if (zAxis.placement == 0) zAxis.placement = 20;

    bool failed = false;
    if (rescaleX || (chart->stateFlags & kRescaleAlways)) failed = !scaleDataAxis(chart, bottom, 2, rescaleX, "X");
    if (rescaleX || !(chart->previousKindFlags & kKeptReferenceLines)) setMeanLine(chart, bottom, xColumn, rescaleX);
    bool fitting = false;
    if (!failed && (rescaleY || (chart->stateFlags & kRescaleAlways))) {
        failed = !scaleDataAxis(chart, left, 1, rescaleY, "Y") || !scaleZAxis(chart, zAxis, rescaleY);
        fitting = true;
    }
    if (!failed) setMeanLine(chart, left, yColumn, rescaleY);
    placeBubbleAxes(chart);

    // The floor keeps a template size of 0 or less from giving a zero or negative size factor.
    const double largest = std::max(chart->templateCurve.styleValue / 100.0, 1e-300);
    if ((chart->templateCurve.options5 & kAreaProportional) && (zAxis.maximum < 0 || zAxis.minimum < 0))
        chart->templateCurve.options5 &= ~kAreaProportional;
    const bool area = (chart->templateCurve.options5 & kAreaProportional) != 0;
    if (failed) {
        reportNoData();
        return 0;
    }
    const double span =
        area ? std::sqrt(4 * zAxis.maximum / std::numbers::pi) - std::sqrt(4 * zAxis.minimum / std::numbers::pi)
             : zAxis.maximum - zAxis.minimum;
    // With a largest size of 1.5 and linear Z limits 0 to 30 this is 0.05 cm per unit. Without a
    // positive finite span it is 0 and the bubbles that get drawn have no extent.
    const double scale = span > 0 && std::isfinite(span) ? largest / span : 0.0;

    chart->templateCurve.options5 |= kSlotDrawn;
    setAxisEndCoords(chart, &left, &bottom);
    setAxisEndCoords(chart, &bottom, &left);
    drawPlotFrame(chart, &left, 4);
    // Comes before the axes are drawn, because it can change the limits their ticks and labels
    // show.
    if (fitting) fitBubbles(chart, scale, area, xColumn, yColumn, zColumn, rescaleX, rescaleY);
    registerElement(chart, 4, 0, 4, 0x204, kRegistryParent);
    drawAxis(-1000, &left, 4, chart, 0);
    drawExtraXAxes(chart, 1);
    registerElement(chart, 1, 0, 4, 0x204, kRegistryParent);
    drawAxis(-1000, &bottom, 1, chart, 0);
    drawExtraYAxes(chart, 4);

    int32_t counter = 0;
    if (!drawBubblesForAxisChains(chart, 1, 4, scale, xColumn, yColumn, zColumn, &counter)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    setDrawFlags(chart, 0x0800);
    // The count is known only now, so a crowded chart drops its legend after the entries were
    // emitted; buildLegend is then skipped.
    if (counter > kMostBubbleEntries) legendWordOf(chart) |= legendflag::off;
    if (!legendOff(chart)) buildLegend(chart, 1, counter);
    if (!drawCaption(chart, area, zColumn)) return 0;
    if ((chart->stateFlags & kResultTable) && !writeResultTable(chart)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    return (chart->stateFlags & chartstate::error) ? 0 : 1;
}
