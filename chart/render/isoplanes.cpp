// The iso planes and contour lines of a contour chart. Lines come from the
// tracer in trace units and are scaled to drawing units once; every level is
// then drawn in its curve slot's style, an intermediate level of subdivision
// in a colour stepped from its main level's slot toward the next slot.
#include "chart/render/isoplanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "chart/layout/curvecommands.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/layout/ticklabel.h"
#include "chart/layout/ticklist.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/contourwalk.h"
#include "chart/render/levellegend.h"
#include "chart/render/lowestclass.h"
#include "framework/base/alert.h"
#include "framework/base/colour.h"

namespace {

// ChartCurve::options
constexpr uint32_t kIsoPlanesFilled = 0x200;
constexpr uint32_t kSmooth = 0x10000;
// ChartCurve::options5
constexpr uint32_t kIsoPlanesSlotDrawn = 0x40;
constexpr uint32_t kHachures = 0x800000;
constexpr uint32_t kIsoPlanesSecondOutline = 0x200000;
// ChartCurve::options3 (and options4 for upright labels)
constexpr uint32_t kLineLabels = 0x1;
constexpr uint32_t kUpright = 0x20000;
// Chart::stateFlags
constexpr uint32_t kSubdivision = 0x40000;
// ChartAxis::flags
constexpr uint32_t kIsoPlanesUserTickList = 0x200;

constexpr int32_t kMaxBezierPoints = 2044;
constexpr int16_t kTopLevel = 255;

// The distances of the path walker in cm, when the slot gives none.
constexpr double kLabelSpacing = 2.0;
constexpr double kHachureSpacing = 0.3;
constexpr double kHachureLength = 0.1;

bool failed(const Chart* chart) { return (chart->stateFlags & chartstate::error) != 0; }

int32_t scaled(int32_t v, double factor) {
    const double r = std::trunc(v * factor);
    return static_cast<int32_t>(std::clamp(r, -2147483647.0, 2147483647.0));
}

void scaleLinesToDrawing(ContourLevelTable* table, const TraceContext* c) {
    for (int32_t k = 0; k < table->count; ++k) {
        ContourLevel& level = table->levels[k];
        for (int32_t n = 0; n < level.lineCount; ++n) {
            ContourLine& line = level.lines[n];
            for (int32_t p = 0; p < line.pointCount; ++p) {
                line.points[p].first = scaled(line.points[p].first, c->scaleFirst);
                line.points[p].second = scaled(line.points[p].second, c->scaleSecond);
            }
            if (line.pointCount == 0) continue;
            line.minFirst = scaled(line.minFirst, c->scaleFirst);
            line.maxFirst = scaled(line.maxFirst, c->scaleFirst);
            line.minSecond = scaled(line.minSecond, c->scaleSecond);
            line.maxSecond = scaled(line.maxSecond, c->scaleSecond);
            if (line.minFirst > line.maxFirst) std::swap(line.minFirst, line.maxFirst);
            if (line.minSecond > line.maxSecond) std::swap(line.minSecond, line.maxSecond);
            line.width = line.maxFirst - line.minFirst;
            line.height = line.maxSecond - line.minSecond;
        }
    }
}

bool hasLines(const ContourLevel& level) {
    for (int32_t n = 0; n < level.lineCount; ++n)
        if (level.lines[n].pointCount > 0) return true;
    return false;
}

bool isIntermediate(const ContourLevelTable* table, int32_t k) {
    return k >= 0 && k < table->count && table->levels[k].mainLevel == 0;
}

int16_t roundedComponent(double v) { return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)); }

// The distance of a line factor of the slot, or its default.
int32_t walkDistance(Chart* chart, double cm, double fallback) {
    return toDrawingCoord(chart, cm > 0 && std::isfinite(cm) ? cm : fallback);
}

// The level's height in the 3-D view, or the flat base.
int32_t levelBase(Chart* chart, const TraceContext* c, double value) {
    if (!c->view3D) return c->baseHeight;
    const auto t = [&](double v) { return c->valueTransform ? transformScale(c->valueTransform, v) : v; };
    const double cm = (t(value) - t(c->valueMinimum)) * c->valueFactor;
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{c->baseHeight} + toDrawingCoord(chart, cm), INT32_MIN, INT32_MAX));
}

