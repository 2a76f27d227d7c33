// Box plots and dot plots, one category per data column.
#include "chart/render/boxplots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/layout/axischain.h"
#include "chart/layout/columnscans.h"
#include "chart/layout/columnstatistics.h"
#include "chart/layout/curvepasses.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/resultcells.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/layout/valuemapping.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/clippedpieces.h"
#include "chart/render/errorbars.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"

namespace {

using namespace boxoption;

constexpr uint32_t kBoxPlotsBlockBars = 0x1000;       // ChartCurve::options
constexpr uint32_t kCurveHidden = 0x10000000;         // ChartCurve::options
constexpr uint32_t kBoxPlotsCurveDrawn = 0x08;        // ChartCurve::options5
constexpr uint32_t kFullDrawCommand = 0x200000;       // ChartCurve::options5
constexpr uint32_t kBoxPlotsCurveToTable = 0x1000000; // ChartCurve::options5
constexpr uint32_t kBreakMarks = 0x20000000;          // ChartCurve::options5
constexpr int kErrorCapWidth = 0;                     // ChartCurve::shapeValues
constexpr int kWidthPercent = 3;
constexpr int kDepthPercent = 4;
constexpr int32_t kClampedHigh = 2147483600; // where mapAxisValue puts what lies beyond
constexpr int32_t kNarrowest = 18;           // narrower boxes take the whole category
// Element ids run from 22, as a category takes its wrapped slot + 21. Outlier boxes shift their
// index by 2, so their first category gets id 24 and leaves 22 and 23 to the two marker kinds,
// which are styled by slots 1 and 2.
constexpr int16_t kOutsideId = 22;
constexpr int16_t kFarOutsideId = 23;
constexpr int16_t kMarkerRegistryCode = 3;
constexpr int32_t kMarkerRegistryFlags = 386;
constexpr int16_t kMarkerParent = 20000;
constexpr uint32_t kMarkerSampleFlags = 0x20002;
constexpr int32_t kBoxElementFlags = 0x20180;

// Numbers 1 to 32 map to themselves, 33 to 1, 64 to 32; anything below 1 gives 1, so slot 0 is not
// returned.
int32_t wrapSlot(int64_t n) {
    if (n < 1) return 1;
    return static_cast<int32_t>((n - 1) % 32 + 1);
}

ChartAxis* linkedAxis(Chart* chart, int16_t number) {
    if (number < 1 || number > kChartAxisCount) return nullptr;
    return &chart->axes[number - 1];
}

// Everything one category draws with.
struct Category {
    Chart* chart;
    const ChartAxis* axis1;
    const ChartAxis* segment;
    int32_t clip[4]; // the box's clip rectangle: axis 1's left and right, the segment's top and bottom
    int32_t column;
    int32_t index; // element index: the category's number, + 2 with outlier boxes
    int32_t x;     // left edge of the box
    int32_t w;
    int32_t z;
    int32_t unit; // drawing units of one category
    // Ascending copy of the column, owned by drawCategory, which frees it after the last segment;
    // the binary searches and the runs of equal values depend on the order.
    const double* sorted;
    int32_t count;
    ColumnStatistics stats;
    int16_t outsideSeen;
    int16_t farSeen;
};

int32_t yOf(const Category& c, double v) { return mapAxisValue(c.chart, v, c.segment); }

ChartCurve& styleOfBoxPlots(const Category& c) { return c.chart->slots[wrapSlot(c.index)]; }

void line(const Category& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    emitClippedLine(c.chart, x1, y1, c.z, x2, y2, c.z, c.clip);
}

// Markers take line1 and fill1 while boxes take line2 and fill2, so a caller that draws more of
// the box afterwards has to set the box's attributes again.
void useMarkersOf(Chart* chart, const ChartCurve& curve) {
    setAttributes(chart, &curve.line1, &curve.fill1);
    setMarkerSymbol(chart, curve.styleWord);
}

void marker(const Category& c, const ChartCurve& style, int32_t x, int32_t y) {
    emitMarkerInRect(c.chart, x, y, c.z, style.styleValue, c.clip);
}

// In a chain the label belongs to one end: a top label is drawn on the segment without a previous
// link, a bottom label on the one without a next link. With neither position bit set, the label
// goes to the bottom of each segment drawn.
void drawCountLabel(const Category& c, int32_t count, int32_t centre) {
    const ChartCurve& style = styleOfBoxPlots(c);
    const uint32_t options = style.options3;
    if (!(options & countLabel)) return;
    const bool hasPrevious = linkedAxis(c.chart, c.segment->chainPrevious) != nullptr;
    const bool hasNext = linkedAxis(c.chart, c.segment->chainNext) != nullptr;
    if ((hasPrevious && (options & labelAtTop)) || (hasNext && (options & labelAtBottom))) return;
    const int32_t top = std::max(c.segment->endPoints[kClipTop], c.segment->endPoints[kClipBottom]);
    const int32_t bottom = std::min(c.segment->endPoints[kClipTop], c.segment->endPoints[kClipBottom]);
    const bool atTop = (options & labelAtTop) != 0;
    const int32_t y0 = atTop ? top : bottom;
    const bool turned = (c.chart->stateFlags & chartstate::turned) != 0;
    char text[32];
    std::snprintf(text, sizeof text, turned ? "n=%d " : "n=%d", static_cast<int>(count));
    const ChartTextStyle& textStyle = style.valueLabels.style;
    int32_t tw = 0, th = 0;
    if (!measureTextExtent(c.chart, text, &textStyle, &tw, &th, 1)) {
        c.chart->stateFlags |= chartstate::error;
        return;
    }
    // With top 10000, th 400 and tw 900, turned text starts at 10000 - 200 - 900 = 8900, as its
    // width then runs along y, and upright text at 10000 - 600 = 9400. A bottom label at 2000 gets
    // y 2200 in either direction.
    int64_t y = 0;
    if (atTop && turned)
        y = int64_t{y0} - th / 2 - tw;
    else if (atTop)
        y = static_cast<int64_t>(y0 - 1.5 * th);
    else
        y = int64_t{y0} + th / 2;
    const int64_t x = turned ? int64_t{centre} + th / 2 : int64_t{centre} - tw / 2;
    const int16_t angle = turned ? 900 : 0;
    setAttributeRecord(c.chart, &textStyle.frame);
    // The sums are made in 64 bits and limited before narrowing, because a centre already clamped
    // near the 32-bit limit would otherwise wrap round to the other side.
    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kClampedHigh, kClampedHigh)); };
    if (!emitText(c.chart, clamp(x), clamp(y), c.z, tw, th, text, &textStyle.charStyle,
                  static_cast<uint16_t>(textStyle.flags), angle, nullptr))
        c.chart->stateFlags |= chartstate::error;
    setElementId(c.chart, static_cast<int16_t>(wrapSlot(c.index) + 21), 0);
}

