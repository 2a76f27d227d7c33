/*
 * Turns a grid of values into a drawn surface chart, with rows running along X and value columns
 * running along depth. computeMatrixChart prepares the chart, chooses the value matrix or the
 * working store as the source of the grid, and hands it to layoutMatrixSurface; a full surface
 * held in a matrix goes to drawSurface3D instead. The layout runs as a chain of steps over one
 * SurfacePass: ranges for X, depth and values come first, then the axis box, then the strips and
 * the level legend. Later steps read the limits, row and column ranges and freshness flags that
 * earlier ones leave there, so their order matters. A step that cannot go on returns false or 0,
 * while a collapsed scale is thrown as ChartLayoutError and becomes a message and the chart's
 * error bit.
 */
#include "chart/render/matrixsurface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "chart/layout/autoscale.h"
#include "chart/layout/axislayout.h"
#include "chart/layout/axisscale.h"
#include "chart/layout/chartcolumns.h"
#include "chart/layout/chartextents.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/colourramp.h"
#include "chart/layout/columnscans.h"
#include "chart/layout/columntitle.h"
#include "chart/layout/depthwalls.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/layouterror.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/legendlayout.h"
#include "chart/layout/prepass.h"
#include "chart/layout/resultcells.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/surfacegridops.h"
#include "chart/layout/valuelabel.h"
#include "chart/layout/valuematrix.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "chart/model/columntypecounts.h"
#include "chart/model/drawingcoord.h"
#include "chart/model/rowsort.h"
#include "chart/render/axisdatestate.h"
#include "chart/render/levellegend.h"
#include "chart/render/surfacestrips.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"
#include "table/tablecells.h"

