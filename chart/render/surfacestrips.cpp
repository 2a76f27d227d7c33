/*
 * Draws a matrix surface as strips between neighbouring rows, in two passes that differ in where
 * they stop and in the corner order of their cells. drawSurfaceStrips places the two X edges of a
 * strip, drawSurfaceStrip walks its columns and builds cells and walls, and emitSurfaceCell clips
 * each of these at the base height. A plain surface is then emitted whole, while a banded one is
 * cut into triangles that are filled level by level and crossed by contour lines. The passes share
 * the chart's draw flags and override colour, so these are reset after use. bandPolygons carries
 * the result of each band's fill to the contours and outlines drawn after it.
 */
#include "chart/render/surfacestrips.h"

#include <algorithm>
#include <cmath>

#include "chart/layout/colourramp.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/scaletransform.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/surfacepolygon.h"
#include "framework/base/colour.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numfunc.h"

namespace {

// Bits of the chart's kind and state words and of the template's options.
constexpr uint32_t kColourAlongX = 0x08000000;         // kindFlags byte 3 0x08
constexpr uint32_t kColourAlongDepth = 0x10000000;     // kindFlags byte 3 0x10
constexpr uint32_t kStripNoHeightShading = 0x00020000; // stateFlags byte 10 0x02
constexpr uint32_t kStripOutlinedCells = 0x200000;     // options5
constexpr uint32_t kStripContourLines = 0x2000000;     // options5

double stripTransformed(const ChartAxis* axis, double v) {
    return axis->scaleTransform == scaleLinear ? v : transformScale(static_cast<uint8_t>(axis->scaleTransform), v);
}

int16_t clampLevel(double s) { return static_cast<int16_t>(std::clamp(s, 0.0, 255.0)); }

// Blends the two colours of slot 1's fill at t, held within 0 to 1. The override stays in force
// until clearOverride is set, which drawSurfaceStrips does after each strip.
void setColourAt(Chart* chart, double t) {
    const FillStyleEntry& fill = chart->slots[1].fill2;
    ColourRecord c{};
    interpolateColour(&c, fill.colour, fill.background, std::clamp(t, 0.0, 1.0), fill.kind);
    setDrawFlags(chart, drawflag::overrideColour);
    setOverrideColour(chart, c);
}

// Drawing y of a cell, or kMissing when the cell cannot be drawn (a value
// that the value axis cannot show was left out).
constexpr int32_t kNoPoint = INT32_MIN;

int32_t stripHeightOf(Chart* chart, const SurfaceStrips* s, int32_t row, int32_t column, double tv) {
    const double v = s->cells[row][column];
    if (isMissingValue(v)) return kNoPoint;
    // A value at the axis minimum lands exactly on the base, and smaller ones fall below it, where
    // emitSurfaceCell cuts them off.
    return toDrawingCoord(chart, (stripTransformed(s->valueAxis, v) - tv) * s->fy) + s->base;
}

double depthCoordinate(const SurfaceStrips* s, int32_t ordinal) {
    // The depth positions, when given, stand in the row at index n + 1; otherwise the column's
    // ordinal serves as its position.
    return s->hasCoordinateRow ? s->cells[s->n + 1][s->columnIndex[ordinal]] : ordinal;
}

SurfacePolygon polygonOf(std::initializer_list<ChartPoint> points) {
    SurfacePolygon p{};
    for (const ChartPoint& q : points) p.points[p.count++] = q;
    return p;
}

// Gives the foot of a wall: the point drops to the base, but one already below it keeps its
// height.
ChartPoint atMost(ChartPoint p, int32_t base, int16_t flag = 0) {
    p.y = std::min(p.y, base);
    p.flag = flag;
    return p;
}

ChartPoint withFlag(ChartPoint p, int16_t flag) {
    p.flag = flag;
    return p;
}

// The strip between rows r and r + direction. A and D come with their x.
void drawSurfaceStrip(Chart* chart, SurfaceStrips* s, int32_t r, int32_t direction, bool firstPass, ChartPoint A,
                      ChartPoint D) {
    const double tv = stripTransformed(s->valueAxis, s->valueAxis->minimum);
    const double td = stripTransformed(s->depthAxis, s->depthAxis->minimum);
    const double depthSpan = stripTransformed(s->depthAxis, s->depthAxis->maximum) - td;
    const bool bands = s->bands;
    // Height shading applies to a surface without bands only, as bands take their colours from
    // their slots.
    const bool shade = !bands && !(chart->stateFlags & kStripNoHeightShading);
    // The strip at the end of its pass stands at a row edge: its wall shows.
    const bool edgeStrip = r + direction == (firstPass ? s->lastRow : s->firstRow);
    const int32_t b = s->base;
    // B and C are the corners of the column visited before, A and D those of the current one; A
    // and B lie on row r, D and C on the next row.
    ChartPoint B{}, C{};
    bool previousValid = false;
    double previousDepth = 0;
    // Runs from lastColumn to firstColumn inclusive, ending by the test at the bottom, so
    // columnDirection must lead exactly from one to the other.
    for (int32_t j = s->lastColumn;; j -= s->columnDirection) {
        const int32_t c = s->columnIndex[j];
        const int32_t ay = stripHeightOf(chart, s, r, c, tv);
        const int32_t dy = stripHeightOf(chart, s, r + direction, c, tv);
        const double q = stripTransformed(s->depthAxis, depthCoordinate(s, j)) - td;
        A.y = ay;
        D.y = dy;
        A.z = D.z = toDrawingCoord(chart, q * s->fz + s->depthAxis->offset);
        A.flag = D.flag = 0;
        const bool valid = ay != kNoPoint && dy != kNoPoint;
        // A cell needs all four corners, so one missing value leaves out every cell that touches
        // it. The first column visited only supplies corners.
        if (j != s->lastColumn && valid && previousValid) {
            // Takes the colour at the middle of the cell's depth: with a previous depth of 4, a
            // current one of 2 and a span of 10, t is 0.3. It replaces a colour set along X for
            // the strip.
            if ((chart->kindFlags & kColourAlongDepth) && !bands && depthSpan != 0)
                setColourAt(chart, (previousDepth - (previousDepth - q) / 2) / depthSpan);
            // The wall along the row edge comes before the cell when the rows run downward and
            // after it when they run upward; the drawing order depends on this.
            if (s->sideWalls && edgeStrip && direction < 0)
                emitSurfaceCell(chart, s, polygonOf({atMost(D, b), D, C, atMost(C, b)}));
            // The two passes list the corners in opposite order, which reverses the winding of the
            // cell.
            const SurfacePolygon cell = firstPass ? polygonOf({D, C, B, A}) : polygonOf({A, B, C, D});
            if (shade) {
                // The division by 10000 brings the mean height to the unit of originY and length.
                // With originY 2, length 5 and a mean of 4.5, level rounds to 128 and the
                // primitive gets 127, so higher cells get lower numbers.
                const double mean = (static_cast<double>(A.y) + B.y + C.y + D.y) / 4 / 10000;
                const double level = std::round((mean - s->valueAxis->originY) * 255 / s->valueAxis->length);
                setPrimitiveLevel(chart, static_cast<int16_t>(255 - clampLevel(level)));
            } else {
                setPrimitiveLevel(chart, 255);
            }
            emitSurfaceCell(chart, s, cell);
            if (s->sideWalls && edgeStrip && direction > 0)
                emitSurfaceCell(chart, s, polygonOf({atMost(C, b), C, D, atMost(D, b)}));
        }
        // The wall at the first column needs only this column's two values, so it appears even if
        // the cell beside it was left out. Its corners are flagged 0 to 3 in polygon order.
        if (s->sideWalls && j == s->firstColumn && valid) {
            if (firstPass)
                emitSurfaceCell(chart, s,
                                polygonOf({atMost(D, b, 0), withFlag(D, 1), withFlag(A, 2), atMost(A, b, 3)}));
            else
                emitSurfaceCell(chart, s,
                                polygonOf({atMost(D, b, 0), atMost(A, b, 1), withFlag(A, 2), withFlag(D, 3)}));
        }
        // The corners move on even when they are invalid; previousValid keeps their kNoPoint
        // heights out of the next cell.
        B = A;
        C = D;
        previousValid = valid;
        previousDepth = q;
        if (j == s->firstColumn) break;
    }
}

// The band's style and its element.
void startBand(Chart* chart, SurfaceStrips* s, int32_t k) {
    setElementId(chart, static_cast<int16_t>(22 + k), 0);
    s->bandPolygons[k + 1] = 0;
    // Band k takes its style from slot k + 1, the same index that its entry in bandPolygons has.
    ChartCurve& slot = chart->slots[k + 1];
    setAttributes(chart, &slot.line2, &slot.fill2);
    setDrawFlags(chart, drawflag::clearOverride);
}

} // namespace