// The text of a level's labels: a tick-list label or the number in the
// slot's format, with a space on either side. False when memory ran out.
bool levelLabelText(Chart* chart, const TraceContext* c, const TickList* ticks, int16_t* labelIndex,
                    const ChartCurve& slot, double value, std::string* text) {
    std::string label;
    const int16_t labelled = c->levelAxis ? takeTickListLabel(c->levelAxis, ticks, labelIndex, &label) : 0;
    if (labelled < 0) return false;
    if (!labelled) {
        int32_t w = 0, h = 0;
        const ChartAxis* axis = c->levelAxis ? c->levelAxis : &chart->axes[0];
        formatNumberLabel(chart, axis, value, 0, label, &w, &h, levelLabelFormat(slot.valueLabels, value), 0);
        if (failed(chart)) return false;
    }
    *text = " " + label + " ";
    return true;
}

void pushPoint(Chart* chart, const TraceContext* c, const LinePoint& p, int16_t flag) {
    if (c->view3D)
        pushPolylinePoint(chart, p.first + c->originX, c->baseHeight, c->originY - p.second, flag, 1);
    else
        pushPolylinePoint(chart, p.first + c->originX, p.second + c->originY, c->baseHeight, flag, 1);
}

// A run of points between two label gaps.
struct Run {
    int32_t first;
    int32_t count;
};

// The distance from P to its neighbour, a third of it, along the unit
// direction u; rounded halves away from zero.
LinePoint controlAt(const LinePoint& p, double ux, double uy, double distance) {
    return LinePoint{static_cast<int32_t>(std::lround(p.first + ux * distance / 3)),
                     static_cast<int32_t>(std::lround(p.second + uy * distance / 3)), 0};
}

double pointIsoPlanesDistance(const LinePoint& a, const LinePoint& b) {
    return std::hypot(static_cast<double>(a.first) - b.first, static_cast<double>(a.second) - b.second);
}

// The controls before and after P with neighbours A (before) and B (after).
void bezierControls(const LinePoint& a, const LinePoint& p, const LinePoint& b, LinePoint* before, LinePoint* after) {
    const double dx = static_cast<double>(a.first) - b.first;
    const double dy = static_cast<double>(a.second) - b.second;
    const double length = std::hypot(dx, dy);
    if (length == 0) {
        *before = *after = LinePoint{p.first, p.second, 0};
        return;
    }
    *before = controlAt(p, dx / length, dy / length, pointIsoPlanesDistance(p, a));
    *after = controlAt(p, -dx / length, -dy / length, pointIsoPlanesDistance(p, b));
}

LinePoint thirdOfTheWay(const LinePoint& from, const LinePoint& to) {
    return LinePoint{
        static_cast<int32_t>(std::lround(from.first + (static_cast<double>(to.first) - from.first) / 3)),
        static_cast<int32_t>(std::lround(from.second + (static_cast<double>(to.second) - from.second) / 3)), 0};
}

} // namespace

int32_t buildBezierRun(const LinePoint* run, int32_t n, LinePoint* out) {
    if (n <= 0) return 0;
    if (n == 1) {
        out[0] = LinePoint{run[0].first, run[0].second, 1};
        return 1;
    }
    const bool closed = n > 2 && run[0].first == run[n - 1].first && run[0].second == run[n - 1].second;
    int32_t m = 0;
    LinePoint firstControl{};
    LinePoint lastControl{};
    if (closed) {
        LinePoint before{};
        bezierControls(run[n - 2], run[0], run[1], &before, &firstControl);
        LinePoint after{};
        bezierControls(run[n - 2], run[n - 1], run[1], &lastControl, &after);
    } else if (n == 2) {
        firstControl = thirdOfTheWay(run[0], run[1]);
        lastControl = thirdOfTheWay(run[1], run[0]);
    } else {
        LinePoint before{}, after{};
        bezierControls(run[0], run[1], run[2], &before, &after);
        firstControl = thirdOfTheWay(run[0], before);
        bezierControls(run[n - 3], run[n - 2], run[n - 1], &before, &after);
        lastControl = thirdOfTheWay(run[n - 1], after);
    }
    out[m++] = LinePoint{run[0].first, run[0].second, 1};
    out[m++] = firstControl;
    for (int32_t i = 1; i + 1 < n; ++i) {
        LinePoint before{}, after{};
        bezierControls(run[i - 1], run[i], run[i + 1], &before, &after);
        out[m++] = before;
        out[m++] = LinePoint{run[i].first, run[i].second, 1};
        out[m++] = after;
    }
    out[m++] = lastControl;
    out[m++] = LinePoint{run[n - 1].first, run[n - 1].second, 0};
    return m;
}

