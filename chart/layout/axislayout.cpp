// The layout driver of value axes.
#include "chart/layout/axislayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "chart/layout/autoscale.h"
#include "chart/layout/axischain.h"
#include "chart/layout/axismarker.h"
#include "chart/layout/axisrecordguard.h"
#include "chart/layout/axisticks.h"
#include "chart/layout/axistitle.h"
#include "chart/layout/chartextents.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/curvedata.h"
#include "chart/layout/depthwalls.h"
#include "chart/model/drawingcoord.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/labelalign.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/primitives3d.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/textprimitive.h"
#include "chart/layout/ticklabel.h"
#include "chart/layout/valuelist.h"
#include "chart/model/chart.h"
#include "framework/base/missingvalue.h"
#include "graph/model/recordlist.h"

namespace {

// ChartAxis::flags
constexpr uint32_t kDrawnAsCategory = 0x01;
constexpr uint32_t kAxisLayoutFarSide = 0x02;
constexpr uint32_t kAxisLayoutMirrored = 0x04;
constexpr uint32_t kAutomaticStep = 0x08;
constexpr uint32_t kDepthWall = 0x10;
constexpr uint32_t kTicksPositive = 0x80;
constexpr uint32_t kZigzagBreak = 0x100;
constexpr uint32_t kTickList = 0x200;
constexpr uint32_t kNoOriginTick = 0x800;
constexpr uint32_t kNoEndTick = 0x1000;
constexpr uint32_t kAxisLayoutMirrorLabels = 0x10000;
constexpr uint32_t kAxisLayoutMirrorMajorTicks = 0x20000;
constexpr uint32_t kAxisLayoutMirrorMinorTicks = 0x40000;
constexpr uint32_t kAxisLayoutLabelsPositive = 0x00800000;
constexpr uint32_t kAxisLayoutNoMajorTicks = 0x01000000;
constexpr uint32_t kAxisLayoutNoMinorTicks = 0x02000000;
constexpr uint32_t kNoWall = 0x04000000;
constexpr uint32_t kStrokeBreak = 0x20000000;
// ChartAxis::flags2
constexpr uint32_t kFlaggedEntries = 0x01;
constexpr uint32_t kTitleSpansChain = 0x02;
// AxisTickSet::flags (grid records)
constexpr uint16_t kAxisLayoutGridOn = 0x01;
constexpr uint16_t kNoGridAtOrigin = 0x02;
constexpr uint16_t kNoGridAtEnd = 0x04;
// NumberLabelFormat::style.flags (textOptions)
constexpr int16_t kAxisLayoutLabelsOn = 0x02;
constexpr int16_t kAlignLow = 0x08;
constexpr int16_t kAlignHigh = 0x10;
// Chart::stateFlags
constexpr uint32_t kFrameWanted = 0x02;
constexpr uint32_t kChainsInUse = 0x20000000;
constexpr uint32_t kChainsBroken = 0x40000000;
// Chart::kindFlags, byte 0 bits 0x01 and 0x80, byte 1 bit 0x08,
// byte 2 bit 0x02.
constexpr uint32_t kAxisLayoutWithDepth = 0x01;
constexpr uint32_t kNoTitles = 0x80;
constexpr uint32_t kNoTitles2 = 0x0800;
constexpr uint32_t kColourScaleAxis = 0x20000;
// ChartAxis::valueMode
constexpr int16_t kCartesian = 0x01;

constexpr int16_t kFlatPass = -1000;
// Minor ticks one layout gives at most, whatever the minor count.
constexpr int32_t kMaxMinorTicks = kMaxMajorTicks * 10;

bool isVerticalAxis(int16_t n) { return n >= axisLeftY && n <= axisLastFurtherY; }
bool isDepthAxis(int16_t n) { return n == axisZ || n == axisZ2; }

double* farCornerOf(Chart* chart, const ChartAxis* axis, int16_t axisNumber) {
    ChartLayoutWork* work = getLayoutWork(chart);
    if (!work) return nullptr;
    int16_t n = axisNumber;
    if (axis >= chart->axes && axis < chart->axes + kChartAxisCount) n = static_cast<int16_t>(axis - chart->axes + 1);
    return n >= 1 && n <= kChartAxisCount ? work->farCorner[n - 1] : nullptr;
}

// Every way out leaves the owner index at 0.
struct OwnerIndexReset {
    Chart* chart;
    ~OwnerIndexReset() { setLineSegmentValue(chart, 0); }
};

// One of the two kinds of ticks: the grid record, label record and their
// distances, tick style and lengths.
struct TickKind {
    AxisTickSet* grid;
    const NumberLabelFormat* labels;
    int16_t labelInterval;
    const LineStyleEntry* tickStyle;
    int32_t signedLength; // from the tick base, across (or along z)
    int32_t base;         // the across position of the tick base
    int32_t labelDistance;
    int16_t gridGroup;
    int16_t tickGroup;
    uint32_t noTicksFlag;
    bool emittedMark = false;
    bool emittedLabel = false;
    bool drewGrid = false;
    std::vector<double> positions;
};

// The geometry shared by every step of one layout.
struct AxisFrame {
    Chart* chart;
    ChartAxis* axis;
    int16_t n;
    int16_t orientation;
    int16_t depthPass;
    bool vertical;
    bool tickList;
    int32_t alongStart, alongEnd, across, farAcross, zOrigin, zFar;
    double start, length, factor; // cm
    double looseLow, looseHigh, strictLow, strictHigh;
    int32_t owner;
    int32_t negativeSide;
    int32_t majorLabelDistance = 0;
    const FillStyleEntry* partFill;
    int32_t largestExtent = 0;
    int32_t lastLabelEnd = -6000000;
    int32_t minorTicks = 0;
    // How far a label may reach past the ends of the axis; 0: no limit.
    int32_t labelOverhang = 0;
    std::string text;