namespace {

// Bits of the chart's words read here (stateFlags unless named otherwise).
constexpr uint32_t kDepthLook = 0x01;                       // kindFlags byte 0
constexpr uint32_t kMatrixSurface = 0x04;                   // kindFlags byte 0
constexpr uint32_t kFullSurface = 0x08;                     // kindFlags byte 0
constexpr uint32_t kPositionColours = 0x18000000;           // kindFlags byte 3 0x08 and 0x10
constexpr uint32_t kKeepTickList = 0x100;                   // byte 9 0x01
constexpr uint32_t kRenewTitles = 0x200;                    // byte 9 0x02
constexpr uint32_t kRenewTitles2 = 0x2000000;               // byte 11 0x02
constexpr uint32_t kNoHeightShading = 0x20000;              // byte 10 0x02
constexpr uint32_t kRelayoutLevels = 0x80000;               // byte 10 0x08
constexpr uint32_t kRescaleDepth = 0x100000;                // byte 10 0x10
constexpr uint32_t kMatrixSurfaceRescaleAlways = 0x4000000; // byte 11 0x04
constexpr uint32_t kMatrixSurfaceUserTickList = 0x200;      // ChartAxis::flags
constexpr uint32_t kMatrixSurfaceAutomaticStep = 0x08;      // ChartAxis::flags
constexpr uint32_t kMatrixSurfaceReversedValues = 0x10;     // template options5
constexpr uint32_t kSortRows = 0x100000;                    // template options5
constexpr uint32_t kOutlinedCells = 0x200000;               // options5
constexpr uint32_t kMatrixSurfaceSlotDrawn = 0x40;          // options5
constexpr int16_t kTypeX = 2;
constexpr int16_t kLevelAxis = 6;
// Serves as the smallest value a log axis can show, so zero and negative cells fall below it. As
// slack in the range searches it matters only for bounds next to zero: 5 - 1e-300 rounds back to
// 5, while a bound of 0 also admits -1e-300.
constexpr double kTiny = 1e-300;

// An owned text of the allocator (so that its failures can be tested).
class Title {
public:
    Title() = default;
    // The destructor frees text_, so a copied Title would free the same block twice.
    Title(const Title&) = delete;
    Title& operator=(const Title&) = delete;
    ~Title() { freeMem(text_); }
    // A copy of the first `length` bytes of `source`; false when memory ran
    // out (after the out-of-memory message).
    bool assign(const char* source, size_t length) {
        // The old text goes before the new one is allocated, so `source` must not point into this
        // Title's own text. When the allocation fails text_ is null, and the object can still be
        // destroyed or assigned again.
        freeMem(text_);
        text_ = static_cast<char*>(allocMem(static_cast<int32_t>(length + 1)));
        if (!text_) {
            alertMessage(ids::graph::outOfMemory);
            return false;
        }
        std::memcpy(text_, source, length);
        text_[length] = '\0';
        return true;
    }
    bool assign(const char* source) { return assign(source, std::strlen(source)); }
    // An empty text counts as no title. A column named just "@X" leaves zero bytes in front of the
    // marker, and the layout then receives null rather than "".
    const char* get() const { return text_ && *text_ ? text_ : nullptr; }
    bool isSet() const { return text_ != nullptr; }

private:
    char* text_ = nullptr;
};

double transformedMatrixSurface(const ChartAxis& axis, double v) {
    return axis.scaleTransform == scaleLinear ? v : transformScale(static_cast<uint8_t>(axis.scaleTransform), v);
}

bool isUsable(double v) { return std::isfinite(v); }

// Cuts toward zero (3.9 gives 3) and pins values that int32_t cannot hold, whose conversion would
// be undefined. The comparisons are written negated so that NaN, which fails both of them, takes
// the first return and gives -2147483600.
int32_t truncatedMatrixSurface(double v) {
    if (!(v > -2147483600.0)) return -2147483600;
    if (!(v < 2147483600.0)) return 2147483600;
    return static_cast<int32_t>(v);
}

// The scale factor of an axis; a range the transform collapses ends the
// computation as a floating-point error would.
double scaleOfMatrixSurface(const ChartAxis& axis) {
    // Drawing length per transformed unit: a linear axis of length 50 from 0 to 200 gives 0.25,
    // and limits that run downwards give a negative factor. Equal transformed limits divide by
    // zero, and the infinity or NaN is caught by the finiteness test below.
    const double f =
        axis.length / (transformedMatrixSurface(axis, axis.maximum) - transformedMatrixSurface(axis, axis.minimum));
    if (!std::isfinite(f)) throw ChartLayoutError{"matrix surface scale"};
    return f;
}

// A fresh axis of the box: ticks and labels of a 3-D axis.
void setUpBoxAxis(ChartAxis& axis, int16_t number, int16_t textFlag) {
    // A nonzero placement is what later layouts take as "this axis is in use"; the range steps
    // test it against 0 to decide whether to set the axis up from scratch.
    axis.placement = number;
    axis.labelDistance = 4000;
    axis.tickSize = 3000;
    axis.tickLength = 3000;
    axis.labels.style.flags |= textFlag;
    axis.labels2.style.flags |= textFlag;
    if (axis.flags & 0x01) {
        axis.flags |= 0x20;
    } else {
        axis.labels.style.charStyle.alignment = 2;
        axis.labels2.style.charStyle.alignment = 2;
    }
}

// New limits from the data, then swapped when the axis runs reversed.
void applyRange(Chart* chart, ChartAxis& axis, double lo, double hi, bool isDate) {
    takeDataLimits(chart, axis, lo, hi, isDate);
    swapReversedAxisLimits(&axis);
}

// Clamps a range of ordinals 1..count; false when fewer than two remain.
bool clampRange(double lo, double hi, int32_t count, int32_t* first, int32_t* last, int32_t* direction) {
    *first = truncatedMatrixSurface(lo);
    *last = truncatedMatrixSurface(hi);
    // Compared after truncation, so limits of 2.1 and 2.9 both become 2 and are refused. Limits of
    // 0.5 and 7.8 with a count of 5 become 0 and 7, are clamped to 1 and 5, and pass with
    // direction 1.
    if (*first == *last) return false;
    if (*last > *first) {
        *first = std::max(*first, 1);
        *last = std::min(*last, count);
        *direction = 1;
    } else {
        *first = std::min(*first, count);
        *last = std::max(*last, 1);
        *direction = -1;
    }
    // Clamping can push the two ends past each other when the whole range lies outside the data.
    // Limits 8 to 12 with a count of 5 become 8 and 5 with direction 1, the product is -3, and the
    // range is refused.
    return (*last - *first) * *direction > 0;
}

void reportNoRows() { showMessage(ids::analysis::noRowInXRange, 1); }
void reportNoColumns() { showMessage(ids::analysis::noColumnInDepthRange, 1); }

// The value cells a log axis cannot show are left out (the working store
// only); the coordinate row is not checked.
void checkStoreForLogAxis(Chart* chart, int16_t type, bool hasCoordinateRow) {
    // The coordinate row is the last row of the store, so lowering the row count for the call
    // hides it from the check. The count has to be raised again afterwards because the layout
    // still reads that row at n + 1.
    ChartDataStore& store = chart->dataStore;
    if (hasCoordinateRow) --store.rows;
    checkColumnsForLogAxis(chart, type);
    if (hasCoordinateRow) ++store.rows;
}

// Takes over just these number settings one by one; whatever else the target label record holds
// stays as it was.
void copyMatrixSurfaceNumberFormat(NumberLabelFormat& to, const NumberLabelFormat& from) {
    to.decimals = from.decimals;
    to.digits = from.digits;
    to.exponentForm = from.exponentForm;
    to.exponent = from.exponent;
    to.decimalSeparator = from.decimalSeparator;
    to.value = from.value;
    to.thousandsSeparator = from.thousandsSeparator;
}

// The outcome of scanning the type codes in row 0. valueNumber and depthNumber are axis numbers
// counted from 1, so the axis is axes[number - 1]. An xColumn of 0 means that the grid has no X
// column and the row numbers 1..n stand in for X.
struct Roles {
    int16_t valueType;
    int16_t valueNumber;
    int16_t depthNumber;
    int32_t xColumn;
    int32_t valueColumns;
};

// Columns are recognised by the code in cells[0][1..m], and the first X column wins. Within a
// layout mode the first-choice value type takes precedence over the second: without
// kZValueColumns, codes 2, 1, 1, 1, 8 give value type 1, three value columns and X column 1, and
// the column coded 8 is ignored.
Roles findRoles(const Chart* chart, double** cells, int32_t m) {
    Roles r{};
    bool hasZ = false, hasY = false;
    for (int32_t c = 1; c <= m; ++c) {
        const double code = cells[0][c];
        hasZ |= code == 3;
        hasY |= code == 1;
        if (!r.xColumn && code == kTypeX) r.xColumn = c;
    }
    if (chart->layoutMode & kZValueColumns) {
        r.valueType = hasZ ? int16_t{3} : int16_t{10};
        r.valueNumber = hasZ ? int16_t{20} : int16_t{21};
        r.depthNumber = 4;
    } else {
        r.valueType = hasY ? int16_t{1} : int16_t{8};
        r.valueNumber = hasY ? int16_t{4} : int16_t{5};
        r.depthNumber = 20;
    }
    // Counted in a second pass because the value type is known only after every code has been
    // seen.
    for (int32_t c = 1; c <= m; ++c)
        if (cells[0][c] == r.valueType) ++r.valueColumns;
    return r;
}

// The levels of the level axis, the band values and styles.
void setUpLevels(Chart* chart, SurfaceStrips& s, ChartAxis& value, bool xWasInUse, bool valueFresh) {
    // Gives the level axis the scale of the value axis, measures it to obtain tick positions, and
    // turns those ticks into the levels that separate the bands. L levels make L + 1 bands, and
    // band k takes its style from slot k + 1.
    ChartAxis& level = chart->axes[kLevelAxis - 1];
    ChartCurve& tpl = chart->templateCurve;
    const uint32_t state = chart->stateFlags;
    // The directions have to be compared before the limits are copied below, since afterwards both
    // axes agree. When the direction has flipped, the stored legend texts describe the bands in
    // the wrong order and are dropped.
    if ((value.maximum < value.minimum) != (level.maximum < level.minimum))
        for (int k = 1; k < kChartSlotCount; ++k) {
            freeMem(chart->slots[k].legendText);
            chart->slots[k].legendText = nullptr;
        }
    level.scaleTransform = value.scaleTransform;
    level.minimum = value.minimum;
    level.maximum = value.maximum;
    // The measuring bit is set around the drawAxis calls that work out the ticks, and cleared once
    // the tick positions stand in level.tickSets[0].
    chart->stateFlags |= chartstate::measuring;
    const bool rescaled =
        !xWasInUse || valueFresh || (state & kRelayoutLevels) || (state & kMatrixSurfaceRescaleAlways);
    if (rescaled) {
        level.values[0] = value.values[0];
        level.values[1] = value.values[1];
        // The level texts of the last layout name levels that may be gone.
        for (int k = 1; k < kChartSlotCount; ++k) {
            freeMem(chart->slots[k].legendText);
            chart->slots[k].legendText = nullptr;
        }
    }
    // Narrower than `rescaled`: when kMatrixSurfaceRescaleAlways is the sole reason, the data
    // range is renewed and the texts are dropped, but the level axis is measured with the step it
    // already has instead of an automatic one.
    if (rescaled && (!xWasInUse || valueFresh || (state & kRelayoutLevels))) {
        level.flags |= kMatrixSurfaceAutomaticStep;
        drawAxis(0, &level, 4, chart, 0);
        // The first measurement may place the tick origin away from the lower limit. It is then
        // moved onto level.minimum and the axis is measured again, because the tick positions of
        // the first run belong to the old origin.
        if (getTickOrigin(&level) != level.minimum) {
            setTickOrigin(&level, level.minimum);
            drawAxis(0, &level, 4, chart, 0);
        }
        // Cleared again so that a later layout which does not renew the levels keeps the step
        // found here.
        level.flags &= ~kMatrixSurfaceAutomaticStep;
    } else {
        drawAxis(0, &level, 4, chart, 0);
    }
    chart->stateFlags &= ~chartstate::measuring;

    if (valueFresh || (state & kRelayoutLevels)) {
        copyMatrixSurfaceNumberFormat(tpl.valueLabels, level.labels);
        for (int k = 0; k < kChartSlotCount - 1; ++k)
            copyMatrixSurfaceNumberFormat(chart->slots[k].valueLabels, level.labels);
    }

    // The levels: at most 31, so that every band has a slot.
    const ValueList& positions = level.tickSets[0].values;

    // An axis without tick values gives zero levels, which leaves a single band covering the whole
    // surface.
    const int32_t L = positions.values ? std::clamp<int32_t>(positions.count, 0, kMaxSurfaceLevels) : 0;
    s.levelCount = L;
    // These are distances along the level axis in its length units, not data values; the
    // conversion to data values follows further down.
    for (int32_t k = 0; k < L; ++k) s.levels[k] = positions.values[k];

    // True when the X axis was not in use or the previous layout was not a banded matrix surface.
    // In other layouts the legend, the gradient steps and the colours of the slots already carry
    // settings that writing the defaults again would wipe out.
    const bool defaults =
        !xWasInUse || !((chart->previousKindFlags & kMatrixSurface) && (chart->previousStateFlags & kLevelBands));
    ColourRecord remembered{};
    if (defaults) {
        ChartValueBox& legend = chart->valueBoxes[0];
        legend.values2[1] = 0;
        legend.value1 |= static_cast<int32_t>(legendflag::reverse | legendflag::textsOnly |
                                              legendflag::textsByBarColour | legendflag::textsOnBarBoxes);
        legend.option = 0;
        ChartTextStyle& text = chart->legendStyle;
        text.charStyle.alignment = 2;
        text.frame = tpl.line2;
        text.background.kind = 1;
        text.margin = text.charStyle.size / 5;
        text.storedValue = text.margin / 2;
        chart->stateFlags |= chartstate::colourRamps;
        // About 128 gradient steps are shared among the bands, and fewer when the grid is dense.
        // With 7 levels each band starts at 16; a grid spanning 50 by 40 cells gives 50 * 40 * 8 *
        // 2 = 32000, a factor of 20000 / 32000 = 0.625, and so 10 steps. The result never falls
        // below 1.
        double steps = 128.0 / (L + 1);
        const double cellCount = std::fabs(static_cast<double>(s.lastRow - s.firstRow)) *
                                 std::fabs(static_cast<double>(s.lastColumn - s.firstColumn)) * (L + 1) * 2;
        const double f = cellCount > 0 ? 20000.0 / cellCount : 1.0;
        if (f < 1) steps *= f;
        steps = std::round(std::max(steps, 1.0));
        setGradientSteps(&tpl, steps);
        for (int k = 0; k < kChartSlotCount; ++k) setGradientSteps(&chart->slots[k], steps);
    } else {
        // The highest slot with a level value is the top band of the last layout. Its colour is
        // picked up here, before the level values are overwritten below, so that it can move to
        // the new top band when the number of levels has changed.
        for (int k = kChartSlotCount - 1; k >= 1; --k)
            if (!isMissingValue(getLevelValue(&chart->slots[k]))) {
                remembered = chart->slots[k].fill2.colour;
                break;
            }
    }

    // The data value of every level: slot k + 2 for level k, slot 1 below.
    double levels[kChartSlotCount];
    // Slots beyond the levels in use keep the missing value. The search for the old top band
    // relies on that at the next layout.
    std::fill(levels, levels + kChartSlotCount, kMissingValue);
    const double t0 = transformedMatrixSurface(level, level.minimum);
    const double span = transformedMatrixSurface(level, level.maximum) - t0;
    for (int32_t k = 0; k < L && k + 2 < kChartSlotCount; ++k) {
        // Converts a position back to a data value: with limits 0 to 200 on a linear axis of
        // length 50, a tick at 12.5 gives 0 + 12.5 / 50 * 200 = 50. Other scales are interpolated
        // in transformed space, so the result still has to be transformed back.
        const double t = t0 + positions.values[k] / level.length * span;
        levels[k + 2] = level.scaleTransform == scaleLinear
                            ? t
                            : inverseTransformScale(static_cast<uint8_t>(level.scaleTransform), t);
    }
    // The lowest band has no level beneath it, so its value is continued by one step: levels of 50
    // and 100 give 2 * 50 - 100 = 0. With fewer than two levels there is no step to continue and
    // the lower axis limit is used.
    levels[1] = L >= 2 ? 2 * levels[2] - levels[3] : std::min(level.minimum, level.maximum);
    // Level texts kept from the last layout name its levels: when the levels
    // moved, they would name the wrong bands.
    bool moved = false;
    for (int k = 1; k < kChartSlotCount && !moved; ++k) {
        const double old = getLevelValue(&chart->slots[k]);
        // Whether each side is missing is compared first, and the numbers only when the old one is
        // present. The comparison is exact, so even a tiny shift of a level drops the texts.
        moved = isMissingValue(old) != isMissingValue(levels[k]) || (!isMissingValue(old) && old != levels[k]);
    }
    for (int k = 1; k < kChartSlotCount; ++k) {
        if (moved) {
            freeMem(chart->slots[k].legendText);
            chart->slots[k].legendText = nullptr;
        }
        setLevelValue(&chart->slots[k], levels[k]);
    }

    if (defaults) {
        interpolateCurveColours(chart, 1, L + 1, 2);
    } else {
        // The colour remembered from the old top band becomes the upper end of the new blend. If
        // the last layout had 5 levels and this one has 8, the colour of slot 6 moves to slot 9,
        // and slots 1 to 9 are interpolated between the two ends.
        chart->slots[std::min(L + 1, 31)].fill2.colour = remembered;
        interpolateCurveColours(chart, 1, L + 1, 0);
    }
}

// The data into the result table, with the markers that read it back.
int16_t writeMatrixSurfaceResultTable(Chart* chart) {
    // Returns 1 when there is nothing to write or all went well, and 0 as soon as one cell cannot
    // be written. chart->resultColumn is advanced along the way, so further results land to the
    // right of these.
    auto* table = static_cast<TableDocument*>(chart->resultTable);
    if (!table) return 1;
    const ValueMatrix& matrix = chart->valueMatrix;
    const bool zValues = chart->layoutMode & kZValueColumns;
    // Without a value matrix the working store is written as it stands: column 0 first, then every
    // data column with its type code and name, one table column each.
    if (!matrix.cells) {
        const ChartDataStore& store = chart->dataStore;
        if (!writeColumnCells(chart, 0, static_cast<int16_t>(chart->resultColumn), chart->resultColumn, nullptr,
                              nullptr, 0, 0))
            return 0;
        for (int32_t j = 1; j <= store.columns; ++j) {
            ++chart->resultColumn;
            const char* name = store.columnNames ? store.columnNames[j] : nullptr;
            if (!writeColumnCells(chart, j, static_cast<int16_t>(store.cells[0][j]), chart->resultColumn, name, nullptr,
                                  0, 0))
                return 0;
        }
        return 1;
    }
    const int32_t rows = matrix.rows;
    const int32_t columns = matrix.columns;
    const int32_t c = ++chart->resultColumn;
    // The markers appended to the titles are the ones layoutStoreSurface searches for, so a table
    // written here can be drawn again with its X column and coordinate row recognised.
    const auto marked = [](const char* title, const char* marker) { return std::string(title ? title : "") + marker; };
    const char* overValues = zValues ? matrix.zTitle : matrix.yTitle;
    const std::string rowTitle = zValues ? marked(matrix.yTitle, "@Y") : marked(matrix.zTitle, "@Z");
    if (!setCellText(table, 0, c, marked(matrix.xTitle, "@X").c_str(), 1)) return 0;
    if (overValues && !setCellText(table, 0, c + 1, overValues, 1)) return 0;
    if (!setCellText(table, rows, 0, rowTitle.c_str(), 1)) return 0;
    for (int32_t k = 0; k < columns; ++k) {
        // The matrix keeps X in its last column, but the table shows it first. With 4 matrix
        // columns the table receives them in the order 4, 1, 2, 3.
        const int32_t source = k == 0 ? columns : k;
        for (int32_t i = 1; i < rows; ++i)
            if (!setCellNumber(table, i, chart->resultColumn, matrix.cells[i][source], 0, 0)) return 0;
        // The last matrix row holds the depth coordinates of the value columns. The X column has
        // none, so its cell in that row is left unwritten.
        if (k > 0 && !setCellNumber(table, rows, chart->resultColumn, matrix.cells[rows][k], 0, 0)) return 0;
        ++chart->resultColumn;
    }
    return 1;
}

int16_t outOfMemoryMatrixSurface(bool* noMemory) {
    *noMemory = true;
    return 0;
}

// Finds the markers of the working store and lays out its surface.
// *noMemory: a title could not be copied (after the message).
int16_t layoutStoreSurface(Chart* chart, int16_t xFresh, int16_t valueFresh, bool* noMemory) {
    // Works out from the names in the store which row and column carry coordinates, collects the
    // titles and passes the grid on. The Title objects own their texts and live until
    // layoutMatrixSurface has returned, which is why bare pointers can be handed to it.
    ChartDataStore& store = chart->dataStore;
    const int32_t r = store.rows;
    const int32_t m = store.columns;
    if (!store.cells || r < 1 || m < 1) {
        reportNoData();
        return 0;
    }
    const bool hasZ = findZColumn(chart) || findZ2Column(chart);
    Title xTitle, valueTitle, depthTitle;
    const auto nameOf = [&](char** names, int32_t i) -> const char* { return names ? names[i] : nullptr; };

    // The last row's marker: a coordinate row.
    bool coordinateRow = false;
    // Only the last row can be the coordinate row. The text in front of the marker becomes a
    // title: "Height@Y" gives "Height". The marker looked for depends on whether the store has Z
    // columns, matching what writeMatrixSurfaceResultTable writes.
    if (const char* name = nameOf(store.rowNames, r)) {
        const char* at = std::strstr(name, hasZ ? "@Y" : "@Z");
        if (!at) at = std::strstr(name, hasZ ? "@y" : "@z");
        if (at) {
            coordinateRow = true;
            if (!(hasZ ? valueTitle : depthTitle).assign(name, static_cast<size_t>(at - name)))
                return outOfMemoryMatrixSurface(noMemory);
        }
    }
    // The column marker: the X column.
    bool xFound = false;
    for (int32_t c = 1; c <= m && !xFound; ++c) {
        const char* name = nameOf(store.columnNames, c);
        if (!name) continue;
        const char* at = std::strstr(name, "@X");
        if (!at) at = std::strstr(name, "@x");
        if (!at) continue;
        if (!xTitle.assign(name, static_cast<size_t>(at - name))) return outOfMemoryMatrixSurface(noMemory);
        // The type code in the store itself is changed, because findRoles looks at row 0 and not
        // at names when it searches for the X column.
        store.cells[0][c] = kTypeX;
        xFound = true;
    }
    if (!(chart->kindFlags & kMatrixSurface)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    ChartAxis& x = chart->axes[0];
    // Without a marker, a single column typed X is accepted as well. With two or more the choice
    // would be ambiguous, so none is taken as found here. The column name serves as title only
    // while the X axis is not yet in use.
    if (!xFound && countColumnsOfType(kTypeX, chart) == 1) {
        if (x.placement == 0) {
            if (const char* name = nameOf(store.columnNames, findXColumn(chart)); name && !xTitle.assign(name))
                return outOfMemoryMatrixSurface(noMemory);
        }
        xFound = true;
    }
    // With no X column the rows are numbered, and the name of column 0, if there is one, becomes
    // the X title.
    if (x.placement == 0 && !xFound)
        if (const char* name = nameOf(store.columnNames, 0); name && !xTitle.assign(name))
            return outOfMemoryMatrixSurface(noMemory);
    // n counts data rows only, and the coordinate row must sit right after them. A store of 21
    // rows with a marked last row gives n = 20 and coordinates in cells[21].
    const int32_t n = coordinateRow ? r - 1 : r;
    if (!xFound) {
        if (hasZ) {
            const int32_t c = findZColumn(chart) ? findZColumn(chart) : findZ2Column(chart);
            if (const char* name = nameOf(store.columnNames, c); name && !depthTitle.assign(name))
                return outOfMemoryMatrixSurface(noMemory);
        } else {
            const int16_t valueAxis = findYColumn(chart) ? 4 : 5;
            const int32_t c = findYColumn(chart) ? findYColumn(chart) : findY2Column(chart);
            const char* name = nameOf(store.columnNames, c);
            if (chart->axes[valueAxis - 1].placement == 0 && name && *name && !valueTitle.assign(name))
                return outOfMemoryMatrixSurface(noMemory);
        }
    }
    return layoutMatrixSurface(chart, store.cells, n, m, xTitle.get(), valueTitle.get(), depthTitle.get(), xFresh,
                               valueFresh, coordinateRow ? 1 : 0);
}

int16_t computeMatrix(Chart* chart, ColumnTypeCounts* counts) {
    int16_t xFresh = 0, valueFresh = 0;
    if (!prepareChart(chart, &xFresh, &valueFresh)) return 0;
    ValueMatrix& matrix = chart->valueMatrix;
    // Scattered data is gridded only when no matrix exists yet. The call may fill
    // chart->valueMatrix, which is why matrix.cells is tested afresh below instead of being
    // remembered from before.
    if (!matrix.cells && (chart->templateCurve.options5 & kGridScatteredData) &&
        !gridScatteredData(chart, counts, &xFresh, valueFresh))
        return 0;
    int16_t result = 0;
    // The matrix carries its depth coordinates in its last row, so rows - 1 data rows are passed,
    // and the closing 1 tells layoutMatrixSurface that a coordinate row follows them.
    if (matrix.cells) {
        if (chart->kindFlags & kFullSurface)
            result = drawSurface3D(chart, counts, matrix.cells, matrix.rows - 1, matrix.columns, matrix.xTitle,
                                   matrix.yTitle, matrix.zTitle, xFresh, valueFresh);
        else
            result = layoutMatrixSurface(chart, matrix.cells, matrix.rows - 1, matrix.columns, matrix.xTitle,
                                         matrix.yTitle, matrix.zTitle, xFresh, valueFresh, 1);
    } else {
        if (chart->kindFlags & kFullSurface && !(chart->kindFlags & kMatrixSurface)) {
            // The full 3-D surface is drawn from a value matrix only.
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        bool noMemory = false;
        result = layoutStoreSurface(chart, xFresh, valueFresh, &noMemory);
        // A layout that failed for another reason still goes on to the result table below; a title
        // that ran out of memory ends the computation here, its message already shown.
        if (noMemory) return 0;
    }
    if ((chart->stateFlags & chartstate::resultsToTable) && !writeMatrixSurfaceResultTable(chart)) return 0;
    return result;
}

} // namespace

// The place where ChartLayoutError stops: it may be thrown deep inside the layout, for instance by
// scaleOfMatrixSurface, and ends here as a message, the error bit and a result of 0. Other
// exceptions pass on to the caller.
int16_t computeMatrixChart(Chart* chart, ColumnTypeCounts* counts) {
    try {
        return computeMatrix(chart, counts);
    } catch (const ChartLayoutError&) {
        showMessage(ids::analysis::floatError, 1);
        chart->stateFlags |= chartstate::error;
        return 0;
    }
}

// Finds the outermost rows whose X lies within the limits, expecting X to ascend with the row
// number. With X = 1, 2, 3, 4, 5 the limits 1.5 to 4.5 give rows 2 and 4, and the reversed limits
// 4.5 to 1.5 give 4 and 2. Unusable cells are passed over, and the outputs are written only on
// success.
int16_t findRowRange(double** cells, int32_t x, int32_t n, double lo, double hi, int32_t* first, int32_t* last) {
    const auto at = [&](int32_t i) { return cells[i][x]; };
    int32_t a = 0, b = 0;
    if (hi < lo) {
        for (int32_t i = n; i >= 1 && !a; --i)
            if (isUsable(at(i)) && at(i) <= lo) a = i;
        for (int32_t i = 1; i <= n && !b; ++i)
            if (isUsable(at(i)) && at(i) >= hi) b = i;
    } else {
        for (int32_t i = 1; i <= n && !a; ++i)
            if (isUsable(at(i)) && at(i) >= lo - kTiny) a = i;
        for (int32_t i = n; i >= 1 && !b; --i)
            if (isUsable(at(i)) && at(i) <= hi) b = i;
        // Limits that fall between two neighbouring rows make the searches cross: X = 1, 2, 3 with
        // limits 2.2 to 2.8 gives a = 3 and b = 2. Raising b makes both 3, and findSurfaceRows
        // then refuses the range as a single row.
        if (a && b && b < a) ++b;
    }
    if (!a || !b) {
        reportNoRows();
        return 0;
    }
    *first = a;
    *last = b;
    return 1;
}

// Like findRowRange, but across the coordinates in row k, and answering in ordinals among the
// value columns instead of column indexes. With column types 2, 1, 1, 1 and coordinates 10, 20, 30
// under the value columns, the limits 15 to 30 give ordinals 2 and 3, which are columns 3 and 4.
int16_t findColumnRange(double** cells, int16_t type, int32_t k, int32_t m, double lo, double hi, int32_t* first,
                        int32_t* last) {
    // The ordinals and coordinates of the value columns.
    int32_t count = 0;
    for (int32_t j = 1; j <= m; ++j)
        if (cells[0][j] == type) ++count;
    // One element more than there are columns, so that ordinals can index it from 1; element 0
    // stays unused.
    std::vector<double> coordinates(static_cast<size_t>(count) + 1, kMissingValue);
    for (int32_t j = 1, o = 0; j <= m; ++j)
        if (cells[0][j] == type) coordinates[static_cast<size_t>(++o)] = cells[k][j];
    const auto c = [&](int32_t o) { return coordinates[static_cast<size_t>(o)]; };
    int32_t a = 0, b = 0;
    if (lo <= hi) {
        for (int32_t o = 1; o <= count && !a; ++o)
            if (isUsable(c(o)) && c(o) >= lo - kTiny) a = o;
        for (int32_t o = count; o >= 1 && !b; --o)
            if (isUsable(c(o)) && c(o) <= hi) b = o;
    } else {
        for (int32_t o = count; o >= 1 && !a; --o)
            if (isUsable(c(o)) && c(o) <= lo) a = o;
        for (int32_t o = 1; o <= count && !b; ++o)
            if (isUsable(c(o)) && c(o) >= hi) b = o;
    }
    if (!a || !b) {
        reportNoColumns();
        return 0;
    }
    *first = a;
    *last = b;
    return 1;
}

namespace {

// What the steps of layoutMatrixSurface share: the grid, its titles and
// roles, the X, value, depth and level axes, the rows and columns in range
// and the strips being drawn. Lives on layoutMatrixSurface's stack.
struct SurfacePass {
    Chart* chart;
    double** cells;
    int32_t n; // rows
    int32_t m; // columns
    const char* xTitle;
    const char* valueTitle;
    const char* depthTitle;
    // Starts as the caller's flag and may be raised along the way: by the X step for a new axis or
    // a changed date state, and by the depth step for a changed date state. Steps that follow see
    // the raised value.
    int16_t xFresh;
    int16_t valueFresh;
    bool fromStore; // the cells are the chart's working store
    bool coordinateRow;
    // A snapshot, so bits that the steps set in chart->stateFlags later on do not show up here.
    // rangeDepthAxis reads kRescaleDepth from the chart itself for that reason.
    uint32_t state; // stateFlags as the chart came
    bool rescaleAlways;
    bool renewTitles;
    bool bands;
    bool threeColumns;
    Roles roles;
    // These are references into chart->axes, so whatever the steps change in them outlives the
    // pass.
    ChartAxis& x;
    ChartAxis& value;
    ChartAxis& depth;
    ChartAxis& level;
    double g; // the gap between the surface and the walls
    bool xWasInUse = false;
    // Rows are grid rows from 1 to n. On a reversed axis lastRow is below firstRow and the
    // direction is -1, so loops have to step by the direction rather than by 1.
    int32_t firstRow = 0, lastRow = 0, rowDirection = 1;
    // Ordinals among the value columns, counted from 1, not column indexes; drawSurface builds the
    // table that translates them.
    int32_t firstColumn = 0, lastColumn = 0, columnDirection = 1;
    bool rightHand = false; // the value axis stands on the right
    SurfaceStrips strips{};
};

// Bit 0x01 of the X and depth axes' flags, as the X column and the
// coordinate row decide it.
void carryRowNumbering(SurfacePass& p) {
    // With an X column the bit is moved from X to depth or cleared from both, and the depth
    // decision has to be made before the last line clears it on X. Without an X column it stays on
    // X and is at most copied to depth.
    const bool coordinateRow = p.coordinateRow;
    ChartAxis& x = p.x;
    ChartAxis& depth = p.depth;
    const int32_t xColumn = p.roles.xColumn;
    if (!xColumn) {
        if ((x.flags & 0x01) && !coordinateRow) depth.flags |= 0x01;
    } else {
        if ((x.flags & 0x01) && !coordinateRow)
            depth.flags |= 0x01;
        else
            depth.flags &= ~0x01u;
        x.flags &= ~0x01u;
    }
}

// A surface needs three rows and three value columns, every cell filled.
bool checkSurfaceCells(SurfacePass& p) {
    double** cells = p.cells;
    const int32_t n = p.n;
    const int32_t m = p.m;
    const Roles& roles = p.roles;
    const int32_t N = p.roles.valueColumns;
    if (n < 3 || N < 3) {
        reportNoData();
        return false;
    }
    // Columns of other types and the coordinate row at n + 1 are not looked at. One unusable value
    // cell is enough to refuse the surface.
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= m; ++j)
            if (cells[0][j] == roles.valueType && !isUsable(cells[i][j])) {
                alertMessage(ids::analysis::emptyChartCell);
                return false;
            }
    return true;
}

// The X axis.
bool rangeSurfaceXAxis(SurfacePass& p) {
    Chart* chart = p.chart;
    double** cells = p.cells;
    const int32_t n = p.n;
    const char* xTitle = p.xTitle;
    int16_t& xFresh = p.xFresh;
    const bool fromStore = p.fromStore;
    const bool coordinateRow = p.coordinateRow;
    const uint32_t state = p.state;
    const bool rescaleAlways = p.rescaleAlways;
    const bool renewTitles = p.renewTitles;
    const bool threeColumns = p.threeColumns;
    ChartCurve& tpl = p.chart->templateCurve;
    const Roles& roles = p.roles;
    ChartAxis& x = p.x;
    const int32_t xColumn = p.roles.xColumn;
    bool& xWasInUse = p.xWasInUse;
    // Has to be noted before setUpBoxAxis writes the placement. setUpLevels uses it later to tell
    // a first layout from a repeated one.
    xWasInUse = x.placement != 0;
    if (!xWasInUse) {
        setUpBoxAxis(x, 1, 0x10);
        xFresh = 1;
    }
    x.flags |= 0x2000;
    if (xFresh || renewTitles) setAxisTitleFromColumn(chart, xTitle, &x);
    // Cells a log axis cannot show are left out of the drawing (the working
    // store only), reported by the rows the user gave; then the rows may be
    // sorted by X for the drawing.
    if (fromStore && xColumn && x.scaleTransform != scaleLinear) {
        for (int32_t i = 1; i <= n; ++i)
            if (isUsable(cells[i][xColumn]) && cells[i][xColumn] < kTiny) {
                showMessage(ids::analysis::valueOutsideScale, 1, i);
                cells[i][xColumn] = kMissingValue;
            }
    }
    if (fromStore) checkStoreForLogAxis(chart, roles.valueType, coordinateRow);
    // Sorts rows 1 to n only, so the coordinate row behind them keeps its place.
    if (xColumn && fromStore && (tpl.options5 & kSortRows)) sortRowsByColumn(chart, xColumn, 1, n, 1);
    if (xFresh || rescaleAlways) {
        if (xFresh && !(state & kKeepTickList)) x.flags &= ~kMatrixSurfaceUserTickList;
        double lo = 1, hi = n;
        // The limits start crossed, so lo > hi after the loop means that no usable X was met.
        // Without an X column the range is simply 1 to n.
        if (xColumn) {
            lo = kMissingValue;
            hi = -kMissingValue;
            for (int32_t i = 1; i <= n; ++i)
                if (isUsable(cells[i][xColumn])) {
                    lo = std::min(lo, cells[i][xColumn]);
                    hi = std::max(hi, cells[i][xColumn]);
                }
            if (lo > hi) {
                reportNoRows();
                return false;
            }
        }
        bool isDate = false;
        if (threeColumns && axisDateStateChanged(chart, x, kTypeX, &isDate)) xFresh = 1;
        if (xFresh) applyRange(chart, x, lo, hi, isDate);
        // The data range is stored apart from the axis limits. When only rescaleAlways brought the
        // code here, minimum and maximum stay as they are and just these two values are renewed.
        x.values[0] = lo;
        x.values[1] = hi;
    }
    // Equal limits have no span to spread the rows over, and scaleOfMatrixSurface would throw on
    // them later, so they are reported here as an empty range.
    if (x.minimum == x.maximum) {
        reportNoRows();
        return false;
    }
    return true;
}

// The rows inside the X range.
bool findSurfaceRows(SurfacePass& p) {
    double** cells = p.cells;
    const int32_t n = p.n;
    ChartAxis& x = p.x;
    const int32_t xColumn = p.roles.xColumn;
    int32_t& firstRow = p.firstRow;
    int32_t& lastRow = p.lastRow;
    int32_t& rowDirection = p.rowDirection;
    if (xColumn) {
        if (!findRowRange(cells, xColumn, n, x.minimum, x.maximum, &firstRow, &lastRow)) return false;
        rowDirection = lastRow >= firstRow ? 1 : -1;
        // A strip spans two neighbouring rows, so a range that holds a single row leaves nothing
        // to draw.
        if (firstRow == lastRow) {
            reportNoRows();
            return false;
        }
    } else if (!clampRange(x.minimum, x.maximum, n, &firstRow, &lastRow, &rowDirection)) {
        reportNoRows();
        return false;
    }
    return true;
}

// The depth axis.
bool rangeDepthAxis(SurfacePass& p) {
    Chart* chart = p.chart;
    double** cells = p.cells;
    const int32_t n = p.n;
    const int32_t m = p.m;
    const char* depthTitle = p.depthTitle;
    int16_t& xFresh = p.xFresh;
    const bool coordinateRow = p.coordinateRow;
    const bool rescaleAlways = p.rescaleAlways;
    const bool renewTitles = p.renewTitles;
    const bool threeColumns = p.threeColumns;
    const Roles& roles = p.roles;
    ChartAxis& depth = p.depth;
    const int32_t N = p.roles.valueColumns;
    // A placement of 0 means a new axis, or one that layoutMatrixSurface has reset after a full
    // 3-D surface. The rescale bit is set on the chart because the next test reads it from there.
    if (depth.placement == 0) {
        setUpBoxAxis(depth, roles.depthNumber, 0x08);
        chart->stateFlags |= kRescaleDepth;
    }
    const bool rescaleDepth = chart->stateFlags & kRescaleDepth;
    if (coordinateRow && (rescaleDepth || xFresh || renewTitles)) setAxisTitleFromColumn(chart, depthTitle, &depth);
    depth.flags &= ~0x04u;
    if (rescaleDepth || xFresh || rescaleAlways) {
        double lo = 1, hi = N;
        if (coordinateRow) {
            lo = kMissingValue;
            hi = -kMissingValue;
            double previous = kMissingValue;
            int direction = 0;
            for (int32_t j = 1; j <= m; ++j) {
                if (cells[0][j] != roles.valueType) continue;
                const double c = cells[n + 1][j];
                if (!isUsable(c)) continue;
                lo = std::min(lo, c);
                hi = std::max(hi, c);
                if (isUsable(previous)) {
                    // Neighbouring coordinates must all rise or all fall. 10, 20, 15 steps up and
                    // then down and is refused, as are two equal neighbours, while 30, 20, 10
                    // passes. Unusable coordinates are skipped, so the comparison is with the last
                    // usable one.
                    const int step = c > previous ? 1 : c < previous ? -1 : 0;
                    if (step == 0 || (direction != 0 && step != direction)) {
                        showMessage(ids::analysis::depthNotMonotonic, 1, depthTitle ? depthTitle : "");
                        return false;
                    }
                    direction = step;
                }
                previous = c;
            }
            // Stricter than the test for X: a single usable coordinate leaves lo equal to hi, and
            // one column cannot span a depth axis.
            if (lo >= hi) {
                reportNoColumns();
                return false;
            }
        }
        bool isDate = false;
        if (threeColumns && axisDateStateChanged(chart, depth, (chart->layoutMode & kZValueColumns) ? 1 : 3, &isDate))
            xFresh = 1;
        if (rescaleDepth || xFresh) {
            if (!rescaleDepth) depth.flags &= ~kMatrixSurfaceUserTickList;
            applyRange(chart, depth, lo, hi, isDate);
        }
        depth.values[0] = lo;
        depth.values[1] = hi;
    }
    return true;
}

// The value columns inside the depth range, as ordinals.
bool findSurfaceColumns(SurfacePass& p) {
    double** cells = p.cells;
    const int32_t n = p.n;
    const int32_t m = p.m;
    const bool coordinateRow = p.coordinateRow;
    const Roles& roles = p.roles;
    ChartAxis& depth = p.depth;
    const int32_t N = p.roles.valueColumns;
    int32_t& firstColumn = p.firstColumn;
    int32_t& lastColumn = p.lastColumn;
    int32_t& columnDirection = p.columnDirection;
    if (coordinateRow) {
        if (!findColumnRange(cells, roles.valueType, n + 1, m, depth.minimum, depth.maximum, &firstColumn, &lastColumn))
            return false;
        // The search already returns ordinals within 1 to N, so this call serves to set the
        // direction and to refuse a range of one column. lo and hi are passed by value, which lets
        // the same variables receive the result.
        if (!clampRange(firstColumn, lastColumn, N, &firstColumn, &lastColumn, &columnDirection)) {
            reportNoColumns();
            return false;
        }
    } else if (!clampRange(depth.minimum, depth.maximum, N, &firstColumn, &lastColumn, &columnDirection)) {
        reportNoColumns();
        return false;
    }
    return true;
}

// The value axis.
bool rangeSurfaceValueAxis(SurfacePass& p) {
    Chart* chart = p.chart;
    double** cells = p.cells;
    const int32_t n = p.n;
    const int32_t m = p.m;
    const char* valueTitle = p.valueTitle;
    int16_t& valueFresh = p.valueFresh;
    const uint32_t state = p.state;
    const bool rescaleAlways = p.rescaleAlways;
    const bool renewTitles = p.renewTitles;
    const bool threeColumns = p.threeColumns;
    ChartCurve& tpl = p.chart->templateCurve;
    const Roles& roles = p.roles;
    ChartAxis& x = p.x;
    ChartAxis& value = p.value;
    ChartAxis& level = p.level;
    const double g = p.g;
    bool& rightHand = p.rightHand;
    const bool valueWasInUse = value.placement != 0;
    if (!valueWasInUse || valueFresh || renewTitles) setAxisTitleFromColumn(chart, valueTitle, &value);
    // Gives the chart a starting view when the depth look has just been switched on and the value
    // axis is new. An axis already in use keeps the view angles the chart has.
    if (!valueWasInUse && !(chart->previousKindFlags & kDepthLook) && (chart->kindFlags & kDepthLook)) {
        setViewAngles(chart, 15, -30, 0);
        setViewExtents(chart, 0, value.length / 2, 40);
        chart->view.viewFlag = 1;
    }
    if (!valueWasInUse) {
        value.placement = roles.valueNumber;
        value.tickSets[0].flags |= 0x01;
        value.flags |= 0x10004;
        value.labelDistance = 4000;
        level.placement = 4;
        level.labels.style.charStyle.size = 8000;
        valueFresh = 1;
    }
    level.length = value.length;
    if (valueFresh || rescaleAlways) {
        value.values[0] = kMissingValue;
        value.values[1] = -kMissingValue;
        bool isDate = false;
        if (threeColumns && axisDateStateChanged(chart, value, roles.valueType, &isDate)) valueFresh = 1;
        double lo = 0, hi = 100;
        // With stacksOfHundred the range is 0 to 100 without looking at the cells, unless the
        // values are dates, for which percentages have no meaning.
        if (!(state & chartstate::stacksOfHundred) || isDate) {
            lo = kMissingValue;
            hi = -kMissingValue;
            for (int32_t i = 1; i <= n; ++i)
                for (int32_t j = 1; j <= m; ++j)
                    if (cells[0][j] == roles.valueType && isUsable(cells[i][j])) {
                        lo = std::min(lo, cells[i][j]);
                        hi = std::max(hi, cells[i][j]);
                    }
            if (lo > hi) {
                reportNoData();
                return false;
            }
        }
        if (tpl.options5 & kMatrixSurfaceReversedValues) std::swap(lo, hi);
        value.values[0] = lo;
        value.values[1] = hi;
        if (valueFresh) {
            if (!(state & kRelayoutLevels)) value.flags &= ~kMatrixSurfaceUserTickList;
            value.minimum = lo;
            value.maximum = hi;
            value.flags |= kMatrixSurfaceAutomaticStep;
            if (std::fabs(value.maximum - value.minimum) < kTiny) {
                if (value.minimum == 0) value.minimum = 1;
                // A flat surface would give an empty range, so it is widened by its own size:
                // cells that are all 5 get 5 to 10, or 5 to 0 when the values run reversed.
                value.maximum = (tpl.options5 & kMatrixSurfaceReversedValues)
                                    ? value.minimum - std::fabs(value.minimum)
                                    : value.minimum + std::fabs(value.minimum);
            }
            swapReversedAxisLimits(&value);
        }
    }
    rightHand = roles.valueNumber == 5 || roles.valueNumber == 21;
    value.originY = x.originY;
    // The axis stands clear of the surface by the wall gap. With an X origin of 10, a length of
    // 100 and a gap of 0.6 it is placed at 110.6 on the right or at 9.4 on the left.
    value.originX = rightHand ? x.originX + x.length + g : x.originX - g;
    return true;
}

// Coordinates a log depth axis cannot show make it linear.
void linearizeLogDepth(SurfacePass& p) {
    double** cells = p.cells;
    const int32_t n = p.n;
    const int32_t m = p.m;
    const bool coordinateRow = p.coordinateRow;
    const Roles& roles = p.roles;
    ChartAxis& depth = p.depth;
    int32_t& firstColumn = p.firstColumn;
    int32_t& lastColumn = p.lastColumn;
    if (coordinateRow && depth.scaleTransform != scaleLinear) {
        // Covers just the columns in range, in either direction. The inner loop turns an ordinal
        // into its column index by counting value columns. The first coordinate that is not
        // positive settles the matter, so there is one message at most.
        for (int32_t o = std::min(firstColumn, lastColumn); o <= std::max(firstColumn, lastColumn); ++o) {
            int32_t j = 0;
            for (int32_t c = 1, k = 0; c <= m && !j; ++c)
                if (cells[0][c] == roles.valueType && ++k == o) j = c;
            if (j && isUsable(cells[n + 1][j]) && cells[n + 1][j] < kTiny) {
                showMessage(ids::analysis::valueOutsideScale, 1, n + 1);
                depth.scaleTransform = scaleLinear;
                break;
            }
        }
    }
}

// The box: the three axes around the surface, drawn.
bool drawSurfaceBox(SurfacePass& p) {
    Chart* chart = p.chart;
    const Roles& roles = p.roles;
    ChartAxis& x = p.x;
    ChartAxis& value = p.value;
    ChartAxis& depth = p.depth;
    const int32_t N = p.roles.valueColumns;
    const double g = p.g;
    bool& rightHand = p.rightHand;
    const double x0 = x.originX, y0 = x.originY, z0 = x.offset;
    depth.originX = x0 + x.length + g;
    depth.originY = y0;
    depth.offset = z0 - g;
    for (int16_t number : {int16_t{1}, roles.valueNumber, roles.depthNumber})
        registerElement(chart, number, 0, 4, 0x204, 20000);
    if (ChartLayoutWork* work = getLayoutWork(chart)) {
        // Depth runs toward smaller z, with the gap in front of the surface and again behind it.
        // With z0 = 0, a depth of 50 and a gap of 0.6, the far corner lies at -51.2, while that of
        // the X axis includes the gap only once and lies at -50.6.
        const double farZ = z0 - (2 * g + depth.length);
        double* d = work->farCorner[roles.depthNumber - 1];
        d[0] = x0, d[1] = y0, d[2] = farZ;
        double* v = work->farCorner[roles.valueNumber - 1];
        v[0] = x0 - g, v[1] = y0, v[2] = farZ;
        double* xc = work->farCorner[0];
        xc[0] = x0 - g, xc[1] = y0, xc[2] = z0 - (depth.length + g);
    }
    setAxisEndCoords(chart, &value, &x);
    value.endPoints[0] -= toDrawingCoord(chart, g);
    value.endPoints[1] += toDrawingCoord(chart, g);
    if (rightHand) {
        value.flags |= 0x02;
        value.flags &= ~0x04u;
    }
    int16_t columns[kChartAxisCount + 1] = {};
    columns[1] = 1;
    // The column counts are 16-bit, so a very wide grid is capped at INT16_MAX instead of wrapping
    // to a negative number.
    columns[roles.valueNumber] = static_cast<int16_t>(std::min<int32_t>(N, INT16_MAX));
    columns[roles.depthNumber] = 1;
    // Without a coordinate row the depth axis counts the columns.
    ChartLayoutWork* work = getLayoutWork(chart);
    if (work) work->depthCountsColumns = !p.coordinateRow;
    // Turned to be seen from behind, the surface keeps its axis texts.
    const AxisTextsReadFromEitherSide readable(chart, true);
    const int16_t drawn = drawAxes3D(chart, columns, 1, g, 1);
    // Set for the one drawAxes3D call only; left on, it would carry over to whatever uses this
    // work record next.
    if (work) work->depthCountsColumns = false;
    return drawn != 0;
}

// The value axis of a surface is labelled at both edges of the scene: its
// labels keep the side they face, and seen from behind they are left out as
// faces turned away, where the walls stand before them; the titles and the
// labels of the other axes read from either side.
void keepValueLabelsOneSided(Chart* chart) {
    if (!chart->primitives) return;
    int32_t ids[4] = {};
    for (const int16_t side : {0, 1}) {
        const int16_t axis = uprightAxisNumber(chart, side);
        // Each side has two ids built from its axis number: axis 4 gives 30604 and 30704.
        ids[side * 2] = 30600 + axis;
        ids[side * 2 + 1] = 30700 + axis;
    }
    const int32_t n = countRecords(chart->primitives, 0);
    for (int32_t i = 1; i <= n; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, i));
        if (!p || primitiveKind(p) != primkind::text) continue;
        // The id is compared without its sign, so a text carrying the negated id is matched too.
        const int32_t id = std::abs(int32_t{p->elementId});
        if (std::find(std::begin(ids), std::end(ids), id) != std::end(ids))
            p->kindAndFlags &= ~kTextReadsFromEitherSide;
    }
}