void drawHingeBox(Category& c) {
    Chart* chart = c.chart;
    const ChartCurve& style = styleOfBoxPlots(c);
    const ColumnStatistics& s = c.stats;
    const int32_t centre = c.x + c.w / 2;
    const int32_t right = c.x + c.w;
    setAttributes(chart, &style.line2, &style.fill2);
    const int16_t breaks = (style.options5 & kBreakMarks) ? 1 : 0;
    emitClippedTrapezoid(chart, breaks, centre, c.w, c.w, yOf(c, s.upperHinge), yOf(c, s.lowerHinge), c.z, c.clip);
    if (style.options & outlierBoxes) {
        // Notch lines stick out by a third of the box width, but no further than one category from
        // the centre. With unit 1000, a box of 600 gives min(200, 700) = 200, one of 1600 min(533,
        // 200) = 200.
        const int32_t cap = std::min(c.w / 3, c.unit - c.w / 2);
        line(c, c.x - cap, yOf(c, s.notchHigh), right + cap, yOf(c, s.notchHigh));
        line(c, c.x - cap, yOf(c, s.notchLow), right + cap, yOf(c, s.notchLow));
        const double* first = c.sorted;
        const double* last = c.sorted + c.count;
        // The whiskers end at the outermost values inside the inner fences, not at the fences. For
        // 1, 10, 12, 14, 40 and fences 4 and 20, lower_bound finds 10 and upper_bound stops at 40,
        // so the value before it, 14, is taken. Reading last[-1] and first[0] needs a value in the
        // column; drawCategory draws boxes from three values on.
        const double* low = std::lower_bound(first, last, s.innerLow);
        const double lowEnd = low == last ? last[-1] : *low;
        const double* high = std::upper_bound(first, last, s.innerHigh);
        const double highEnd = high == first ? first[0] : high[-1];
        line(c, centre, yOf(c, s.upperHinge), centre, yOf(c, highEnd));
        line(c, centre, yOf(c, lowEnd), centre, yOf(c, s.lowerHinge));

        // Outside values: between an inner and an outer fence, neither on one.
        const ChartCurve& outside = chart->slots[1];
        setElementId(chart, kOutsideId, 0);
        useMarkersOf(chart, outside);
        for (const double* v = first; v != last; ++v) {
            if ((s.outerLow < *v && *v < s.innerLow) || (s.innerHigh < *v && *v < s.outerHigh)) {
                marker(c, outside, centre, yOf(c, *v));
                c.outsideSeen = 1;
            }
        }
        // Far outside values: beyond an outer fence. One clamped at the top
        // has no place on the page and does not count.
        const ChartCurve& far = chart->slots[2];
        setElementId(chart, kFarOutsideId, 0);
        useMarkersOf(chart, far);
        for (const double* v = first; v != last && *v < s.outerLow; ++v) {
            marker(c, far, centre, yOf(c, *v));
            c.farSeen = 1;
        }
        // Walks down from the top end, v pointing one past the value looked at. A clamped value is
        // skipped and the walk goes on, since a smaller one may still have a place.
        for (const double* v = last; v != first && v[-1] > s.outerHigh; --v) {
            const int32_t y = yOf(c, v[-1]);
            if (y >= kClampedHigh) continue;
            marker(c, far, centre, y);
            c.farSeen = 1;
        }
        setElementId(chart, static_cast<int16_t>(wrapSlot(c.index) + 21), 0);
        setAttributes(chart, &style.line2, &style.fill2);
    } else {
        line(c, centre, yOf(c, s.upperHinge), centre, yOf(c, s.maximum));
        line(c, centre, yOf(c, s.minimum), centre, yOf(c, s.lowerHinge));
    }
    line(c, c.x, yOf(c, s.median), right, yOf(c, s.median));
    drawCountLabel(c, s.n, centre);
    setAttributes(chart, &style.line2, &style.fill2);
}