    // A line from (along, across, z) to (along2, across2, z2).
    void line(int32_t a1, int32_t c1, int32_t z1, int32_t a2, int32_t c2, int32_t z2) const {
        if (vertical)
            emitLine(chart, c1, a1, z1, c2, a2, z2);
        else
            emitLine(chart, a1, c1, z1, a2, c2, z2);
    }
};

double transformOfAxisLayout(const ChartAxis* axis, double x) {
    return transformScale(static_cast<uint8_t>(axis->scaleTransform & 0xFF), x);
}

// The signed tick length, the base of its mark and the label distance of
// one kind of tick (step 11 of the layout).
void placeTicks(const AxisFrame& f, TickKind& t, int32_t storedLength, int32_t distance) {
    const uint32_t flags = f.axis->flags;
    const bool ticksPositive = (flags & kTicksPositive) != 0;
    const bool crossing = f.depthPass == 0 && storedLength < 0;
    const int32_t length = std::abs(storedLength);
    t.signedLength = ticksPositive ? storedLength : -storedLength;
    t.base = f.across;
    if (crossing) t.base += (ticksPositive ? 1 : -1) * (length / 2);
    const int32_t reach = crossing ? length / 2 : length;
    if (flags & kAxisLayoutLabelsPositive) {
        t.labelDistance = distance;
        if (ticksPositive)
            t.labelDistance += reach;
        else if (crossing)
            t.labelDistance -= length / 2;
    } else {
        t.labelDistance = -distance;
        if (!ticksPositive)
            t.labelDistance -= reach;
        else if (crossing)
            t.labelDistance += length / 2;
    }
}

bool inWindow(double p, double low, double high) { return p >= low && p <= high; }

// The grid line (or circle of a radial axis) at drawing position P.
void drawGridLine(AxisFrame& f, TickKind& t, int32_t P, double p) {
    const uint16_t flags = t.grid->flags;
    if (!(flags & kAxisLayoutGridOn)) return;
    if ((flags & kNoGridAtOrigin) && std::fabs(p - f.start) < f.length / 1000) return;
    if ((flags & kNoGridAtEnd) && std::fabs(p - (f.start + f.length)) < f.length / 1000) return;
    setElementId(f.chart, f.n, t.gridGroup);
    setAttributes(f.chart, &t.grid->line, f.vertical ? f.partFill : nullptr);
    if (f.axis->valueMode & kCartesian) {
        setLineSegmentValue(f.chart, 0);
        const int32_t overhang = (f.axis->flags & kAxisLayoutFarSide) ? t.grid->value : -t.grid->value;
        f.line(P, f.across + overhang, f.zOrigin, P, f.farAcross, f.zFar);
        setLineSegmentValue(f.chart, f.owner);
    } else {
        emitCircleArc(f.chart, toDrawingCoord(f.chart, f.axis->originX), toDrawingCoord(f.chart, f.axis->originY),
                      f.zOrigin, P - f.alongStart, 0, 3600);
    }
    t.drewGrid = true;
}

// The tick mark at drawing position P.
void drawTickMark(AxisFrame& f, TickKind& t, int32_t P) {
    setElementId(f.chart, f.n, t.tickGroup);
    setAttributes(f.chart, t.tickStyle, f.partFill);
    const int32_t before = countRecords(f.chart->primitives, 0);
    if (f.orientation == 90)
        f.line(P, f.across, f.zOrigin, P, f.across, f.zOrigin - t.signedLength);
    else if (f.orientation == -90)
        f.line(P, f.across, f.zOrigin, P, f.across, f.zOrigin + t.signedLength);
    else
        f.line(P, t.base, f.zOrigin, P, t.base + t.signedLength, f.zOrigin);
    if (countRecords(f.chart->primitives, 0) != before) t.emittedMark = true;
}

// Places and emits a label of width w and height h at drawing position P;
// false when the collision test dropped it.
bool placeLabel(AxisFrame& f, TickKind& t, int32_t P, int32_t w, int32_t h, bool collisionTest) {
    const NumberLabelFormat& labels = *t.labels;
    int32_t x = 0, y = 0, alongStart = 0;
    const int32_t acrossAt =
        f.orientation == 90 ? f.across + (t.labels == &f.axis->labels ? f.axis->labelDistance : f.axis->labelDistance2)
                            : f.across + t.labelDistance;
    if (f.vertical) {
        x = acrossAt - f.negativeSide * w;
        y = (labels.style.flags & kAlignLow) ? P - h : (labels.style.flags & kAlignHigh) ? P : P - h / 2;
        alongStart = y;
    } else {
        x = labelStartAlongAxis(labels, &alongStart, P, w, h);
        y = acrossAt - f.negativeSide * h;
    }
    if (collisionTest && !f.tickList && alongStart <= f.lastLabelEnd) return false;
    if (f.labelOverhang > 0) {
        const bool turned = labels.style.angle != 0;
        int32_t low = 0, high = 0;
        if (f.vertical) {
            low = y;
            high = y + (turned ? w : h);
        } else if (turned) {
            low = P - h / 2;
            high = P + h / 2;
        } else {
            low = x;
            high = x + w;
        }
        const int32_t first = std::min(f.alongStart, f.alongEnd), last = std::max(f.alongStart, f.alongEnd);
        if (low < first - f.labelOverhang || high > last + f.labelOverhang) return false;
    }
    int32_t z = f.zOrigin;
    const int32_t majorLength = std::abs(f.axis->tickLength);
    if (f.orientation == 90) z = f.zOrigin - majorLength;
    if (f.orientation == -90) z = f.zOrigin + majorLength;
    setElementId(f.chart, f.n, t.tickGroup);
    emitStyledText(f.chart, x, y, z, w, h, f.text.c_str(), &labels.style, static_cast<uint16_t>(labels.style.flags), 0);
    t.emittedLabel = true;
    if (collisionTest) {
        const bool turned = labels.style.angle != 0;
        int32_t extent = 0;
        if (f.vertical)
            extent = turned ? w : h;
        else
            extent = turned ? h : w;
        f.lastLabelEnd = alongStart + extent;
    }
    return true;
}

// Stores the tick positions of the layout in the grid record.
void storePositions(Chart* chart, TickKind& t) {
    ValueList& list = t.grid->values;
    const auto n = static_cast<int32_t>(std::min<size_t>(t.positions.size(), INT16_MAX - 1));
    if (t.positions.size() > static_cast<size_t>(n)) chart->stateFlags |= chartstate::error;
    if (n == 0) return;
    if (!setValueListItem(chart, &list, n - 1, 0.0)) return;
    std::copy(t.positions.begin(), t.positions.begin() + n, list.values);
}

// Axis 21 laid out as a colour scale has a part group of its own; stood
// upright as a 3-D chart's vertical axis it is a part of the chart.
int16_t registryBase(const Chart* chart, const ChartAxis* axis, int16_t n) {
    const bool upright = uprightAxisNumber(chart, 1) == axisZ2 && isVerticalAxis(axis->placement);
    return (chart->kindFlags & kColourScaleAxis) && n == axisZ2 && !upright ? 23100 : 20000;
}

void registerPart(Chart* chart, const ChartAxis* axis, int16_t n, int16_t group, int32_t flags) {
    if (axis->flags2 & kFlaggedEntries) flags |= 0x10000000;
    registerElement(chart, n, group, 4, flags, registryBase(chart, axis, n));
}

// The number of the place an axis is laid out in: its own, or, for the
// axis 20 or 21 of a 3-D chart stood upright, the vertical axis 4 or 5 it
// stands for.
int16_t placeNumber(const AxisFrame& f) {
    return isDepthAxis(f.n) && isVerticalAxis(f.axis->placement) ? f.axis->placement : f.n;
}

// Whether the walls of the 3-D chart being laid out stand at the greatest X
// (wallside::greatestX) or the back wall at the near depth
// (wallside::nearDepth): the wall of the vertical axis is then the mirror of
// the one a new chart's view shows, built so that the viewer sees the faces
// of it that he sees of that one.
bool hasWallsTurned(const Chart* chart, int16_t side) {
    const ChartLayoutWork* work = getLayoutWork(chart);
    return work && (work->wallSides & side);
}

// The depth wall of a vertical axis in a depth pass, or the back line.
void drawWallOrBackLine(AxisFrame& f) {
    Chart* chart = f.chart;
    ChartAxis* axis = f.axis;
    const bool gridOn = (axis->tickSets[0].flags & kAxisLayoutGridOn) != 0;
    if (!gridOn && !(axis->flags & kDepthWall)) return;
    const int32_t axisLength = f.alongEnd - f.alongStart;
    if (f.orientation > kFlatPass && (axis->flags & kDepthWall) && !(axis->flags & kNoWall)) {
        setElementId(chart, f.n, 4);
        setPrimitiveLevel(chart, 255);
        setAttributes(chart, &chart->plotFrame, &chart->plotFill);
        setDrawFlags(chart, 0xd);
        const int32_t t = (axis->flags & kTicksPositive) ? axis->tickSize : -axis->tickSize;
        const int32_t depth = f.zFar - f.zOrigin;
        const bool boxes = (chart->stateFlags & kFrameWanted) != 0;
        int32_t face = 0;
        if (f.orientation == 90) {
            const double* corner = farCornerOf(chart, axis, f.n);
            const int32_t cx = corner ? toDrawingCoord(chart, corner[0]) : f.farAcross;
            const int32_t cy = corner ? toDrawingCoord(chart, corner[1]) : f.alongStart;
            face = emitBox(chart, cx, cy, f.zFar, f.across - cx, axisLength, -t) - 1;
        } else {
            // Through the depth of the plot, with walls into the back wall's
            // thickness as the tick side takes it. Mirrored in the depth, the
            // depth is measured as seen from the front and the box starts at
            // its other end: its faces keep their turn, the one at the
            // axis's end is the next.
            const bool nearDepth = hasWallsTurned(chart, wallside::nearDepth);
            const int32_t through = nearDepth ? -depth : depth;
            const bool left = (placeNumber(f) == axisLeftY) != hasWallsTurned(chart, wallside::greatestX);
            int32_t dz = boxes ? through + (left ? t : -t) : through;
            int32_t z = f.zOrigin;
            if (nearDepth) z -= dz;
            if (left)
                face = emitBox(chart, f.across + t, f.alongStart, z, -t, axisLength, dz);
            else
                face = emitBox(chart, f.across, f.alongStart, z, t, axisLength, dz);
            if (nearDepth && face > 0) ++face;
        }
        f.owner = axis->tickSize < 300 ? 0 : std::max(face, 0);
        setLineSegmentValue(chart, f.owner);
        return;
    }
    const bool anyGrid = gridOn || (axis->tickSets[1].flags & kAxisLayoutGridOn);
    const auto walled = [&](int16_t k) {
        const ChartAxis& a = chart->axes[k - 1];
        return a.placement != 0 && (a.flags & kDepthWall);
    };
    if (anyGrid && !(axis->flags & kNoWall) && (walled(axisBottomX) || walled(axisZ))) {
        setElementId(chart, f.n, 0);
        setAttributes(chart, &axis->axisLine, &chart->secondFill);
        f.line(f.alongEnd, f.across, f.zFar, f.alongStart, f.across, f.zFar);
    }
}

// The minor ticks between major ticks v and w.
bool drawMinorTicks(AxisFrame& f, TickKind& minor, TickSequence seq, double v, double w, int16_t index) {
    if (f.minorTicks >= kMaxMinorTicks) return true;
    Chart* chart = f.chart;
    ChartAxis* axis = f.axis;
    const bool labelsOn = (axis->labels2.style.flags & kAxisLayoutLabelsOn) != 0;
    int32_t gridCounter = minor.grid->length + 1;
    int32_t labelCounter = minor.labelInterval + 1;
    double u = firstMinorTick(axis, &seq, v);
    const bool increasing = seq.direction > 0;
    const auto before = [&](double a, double b) { return increasing ? a < b : a > b; };
    for (int32_t k = 1; k <= seq.minorCount && u != kMissingValue && f.minorTicks < kMaxMinorTicks; ++k) {
        // Minor ticks stand strictly between the two major ticks.
        if (w != kMissingValue && !before(u, w)) break;
        double p = 0;
        if (before(v, u) && mapTickPosition(axis, f.factor, u, f.start, &p) && inWindow(p, f.looseLow, f.looseHigh)) {
            ++f.minorTicks;
            int32_t lw = 0, lh = 0;
            if (labelsOn) {
                f.text.clear();
                if (!formatTickLabel(chart, axis, &seq, f.text, u, &lw, &lh, axis->labels2, index, 0)) return false;
            }
            --gridCounter;
            --labelCounter;
            const int32_t P = toDrawingCoord(chart, p);
            if (gridCounter <= 0) {
                gridCounter += minor.grid->length + 1;
                drawGridLine(f, minor, P, p);
            }
            minor.positions.push_back(p - f.start);
            if (!(axis->flags & minor.noTicksFlag) && inWindow(p, f.strictLow, f.strictHigh)) drawTickMark(f, minor, P);
            if (labelsOn && labelCounter <= 0 && !isMarkerValue(u, axis)) {
                labelCounter += minor.labelInterval + 1;
                placeLabel(f, minor, P, lw, lh, false);
            }
        }
        const double next = nextMinorTick(axis, &seq, u);
        if (next == u) break;
        u = next;
    }
    return true;
}

// Steps 14 to 16: the tick loop and the alignment of the labels. False when
// a label could not be formatted.
bool drawTicks(AxisFrame& f, TickKind& major, TickKind& minor) {
    Chart* chart = f.chart;
    ChartAxis* axis = f.axis;
    TickSequence seq{};
    double v = firstTickValue(axis, axis->majorStep, &seq);
    struct SequenceEnd {
        TickSequence* seq;
        ~SequenceEnd() { endTickSequence(seq); }
    } end{&seq};
    int32_t gridCounter = 1;
    int32_t labelCounter = 1;
    const bool labelsOn = (axis->labels.style.flags & kAxisLayoutLabelsOn) != 0;
    while (v != kMissingValue) {
        const TickSequence atV = seq;
        double p = 0;
        const bool mapped = mapTickPosition(axis, f.factor, v, f.start, &p) != 0;
        if (mapped && inWindow(p, f.looseLow, f.looseHigh)) {
            setElementId(chart, f.n, 0);
            f.text.clear();
            int32_t w = 0, h = 0;
            if (!formatTickLabel(chart, axis, &seq, f.text, v, &w, &h, axis->labels, seq.index, 1)) return false;
            --gridCounter;
            --labelCounter;
            const int32_t P = toDrawingCoord(chart, p);
            f.largestExtent = std::max(f.largestExtent, f.vertical ? w : h);
            if (gridCounter <= 0) {
                gridCounter += major.grid->length + 1;
                drawGridLine(f, major, P, p);
            }
            major.positions.push_back(p - f.start);
            const bool strict = inWindow(p, f.strictLow, f.strictHigh);
            if (strict && !(axis->flags & kAxisLayoutNoMajorTicks)) drawTickMark(f, major, P);
            if (strict && labelsOn && labelCounter <= 0 && !isMarkerValue(v, axis)) {
                labelCounter += major.labelInterval + 1;
                placeLabel(f, major, P, w, h, true);
            }
        }
        const double w = nextTickValue(axis, &seq);
        const int16_t lowerIndex = seq.direction > 0 || w == kMissingValue ? atV.index : seq.index;
        if (!drawMinorTicks(f, minor, atV, v, w, lowerIndex)) return false;
        if (w == kMissingValue) break;
        double q = 0;
        if (!mapTickPosition(axis, f.factor, w, f.start, &q) || !inWindow(q, f.looseLow, f.looseHigh)) break;
        v = w;
    }
    return true;
}

// Step 17: the copy on the far side of the plot.
void drawMirroredCopy(AxisFrame& f) {
    ChartAxis* axis = f.axis;
    const uint32_t flags = axis->flags;
    uint16_t grids[2] = {axis->tickSets[0].flags, axis->tickSets[1].flags};
    int16_t markers[3] = {axis->marks[0].kind, axis->marks[1].kind, axis->marks[2].kind};
    char* title = axis->titleText;
    int16_t labelFlags[2] = {axis->labels.style.flags, axis->labels2.style.flags};
    const double origin[2] = {axis->originX, axis->originY};

    for (AxisTickSet& set : axis->tickSets) set.flags &= ~kAxisLayoutGridOn;
    for (AxisMark& mark : axis->marks) mark.kind = 0;
    axis->titleText = nullptr;
    uint32_t mirrored = (flags ^ (kTicksPositive | kAxisLayoutLabelsPositive)) & ~kAxisLayoutMirrored;
    if (!(flags & kAxisLayoutMirrorMajorTicks)) mirrored |= kAxisLayoutNoMajorTicks;
    if (!(flags & kAxisLayoutMirrorMinorTicks)) mirrored |= kAxisLayoutNoMinorTicks;
    axis->flags = mirrored;
    if (!(flags & kAxisLayoutMirrorLabels)) {
        axis->labels.style.flags &= ~kAxisLayoutLabelsOn;
        axis->labels2.style.flags &= ~kAxisLayoutLabelsOn;
    }
    const double* corner = farCornerOf(f.chart, axis, f.n);
    if (corner) {
        if (f.vertical)
            axis->originX = corner[0];
        else
            axis->originY = corner[1];
    }
    drawAxis(f.orientation, axis, f.n, f.chart, f.depthPass);

    axis->originX = origin[0];
    axis->originY = origin[1];
    for (int k = 0; k < 2; ++k) axis->tickSets[k].flags = grids[k];
    for (int k = 0; k < 3; ++k) axis->marks[k].kind = markers[k];
    axis->flags = flags;
    axis->labels.style.flags = labelFlags[0];
    axis->labels2.style.flags = labelFlags[1];
    axis->titleText = title;
}

// Step 20: break mark, markers, axis line, depth edge and title.
void drawClosingParts(AxisFrame& f, int16_t titlesPermitted) {
    Chart* chart = f.chart;
    ChartAxis* axis = f.axis;
    setElementId(chart, f.n, 0);
    drawAxisBreak(chart, axis, f.vertical ? 1 : 0);
    const double cross = (f.farAcross - f.across) / 10000.0;
    for (int16_t k = 0; k < 3; ++k)
        drawAxisMarker(chart, axis, static_cast<int16_t>(5 + k), f.n, f.factor, axis->marks[k], cross);
    setElementId(chart, f.n, 0);
    setAttributes(chart, &axis->axisLine, f.partFill);
    f.line(f.alongEnd, f.across, f.zOrigin, f.alongStart, f.across, f.zOrigin);
    if (!f.vertical) {
        const int16_t level = chart->level;
        setPrimitiveLevel(chart, -1);
        emitLine(chart, f.alongStart, f.across, f.zOrigin, f.alongStart, f.across, f.zFar);
        setPrimitiveLevel(chart, level);
    }
    if (!titlesPermitted || !axis->titleText || !*axis->titleText) return;
    // An axis laid along the depth is titled as the Z axis is, whichever
    // role's axis it is (the Y axis of a 3-D scatter whose Z values stand
    // upright).
    const bool titled = f.vertical
                            ? placeNumber(f) < 19
                            : (f.n == axisBottomX || f.n == axisTopX || f.n == axisZ || axis->placement == axisZ);
    if (!titled) return;
    int32_t length = toDrawingCoord(chart, axis->length);
    int32_t alongStart = f.alongStart;
    if ((chart->stateFlags & kChainsInUse) && (axis->flags2 & kTitleSpansChain)) {
        const double offset = getAxisChainOffset(chart->axes, axis);
        length = toDrawingCoord(chart, offset);
        if (chart->stateFlags & chartstate::turned) alongStart += toDrawingCoord(chart, axis->length - offset);
    }
    registerPart(chart, axis, f.n, 3, 0x201);
    setElementId(chart, f.n, 3);
    if (f.vertical)
        drawTitleForAxisAlongY(f.orientation, axis, f.majorLabelDistance, f.largestExtent, f.across, alongStart, length,
                               chart, f.depthPass);
    else
        drawTitleForAxisAlongX(f.orientation, axis, f.majorLabelDistance, f.largestExtent, alongStart, f.across, length,
                               chart, f.depthPass);
}

} // namespace

