/*
 * Draws a star chart: one spoke per Y column turned about a common centre, and for each data row a
 * polygon through its values on those spokes. drawStarChart checks the table, settles the value
 * scale and fills a StarGeometry (value to radius and angle) and a StarWork (columns, row order,
 * column maxima), which the drawing helpers then read. The left axis is shared state: it is cut to
 * the ring outside the hole and moved to the centre while drawing, and put back on return. It must
 * be run once in measuring mode before the scale is drawn, and the labels come after stars and
 * scale.
 */
#include "chart/render/starchart.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/layout/autoscale.h"
#include "chart/layout/axislayout.h"
#include "chart/layout/axisscale.h"
#include "chart/layout/chartextents.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/columnscans.h"
#include "chart/layout/curvecommands.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/legendlayout.h"
#include "chart/layout/prepass.h"
#include "chart/layout/resultcells.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/layout/valuelabel.h"
#include "chart/model/chart.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numfunc.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"
#include "table/tablecells.h"

namespace {

// Chart::stateFlags
constexpr uint32_t kShowScale = 0x01;
constexpr uint32_t kBackgroundDisc = 0x02;
// Values are drawn as percentages of their column's largest magnitude. scaleValueAxis clears the
// bit when the axis shows dates or the data go below zero.
constexpr uint32_t kPercentMode = 0x04;
// Spokes run right to the centre and carry no ticks; without the bit they stop at the edge of the
// hole.
constexpr uint32_t kPlainSpokes = 0x400000;
// Refreshes the data range kept in the axis on each draw, even when the axis limits themselves are
// not rescaled.
constexpr uint32_t kStarChartRescaleAlways = 0x04000000;
constexpr uint32_t kStarChartResultTable = 0x800000;
// ChartCurve::options, options5
constexpr uint32_t kStarChartFilled = 0x200;
// Has an effect only when the slot's marker bars are set as well.
constexpr uint32_t kOutlinedMarkers = 0x100;
constexpr uint32_t kCornerMarkers = 0x8000;
constexpr uint32_t kSpokesFirst = 0x8000; // template options
constexpr uint32_t kStarChartOutlined = 0x200000;
// Honoured only while the template curve is filled, since only filled stars can hide each other.
constexpr uint32_t kSortStars = 0x100000;
constexpr uint32_t kRowToResult = 0x01000000;
constexpr uint32_t kStarChartSlotDrawn = 0x40;
constexpr uint32_t kStarChartLabelsOn = 0x01;
// ChartAxis::flags
constexpr uint32_t kStarChartKeptMaximum = 0x200;
constexpr uint32_t kAxisSide = 0x02;
constexpr int16_t kStarChartRegistryParent = 20000;
constexpr double kYType = 1.0;
constexpr double kSecondYType = 8.0;

// An entry of the drawing order. The row number travels with the mean, so after sorting a star
// still finds its own cells, name and curve slot.
struct StarRow {
    double mean;
    int32_t row;
};

// Working storage of one computation, released on every return.
struct StarWork {
    // Used from index 1 to the row count, like the table rows; entry 0 stays unused.
    StarRow* rows = nullptr;
    double* largest = nullptr; // the largest magnitude of each Y column (percent mode)
    // Table column numbers of the Y columns, from index 0 in table order. The position j here is
    // also the spoke number and the index into largest.
    int32_t* yColumns = nullptr;
    StarWork() = default;
    // The destructor frees the three blocks, so a copy would free them a second time.
    StarWork(const StarWork&) = delete;
    StarWork& operator=(const StarWork&) = delete;
    ~StarWork() {
        freeMem(rows);
        freeMem(largest);
        freeMem(yColumns);
    }
};

// The left axis keeps its length and origin for the chart; the layout
// shortens and moves it while it draws.
struct LeftAxisGuard {
    // Must outlive each change of length and origin, and is only borrowed: the axis belongs to the
    // chart.
    ChartAxis* axis;
    double length, originX, originY;
    explicit LeftAxisGuard(ChartAxis* a) : axis(a), length(a->length), originX(a->originX), originY(a->originY) {}
    LeftAxisGuard(const LeftAxisGuard&) = delete;
    LeftAxisGuard& operator=(const LeftAxisGuard&) = delete;
    ~LeftAxisGuard() {
        axis->length = length;
        axis->originX = originX;
        axis->originY = originY;
    }
};

struct StarGeometry {
    double cx, cy;       // centre (cm)
    double radius;       // R
    // The radius at which the axis minimum lies, from 0 up to radius.
    double hole;         // r0
    // Centimetres per unit of the transformed value. With radius 5, hole 0.8 and a linear axis
    // from 0 to 100 it is 4.2 / 100 = 0.042, so the value 50 lies at 50 x 0.042 + 0.8 = 2.9 cm.
    double scale;        // f
    // The turn is subtracted from spoke to spoke, so a positive delta goes clockwise.
    double start, delta; // theta0 and the turn per Y column (radians)
    double low;          // T(minimum)
    uint8_t transform;
};

// The missing value works as an upper bound: it and anything above it count as absent, as does
// NaN.
bool isStarChartValue(double v) { return v < kMissingValue && !std::isnan(v); }

// Row 0 of the cells holds the column types, and columns count from 1. A store without cells gives
// 0, which the caller then refuses as too few columns.
int32_t countStarChartColumnsOfType(const ChartDataStore& store, double type) {
    int32_t n = 0;
    for (int32_t c = 1; store.cells && c <= store.columns; ++c)
        if (store.cells[0][c] == type) ++n;
    return n;
}

// The radius of a value on its spoke; the value must be one the axis shows.
double radiusOf(const StarGeometry& g, double v) { return (transformScale(g.transform, v) - g.low) * g.scale + g.hole; }

// The value as drawn: a percentage of its column's largest magnitude in
// percent mode. False when the axis cannot show it (a value of 0 or below
// on a logarithmic axis): the point is left out like a missing one.
bool drawnValue(const Chart* chart, const StarWork& work, int32_t j, double* v) {
    if (chart->stateFlags & kPercentMode) {
        // A value of 30 in a column whose largest magnitude is 40 becomes 75. A column of zeros
        // has no magnitude to divide by, so its points go to 100.
        const double m = work.largest[j];
        *v = m == 0.0 ? 100.0 : *v / m * 100.0;
    }
    // Transform codes 1 to 5 need a value above 0; code 0 and codes above 5 take any value.
    const auto t = static_cast<uint8_t>(chart->axes[3].scaleTransform & 0xFF);
    return t == 0 || t > 5 || *v > 0.0;
}

// Null when the table is not wanted, which the callers take as nothing to write.
TableDocument* resultTableOf(const Chart* chart) {
    return (chart->stateFlags & kStarChartResultTable) ? static_cast<TableDocument*>(chart->resultTable) : nullptr;
}

// A cell of the result table could not be stored: the chart fails as when
// memory runs out.
int16_t failResultCell(Chart* chart) {
    chart->stateFlags |= chartstate::error;
    return 0;
}

// Rows share the 32 slots in turn: row 32 uses slot 32, row 33 slot 1 again. Expects a row of 1 or
// more, as slot 0 is not part of the cycle.
ChartCurve& slotOfStarChart(Chart* chart, int32_t row) {
    int32_t s = row;
    while (s > 32) s -= 32;
    return chart->slots[s];
}

// The same folding as slotOfStarChart and to be kept in step with it; the number gives element 21
// + s, so 22 to 53.
int16_t slotNumber(int32_t row) {
    int32_t s = row;
    while (s > 32) s -= 32;
    return static_cast<int16_t>(s);
}

// Defaults for a chart whose left axis has no placement yet. Setting the placement is what keeps
// this from running again, and so from halving the length and turning the tick sign on each draw.
void firstLayout(Chart* chart) {
    ChartAxis& left = chart->axes[3];
    left.placement = 4;
    // The length serves as the radius from here on, so the disc is as wide as the axis was long.
    left.length /= 2.0;
    left.offset = 0.0;
    left.flags |= 0x80 | 0x801000;
    left.minorStep = 0;
    left.tickLength = -left.tickLength;
    // Taken from the tick length after its sign was turned, so both kinds of tick have the same
    // sign.
    left.minorTickLength = left.tickLength / 2;
    left.tickSets[0].flags &= static_cast<uint16_t>(~0x01u);
    chart->stateFlags |= kPercentMode | kPlainSpokes;
    chart->stateFlags &= ~kShowScale;
    chart->secondFill.colour = ColourRecord{255, 255, 255, 0};
    // Filled stars are sorted so that those with larger means are drawn first and leave the
    // smaller ones visible; line stars get markers of size 0 instead.
    if (chart->templateCurve.options & kStarChartFilled) {
        chart->templateCurve.options5 |= kSortStars;
    } else {
        for (int s = 1; s <= 32; ++s) chart->slots[s].styleValue = 0;
        chart->templateCurve.styleValue = 0;
    }
    // In tenths of a degree: the first spoke stands at 90 degrees, straight up.
    chart->renderOption = 900;
}

// The range of the value axis. 0 when the Y columns hold no value.
int16_t scaleValueAxis(Chart* chart, int16_t rescale) {
    ChartAxis& left = chart->axes[3];
    int32_t dates = 0;
    // A percentage of a date means nothing, so a date axis turns percent mode off; data below zero
    // do the same further down.
    if (collectAxisDateFormats(chart, &left, 1, &dates)) chart->stateFlags &= ~kPercentMode;
    double low = 0, high = 0;
    if (!getColumnTypeRange(1, chart, &low, &high, 0)) return 0;
    if (low < 0) chart->stateFlags &= ~kPercentMode;
    // Limits left from percent mode are on a 0 to 100 scale and do not fit the raw values, so
    // leaving the mode forces a rescale.
    if ((chart->previousStateFlags & kPercentMode) && !(chart->stateFlags & kPercentMode)) rescale = 1;
    if (!rescale && !(chart->stateFlags & kStarChartRescaleAlways)) return 1;
    // values[] takes the range of the data whenever this point is reached; minimum and maximum,
    // the limits drawn, change only on a rescale.
    if (!(chart->stateFlags & kPercentMode)) {
        left.values[0] = low;
        left.values[1] = high;
        if (rescale) {
            left.minimum = low;
            left.maximum = high;
            checkAxisScale(&left, "Y");
            double step = 0;
            autoscaleAxis(chart, &left, &step);
        }
    } else {
        left.values[0] = 0.0;
        left.values[1] = 100.0;
        if (rescale) {
            left.minimum = 0.0;
            left.maximum = 100.0;
        }
    }
    if (rescale) {
        // A rescale drops the kept maximum unless the chart is set to rescale always.
        if (!((chart->stateFlags & kStarChartRescaleAlways) && (left.flags & kStarChartKeptMaximum)))
            left.flags &= ~kStarChartKeptMaximum;
        swapReversedAxisLimits(&left);
    }
    return 1;
}

// The row table: each row's mean over its present Y values. 0 when a row
// has fewer than 3 values (each such row is reported).
int16_t fillRowTable(Chart* chart, StarWork& work, int32_t nY) {
    // The means are taken over the raw cells, also in percent mode, and serve only for sorting.
    // The walk goes on after a bad row so that the user hears of all of them at once.
    const ChartDataStore& store = chart->dataStore;
    bool refused = false;
    for (int32_t r = 1; r <= store.rows; ++r) {
        double sum = 0;
        int32_t n = 0;
        for (int32_t j = 0; j < nY; ++j) {
            const double v = store.cells[r][work.yColumns[j]];
            if (!isStarChartValue(v)) continue;
            sum += v;
            ++n;
        }
        // A row without values gets a mean of 0 instead of 0 / 0; it is refused just below.
        work.rows[r] = StarRow{n ? sum / n : 0.0, r};
        if (n < 3) {
            showMessage(ids::analysis::starRowTooFewValues, 1, r, 3);
            refused = true;
        }
    }
    return refused ? 0 : 1;
}

// The largest magnitude of each Y column, once per computation.
void findLargestMagnitudes(const Chart* chart, StarWork& work, int32_t nY) {
    // Called in percent mode only. Otherwise largest stays unfilled, and drawnValue reads it under
    // the same flag.
    const ChartDataStore& store = chart->dataStore;
    for (int32_t j = 0; j < nY; ++j) {
        double m = 0;
        for (int32_t r = 1; r <= store.rows; ++r) {
            const double v = store.cells[r][work.yColumns[j]];
            if (isStarChartValue(v)) m = std::max(m, std::fabs(v));
        }
        work.largest[j] = m;
    }
}

// A tick across the spoke at radius rho: built as if the spoke pointed along
// +x, then turned about the centre by theta in whole tenths of a degree.
void emitSpokeTick(Chart* chart, const StarGeometry& g, double rho, int32_t length, double theta) {
    // theta x 1800 / pi is the angle in tenths of a degree: 1.2345 radians give 707.3, rounded to
    // 707, so the tick is turned by 70.7 degrees.
    const double a = degToRad(std::round(theta * 1800.0 / std::numbers::pi) / 10.0);
    // The length is in drawing units, 10000 to the centimetre: 2000 puts 0.1 cm on either side of
    // the spoke. A negative length only swaps the two ends.
    const double half = length / 2.0 / 10000.0;
    const double c = std::cos(a), s = std::sin(a);
    // The points (rho, -half) and (rho, +half) rotated by the angle.
    const double x1 = rho * c - (-half) * s, y1 = rho * s + (-half) * c;
    const double x2 = rho * c - half * s, y2 = rho * s + half * c;
    emitLineAt(chart, g.cx + x1, g.cy + y1, 0, g.cx + x2, g.cy + y2, 0);
}

int16_t drawSpokes(Chart* chart, const StarGeometry& g, const StarWork& work, int32_t nY, double* rightmost) {
    ChartAxis& left = chart->axes[3];
    const ChartDataStore& store = chart->dataStore;
    const bool measuring = (chart->stateFlags & chartstate::measuring) != 0;
    const bool plain = (chart->stateFlags & kPlainSpokes) != 0;
    // Number of the first primitive emitted here, so that the extents below take in the spokes,
    // ticks and titles but nothing drawn earlier.
    const int32_t first = measuring ? 0 : countRecords(chart->primitives, 0) + 1;
    if (plain) setDrawFlags(chart, 0x100);
    bool majorDrawn = false, minorDrawn = false, labelDrawn = false;
    double theta = g.start;
    // The angle advances in the loop header, so a column skipped for want of a name still takes up
    // its spoke.
    for (int32_t j = 0; j < nY; ++j, theta -= g.delta) {
        const double ex = g.cx + g.radius * std::cos(theta), ey = g.cy + g.radius * std::sin(theta);
        setAttributes(chart, &left.axisLine, &chart->plotFill);
        setElementId(chart, 4, 0);
        if (plain) {
            emitLineAt(chart, ex, ey, 0, g.cx, g.cy, 0);
        } else {
            emitLineAt(chart, ex, ey, 0, g.cx + g.hole * std::cos(theta), g.cy + g.hole * std::sin(theta), 0);
            setElementId(chart, 4, 9);
            setAttributes(chart, &left.tickLine, &chart->plotFill);
            const ValueList& major = left.tickSets[0].values;
            for (int16_t k = 0; k < major.count; ++k) {
                // Tick positions are distances along the axis, which starts at the hole; adding
                // the hole gives the radius. Ticks closer than 0.1 to the start are left out, as
                // they would fall on the edge of the hole.
                if (major.values[k] < 0.1) continue;
                emitSpokeTick(chart, g, major.values[k] + g.hole, left.tickLength, theta);
                majorDrawn = true;
            }
            setElementId(chart, 4, 10);
            setAttributes(chart, &left.minorTickLine, &chart->plotFill);
            const ValueList& minor = left.tickSets[1].values;
            for (int16_t k = 0; k < minor.count; ++k) {
                if (minor.values[k] < 0.1) continue;
                emitSpokeTick(chart, g, minor.values[k] + g.hole, left.minorTickLength, theta);
                minorDrawn = true;
            }
        }
        setElementId(chart, 4, 3);
        const char* name = store.columnNames ? store.columnNames[work.yColumns[j]] : nullptr;
        if (!name || !*name) continue;
        if (TableDocument* table = resultTableOf(chart); table && !setCellText(table, 0, work.yColumns[j], name, 1))
            return failResultCell(chart);
        int32_t w = 0, h = 0;
        if (!measureTextExtent(chart, name, &left.titleStyle, &w, &h, 1)) {
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        const double wc = w / 10000.0, hc = h / 10000.0;
        // The title is anchored at 1.2 times the radius, outside the rim.
        const double px = g.cx + 1.2 * g.radius * std::cos(theta), py = g.cy + 1.2 * g.radius * std::sin(theta);
        double x = px;
        // Above or below the centre the title is centred on its anchor, on the left it ends there,
        // on the right it starts there, so it grows away from the star. A title 2 cm wide on the
        // upright spoke starts 1 cm left of the centre.
        if (std::fabs(px - g.cx) < 0.1)
            x = px - wc / 2;
        else if (px < g.cx)
            x = px - wc;
        const double y = py - hc / 2;
        setAttributeRecord(chart, &left.titleStyle.frame);
        if (!emitText(chart, toDrawingCoord(chart, x), toDrawingCoord(chart, y), 0, w, h, name,
                      &left.titleStyle.charStyle, static_cast<uint16_t>(left.titleStyle.flags), 0, nullptr)) {
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        labelDrawn = true;
        *rightmost = std::max(*rightmost, x + wc);
    }
    if (!plain) {
        // Ticks become an element only if some were emitted and they have both a length and a line
        // width.
        if (majorDrawn && left.tickLength != 0 && left.tickLine.width > 0 && !(left.flags & 0x01000000))
            registerElement(chart, 4, 9, 4, 0x205, kStarChartRegistryParent);
        if (minorDrawn && left.minorTickLength != 0 && left.minorTickLine.width > 0 && !(left.flags & 0x02000000))
            registerElement(chart, 4, 10, 4, 0x205, kStarChartRegistryParent);
    }
    if (labelDrawn) registerElement(chart, 4, 3, 4, 0x201, kStarChartRegistryParent);
    setDrawFlags(chart, 0x8000);
    // A measuring run leaves the extents alone. Otherwise the axis extents are rebuilt from the
    // new primitives, and the square around the full radius is added, so the room taken does not
    // depend on where the spokes point.
    if (!measuring) {
        const int32_t r = toDrawingCoord(chart, g.radius);
        const int32_t x = toDrawingCoord(chart, g.cx), y = toDrawingCoord(chart, g.cy);
        ExtentBox shapes{x - r, y - r, 0, x + r, y + r, 0};
        resetExtent3D(&left.axisExtent);
        resetExtent3D(&left.itemExtent);
        accumulateItemExtents(chart->primitives, first, countRecords(chart->primitives, 0), 10004, &left.axisExtent,
                              &left.itemExtent);
        unionExtent3D(&left.itemExtent, &shapes);
        unionExtent3D(&chart->textExtent, &left.axisExtent);
        unionExtent3D(&chart->textExtent, &left.itemExtent);
        unionExtent3D(&chart->plotExtent, &shapes);
        unionExtent3D(&chart->depthExtent, &shapes);
    }
    return 1;
}

// The hole, the grid circles, the value axis and the spokes.
int16_t drawScale(Chart* chart, const StarGeometry& g, const StarWork& work, int32_t nY, bool spokesFirst) {
    // Runs before or after the stars, as the template asks, and so decides which of them is drawn
    // over the other.
    ChartAxis& left = chart->axes[3];
    setElementId(chart, 2, 4);
    setPrimitiveLevel(chart, 255);
    setDrawFlags(chart, 9);
    setAttributes(chart, &chart->secondFrame, &chart->secondFill);
    if (g.hole > 0) emitFullEllipse(chart, g.cx, g.cy, 0, g.hole);
    if (chart->stateFlags & kShowScale) {
        setDrawFlags(chart, 0x801);
        // The circles read the tick lists before the drawAxis call below, so they rely on the
        // lists as the measuring call in drawStarChart left them.
        for (int set = 0; set < 2; ++set) {
            const AxisTickSet& grid = left.tickSets[set];
            if (!(grid.flags & 0x01)) continue;
            setElementId(chart, 4, static_cast<int16_t>(set == 0 ? 1 : 8));
            setAttributes(chart, &grid.line, &chart->plotFill);
            // The length field of the grid is the number of ticks skipped between circles: 0 or
            // less draws a circle at each tick, 1 at every second.
            const int32_t every = std::max<int32_t>(grid.length, 0) + 1;
            for (int32_t k = 0; k < grid.values.count; k += every)
                emitFullEllipse(chart, g.cx, g.cy, 0, grid.values.values[k] + g.hole);
        }
        left.flags &= ~kAxisSide;
        drawAxis(-1000, &left, 4, chart, 0);
        if (!spokesFirst) setDrawFlags(chart, 8);
    }
    double rightmost = 0;
    return drawSpokes(chart, g, work, nY, &rightmost);
}

// The value as a point on the spoke at theta, in drawing units.
ChartPoint pointOn(Chart* chart, const StarGeometry& g, double v, double theta) {
    // Expects a value that drawnValue has accepted, already turned into a percentage in percent
    // mode.
    const double rho = radiusOf(g, v);
    return ChartPoint{toDrawingCoord(chart, g.cx + rho * std::cos(theta)),
                      toDrawingCoord(chart, g.cy + rho * std::sin(theta)), 0, 0};
}

// The star of one row, drawn k-th: with the result table on (and the slot
// asking for it) the row's name and values go into result line k.
int16_t drawStar(Chart* chart, const StarGeometry& g, const StarWork& work, int32_t nY, int32_t k, int32_t row) {
    const ChartDataStore& store = chart->dataStore;
    const int16_t s = slotNumber(row);
    // Rows that share a slot overwrite its axes and legend word, so the slot keeps those of the
    // star drawn last.
    ChartCurve& slot = slotOfStarChart(chart, row);
    slot.xAxis = 1;
    slot.yAxis = 4;
    uint32_t legend = 0;
    if (!(slot.options & kStarChartFilled)) {
        legend |= 0x01;
        if (slot.options & kCornerMarkers) legend |= 0x10002;
        setDrawFlags(chart, 0x801);
    } else {
        legend |= 0x810;
        setDrawFlags(chart, 0x200);
        if (slot.options5 & kStarChartOutlined) setDrawFlags(chart, 1);
        setDrawFlags(chart, 8);
    }
    // Null unless both the chart and the slot ask for results; the writes below test only this
    // pointer.
    TableDocument* table = (slot.options5 & kRowToResult) ? resultTableOf(chart) : nullptr;
    const char* rowName = store.rowNames ? store.rowNames[row] : nullptr;
    if (table && rowName && !setCellText(table, k, 0, rowName, 1)) return failResultCell(chart);
    setAttributes(chart, &slot.line2, &slot.fill2);
    if (!buildCurveLegendText(chart, 0, s, row, -1, nullptr)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    legend |= 0x4600000;
    slot.legendSymbolWord = legend;
    registerElement(chart, static_cast<int16_t>(21 + s), 0, 3,
                    static_cast<int32_t>(convertCurveFlags(legend, getMarkerBars(&slot) > 0)),
                    kStarChartRegistryParent);
    setElementId(chart, static_cast<int16_t>(21 + s), 0);
    ChartPoint first{};
    bool any = false;
    double theta = g.start;
    for (int32_t j = 0; j < nY; ++j, theta -= g.delta) {
        double v = store.cells[row][work.yColumns[j]];
        // A missing value adds no corner: the outline runs straight from the previous present
        // point to the next, while the angle still moves on.
        if (!isStarChartValue(v)) continue;
        // Stored before drawnValue changes v, so the table receives the raw value and not the
        // percentage.
        if (table && !setCellNumber(table, k, work.yColumns[j], v, 0, 0)) return failResultCell(chart);
        if (!drawnValue(chart, work, j, &v)) continue;
        const ChartPoint p = pointOn(chart, g, v, theta);
        if (!pushPolygonPoint(chart, p.x, p.y, 0, 1)) return 0;
        if (!any) first = p;
        any = true;
    }
    // The first corner is repeated to draw the closing edge, which a star without fill needs too,
    // and the last call ends the polygon. If the axis could show none of the values, no polygon
    // was begun and none is ended.
    if (any) {
        pushPolygonPoint(chart, first.x, first.y, 0, 1);
        pushPolygonPoint(chart, 0, 0, 0, 2);
    }
    // The markers get a second walk over the spokes with their own line and fill, so they lie on
    // top of the finished polygon.
    if (slot.options & kCornerMarkers) {
        setAttributes(chart, &slot.line1, &slot.fill1);
        theta = g.start;
        for (int32_t j = 0; j < nY; ++j, theta -= g.delta) {
            double v = store.cells[row][work.yColumns[j]];
            if (!isStarChartValue(v) || !drawnValue(chart, work, j, &v)) continue;
            const ChartPoint p = pointOn(chart, g, v, theta);
            setMarkerSymbol(chart, slot.styleWord);
            if ((slot.options & kOutlinedMarkers) && getMarkerBars(&slot))
                emitOutlinedMarker(chart, p.x, p.y, 0, slot.styleValue);
            else
                emitMarker(chart, p.x, p.y, 0, slot.styleValue);
        }
    }
    // Back from the marker attributes to those of the star before the legend entry is made.
    setAttributes(chart, &slot.line2, &slot.fill2);
    if (!emitLegendEntry(chart, s, legend, nullptr)) return 0;
    // The marker calls return nothing that is checked here, so a failure among them shows only in
    // the error bit.
    return (chart->stateFlags & chartstate::error) ? 0 : 1;
}

// A pass of its own after all the stars, so that no later star covers the labels of an earlier
// one.
void drawStarLabels(Chart* chart, const StarGeometry& g, const StarWork& work, int32_t nY) {
    const ChartDataStore& store = chart->dataStore;
    for (int32_t k = 1; k <= store.rows; ++k) {
        const int32_t row = work.rows[k].row;
        ChartCurve& slot = slotOfStarChart(chart, row);
        // Set before the label test, so slots without labels are marked as drawn too.
        slot.options5 |= kStarChartSlotDrawn;
        if (!(slot.options3 & kStarChartLabelsOn)) continue;
        setElementId(chart, static_cast<int16_t>(21 + slotNumber(row)), 0);
        double theta = g.start;
        for (int32_t j = 0; j < nY; ++j, theta -= g.delta) {
            double v = store.cells[row][work.yColumns[j]];
            if (!isStarChartValue(v) || !drawnValue(chart, work, j, &v)) continue;
            const ChartPoint p = pointOn(chart, g, v, theta);
            setAttributeRecord(chart, &slot.valueLabels.style.frame);
            // The label shows v as drawn, so a percentage in percent mode.
            drawValueLabel(chart, p.x, p.y, 0, 0, 0, &chart->axes[3], v, 0, 0, nullptr, slot.valueLabels.style, &slot);
        }
    }
}

// The strict comparison gives the sort a valid order, and with a stable sort rows of equal mean
// keep their table order.
bool byLargerMean(const StarRow& a, const StarRow& b) { return a.mean > b.mean; }

} // namespace

// Gives 1 when drawn and 0 when refused or failed. The column and row counts are checked before
// firstLayout, so a table refused for them does not use up the one-time defaults.
int16_t drawStarChart(Chart* chart) {
    const bool spokesFirst = (chart->templateCurve.options & kSpokesFirst) != 0;
    int16_t rescaleX = 0, rescaleY = 0;
    if (!prepareChart(chart, &rescaleX, &rescaleY)) return 0;
    const ChartDataStore& store = chart->dataStore;
    if (countStarChartColumnsOfType(store, kSecondYType)) {
        showMessage(ids::analysis::roleColumnNotAllowed, 1, "Y");
        return 0;
    }
    chart->view.workWords[0] = 0;
    const int32_t nY = countStarChartColumnsOfType(store, kYType);
    if (nY > kMostStarColumns) {
        showMessage(ids::analysis::tooManyRoleColumns, 1, "", kMostStarColumns, "Y");
        return 0;
    }
    if (nY < 3) {
        showMessage(ids::analysis::tooFewRoleColumns, 1, "", 3, "Y");
        return 0;
    }
    if (store.rows > kMostStarRows) {
        showMessage(ids::analysis::tooManyRows, 1, kMostStarRows);
        return 0;
    }
    setViewAngles(chart, 0, 0, 0);
    setViewExtents(chart, 0, 0, 50);
    chart->view.viewFlag = 0;
    ChartAxis& left = chart->axes[3];
    if (left.placement == 0) {
        firstLayout(chart);
        // The limits of an axis never laid out fit no data yet, so the first draw has to rescale.
        rescaleY = 1;
    }
    // Done before the guard is set up: the new limits are meant to stay with the chart.
    if (!scaleValueAxis(chart, rescaleY)) return 0;

    // The top axis lends its length as the radius of the hole, 0.8 cm unless set otherwise.
    ChartAxis& top = chart->axes[1];
    if (top.placement == 0) {
        top.placement = 2;
        top.length = 0.8;
    }
    // Set up after firstLayout, so the halved length stays. Without the guard each redraw would
    // take the shortened length as its radius, and the star would shrink and wander.
    LeftAxisGuard guard(&left);
    StarGeometry g{};
    g.radius = left.length;
    g.hole = std::clamp(top.length, 0.0, g.radius);
    left.length = g.radius - g.hole;
    // A minimum of 0 or below has no logarithm, so the axis falls back to linear. This has to come
    // before the transform is copied into the geometry, and since drawnValue reads it from the
    // axis, both then agree.
    if (left.minimum <= 0.0) left.scaleTransform = 0;
    g.transform = static_cast<uint8_t>(left.scaleTransform & 0xFF);
    g.low = transformScale(g.transform, left.minimum);
    double span = transformScale(g.transform, left.maximum) - g.low;
    // Equal limits, or a transform without a finite result, would break the division below; a span
    // of 1 keeps the scale finite.
    if (!(span != 0) || !std::isfinite(span)) span = 1.0;
    g.scale = (g.radius - g.hole) / span;
    g.start = degToRad(chart->renderOption / 10.0);
    // The second option is the share of a full turn: with 1 and five columns the spokes are 72
    // degrees apart, at 90, 18, -54 and so on. A negative option turns the other way.
    g.delta = chart->renderOption2 * 2.0 * std::numbers::pi / nY;

    StarWork work;
    // Room for the unused entry 0 and the rows from 1 on.
    work.rows = static_cast<StarRow*>(allocMem(static_cast<int32_t>(sizeof(StarRow)) * (store.rows + 2)));
    work.largest = static_cast<double*>(allocMem(static_cast<int32_t>(sizeof(double)) * nY));
    work.yColumns = static_cast<int32_t*>(allocMem(static_cast<int32_t>(sizeof(int32_t)) * nY));
    if (!work.rows || !work.largest || !work.yColumns) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    for (int32_t c = 1, j = 0; c <= store.columns; ++c)
        if (store.cells[0][c] == kYType) work.yColumns[j++] = c;
    if (!fillRowTable(chart, work, nY)) return 0;
    if (chart->stateFlags & kPercentMode) findLargestMagnitudes(chart, work, nY);
    if ((chart->templateCurve.options5 & kSortStars) && (chart->templateCurve.options & kStarChartFilled))
        std::stable_sort(work.rows + 1, work.rows + 1 + store.rows, byLargerMean);
    // The axis origin is the lower left corner of the square around the disc.
    g.cx = left.originX + g.radius;
    g.cy = left.originY + g.radius;

    if (chart->stateFlags & kBackgroundDisc) {
        registerElement(chart, 4, 4, 4, 0x14, kStarChartRegistryParent);
        setElementId(chart, 4, 4);
        setAttributes(chart, &chart->plotFrame, &chart->plotFill);
        setDrawFlags(chart, 9);
        setPrimitiveLevel(chart, 255);
        emitFullEllipse(chart, g.cx, g.cy, 0, g.radius);
    }
    left.originX = g.cx;
    // The axis stands upright above the centre, from the edge of the hole to the rim: hole plus
    // shortened length gives the full radius again.
    left.originY = g.cy + g.hole;
    left.endPoints[0] = toDrawingCoord(chart, g.cx - g.radius);
    left.endPoints[1] = toDrawingCoord(chart, g.cx + g.radius);
    left.endPoints[2] = toDrawingCoord(chart, g.cy + g.radius);
    left.endPoints[3] = toDrawingCoord(chart, g.cy - g.radius);
    registerElement(chart, 4, 0, 4, 0x204, kStarChartRegistryParent);
    if (g.hole > 0) registerElement(chart, 2, 4, 4, 0x14, kStarChartRegistryParent);
    // The axis is run without drawing before anything uses its ticks. The caller's own measuring
    // bit is remembered, so that a chart that is only being measured stays in that mode.
    const uint32_t measuring = chart->stateFlags & chartstate::measuring;
    chart->stateFlags |= chartstate::measuring;
    left.flags &= ~kAxisSide;
    drawAxis(-1000, &left, 4, chart, 0);
    chart->stateFlags = (chart->stateFlags & ~chartstate::measuring) | measuring;

    if (spokesFirst && !drawScale(chart, g, work, nY, spokesFirst)) return 0;
    setPrimitiveLevel(chart, 255);
    for (int32_t k = 1; k <= store.rows; ++k)
        if (!drawStar(chart, g, work, nY, k, work.rows[k].row)) {
            // Set here because drawStar can return 0, as after a failed polygon point, without
            // setting the bit itself.
            chart->stateFlags |= chartstate::error;
            return 0;
        }
    if (!spokesFirst && !drawScale(chart, g, work, nY, spokesFirst)) return 0;
    chart->templateCurve.options5 |= kStarChartSlotDrawn;
    drawStarLabels(chart, g, work, nY);
    // Comes after the stars, whose drawing makes the legend texts and entries.
    buildLegend(chart, 1, store.rows);
    registerElement(chart, kStarChartRegistryParent, 0, 0, 0, 0);
    return (chart->stateFlags & chartstate::error) ? 0 : 1;
}
