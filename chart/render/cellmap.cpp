/*
 * Turns the grid of an XYZ plot into cells along two axes and then draws those axes and, for cells
 * coloured by level, the legend. drawCellMap scales the axes and prepares the curve slots first,
 * because the cell pass reads both. emitCellMap then walks grid columns by grid rows, asks
 * findCellLook for slot, colour and size, and hands the result to drawCell, which emits a shape or
 * writes a pixel. The bitmap is sized by createCellBitmap with the same range tests as the walk,
 * so pixel and cell stay in step. Failures travel up as false and end in the chart's error bit.
 */
#include "chart/render/cellmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "chart/layout/axislayout.h"
#include "chart/layout/axisscale.h"
#include "chart/layout/curvecommands.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/legendlayout.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/valuelabel.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/isoplanes.h"
#include "chart/render/cellmaplegend.h"
#include "framework/base/alert.h"
#include "framework/base/colour.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"
#include "resources/stringids.h"

namespace {

constexpr uint32_t kBitmapCells = 0x400000;   // kindFlags
constexpr uint32_t kCellFrame = 0x02;         // stateFlags
constexpr uint32_t kSmoothColours = 0x40000;  // stateFlags
constexpr uint32_t kEllipses = 0x8000;        // ChartCurve::options
constexpr uint32_t kSizedCells = 0x400000;    // ChartCurve::options5
// Counts only together with kSizedCells, and emitCellMap clears it when the level range is not
// positive.
constexpr uint32_t kAreaCells = 0x800000;     // ChartCurve::options5
constexpr uint32_t kSecondOutline = 0x200000; // ChartCurve::options5
constexpr uint32_t kValueLabels = 0x01;       // ChartCurve::options3

// Level values are compared after this transform, so on a non-linear axis cell sizes follow the
// transformed distance rather than the plain difference.
double transformed(const ChartAxis& axis, double v) {
    return axis.scaleTransform == scaleLinear ? v : transformScale(static_cast<uint8_t>(axis.scaleTransform), v);
}

// An axis may run backwards, with its minimum above its maximum, so the ends are put in order
// first. Both ends count as inside.
bool inRange(const ChartAxis& axis, double v) {
    return v >= std::min(axis.minimum, axis.maximum) && v <= std::max(axis.minimum, axis.maximum);
}

// The clamp comes before the cast because converting a double outside the int32 range is
// undefined. The bounds lie just inside that range.
int32_t truncated(double v) { return static_cast<int32_t>(std::clamp(v, -2147483600.0, 2147483600.0)); }

// A value along an axis in drawing units from the axis's start.
double toAxisUnits(Chart* chart, const ChartAxis& axis, double v) {
    return toDrawingCoord(chart, 1.0) * mapAxisOffset(axis, v);
}

// Slots repeat after 31 levels: index 0 gives slot 1, index 30 gives slot 31 and index 31 gives
// slot 1 again.
int16_t levelSlot31(int32_t i) { return static_cast<int16_t>(i % 31 + 1); }

// The span of cell k of n (coordinates at(1..n)): half the step to each
// neighbour, the outer cells as wide as their only neighbour's step.
struct Span {
    double lo, hi;
};
template <typename At>
Span spanOf(At at, int32_t k, int32_t n) {
    // For coordinates 1, 2 and 4 the cells span 0.5 to 1.5, 1.5 to 3 and 3 to 5: inner borders lie
    // midway between neighbours, and an end cell mirrors its one step outwards.
    const double x = at(k);
    const double previous = k > 1 ? x - at(k - 1) : at(k + 1) - x;
    const double next = k < n ? at(k + 1) - x : x - at(k - 1);
    return {x - previous / 2, x + next / 2};
}

} // namespace

int16_t findCellLevel(const double* levels, int32_t count, double v, int32_t* index) {
    const double* end = levels + count;
    // upper_bound finds the first level above v, so the one before it holds v, and a value equal
    // to a level belongs to that level. With levels 0, 10, 20 the value 10 gives index 1 and slot
    // 2. Below the lowest level 0 is returned and *index is left unwritten.
    const double* above = std::upper_bound(levels, end, v);
    if (above == levels) return 0;
    *index = static_cast<int32_t>(above - levels - 1);
    return static_cast<int16_t>(*index % 31 + 1);
}