void emitLevelLine(Chart* chart, ContourLine* line, const TraceContext* c, bool newFigure) {
    line->drawn = 1;
    const ContourLine* source = line;
    if (c->labels && line->gapped && line->gapped->pointCount > 0) source = line->gapped;
    const int32_t n = source->pointCount;
    if (n <= 2 || failed(chart)) return;
    // The runs between label gaps: a point after the first with a flag
    // above 2 resumes the line after a gap.
    std::vector<LinePoint> points;
    std::vector<Run> runs;
    try {
        Run run{0, 0};
        for (int32_t k = 0; k < n; ++k) {
            if (k > run.first && source->points[k].flag > 2) {
                runs.push_back(run);
                run = Run{k, 0};
            }
            ++run.count;
        }
        runs.push_back(run);
        const bool smooth = c->smooth && 3 * static_cast<int64_t>(n) - 2 <= kMaxBezierPoints;
        // Each run in point order (reversed in the 3-D view, where the second
        // component turns into depth), its first point starting a sub-path.
        if (c->view3D) std::reverse(runs.begin(), runs.end());
        std::vector<LinePoint> piece;
        std::vector<LinePoint> bezier;
        for (size_t r = 0; r < runs.size(); ++r) {
            piece.assign(source->points + runs[r].first, source->points + runs[r].first + runs[r].count);
            if (c->view3D) std::reverse(piece.begin(), piece.end());
            if (smooth) {
                bezier.resize(3 * piece.size());
                bezier.resize(static_cast<size_t>(
                    buildBezierRun(piece.data(), static_cast<int32_t>(piece.size()), bezier.data())));
                piece.swap(bezier);
            } else {
                for (LinePoint& p : piece) p.flag = 0;
            }
            if (r > 0 || newFigure) piece.front().flag = piece.front().flag == 1 ? 3 : 2;
            points.insert(points.end(), piece.begin(), piece.end());
        }
    } catch (const std::bad_alloc&) {
        chart->stateFlags |= chartstate::error;
        return;
    }
    for (const LinePoint& p : points) {
        pushPoint(chart, c, p, p.flag);
        if (failed(chart)) return;
    }
}

int32_t insideDistance(const LinePoint* points, int32_t n, int32_t x, int32_t y) {
    if (n < 1) return -1;
    int32_t crossings = 0;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (int32_t k = 0; k < n; ++k) {
        const LinePoint& a = points[k];
        const LinePoint& b = points[k + 1 < n ? k + 1 : 0];
        const int64_t ax = a.first, ay = a.second, bx = b.first, by = b.second;
        // A point on the edge lies on the boundary: inside at distance 0.
        if (y >= std::min(ay, by) && y <= std::max(ay, by) && x >= std::min(ax, bx) && x <= std::max(ax, bx) &&
            (bx - ax) * (y - ay) == (by - ay) * (x - ax))
            return 0;
        // A vertex on the ray counts once for each edge that leaves it
        // upward, so that touching a corner from outside adds no crossing.
        if (ay == y && ax > x) best = std::min(best, ax - x);
        if ((ay > y) == (by > y)) continue;
        const double cross = static_cast<double>(ax) +
                             static_cast<double>(y - ay) * static_cast<double>(bx - ax) / static_cast<double>(by - ay);
        if (cross <= x) continue;
        ++crossings;
        best = std::min<int64_t>(best, std::max<int64_t>(std::llround(cross - x), 0));
    }
    if (crossings % 2 == 0) return -1;
    return static_cast<int32_t>(std::min<int64_t>(best, INT32_MAX));
}