// The strips of the surface, their levels, and the colouring by position.
void prepareSurfaceStrips(SurfacePass& p) {
    Chart* chart = p.chart;
    double** cells = p.cells;
    const int32_t n = p.n;
    int16_t& valueFresh = p.valueFresh;
    const bool coordinateRow = p.coordinateRow;
    const bool bands = p.bands;
    ChartAxis& x = p.x;
    ChartAxis& value = p.value;
    ChartAxis& depth = p.depth;
    const int32_t N = p.roles.valueColumns;
    const int32_t xColumn = p.roles.xColumn;
    bool& xWasInUse = p.xWasInUse;
    int32_t& firstRow = p.firstRow;
    int32_t& lastRow = p.lastRow;
    int32_t& firstColumn = p.firstColumn;
    int32_t& lastColumn = p.lastColumn;
    int32_t& columnDirection = p.columnDirection;
    SurfaceStrips& s = p.strips;
    // The strips take pointers to the cells and axes rather than copies, so a change to an axis
    // after this point is still seen while drawing.
    s.cells = cells;
    s.columnCount = N;
    s.xColumn = xColumn;
    s.xAxis = &x;
    s.valueAxis = &value;
    s.depthAxis = &depth;
    s.n = n;
    s.hasCoordinateRow = coordinateRow;
    s.firstRow = firstRow;
    s.lastRow = lastRow;
    s.firstColumn = firstColumn;
    s.lastColumn = lastColumn;
    s.columnDirection = columnDirection;
    s.sideWalls = chart->subtype == 3 || chart->subtype == 4;
    s.bands = bands;
    // Must follow the row and column ranges set above, because the number of gradient steps is
    // derived from them.
    if (bands) setUpLevels(chart, s, value, xWasInUse, valueFresh);

    // Position colouring switched on or off.
    if (!bands && ((chart->kindFlags ^ chart->previousKindFlags) & kPositionColours)) {
        FillStyleEntry& fill = chart->slots[1].fill2;
        fill.colour = ColourRecord{255, 0, 0, 0};
        fill.background = ColourRecord{0, 0, 255, 0};
        fill.kind = (chart->kindFlags & kPositionColours) ? 5 : 1;
    }

    s.fx = scaleOfMatrixSurface(x);
    // Negated because depth grows toward smaller z, as in drawSurfaceBox. All three factors are
    // taken here, after the limits are settled and linearizeLogDepth may have changed the depth
    // scale.
    s.fz = -scaleOfMatrixSurface(depth);
    s.fy = scaleOfMatrixSurface(value);
}