bool createCellBitmap(const XyzPlot& p, PixelImage* image) {
    *image = PixelImage{};
    // These two counts must use the same tests as the loops of emitCellMap, which advance one
    // pixel per row and one pixel row per column that pass them. Grid rows give the width because
    // they run horizontally.
    int32_t width = 0, height = 0;
    for (int32_t r = 1; r <= p.rows; ++r)
        if (inRange(*p.yAxis, p.numberedRows ? r : p.cells[r][p.columns])) ++width;
    for (int32_t c = 1; c < p.columns; ++c)
        if (p.cells[0][c] == p.valueType && inRange(*p.columnAxis, p.cells[p.rows + 1][c])) ++height;
    if (!width || !height) return false;
    // Three bytes a pixel, rounded up to a multiple of four: a width of 5 needs 15 bytes and gets
    // a stride of 16. The sum is done in 64 bits so that the size check sees the true number
    // before it is narrowed.
    const int64_t stride = ((int64_t{width} * 24 + 7) / 8 + 3) / 4 * 4;
    const int64_t bytes = stride * height;
    if (bytes > kMaxUnpackedImageBytes) {
        alertMessage(ids::graph::outOfMemory);
        return false;
    }
    auto* data = static_cast<uint8_t*>(allocMem(static_cast<int32_t>(bytes)));
    if (!data) {
        alertMessage(ids::graph::outOfMemory);
        return false;
    }
    // A cell that is later skipped, for its value or for lying below the lowest level, writes no
    // pixel and so keeps this white.
    std::memset(data, 0xFF, static_cast<size_t>(bytes));
    image->version = kImageVersion;
    image->encoding = 0;
    image->bitsPerPixel = 24;
    image->resolution = 92;
    image->bytesPerRow = static_cast<int32_t>(stride);
    image->width = width;
    image->height = height;
    image->data = data;
    image->dataBytes = static_cast<int32_t>(bytes);
    return true;
}

