// The walker of contour lines. Positions along a line are walk offsets from
// its start point, so that coming back to the first segment is an offset
// reaching the number of walked points.
#include "chart/render/contourwalk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "chart/layout/chartgeometry.h"
#include "chart/model/chart.h"
#include "chart/render/contourindex.h"
#include "framework/base/memory.h"

namespace {

constexpr int32_t kMaxSegmentsTested = 2048;
constexpr int32_t kMinimumMove = 200;

int32_t roundedDistance(int64_t dx, int64_t dy) {
    return static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(dx * dx + dy * dy))));
}

struct Frame {
    int32_t minX;
    int32_t maxX;
    int32_t minY;
    int32_t maxY;
    int32_t x0;
    int32_t x1;
    int32_t y0;
    int32_t y1;
};

Frame frameOf(const TraceContext* c) {
    return Frame{std::min(c->frameFirst0, c->frameFirst1),
                 std::max(c->frameFirst0, c->frameFirst1),
                 std::min(c->frameSecond0, c->frameSecond1),
                 std::max(c->frameSecond0, c->frameSecond1),
                 c->frameFirst0,
                 c->frameFirst1,
                 c->frameSecond0,
                 c->frameSecond1};
}

bool isOnFrame(const Frame& f, int32_t x, int32_t y) { return x == f.x0 || x == f.x1 || y == f.y0 || y == f.y1; }
bool insideFrame(const Frame& f, int32_t x, int32_t y) {
    return x >= f.minX && x <= f.maxX && y >= f.minY && y <= f.maxY;
}

struct Box {
    int32_t minX;
    int32_t minY;
    int32_t maxX;
    int32_t maxY;
};
bool boxesOverlap(const Box& a, const Box& b) {
    // Touching boxes count as overlapping, so the finer tests still see a line that grazes a
    // label.
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}
Box lineBox(const ContourLine& l) { return Box{l.minFirst, l.minSecond, l.maxFirst, l.maxSecond}; }
Box placeBox(const LabelPlace& p) { return Box{p.minX, p.minY, p.maxX, p.maxY}; }

bool insidePlace(const LabelPlace& p, int32_t x, int32_t y) {
    // The corners lie in two separate arrays, hence the step of one int32_t; walkForHachures
    // passes the size of a LinePoint for coordinates inside records.
    return insidePolygon(p.cornerX, p.cornerY, static_cast<int32_t>(sizeof(int32_t)), 4, x, y) != 0;
}

bool segmentCrossesPlace(const LabelPlace& p, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    if (ax == bx && ay == by) return false;
    const Box s{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
    if (!boxesOverlap(s, placeBox(p))) return false;
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        if (segmentsIntersect(ax, ay, bx, by, p.cornerX[k], p.cornerY[k], p.cornerX[n], p.cornerY[n])) return true;
    }
    return false;
}

// Whether any segment of the line (at most its point count and 2048) crosses
// the label's rectangle.
bool lineCrossesPlace(const ContourLine& line, const LabelPlace& p) {
    // Lines of three points or fewer are passed over, which also covers the emptied lines whose
    // points are null.
    if (line.pointCount <= 3 || !boxesOverlap(lineBox(line), placeBox(p))) return false;
    const int32_t segments = std::min(line.pointCount - 1, kMaxSegmentsTested);
    for (int32_t k = 0; k < segments; ++k) {
        const LinePoint& a = line.points[k];
        const LinePoint& b = line.points[k + 1];
        if (segmentCrossesPlace(p, a.first, a.second, b.first, b.second)) return true;
    }
    return false;
}

bool placesCollide(const LabelPlace& a, const LabelPlace& b) {
    if (!boxesOverlap(placeBox(a), placeBox(b))) return false;
    const Box boxA = placeBox(a);
    const Box boxB = placeBox(b);
    for (int k = 0; k < 4; ++k) {
        const int32_t x = a.cornerX[k];
        const int32_t y = a.cornerY[k];
        if (x >= boxB.minX && x <= boxB.maxX && y >= boxB.minY && y <= boxB.maxY && insidePlace(b, x, y)) return true;
        const int32_t u = b.cornerX[k];
        const int32_t v = b.cornerY[k];
        if (u >= boxA.minX && u <= boxA.maxX && v >= boxA.minY && v <= boxA.maxY && insidePlace(a, u, v)) return true;
    }
    return false;
}