// The elements of the surface.
void registerSurfaceElements(SurfacePass& p) {
    Chart* chart = p.chart;
    const uint32_t state = p.state;
    const bool bands = p.bands;
    ChartCurve& tpl = p.chart->templateCurve;
    SurfaceStrips& s = p.strips;
    // An open surface shows its underside at its edges: only a surface
    // closed by its side walls may leave its back faces out.
    setDrawFlags(chart, s.sideWalls ? drawflag::cullBackFaces : drawflag::clearCull);
    // Without bands the whole surface is one element styled by slot 1, and its number tells
    // whether height shading is on.
    if (!bands) {
        const int16_t index = (state & kNoHeightShading) ? 9997 : 9998;
        registerElement(chart, index, 1, 3, 0x95, 20000);
        setElementId(chart, index, 1);
        setDrawFlags(chart, drawflag::clearOutline);
        ChartCurve& first = chart->slots[1];
        copyFlagBits(&first.options5, &tpl.options5, kOutlinedCells);
        first.line2 = tpl.line2;
        if (first.options5 & kOutlinedCells) setDrawFlags(chart, drawflag::outline);
        setAttributes(chart, &first.line2, &first.fill2);
    } else {
        // One element for each band, numbered from 22: 7 levels register elements 22 to 29, drawn
        // with slots 1 to 8. The outline bit and the line come from the template curve, so they
        // are the same for all bands.
        for (int32_t k = 0; k <= s.levelCount; ++k) {
            ChartCurve& slot = chart->slots[k + 1];
            slot.options5 |= kMatrixSurfaceSlotDrawn;
            copyFlagBits(&slot.options5, &tpl.options5, kOutlinedCells);
            slot.line2 = tpl.line2;
            registerElement(chart, static_cast<int16_t>(22 + k), 0, 3, 0x94, 20000);
        }
    }
    setDrawFlags(chart, drawflag::clearOutline);
    setPrimitiveLevel(chart, 255);
}

