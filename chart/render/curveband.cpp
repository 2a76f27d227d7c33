// Curve bands: offset points, the range check and the two painter's walks.
#include "chart/render/curveband.h"

#include <cmath>
#include <cstdlib>

#include "chart/layout/barshapes.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/valuemapping.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "chart/model/datastore.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/areapolygon.h"
#include "chart/render/ownedblock.h"
#include "framework/base/alert.h"
#include "framework/base/missingvalue.h"
#include "framework/base/validvalue.h"
#include "resources/stringids.h"

namespace {
// Draws a curve as a solid band with a width across the curve and a depth along z. drawCurveBand
// drops rows with empty values and fills a Band, which both walks read; checkBandOffsets first
// tries the offset calculation on every vertex, and the width stays 0 if a result leaves the
// range. walkForward emits segments from the first row until hasDrawingOrderTurned stops it, and
// walkBackward then comes from the last row. Each walk carries the offset point from vertex to
// vertex, because offsetFrom may build the next one from it.
int16_t offsetFrom(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t width, int32_t* x,
                   int32_t* y, bool backward);

constexpr int kBandWidthField = 2; // ChartCurve::shapeValues
constexpr int kCurveBandDepthExtentField = 1;
constexpr uint32_t kOutlinedFaces = 0x00200000; // ChartCurve::options5
// Negative, so it can't be mistaken for the row number, 1 or more, that a stopped walk returns.
constexpr int32_t kWalkEnded = static_cast<int32_t>(0x80000030);

int32_t truncatedCurveBand(double v) {
    // Written as a negated comparison so that NaN is caught too and becomes the positive limit;
    // casting NaN or a value beyond int32_t would be undefined.
    if (!(std::fabs(v) < 2147483000.0)) return v < 0 ? -2147483000 : 2147483000;
    return static_cast<int32_t>(v);
}

bool inCurveBandRange(int32_t v) { return v >= -kBandRangeLimit && v <= kBandRangeLimit; }

struct BandPoint {
    int32_t x, y;
};

// The minus and plus edge points of a vertex from its offset point.
void edgePoints(BandPoint p, BandPoint o, BandPoint* minus, BandPoint* plus) {
    // Half the offset is taken off both points, which centres the band on the curve. With p =
    // (100, 50) and o = (90, 70), hx is 5 and hy is 10, giving minus (105, 40) and plus (95, 60).
    // Halving an odd difference truncates, but plus - minus stays exactly o - p.
    const int32_t hx = (p.x - o.x) / 2;
    const int32_t hy = (o.y - p.y) / 2;
    *minus = BandPoint{p.x + hx, p.y - hy};
    *plus = BandPoint{o.x + hx, o.y - hy};
}

// Filled by position in drawCurveBand, so the order of the fields matters there.
struct Band {
    Chart* chart;
    const ChartAxis* xAxis;
    const ChartAxis* yAxis;
    // Rows count from 1 to n in both arrays; the walks never read element 0.
    const double* x;
    const double* y;
    int32_t n;
    int32_t z;
    int32_t depth;
    int32_t width;
    int16_t outline;
    ViewProjection view;
    int32_t box[6];
};

BandPoint mapped(const Band& b, int32_t i) {
    BandPoint p{0, 0};
    mapPointToDrawing(b.chart, b.x[i], b.y[i], &p.x, &p.y, b.xAxis, b.yAxis, 0);
    return p;
}

// The f points belong to the left end of the segment and the s points to the right end in both
// walks, so the corners keep one order whichever way the walk runs. The two end caps are not drawn
// here; the walks add them with emitStripSide.
void emitBandSegment(const Band& b, BandPoint fMinus, BandPoint fPlus, BandPoint sMinus, BandPoint sPlus) {
    const int32_t z1 = b.z, z2 = b.z - b.depth;
    const int32_t bottom = b.box[kClipBottom];
    // Four corners of x, y, z each: the minus side, the face at z2, the plus side and the face at
    // z1. They are emitted in this order, so the z1 face comes last.
    const int32_t faces[4][12] = {
        {sMinus.x, sMinus.y, z2, sMinus.x, sMinus.y, z1, fMinus.x, fMinus.y, z1, fMinus.x, fMinus.y, z2},
        {fMinus.x, fMinus.y, z2, fPlus.x, fPlus.y, z2, sPlus.x, sPlus.y, z2, sMinus.x, sMinus.y, z2},
        {sPlus.x, sPlus.y, z1, sPlus.x, sPlus.y, z2, fPlus.x, fPlus.y, z2, fPlus.x, fPlus.y, z1},
        {sMinus.x, sMinus.y, z1, sPlus.x, sPlus.y, z1, fPlus.x, fPlus.y, z1, fMinus.x, fMinus.y, z1},
    };
    for (const auto& face : faces) emitClippedQuad(b.chart, face, bottom, b.outline);
}

// Expects rows whose drawing x grows with the row number. Returns kWalkEnded when the rows run
// out, or the row at which the drawing order turned, with nothing of that segment emitted yet.
int32_t walkForward(const Band& b, int16_t reverse) {
    int32_t started = 0;
    BandPoint o1{0, 0};
    for (int32_t i = 1; i <= b.n; ++i) {
        // The last row starts no segment. This return also keeps the i + 1 below within the rows.
        if (i == b.n) return kWalkEnded;
        const BandPoint p1 = mapped(b, i);
        if (p1.x < b.box[kClipLeft]) continue;
        ++started;
        const BandPoint p2 = mapped(b, i + 1);
        // A segment that reaches past the box is left out whole, not cut at the edge.
        if (p2.x > b.box[kClipRight]) continue;
        BandPoint p3 = p2;
        // Without a third row p3 stays equal to p2, and the offset at p2 then follows the normal
        // of this segment alone. The end cap is due there, or where the next vertex lies right of
        // the box.
        bool last = true;
        if (i + 2 <= b.n) {
            p3 = mapped(b, i + 2);
            last = p3.x > b.box[kClipRight];
        }
        if (hasDrawingOrderTurned(b.chart, &b.view, b.box, p2.x, 0, b.depth, reverse)) return i;
        BandPoint m1{}, q1{};
        // The first vertex has no neighbour before it, so it is passed twice and its offset comes
        // from the segment ahead. The cap that closes the left end is emitted before the first
        // segment.
        if (started == 1) {
            o1 = p1;
            offsetVertex(p1.x, p1.y, p1.x, p1.y, p2.x, p2.y, b.width, &o1.x, &o1.y);
            edgePoints(p1, o1, &m1, &q1);
            emitStripSide(b.chart, q1.x, q1.y, b.z, m1.x, m1.y, -b.depth, b.outline, b.box);
        }
        edgePoints(p1, o1, &m1, &q1);
        // Not just a default: for parallel segments offsetVertex reads the previous offset from o2
        // and shifts it.
        BandPoint o2 = o1;
        offsetVertex(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, b.width, &o2.x, &o2.y);
        BandPoint m2{}, q2{};
        edgePoints(p2, o2, &m2, &q2);
        emitBandSegment(b, m1, q1, m2, q2);
        if (last) emitStripSide(b.chart, m2.x, m2.y, b.z, q2.x, q2.y, -b.depth, b.outline, b.box);
        o1 = o2;
    }
    return kWalkEnded;
}

// Mirror of walkForward from the right end: q1 is the right vertex of the segment, q2 the left one
// and q3 the one beyond. Row i stands for the segment between i and i - 1.
int32_t walkBackward(const Band& b, int16_t reverse) {
    int32_t started = 0;
    BandPoint o1{0, 0};
    for (int32_t i = b.n; i >= 1; --i) {
        if (i - 1 < 1) return kWalkEnded;
        const BandPoint q1 = mapped(b, i);
        const BandPoint q2 = mapped(b, i - 1);
        if (q1.x > b.box[kClipRight] || q2.x < b.box[kClipLeft]) continue;
        BandPoint q3 = q2;
        bool last = true;
        if (i - 2 >= 1) {
            q3 = mapped(b, i - 2);
            last = q3.x < b.box[kClipLeft];
        }
        ++started;
        if (hasDrawingOrderTurned(b.chart, &b.view, b.box, q1.x, 0, b.depth, reverse)) return i;
        BandPoint m1{}, p1{};
        if (started == 1) {
            o1 = q1;
            offsetFrom(q2.x, q2.y, q1.x, q1.y, q1.x, q1.y, b.width, &o1.x, &o1.y, true);
            edgePoints(q1, o1, &m1, &p1);
            emitStripSide(b.chart, m1.x, m1.y, b.z, p1.x, p1.y, -b.depth, b.outline, b.box);
        }
        edgePoints(q1, o1, &m1, &p1);
        BandPoint o2 = o1;
        // The points are still passed left to right, so the neighbour already handled is the third
        // one; the true flag makes the parallel case shift from it.
        offsetFrom(q3.x, q3.y, q2.x, q2.y, q1.x, q1.y, b.width, &o2.x, &o2.y, true);
        BandPoint m2{}, p2{};
        edgePoints(q2, o2, &m2, &p2);
        // Left end first, although this walk reached the right end first.
        emitBandSegment(b, m2, p2, m1, p1);
        if (last) emitStripSide(b.chart, p2.x, p2.y, b.z, m2.x, m2.y, -b.depth, b.outline, b.box);
        o1 = o2;
    }
    return kWalkEnded;
}

} // namespace