// The rectangle along the chord from (sx, sy) to (ex, ey), half the label
// height to each side; its first two corners lie on the side the label's
// foot faces, which the line's side flag turns over.
LabelPlace buildLabelBox(int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t height, int16_t side) {
    LabelPlace p{};
    const double dx = static_cast<double>(ex) - sx;
    const double dy = static_cast<double>(ey) - sy;
    const double length = std::sqrt(dx * dx + dy * dy);
    const int32_t half = height / 2;
    int32_t ox = 0;
    int32_t oy = 0;
    // The offset stands at right angles to the chord. From (0, 0) to (300, 400) with height 100,
    // half is 50 and the offset is (-40, 30), which gives the corners (40, -30), (340, 370), (260,
    // 430) and (-40, 30) when the side flag is set. A chord without length keeps offsets of 0 and
    // avoids a division by zero.
    if (length > 0) {
        ox = static_cast<int32_t>(std::lround(-dy / length * half));
        oy = static_cast<int32_t>(std::lround(dx / length * half));
    }
    if (side == 0) {
        ox = -ox;
        oy = -oy;
    }
    const int32_t xs[4] = {sx - ox, ex - ox, ex + ox, sx + ox};
    const int32_t ys[4] = {sy - oy, ey - oy, ey + oy, sy + oy};
    p.minX = p.maxX = xs[0];
    p.minY = p.maxY = ys[0];
    for (int k = 0; k < 4; ++k) {
        p.cornerX[k] = xs[k];
        p.cornerY[k] = ys[k];
        p.minX = std::min(p.minX, xs[k]);
        p.maxX = std::max(p.maxX, xs[k]);
        p.minY = std::min(p.minY, ys[k]);
        p.maxY = std::max(p.maxY, ys[k]);
    }
    p.startX = sx;
    p.startY = sy;
    p.endX = ex;
    p.endY = ey;
    return p;
}

bool placeUsable(const Frame& f, const LabelPlace& p) {
    return p.minX >= f.minX && p.maxX <= f.maxX && p.minY >= f.minY && p.maxY <= f.maxY;
}

// One walk of a line in label mode.
struct LabelWalk {
    Chart* chart;
    const TraceContext* context;
    ContourLevelTable* table;
    int32_t levelIndex;
    int32_t lineIndex;
    ContourLine* line;
    Frame frame;
    int32_t n;     // walked points (the closing repeat left out)
    int32_t start; // index of the walk's start point
    ContourLine* copy;
    int32_t copied; // walk offset of the last point in the copy
    bool failed;
};

// Wraps round the closed line: with n = 10 and start = 7, offset 5 is point 2.
const LinePoint& contourPointAt(const LabelWalk& w, int32_t offset) { return w.line->points[(w.start + offset) % w.n]; }

void addToCopy(LabelWalk& w, int32_t x, int32_t y, uint8_t flag) {
    if (w.failed) return;
    const LinePoint p{x, y, flag};
    if (!appendLinePoints(w.copy, &p, 1)) w.failed = true;
}

// Copies the points after the last copied one up to walk offset `upTo`.
void copyUpTo(LabelWalk& w, int32_t upTo) {
    // Begins after the last copied offset, so repeated calls for one place add no point twice and
    // a call for an earlier offset does nothing.
    for (int32_t o = w.copied + 1; o <= upTo && !w.failed; ++o) {
        const LinePoint& p = contourPointAt(w, o);
        addToCopy(w, p.first, p.second, 1);
    }
    w.copied = std::max(w.copied, upTo);
}