// Puts the box together around a waist: it narrows from the full width at the notch limits to a
// sixth at the median, 600 to 100 for instance, and continues at full width to the quartiles.
void drawNotchedBox(Category& c) {
    Chart* chart = c.chart;
    const ChartCurve& style = styleOfBoxPlots(c);
    const ColumnStatistics& s = c.stats;
    const int32_t centre = c.x + c.w / 2;
    const int32_t right = c.x + c.w;
    const double iqr = s.p75 - s.p25;
    const int16_t breaks = (style.options5 & kBreakMarks) ? 1 : 0;
    setAttributes(chart, &style.line2, &style.fill2);
    const int32_t yNotchHigh = yOf(c, s.notchHigh), yNotchLow = yOf(c, s.notchLow);
    const int32_t yMedian = yOf(c, s.median), y25 = yOf(c, s.p25), y75 = yOf(c, s.p75);
    emitClippedTrapezoid(chart, breaks, centre, c.w / 6, c.w, yNotchHigh, yMedian, c.z, c.clip);
    // A rectangle joins the notch to the quartile when the notch ends below it. A notch reaching
    // the quartile or passing it leaves no room, and a line marks the 75th percentile instead.
    if (yNotchHigh < y75)
        emitClippedTrapezoid(chart, breaks, centre, c.w, c.w, y75, yNotchHigh, c.z, c.clip);
    else
        line(c, c.x, y75, right, y75);
    emitClippedTrapezoid(chart, breaks, centre, c.w, c.w / 6, yMedian, yNotchLow, c.z, c.clip);
    if (yNotchLow > y25)
        emitClippedTrapezoid(chart, breaks, centre, c.w, c.w, yNotchLow, y25, c.z, c.clip);
    else
        line(c, c.x, y25, right, y25);
    // The whiskers end at the maximum and minimum, or at 1.5 IQR beyond the
    // quartiles when the extremes lie further out; the caps mark the extremes.
    const int32_t yMax = yOf(c, s.maximum), yMin = yOf(c, s.minimum);
    // With quartiles 10 and 20 the IQR is 10 and the limit 35: a maximum of 30 ends the whisker at
    // 30, a maximum of 50 ends it at 35 while its cap still stands at 50.
    line(c, centre, y75, centre, std::min(yMax, yOf(c, s.p75 + 1.5 * iqr)));
    line(c, centre, y25, centre, std::max(yMin, yOf(c, s.p25 - 1.5 * iqr)));
    line(c, c.x + c.w / 4, yMax, right - c.w / 4, yMax);
    line(c, c.x + c.w / 4, yMin, right - c.w / 4, yMin);
    useMarkersOf(chart, style);
    marker(c, style, centre, yOf(c, s.mean));
    drawCountLabel(c, s.n, centre);
    setAttributes(chart, &style.line2, &style.fill2);
}