double getLevelValue(const ChartCurve* curve) { return curve->shapeValues[5]; }
void setLevelValue(ChartCurve* curve, double value) { curve->shapeValues[5] = value; }
// A count above 1 makes fillTriangleBands shade the band in steps towards the next slot's colour.
double getGradientSteps(const ChartCurve* curve) { return curve->shapeValues[12]; }
void setGradientSteps(ChartCurve* curve, double steps) { curve->shapeValues[12] = steps; }

// toRow is exclusive, but the row one step past each r is read too. The first pass returns the row
// at which it stopped, or kStripsRanToEnd when no strip was turned.
int32_t drawSurfaceStrips(Chart* chart, SurfaceStrips* s, int32_t fromRow, int32_t toRow, int32_t rowDirection,
                          bool secondPass) {
    const ChartAxis* x = s->xAxis;
    const double middle = x->originX + x->length / 2;
    const double t0 = stripTransformed(x, x->minimum);
    const double xSpan = stripTransformed(x, x->maximum) - t0;
    const int32_t farZ = -toDrawingCoord(chart, s->depthAxis->length);
    // Tests a depth line, from z 0 to the far end of the depth axis, at the given X counted from
    // the middle of the X axis.
    const auto turned = [&](double x2) {
        const int32_t d = toDrawingCoord(chart, (x2 - t0) * s->fx + x->originX - middle);
        return isDepthFlippedOnScreen(chart, &s->projection, d, 0, 0, d, 0, farZ) != 0;
    };
    for (int32_t r = fromRow; r != toRow; r += rowDirection) {
        const int32_t next = r + rowDirection;
        // A row whose X value the axis cannot show was left out.
        if (s->xColumn && (isMissingValue(s->cells[r][s->xColumn]) || isMissingValue(s->cells[next][s->xColumn])))
            continue;
        // Without an X column the row number itself is the X value. Both positions are relative to
        // the axis minimum, hence t0 is added back for turned.
        const double x1 = stripTransformed(x, s->xColumn ? s->cells[r][s->xColumn] : r) - t0;
        const double x2 = stripTransformed(x, s->xColumn ? s->cells[next][s->xColumn] : next) - t0;
        // The first pass tests before drawing and leaves the turned strip undrawn; the second
        // tests after drawing, so it still draws the strip that ends it.
        if (!secondPass && turned(x2 + t0)) return r;
        if ((chart->kindFlags & kColourAlongX) && !s->bands && xSpan != 0)
            setColourAt(chart, ((x2 - x1) / 2 + x1) / xSpan);
        // Only X is known here; drawSurfaceStrip fills in the height and depth for each column.
        ChartPoint A{toDrawingCoord(chart, x1 * s->fx + x->originX), 0, 0, 0};
        ChartPoint D{toDrawingCoord(chart, x2 * s->fx + x->originX), 0, 0, 0};
        drawSurfaceStrip(chart, s, r, rowDirection, !secondPass, A, D);
        setDrawFlags(chart, drawflag::clearOverride);
        if (secondPass && !turned(x2 + t0)) return kStripsRanToEnd;
    }
    return kStripsRanToEnd;
}