bool collides(const LabelWalk& w, const LabelPlace& p, const WalkCursor& s, const WalkCursor& e) {
    // Every point the chord passes by lies in the rectangle.
    for (int32_t o = s.segment + 1; o <= e.segment; ++o) {
        const LinePoint& q = contourPointAt(w, o);
        if (!insidePlace(p, q.first, q.second)) return true;
    }
    // The rest of the line, from the first point after the chord's end to the
    // last point before its start, stays out of it.
    const LinePoint& afterEnd = contourPointAt(w, e.segment + 1);
    // The piece of line from the chord's end to the next point touches the rectangle at that end,
    // so testing begins at the next point, or one later when that point is the end itself; the
    // chord's start is treated alike. With n = 20, a chord from point 3 itself to the inside of
    // segment 5 gives from = 6 and to = 22, which is point 2 on the next round, so 16 segments are
    // tested.
    const int32_t from = e.segment + 1 + (afterEnd.first == e.x && afterEnd.second == e.y ? 1 : 0);
    const LinePoint& atStart = contourPointAt(w, s.segment);
    const int32_t to = s.segment + w.n - (atStart.first == s.x && atStart.second == s.y ? 1 : 0);
    const int32_t rest = std::min({to - from, w.line->pointCount, kMaxSegmentsTested});
    for (int32_t k = 0; k < rest; ++k) {
        const LinePoint& a = contourPointAt(w, from + k);
        const LinePoint& b = contourPointAt(w, from + k + 1);
        if (segmentCrossesPlace(p, a.first, a.second, b.first, b.second)) return true;
    }
    // Other lines and the labels of lower levels, found by their boxes.
    struct Near {
        // The visitor is a plain function pointer and cannot capture, so the walk and the place
        // travel through its data pointer.
        const LabelWalk* w;
        const LabelPlace* p;
    } near{&w, &p};
    auto crosses = [](void* data, ContourRef ref) {
        const Near& n = *static_cast<const Near*>(data);
        const LabelWalk& walk = *n.w;
        const ContourLevel& level = walk.table->levels[ref.level];
        if (ref.place >= 0) {
            // Places are found here once their own line has been walked, so labels of a lower
            // level count only if that level was walked earlier.
            if (walk.context->view3D || !walk.context->labelsOn || ref.level >= walk.levelIndex || !level.mainLevel)
                return false;
            return placesCollide(level.lines[ref.line].labels[ref.place], *n.p);
        }
        // Other lines of the same level count in both views, while the line itself was tested
        // above. Lines of other levels, higher ones included, count in the flat view if theirs is
        // a main level.
        if (ref.level == walk.levelIndex)
            return ref.line != walk.lineIndex && lineCrossesPlace(level.lines[ref.line], *n.p);
        if (walk.context->view3D || !level.mainLevel) return false;
        return lineCrossesPlace(level.lines[ref.line], *n.p);
    };
    return visitNearContours(w.table, p.minX, p.minY, p.maxX, p.maxY, crosses, &near);
}

bool addPlace(LabelWalk& w, const LabelPlace& p) {
    ContourLine* line = w.line;
    if (line->labelCount == line->labelCapacity) {
        const int64_t grown = line->labelCapacity < 4 ? 4 : static_cast<int64_t>(line->labelCapacity) * 2;
        const int64_t bytes = grown * static_cast<int64_t>(sizeof(LabelPlace));
        if (bytes > INT32_MAX) return false;
        void* block = reallocMem(line->labels, static_cast<int32_t>(bytes),
                                 line->labelCapacity * static_cast<int32_t>(sizeof(LabelPlace)));
        if (!block) return false;
        line->labels = static_cast<LabelPlace*>(block);
        line->labelCapacity = static_cast<int32_t>(grown);
    }
    // The place is stored before it is indexed, because the index is given its number in the
    // labels array.
    line->labels[line->labelCount++] = p;
    return indexLabelPlace(w.table, w.levelIndex, w.lineIndex, line->labelCount - 1);
}

void finishCopyBox(ContourLine* copy, int16_t side) {
    copy->side = side;
    // With fewer than 3 points the copy becomes an empty record, and the hachure mode of
    // walkLinePath then falls back to the line itself.
    if (copy->pointCount < 3) {
        freeMem(copy->points);
        *copy = ContourLine{};
        copy->width = -1;
        copy->height = -1;
        return;
    }
    copy->minFirst = copy->maxFirst = copy->points[0].first;
    copy->minSecond = copy->maxSecond = copy->points[0].second;
    for (int32_t k = 1; k < copy->pointCount; ++k) {
        copy->minFirst = std::min(copy->minFirst, copy->points[k].first);
        copy->maxFirst = std::max(copy->maxFirst, copy->points[k].first);
        copy->minSecond = std::min(copy->minSecond, copy->points[k].second);
        copy->maxSecond = std::max(copy->maxSecond, copy->points[k].second);
    }
    copy->width = copy->maxFirst - copy->minFirst;
    copy->height = copy->maxSecond - copy->minSecond;
}