void drawStatBox(Category& c) {
    setDrawFlags(c.chart, 8);
    setPrimitiveLevel(c.chart, 255);
    if (styleOfBoxPlots(c).options & (hingeBoxes | outlierBoxes))
        drawHingeBox(c);
    else
        drawNotchedBox(c);
}

void drawDotPlot(Category& c) {
    Chart* chart = c.chart;
    const ChartCurve& style = styleOfBoxPlots(c);
    const int32_t centre = c.x + c.w / 2;
    const int32_t right = c.x + c.w;
    // Dots keep to the left two fifths, the mean to the right: for w 1000, spread is 400 and the
    // mean's centre lies 800 from the left edge.
    const int32_t spread = static_cast<int32_t>(2 * int64_t{c.w} / 5);
    const int32_t meanX = right - spread / 2;
    useMarkersOf(chart, style);
    // Runs of equal values stand side by side in the left part of the category.
    for (int32_t i = 0; i < c.count;) {
        int32_t r = 1;
        while (i + r < c.count && c.sorted[i + r] == c.sorted[i]) ++r;
        const int32_t y = yOf(c, c.sorted[i]);
        if (y >= kClampedHigh) break;
        // A run of three with spread 400 gets step 100 and dots at 100, 200 and 300; a single
        // value stands at 200. Once r + 1 exceeds the spread the step is 0 and the dots of the run
        // coincide at the left edge.
        const int32_t step = spread / (r + 1);
        for (int32_t j = 1; j <= r; ++j) marker(c, style, c.x + j * step, y);
        i += r;
    }
    setAttributes(chart, &style.line2, &style.fill2);
    double mean = 0, deviation = 0;
    int32_t count = 0;
    getColumnMeanStdDev(&mean, &deviation, &count, chart->dataStore.rows, c.column, chart);
    // A mean at or above kMissingValue stands for no mean, and then neither the line nor the error
    // bars are drawn.
    if (mean < kMissingValue) {
        const int32_t cap = std::min(spread, toDrawingCoord(chart, style.shapeValues[kErrorCapWidth]));
        const int32_t yMean = yOf(c, mean);
        emitClippedLine(chart, meanX - cap / 3, yMean, c.z, meanX + cap / 3, yMean, c.z, c.clip);
        if (count > 2 && c.unit > 0) {
            // drawErrorBar takes X as an axis value, so the shift of the mean from the centre is
            // turned into a fraction of a category: 300 of 1000 units in column 3 gives 3.3. The
            // unit is the divisor, hence the test for it above.
            const double xValue = c.column + static_cast<double>(meanX - centre) / c.unit;
            drawErrorBar(chart, c.axis1, c.segment, xValue, mean, 0, c.z, deviation, cap, 1);
            drawErrorBar(chart, c.axis1, c.segment, xValue, mean, 0, c.z, -deviation, cap, 1);
        }
    }
    drawCountLabel(c, count, centre);
}

// 60 percent of unit 1000 gives 600. 15 percent of unit 100 gives 15, under 18, so the box takes
// all 100 units and the stored percentage becomes 100, which changes the chart's slot for later
// drawings as well. A NaN or infinite result goes the same way.
int32_t widthOf(double percent, int32_t unit, double* stored) {
    const double w = percent / 100.0 * unit;
    if (!std::isfinite(w) || w < kNarrowest) {
        *stored = 100.0;
        return unit;
    }
    return static_cast<int32_t>(std::min(w, 2.0e9));
}

const char* columnName(const Chart* chart, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    return s.columnNames && column >= 0 && column <= s.columns ? s.columnNames[column] : nullptr;
}