int32_t emitCellPolygon(Chart* chart, const SurfacePolygon& polygon) {
    // Cuts can leave a point or an edge; these draw nothing and give 0.
    if (polygon.count < 3) return 0;
    return emitPointPrimitive(chart, polygon.points, polygon.count, primkind::polygon, 0);
}

void emitSurfaceCell(Chart* chart, SurfaceStrips* s, const SurfacePolygon& cell) {
    const int32_t b = s->base;
    const ChartCurve& first = chart->slots[1];
    if (!s->bands) {
        // When the colour runs along X or depth, the attributes in force are kept and the override
        // from setColourAt gives the colour.
        if (!(chart->kindFlags & (kColourAlongX | kColourAlongDepth))) setAttributes(chart, &first.line2, &first.fill2);
        setDrawFlags(chart, drawflag::filled);
        setDrawFlags(chart, (first.options5 & kStripOutlinedCells) ? drawflag::outline : drawflag::clearOutline);
    }
    SurfacePolygon p = cell;
    // A cell wholly below the base gives -1 and draws nothing; one that crosses it keeps just its
    // upper part.
    const int16_t side = classifyPolygonAtLevel(&p, b);
    const bool cut = side == 0;
    if (cut) {
        SurfacePolygon below{};
        splitPolygonAtLevel(&below, &p, b);
    }
    // The fan below uses up p, while the outline and the contours still need the whole clipped
    // cell.
    const SurfacePolygon copy = p;
    int32_t lowest = 0, highest = 0;
    getPolygonYRange(&copy, &lowest, &highest);
    int32_t index = 0;
    if (!s->bands) {
        if (side >= 0) index = emitCellPolygon(chart, p);
    } else if (side >= 0) {
        int32_t finalSlot = 1;
        auto fillAndContour = [&](SurfacePolygon triangle) {
            // Filling cuts the triangle down band by band, so the contours work on an untouched
            // copy.
            const SurfacePolygon drawn = triangle;
            fillTriangleBands(chart, s, &triangle, &finalSlot);
            emitTriangleContours(chart, s, drawn);
        };
        // A clipped cell of n points gives n - 2 triangles, five points giving three.
        if (cut && p.count > 3) {
            while (p.count >= 3) {
                SurfacePolygon triangle{};
                takeFanTriangle(&triangle, &p);
                fillAndContour(triangle);
            }
        } else if (p.count == 4) {
            // An uncut cell is split along the diagonal between points 1 and 3. Its four corners
            // need not lie in one plane, whereas a triangle's do.
            fillAndContour(polygonOf({p.points[1], p.points[2], p.points[3]}));
            fillAndContour(polygonOf({p.points[3], p.points[0], p.points[1]}));
        } else {
            fillAndContour(p);
        }
        setDrawFlags(chart, drawflag::clearOverride);
        // The slot of the last band filled in the last triangle decides whether the cell gets an
        // outline.
        const ChartCurve& last = chart->slots[std::clamp(finalSlot, 1, kChartSlotCount - 1)];
        if ((last.options5 & kStripOutlinedCells) && highest >= b) {
            const uint16_t saved = chart->drawFlags;
            setDrawFlags(chart, drawflag::clearFilled | drawflag::outline);
            setDrawFlags(chart, drawflag::cullBackFaces);
            setAttributes(chart, &chart->templateCurve.line2, &chart->templateCurve.fill2);
            // Gives the outline the result of that band's fill, as the contour lines get theirs.
            setLineSegmentValue(chart, s->bandPolygons[std::clamp(finalSlot, 1, kChartSlotCount - 1)]);
            emitCellPolygon(chart, copy);
            chart->drawFlags = saved;
        }
        setLineSegmentValue(chart, 0);
    }
    if (!s->bands && (chart->templateCurve.options5 & kStripContourLines) && side >= 0) {
        const AxisTickSet& grid = s->valueAxis->tickSets[0];
        setAttributes(chart, &grid.line, &chart->plotFill);
        for (int16_t i = 0; i < grid.values.count && grid.values.values; ++i) {
            const int32_t y = b + toDrawingCoord(chart, grid.values.values[i]);
            // Ticks below the clipped cell are skipped and the first one above it ends the loop,
            // which relies on ascending tick values.
            if (y < b || y < lowest) continue;
            if (y > highest) break;
            setLineSegmentValue(chart, index);
            ChartPoint u{}, v{};
            bool hasU = false, hasV = false;
            findLevelCrossings(&copy, y, &u, &hasU, &v, &hasV);
            if (hasU && hasV) emitLine(chart, u.x, u.y, u.z, v.x, v.y, v.z);
        }
    }
    setLineSegmentValue(chart, 0);
}