namespace {

// What every cell of a cell map reads: the chart, the grid, the level axis
// and how the map is drawn. Lives on emitCellMap's stack.
struct CellMapWalk {
    Chart* chart;
    const XyzPlot& p;
    const ChartAxis& level;
    bool sized;    // cells sized by value, not coloured by level
    bool ellipses; // cells drawn as ellipses
    bool bitmap;   // one image of all cells
    bool smooth;   // colours between the levels
    double lowest; // the lowest level
    double S;      // the span of the sizes on the level axis
    bool area;     // sizes are areas
};

// A value as the length its cell's size follows: the side of a square or
// the diameter of a circle of that area where sizes are areas.
double cellSizeValue(bool area, bool ellipses, double v) {
    if (!area) return v;
    return ellipses ? std::sqrt(4 * v / std::numbers::pi) : std::sqrt(v);
}

// How one cell is drawn: its level's slot and curve, a colour between the
// levels, and its half width and height.
struct CellLook {
    int16_t slot;
    ChartCurve* curve;
    bool override; // colour replaces the curve's fill colour
    ColourRecord colour;
    int32_t hw, hh;
};

// The slot, colour and size of the cell of value v; false when no level
// holds the value.
bool findCellLook(const CellMapWalk& m, double v, CellLook& look) {
    Chart* chart = m.chart;
    const XyzPlot& p = m.p;
    const ChartAxis& level = m.level;
    const auto d = [&m](double v) { return cellSizeValue(m.area, m.ellipses, v); };
    const double lowest = m.lowest, S = m.S;
    int16_t& slot = look.slot;
    ChartCurve*& curve = look.curve;
    bool& override = look.override;
    ColourRecord& colour = look.colour;
    int32_t& hw = look.hw;
    int32_t& hh = look.hh;
    if (!m.sized) {
        int32_t i = 0;
        slot = findCellLevel(p.levels, p.levelCount, v, &i);
        if (!slot) return false;
        curve = &chart->slots[slot];
        // Group slot + 21 matches the elements drawCellMap registers for the levels, so what
        // drawCell emits next belongs to its level.
        setElementId(chart, static_cast<int16_t>(slot + 21), 0);
        // The last level has no upper neighbour to blend towards and keeps its plain fill. The
        // test on the gap keeps the division below away from zero when two levels coincide.
        if (m.smooth && i + 1 < p.levelCount && p.levels[i + 1] - p.levels[i] > 1e-299) {
            // The share of the way to the next level: a value of 12 between levels 10 and 20 gives
            // 0.2, so a fifth of each colour step is added to the slot's own colour.
            const double t = (v - p.levels[i]) / (p.levels[i + 1] - p.levels[i]);
            const LevelColourStep step = slotColourStep(chart, slot, true);
            hsvToRgb(static_cast<int16_t>(step.hue + std::lround(t * step.dHue)),
                     static_cast<int16_t>(step.saturation + std::lround(t * step.dSaturation)),
                     static_cast<int16_t>(step.value + std::lround(t * step.dValue)), &colour);
            colour.black = static_cast<uint8_t>(std::clamp<long>(step.black + std::lround(t * step.dBlack), 0, 255));
            override = true;
        }
    } else {
        // With a linear axis from 2 to 10 a value of 6 gives 0.5 and a cell of half size. There is
        // no upper limit, so 18 gives 2 and the shape reaches beyond its cell. A span of zero
        // gives size zero.
        const double f = S != 0 ? (transformed(level, d(v)) - transformed(level, d(lowest))) / S : 0;
        // Values below the lowest level, and results that are not finite, shrink to nothing
        // instead of turning the shape inside out.
        const double g = std::isfinite(f) ? std::max(f, 0.0) : 0.0;
        hw = truncated(hw * g);
        hh = truncated(hh * g);
    }
    return true;
}

// Draws the cell at (cx, cy) as the look says, or puts its colour into the
// bitmap's pixel at `at`, and its value label.
void drawCell(const CellMapWalk& m, const CellLook& look, int32_t cx, int32_t cy, uint8_t* at, double v) {
    Chart* chart = m.chart;
    const XyzPlot& p = m.p;
    ChartCurve& tpl = chart->templateCurve;
    ChartCurve* curve = look.curve;
    const bool override = look.override;
    const ColourRecord& colour = look.colour;
    int32_t hw = look.hw, hh = look.hh;
    // These bits are set in the curve itself, not in a copy, and addCellMapLevelEntries later
    // passes the same legendSymbolWord on to the legend entry.
    curve->options5 |= 0x40;
    curve->legendSymbolWord |= 0x400000;
    if (m.bitmap) {
        curve->legendSymbolWord |= 0x10;
        if (at) {
            const ColourRecord& c = override ? colour : curve->fill2.colour;
            const auto byte = [](int16_t v) { return static_cast<uint8_t>(std::clamp<int16_t>(v, 0, 255)); };
            // The pixel bytes go in as blue, green, red. Components are 16-bit values, so they are
            // clamped to a byte first.
            at[0] = byte(c.blue);
            at[1] = byte(c.green);
            at[2] = byte(c.red);
        }
    } else {
        setAttributes(chart, &curve->line2, &curve->fill2);
        // The override is switched on after the curve's attributes are set and cleared again
        // below, so that it does not carry over to the next cell.
        if (override) {
            setOverrideColour(chart, colour);
            setDrawFlags(chart, drawflag::overrideColour);
        }
        setDrawFlags(chart, (tpl.options5 & kSecondOutline) ? drawflag::outline : drawflag::clearOutline);
        if (m.ellipses) {
            curve->legendSymbolWord |= 0x8000;
            emitEllipseArc(chart, cx, cy, 0, hw, hh, 0, 3600, 0);
        } else {
            curve->legendSymbolWord |= 0x10;
            // The test comes before the enlargement, otherwise a cell of size zero would still
            // show as a small square. The extra unit makes up for truncation: a span from 0 to 5
            // has centre 2 and half width 2, which covers 0 to 4, and enlarged covers -1 to 5,
            // leaving no gap to its neighbour.
            if (hw > 0 || hh > 0) {
                ++hw, ++hh;
                const int32_t q[12] = {cx - hw, cy - hh, 0, cx + hw, cy - hh, 0,
                                       cx + hw, cy + hh, 0, cx - hw, cy + hh, 0};
                emitQuad(chart, q);
            }
        }
        if (override) setDrawFlags(chart, drawflag::clearOverride);
    }
    if (curve->options3 & kValueLabels) {
        // Clears the cell's override colour before the label is drawn.
        setDrawFlags(chart, drawflag::clearOverride);
        drawValueLabel(chart, cx, cy, 0, 0, 0, p.valueAxis, v, 0, 0, nullptr, curve->valueLabels.style, curve);
    }
}

// Emits every cell, or in bitmap mode one image of them all; false when
// memory ran out or no bitmap could be made.
bool emitCellMap(Chart* chart, const XyzPlot& p) {
    ChartCurve& tpl = chart->templateCurve;
    const ChartAxis& y = *p.yAxis;
    const ChartAxis& column = *p.columnAxis;
    const ChartAxis& level = *p.levelAxis;
    const bool sized = tpl.options5 & kSizedCells;
    const bool ellipses = tpl.options & kEllipses;
    const bool bitmap = chart->kindFlags & kBitmapCells;
    const bool smooth = chart->stateFlags & kSmoothColours;
    const double lowest = level.values[2];
    // Lengths from areas need a positive range for the square roots. Otherwise the option is
    // dropped from both the template and slot 1, which changes the chart itself, and sizes follow
    // the plain values. This must precede the reading of area below.
    if ((tpl.options5 & kAreaCells) && !(level.maximum > 0 && lowest > 0)) {
        tpl.options5 &= ~kAreaCells;
        chart->slots[1].options5 &= ~kAreaCells;
    }
    const bool area = sized && (tpl.options5 & kAreaCells);
    const auto d = [&](double v) { return cellSizeValue(area, ellipses, v); };
    // The divisor of the size share in findCellLook. For square areas from 4 to 100 the sides are
    // 2 and 10, so S is 8 on a linear axis, and a value of 36 with side 6 gets (6 - 2) / 8 = 0.5.
    const double S = transformed(level, d(level.maximum)) - transformed(level, d(lowest));
    const CellMapWalk m{.chart = chart,
                        .p = p,
                        .level = level,
                        .sized = sized,
                        .ellipses = ellipses,
                        .bitmap = bitmap,
                        .smooth = smooth,
                        .lowest = lowest,
                        .S = S,
                        .area = area};

    // The bitmap: one pixel a cell, its pixel rows the grid columns.
    PixelImage image{};
    if (bitmap && !createCellBitmap(p, &image)) return false;
    // Releases the pixel data on every way out, including the early return when a cell fails.
    // Without bitmap mode the image is still the empty one.
    struct ImageGuard {
        PixelImage* image;
        ~ImageGuard() { freeImageData(image); }
    } guard{&image};

    // The grid columns and rows inside their axes, in walk order.
    std::vector<int32_t> gridColumns;
    // Grid layout: row 0 holds the type of each column, row rows + 1 the column coordinates, and
    // column p.columns the row coordinates. Columns of another type are left out here, so
    // neighbours in gridColumns need not be neighbours in the grid.
    for (int32_t c = 1; c < p.columns; ++c)
        if (p.cells[0][c] == p.valueType) gridColumns.push_back(c);
    const int32_t nc = static_cast<int32_t>(gridColumns.size());
    const auto columnAt = [&](int32_t k) { return p.cells[p.rows + 1][gridColumns[static_cast<size_t>(k - 1)]]; };
    const auto rowAt = [&](int32_t r) { return p.numberedRows ? static_cast<double>(r) : p.cells[r][p.columns]; };
    // The row axis lies horizontally and gives the x origin, the column axis stands upright and
    // gives the y origin.
    const double x0 = toDrawingCoord(chart, y.originX);
    const double y0 = toDrawingCoord(chart, column.originY);
    // On an axis that runs backwards the walk starts at the last entry, so with ascending grid
    // coordinates cells are still visited from left to right and from bottom to top, the order in
    // which the bitmap stores its pixels.
    const bool rowsUp = y.minimum < y.maximum;
    const bool columnsUp = column.minimum < column.maximum;

    // Worked out once, since the rows are walked again for every column. Entry 0 is unused, and a
    // row outside its axis keeps the missing mark that the inner loop skips.
    std::vector<std::pair<double, double>> rowSpans(static_cast<size_t>(p.rows) + 1, {kMissingValue, kMissingValue});
    for (int32_t r = 1; r <= p.rows; ++r) {
        if (!inRange(y, rowAt(r))) continue;
        // Numbered rows are one unit apart. A single row has no neighbour to measure a step from,
        // so it gets a width of one unit too.
        const Span s = p.numberedRows ? Span{r - 0.5, r + 0.5}
                       : p.rows >= 2  ? spanOf(rowAt, r, p.rows)
                                      : Span{r - 0.5, r + 0.5};
        rowSpans[static_cast<size_t>(r)] = {x0 + toAxisUnits(chart, y, s.lo), x0 + toAxisUnits(chart, y, s.hi)};
    }

    // The device extent of all cells in range.
    double left = kMissingValue, right = -kMissingValue, bottom = kMissingValue, top = -kMissingValue;
    setPrimitiveLevel(chart, 255);
    setDrawFlags(chart, drawflag::filled);
    int32_t pixelRow = 0;
    for (int32_t kk = 1; kk <= nc; ++kk) {
        const int32_t k = columnsUp ? kk : nc + 1 - kk;
        if (!inRange(column, columnAt(k))) continue;
        const Span cs = spanOf(columnAt, k, nc);
        const double ca = y0 + toAxisUnits(chart, column, cs.lo), cb = y0 + toAxisUnits(chart, column, cs.hi);
        bottom = std::min({bottom, ca, cb});
        top = std::max({top, ca, cb});
        const int32_t c = gridColumns[static_cast<size_t>(k - 1)];
        uint8_t* pixels = bitmap && pixelRow < image.height
                              ? image.data + static_cast<ptrdiff_t>(pixelRow) * image.bytesPerRow
                              : nullptr;
        // Counts only columns inside the axis, as the bitmap height does, not every column walked.
        ++pixelRow;
        int32_t pixel = 0;
        for (int32_t rr = 1; rr <= p.rows; ++rr) {
            const int32_t r = rowsUp ? rr : p.rows + 1 - rr;
            const auto [ra, rb] = rowSpans[static_cast<size_t>(r)];
            if (isMissingValue(ra)) continue;
            // Extent and pixel counter move on before the value is looked at. A cell skipped for
            // its value therefore still takes up its place, and those after it do not slide into
            // it.
            left = std::min({left, ra, rb});
            right = std::max({right, ra, rb});
            uint8_t* at = pixels && pixel < image.width ? pixels + 3 * static_cast<ptrdiff_t>(pixel) : nullptr;
            ++pixel;
            const double v = p.cells[r][c];
            if (!std::isfinite(v)) continue;
            // A non-linear level scale gets no value of zero or below; such cells stay empty.
            if (level.scaleTransform != scaleLinear && v <= 0) continue;
            const int32_t cx = truncated((ra + rb) / 2), cy = truncated((ca + cb) / 2);
            const int32_t hw = truncated(std::fabs(rb - ra) / 2), hh = truncated(std::fabs(cb - ca) / 2);
            CellLook look{.slot = 1, .curve = &chart->slots[1], .override = false, .colour = {}, .hw = hw, .hh = hh};
            if (!findCellLook(m, v, look)) continue;
            drawCell(m, look, cx, cy, at, v);
            if (chart->stateFlags & chartstate::error) return false;
        }
    }
    if (bitmap && left <= right && bottom <= top) {
        // findCellLook left the group of the last cell's level set, so the image's own group has
        // to be set again.
        setElementId(chart, 22, 0);
        emitImage(chart, truncated(left), truncated(bottom), 0, truncated(right), truncated(top), &image);
    }
    setDrawFlags(chart, drawflag::clearOverride);
    setDrawFlags(chart, drawflag::clearFilled);
    return !(chart->stateFlags & chartstate::error);
}

} // namespace