// The first point off the frame (or whose way to the next leaves it), -1
// when the whole line runs along the frame.
int32_t firstPointOffFrame(const ContourLine& line, int32_t n, const Frame& f) {
    for (int32_t k = 0; k < n; ++k) {
        const LinePoint& p = line.points[k];
        const LinePoint& q = line.points[(k + 1) % n];
        // The midpoint tells a stretch along the frame from a chord across it. On a frame from 0
        // to 1000 the points (0, 400) and (600, 0) both lie on it, but (300, 200) between them
        // does not. Halving the difference avoids the sum of two large coordinates.
        const int32_t mx = p.first + (q.first - p.first) / 2;
        const int32_t my = p.second + (q.second - p.second) / 2;
        if (!isOnFrame(f, p.first, p.second) || !isOnFrame(f, mx, my)) return k == n - 1 ? 0 : k;
    }
    return -1;
}

bool segmentOnFrame(const LabelWalk& w, int32_t offset) {
    const LinePoint& p = contourPointAt(w, offset);
    const LinePoint& q = contourPointAt(w, offset + 1);
    return isOnFrame(w.frame, p.first, p.second) &&
           isOnFrame(w.frame, p.first + (q.first - p.first) / 2, p.second + (q.second - p.second) / 2);
}

void walkForLabels(LabelWalk& w) {
    const TraceContext* c = w.context;
    const int32_t spacing = c->labelSpacing;
    // A blocked label is shifted by a tenth of the spacing, at least 200: spacing 5000 gives 500,
    // spacing 1000 gives 200.
    const int32_t move = std::max(spacing / 10, kMinimumMove);
    const LinePoint& first = contourPointAt(w, 0);
    addToCopy(w, first.first, first.second, 1);
    w.copied = 0;
    WalkCursor current{0, first.first, first.second};
    // Set at the beginning of a stretch off the frame. After the first label placed there the walk
    // goes on by half the spacing, later by all of it: with 4000, first 2000 and then 4000.
    bool halfNext = true;
    bool placedAny = false;
    for (;;) {
        // A stretch along the frame gets no label.
        int32_t segment = current.segment;
        while (segment < w.n && segmentOnFrame(w, segment)) ++segment;
        if (segment >= w.n) break;
        if (segment != current.segment) {
            const LinePoint& p = contourPointAt(w, segment);
            current = WalkCursor{segment, p.first, p.second};
            copyUpTo(w, segment);
            halfNext = true;
        }
        copyUpTo(w, current.segment);
        if (w.failed) return;
        WalkCursor chordEnd{};
        // The chord is as long as the label is wide. When this round of the line has no such chord
        // left, the walk ends and the rest is copied below.
        if (!stepAlongLine(w.line->points, w.n, w.start, current, c->labelWidth, &chordEnd)) break;
        WalkCursor chordStart = current;
        LabelPlace place =
            buildLabelBox(chordStart.x, chordStart.y, chordEnd.x, chordEnd.y, c->labelHeight, w.line->side);
        bool placed = false;
        bool dropped = false;
        // There are three ways out. A free place is taken; a shift that finds no further chord
        // sets dropped and ends the walk; a rectangle that leaves the frame ends the loop with
        // neither flag, and the walk goes on one spacing beyond the chord's end.
        while (placeUsable(w.frame, place)) {
            if (!collides(w, place, chordStart, chordEnd)) {
                placed = true;
                break;
            }
            WalkCursor moved{};
            if (!stepAlongLine(w.line->points, w.n, w.start, chordStart, move, &moved) ||
                !stepAlongLine(w.line->points, w.n, w.start, moved, c->labelWidth, &chordEnd)) {
                dropped = true;
                break;
            }
            chordStart = moved;
            place = buildLabelBox(chordStart.x, chordStart.y, chordEnd.x, chordEnd.y, c->labelHeight, w.line->side);
        }
        if (dropped) break;
        int32_t distance = spacing;
        if (placed) {
            copyUpTo(w, chordStart.segment);
            const ContourLine& copy = *w.copy;
            if (copy.pointCount == 0 || copy.points[copy.pointCount - 1].first != chordStart.x ||
                copy.points[copy.pointCount - 1].second != chordStart.y)
                addToCopy(w, chordStart.x, chordStart.y, 1);
            addToCopy(w, chordEnd.x, chordEnd.y, 3);
            // Counting the chord end's segment as copied leaves out the points under the label:
            // for a chord from segment 4 to segment 6, points 5 and 6 are skipped and the copy
            // goes on at 7.
            w.copied = std::max(w.copied, chordEnd.segment);
            if (w.failed || !addPlace(w, place)) {
                w.failed = true;
                return;
            }
            placedAny = true;
            if (halfNext) distance = spacing / 2;
            halfNext = false;
        }
        WalkCursor next{};
        // A distance of at least 1 keeps the walk moving when the spacing is 0.
        if (!stepAlongLine(w.line->points, w.n, w.start, chordEnd, std::max(distance, 1), &next)) break;
        current = next;
    }
    if (!placedAny) {
        // No label: the copy is the line once around from the start.
        w.copy->pointCount = 0;
        // With -1 the call below starts again at offset 0 and copies n + 1 points.
        w.copied = -1;
    }
    // Offset n is the start point once more, which closes the copy.
    copyUpTo(w, w.n);
}