int16_t mapTickPosition(const ChartAxis* axis, double factor, double value, double offset, double* position) {
    if (value == kMissingValue) return 0;
    const auto t = static_cast<int16_t>(axis->scaleTransform & 0xFF);
    if (t != 0 && !isValidAxisValue(t, value)) return 0;
    const double p =
        (transformOfAxisLayout(axis, value) - transformOfAxisLayout(axis, axis->minimum)) * factor + offset;
    if (!std::isfinite(p)) return 0;
    *position = p;
    return 1;
}

int16_t isTickVisible(const ChartAxis* axis, double factor, double offset, double value, double low, double high) {
    double p = 0;
    if (!mapTickPosition(axis, factor, value, offset, &p)) return 0;
    return isInRange(p, low, high) ? 1 : 0;
}

void gridArcAngles(int16_t mode, double dx1, double dy1, double dx2, double dy2, int16_t* start, int16_t* end) {
    if (mode == 0) {
        *start = 0;
        *end = 3600;
        return;
    }
    const auto angle = [](double dx, double dy) -> int16_t {
        if (dx == 0) return dy > 0 ? 900 : 2700;
        return static_cast<int16_t>(10.0 * angleOfVector(dy, dx) * 180.0 / std::numbers::pi);
    };
    *start = angle(dx1, dy1);
    *end = angle(dx2, dy2);
}

