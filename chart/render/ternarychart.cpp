/*
 * Draws three-part compositions as points in an equilateral triangle. drawTernaryChart sets up the
 * base, left and right axes, measures each with drawAxis, draws its grid from the measured
 * positions and then the axis itself; the sides are drawn straight and turned by 30 degrees. All
 * geometry goes through one Triangle in drawing units, built once the base's direction and length
 * are settled. drawSets then takes the columns in threes, turns each row into shares of its sum
 * and places a marker.
 */
#include "chart/render/ternarychart.h"

#include <cmath>

#include "chart/layout/axislayout.h"
#include "chart/layout/chartextents.h"
#include "chart/layout/columntitle.h"
#include "chart/layout/curvecommands.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/legendlayout.h"
#include "chart/layout/prepass.h"
#include "chart/layout/primitives3d.h"
#include "chart/layout/resultcells.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/layout/valuelabel.h"
#include "chart/model/chart.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/alert.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numfunc.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "graphics/styleentry.h"
#include "resources/stringids.h"

namespace {

// Chart::stateFlags
constexpr uint32_t kRetitle = 0x200 | 0x02000000;
constexpr uint32_t kTernaryChartResultTable = 0x800000;
// ChartCurve::options, options5, options3
constexpr uint32_t kTernaryChartOutlinedMarkers = 0x100;
constexpr uint32_t kTernaryChartSlotDrawn = 0x40;
constexpr uint32_t kToTable = 0x1000000;
constexpr uint32_t kTernaryChartLabelsOn = 0x01;
// The parent under which axes, grids, titles and sets are registered; drawTernaryChart registers
// the number itself last.
constexpr int16_t kTernaryChartRegistryParent = 20000;
// Height of an equilateral triangle over its side: a side of 10 gives a height of 8.66.
constexpr double kSin60 = 0.866025;
// The type codes that row 0 of the cells holds for the base, left and right amounts. A set needs
// one column of each.
constexpr double kBaseType = 2.0, kLeftType = 1.0, kRightType = 8.0;

// Columns count from 1. Without cells the count is 0 for every code, so the equal-count test in
// drawTernaryChart passes with no sets.
int32_t countColumnsOfCode(const ChartDataStore& store, double code) {
    int32_t n = 0;
    for (int32_t c = 1; store.cells && c <= store.columns; ++c)
        if (store.cells[0][c] == code) ++n;
    return n;
}

// The first column after `after` whose ColumnType is the code; 0 for none.
int32_t findNextColumnOfType(const Chart* chart, int32_t after, double code) {
    const ChartDataStore& store = chart->dataStore;
    // Feeding the result back in walks through the columns of one type: with types 2, 1, 8, 2 in
    // columns 1 to 4, code 2 gives 1, then 4, then 0.
    for (int32_t c = after + 1; store.cells && c <= store.columns; ++c)
        if (store.cells[0][c] == code) return c;
    return 0;
}

// The axis title is left out while the axis is laid out; its titles are
// drawn by the chart itself.
struct HiddenTitle {
    ChartAxis* axis;
    char* title;
    // Only the pointer is taken off the axis; the text is neither copied nor freed, and the
    // destructor puts it back at the end of the scope.
    explicit HiddenTitle(ChartAxis* a) : axis(a), title(a->titleText) { a->titleText = nullptr; }
    HiddenTitle(const HiddenTitle&) = delete;
    HiddenTitle& operator=(const HiddenTitle&) = delete;
    ~HiddenTitle() { axis->titleText = title; }
};

// Bit 0x01 is what drawGridSet tests before drawing a set, so this turns the grid on as well as
// giving it line type 3.
void setGridDash(AxisTickSet& grid) {
    grid.flags |= 0x01;
    grid.line.packed = linebits::withLineType(grid.line.packed, 3);
}

// n is the axis number counted from 1. Nothing happens when the chart has no layout work.
void setFarCornerY(Chart* chart, int16_t n, double y) {
    if (ChartLayoutWork* work = getLayoutWork(chart)) work->farCorner[n - 1][1] = y;
}

// The measuring pass: drawAxis fills the axis's grid positions.
void measureAxis(Chart* chart, ChartAxis* axis, int16_t n, double farY) {
    setFarCornerY(chart, n, farY);
    HiddenTitle hidden(axis);
    // The measuring bit as the caller had it is put back, so a pass made while the chart is
    // already measuring does not end that state. The far corner stays changed.
    const uint32_t measuring = chart->stateFlags & chartstate::measuring;
    chart->stateFlags |= chartstate::measuring;
    drawAxis(-1000, axis, n, chart, 0);
    chart->stateFlags = (chart->stateFlags & ~chartstate::measuring) | measuring;
}

// The point (x, y) turned about (cx, cy) by `degrees`, each product rounded
// on its own (not the rotation of graphics/transform.h, which rounds the
// sums).
void turnTernaryPoint(int32_t* outX, int32_t* outY, int32_t cx, int32_t cy, double x, double y, double degrees) {
    const double a = degToRad(degrees);
    // A positive angle swings a point above the centre to the left, a negative one to the right.
    // With dx = 0, dy = 600 and -30 degrees the offset becomes 300 across and 520 up.
    const double dx = x - cx, dy = y - cy;
    *outX = cx - roundToInt(dy * std::sin(a)) + roundToInt(dx * std::cos(a));
    *outY = roundToInt(dx * std::sin(a)) + cy + roundToInt(dy * std::cos(a));
}

// The base runs from x0 to x1 at height y0, with the apex above its middle. reversed means the
// base scale falls from left to right, which changes the corner where each share reaches 100
// percent.
struct Triangle {
    int32_t x0, x1, y0, apexX, apexY, length;
    bool reversed;
};

// The grid lines of one set of an axis; `line` gives the ends of the line
// of grid position p (drawing units from the axis start), or false when it
// is not drawn.
template <typename LineOf>
void drawGridSet(Chart* chart, const ChartAxis& axis, int16_t n, int set, const FillStyleEntry* fill, LineOf lineOf) {
    const AxisTickSet& grid = axis.tickSets[set];
    if (!(grid.flags & 0x01)) return;
    const auto group = static_cast<int16_t>(set == 0 ? 1 : 8);
    registerElement(chart, n, group, 4, 0x204, kTernaryChartRegistryParent);
    setElementId(chart, n, group);
    setAttributes(chart, &grid.line, fill);
    // A line is drawn when the count is 0 or less. With grid.length 2 it runs 0 (drawn, raised to
    // 3), 2, 1, 0, so positions 0, 3 and 6 are drawn if lineOf accepts them all.
    int32_t counter = 1;
    for (int16_t k = 0; k < grid.values.count; ++k) {
        --counter;
        Point a{}, b{};
        if (!lineOf(toDrawingCoord(chart, grid.values.values[k]), &a, &b) || counter > 0) continue;
        counter += std::max<int32_t>(grid.length, 0) + 1;
        emitLine(chart, a.x, a.y, 0, b.x, b.y, 0);
    }
}

// Where the line through a0 and a1 meets the line through b0 and b1; a0
// when they do not meet.
Point meet(Point a0, Point a1, Point b0, Point b1) {
    int32_t x = a0.x, y = a0.y;
    if (!intersectLines(&x, &y, a0, a1, b0, b1)) return a0;
    return Point{x, y};
}

// The point of a composition with shares u (left) and v (right).
Point compositionPoint(const Triangle& t, double u, double v) {
    const double l = t.length;
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    // Distances up the two sides from the base. Forward, u = 1 gives the left base corner and v =
    // 1 the apex; reversed, u = 1 gives the apex and v = 1 the right base corner.
    const double du = (t.reversed ? u : 1 - u) * l, dv = (t.reversed ? 1 - v : v) * l;
    turnTernaryPoint(&ax, &ay, t.x0, t.y0, t.x0, t.y0 + std::round(du), -30);
    turnTernaryPoint(&bx, &by, t.x1, t.y0, t.x1, t.y0 + std::round(dv), 30);
    // Along a parallel of one side from the point on the other side to the
    // height of the point on this one.
    const double fromX = t.reversed ? bx : ax, fromY = t.reversed ? by : ay;
    const double toY = t.reversed ? ay : by;
    const double sideX = t.reversed ? -0.5 : 0.5; // the direction of the parallel, per unit of fall
    // Forward with x0 = y0 = 0, length 1000, u = 0.2 and v = 0.3, the side points are (400, 693)
    // and (850, 260), the fall is 433 / 0.866025 = 500, and the result is (650, 260).
    const double fall = (fromY - toY) / kSin60;
    return Point{roundToInt(fromX + sideX * fall), roundToInt(toY)};
}

int16_t drawTitle(Chart* chart, ChartAxis& axis, int16_t n, const Triangle& t, const ChartAxis& base) {
    // A missing or empty title is no failure, so the caller goes on to the next one.
    if (!axis.titleText || !*axis.titleText) return 1;
    registerElement(chart, n, 3, 4, 0x201, kTernaryChartRegistryParent);
    setElementId(chart, n, 3);
    int32_t w = 0, h = 0, aw = 0, a = 0;
    // The second measurement gives a line height from a tall and a descending letter, so the gaps
    // do not depend on the letters of the title.
    if (!measureTextExtent(chart, axis.titleText, &axis.titleStyle, &w, &h, 1) ||
        !measureTextExtent(chart, "Ag", &axis.titleStyle, &aw, &a, 1)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    const double depth =
        base.tickLength + base.labelDistance + toDrawingCoord(chart, base.labels.style.charStyle.size * 0.0351 / 1000);
    const double gap = 0.726 * 1.5 * a;
    double x = 0, y = 0;
    // Each title goes to the corner where its share is 100 percent. Forward, that is the left end
    // for axis 4, the apex for axis 5 and the right end for the base; reversed, the apex, the
    // right end and the left end.
    const bool low = (n == 4) != t.reversed; // beside the base's left or right end
    if (n == 1) {
        y = t.y0 - h - a / 2.0 - depth;
        x = t.reversed ? t.x0 - (w / 2.0 + gap) : t.x0 + (t.length + gap - w / 2.0);
    } else if (!low) {
        x = t.apexX - w / 2.0;
        y = t.apexY + 1.5 * a;
    } else if (n == 4) {
        x = t.x0 - (gap + w / 2.0);
        y = t.y0 - (depth + 1.5 * a);
    } else {
        x = t.x0 + (t.length + gap - w / 2.0);
        y = t.y0 - (depth + 1.5 * a);
    }
    setAttributeRecord(chart, &axis.titleStyle.frame);
    if (!emitText(chart, static_cast<int32_t>(x), static_cast<int32_t>(y), 0, w, h, axis.titleText,
                  &axis.titleStyle.charStyle, static_cast<uint16_t>(axis.titleStyle.flags), 0, nullptr)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    return 1;
}

// Defaults for a base not yet placed. Setting placement to 1 keeps this from running on the next
// draw, so later settings are not overwritten here.
void firstUseOfBase(Chart* chart, ChartAxis& base) {
    base.offset = 0.0;
    base.placement = 1;
    setGridDash(base.tickSets[0]);
    setViewAngles(chart, 0, 0, 0);
    setViewExtents(chart, 0, 0, 50);
    base.flags &= ~0x80u;
    base.minorStep = 0;
    base.tickLength = 0;
    base.majorStep = 10.0;
    base.values[5] = 0.0;
    base.labels.decimals = 0;
    base.minimum = base.values[0] = 0.0;
    base.maximum = base.values[1] = 100.0;
    base.flags = (base.flags & ~(0x08u | 0x200u)) | 0x2000u;
    base.labels.style.charStyle.alignment = 2;
    base.labels2.style.charStyle.alignment = 2;
}

// n = 4 is the left side, otherwise the right. The right side's originX is left to
// drawTernaryChart, which sets it from the base on every draw.
void firstUseOfSide(Chart* chart, ChartAxis& side, const ChartAxis& base, int16_t n) {
    if (n == 4) {
        side.originX = base.originX;
        if (ChartLayoutWork* work = getLayoutWork(chart)) work->farCorner[3][0] = base.originX + base.length;
    } else if (ChartLayoutWork* work = getLayoutWork(chart)) {
        work->farCorner[4][0] = base.originX;
    }
    side.originY = base.originY;
    side.offset = 0.0;
    side.placement = n;
    setGridDash(side.tickSets[0]);
    if (n == 4) side.flags &= ~0x80u;
    side.minorStep = 0;
    side.tickLength = 0;
    // These directions suit a forward base; drawTernaryChart sets minimum and maximum again on
    // every draw to follow the base.
    side.minimum = side.values[0] = n == 4 ? 100.0 : 0.0;
    side.maximum = side.values[1] = n == 4 ? 0.0 : 100.0;
    side.values[5] = 0.0;
    side.majorStep = 10.0;
    side.flags &= ~(0x08u | 0x200u);
    side.labels.decimals = 0;
    side.labels.style.angle = static_cast<int16_t>(n == 4 ? 300 : -300);
}

int16_t drawSets(Chart* chart, const Triangle& t, int32_t sets, int32_t* drawn) {
    const ChartDataStore& store = chart->dataStore;
    int32_t baseColumn = 0, leftColumn = 0, rightColumn = 0;
    int32_t c = 0;
    for (int32_t s = 1; s <= sets; ++s) {
        // The s-th set takes the s-th column of each type, wherever they stand. Types 2, 2, 1, 1,
        // 8, 8 give the sets (1, 3, 5) and (2, 4, 6).
        baseColumn = findNextColumnOfType(chart, baseColumn, kBaseType);
        leftColumn = findNextColumnOfType(chart, leftColumn, kLeftType);
        rightColumn = findNextColumnOfType(chart, rightColumn, kRightType);
        if (!baseColumn || !leftColumn || !rightColumn) break;
        // c counts only the sets that showed a point, so an empty set leaves its id and slot to
        // the next. c = 0 gives id 22 and slot 1; c = 32 gives id 54 and slot 1 again.
        const auto id = static_cast<int16_t>(22 + c);
        setElementId(chart, id, 0);
        const auto k = static_cast<int16_t>(c % 32 + 1);
        ChartCurve& slot = chart->slots[k];
        slot.yAxis = 4;
        slot.xAxis = 1;
        slot.options5 |= kTernaryChartSlotDrawn;
        setMarkerSymbol(chart, slot.styleWord);
        // Written before the rows are looked at, so a set without a usable row still gets its
        // three columns in the table.
        if ((chart->stateFlags & kTernaryChartResultTable) && (slot.options5 & kToTable)) {
            const int32_t columns[3] = {baseColumn, leftColumn, rightColumn};
            const int16_t axes[3] = {1, 4, 5};
            for (int i = 0; i < 3; ++i) {
                const char* name = store.columnNames ? store.columnNames[columns[i]] : nullptr;
                if (!writeColumnCells(chart, columns[i], static_cast<int16_t>(std::lround(store.cells[0][columns[i]])),
                                      chart->resultColumn + i, name ? name : "", &chart->axes[axes[i] - 1], 0, 0)) {
                    chart->stateFlags |= chartstate::error;
                    return 0;
                }
            }
            chart->resultColumn += 3;
        }
        bool any = false;
        for (int32_t r = 1; r <= store.rows; ++r) {
            const double u = store.cells[r][leftColumn], v = store.cells[r][rightColumn],
                         w = store.cells[r][baseColumn];
            // The negated test also skips NaN, which compares false.
            if (!(u < kMissingValue && v < kMissingValue && w < kMissingValue)) continue;
            const double sum = u + v + w;
            // Shares need a positive, finite sum. Only the proportions matter: 2, 3, 5 and 20, 30,
            // 50 give the same point.
            if (!(sum > 0) || !std::isfinite(sum)) continue;
            const Point p = compositionPoint(t, u / sum, v / sum);
            // Set again for each row, because the label of the row before has set the attributes
            // of its frame.
            setAttributes(chart, &slot.line1, &slot.fill1);
            if ((slot.options & kTernaryChartOutlinedMarkers) && getMarkerBars(&slot))
                emitOutlinedMarker(chart, p.x, p.y, 0, slot.styleValue);
            else
                emitMarker(chart, p.x, p.y, 0, slot.styleValue);
            any = true;
            if (slot.options3 & kTernaryChartLabelsOn) {
                setAttributeRecord(chart, &slot.valueLabels.style.frame);
                const char* name = store.rowNames ? store.rowNames[r] : nullptr;
                drawValueLabel(chart, p.x, p.y, 0, 0, 0, &chart->axes[3], kMissingValue, 0, 0, name,
                               slot.valueLabels.style, &slot);
            }
        }
        if (!any) continue;
        const uint32_t legend = 0x02 + 0x10000 + 0x4600000;
        slot.legendSymbolWord = legend;
        registerElement(chart, id, 0, 3, static_cast<int32_t>(convertCurveFlags(legend, getMarkerBars(&slot) > 0)),
                        kTernaryChartRegistryParent);
        if (!buildCurveLegendText(chart, 1, k, rightColumn, -1, nullptr) ||
            !emitLegendEntry(chart, k, legend, nullptr)) {
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        ++c;
    }
    *drawn = c;
    return 1;
}

} // namespace

int16_t drawRotatedAxis(int16_t orientation, ChartAxis* axis, int16_t axisNumber, Chart* chart, double angleX,
                        double angleY, double angleZ) {
    // What is changed on the axis, the far corner and the view is saved first and put back
    // whatever drawAxis returns.
    const uint16_t majorFlags = axis->tickSets[0].flags, minorFlags = axis->tickSets[1].flags;
    const double originX = axis->originX, originY = axis->originY, offset = axis->offset;
    double* corner = nullptr;
    if (ChartLayoutWork* work = getLayoutWork(chart)) corner = work->farCorner[axisNumber - 1];
    const double cornerX = corner ? corner[0] : 0.0;
    const double savedAngles[3] = {chart->view.angles[0], chart->view.angles[1], chart->view.angles[2]};
    // With the grid bits off drawAxis adds no grid lines; drawTernaryChart draws them itself with
    // drawGridSet, ending at the triangle's sides.
    axis->tickSets[0].flags &= static_cast<uint16_t>(~0x01u);
    axis->tickSets[1].flags &= static_cast<uint16_t>(~0x01u);
    axis->originX = axis->originY = axis->offset = 0.0;
    // A corner left of the origin moves with the axis: for an axis at 12 with its corner at 2 it
    // becomes -10. A corner at or right of the origin stays.
    if (corner && corner[0] < originX) corner[0] -= originX;
    setViewAngles(chart, angleX, angleY, angleZ);
    // first is the number of the next record, so only what drawAxis adds here is turned and moved.
    const int32_t first = countRecords(chart->primitives, 0) + 1;
    const int16_t result = drawAxis(orientation, axis, axisNumber, chart, 0);
    const int32_t last = countRecords(chart->primitives, 0);
    // The turn must come before the move, while the axis still starts at the origin; otherwise the
    // whole axis would swing away from its place.
    rotatePrimitives3D(chart, first, last);
    axis->originX = originX;
    axis->originY = originY;
    axis->offset = offset;
    if (corner) corner[0] = cornerX;
    axis->tickSets[0].flags = majorFlags;
    axis->tickSets[1].flags = minorFlags;
    translatePrimitives3D(chart, originX, originY, offset, first, last);
    chart->view.angles[0] = savedAngles[0];
    chart->view.angles[1] = savedAngles[1];
    chart->view.angles[2] = savedAngles[2];
    return result;
}

int16_t drawTernaryChart(Chart* chart) {
    int16_t retitleBase = 0, retitleSides = 0;
    if (!prepareChart(chart, &retitleBase, &retitleSides)) return 0;
    const ChartDataStore& store = chart->dataStore;
    const int32_t sets = countColumnsOfCode(store, kBaseType);
    // drawSets pairs the columns by their order, so each type must occur equally often.
    if (countColumnsOfCode(store, kLeftType) != sets || countColumnsOfCode(store, kRightType) != sets) {
        showMessage(ids::analysis::ternaryColumnsUnequal, 1);
        return 0;
    }
    ChartAxis& base = chart->axes[0];
    ChartAxis& left = chart->axes[3];
    ChartAxis& right = chart->axes[4];
    const bool retitleAll = (chart->stateFlags & kRetitle) != 0;
    // Column names serve as titles only with a single set, since with several no one name fits the
    // axis. With one set the column found is never 0, as the counts agree.
    auto retitle = [&](ChartAxis& axis, double code, int16_t request) {
        if (sets != 1 || !store.columnNames) return;
        if (axis.placement == 0 || request || retitleAll)
            setAxisTitleFromColumn(chart, store.columnNames[findNextColumnOfType(chart, 0, code)], &axis);
    };
    // Must come before the first-use defaults: it tests for placement 0, which they replace.
    retitle(base, kBaseType, retitleBase);
    if (base.placement == 0) firstUseOfBase(chart, base);
    // The base alone decides the direction. Equal limits count as reversed.
    const bool reversed = !(base.minimum < base.maximum);
    registerElement(chart, 1, 0, 4, 0x204, kTernaryChartRegistryParent);
    retitle(left, kLeftType, retitleSides);
    if (left.placement == 0) firstUseOfSide(chart, left, base, 4);
    registerElement(chart, 4, 0, 4, 0x204, kTernaryChartRegistryParent);
    retitle(right, kRightType, retitleSides);
    if (right.placement == 0) firstUseOfSide(chart, right, base, 5);
    // The sides follow the base on every draw, so their own limits and lengths do not last. The
    // three scales then run round the triangle in one direction.
    left.minimum = reversed ? 0.0 : 100.0;
    left.maximum = reversed ? 100.0 : 0.0;
    right.minimum = reversed ? 100.0 : 0.0;
    right.maximum = reversed ? 0.0 : 100.0;
    right.originX = base.originX + base.length;
    left.length = right.length = base.length;

    Triangle t{};
    t.length = toDrawingCoord(chart, base.length);
    t.x0 = toDrawingCoord(chart, base.originX);
    t.x1 = t.x0 + t.length;
    t.y0 = toDrawingCoord(chart, base.originY);
    t.apexX = t.x0 + t.length / 2;
    t.apexY = toDrawingCoord(chart, kSin60 * left.length + base.originY);
    t.reversed = reversed;
    // The box round the whole triangle; drawSets hands this axis to drawValueLabel.
    left.endPoints[0] = t.x0;
    left.endPoints[1] = t.x1;
    left.endPoints[2] = t.apexY;
    left.endPoints[3] = t.y0;
    registerElement(chart, 5, 0, 4, 0x204, kTernaryChartRegistryParent);

    // The full side length, not the apex height, because a side is laid out upright and turned
    // afterwards.
    const double farY = base.originY + left.length;
    measureAxis(chart, &base, 1, farY);
    for (int set = 0; set < 2; ++set)
        drawGridSet(chart, base, 1, set, &chart->secondFill, [&](int32_t p, Point* a, Point* b) {
            // Parallel to the left side: with length 1000 and p = 300 the line runs from (300, 0)
            // to (650, 606). At p = 0 it would be the left side itself.
            const int32_t gx = t.x0 + p;
            if (gx <= t.x0) return false;
            *a = Point{gx, t.y0};
            *b = meet(*a, Point{gx + t.length / 2, t.apexY}, Point{t.apexX, t.apexY}, Point{t.x1, t.y0});
            return true;
        });
    // The extents count from here, which leaves out the base's grid.
    const int32_t firstPrimitive = countRecords(chart->primitives, 0) + 1;
    {
        // The base needs no turning, so drawAxis is called directly, with the grid bits off
        // because its lines are already drawn.
        const uint16_t major = base.tickSets[0].flags, minor = base.tickSets[1].flags;
        base.tickSets[0].flags &= static_cast<uint16_t>(~0x01u);
        base.tickSets[1].flags &= static_cast<uint16_t>(~0x01u);
        setFarCornerY(chart, 1, farY);
        HiddenTitle hidden(&base);
        drawAxis(-1000, &base, 1, chart, 0);
        base.tickSets[0].flags = major;
        base.tickSets[1].flags = minor;
    }
    measureAxis(chart, &left, 4, farY);
    for (int set = 0; set < 2; ++set)
        drawGridSet(chart, left, 4, set, &chart->plotFill, [&](int32_t p, Point* a, Point* b) {
            // Parallel to the right side: p = 300 runs from (150, 260) down to (300, 0). At p =
            // length it would be the right side itself.
            const int32_t gy = t.y0 + p;
            if (gy >= t.y0 + t.length) return false;
            turnTernaryPoint(&a->x, &a->y, t.x0, t.y0, t.x0, gy, -30);
            *b = Point{t.x0 + p, t.y0};
            return true;
        });
    {
        HiddenTitle hidden(&left);
        drawRotatedAxis(-1000, &left, 4, chart, 0, 0, -30);
    }
    measureAxis(chart, &right, 5, farY);
    for (int set = 0; set < 2; ++set)
        drawGridSet(chart, right, 5, set, &chart->plotFill, [&](int32_t p, Point* a, Point* b) {
            // Level lines between the sides: p = 300 runs from (850, 260) to (150, 260). At p = 0
            // it would be the base.
            const int32_t gy = t.y0 + p;
            if (gy <= t.y0) return false;
            turnTernaryPoint(&a->x, &a->y, t.x1, t.y0, t.x1, gy, 30);
            *b = meet(*a, Point{a->x - t.length, a->y}, Point{t.x0, t.y0}, Point{t.apexX, t.apexY});
            return true;
        });
    {
        HiddenTitle hidden(&right);
        drawRotatedAxis(-1000, &right, 5, chart, 0, 0, 30);
    }
    if (!drawTitle(chart, left, 4, t, base) || !drawTitle(chart, right, 5, t, base) ||
        !drawTitle(chart, base, 1, t, base))
        return 0;

    chart->templateCurve.options5 |= kTernaryChartSlotDrawn;
    resetExtent3D(&chart->textExtent);
    resetExtent3D(&chart->plotExtent);
    resetExtent3D(&chart->depthExtent);
    // Taken before drawSets runs, so markers and value labels do not widen these extents.
    accumulateItemExtents(chart->primitives, firstPrimitive, countRecords(chart->primitives, 0), 0, &chart->textExtent,
                          &chart->plotExtent);
    unionExtent3D(&chart->depthExtent, &chart->plotExtent);

    // Column 0 is written first, so the columns of the sets follow it.
    if ((chart->stateFlags & kTernaryChartResultTable)) {
        if (!writeColumnCells(chart, 0, 0, chart->resultColumn, nullptr, nullptr, 0, 0)) {
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        ++chart->resultColumn;
    }
    int32_t drawn = 0;
    if (!drawSets(chart, t, sets, &drawn)) return 0;
    // Sets without a point are not in drawn, which matches the legend entries drawSets emitted.
    buildLegend(chart, 1, drawn);
    registerElement(chart, kTernaryChartRegistryParent, 0, 0, 0, 0);
    return (chart->stateFlags & chartstate::error) ? 0 : 1;
}
