// Pair fills between curves, cut at their crossings.
#include "chart/render/pairfill.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "chart/layout/axischain.h"
#include "chart/layout/chartgeometry.h"
#include "chart/layout/curvecommands.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/curvedata.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/valuelabel.h"
#include "chart/layout/valuemapping.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/areapolygon.h"
#include "chart/render/clipping.h"
#include "chart/render/curvepolyline.h"
#include "chart/render/curveresultcolumns.h"
#include "chart/render/ownedblock.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/validvalue.h"

PairPolygon::~PairPolygon() {
    freeMem(x);
    freeMem(y);
    freeMem(value);
}

namespace {

constexpr uint32_t kHidden = 0x10000000;       // ChartCurve::options
constexpr uint32_t kPairFillCurveDrawn = 0x08; // ChartCurve::options5
constexpr uint32_t kLineOver = 0x00200000;     // the curve line is drawn over the fill
constexpr uint32_t kPairFillLabelsOn = 0x01;   // ChartCurve::options3
constexpr uint32_t kPairFillLabelBelow = 0x08;
constexpr uint32_t kPairFillLabelAbove = 0x10;
constexpr uint32_t kLabelHalfDown = 0x40;
constexpr uint32_t kPairFillAreaSamples = 0x0810;
constexpr uint32_t kDrawnSamples = 0x04600000;
constexpr int kPairFillDepthExtentField = 1;

void setPairFillError(Chart* chart) { chart->stateFlags |= chartstate::error; }

// A curve's valid points in the order of their X values (equal X in row
// order); the data store is not touched.
struct SortedCurve {
    OwnedBlock<double> x;
    OwnedBlock<double> y;
    int32_t n = 0;
    const ChartAxis* xAxis = nullptr;
    const ChartAxis* yAxis = nullptr;
};

bool loadSorted(Chart* chart, ChartCurve* curve, SortedCurve* out) {
    int16_t type = 0;
    out->xAxis = getCurveXAxis(chart, curve, &type);
    out->yAxis = getCurveYAxis(chart, curve, &type);
    int32_t* rows = nullptr;
    double *x = nullptr, *y = nullptr;
    int32_t n = 0;
    const int16_t loaded = loadCurveRows(chart, curve, &rows, &x, &y, &n);
    freeMem(rows);
    bool ok = loaded != 0;
    OwnedBlock<int32_t> order;
    int32_t valid = 0;
    if (ok && n > 0) {
        ok = order.allocate(n);
        for (int32_t i = 1; ok && i <= n; ++i)
            if (isValidValue(x[i]) && isValidValue(y[i])) order[valid++] = i;
    }
    if (ok) {
        std::stable_sort(order.get(), order.get() + valid, [&](int32_t a, int32_t b) { return x[a] < x[b]; });
        ok = out->x.allocate(valid + 1) && out->y.allocate(valid + 1);
    }
    if (ok) {
        for (int32_t k = 0; k < valid; ++k) out->x[k + 1] = x[order[k]], out->y[k + 1] = y[order[k]];
        out->x[0] = out->y[0] = valid;
        out->n = valid;
    }
    freeMem(x);
    freeMem(y);
    if (!ok) setPairFillError(chart);
    return ok;
}

// 1 when x never falls over points from..to, -1 when it never rises, 0
// when it does both.
int32_t runDirection(const int32_t* x, int32_t from, int32_t to) {
    bool rises = false, falls = false;
    for (int32_t i = from; i < to; ++i) {
        rises = rises || x[i + 1] > x[i];
        falls = falls || x[i + 1] < x[i];
    }
    return !falls ? 1 : !rises ? -1 : 0;
}

bool buildPolygon(Chart* chart, const SortedCurve& first, const SortedCurve& second, PairPolygon* p) {
    const int32_t n = first.n + second.n;
    p->x = static_cast<int32_t*>(allocMem(static_cast<int32_t>(sizeof(int32_t)) * (n + 2)));
    p->y = static_cast<int32_t*>(allocMem(static_cast<int32_t>(sizeof(int32_t)) * (n + 2)));
    p->value = static_cast<double*>(allocMem(static_cast<int32_t>(sizeof(double)) * (n + 2)));
    if (!p->x || !p->y || !p->value) {
        setPairFillError(chart);
        return false;
    }
    p->n = n;
    p->m = first.n;
    int32_t k = 0;
    auto put = [&](const SortedCurve& c, int32_t i) {
        ++k;
        mapPointToDrawing(chart, c.x[i], c.y[i], &p->x[k], &p->y[k], c.xAxis, c.yAxis, 0);
        p->value[k] = c.y[i];
    };
    for (int32_t i = 1; i <= first.n; ++i) put(first, i);
    for (int32_t i = second.n; i >= 1; --i) put(second, i);
    // Sorted by value, the run is sorted in drawing x too, rising or
    // falling with the direction of its axis (the first run likewise, so
    // that the windows of its segments move along the second run once).
    p->secondRun = runDirection(p->x, p->m + 1, n);
    return true;
}

bool sameSegment(const PairPolygon& p, int32_t i, int32_t j) {
    return p.x[i] == p.x[j] && p.y[i] == p.y[j] && p.x[i + 1] == p.x[j - 1] && p.y[i + 1] == p.y[j - 1];
}

// Whether the curves cross on the segments i (first curve) and j (second).
// Segments that meet where either begins (a point of the curve lying on
// the other segment: where the walk resumed after a crossing at a vertex,
// the curves' shared start, or curves that run together) do not: taken as
// crossings, they would cut off an empty region and colour the rest with
// the wrong curve's fill.
bool crosses(const PairPolygon& p, int32_t i, int32_t j) {
    if (sameSegment(p, i, j)) return false;
    if (!segmentsIntersect(p.x[i], p.y[i], p.x[i + 1], p.y[i + 1], p.x[j], p.y[j], p.x[j - 1], p.y[j - 1]))
        return false;
    if (pointOrientation(p.x[j], p.y[j], p.x[j - 1], p.y[j - 1], p.x[i], p.y[i]) == 0) return false;
    return pointOrientation(p.x[i], p.y[i], p.x[i + 1], p.y[i + 1], p.x[j], p.y[j]) != 0;
}

// The label of one boundary point, inside the plot only.
void labelFillPoint(Chart* chart, ChartCurve* curve, const ChartAxis* yAxis, bool firstIsA, const PairPolygon& p,
                    int32_t index, int32_t z) {
    const int32_t* box = yAxis->endPoints;
    const int32_t x = p.x[index];
    int32_t y = p.y[index];
    if (!pointInClipBox(x, y, box)) return;
    uint32_t options = curve->options3;
    if (!firstIsA) swapLabelSides(&options);
    if (options & kLabelHalfDown) y = y - (y - box[kClipBottom]) / 2;
    drawValueLabel(chart, x, y, z, 0, 0, yAxis, p.value[index], options, 0, nullptr, curve->valueLabels.style, curve);
}

struct PairSide {
    ChartCurve* curve;
    int32_t number;
    const SortedCurve* data;
    bool drawn;
};

// Pass 2 fills the regions, pass 1 labels their points.
bool fillRegions(Chart* chart, int pass, PairSide* firstSide, PairSide* secondSide, const PairPolygon& p, int32_t z) {
    const int32_t m = p.m, n = p.n;
    OwnedBlock<Point> region;
    if (!region.allocate(n + 4)) {
        setPairFillError(chart);
        return false;
    }
    bool firstTurn = true; // the region takes the first curve's fill
    bool carried = false;
    Point carry{};
    int32_t s1 = 1, s2 = n;
    while (s1 <= m) {
        int32_t i = m, j = m + 1;
        bool crossing = s1 < m && findPolylineCrossing(p, s1, s2, &i, &j);
        Point cross{};
        if (crossing && !intersectLinesAt(&cross.x, &cross.y, p.x[j], p.y[j], p.x[j - 1], p.y[j - 1], p.x[i], p.y[i],
                                          p.x[i + 1], p.y[i + 1]))
            cross = Point{p.x[i + 1], p.y[i + 1]};
        if (!crossing) i = m, j = m + 1;
        PairSide* side = firstTurn ? firstSide : secondSide;
        int32_t count = 0;
        if (carried) region[count++] = carry;
        for (int32_t k = s1; k <= i; ++k) region[count++] = Point{p.x[k], p.y[k]};
        if (crossing) region[count++] = cross;
        for (int32_t k = j; k <= s2; ++k) region[count++] = Point{p.x[k], p.y[k]};
        if (pass == 2) {
            ChartCurve* c = side->curve;
            const int16_t threeD = (c->options & areaoption::ribbon) == areaoption::ribbon ? 1 : 0;
            setElementId(chart, static_cast<int16_t>(wrapCurveNumber(side->number) + 21), 0);
            setAttributes(chart, &c->line2, &c->fill2);
            c->legendSymbolWord |= kPairFillAreaSamples;
            setDrawFlags(chart, 0x0008);
            Point* clipped = nullptr;
            int32_t clippedCount = 0;
            const int32_t* box = side->data->yAxis->endPoints;
            if (!clipPolygonToBox(chart, region.get(), count, &clipped, &clippedCount, box)) {
                setPairFillError(chart);
                return false;
            }
            if (clippedCount >= 3) {
                emitAreaPolygon(chart, box, threeD, 0, 0, clipped, clippedCount, z,
                                toDrawingCoord(chart, c->shapeValues[kPairFillDepthExtentField]));
                side->drawn = true;
            }
            freeMem(clipped);
        } else {
            // The points of this region, each labelled by the curve it lies on.
            for (int32_t k = s1; k <= i; ++k)
                if (firstSide->curve->options3 & kPairFillLabelsOn)
                    labelFillPoint(chart, firstSide->curve, firstSide->data->yAxis, firstSide->number % 2 == 1, p, k,
                                   z);
            for (int32_t k = j; k <= s2; ++k)
                if (secondSide->curve->options3 & kPairFillLabelsOn)
                    labelFillPoint(chart, secondSide->curve, secondSide->data->yAxis, firstSide->number % 2 == 1, p, k,
                                   z);
        }
        carried = crossing;
        carry = cross;
        if (!crossing) break;
        s1 = i + 1;
        s2 = j - 1;
        firstTurn = !firstTurn;
    }
    return true;
}

bool finishCurve(Chart* chart, ChartCurve* c, int32_t number, bool drawn) {
    setDrawFlags(chart, 0x0009);
    if (drawn) {
        c->legendSymbolWord |= kDrawnSamples;
        registerCurveElement(chart, number,
                             static_cast<int32_t>(convertCurveFlags(c->legendSymbolWord, getMarkerBars(c))));
    }
    if (!buildCurveLegendText(chart, 1, number, c->yColumn, -1, nullptr)) return false;
    c->legendSymbolWord &= ~0x10u;
    return emitLegendEntry(chart, number, c->legendSymbolWord, nullptr) != 0;
}

} // namespace