int16_t columnType(const Chart* chart, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    return s.cells ? static_cast<int16_t>(s.cells[0][column]) : 0;
}

// One category over every segment of its value axis. 0 when memory ran out.
int16_t drawCategory(Chart* chart, int32_t k, int32_t m, int32_t unit, int32_t z, int16_t* outsideSeen,
                     int16_t* farSeen) {
    ChartCurve& base = chart->slots[wrapSlot(m)];
    if ((base.options5 & kBoxPlotsCurveDrawn) || (base.options & kCurveHidden)) return 1;
    if ((chart->stateFlags & chartstate::resultsToTable) && chart->resultTable &&
        (base.options5 & kBoxPlotsCurveToTable)) {
        int16_t type = 0;
        const ChartAxis* valueAxis = getCurveYAxis(chart, &base, &type);
        if (!writeColumnCells(chart, k, columnType(chart, k), chart->resultColumn, columnName(chart, k), valueAxis, 0,
                              0))
            return 0;
        ++chart->resultColumn;
    }
    Category c{};
    c.chart = chart;
    c.axis1 = &chart->axes[0];
    c.column = k;
    c.unit = unit;
    c.z = z;
    c.w = widthOf(base.shapeValues[kWidthPercent], unit, &base.shapeValues[kWidthPercent]);
    if (base.options & kBoxPlotsBlockBars)
        widthOf(base.shapeValues[kDepthPercent], unit, &base.shapeValues[kDepthPercent]);
    c.index = m + ((base.options & outlierBoxes) ? 2 : 0);
    const int16_t elementId = static_cast<int16_t>(wrapSlot(c.index) + 21);
    setElementId(chart, elementId, 0);

    double* sorted = nullptr;
    // From here to freeMem there must be no return, or the sorted copy leaks.
    if (!collectSortedColumn(chart, k, &sorted, &c.count)) return 0;
    c.sorted = sorted;
    const int16_t statsOk = computeSortedStatistics(sorted, c.count, &c.stats);
    // The column number itself is the X value, so column 3 is centred where the axis has 3.
    c.x = mapAxisValue(chart, k, c.axis1) - c.w / 2;

    int16_t type = 0;
    ChartAxis* segment = linkedAxis(chart, base.yAxis);
    if (!segment) segment = getCurveYAxis(chart, &base, &type);
    int32_t kind = 0;
    // A chain is walked through every axis at most once.
    for (int steps = 0; segment && steps < kChartAxisCount; ++steps) {
        c.segment = segment;
        c.clip[kClipLeft] = c.axis1->endPoints[kClipLeft];
        c.clip[kClipRight] = c.axis1->endPoints[kClipRight];
        c.clip[kClipTop] = segment->endPoints[kClipTop];
        c.clip[kClipBottom] = segment->endPoints[kClipBottom];
        // Fewer than three values, or statistics that failed, fall back to the dot plot even when
        // a box is asked for.
        if ((base.options & anyBox) && statsOk && c.count >= 3) {
            setDrawFlags(chart, (base.options5 & kFullDrawCommand) ? 1 : 0x200);
            drawStatBox(c);
            kind = (base.options & notchedBoxes) ? 22 : 20;
        } else {
            setDrawFlags(chart, 1);
            drawDotPlot(c);
            kind = 6;
        }
        segment = linkedAxis(chart, segment->chainPrevious);
    }
    freeMem(sorted);
    // Stays 0 when no value axis was found; nothing was drawn then and nothing is registered.
    if (kind) registerCurveElement(chart, c.index, kind | kBoxElementFlags);
    *outsideSeen = static_cast<int16_t>(*outsideSeen | c.outsideSeen);
    *farSeen = static_cast<int16_t>(*farSeen | c.farSeen);
    return 1;
}

int16_t addMarkerLegend(Chart* chart, int16_t id, int32_t slot, const char* text) {
    registerElement(chart, id, 0, kMarkerRegistryCode, kMarkerRegistryFlags, kMarkerParent);
    if (!buildCurveLegendText(chart, 1, slot, -1, -1, text)) return 0;
    return emitLegendEntry(chart, slot, kMarkerSampleFlags, nullptr) ? 1 : 0;
}

} // namespace