namespace {

bool boxContains(const ContourLine& outer, const ContourLine& inner) {
    return outer.minFirst <= inner.minFirst && outer.maxFirst >= inner.maxFirst && outer.minSecond <= inner.minSecond &&
           outer.maxSecond >= inner.maxSecond;
}

// The undrawn outer line that encloses the hole most closely, or -1. Boxes
// are compared before any point test.
int32_t findParent(const ContourLevel& level, const ContourLine& hole) {
    int32_t parent = -1;
    int32_t best = INT32_MAX;
    for (int32_t n = 0; n < level.lineCount; ++n) {
        const ContourLine& outer = level.lines[n];
        if (outer.drawn || outer.side != 1 || outer.pointCount <= 0) continue;
        if (outer.width < hole.width || outer.height < hole.height || !boxContains(outer, hole)) continue;
        const int32_t d = insideDistance(outer.points, outer.pointCount, hole.points[0].first, hole.points[0].second);
        if (d >= 0 && d < best) {
            best = d;
            parent = n;
        }
    }
    return parent;
}

} // namespace

void emitPlanesWithHoles(Chart* chart, ContourLevel* level, const TraceContext* c) {
    // Every hole's parent is found once, so that a level of many holes is
    // not searched again for each polygon.
    std::vector<int32_t> parents;
    try {
        parents.assign(static_cast<size_t>(level->lineCount), -1);
    } catch (const std::bad_alloc&) {
        chart->stateFlags |= chartstate::error;
        return;
    }
    for (int32_t n = 0; n < level->lineCount; ++n) {
        const ContourLine& line = level->lines[n];
        if (!line.drawn && line.side == 0 && line.pointCount > 0)
            parents[static_cast<size_t>(n)] = findParent(*level, line);
    }
    for (int32_t h = 0; h < level->lineCount && !failed(chart); ++h) {
        ContourLine& hole = level->lines[h];
        if (hole.drawn || hole.side != 0 || hole.pointCount <= 0) continue;
        const int32_t parent = parents[static_cast<size_t>(h)];
        emitLevelLine(chart, &hole, c, true);
        if (parent >= 0) {
            for (int32_t o = h + 1; o < level->lineCount; ++o) {
                ContourLine& other = level->lines[o];
                if (!other.drawn && other.side == 0 && parents[static_cast<size_t>(o)] == parent)
                    emitLevelLine(chart, &other, c, true);
            }
            emitLevelLine(chart, &level->lines[parent], c, true);
        }
        pushPolylinePoint(chart, 0, 0, 0, 0, 2);
    }
}

void drawLineLabels(Chart* chart, const ContourLine* line, const TraceContext* c, int16_t slot,
                    const std::string& text) {
    if (!line->gapped) return;
    ChartCurve& curve = chart->slots[slot];
    const ChartTextStyle& style = curve.valueLabels.style;
    const bool upright = (curve.options3 & kUpright) && (curve.options4 & kUpright);
    for (int32_t k = 0; k < line->labelCount && !failed(chart); ++k) {
        const LabelPlace& p = line->labels[k];
        const double radians =
            angleOfVector(static_cast<double>(p.endY) - p.startY, static_cast<double>(p.endX) - p.startX);
        auto angle = static_cast<int16_t>(std::lround(radians * 1800.0 / 3.14159265358979323846) % 3600);
        const int32_t h = c->labelHeight;
        // The box of the text rises to the left of its direction from its
        // anchor: the chord's start, half the height below the chord, so that
        // the text covers the gap; a text turned half round starts at the
        // chord's end, half the height above it. A line keeps its lower
        // values on the left of its direction when it bounds a region at or
        // above its level, on the right when it bounds a pit: the text of a
        // pit's line is turned half round, so that the top of every label
        // faces the lower values. A text that would then stand on its head
        // (its direction outside -90..+90 degrees) is turned half round, so
        // that every label reads from left to right; a slot asking for
        // upright labels turns those between 135 and 315 degrees instead.
        const double nx = -std::sin(radians), ny = std::cos(radians);
        bool fromEnd = line->side == 0;
        if (fromEnd) angle = static_cast<int16_t>((angle + 1800) % 3600);
        if (angle < 0) angle = static_cast<int16_t>(angle + 3600);
        const bool turn = upright ? angle >= 1350 && angle <= 3150 : angle > 900 && angle < 2700;
        if (turn) {
            angle = static_cast<int16_t>(angle - 1800);
            fromEnd = !fromEnd;
        }
        int32_t ax = p.startX - static_cast<int32_t>(std::lround(nx * h / 2));
        int32_t ay = p.startY - static_cast<int32_t>(std::lround(ny * h / 2));
        if (fromEnd) {
            ax = p.endX - static_cast<int32_t>(std::lround(nx * h / 2)) + static_cast<int32_t>(std::lround(nx * h));
            ay = p.endY - static_cast<int32_t>(std::lround(ny * h / 2)) + static_cast<int32_t>(std::lround(ny * h));
        }
        // The label's box takes the label style's frame and no fill, not
        // the level's line and fill.
        setAttributeRecord(chart, &style.frame);
        int ok = 0;
        if (c->view3D)
            ok = emitText(chart, c->originX + ax, c->baseHeight, c->originY - ay, c->labelWidth,
                          static_cast<int32_t>(c->labelHeight / 1.4), text.c_str(), &style.charStyle,
                          static_cast<uint16_t>(style.flags), angle, nullptr);
        else
            ok = emitText(chart, ax + c->originX, ay + c->originY, c->baseHeight, c->labelWidth, c->labelHeight,
                          text.c_str(), &style.charStyle, static_cast<uint16_t>(style.flags), angle, nullptr);
        if (!ok) chart->stateFlags |= chartstate::error;
        setAttributes(chart, &curve.line2, &curve.fill2);
    }
}