// The edges of a polygon filed by rows of its height, so that the test of
// a tick's end looks only at the edges that reach the end's height; the same
// answer as insidePolygon, which a long line would make slow for each tick.
struct EdgeRows {
    const LinePoint* points = nullptr;
    // Stays 0 until build has run, which setTick takes as the sign to use insidePolygon.
    int32_t count = 0;
    int32_t minY = 0;
    int32_t maxY = 0;
    double rowHeight = 1;
    std::vector<std::vector<int32_t>> rows; // numbers of the edges from point k to k + 1

    int32_t rowOf(int32_t y) const {
        const double r = std::floor((static_cast<double>(y) - minY) / rowHeight);
        return static_cast<int32_t>(std::clamp(r, 0.0, static_cast<double>(rows.size() - 1)));
    }
    void build(const LinePoint* pts, int32_t m) {
        points = pts;
        count = m;
        minY = maxY = pts[0].second;
        for (int32_t k = 1; k < m; ++k) {
            minY = std::min(minY, pts[k].second);
            maxY = std::max(maxY, pts[k].second);
        }
        // One row for every four points, within 1 to 4096. With 400 points and heights from 0 to
        // 9999 there are 100 rows of height 100, and y = 250 falls in row 2.
        const int32_t n = std::clamp(m / 4, 1, 4096);
        rowHeight = std::max(1.0, (static_cast<double>(maxY) - minY + 1) / n);
        rows.resize(static_cast<size_t>(n));
        for (int32_t k = 0; k < m; ++k) {
            const LinePoint& a = pts[k];
            const LinePoint& b = pts[k + 1 < m ? k + 1 : 0];
            const int32_t last = rowOf(std::max(a.second, b.second));
            // An edge is filed in each row it passes, so contains has to read one row alone. The
            // last point is joined to the first.
            for (int32_t r = rowOf(std::min(a.second, b.second)); r <= last; ++r) rows[r].push_back(k);
        }
    }
    bool contains(int32_t px, int32_t py) const {
        if (py < minY || py > maxY) return false;
        bool inside = false;
        for (const int32_t k : rows[rowOf(py)]) {
            const LinePoint& a = points[k];
            const LinePoint& b = points[k + 1 < count ? k + 1 : 0];
            if (pointOrientation(a.first, a.second, b.first, b.second, px, py) == 0) return true;
            // The comparison is open on one side, so where two edges run on through a vertex at
            // height py, one of them counts and not both.
            if ((a.second > py) == (b.second > py)) continue;
            const double cross = (static_cast<double>(b.first) - a.first) * (static_cast<double>(py) - a.second) -
                                 (static_cast<double>(px) - a.first) * (static_cast<double>(b.second) - a.second);
            // Flips for an edge crossed at a larger x than px; an odd number of such crossings
            // means inside.
            if ((b.second > a.second) == (cross > 0.0)) inside = !inside;
        }
        return inside;
    }
};