void swapLabelSides(uint32_t* labelOptions) {
    if (!(*labelOptions & kPairFillLabelsOn)) return;
    if (*labelOptions & kPairFillLabelBelow)
        *labelOptions = (*labelOptions & ~kPairFillLabelBelow) | kPairFillLabelAbove;
    else if (*labelOptions & kPairFillLabelAbove)
        *labelOptions = (*labelOptions & ~kPairFillLabelAbove) | kPairFillLabelBelow;
}

bool findPolylineCrossing(const PairPolygon& p, int32_t s1, int32_t s2, int32_t* i, int32_t* j) {
    const int32_t m = p.m;
    if (p.secondRun == 0) {
        for (int32_t a = s1; a < m; ++a)
            for (int32_t b = s2; b > m + 1; --b)
                if (crosses(p, a, b)) {
                    *i = a, *j = b;
                    return true;
                }
        return false;
    }
    // The second run is sorted in x: the segments that overlap the first
    // curve's segment a in x form one window of b, found by bisection. The
    // key t falls as b grows (x itself, or -x where x rises along b).
    const int64_t sign = p.secondRun < 0 ? 1 : -1;
    auto t = [&](int32_t k) { return sign * p.x[k]; };
    for (int32_t a = s1; a < m; ++a) {
        int64_t lo = sign * p.x[a], hi = sign * p.x[a + 1];
        if (lo > hi) std::swap(lo, hi);
        // Segment b runs from t(b) to t(b - 1) >= t(b): the window is the
        // smallest b with t(b) <= hi ... the largest b with t(b - 1) >= lo.
        int32_t first = m + 2, last = s2;
        if (first > last) return false;
        {
            int32_t l = first, r = last;
            while (l < r) {
                const int32_t mid = l + (r - l) / 2;
                if (t(mid) <= hi)
                    r = mid;
                else
                    l = mid + 1;
            }
            first = l;
        }
        {
            int32_t l = first, r = last;
            while (l < r) {
                const int32_t mid = r - (r - l) / 2;
                if (t(mid - 1) >= lo)
                    l = mid;
                else
                    r = mid - 1;
            }
            last = t(l - 1) >= lo ? l : first - 1;
        }
        if (lo == hi) {
            // A vertical segment: every segment inside its window stands on
            // the same vertical line (collinear, no crossing); only the two
            // at the window's ends can reach it from the side. Looking at
            // those alone keeps a column of many equal x linear.
            if (last >= first && crosses(p, a, last)) {
                *i = a, *j = last;
                return true;
            }
            if (last > first && crosses(p, a, first)) {
                *i = a, *j = first;
                return true;
            }
            continue;
        }
        for (int32_t b = last; b >= first; --b)
            if (crosses(p, a, b)) {
                *i = a, *j = b;
                return true;
            }
    }
    return false;
}