LevelColourStep slotColourStep(const Chart* chart, int16_t slot, bool filled) {
    LevelColourStep s{};
    if (slot < 1 || slot + 1 >= kChartSlotCount) return s;
    const ChartCurve& own = chart->slots[slot];
    const ChartCurve& next = chart->slots[slot + 1];
    const ColourRecord& a = filled ? own.fill2.colour : own.line2.colour;
    const ColourRecord& b = filled ? next.fill2.colour : next.line2.colour;
    int16_t h1 = 0, s1 = 0, v1 = 0;
    rgbToHsv(a, &s.hue, &s.saturation, &s.value);
    rgbToHsv(b, &h1, &s1, &v1);
    s.black = a.black;
    s.dHue = h1 - s.hue;
    s.dSaturation = s1 - s.saturation;
    s.dValue = v1 - s.value;
    s.dBlack = b.black - a.black;
    s.set = true;
    return s;
}

namespace {

// The k-th of count steps from the base colour.
ColourRecord steppedColour(const LevelColourStep& s, int32_t k, int32_t count) {
    ColourRecord out{};
    const double f = static_cast<double>(k) / count;
    hsvToRgb(roundedComponent(s.hue + s.dHue * f), roundedComponent(s.saturation + s.dSaturation * f),
             roundedComponent(s.value + s.dValue * f), &out);
    out.black = roundedComponent(s.black + s.dBlack * f);
    return out;
}

void emitHachures(Chart* chart, const ContourLine* line, const TraceContext* c) {
    const ContourLine* record = line->gapped ? line->gapped : line;
    const int32_t n = record->hachureCount / 2;
    if (record->hachureCount < 2) return;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = c->view3D ? n - 1 - i : i;
        const LinePoint& a = record->hachures[2 * k];
        const LinePoint& b = record->hachures[2 * k + 1];
        if (c->view3D)
            emitLine(chart, a.first + c->originX, c->baseHeight, c->originY - a.second, b.first + c->originX,
                     c->baseHeight, c->originY - b.second);
        else
            emitLine(chart, a.first + c->originX, a.second + c->originY, c->baseHeight, b.first + c->originX,
                     b.second + c->originY, c->baseHeight);
    }
}