int16_t drawCellMap(Chart* chart, const XyzPlot& p) {
    ChartAxis& y = *p.yAxis;
    ChartAxis& column = *p.columnAxis;
    const ChartCurve& tpl = chart->templateCurve;
    const bool sized = tpl.options5 & kSizedCells;
    // Both scales are computed before the end coordinates, because each setAxisEndCoords call
    // takes the two axes together. All of it comes before the cells, which are placed from the
    // axes.
    computeAxisScale(&y);
    computeAxisScale(&column);
    setAxisEndCoords(chart, &column, &y);
    setAxisEndCoords(chart, &y, &column);
    const bool bitmap = chart->kindFlags & kBitmapCells;
    if (!sized) {
        // The level slots: a slot not yet styled takes the flags of its
        // cells, one already styled is marked; each is a part of its own,
        // but in bitmap mode all levels are the one image of group 22.
        for (int32_t i = 0; i < std::min<int32_t>(p.levelCount, 31); ++i) {
            const int16_t s = levelSlot31(i);
            ChartCurve& slot = chart->slots[s];
            // This test for an unstyled slot has to run before emitCellMap, since drawCell sets
            // bits in the same word and it would no longer be zero.
            if (slot.legendSymbolWord == 0) {
                slot.options5 |= 0x40;
                slot.legendSymbolWord =
                    0x400000u | (bitmap ? 0u : 0x4000800u) | (tpl.options & kEllipses ? 0x8000u : 0x10u);
            } else {
                slot.options5 |= 0x08;
            }
            if (!bitmap)
                registerElement(chart, static_cast<int16_t>(s + 21), 0, 3,
                                static_cast<int32_t>(convertCurveFlags(slot.legendSymbolWord, getMarkerBars(&slot))),
                                20000);
        }
        if (bitmap) registerElement(chart, 22, 0, 3, 0x80, 20000);
    } else {
        // Every cell sized by value is drawn in the style of slot 1.
        ChartCurve& slot = chart->slots[1];
        if (slot.legendSymbolWord == 0)
            slot.legendSymbolWord = 0x4400800u | (tpl.options & kEllipses ? 0x8000u : 0x10u);
        registerElement(chart, 22, 0, 3,
                        static_cast<int32_t>(convertCurveFlags(slot.legendSymbolWord, getMarkerBars(&slot))), 20000);
        // Set once for all cells, because findCellLook sets a group only when colouring by level.
        setElementId(chart, 22, 0);
    }
    if (!emitCellMap(chart, p)) {
        // createCellBitmap only reports false, so the error bit is set here for the caller to see.
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    // Undoes the level 255 that emitCellMap set for the cells, before frame and axes are drawn.
    setPrimitiveLevel(chart, 0);
    if (chart->stateFlags & kCellFrame) {
        setElementId(chart, p.columnNumber, 0);
        setAttributes(chart, &chart->plotFrame, nullptr);
        // The first two entries are used as x and the next two as y. The fifth point repeats the
        // first to close the rectangle, and the last call carries no corner.
        const int32_t* e = column.endPoints;
        pushPolygonPoint(chart, e[0], e[2], 0, 1);
        pushPolygonPoint(chart, e[1], e[2], 0, 1);
        pushPolygonPoint(chart, e[1], e[3], 0, 1);
        pushPolygonPoint(chart, e[0], e[3], 0, 1);
        pushPolygonPoint(chart, e[0], e[2], 0, 1);
        pushPolygonPoint(chart, 0, 0, 0, 2);
    }
    registerElement(chart, 4, 0, 4, 0x204, 20000);
    y.flags &= ~0x02u;
    drawAxis(-1000, &y, 1, chart, 0);
    column.flags &= ~0x02u;
    drawAxis(-1000, &column, 4, chart, 0);
    if (!sized && p.levelCount) {
        // Runs after the cells, when the slots' symbol words are complete. A failure here sets the
        // error bit, which the final return reads.
        const int16_t entries = addCellMapLevelEntries(chart, p.levelAxis, p.levels, p.levelCount);
        buildLegend(chart, 1, entries);
    }
    if (p.columnNumber == 20) column.placement = 20;
    registerElement(chart, 20000, 0, 0, 0, 0);
    return (chart->stateFlags & chartstate::error) ? 0 : 1;
}