void walkForHachures(const TraceContext* c, ContourLine* record, bool* failed) {
    freeMem(record->hachures);
    record->hachures = nullptr;
    record->hachureCount = 0;
    record->hachureCapacity = 0;
    const Frame f = frameOf(c);
    // At least 1, or the loop along a segment would not advance.
    const int32_t spacing = std::max(c->hachureSpacing, 1);
    const int32_t length = c->hachureLength;
    const LinePoint* pts = record->points;
    const int32_t m = record->pointCount;
    // The ticks go to the right of the way along the line; on a line that
    // runs round its region the other way they are turned over, so that they
    // point into it.
    double twiceArea = 0;
    for (int32_t k = 0; k + 1 < m; ++k) {
        twiceArea += static_cast<double>(pts[k].first) * pts[k + 1].second -
                     static_cast<double>(pts[k + 1].first) * pts[k].second;
    }
    const int32_t turn = twiceArea > 0 ? -1 : 1;
    EdgeRows edges;
    if (m > 32) {
        try {
            edges.build(pts, m);
        } catch (const std::bad_alloc&) {
            *failed = true;
            return;
        }
    }
    ContourLine ticks{}; // collects the pairs through the line's point appender
    auto setTick = [&](double x, double y, const LinePoint& a, const LinePoint& b) {
        const int32_t px = static_cast<int32_t>(std::lround(x));
        const int32_t py = static_cast<int32_t>(std::lround(y));
        const double dx = static_cast<double>(b.first) - a.first;
        const double dy = static_cast<double>(b.second) - a.second;
        int32_t ta = 0;
        int32_t tb = length;
        // The tick stands at right angles to the segment. For a segment of (300, 400) and length
        // 100, s is 4/3, across is 60 and the legs are 60 and 80, so with turn 1 the tick ends at
        // (80, -60) from its foot. A vertical segment keeps legs of 0 and the full length.
        if (dx != 0) {
            const double s = std::fabs(dy / dx);
            // Both legs from the exact across-step, so that a steep segment's
            // tick keeps its length.
            const double across = length / std::sqrt(s * s + 1);
            ta = static_cast<int32_t>(std::lround(across));
            tb = static_cast<int32_t>(std::lround(s * across));
        }
        const int32_t ex = px + turn * (dy < 0 ? -tb : tb);
        const int32_t ey = py + turn * (dx >= 0 ? -ta : ta);
        // A tick that leaves the frame or ends outside the line is left out, yet its place is used
        // up, so the ticks after it keep their distances.
        if (!insideFrame(f, px, py) || !insideFrame(f, ex, ey)) return;
        const bool inside = edges.count ? edges.contains(ex, ey)
                                        : insidePolygon(&pts[0].first, &pts[0].second,
                                                        static_cast<int32_t>(sizeof(LinePoint)), m, ex, ey);
        if (!inside) return;
        const LinePoint pair[2] = {{px, py, 1}, {ex, ey, 1}};
        if (!appendLinePoints(&ticks, pair, 2)) *failed = true;
    };
    double need = 0; // distance along the line to the next tick
    bool firstSet = false;
    for (int32_t k = 0; k + 1 < m && !*failed; ++k) {
        const LinePoint& a = pts[k];
        const LinePoint& b = pts[k + 1];
        if (b.flag == 3) { // a label gap: the ticks go on from its end
            need = firstSet ? spacing : 0;
            continue;
        }
        const double dx = static_cast<double>(b.first) - a.first;
        const double dy = static_cast<double>(b.second) - a.second;
        const double segment = std::sqrt(dx * dx + dy * dy);
        // Repeated points have no direction and would divide by zero; need is carried over
        // unchanged.
        if (segment == 0) continue;
        double at = need;
        // With spacing 100, need 30 and a segment of 250, ticks stand at 30, 130 and 230, and 80
        // is carried into the next segment. The very first tick is followed by half a spacing.
        while (at <= segment && !*failed) {
            setTick(a.first + dx * at / segment, a.second + dy * at / segment, a, b);
            at += firstSet ? spacing : spacing / 2;
            firstSet = true;
        }
        need = at - segment;
    }
    // The array passes to the record, which owns it from here on, so ticks must not be released.
    // After a failed append the pairs collected so far are handed over too.
    record->hachures = ticks.points;
    record->hachureCount = ticks.pointCount;
    record->hachureCapacity = ticks.capacity;
}

} // namespace