// One level in its slot's style: the planes or lines, then the labelled
// lines, the labels and the hachures.
int16_t drawOneLevel(Chart* chart, int16_t slot, ContourLevelTable* table, const TickList* ticks, int32_t index,
                     int16_t* labelIndex, const TraceContext* context, int32_t redrawIndex, const LevelColourStep& step,
                     int32_t stepNumber, int32_t stepCount) {
    ContourLevel& level = table->levels[index];
    ChartCurve& curve = chart->slots[slot];
    TraceContext c = *context;
    for (int32_t n = 0; n < level.lineCount; ++n)
        if (level.lines[n].pointCount == 0) level.lines[n].drawn = 1;
    c.labels = (curve.options3 & kLineLabels) && !c.view3D && level.mainLevel && redrawIndex < 0 ? 1 : 0;
    c.labelsOn = c.labels;
    c.baseHeight = levelBase(chart, context, level.value);
    std::string text;
    if (c.labels) {
        if (!levelLabelText(chart, &c, ticks, labelIndex, curve, level.value, &text)) return 0;
        // A label that cannot be measured cannot be placed: the level is
        // drawn without labels.
        int32_t w = 0, h = 0;
        if (measureTextExtent(chart, text.c_str(), &curve.valueLabels.style, &w, &h, 1) && w > 0 && h > 0) {
            c.labelWidth = w;
            c.labelHeight = h;
        } else {
            c.labels = c.labelsOn = 0;
        }
    }
    setAttributes(chart, &curve.line2, &curve.fill2);
    setPrimitiveLevel(chart, kTopLevel);
    if (stepNumber == 0 || !step.set) {
        setDrawFlags(chart, 0x2000);
    } else {
        setDrawFlags(chart, 0x280);
        setOverrideColour(chart, steppedColour(step, stepNumber, stepCount));
    }
    const bool walk = c.labels || c.lineWalk;
    if (walk) {
        setDrawFlags(chart, 0xA00);
        for (int32_t n = 0; n < level.lineCount; ++n) {
            ContourLine& line = level.lines[n];
            if (line.pointCount <= 3) continue;
            if (c.labels && !walkLinePath(chart, &c, table, index, n, &line, walkmode::labels)) return 0;
            if (!c.smooth && line.side == 0 && c.lineWalk) {
                TraceContext held = c;
                held.labels = 0;
                ContourLine* record = line.gapped ? line.gapped : &line;
                if (!walkLinePath(chart, &held, table, index, n, record, walkmode::hachures)) return 0;
            }
        }
    }
    if (!c.filled && !c.labels) {
        setDrawFlags(chart, 0x800);
        setDrawFlags(chart, c.secondOutline ? 1 : 0x200);
        for (int32_t n = 0; n < level.lineCount && !failed(chart); ++n) {
            ContourLine& line = level.lines[n];
            if (line.drawn || line.pointCount < 3) continue;
            emitLevelLine(chart, &line, &c, false);
            pushPolylinePoint(chart, 0, 0, 0, 0, 2);
        }
    } else if (c.filled) {
        // The planes are filled from the whole lines; the gaps of the labels
        // belong to the outlines drawn after them.
        TraceContext plane = c;
        plane.labels = 0;
        if (chart->stateFlags & kSubdivision)
            setDrawFlags(chart, 0x200);
        else
            setDrawFlags(chart, c.secondOutline && !c.labels ? 1 : 0x200);
        setDrawFlags(chart, 8);
        emitPlanesWithHoles(chart, &level, &plane);
        for (int32_t n = 0; n < level.lineCount && !failed(chart); ++n) {
            ContourLine& line = level.lines[n];
            if (line.drawn || line.pointCount < 3) continue;
            emitLevelLine(chart, &line, &plane, true);
            pushPolylinePoint(chart, 0, 0, 0, 0, 2);
        }
    }
    if (failed(chart)) return 0;
    if (walk) {
        setPrimitiveLevel(chart, kTopLevel);
        setDrawFlags(chart, 0x801);
        setDrawFlags(chart, c.secondOutline ? 1 : 0x200);
        for (int32_t n = 0; n < level.lineCount && !failed(chart); ++n) {
            ContourLine& line = level.lines[n];
            if (line.pointCount < 3) continue;
            if (c.labels) {
                if ((c.filled && c.secondOutline) || !c.filled) {
                    emitLevelLine(chart, &line, &c, false);
                    pushPolylinePoint(chart, 0, 0, 0, 0, 2);
                }
                drawLineLabels(chart, &line, &c, slot, text);
            }
            if (c.lineWalk && line.side == 0) emitHachures(chart, &line, &c);
        }
    }
    return failed(chart) ? 0 : 1;
}

} // namespace

int16_t drawLevelPlanes(Chart* chart, int16_t slot, ContourLevelTable* table, const TickList* ticks,
                        int32_t* levelIndex, int16_t* labelIndex, TraceContext* context, int32_t redrawIndex,
                        const LevelColourStep& step, int16_t pass) {
    int32_t count = 1;
    if (pass == 0 && (chart->stateFlags & kSubdivision))
        while (isIntermediate(table, *levelIndex + count)) ++count;
    for (int32_t k = 0; k < count; ++k) {
        if (k > 0) ++*levelIndex;
        if (!drawOneLevel(chart, slot, table, ticks, *levelIndex, labelIndex, context, redrawIndex, step, k, count))
            return 0;
    }
    return 1;
}