// The strips drawn from the far rows to the near, the axis objects and the
// legend of the levels.
int16_t drawSurface(SurfacePass& p) {
    Chart* chart = p.chart;
    double** cells = p.cells;
    const int32_t m = p.m;
    const bool bands = p.bands;
    const Roles& roles = p.roles;
    ChartAxis& x = p.x;
    ChartAxis& level = p.level;
    const int32_t N = p.roles.valueColumns;
    int32_t& firstRow = p.firstRow;
    int32_t& lastRow = p.lastRow;
    int32_t& rowDirection = p.rowDirection;
    SurfaceStrips& s = p.strips;
    std::vector<int32_t> columnIndex;
    try {
        columnIndex.assign(static_cast<size_t>(N) + 1, 0);
    } catch (const std::bad_alloc&) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    for (int32_t j = 1, o = 0; j <= m; ++j)
        if (cells[0][j] == roles.valueType) columnIndex[static_cast<size_t>(++o)] = j;
    // Points into a vector local to this method, so the strips can be drawn only before it
    // returns, although p.strips itself lives longer.
    s.columnIndex = columnIndex.data();
    // Taken before any strip is drawn, so that the extents below cover the records added from here
    // on and not those of the axis box.
    const int32_t firstPrimitive = countRecords(chart->primitives, 0) + 1;

    s.base = toDrawingCoord(chart, x.originY);
    setupViewProjection(chart, &s.projection);
    // The first run goes from firstRow onwards and returns the row where it stopped, if it did not
    // reach the end. The second run then starts at the other end and goes back to that row: with
    // rows 1 to 20 and a turn at 8, it runs from 20 down to 8.
    const int32_t turn = drawSurfaceStrips(chart, &s, firstRow, lastRow, rowDirection, false);
    if (turn != kStripsRanToEnd) drawSurfaceStrips(chart, &s, lastRow, turn, -rowDirection, true);

    if (!commitAxisObjects(chart, roles.valueNumber, 0)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    // Has to come after the axis texts are in the primitive list, since it changes the flags of
    // records that already exist.
    keepValueLabelsOneSided(chart);
    if (bands) {
        // The extents are widened by the new records first, and the legend is built afterwards.
        accumulateItemExtents(chart->primitives, firstPrimitive, countRecords(chart->primitives, 0), -1,
                              &chart->textExtent, &chart->depthExtent);
        const int16_t entries = buildLevelLegend(chart, &level, s.levelCount);
        buildLegend(chart, 1, entries);
    }
    registerElement(chart, 20000, 0, 0, 0, 0);
    // Drawing calls that fail without a return value show up only in the error bit, so it decides
    // the result.
    return (chart->stateFlags & chartstate::error) ? 0 : 1;
}

} // namespace