namespace {

// backward: the neighbour handled before is (x3, y3), as in the backward walk.
int16_t offsetFrom(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t width, int32_t* x,
                   int32_t* y, bool backward) {
    double dx1 = static_cast<double>(x2) - x1, dy1 = static_cast<double>(y2) - y1;
    const double dx2 = static_cast<double>(x3) - x2, dy2 = static_cast<double>(y3) - y2;
    const double d = width;
    // A segment with no extent in x has no finite slope, so the normal of the other segment is
    // used alone. The first vertex of the forward walk normally comes through here.
    if (dx1 == 0 && dx2 != 0) {
        const double t = std::atan(dy2 / dx2);
        *x = truncatedCurveBand(x2 - std::trunc(d * std::sin(t)));
        *y = truncatedCurveBand(y2 + std::trunc(d * std::cos(t)));
        return 1;
    }
    if (dx2 == 0) {
        // Avoids 0 / 0 when neither segment extends in x. A nonzero dy1 then gives an angle of
        // about a quarter turn and a sideways offset; dy1 = 0 gives angle 0 and the point (x2, y2
        // + width).
        if (dx1 == 0) dx1 = 1e-300;
        const double t = std::atan(dy1 / dx1);
        *x = truncatedCurveBand(x2 - std::trunc(d * std::sin(t)));
        *y = truncatedCurveBand(y2 + std::trunc(d * std::cos(t)));
        return 1;
    }
    if (dy1 == 0 && dy2 == 0) {
        *x = x2;
        *y = truncatedCurveBand(static_cast<double>(y2) + width);
        return 1;
    }
    // Neither divisor can be 0 here, since the cases above have returned.
    const double m1 = dy1 / dx1, m2 = dy2 / dx2;
    // Nearly equal slopes would make the division by m1 - m2 below blow up. Only this case reads
    // *x and *y, so they must hold the neighbour's offset on entry.
    if (std::fabs(m1 - m2) < 1e-05) {
        // Parallel: the neighbour's offset moved by the step to this vertex.
        const int32_t fromX = backward ? x3 : x1, fromY = backward ? y3 : y1;
        *x = truncatedCurveBand(static_cast<double>(*x) + (static_cast<double>(x2) - fromX));
        *y = truncatedCurveBand(static_cast<double>(*y) + (static_cast<double>(y2) - fromY));
        return 1;
    }
    // The lines moved by d along their upward normals (atan keeps the side
    // of the curve the same whichever way a segment runs).
    const double c1 = std::cos(std::atan(m1)), c2 = std::cos(std::atan(m2));
    // Where the two shifted lines cross. For (0, 0), (100, 0), (200, 100) and d = 10, the slopes
    // are 0 and 1, X is (-10 - 100 + 14.14) / -1 = 95.86 and Y is 10, stored as (95, 10).
    const double X = (m1 * x1 - y1 - d / c1 - m2 * x2 + y2 + d / c2) / (m1 - m2);
    const double Y = m1 * X - m1 * x1 + y1 + d / c1;
    *x = truncatedCurveBand(X);
    *y = truncatedCurveBand(Y);
    return 1;
}

} // namespace