int32_t labelStartAlongAxis(const NumberLabelFormat& label, int32_t* start, int32_t position, int32_t width,
                            int32_t height) {
    const int16_t options = label.style.flags;
    int32_t x = 0;
    if (label.style.angle == 0) {
        x = (options & kAlignLow) ? position : (options & kAlignHigh) ? position - width : position - width / 2;
        *start = x - width;
    } else {
        x = position - width / 2;
        if (options & kAlignLow) x += height / 2;
        if (options & kAlignHigh) x -= height / 2;
        *start = position - height;
    }
    return x;
}

void drawAxisBreak(Chart* chart, const ChartAxis* axis, int16_t vertical) {
    if (!(chart->stateFlags & kChainsBroken)) return;
    if (axis->chainPrevious < 1 || axis->chainPrevious > kChartAxisCount) return;
    if (axis->axisLine.width <= 0 || !(axis->flags & (kZigzagBreak | kStrokeBreak))) return;
    // The mark fills a square of the tick length centred on the joint: the
    // previous member of the chain goes on after this axis's end and the
    // gap, so the joint is the end of this axis.
    const int32_t t = std::max(std::abs(axis->tickLength), 4 * static_cast<int32_t>(axis->axisLine.width));
    const int32_t q = t / 4;
    const int32_t along = toDrawingCoord(chart, (vertical ? axis->originY : axis->originX) + axis->length);
    const int32_t across = toDrawingCoord(chart, vertical ? axis->originX : axis->originY);
    const int32_t z = toDrawingCoord(chart, axis->offset);
    setAttributes(chart, &axis->axisLine, nullptr);
    const auto put = [&](int32_t a, int32_t c, int16_t op) {
        if (vertical)
            pushPolylinePoint(chart, c, a, z, 0, op);
        else
            pushPolylinePoint(chart, a, c, z, 0, op);
    };
    if (axis->flags & kZigzagBreak) {
        const int32_t a[5] = {along - 2 * q, along - q, along, along + q, along + 2 * q};
        const int32_t c[5] = {across, across + q, across - q, across + q, across};
        for (int k = 0; k < 5; ++k) put(a[k], c[k], 1);
        put(0, 0, 2);
        return;
    }
    // Two strokes slanted by a quarter of the tick length, half a quarter
    // apart on either side of the joint.
    for (const int32_t at : {along - q / 2, along + q / 2}) {
        put(at - q, across - 2 * q, 1);
        put(at + q, across + 2 * q, 1);
        put(0, 0, 2);
    }
}