bool stepAlongLine(const LinePoint* points, int32_t n, int32_t start, WalkCursor from, int32_t distance,
                   WalkCursor* to) {
    // The distance is measured straight from the starting place and not along the line, which
    // makes the result the far end of a chord. Segments are taken up to offset n - 1, so a walk
    // built on this goes round the line at most once.
    if (n < 2) return false;
    auto at = [&](int32_t offset) -> const LinePoint& { return points[(start + offset) % n]; };
    const LinePoint& end = at(from.segment + 1);
    const int64_t ex = static_cast<int64_t>(end.first) - from.x;
    const int64_t ey = static_cast<int64_t>(end.second) - from.y;
    // The target lies on the rest of the current segment. From (0, 0) towards (300, 400), distance
    // 250 gives (150, 200). Segments along an axis are moved directly, without rounding.
    if (roundedDistance(ex, ey) >= distance) {
        int32_t x = from.x;
        int32_t y = from.y;
        if (ex == 0) {
            y += ey < 0 ? -distance : distance;
        } else if (ey == 0) {
            x += ex < 0 ? -distance : distance;
        } else {
            const double length = std::sqrt(static_cast<double>(ex * ex + ey * ey));
            x += static_cast<int32_t>(std::lround(static_cast<double>(ex) / length * distance));
            y += static_cast<int32_t>(std::lround(static_cast<double>(ey) / length * distance));
        }
        *to = WalkCursor{from.segment, x, y};
        return true;
    }
    for (int32_t k = from.segment + 1; k < n; ++k) {
        const LinePoint& a = at(k);
        const LinePoint& b = at(k + 1);
        if (a.first == b.first && a.second == b.second) continue;
        const int32_t da =
            roundedDistance(static_cast<int64_t>(a.first) - from.x, static_cast<int64_t>(a.second) - from.y);
        const int32_t db =
            roundedDistance(static_cast<int64_t>(b.first) - from.x, static_cast<int64_t>(b.second) - from.y);
        // Takes the first segment that starts within the circle and ends on or beyond it; a line
        // that winds about inside the circle is followed until it leaves.
        if (da > distance || db < distance) continue;
        int32_t x = a.first;
        int32_t y = a.second;
        // The distances compared above are rounded, so the exact circle may miss the segment; its
        // first point then serves.
        if (!intersectSegmentCircle(from.x, from.y, distance, a.first, a.second, b.first, b.second, &x, &y)) {
            x = a.first;
            y = a.second;
        }
        *to = WalkCursor{k, x, y};
        return true;
    }
    return false;
}

int16_t walkLinePath(Chart* chart, const TraceContext* context, ContourLevelTable* table, int32_t levelIndex,
                     int32_t lineIndex, ContourLine* line, int16_t mode) {
    if (mode == walkmode::hachures) {
        // The ticks leave room for the labels if the label walk ran before and its copy has
        // points; they are stored in whichever record was walked.
        ContourLine* record = line->gapped && line->gapped->pointCount > 0 ? line->gapped : line;
        bool failed = false;
        walkForHachures(context, record, &failed);
        if (failed) {
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        return 1;
    }

    if (line->gapped) {
        freeContourLine(line->gapped);
        freeMem(line->gapped);
        line->gapped = nullptr;
    }
    freeMem(line->labels);
    line->labels = nullptr;
    line->labelCount = 0;
    line->labelCapacity = 0;
    ContourLine* copy = static_cast<ContourLine*>(allocMem(static_cast<int32_t>(sizeof(ContourLine))));
    if (!copy) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    // Attached at once, so that after a later failure the copy is still released with the line.
    line->gapped = copy;
    const Frame frame = frameOf(context);
    // Has to come before the walk, as collides asks the index and addPlace files into it.
    if (!ensureContourIndex(table, frame.minX, frame.minY, frame.maxX, frame.maxY)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    // The last point repeats the first and is left out of the count. An emptied line gives n = -1
    // and takes the plain copy below, where appending 0 points succeeds and finishCopyBox makes an
    // empty record.
    const int32_t n = line->pointCount - 1;
    const int32_t start = n >= 2 ? firstPointOffFrame(*line, n, frame) : -1;
    bool failed = false;
    if (start < 0) {
        if (!appendLinePoints(copy, line->points, line->pointCount)) failed = true;
    } else {
        LabelWalk w{chart, context, table, levelIndex, lineIndex, line, frame, n, start, copy, -1, false};
        walkForLabels(w);
        failed = w.failed;
    }
    finishCopyBox(copy, line->side);
    if (failed) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    return 1;
}