// Expects type codes in cells[0][1..m], data in rows 1 to n and, if hasCoordinateRow is set, depth
// coordinates in row n + 1. The titles may be null. Returns 1 when the surface was drawn and 0
// when a step refused, and may throw ChartLayoutError, which callers have to let through or
// handle.
int16_t layoutMatrixSurface(Chart* chart, double** cells, int32_t n, int32_t m, const char* xTitle,
                            const char* valueTitle, const char* depthTitle, int16_t xFresh, int16_t valueFresh,
                            int16_t hasCoordinateRow) {
    // Recognised by comparing the pointers. Blanking cells for a log axis and sorting rows change
    // the grid itself, and the X step does so only for the working store, never for a value
    // matrix.
    const bool fromStore = cells == chart->dataStore.cells;
    const bool coordinateRow = hasCoordinateRow != 0;
    const uint32_t state = chart->stateFlags;
    const bool rescaleAlways = state & kMatrixSurfaceRescaleAlways;
    const bool renewTitles = state & (kRenewTitles | kRenewTitles2);
    const bool bands = state & kLevelBands;
    const bool threeColumns = fromStore && chart->dataStore.columns == 3;

    setDrawFlags(chart, 5);
    const Roles roles = findRoles(chart, cells, m);
    ChartAxis& x = chart->axes[0];
    ChartAxis& value = chart->axes[roles.valueNumber - 1];
    ChartAxis& depth = chart->axes[roles.depthNumber - 1];
    ChartAxis& level = chart->axes[kLevelAxis - 1];
    // Picks whichever of the two is axis 20 or 21: the depth axis when it is number 20, and
    // otherwise the value axis, whose number is then 20 or 21.
    chart->axes[(roles.depthNumber == 20 ? 20 : roles.valueNumber) - 1].flags |= depthwall::drawnIn3D;
    // Both bits must have been set in the last layout. The zero placement makes rangeDepthAxis set
    // the axis up again and rescale it, so this has to happen before the steps run.
    if ((chart->previousKindFlags & (kFullSurface | kDepthLook)) == (kFullSurface | kDepthLook)) depth.placement = 0;

    const double g = ((x.flags & depthwall::wall) || (depth.flags & depthwall::wall)) ? 0.6 : 0.0;
    SurfacePass p{.chart = chart,
                  .cells = cells,
                  .n = n,
                  .m = m,
                  .xTitle = xTitle,
                  .valueTitle = valueTitle,
                  .depthTitle = depthTitle,
                  .xFresh = xFresh,
                  .valueFresh = valueFresh,
                  .fromStore = fromStore,
                  .coordinateRow = coordinateRow,
                  .state = state,
                  .rescaleAlways = rescaleAlways,
                  .renewTitles = renewTitles,
                  .bands = bands,
                  .threeColumns = threeColumns,
                  .roles = roles,
                  .x = x,
                  .value = value,
                  .depth = depth,
                  .level = level,
                  .g = g};
    carryRowNumbering(p);
    // The order is binding: the rows depend on the X limits, the columns on the depth limits, and
    // a date change found on X also renews the depth range. The first step that fails ends the
    // chain.
    if (!checkSurfaceCells(p) || !rangeSurfaceXAxis(p) || !findSurfaceRows(p) || !rangeDepthAxis(p) ||
        !findSurfaceColumns(p) || !rangeSurfaceValueAxis(p))
        return 0;
    // Needs the column range found above, and must come before the box is drawn so that the depth
    // axis and the strips use the same scale.
    linearizeLogDepth(p);
    if (!drawSurfaceBox(p)) return 0;
    prepareSurfaceStrips(p);
    registerSurfaceElements(p);
    return drawSurface(p);
}