void fillTriangleBands(Chart* chart, SurfaceStrips* s, SurfacePolygon* p, int32_t* finalSlot) {
    const int32_t b = s->base;
    int32_t lowest = 0, highest = 0;
    getPolygonYRange(p, &lowest, &highest);
    if (lowest < b && highest < b) return;
    setDrawFlags(chart, drawflag::clearOutline | drawflag::filled);
    const int32_t L = s->levelCount;
    int32_t previous = b;
    int32_t lastBand = -1;
    // Works upward, each split taking the part under a level out of p. With the base at 0, a
    // triangle from 100 to 400 and levels at 200 and 300, the bands drawn are 100 to 200, 200 to
    // 300 and, in the extra round k = L, the remainder up to 400.
    for (int32_t k = 0; k <= L; ++k) {
        int32_t y = 0;
        bool whole = true;
        if (k < L) {
            y = b + toDrawingCoord(chart, s->levels[k]);
            if (y < b || y < lowest || highest < b) {
                // A skipped level still becomes the lower edge of the next band, from which its
                // gradient is measured.
                previous = y;
                continue;
            }
            whole = y > highest && p->count >= 3;
        }
        startBand(chart, s, k);
        lastBand = k;
        const double steps = getGradientSteps(&chart->slots[k + 1]);
        int32_t stored = 0;
        // The top band has no upper level to measure steps against, so it is filled in one colour.
        if (steps > 1 && k < L) {
            stored = fillPolygonGradient(chart, k + 1, p, y, previous);
        } else if (whole) {
            stored = emitCellPolygon(chart, *p);
        } else {
            SurfacePolygon lower{};
            splitPolygonAtLevel(&lower, p, y);
            stored = emitCellPolygon(chart, lower);
        }
        s->bandPolygons[k + 1] = stored;
        if (k < L && y > highest) break;
        previous = y;
    }
    if (lastBand >= 0) *finalSlot = lastBand + 1;
    setDrawFlags(chart, drawflag::clearOverride);
}