namespace {

// The labels of both tick kinds moved into line with the ticks drawn since
// primitive `first`; the frame keeps the widest label's extent.
void alignAxisLabels(AxisFrame& f, const TickKind& major, const TickKind& minor, int32_t first, bool measuring) {
    Chart* chart = f.chart;
    ChartAxis* axis = f.axis;
    const int16_t n = f.n;
    const int32_t last = measuring ? 0 : countRecords(chart->primitives, 0);
    setElementId(chart, n, 0);
    int32_t extent = 0;
    if (axis->labels2.style.flags & kAxisLayoutLabelsOn) {
        const auto id = static_cast<int16_t>(getElementGroupBase(10) + n);
        if (f.vertical)
            alignLabelsAlongY(chart, axis, axis->labels2, id, first, last, f.across + minor.labelDistance, &extent);
        else
            alignLabelsAlongX(chart, axis, axis->labels2, id, first, last, f.across + minor.labelDistance, &extent);
        f.largestExtent = std::max(f.largestExtent, extent);
    }
    {
        const auto id = static_cast<int16_t>(getElementGroupBase(9) + n);
        extent = 0;
        if (f.vertical)
            alignLabelsAlongY(chart, axis, axis->labels, id, first, last, f.across + major.labelDistance, &extent);
        else
            alignLabelsAlongX(chart, axis, axis->labels, id, first, last, f.across + major.labelDistance, &extent);
        f.largestExtent = std::max(f.largestExtent, extent);
    }
}

// The parts of the axis that were drawn (grids, ticks with their labels,
// the depth wall) registered as elements of the axis.
void registerAxisParts(const AxisFrame& f, const TickKind& major, const TickKind& minor) {
    Chart* chart = f.chart;
    ChartAxis* axis = f.axis;
    const int16_t n = f.n;
    const bool majorLabels = (axis->labels.style.flags & kAxisLayoutLabelsOn) != 0;
    const bool minorLabels = (axis->labels2.style.flags & kAxisLayoutLabelsOn) != 0;
    if (major.drewGrid && axis->tickSets[0].line.width > 0) registerPart(chart, axis, n, 1, 0x204);
    if (minor.drewGrid && axis->tickSets[1].line.width > 0) registerPart(chart, axis, n, 8, 0x204);
    const bool majorPart = major.emittedMark || major.emittedLabel;
    if (majorPart && ((axis->tickLength != 0 && axis->tickLine.width > 0) ||
                      (majorLabels && !(axis->flags & kAxisLayoutNoMajorTicks))))
        registerPart(chart, axis, n, 9, 0x205);
    const bool minorPart = minor.emittedMark || minor.emittedLabel;
    if (minorPart && ((axis->minorTickLength != 0 && axis->minorTickLine.width > 0) ||
                      (minorLabels && !(axis->flags & kAxisLayoutNoMinorTicks))))
        registerPart(chart, axis, n, 10, 0x205);
    if ((chart->kindFlags & kAxisLayoutWithDepth) && !(chart->stateFlags & chartstate::turned) && f.vertical &&
        (axis->flags & kDepthWall))
        registerPart(chart, axis, n, 4, 0x214);
}

} // namespace