int16_t offsetVertex(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t width, int32_t* x,
                     int32_t* y) {
    return offsetFrom(x1, y1, x2, y2, x3, y3, width, x, y, false);
}

// Takes the y axis before the x axis, the reverse of drawCurveBand; both have the same type, so
// the compiler won't notice a swap. Returns 1 only if there are two rows or more and every offset
// is within the range.
int16_t checkBandOffsets(Chart* chart, const ChartAxis* yAxis, const ChartAxis* xAxis, int32_t curve, int32_t n,
                         const double* x, const double* y) {
    if (n < 2) return 0;
    const ChartCurve* c = &chart->slots[wrapCurveNumber(curve)];
    const int32_t w = std::abs(toDrawingCoordQuiet(chart, c->shapeValues[kBandWidthField]));
    auto at = [&](int32_t i) {
        BandPoint p{0, 0};
        mapPointToDrawing(chart, x[i], y[i], &p.x, &p.y, xAxis, yAxis, 0);
        return p;
    };
    // Carried through the whole loop, as in the walks, for the parallel case.
    BandPoint o = at(1);
    for (int32_t k = 1; k <= n; ++k) {
        const BandPoint prev = at(k > 1 ? k - 1 : 1), mid = at(k), next = at(k < n ? k + 1 : k);
        const BandPoint first = k == 1 ? mid : prev;
        const BandPoint third = k == 1 ? at(2) : next;
        offsetVertex(first.x, first.y, mid.x, mid.y, third.x, third.y, w, &o.x, &o.y);
        if (!inCurveBandRange(o.x) || !inCurveBandRange(o.y)) return 0;
    }
    return 1;
}