int16_t isoPlanesToHeap(Chart* chart, ContourLevelTable* table, TraceContext* context) {
    scaleLinesToDrawing(table, context);
    chart->templateCurve.options5 |= kIsoPlanesSlotDrawn;
    TickListHolder ticks;
    if (context->levelAxis && (context->levelAxis->flags & kIsoPlanesUserTickList)) {
        ticks.list = parseTickList(context->levelAxis->tickListText);
        if (!ticks.list) {
            chart->stateFlags |= chartstate::error;
            return 0;
        }
    }
    if (!context->view3D) setDrawFlags(chart, 1024);
    int16_t labelIndex = -1;
    for (int32_t k = 0; k < table->count; ++k) {
        ContourLevel& level = table->levels[k];
        if (context->view3D && !isInRange(level.value, context->valueMinimum, context->valueMaximum)) continue;
        if (!hasLines(level)) continue;
        const int16_t slot = level.slot;
        const bool lowestClass = slot == kLowestClassSlot;
        if (!lowestClass && (slot < 1 || slot >= kChartSlotCount)) {
            debugMessage("Error in isoPlanesToHeap: graphStyleIndex == -1 at planeNr %d ", static_cast<int>(k));
            continue;
        }
        ChartCurve& curve = chart->slots[slot];
        // The class below the lowest level is the plane of the frame alone,
        // outlined as the levels' planes are.
        const ChartCurve& settings = lowestClass ? chart->slots[1] : curve;
        context->filled = (settings.options & kIsoPlanesFilled) || lowestClass ? 1 : 0;
        context->lineWalk = (settings.options5 & kHachures) && !context->filled ? 1 : 0;
        context->smooth = (settings.options & kSmooth) && !lowestClass ? 1 : 0;
        context->secondOutline = (settings.options5 & kIsoPlanesSecondOutline) ? 1 : 0;
        context->labelSpacing = walkDistance(chart, curve.shapeValues[contourfield::labelSpacing], kLabelSpacing);
        context->hachureSpacing = walkDistance(chart, curve.shapeValues[contourfield::hachureSpacing], kHachureSpacing);
        context->hachureLength = walkDistance(chart, curve.shapeValues[contourfield::hachureLength], kHachureLength);
        curve.legendSymbolWord = 0x400000u | (context->filled ? 0x10u : 0x1u) | 0x800u | 0x4000000u;
        if (!lowestClass) curve.options5 |= kIsoPlanesSlotDrawn;
        if (lowestClass) {
            // Picked, the plane stands for the first level, whose style its
            // colour follows.
            setElementId(chart, 22, 0);
        } else if (level.mainLevel) {
            registerElement(chart, static_cast<int16_t>(slot + 21), 0, 3,
                            static_cast<int32_t>(convertCurveFlags(curve.legendSymbolWord, getMarkerBars(&curve))),
                            20000);
            setElementId(chart, static_cast<int16_t>(slot + 21), 0);
        }
        int32_t redraw = -1;
        LevelColourStep step{};
        if ((chart->stateFlags & kSubdivision) && isIntermediate(table, k + 1)) {
            redraw = context->view3D ? -1 : k;
            if (slot < 31) step = slotColourStep(chart, slot, context->filled != 0);
        }
        const int32_t main = k;
        if (!drawLevelPlanes(chart, slot, table, ticks.list, &k, &labelIndex, context, redraw, step, 0)) {
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        if (redraw >= 0) {
            ContourLevel& again = table->levels[main];
            for (int32_t n = 0; n < again.lineCount; ++n) again.lines[n].drawn = 0;
            context->filled = 0;
            int32_t index = main;
            if (!drawLevelPlanes(chart, slot, table, ticks.list, &index, &labelIndex, context, -1, step, 1)) {
                chart->stateFlags |= chartstate::error;
                return 0;
            }
        }
        if (failed(chart)) return 0;
    }
    if (!context->view3D) setDrawFlags(chart, 8192);
    return 1;
}