int16_t drawAxis(int16_t orientation, ChartAxis* axis, int16_t axisNumber, Chart* chart, int16_t depthPass) {
    const int16_t n = axisNumber;
    double* farCorner = farCornerOf(chart, axis, n);
    // The record comes back as it came; bit 0x01 stays cleared and bit 0x02
    // keeps the side found by the layout.
    AxisRecordGuard guard(axis, farCorner, axisrecord::switches, ~(kDrawnAsCategory | kAxisLayoutFarSide),
                          kDrawnAsCategory);
    OwnerIndexReset ownerReset{chart};
    const bool measuring = (chart->stateFlags & chartstate::measuring) != 0;

    AxisFrame f{};
    f.chart = chart;
    f.axis = axis;
    f.n = n;
    f.orientation = orientation;
    f.depthPass = depthPass;
    f.owner = depthPass ? chart->lineSegmentValue : 0;

    setDrawFlags(chart, 0x801);
    const int32_t first = measuring ? 0 : countRecords(chart->primitives, 0) + 1;
    axis->flags &= ~kDrawnAsCategory;

    // A depth axis is laid out at the world origin and turned afterwards.
    const int16_t kind = axis->placement;
    const double origin[3] = {axis->originX, axis->originY, axis->offset};
    double corner[3] = {origin[0], origin[1], origin[2]};
    if (farCorner) std::copy(farCorner, farCorner + 3, corner);
    const bool depthAxis = isDepthAxis(kind);
    if (depthAxis) {
        axis->originX = axis->originY = axis->offset = 0;
        for (int k = 0; k < 3; ++k) corner[k] -= origin[k];
        if (farCorner) std::copy(corner, corner + 3, farCorner);
    }

    double step = axis->majorStep;
    if (prepareAxisTicks(chart, axis, &step) && (axis->flags & kAutomaticStep)) {
        // A depth axis that counts the curves (or a surface's columns)
        // labels each where there is room, else every second, third, ... (a
        // step of 2.5 that went up to 3 labelled only the third of three
        // curves; three columns were labelled 1.0, 1.5, ... 3.0).
        const ChartLayoutWork* work = getLayoutWork(chart);
        const bool counts = (chart->layoutFlags & layoutflag::noZColumns) || (work && work->depthCountsColumns);
        if (depthAxis && counts) {
            if (!computeCountStep(chart, axis, &step) && step > 0) step = std::ceil(step);
            if (!axis->labels.exponentForm) axis->labels.decimals = 0;
        }
        axis->majorStep = step;
    }

    f.vertical = isVerticalAxis(kind);
    const double alongStartCm = f.vertical ? axis->originY : axis->originX;
    const double acrossCm = f.vertical ? axis->originX : axis->originY;
    const double farCm = f.vertical ? corner[0] : corner[1];
    if (!f.vertical || !(chart->kindFlags & kAxisLayoutWithDepth)) {
        if (farCm < acrossCm)
            axis->flags |= kAxisLayoutFarSide;
        else
            axis->flags &= ~kAxisLayoutFarSide;
    }
    if (axis->flags & kAxisLayoutFarSide) axis->flags ^= kTicksPositive | kAxisLayoutLabelsPositive;

    f.alongStart = toDrawingCoord(chart, alongStartCm);
    f.alongEnd = toDrawingCoord(chart, alongStartCm + axis->length);
    f.across = toDrawingCoord(chart, acrossCm);
    f.farAcross = toDrawingCoord(chart, farCm);
    f.zOrigin = toDrawingCoord(chart, axis->offset);
    f.zFar = toDrawingCoord(chart, corner[2]);

    if (!(std::fabs(axis->minimum - axis->maximum) >= 5e-300)) return 0;

    f.start = alongStartCm;
    f.length = axis->length;
    const double slack = f.length / 1000;
    f.looseLow = f.start - slack;
    f.looseHigh = f.start + f.length + slack;
    f.strictLow = f.looseLow + ((axis->flags & kNoOriginTick) ? 2 * slack : 0);
    f.strictHigh = f.looseHigh - ((axis->flags & kNoEndTick) ? 2 * slack : 0);
    f.tickList = (axis->flags & kTickList) != 0;
    f.negativeSide = (axis->flags & kAxisLayoutLabelsPositive) ? 0 : 1;
    f.partFill = f.vertical ? &chart->plotFill : &chart->secondFill;
    if (const ChartLayoutWork* work = getLayoutWork(chart)) f.labelOverhang = work->labelOverhang;

    TickKind major{&axis->tickSets[0],     &axis->labels, axis->labelOption, &axis->tickLine, 0, 0, 0, 1, 9,
                   kAxisLayoutNoMajorTicks};
    TickKind minor{&axis->tickSets[1],     &axis->labels2, axis->labelOption2, &axis->minorTickLine, 0, 0, 0, 8, 10,
                   kAxisLayoutNoMinorTicks};
    placeTicks(f, major, axis->tickLength, axis->labelDistance);
    placeTicks(f, minor, axis->minorTickLength, axis->labelDistance2);
    f.majorLabelDistance = major.labelDistance;

    if (f.vertical && depthPass) drawWallOrBackLine(f);
    if (!f.vertical && depthPass && orientation > kFlatPass) setPrimitiveLevel(chart, 255);

    setElementId(chart, n, 0);
    clearValueList(&axis->tickSets[0].values);
    clearValueList(&axis->tickSets[1].values);
    setLineSegmentValue(chart, f.owner);
    f.factor = f.length / (transformOfAxisLayout(axis, axis->maximum) - transformOfAxisLayout(axis, axis->minimum));
    if (!std::isfinite(f.factor)) return 0;

    const bool ticksDone = drawTicks(f, major, minor);
    storePositions(chart, major);
    storePositions(chart, minor);
    if (!ticksDone) return 0;

    alignAxisLabels(f, major, minor, first, measuring);

    if ((guard.entryFlags() & kAxisLayoutMirrored) && orientation == kFlatPass) drawMirroredCopy(f);

    registerAxisParts(f, major, minor);

    const int16_t titles = orientation <= 100 && !(chart->kindFlags & (kNoTitles | kNoTitles2)) &&
                           !(orientation == 90 && (guard.entryFlags() & kAxisLayoutMirrored));
    // A profile chart's curve axes draw their titles themselves (as texts
    // of their own above each axis), whether upright or in rotated output;
    // its X axis, which rotated output stands upright, keeps its own title.
    drawClosingParts(f, titles);

    const int32_t end = measuring ? 0 : countRecords(chart->primitives, 0);
    if (depthAxis) {
        axis->originX = origin[0];
        axis->originY = origin[1];
        axis->offset = origin[2];
        if (farCorner) {
            for (int k = 0; k < 3; ++k) farCorner[k] = corner[k] + origin[k];
        }
        if (!(chart->stateFlags & (chartstate::measuring | chartstate::error)) && end >= first) {
            const double angles[3] = {chart->view.angles[0], chart->view.angles[1], chart->view.angles[2]};
            chart->view.angles[0] = 0;
            chart->view.angles[1] = std::numbers::pi / 2;
            chart->view.angles[2] = 0;
            rotatePrimitives3D(chart, first, end);
            translatePrimitives3D(chart, origin[0], origin[1], origin[2], first, end);
            std::copy(angles, angles + 3, chart->view.angles);
        }
    }
    if (!measuring && end >= first) accumulateAxisExtents(chart, chart->primitives, n, first, end);
    return 1;
}