int32_t emitClippedTrapezoid(Chart* chart, int16_t breakMarks, int32_t cx, int32_t bottomWidth, int32_t topWidth,
                             int32_t topY, int32_t bottomY, int32_t z, const int32_t* clipBox) {
    // On a reversed value axis the upper value lies lower on the page.
    if (topY < bottomY) {
        std::swap(topY, bottomY);
        std::swap(topWidth, bottomWidth);
    }
    const int32_t clipTop = std::max(clipBox[kClipTop], clipBox[kClipBottom]);
    const int32_t clipBottom = std::min(clipBox[kClipTop], clipBox[kClipBottom]);
    if (topY < clipBottom || bottomY > clipTop) return 0;
    int16_t lowerCut = bottomY < clipBottom ? 1 : 0;
    int16_t upperCut = topY > clipTop ? 1 : 0;
    const int32_t newBottom = lowerCut ? clipBottom : bottomY;
    const int32_t newTop = upperCut ? clipTop : topY;
    // Ends that coincide leave no area. This also keeps the height below above zero: equal ends
    // inside the clip box return here, equal ends outside it have returned above.
    if (newBottom == newTop) return 0;
    const int64_t d = int64_t{bottomWidth} - topWidth;
    const double height = static_cast<double>(int64_t{topY} - bottomY);
    auto widthAt = [&](int32_t y) {
        // Linear between the two widths: from 600 at y 0 to 100 at y 1000, d is 500 and a cut at
        // 200 gives 600 - 100 = 500.
        return static_cast<int32_t>(bottomWidth - static_cast<int64_t>((int64_t{y} - bottomY) * d / height));
    };
    const int32_t b = lowerCut ? widthAt(newBottom) : bottomWidth;
    const int32_t t = upperCut ? widthAt(newTop) : topWidth;
    // Cleared after the widths are known, because until here the two flags also say which ends
    // need a new width.
    if (!breakMarks) lowerCut = upperCut = 0;
    return emitTrapezoidOutline(chart, cx, b, t, newBottom, newTop, z, lowerCut, upperCut);
}

int16_t drawBoxCharts(Chart* chart, int32_t* depthCursor) {
    if (!writeResultXColumn(chart)) return 0;
    const ChartAxis& axis1 = chart->axes[0];
    const double span = std::fabs(axis1.maximum - axis1.minimum);
    // An axis 12 cm long from 0 to 4 gives 3 cm for each category; without a span the whole length
    // is one category.
    const double perUnit = span > 0 ? axis1.length / span : axis1.length;
    const int32_t unit = std::isfinite(perUnit) ? toDrawingCoord(chart, perUnit) : 0;
    const int32_t columns = chart->dataStore.cells ? chart->dataStore.columns : 0;
    // NaN counts as 0 and the range stays within 2e9, so that the casts to int32_t below are
    // defined.
    auto truncated = [](double v) {
        if (std::isnan(v)) return 0.0;
        return std::trunc(std::clamp(v, -2.0e9, 2.0e9));
    };
    const double first = truncated(axis1.minimum);
    const double last = truncated(axis1.maximum);
    const bool upward = !(axis1.maximum < axis1.minimum);
    // Only the columns of the store are visited: an axis far wider than the
    // store costs nothing.
    const int32_t from = static_cast<int32_t>(upward ? std::max(first, 1.0) : std::min(first, double(columns)));
    const int32_t to = static_cast<int32_t>(upward ? std::min(last, double(columns)) : std::max(last, 1.0));
    const int32_t step = upward ? 1 : -1;
    int16_t outsideSeen = 0, farSeen = 0;
    int32_t m = 0;
    for (int32_t k = from; columns > 0 && (upward ? k <= to : k >= to); k += step) {
        // Counts from the start of the axis, skipped categories included, and selects the base
        // slot: on an axis from 2 to 4, column 2 uses slot 1.
        ++m;
        if (!drawCategory(chart, k, m, unit, *depthCursor, &outsideSeen, &farSeen)) return 0;
    }
    setDrawFlags(chart, 1);
    if (outsideSeen && !addMarkerLegend(chart, kOutsideId, 1, getResString(ids::analysis::outsideValues))) return 0;
    if (farSeen && !addMarkerLegend(chart, kFarOutsideId, 2, getResString(ids::analysis::farOutsideValues))) return 0;
    return 1;
}
