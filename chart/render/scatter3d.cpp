/*
 * Draws a scatter chart in a box of three axes, where every set is one X, one value and one depth
 * column and every row a point. drawScatterChart3D turns layout exceptions into the chart's error
 * bit; drawScatter passes one ScatterPass through steps that collect columns, set up axes, read
 * ranges, place the box, draw axes and sets, and build the legend. The order matters: the scale
 * factors need final ranges and lengths, and the positions need the placed box. While a set is
 * drawn its slot's legendSymbolWord gathers what was emitted, and that decides the legend entry
 * and the registered elements.
 */
#include "chart/render/scatter3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/layout/autoscale.h"
#include "chart/layout/axislayout.h"
#include "chart/layout/axisscale.h"
#include "chart/layout/chartcolumns.h"
#include "chart/layout/columnscans.h"
#include "chart/layout/columntitle.h"
#include "chart/layout/curvecommands.h"
#include "chart/layout/depthwalls.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/kindpresets.h"
#include "chart/layout/layouterror.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/legendlayout.h"
#include "chart/layout/prepass.h"
#include "chart/layout/resultcells.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/valuelabel.h"
#include "chart/layout/valuematrix.h"
#include "chart/model/chart.h"
#include "chart/model/columntypecounts.h"
#include "chart/model/datastore.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/errorbars.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "resources/stringids.h"