int32_t fillPolygonGradient(Chart* chart, int32_t slot, SurfacePolygon* p, int32_t top, int32_t bottom) {
    const ChartCurve& own = chart->slots[slot];
    const ChartCurve& upper = chart->slots[std::min(slot + 1, kChartSlotCount - 1)];
    const double steps = getGradientSteps(&own);
    int16_t h0 = 0, s0 = 0, v0 = 0, h1 = 0, s1 = 0, v1 = 0;
    rgbToHsv(own.fill2.colour, &h0, &s0, &v0);
    rgbToHsv(upper.fill2.colour, &h1, &s1, &v1);
    const int16_t k0 = own.fill2.colour.black;
    const double dh = h1 - h0, ds = s1 - s0, dv = v1 - v0, dk = upper.fill2.colour.black - k0;
    // With bottom 100, top 400 and 3 steps, h is 100 and the cuts fall at 200, 300 and 400.
    const double h = (static_cast<double>(top) - bottom) / steps;
    int32_t stored = 0;
    int32_t i = 0;
    double cut = std::round(bottom + h);
    do {
        SurfacePolygon lower{};
        splitPolygonAtLevel(&lower, p, static_cast<int32_t>(cut));
        stored = emitCellPolygon(chart, lower);
        ++i;
        ColourRecord c{};
        // The colour is set after the piece is emitted, so it serves the next one: the first piece
        // has the slot's own colour, and with 3 steps the second is a third of the way to the next
        // slot's.
        hsvToRgb(static_cast<int16_t>(h0 + std::lround(dh / steps * i)),
                 static_cast<int16_t>(s0 + std::lround(ds / steps * i)),
                 static_cast<int16_t>(v0 + std::lround(dv / steps * i)), &c);
        c.black = static_cast<int16_t>(k0 + std::lround(dk / steps * i));
        setDrawFlags(chart, drawflag::overrideColour);
        setOverrideColour(chart, c);
        cut = std::round(bottom + (i + 1) * h);
    } while (h > 1 && cut <= top && p->count >= 3);
    return stored;
}

// Must follow fillTriangleBands for the same triangle, since each line takes the value that the
// fill left in bandPolygons.
void emitTriangleContours(Chart* chart, SurfaceStrips* s, const SurfacePolygon& p) {
    const int32_t b = s->base;
    int32_t lowest = 0, highest = 0;
    getPolygonYRange(&p, &lowest, &highest);
    if (lowest < b && highest < b) return;
    setDrawFlags(chart, drawflag::clearOverride);
    const AxisTickSet& grid = s->valueAxis->tickSets[0];
    for (int32_t k = 0; k < s->levelCount; ++k) {
        const int32_t y = b + toDrawingCoord(chart, s->levels[k]);
        if (y < b || y < lowest || highest <= b) continue;
        // Stopping here relies on ascending levels; with contour lines switched off it ends at the
        // first level that reaches the triangle.
        if (y > highest || !(chart->templateCurve.options5 & kStripContourLines)) break;
        setElementId(chart, static_cast<int16_t>(22 + k), 0);
        setAttributes(chart, &grid.line, &chart->slots[k + 1].fill2);
        setLineSegmentValue(chart, s->bandPolygons[k + 1]);
        ChartPoint u{}, v{};
        bool hasU = false, hasV = false;
        findLevelCrossings(&p, y, &u, &hasU, &v, &hasV);
        // A line lying at the base itself is not drawn.
        if (hasU && hasV && (u.y > b || v.y > b)) emitLine(chart, u.x, u.y, u.z, v.x, v.y, v.z);
    }
}