int16_t fillBetweenCurves(Chart* chart, int32_t a, int32_t b, int32_t z) {
    ChartCurve* curveA = &chart->slots[wrapCurveNumber(a)];
    ChartCurve* curveB = &chart->slots[wrapCurveNumber(b)];
    for (const ChartCurve* c : {curveA, curveB})
        if ((c->options5 & kPairFillCurveDrawn) || (c->options & kHidden)) return 1;
    SortedCurve dataA, dataB;
    if (!loadSorted(chart, curveA, &dataA) || !loadSorted(chart, curveB, &dataB)) return 0;
    if (!dataA.xAxis || !dataA.yAxis || !dataB.xAxis || !dataB.yAxis) return 1;
    if (!writeCurveResultColumns(chart, a, dataA.xAxis, dataA.yAxis) ||
        !writeCurveResultColumns(chart, b, dataB.xAxis, dataB.yAxis)) {
        setPairFillError(chart);
        return 0;
    }
    // The first curve is the lower one where the two first differ.
    const int32_t shorter = std::min(dataA.n, dataB.n);
    int32_t at = 1;
    while (at < shorter && dataA.y[at] == dataB.y[at]) ++at;
    const bool firstIsA = shorter < 1 || !(dataA.y[at] > dataB.y[at]);
    PairSide sideA{curveA, a, &dataA, false}, sideB{curveB, b, &dataB, false};
    PairSide* first = firstIsA ? &sideA : &sideB;
    PairSide* second = firstIsA ? &sideB : &sideA;
    PairPolygon polygon;
    if (dataA.n + dataB.n > 0) {
        if (!buildPolygon(chart, *first->data, *second->data, &polygon)) return 0;
        setPrimitiveLevel(chart, 255);
        setDrawFlags(chart, 0x0208);
        if (polygon.m >= 1 && !fillRegions(chart, 2, first, second, polygon, z)) return 0;
        setDrawFlags(chart, 0x0801);
    }
    for (PairSide* side : {&sideA, &sideB}) {
        ChartCurve* c = side->curve;
        if (!(c->options5 & kLineOver)) continue;
        setElementId(chart, static_cast<int16_t>(wrapCurveNumber(side->number) + 21), 0);
        if (drawCurvePolyline(chart, side->data->xAxis, side->data->yAxis, side->number, side->data->x.get(),
                              side->data->y.get(), side->data->n, z, 1)) {
            c->legendSymbolWord |= 0x01;
            side->drawn = true;
        }
    }
    curveA->options5 |= kPairFillCurveDrawn;
    curveB->options5 |= kPairFillCurveDrawn;
    if (polygon.m >= 1 && ((curveA->options3 | curveB->options3) & kPairFillLabelsOn)) {
        // The label sides belong to the lower curve: exchanged while A is first.
        if (firstIsA) swapLabelSides(&curveA->options3), swapLabelSides(&curveB->options3);
        setDrawFlags(chart, 0x0208);
        const bool ok = fillRegions(chart, 1, first, second, polygon, z);
        if (firstIsA) swapLabelSides(&curveA->options3), swapLabelSides(&curveB->options3);
        if (!ok) return 0;
    }
    if (!finishCurve(chart, curveA, a, sideA.drawn) || !finishCurve(chart, curveB, b, sideB.drawn)) {
        setPairFillError(chart);
        return 0;
    }
    return (chart->stateFlags & chartstate::error) ? 0 : 1;
}

int16_t fillCurvePairs(Chart* chart, int32_t z) {
    const int32_t count = std::min<int32_t>(chart->curveCount, kChartSlotCount - 1);
    for (int32_t k = 1; k + 1 <= count; k += 2)
        if (!fillBetweenCurves(chart, k, k + 1, z)) return 0;
    return 1;
}