namespace {

// stateFlags (kind flag bytes 9 to 11)
constexpr uint32_t kKeepXTicks = 0x100;                 // byte 9 0x01
// Either this bit or kScatter3dRenewTitles2 has the axis titles taken from the column names again.
constexpr uint32_t kScatter3dRenewTitles = 0x200;       // byte 9 0x02
// On the value axis this bit renews the title and lets a user's tick list survive a rescale; the
// rescale itself is asked for by rescaleValue.
constexpr uint32_t kRescaleValues = 0x80000;            // byte 10 0x08
// Unlike the X and value bits, this one starts the rescale itself, since prepareChart reports only
// X and value.
constexpr uint32_t kScatter3dRescaleDepth = 0x100000;   // byte 10 0x10
constexpr uint32_t kScatter3dRenewTitles2 = 0x2000000;  // byte 11 0x02
// Has the data ranges read again into values[0] and values[1]; the axis limits follow only if a
// rescale is also due or the axis changes to or from dates.
constexpr uint32_t kScatter3dRescaleAlways = 0x4000000; // byte 11 0x04
constexpr uint32_t kDataToTable = 0x800000;             // byte 10 0x80
// ChartCurve::options
constexpr uint32_t kScatter3dOutlined = 0x100;
constexpr uint32_t kErrorBars = 0x400;
constexpr uint32_t kDropLines = 0x4000;
constexpr uint32_t kMarkers = 0x8000;
// ChartCurve::options5
constexpr uint32_t kScatter3dSlotDrawn = 0x40;
constexpr uint32_t kJoined = 0x80000;
// Takes effect only together with kErrorBars: the deviation then sets the marker size and no bar
// is drawn for it.
constexpr uint32_t kSizeFromDeviation = 0x400000;
constexpr uint32_t kScatter3dAreaProportional = 0x800000;
constexpr uint32_t kScatter3dCurveToTable = 0x1000000;
// ChartAxis::flags
constexpr uint32_t kScatter3dFarSide = 0x02;
constexpr uint32_t kScatter3dMirrored = 0x04;
constexpr uint32_t kScatter3dUserTickList = 0x200;
constexpr uint32_t kHorizontal = 0x2000;
constexpr uint32_t kEntryFlags = 0x4600000;
constexpr int16_t kScatter3dTypeX = 2;
constexpr int16_t kScatter3dRegistryParent = 20000;
constexpr double kWallGap = 0.6;
constexpr double kScatter3dTiny = 1e-300;

// Linear values pass unchanged, so callers can subtract two results of this function whatever the
// scale of the axis.
double transformedScatter3d(const ChartAxis& axis, double v) {
    return axis.scaleTransform == scaleLinear ? v : transformScale(static_cast<uint8_t>(axis.scaleTransform), v);
}

// A position (cm) on the axis from its origin over its length; a point at
// either end of the range is on it though the scale's rounding may carry it
// a hair beyond.
bool isWithinAxis(double position, double origin, double length) {
    // The slack grows with the size of the axis: origin 2 and length 10 give 1.3e-8 cm. The min
    // and max below also admit a negative length.
    const double slack = 1e-9 * (std::fabs(origin) + std::fabs(length) + 1.0);
    return position >= std::min(origin, origin + length) - slack &&
           position <= std::max(origin, origin + length) + slack;
}

// Centimetres per transformed unit. A 10 cm axis from 0 to 5 gives 2, and from 5 to 0 gives -2, so
// a value of 3 lies (3 - 5) * -2 = 4 cm along it. The limits must differ, which rangeScatterAxes
// checks beforehand.
double factorOf(const ChartAxis& axis) {
    return axis.length / (transformedScatter3d(axis, axis.maximum) - transformedScatter3d(axis, axis.minimum));
}

// The column lists of one computation, released on every return.
struct ColumnLists {
    // The lists are read from index 1: x[1], value[1] and depth[1] are the columns of set 1.
    int32_t* x = nullptr;
    int32_t* value = nullptr;
    int32_t* depth = nullptr;
    int32_t* deviation = nullptr;
    int32_t* minus = nullptr;
    int32_t* plus = nullptr;
    ColumnLists() = default;
    // A copy would free the same lists twice.
    ColumnLists(const ColumnLists&) = delete;
    ColumnLists& operator=(const ColumnLists&) = delete;
    ~ColumnLists() {
        for (int32_t* list : {x, value, depth, deviation, minus, plus}) freeMem(list);
    }
};

// Closes the registry group of the chart on every return.
struct RegistryGroup {
    Chart* chart;
    explicit RegistryGroup(Chart* c) : chart(c) {}
    RegistryGroup(const RegistryGroup&) = delete;
    RegistryGroup& operator=(const RegistryGroup&) = delete;
    ~RegistryGroup() { registerElement(chart, kScatter3dRegistryParent, 0, 0, 0, 0); }
};

// A type is the code in row 0 of the data store's column; a number is an axis number from 1, so
// its axis is chart->axes[number - 1]. `secondary` shifts the types of the error columns by 7.
struct Scatter3dRoles {
    int16_t valueType;
    int16_t valueNumber;
    int16_t depthType;
    int16_t depthNumber;
    bool secondary;
};

// kZValueColumns swaps the upright and the depth role between the Y and Z columns. The second
// value type is taken only when the first has no columns: with Y upright, type 1 on axis 4 is
// preferred to type 8 on axis 5. Without `counts` the columns are counted in the chart.
Scatter3dRoles findScatter3dRoles(const Chart* chart, const ColumnTypeCounts* counts) {
    if (chart->layoutMode & kZValueColumns) {
        const bool first = counts ? counts->z > 0 : countColumnsOfType(3, chart) > 0;
        return first ? Scatter3dRoles{3, 20, 1, 4, false} : Scatter3dRoles{10, 21, 1, 4, true};
    }
    const bool first = counts ? counts->y > 0 : countColumnsOfType(1, chart) > 0;
    return first ? Scatter3dRoles{1, 4, 3, 20, false} : Scatter3dRoles{8, 5, 3, 20, true};
}

// Null when the store has no names or the column lies outside 0 to store.columns.
const char* columnScatter3dName(const Chart* chart, int32_t column) {
    const ChartDataStore& store = chart->dataStore;
    if (!store.columnNames || column < 0 || column > store.columns) return nullptr;
    return store.columnNames[column];
}

// `word` selects which flag word of the slots is changed. The template curve is not among the
// slots, so callers change its bit themselves.
void setAllSlots(Chart* chart, uint32_t ChartCurve::*word, uint32_t bits, bool on) {
    for (ChartCurve& slot : chart->slots) {
        if (on)
            slot.*word |= bits;
        else
            slot.*word &= ~bits;
    }
}

// The range of the columns of a type and their date formats into the axis:
// 0 when the type has no values (after its message). *dateChanged when the
// axis became or stopped being a date axis.
int16_t readTypeRange(Chart* chart, ChartAxis& axis, int16_t type, bool* dateChanged) {
    // Fills only values[0] and values[1]; the limits of the axis stay as they are until the caller
    // decides to take them over.
    double lo = 0, hi = 0;
    if (!getColumnTypeRange(type, chart, &lo, &hi, 0)) return 0;
    axis.values[0] = lo;
    axis.values[1] = hi;
    int32_t count = 0;
    // Read before the formats are collected, so that the comparison sees the state the axis came
    // with.
    const bool was = axis.dateFlags & 0x01;
    const bool isDate = collectAxisDateFormats(chart, &axis, type, &count) != 0;
    *dateChanged = was != isDate;
    return 1;
}

// New limits from the data range: equal limits of 0 stay equal (the range
// check refuses them), any other pair becomes v..2v.
void takeDataRange(ChartAxis& axis) {
    axis.minimum = axis.values[0];
    axis.maximum = axis.values[1];
    // A single data value would leave no range to divide by: 5 alone becomes 5 to 10, and -5 alone
    // becomes -5 to 0.
    if (std::fabs(axis.maximum - axis.minimum) < kScatter3dTiny) axis.maximum = std::fabs(axis.minimum) + axis.minimum;
}

// Does nothing for plain numbers, so numeric X and depth axes keep exactly the range that
// takeDataRange gave them.
void autoscaleDateAxis(Chart* chart, ChartAxis& axis) {
    if (!(axis.dateFlags & 0x01)) return;
    double step = 0;
    autoscaleAxis(chart, &axis, &step);
}

// First-use settings of the X and depth axes. Storing a nonzero placement also marks the axis as
// set up, so the callers' test for 0 does not overwrite later user settings.
void setScatter3dUpBoxAxis(ChartAxis& axis, int16_t number, int16_t textFlag) {
    axis.placement = number;
    axis.labelDistance = 4000;
    axis.tickSize = 3000;
    axis.tickLength = 3000;
    axis.labels.style.flags |= textFlag;
    axis.labels2.style.flags |= textFlag;
    axis.labels.style.charStyle.alignment = 2;
    axis.labels2.style.charStyle.alignment = 2;
}

// What drawing one set needs besides the chart.
struct SetDrawing {
    // The chart slot, 1 to 32, whose styles the set uses; sets further apart than 32 share them.
    int16_t slot;
    ChartAxis* valueAxis;
    ChartAxis* depthAxis;
    int16_t valueNumber;
    int32_t deviation, minus, plus; // columns, 0 for none
    int32_t xColumn, valueColumn, depthColumn;
    // The element id of the set; its error bars use this id plus 1000.
    int16_t id;
    // Centimetres per transformed unit on the X, value and depth axes, from factorOf.
    double fx, fv, fz;
    // Divisor that turns a deviation into a marker size.
    double sizeScale;
    double g;
};

// `delta` is signed and in data units. It is added before the scale is applied, so on a
// logarithmic axis the two arms of one deviation differ in length. The sample bit is set only past
// the check, so a bar that was given up adds nothing to the legend.
void errorBarTo(Chart* chart, const SetDrawing& s, ChartCurve& curve, double x, double y, double z, double value,
                double delta, uint32_t sample) {
    const double to = valueAxisPosition(s.valueAxis, s.fv, value + delta);
    if (!std::isfinite(to)) return; // not on the axis's scale, or no number
    drawClippedErrorBar(chart, s.valueAxis, x, y, -z, curve.shapeValues[0], to - y);
    curve.legendSymbolWord |= sample;
}

// Places each row on all three axes, skips it when it falls outside one of them, then emits its
// parts in a fixed order with the marker and label last. Depth is kept positive here and negated
// when handed to the emitters. Returns 0 once the chart's error bit is set.
int16_t drawScatterSet3D(Chart* chart, const SetDrawing& s) {
    ChartCurve& curve = chart->slots[s.slot];
    const ChartAxis& xAxis = chart->axes[0];
    const ChartAxis& v = *s.valueAxis;
    const ChartAxis& d = *s.depthAxis;
    const ChartDataStore& store = chart->dataStore;
    // These subtypes draw drop lines whatever the curve's own option says, and lines to the walls
    // as well.
    const bool wallLines = chart->subtype == 6 || chart->subtype == 8;
    const bool dropLines = wallLines || (curve.options & kDropLines);
    const bool bars = (curve.options & kScatter3dOutlined) && getMarkerBars(&curve) != 0;
    const bool errorBars = curve.options & kErrorBars;
    const bool sized = curve.options5 & kSizeFromDeviation;
    const bool area = curve.options5 & kScatter3dAreaProportional;
    // Starts empty for every set, because a slot can serve several sets.
    curve.legendSymbolWord = 0;

    // Where the side wall stands: the gap g to the left of the X axis's origin.
    const double sideX = xAxis.originX - s.g;
    // Bars are a tenth of the X axis wide, 1 cm on a 10 cm axis.
    const int32_t w = toDrawingCoord(chart, xAxis.length / 10);
    const int32_t floorY = toDrawingCoord(chart, xAxis.originY);
    const int32_t sideIx = toDrawingCoord(chart, sideX);
    bool hasPrevious = false;
    int32_t px = 0, py = 0, pz = 0;

    // A reversed X axis walks the rows from last to first, so rows stored by ascending X are still
    // drawn from left to right.
    const bool forward = xAxis.minimum < xAxis.maximum;
    const int32_t first = forward ? 1 : store.rows, step = forward ? 1 : -1;
    for (int32_t n = 0, row = first; n < store.rows; ++n, row += step) {
        // No separate test for missing cells follows: cellAxisOffset answers kMissingValue for
        // them, and the range check below has to drop the row.
        const double x = cellAxisOffset(s.fx, row, s.xColumn, &xAxis, chart) + xAxis.originX;
        const double y = cellAxisOffset(s.fv, row, s.valueColumn, &v, chart) + v.originY;
        const double z = cellAxisOffset(s.fz, row, s.depthColumn, &d, chart) - d.offset;
        // A skipped row loses everything, its error bars and label included. It does not reset
        // hasPrevious, so a joined line runs straight from the last visible point to the next one.
        // The depth check allows 0.1 cm past the far end.
        if (!isWithinAxis(x, xAxis.originX, xAxis.length) || !isWithinAxis(y, v.originY, v.length) ||
            !isInRange(z, -d.offset, -d.offset + d.length + 0.1))
            continue;
        const int32_t ix = toDrawingCoord(chart, x), iy = toDrawingCoord(chart, y), iz = toDrawingCoord(chart, z);
        // Set again for each row, since the marker step of the row before leaves line1 and fill1
        // in force.
        setAttributes(chart, &curve.line2, &curve.fill2);
        double size = curve.styleValue;

        if (errorBars) {
            // Error bars are emitted under an id of their own, which drawScatterSets registers
            // beneath the set.
            setElementId(chart, static_cast<int16_t>(s.id + 1000), 0);
            setAttributes(chart, &curve.line3, &curve.fill2);
            const double value = store.cells[row][s.valueColumn];
            // Column 0 means the set has no such column; it reads as missing, so the tests below
            // skip it.
            const auto cell = [&](int32_t column) { return column ? store.cells[row][column] : kMissingValue; };
            const double dev = cell(s.deviation), plus = cell(s.plus), minus = cell(s.minus);
            if (!isMissingValue(dev)) {
                if (sized) {
                    // With sizeScale from drawScatterSets the largest deviation gets the size
                    // styleValue. For a largest deviation of 50 and styleValue 10, a deviation of
                    // 25 gives 25 / 5 = 5, or about 7.1 when areas are proportional, because the
                    // radius then grows with the square root.
                    size = area ? std::sqrt(dev / std::numbers::pi) / s.sizeScale : dev / s.sizeScale;
                } else {
                    // One deviation column serves both directions, so the bar is drawn once
                    // upwards and once downwards.
                    errorBarTo(chart, s, curve, x, y, z, value, dev, legendsample::errorBoth);
                    errorBarTo(chart, s, curve, x, y, z, value, -dev, legendsample::errorBoth);
                }
            }
            if (!isMissingValue(plus)) errorBarTo(chart, s, curve, x, y, z, value, plus, legendsample::errorUp);
            // The minus column holds a distance below the value, hence the sign.
            if (!isMissingValue(minus)) errorBarTo(chart, s, curve, x, y, z, value, -minus, legendsample::errorDown);
            // The wall, drop and joining lines below use line2, not the error bar's line3.
            setAttributes(chart, &curve.line2, &curve.fill2);
        }
        setElementId(chart, s.id, 0);

        if (wallLines && (v.flags & depthwall::wall)) {
            if (v.flags & kScatter3dMirrored) {
                // The far wall's depth comes from the layout work, stored by axis number less one;
                // without that work the axis's own offset is used. Right-hand value axes lose
                // kScatter3dMirrored during setup and so get no line to this wall.
                const ChartLayoutWork* work = getLayoutWork(chart);
                const double farZ = work ? work->farCorner[s.valueNumber - 1][2] : v.offset;
                emitLine(chart, ix, iy, -iz, ix, iy, toDrawingCoord(chart, farZ));
            }
            // Runs at the point's own height and depth across to the side wall.
            emitLine(chart, ix, iy, -iz, sideIx, iy, -iz);
        }
        if (dropLines) {
            if (bars) {
                // The bar is centred on the point and spans from the floor to the point's height.
                emitRectMarker(chart, ix - w / 2, floorY, -iz, w, iy - floorY);
                curve.legendSymbolWord |= legendsample::bar | legendsample::enlarged;
            } else {
                emitLine(chart, ix, iy, -iz, ix, floorY, -iz);
                curve.legendSymbolWord |= legendsample::dropLine | legendsample::enlarged;
            }
        }
        // The first visible point is only remembered. The stored depth is already negated, so pz
        // goes to emitLine as it is while iz still needs its sign.
        if (curve.options5 & kJoined) {
            if (hasPrevious) {
                emitLine(chart, px, py, pz, ix, iy, -iz);
                curve.legendSymbolWord |= legendsample::line;
            }
            hasPrevious = true;
            px = ix, py = iy, pz = -iz;
        }
        if (curve.options & kMarkers) {
            setMarkerSymbol(chart, curve.styleWord);
            setAttributes(chart, &curve.line1, &curve.fill1);
            // Converting a double beyond the int32_t range is undefined, so the size is clamped
            // first; an infinite or NaN size becomes 0.
            const auto markerSize = std::isfinite(size) ? static_cast<int32_t>(std::clamp(size, -2.0e9, 2.0e9)) : 0;
            if (bars)
                emitOutlinedMarker(chart, ix, iy, -iz, markerSize);
            else
                emitMarker(chart, ix, iy, -iz, markerSize);
            curve.legendSymbolWord |= legendsample::marker | legendsample::enlarged;
        }
        if (curve.options3 & 0x01) {
            setAttributeRecord(chart, &curve.valueLabels.style.frame);
            // The row's name is passed along when it has one; otherwise the label gets a null name
            // beside the value.
            const char* name = store.rowNames && store.rowNames[row] ? store.rowNames[row] : nullptr;
            drawValueLabel(chart, ix, iy, -iz, 0, 0, s.valueAxis, store.cells[row][s.valueColumn], 0, 0, name,
                           curve.valueLabels.style, &curve);
        }
        // Tested after each row, so that a failed emission ends the set without working through
        // the remaining rows.
        if (chart->stateFlags & chartstate::error) return 0;
    }
    curve.options5 |= kScatter3dSlotDrawn;
    return (chart->stateFlags & chartstate::error) ? 0 : 1;
}

// Writes the set's columns side by side from resultColumn: X, value, depth, then the deviation, or
// minus and plus. resultColumn moves on only after everything was written, by 3, by 4 with a
// deviation or by 5 with a minus column, and the next set starts there.
int16_t writeSetToTable(Chart* chart, const SetDrawing& s) {
    const auto write = [&](int32_t column, int32_t offset, const ChartAxis* axis) {
        // Row 0 of the data store holds the column types.
        const double type = chart->dataStore.cells[0][column];
        return writeColumnCells(chart, column, static_cast<int16_t>(type), chart->resultColumn + offset,
                                columnScatter3dName(chart, column), axis, 0, 0) != 0;
    };
    if (!write(s.xColumn, 0, &chart->axes[0]) || !write(s.valueColumn, 1, s.valueAxis) ||
        !write(s.depthColumn, 2, s.depthAxis))
        return 0;
    int32_t extra = 0;
    if (s.deviation) {
        if (!write(s.deviation, 3, s.valueAxis)) return 0;
        extra = 1;
    } else if (s.minus) {
        if (!write(s.minus, 3, s.valueAxis) || (s.plus && !write(s.plus, 4, s.valueAxis))) return 0;
        extra = 2;
    }
    chart->resultColumn += 3 + extra;
    return 1;
}

// What the steps of drawScatter share: the chart, the roles of its columns
// and their counts, the three axes, the column lists and what the steps
// decide. Lives on drawScatter's stack; the lists are freed with it.
struct ScatterPass {
    Chart* chart;
    // A copy taken after prepareChart. Flags set later, such as the error bit, do not show here
    // and must be read from the chart.
    uint32_t state; // stateFlags as the chart came
    bool renewTitles;
    bool always; // every range read again
    Scatter3dRoles roles;
    int32_t n; // sets: the columns of each role
    int32_t nx;
    int32_t nz;
    // The three axes are references into chart->axes, so what a step changes here is changed in
    // the chart and remains after drawing.
    ChartAxis& x;
    ChartAxis& v; // the value axis
    ChartAxis& d; // the depth axis
    // The rescale marks start with prepareChart's answer; the setup steps raise them for an axis
    // used for the first time, and rangeScatterAxes when an axis changes to or from dates.
    int16_t rescaleX;
    int16_t rescaleValue;
    int16_t rescaleDepth = 0;
    int16_t devType; // the column type of the deviations
    ColumnLists lists;
    // How many columns of each error kind were found. There may be fewer than sets; the sets
    // beyond go without.
    int32_t nDev = 0, nMinus = 0, nPlus = 0;
    bool rightHand = false; // the value axis stands on the right
    double g = 0;           // the gap between the box and its walls
    int32_t lastEntry = 0;  // the last slot with a legend entry
};

// The axis drawn in 3-D, the markers of a new kind, and the columns a log
// axis cannot show.
void markScatterAxes(ScatterPass& p) {
    Chart* chart = p.chart;
    ChartCurve& tpl = p.chart->templateCurve;
    const Scatter3dRoles& roles = p.roles;
    // Either way this is the axis numbered 20 or 21: the value axis when Z stands upright,
    // otherwise the depth axis.
    chart->axes[(chart->layoutMode & kZValueColumns ? roles.valueNumber : roles.depthNumber) - 1].flags |=
        depthwall::drawnIn3D;
    // Only a change of chart kind switches markers on, so turning them off afterwards lasts
    // through later drawings.
    if (chart->kindFlags != chart->previousKindFlags) tpl.options |= kMarkers;

    checkColumnsForLogAxis(chart, roles.valueType);
    checkColumnsForLogAxis(chart, kScatter3dTypeX);
    checkColumnsForLogAxis(chart, roles.depthType);
}

// Error columns, and the columns of every set.
bool collectErrorColumns(ScatterPass& p) {
    Chart* chart = p.chart;
    ChartCurve& tpl = p.chart->templateCurve;
    const Scatter3dRoles& roles = p.roles;
    const int32_t n = p.n;
    ColumnLists& lists = p.lists;
    int32_t& nDev = p.nDev;
    int32_t& nMinus = p.nMinus;
    int32_t& nPlus = p.nPlus;
    const int16_t devType = p.devType;
    // The primary value type has deviations in type 4, plus in 5 and minus in 6; the secondary
    // type has them in 11, 12 and 13.
    const int16_t shift = roles.secondary ? 7 : 0;
    const auto minusType = static_cast<int16_t>(6 + shift), plusType = static_cast<int16_t>(5 + shift);
    if (tpl.options & kErrorBars) {
        if (!countColumnsOfType(devType, chart) && !countColumnsOfType(minusType, chart) &&
            !countColumnsOfType(plusType, chart)) {
            // Without any error column the option is dropped from the template here and from the
            // slots further down, and the chart is drawn without bars.
            tpl.options &= ~kErrorBars;
        } else {
            if (!collectYDeviationColumns(chart, roles.valueType, n, &nDev, &nMinus, &nPlus, &lists.deviation,
                                          &lists.minus, &lists.plus))
                return false;
            for (int16_t type : {devType, minusType, plusType}) checkColumnsForLogAxis(chart, type);
        }
    }
    // Separate minus and plus columns exclude sizes by area: the option is switched off with a
    // message and drawing goes on.
    if ((tpl.options5 & kScatter3dAreaProportional) && (nMinus > 0 || nPlus > 0)) {
        tpl.options5 &= ~kScatter3dAreaProportional;
        setAllSlots(chart, &ChartCurve::options5, kScatter3dAreaProportional, false);
        alertMessage(ids::analysis::areaSizesNeedDeviations);
    }
    // The drawing steps test the slots, not the template, so a cleared template option has to
    // reach every slot.
    if (!(tpl.options & kErrorBars)) setAllSlots(chart, &ChartCurve::options, kErrorBars, false);

    // Both 3-D view switches on; the rose chart sets them to 0.
    chart->view.workWords[0] = 1;
    chart->view.workWords[1] = 1;
    setDrawFlags(chart, 1);
    setPrimitiveLevel(chart, 255);
    // drawScatter has already checked that each of the three roles has n columns, so one length
    // fits all lists.
    if (!listColumnsOfType(chart, kScatter3dTypeX, n, &lists.x) ||
        !listColumnsOfType(chart, roles.valueType, n, &lists.value) ||
        !listColumnsOfType(chart, roles.depthType, n, &lists.depth))
        return false;
    return true;
}

// Axis 1 and the value axis.
void setUpScatterXAndValueAxes(ScatterPass& p) {
    Chart* chart = p.chart;
    ChartCurve& tpl = p.chart->templateCurve;
    const uint32_t state = p.state;
    const bool renewTitles = p.renewTitles;
    const Scatter3dRoles& roles = p.roles;
    const int32_t n = p.n;
    const int32_t nx = p.nx;
    ChartAxis& x = p.x;
    ChartAxis& v = p.v;
    int16_t& rescaleX = p.rescaleX;
    int16_t& rescaleValue = p.rescaleValue;
    ColumnLists& lists = p.lists;
    bool& rightHand = p.rightHand;
    // Only a single X column can name the axis; with several the title stays as it is.
    if (nx == 1 && (x.placement == 0 || rescaleX || renewTitles))
        setAxisTitleFromColumn(chart, columnScatter3dName(chart, lists.x[1]), &x);
    if (x.placement == 0) {
        setScatter3dUpBoxAxis(x, 1, 0x10);
        x.offset = 0.0;
        // A new axis has no limits of its own yet, so its range must be read.
        rescaleX = 1;
    }
    x.flags |= kHorizontal;

    // The value axis.
    if (n == 1 && (v.placement == 0 || (state & kRescaleValues) || rescaleValue || renewTitles))
        setAxisTitleFromColumn(chart, columnScatter3dName(chart, lists.value[1]), &v);
    // An axis's kind is its role: with Z values upright axis 20 (21) is laid
    // out as a vertical axis and axis 4 along the depth.
    const auto valueKind = static_cast<int16_t>(roles.valueNumber == 21 ? 5 : 4);
    // The starting view, the layout and the error cap widths are given only on first use, so a
    // later drawing does not undo how the user turned the chart.
    if (v.placement == 0) {
        v.placement = valueKind;
        v.flags |= kScatter3dMirrored;
        v.tickSets[0].flags |= 0x01;
        v.labelDistance = 4000;
        setViewAngles(chart, 15, -30, 0);
        setViewExtents(chart, 0, v.length / 2, 40);
        rescaleValue = 1;
        for (ChartCurve& slot : chart->slots) slot.shapeValues[0] = tpl.shapeValues[0];
    }
    // Decided here and read by setUpScatterDepthAxis, which therefore has to run after this step.
    rightHand = roles.valueNumber == 5 || roles.valueNumber == 21;
    if (rightHand) {
        v.flags |= kScatter3dFarSide;
        // Cleared at every drawing, which undoes the flag the first-use branch above has just set.
        v.flags &= ~kScatter3dMirrored;
    }
}

// The depth axis.
void setUpScatterDepthAxis(ScatterPass& p) {
    Chart* chart = p.chart;
    const uint32_t state = p.state;
    const bool renewTitles = p.renewTitles;
    const int32_t nz = p.nz;
    ChartAxis& x = p.x;
    ChartAxis& v = p.v;
    ChartAxis& d = p.d;
    int16_t& rescaleDepth = p.rescaleDepth;
    ColumnLists& lists = p.lists;
    bool& rightHand = p.rightHand;
    double& g = p.g;
    if (d.placement == 0) {
        setScatter3dUpBoxAxis(d, 20, 0x08);
        // A new depth axis is as long as the X axis, which gives the box a square floor.
        d.length = x.length;
        rescaleDepth = 1;
    }
    // A wall on either the X or the depth axis moves the value axis away from the box.
    g = ((x.flags & depthwall::wall) || (d.flags & depthwall::wall)) ? kWallGap : 0.0;
    // With the X axis starting at 3 cm, 10 cm long and a gap of 0.6, the value axis stands at 2.4
    // on the left or at 13.6 on the right.
    v.originX = rightHand ? x.originX + x.length + g : x.originX - g;
    v.originY = x.originY;
    v.offset = x.offset;
    if (nz == 1 && ((state & kScatter3dRescaleDepth) || rescaleDepth || renewTitles))
        setAxisTitleFromColumn(chart, columnScatter3dName(chart, lists.depth[1]), &d);
}

// Ranges.
bool rangeScatterAxes(ScatterPass& p) {
    Chart* chart = p.chart;
    ChartCurve& tpl = p.chart->templateCurve;
    const uint32_t state = p.state;
    const bool always = p.always;
    const Scatter3dRoles& roles = p.roles;
    ChartAxis& x = p.x;
    ChartAxis& v = p.v;
    ChartAxis& d = p.d;
    int16_t& rescaleX = p.rescaleX;
    int16_t& rescaleValue = p.rescaleValue;
    int16_t& rescaleDepth = p.rescaleDepth;
    int32_t& nDev = p.nDev;
    int32_t& nMinus = p.nMinus;
    int32_t& nPlus = p.nPlus;
    bool dateChanged = false;
    if (rescaleX || always) {
        if (!readTypeRange(chart, x, kScatter3dTypeX, &dateChanged)) return false;
        // Limits taken from numbers mean nothing on a date axis, nor the reverse, so such a change
        // forces new limits.
        if (dateChanged) rescaleX = 1;
        if (rescaleX) {
            takeDataRange(x);
            // The user's tick list survives the new range only when kKeepXTicks is set; the value
            // and depth axes follow the same pattern with their own bits.
            if (!((state & kKeepXTicks) && (x.flags & kScatter3dUserTickList))) x.flags &= ~kScatter3dUserTickList;
            autoscaleDateAxis(chart, x);
            // Swapped last, because takeDataRange writes the limits in ascending order.
            swapReversedAxisLimits(&x);
        }
    }
    if (rescaleValue || always) {
        if (!readTypeRange(chart, v, roles.valueType, &dateChanged)) return false;
        if (dateChanged) rescaleValue = 1;
        if (rescaleValue) {
            v.minimum = v.values[0];
            v.maximum = v.values[1];
            // Widened before the autoscale, so that the new limits take in the ends of the error
            // bars.
            if (tpl.options & kErrorBars)
                widenRangeByDeviations(chart, roles.valueType, nDev, nMinus, nPlus, &v.minimum, &v.maximum);
            if (!((state & kRescaleValues) && (v.flags & kScatter3dUserTickList))) v.flags &= ~kScatter3dUserTickList;
            checkAxisScale(&v, "Y");
            double step = 0;
            // The value axis is autoscaled for plain numbers too, unlike the X and depth axes.
            autoscaleAxis(chart, &v, &step);
            swapReversedAxisLimits(&v);
        }
    }
    if ((state & kScatter3dRescaleDepth) || rescaleDepth || always) {
        if (!readTypeRange(chart, d, roles.depthType, &dateChanged)) return false;
        if ((state & kScatter3dRescaleDepth) || rescaleDepth) {
            takeDataRange(d);
            if (!((state & kScatter3dRescaleDepth) && (d.flags & kScatter3dUserTickList)))
                d.flags &= ~kScatter3dUserTickList;
            autoscaleDateAxis(chart, d);
            swapReversedAxisLimits(&d);
        }
    }
    // These three checks run even when nothing was rescaled, so limits that were set by hand are
    // covered as well. factorOf divides by the same differences.
    if (std::fabs(d.maximum - d.minimum) < kScatter3dTiny) {
        alertMessage(ids::analysis::noColumnInDepthRange);
        return false;
    }
    if (std::fabs(v.maximum - v.minimum) < kScatter3dTiny) {
        alertMessage(ids::analysis::valueAxisWithoutRange);
        return false;
    }
    if (std::fabs(x.maximum - x.minimum) < kScatter3dTiny) {
        alertMessage(ids::analysis::noRowInXRange);
        return false;
    }
    return true;
}

// The box: the value and depth axes around the X axis.
void placeScatterBox(ScatterPass& p) {
    Chart* chart = p.chart;
    ChartAxis& x = p.x;
    ChartAxis& v = p.v;
    ChartAxis& d = p.d;
    double& g = p.g;
    setAxisEndCoords(chart, &v, &x);
    // The end points are moved apart by the gap on both sides to reach the walls.
    v.endPoints[0] -= toDrawingCoord(chart, g);
    v.endPoints[1] += toDrawingCoord(chart, g);
    d.originX = x.originX + x.length + g;
    d.originY = x.originY;
    // drawScatterSet3D subtracts this offset from the depth: with x.offset 0 and a gap of 0.6 it
    // is -0.6, so the nearest points lie 0.6 cm into the box.
    d.offset = x.offset - g;
}

// The axes of the box, registered and drawn.
bool drawScatterAxes(ScatterPass& p) {
    Chart* chart = p.chart;
    const Scatter3dRoles& roles = p.roles;
    const int32_t n = p.n;
    const int32_t nx = p.nx;
    const int32_t nz = p.nz;
    double& g = p.g;
    for (int16_t number : {int16_t{1}, roles.valueNumber, roles.depthNumber})
        registerElement(chart, number, 0, 4, 0x204, kScatter3dRegistryParent);
    // Indexed by axis number, so entry 0 is unused and axes without a role keep a count of 0.
    int16_t columns[kChartAxisCount + 1] = {};
    // The array holds int16_t; a larger count is capped instead of wrapping to a negative one.
    const auto clampCount = [](int32_t c) { return static_cast<int16_t>(std::min<int32_t>(c, INT16_MAX)); };
    columns[1] = clampCount(nx);
    columns[roles.valueNumber] = clampCount(n);
    columns[roles.depthNumber] = clampCount(nz);
    // Turned, the box is seen from every side: an axis seen from behind
    // keeps its labels and title, read from the front (the depth axis's
    // were dropped as back faces at most of the view dialog's turns).
    const AxisTextsReadFromEitherSide readable(chart, true);
    // Must stay within the scope of `readable`, whose effect is wanted while the axes are drawn.
    return drawAxes3D(chart, columns, 1, g) != 0;
}

// The sets, from the far one to the near, each with its legend entry.
bool drawScatterSets(ScatterPass& p) {
    Chart* chart = p.chart;
    ChartCurve& tpl = p.chart->templateCurve;
    const uint32_t state = p.state;
    const Scatter3dRoles& roles = p.roles;
    const int32_t n = p.n;
    ChartAxis& x = p.x;
    ChartAxis& v = p.v;
    ChartAxis& d = p.d;
    ColumnLists& lists = p.lists;
    int32_t& nDev = p.nDev;
    int32_t& nMinus = p.nMinus;
    int32_t& nPlus = p.nPlus;
    const int16_t devType = p.devType;
    double& g = p.g;
    int32_t& lastEntry = p.lastEntry;
    SetDrawing s{};
    s.valueAxis = &v;
    s.valueNumber = roles.valueNumber;
    s.depthAxis = &d;
    // Computed once for all sets, which is valid because ranges and lengths no longer change after
    // placeScatterBox.
    s.fx = factorOf(x);
    s.fv = factorOf(v);
    s.fz = factorOf(d);
    s.g = g;
    setDrawFlags(chart, 1);
    setPrimitiveLevel(chart, 255);

    const bool toTable = state & kDataToTable;
    if (toTable) {
        // Column 0 goes into the first result column, ahead of the columns of the sets.
        if (!writeColumnCells(chart, 0, 0, chart->resultColumn, nullptr, nullptr, 0, 0)) return false;
        ++chart->resultColumn;
    }
    tpl.options5 |= kScatter3dSlotDrawn;
    bool deviationRangeRead = false;
    double vmax = 0;
    const bool backward = d.minimum < d.maximum;
    for (int32_t i = 0; i < n; ++i) {
        // With three sets an ascending depth axis draws 3, 2, 1 and a reversed one 1, 2, 3.
        const int32_t set = backward ? n - i : i + 1;
        // Sets use the slots in turn: set 32 uses slot 32 and set 33 slot 1 again.
        const auto slot = static_cast<int16_t>((set - 1) % 32 + 1);
        ChartCurve& curve = chart->slots[slot];
        s.slot = slot;
        // `s` is reused from set to set, so the error columns of the previous one must not linger.
        s.deviation = s.minus = s.plus = 0;
        if (curve.options & kErrorBars) {
            if (lists.deviation && set <= nDev) s.deviation = lists.deviation[set];
            if (lists.minus && set <= nMinus) s.minus = lists.minus[set];
            if (lists.plus && set <= nPlus) s.plus = lists.plus[set];
        }
        if ((curve.options5 & kSizeFromDeviation) && nDev > 0 && !deviationRangeRead) {
            // The range of all deviation columns, read once for every set.
            deviationRangeRead = true;
            double lo = 0;
            // vmax stays available to the later sets for their size scale. A negative deviation
            // cannot be a size: the option is switched off in the template and in all slots, the
            // current one included, so this set already falls back to styleValue.
            if (getColumnTypeRange(devType, chart, &lo, &vmax, 1) && (lo < 0 || vmax < 0)) {
                const int32_t column = s.deviation ? s.deviation : lists.deviation[1];
                showMessage(ids::analysis::valuesBelowZero, 1, tableColumnOf(chart->dataStore, column));
                tpl.options5 &= ~kSizeFromDeviation;
                setAllSlots(chart, &ChartCurve::options5, kSizeFromDeviation, false);
            }
        }
        // Markers asked for show, also those of a new chart's curves.
        if (curve.options & kMarkers) giveVisibleMarker(&curve, slot);
        curve.yAxis = roles.valueNumber;
        curve.xAxis = 1;
        curve.zAxis = roles.depthNumber;
        s.sizeScale = 1;
        if (curve.options5 & kSizeFromDeviation) {
            // Keeps a style size of 0 from becoming a division by zero.
            const double m = std::max<double>(curve.styleValue, kScatter3dTiny);
            s.sizeScale =
                (curve.options5 & kScatter3dAreaProportional) ? std::sqrt(vmax / std::numbers::pi) / m : vmax / m;
            // Written as a negated test so that it catches NaN as well as 0, for instance when
            // every deviation is 0.
            if (!(s.sizeScale > 0)) s.sizeScale = kScatter3dTiny;
        }
        s.xColumn = lists.x[set];
        s.valueColumn = lists.value[set];
        s.depthColumn = lists.depth[set];
        // Capped so that the error bar id, 1000 higher, still fits an int16_t. Set 1 has id 22 and
        // error bars 1022.
        s.id = static_cast<int16_t>(std::min<int32_t>(21 + set, INT16_MAX - 1000));
        if (toTable && (curve.options5 & kScatter3dCurveToTable) && !writeSetToTable(chart, s)) return false;
        if (!drawScatterSet3D(chart, s)) return false;
        // A set with no visible row has emitted nothing and gets neither a legend entry nor
        // registered elements.
        if (curve.legendSymbolWord != 0) {
            // The entry belongs to the slot the set was drawn with: its
            // styles, its text.
            curve.legendSymbolWord |= kEntryFlags;
            if (!buildCurveLegendText(chart, 1, slot, s.valueColumn, -1, nullptr) ||
                !emitLegendEntry(chart, slot, curve.legendSymbolWord, nullptr))
                return false;
            // Sets may be drawn in descending order and share slots, so the highest slot is kept,
            // not the latest.
            lastEntry = std::max<int32_t>(lastEntry, slot);
            const uint32_t f = curve.legendSymbolWord;
            // The error bars are registered with the set's own element as parent, the set itself
            // with the chart's group.
            if (f & (legendsample::errorBoth | legendsample::errorUp | legendsample::errorDown))
                registerElement(chart, static_cast<int16_t>(s.id + 1000), 0, 3, 8, s.id);
            if (f & (legendsample::line | legendsample::marker | legendsample::dropLine | legendsample::bar))
                registerElement(chart, s.id, 0, 3,
                                static_cast<int32_t>(convertCurveFlags(f, getMarkerBars(&curve) > 0)),
                                kScatter3dRegistryParent);
        }
    }
    return true;
}

// The axis objects and the legend.
int16_t finishScatter(ScatterPass& p) {
    Chart* chart = p.chart;
    const Scatter3dRoles& roles = p.roles;
    int32_t& lastEntry = p.lastEntry;
    if (!commitAxisObjects(chart, roles.valueNumber, 0)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    buildLegend(chart, 1, lastEntry);
    return 1;
}

int16_t drawScatter(Chart* chart, ColumnTypeCounts* counts) {
    int16_t rescaleX = 0, rescaleValue = 0;
    if (!prepareChart(chart, &rescaleX, &rescaleValue)) return 0;
    // Taken after prepareChart and kept unchanged for all steps.
    const uint32_t state = chart->stateFlags;

    // Scatter3dRoles and sets.
    const Scatter3dRoles roles = findScatter3dRoles(chart, counts);
    const int32_t n = countColumnsOfType(roles.valueType, chart);
    const int32_t nx = countColumnsOfType(kScatter3dTypeX, chart);
    const int32_t nz = countColumnsOfType(roles.depthType, chart);
    // Each set needs one column of each role: three X and three value columns with two depth
    // columns are refused.
    if (n != nx || n != nz) {
        showMessage(ids::analysis::columnCountsUnfit, 1);
        return 0;
    }
    ScatterPass p{.chart = chart,
                  .state = state,
                  .renewTitles = (state & (kScatter3dRenewTitles | kScatter3dRenewTitles2)) != 0,
                  .always = (state & kScatter3dRescaleAlways) != 0,
                  .roles = roles,
                  .n = n,
                  .nx = nx,
                  .nz = nz,
                  .x = chart->axes[0],
                  .v = chart->axes[roles.valueNumber - 1],
                  .d = chart->axes[roles.depthNumber - 1],
                  .rescaleX = rescaleX,
                  .rescaleValue = rescaleValue,
                  .devType = static_cast<int16_t>(4 + (roles.secondary ? 7 : 0))};
    markScatterAxes(p);
    // The lists belong to `p`, so every early return from here on frees them.
    if (!collectErrorColumns(p)) return 0;
    setUpScatterXAndValueAxes(p);
    setUpScatterDepthAxis(p);
    if (!rangeScatterAxes(p)) return 0;
    placeScatterBox(p);
    // Created only once the ranges hold, just before the first registration; from here on the
    // group is closed on failure too.
    RegistryGroup group(chart);
    if (!drawScatterAxes(p) || !drawScatterSets(p)) return 0;
    return finishScatter(p);
}

} // namespace

// The distance from the start of the axis in centimetres, without its origin: a minimum of 10, a
// factor of 0.5 and a cell of 14 give 2.
double cellAxisOffset(double factor, int32_t row, int32_t column, const ChartAxis* axis, const Chart* chart) {
    const double v = chart->dataStore.cells[row][column];
    if (isMissingValue(v)) return kMissingValue;
    return (transformedScatter3d(*axis, v) - transformedScatter3d(*axis, axis->minimum)) * factor;
}

// Unlike cellAxisOffset this includes the axis origin. On any scale other than linear both the
// value and the minimum must be above 0; a value of 3 less a deviation of 5 yields kMissingValue
// there.
double valueAxisPosition(const ChartAxis* axis, double factor, double value) {
    if (axis->scaleTransform != scaleLinear && (!(value > 0) || !(axis->minimum > 0))) return kMissingValue;
    return (transformedScatter3d(*axis, value) - transformedScatter3d(*axis, axis->minimum)) * factor + axis->originY;
}

// A bar that would leave the axis ends at its edge as a plain line without a cap, which shows that
// it continues. On an axis from 2 to 12 cm, a point at 11 with delta 3 gets a line to 12; with
// delta 0.5 it gets the capped bar.
void drawClippedErrorBar(Chart* chart, const ChartAxis* valueAxis, double x, double y, double z, double capWidth,
                         double delta) {
    const double top = valueAxis->originY + valueAxis->length, bottom = valueAxis->originY;
    if (y + delta > top || y + delta < bottom) {
        delta = (y + delta > top ? top : bottom) - y;
        emitLineAt(chart, x, y, z, x, y + delta, z);
    } else {
        emitCapBarAt(chart, x, y, z, capWidth, delta);
    }
}

// An exception from any step unwinds drawScatter first, so the column lists are freed and an
// opened registry group is closed before the message appears. Other exception types pass through.
int16_t drawScatterChart3D(Chart* chart, ColumnTypeCounts* counts) {
    try {
        return drawScatter(chart, counts);
    } catch (const ChartLayoutError&) {
        showMessage(ids::analysis::floatError, 1);
        chart->stateFlags |= chartstate::error;
        return 0;
    }
}