int16_t drawCurveBand(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curve, const double* x,
                      const double* y, int32_t n, int32_t z) {
    ChartCurve* c = &chart->slots[wrapCurveNumber(curve)];
    // A row with an empty value is left out and the band joins its
    // neighbours, as the line and the wall of the curve do (mapped, the
    // empty value stood at a corner of the drawing space).
    OwnedBlock<double> px, py;
    int32_t present = 0;
    for (int32_t i = 1; i <= n; ++i)
        if (isValidValue(x[i]) && isValidValue(y[i])) ++present;
    if (present < n) {
        // One element more than the rows, because they start at 1 and element 0 takes the count.
        if (!px.allocate(present + 1) || !py.allocate(present + 1)) {
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        px[0] = py[0] = present;
        int32_t k = 0;
        for (int32_t i = 1; i <= n; ++i) {
            if (!isValidValue(x[i]) || !isValidValue(y[i])) continue;
            ++k;
            px[k] = x[i];
            py[k] = y[i];
        }
        x = px.get();
        y = py.get();
        n = present;
    }
    if (n < 2) {
        // Told once a computation (see drawCurveArea).
        if (!chart->quietReports && !chart->fewPointsReported)
            showMessage(ids::analysis::tooFewPoints, 1, tableColumnOf(chart->dataStore, c->yColumn), 2);
        chart->fewPointsReported = true;
        return 0;
    }
    setPrimitiveLevel(chart, 255);
    setDrawFlags(chart, 0x0008);
    setAttributes(chart, &c->line2, &c->fill2);
    c->legendSymbolWord |= 0x0810;
    const int16_t outline = (c->options5 & kOutlinedFaces) ? 1 : 0;
    setDrawFlags(chart, outline ? uint16_t{0x0001} : uint16_t{0x0200});
    // The width starts at 0 and is set only after checkBandOffsets agrees.
    Band b{chart, xAxis,   yAxis, x, y, n, z, toDrawingCoord(chart, c->shapeValues[kCurveBandDepthExtentField]),
           0,     outline, {},    {}};
    for (int k = 0; k < 6; ++k) b.box[k] = yAxis->endPoints[k];
    // Offsets out of range draw the band flat in this computation; the
    // curve keeps its width.
    if (checkBandOffsets(chart, yAxis, xAxis, curve, n, x, y))
        b.width = std::abs(toDrawingCoord(chart, c->shapeValues[kBandWidthField]));
    // Declared outside the block below because b.x and b.y point into them until the walks are
    // done.
    OwnedBlock<double> rx, ry;
    if (xAxis->minimum > xAxis->maximum) {
        if (!rx.allocate(n + 1) || !ry.allocate(n + 1)) {
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        rx[0] = ry[0] = n;
        // On an axis running from high to low, ascending rows would map right to left, while the
        // walks test their left and right limits in row order. With n = 3, rows 1, 2, 3 are read
        // from 3, 2, 1.
        for (int32_t j = 1; j <= n; ++j) rx[j] = x[n - j + 1], ry[j] = y[n - j + 1];
        b.x = rx.get();
        b.y = ry.get();
    }
    // Must come before the walks, which hand the view to hasDrawingOrderTurned.
    setupViewProjection(chart, &b.view);
    // A forward walk that reached the end has covered the band, so the backward walk runs only
    // after an early stop.
    if (walkForward(b, 0) != kWalkEnded) walkBackward(b, 1);
    return 1;
}
