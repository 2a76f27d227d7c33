// The neighbour groups of the gridding over a tree of boxes of points.
#include "chart/render/gridneighbours.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/layout/griddingrequest.h"
#include "framework/base/missingvalue.h"

namespace {

using Wide = __int128;

constexpr int32_t kBucketPoints = 8;
// The widest square of ring steps gathered around a node; groups that reach
// farther search on their own.
constexpr int64_t kMostGatherSteps = 8;
constexpr Wide kGridFar = Wide{1} << 62;

bool isGridValuePresent(double v) { return v < kMissingValue && v > -kMissingValue; }

// a / b rounded up, a >= 0, b > 0, `inverse` being 1.0 / b. Below 2^52
// without a division (the slowest step of a node's search): the product
// with the inverse, within one or two of the quotient, set right by
// products of integers.
int64_t wholeStepsOf(int64_t a, int64_t b, double inverse) {
    if (a >= (int64_t{1} << 52) || b >= (int64_t{1} << 52)) return a / b + (a % b != 0 ? 1 : 0);
    // Products below 2^53 + 2^53: no overflow.
    auto q = static_cast<int64_t>(static_cast<double>(a) * inverse);
    while (q * b < a) ++q;
    while (q > 0 && (q - 1) * b >= a) --q;
    return q;
}

int64_t floorDivide(int64_t a, int64_t b) { return a / b - ((a % b != 0 && a < 0) ? 1 : 0); }

// One group of one node.
struct Group {
    int quadrant = 0; // 0 rows and columns up, 1 rows up and columns down, 2, 3 likewise
    int half = -1;    // octant half, -1 for the whole quadrant
    int64_t nr = 0, nc = 0, sr = 0, sc = 0;
    int64_t lastStep = 1;
    int32_t budget = 1;
    bool rowsUp() const { return quadrant < 2; }
    bool columnsUp() const { return quadrant == 0 || quadrant == 2; }
};

// Whether a point lies in the group's quadrant (and octant).
bool inGroup(const Group& g, int64_t r, int64_t c) {
    const int64_t dr = r - g.nr, dc = c - g.nc;
    switch (g.quadrant) {
        case 0:
            if (r < g.sr || c < g.sc + 1) return false;
            return g.half < 0 || (g.half == 0 ? dc >= dr : dc < dr);
        case 1:
            if (r < g.sr + 1 || c > g.sc) return false;
            return g.half < 0 || (g.half == 0 ? dr >= -dc : dr < -dc);
        case 2:
            if (r > g.sr - 1 || c < g.sc) return false;
            return g.half < 0 || (g.half == 0 ? dc >= -dr : dc < -dr);
        default:
            if (r > g.sr || c > g.sc - 1) return false;
            return g.half < 0 || (g.half == 0 ? -dr >= -dc : -dr < -dc);
    }
}

double squaredGap(int64_t n, int64_t low, int64_t high) {
    const int64_t gap = n < low ? low - n : (n > high ? n - high : 0);
    const auto d = static_cast<double>(gap);
    return d * d;
}

int64_t gapTo(int64_t n, int64_t low, int64_t high) { return n < low ? low - n : (n > high ? n - high : 0); }

// Whether a box can hold points of the group.
bool boxMeetsGroup(const Group& g, const NeighbourBox& b) {
    bool meets = false;
    switch (g.quadrant) {
        case 0: meets = b.r1 >= g.sr && b.c1 >= g.sc + 1; break;
        case 1: meets = b.r1 >= g.sr + 1 && b.c0 <= g.sc; break;
        case 2: meets = b.r0 <= g.sr - 1 && b.c1 >= g.sc; break;
        default: meets = b.r0 <= g.sr && b.c0 <= g.sc - 1;
    }
    if (!meets || g.half < 0) return meets;
    // The octants split a quadrant by a diagonal through the node.
    const Wide dr0 = static_cast<Wide>(b.r0) - g.nr, dr1 = static_cast<Wide>(b.r1) - g.nr;
    const Wide dc0 = static_cast<Wide>(b.c0) - g.nc, dc1 = static_cast<Wide>(b.c1) - g.nc;
    const bool difference = g.quadrant == 0 || g.quadrant == 3; // dc - dr, else dc + dr
    const Wide most = difference ? dc1 - dr0 : dc1 + dr1;
    const Wide least = difference ? dc0 - dr1 : dc0 + dr0;
    return g.half == 0 ? most >= 0 : least < 0;
}

// The first rectangle of the group that holds a point `rows`, `columns`
// away from the group's start.
int64_t stepOf(const NeighbourSearch& s, int64_t rows, int64_t columns) {
    return std::max<int64_t>({1, wholeStepsOf(rows, s.ringRows, s.inverseRingRows),
                              wholeStepsOf(columns, s.ringColumns, s.inverseRingColumns)});
}

bool laterCandidate(const NeighbourCandidate& a, const NeighbourCandidate& b) {
    if (a.step != b.step) return a.step > b.step;
    if (a.squared != b.squared) return a.squared > b.squared;
    return a.item > b.item;
}

struct GroupState {
    int32_t taken = 0, queued = 0, distinct = 0;
};

void enqueue(NeighbourSearch& s, GroupState& st, const NeighbourCandidate& c) {
    s.queue[st.queued++] = c;
    std::push_heap(s.queue.get(), s.queue.get() + st.queued, laterCandidate);
}

void enqueueBox(NeighbourSearch& s, const Group& g, GroupState& st, int32_t box) {
    const NeighbourBox& b = s.boxes[box];
    if (!boxMeetsGroup(g, b)) return;
    enqueue(s, st,
            {stepOf(s, gapTo(g.sr, b.r0, b.r1), gapTo(g.sc, b.c0, b.c1)),
             squaredGap(g.nr, b.r0, b.r1) + squaredGap(g.nc, b.c0, b.c1), -(box + 1)});
}

// A point of a rectangle up to the current one: kept unless the group is
// full with nearer distances.
void takePoint(NeighbourSearch& s, const Group& g, GroupState& st, const NeighbourCandidate& c) {
    double* d = s.distinct.get();
    if (st.distinct == g.budget && c.squared > d[g.budget - 1]) return;
    s.taken[st.taken++] = c;
    double* at = std::lower_bound(d, d + st.distinct, c.squared);
    if (at != d + st.distinct && *at == c.squared) return;
    const int32_t kept = std::min(st.distinct, g.budget - 1);
    for (double* p = d + kept; p > at; --p) *p = *(p - 1);
    *at = c.squared;
    st.distinct = kept + 1;
}

// Opens a box: its halves, or the points of its bucket that the group holds.
// A point of a rectangle up to the current one, k, is taken at once; the
// others wait for their rectangle.
void openBox(NeighbourSearch& s, const Group& g, GroupState& st, int32_t box, int64_t k) {
    const NeighbourBox& b = s.boxes[box];
    if (b.low) {
        enqueueBox(s, g, st, b.low);
        enqueueBox(s, g, st, b.high);
        return;
    }
    for (int32_t at = b.begin; at < b.end; ++at) {
        const int32_t p = s.order[at];
        const int64_t r = s.rowPos[p], c = s.columnPos[p];
        if (!inGroup(g, r, c) || !isGridValuePresent(s.values[p])) continue;
        const auto fr = static_cast<double>(r - g.nr), fc = static_cast<double>(c - g.nc);
        const NeighbourCandidate point{stepOf(s, r > g.sr ? r - g.sr : g.sr - r, c > g.sc ? c - g.sc : g.sc - c),
                                       fr * fr + fc * fc, p};
        if (point.step <= k)
            takePoint(s, g, st, point);
        else
            enqueue(s, st, point);
    }
}

// The group's entries from the points of its rectangles up to its last,
// nearest first, each distance the weighted average of its points (weight
// k - step + 1 for a group that stops at rectangle k).
void appendEntries(NeighbourSearch& s, NeighbourCandidate* t, NeighbourCandidate* end, int64_t k) {
    std::sort(t, end, [](const NeighbourCandidate& a, const NeighbourCandidate& b) {
        return a.squared < b.squared || (a.squared == b.squared && a.item < b.item);
    });
    for (const NeighbourCandidate* c = t; c != end;) {
        const NeighbourCandidate* run = c;
        double sum = 0.0, weight = 0.0;
        for (; run != end && run->squared == c->squared; ++run) {
            const auto w = static_cast<double>(k - run->step + 1);
            sum += s.values[run->item] * w;
            weight += w;
        }
        s.entries[s.fill++] = {run - c == 1 ? s.values[c->item] : sum / weight, c->squared};
        c = run;
    }
}

// Searches one group and appends its entries, nearest first. Candidates
// come in the order of their first rectangle, nearest first within it; the
// group stops after the first rectangle that holds `budget` distinct
// distances, and within it once no nearer candidate is left.
void searchGroup(NeighbourSearch& s, Group& g) {
    const int64_t rowReach = g.rowsUp() ? s.rowBound - g.sr : g.sr;
    const int64_t columnReach = g.columnsUp() ? s.columnBound - g.sc : g.sc;
    g.lastStep =
        std::max<int64_t>({1, floorDivide(rowReach, s.ringRows) + 1, floorDivide(columnReach, s.ringColumns) + 1});
    GroupState st;
    if (s.boxCount) enqueueBox(s, g, st, 0);
    int64_t k = 0;
    while (st.queued) {
        const NeighbourCandidate top = s.queue[0];
        if (top.step > k) {
            if (st.distinct >= g.budget) break;
            k = top.step;
        }
        if (st.distinct == g.budget && top.squared > s.distinct[g.budget - 1]) break;
        std::pop_heap(s.queue.get(), s.queue.get() + st.queued, laterCandidate);
        --st.queued;
        if (top.item > 0)
            takePoint(s, g, st, top);
        else
            openBox(s, g, st, -top.item - 1, k);
    }
    if (st.distinct < g.budget) k = g.lastStep;
    // The kept distances, each the weighted average of its points.
    const double farthest =
        st.distinct == g.budget ? s.distinct[g.budget - 1] : std::numeric_limits<double>::infinity();
    NeighbourCandidate* t = s.taken.get();
    NeighbourCandidate* end =
        std::remove_if(t, t + st.taken, [&](const NeighbourCandidate& c) { return c.squared > farthest; });
    appendEntries(s, t, end, k);
}

// The points with a value in rows r0..r1 and columns c0..c1 appended to
// s.gathered after its first `count`; the new count.
int32_t gatherPoints(NeighbourSearch& s, int32_t box, int64_t r0, int64_t r1, int64_t c0, int64_t c1, int32_t count) {
    const NeighbourBox& b = s.boxes[box];
    if (b.r1 < r0 || b.r0 > r1 || b.c1 < c0 || b.c0 > c1) return count;
    if (b.low) {
        count = gatherPoints(s, b.low, r0, r1, c0, c1, count);
        return gatherPoints(s, b.high, r0, r1, c0, c1, count);
    }
    for (int32_t at = b.begin; at < b.end; ++at) {
        const int32_t p = s.order[at];
        const int64_t r = s.rowPos[p], c = s.columnPos[p];
        if (r < r0 || r > r1 || c < c0 || c > c1 || !isGridValuePresent(s.values[p])) continue;
        s.gathered[count++] = p;
    }
    return count;
}

// The same from the cells of ring steps that meet the rectangle, row of
// cells after row of cells (each row's cells lie together), into s.gathered.
int32_t gatherFromCells(NeighbourSearch& s, int64_t r0, int64_t r1, int64_t c0, int64_t c1) {
    if (r1 < 0 || c1 < 0 || r0 > s.rowBound || c0 > s.columnBound) return 0;
    const int64_t rowLow = r0 <= 0 ? 0 : r0 / s.ringRows, rowHigh = std::min(s.cellRows - 1, r1 / s.ringRows);
    const int64_t columnLow = c0 <= 0 ? 0 : c0 / s.ringColumns;
    const int64_t columnHigh = std::min(s.cellColumns - 1, c1 / s.ringColumns);
    int32_t count = 0;
    for (int64_t row = rowLow; row <= rowHigh; ++row) {
        const int64_t cells = row * s.cellColumns;
        const int32_t end = s.cellStart[cells + columnHigh + 1];
        for (int32_t at = s.cellStart[cells + columnLow]; at < end; ++at) {
            const int32_t p = s.cellPoints[at];
            const int64_t r = s.rowPos[p], c = s.columnPos[p];
            if (r < r0 || r > r1 || c < c0 || c > c1 || !isGridValuePresent(s.values[p])) continue;
            s.gathered[count++] = p;
        }
    }
    return count;
}

// Sorts the points into cells of one ring step; no cells where they would
// be more than a few per point (the tree serves alone). False when memory
// ran out.
bool prepareCells(NeighbourSearch& s) {
    s.cellRows = 0;
    const int32_t m = s.points;
    if (m <= 0) return true;
    const int64_t rows = s.rowBound / s.ringRows + 1, columns = s.columnBound / s.ringColumns + 1;
    if (rows > (int64_t{4} * m + 4096) / columns) return true;
    const int64_t cells = rows * columns;
    if (!s.cellStart.allocate(static_cast<int32_t>(cells + 1)) || !s.cellPoints.allocate(m)) return false;
    auto cellOf = [&](int32_t p) { return s.rowPos[p] / s.ringRows * columns + s.columnPos[p] / s.ringColumns; };
    for (int32_t p = 1; p <= m; ++p) ++s.cellStart[cellOf(p) + 1];
    for (int64_t k = 1; k <= cells; ++k) s.cellStart[k] += s.cellStart[k - 1];
    // Each cell's start moves to its end as it fills, which is the next
    // cell's start: shifted back by one cell afterwards.
    for (int32_t p = 1; p <= m; ++p) s.cellPoints[s.cellStart[cellOf(p)]++] = p;
    for (int64_t k = cells; k > 0; --k) s.cellStart[k] = s.cellStart[k - 1];
    s.cellStart[0] = 0;
    s.cellRows = rows;
    s.cellColumns = columns;
    return true;
}

// The group (quadrant * 2 + octant half, or quadrant * 2 without halves)
// of a point around the node, as inGroup has them; -1 for none.
int groupIndexOf(const Group& g, int64_t r, int64_t c, bool octants) {
    int quadrant = 0;
    if (r >= g.sr && c >= g.sc + 1)
        quadrant = 0;
    else if (r >= g.sr + 1 && c <= g.sc)
        quadrant = 1;
    else if (r <= g.sr - 1 && c >= g.sc)
        quadrant = 2;
    else if (r <= g.sr && c <= g.sc - 1)
        quadrant = 3;
    else
        return -1;
    if (!octants) return 2 * quadrant;
    const int64_t dr = r - g.nr, dc = c - g.nc;
    const bool first = quadrant == 0 ? dc >= dr : quadrant == 1 ? dr >= -dc : quadrant == 2 ? dc >= -dr : -dr >= -dc;
    return 2 * quadrant + (first ? 0 : 1);
}

// |a - b| / R rounded up, for a = qa R + ra and b = qb R + rb (0 <= ra,
// rb < R): the whole steps between them, and one more for a rest beyond.
int64_t stepsBetween(int64_t qa, int64_t ra, int64_t qb, int64_t rb) {
    if (qa > qb || (qa == qb && ra > rb)) return qa - qb + (ra > rb ? 1 : 0);
    return qb - qa + (rb > ra ? 1 : 0);
}

// The gathered points of rectangles up to `covered` sorted by their group
// into s.nearby, group after group; counts[i] the number of group i's.
void sortGathered(NeighbourSearch& s, const Group& g, int32_t gathered, int64_t covered, bool octants,
                  int32_t counts[8]) {
    // s.taken is free until a group searches on its own.
    NeighbourCandidate* t = s.taken.get();
    int32_t n = 0;
    for (int i = 0; i < 8; ++i) counts[i] = 0;
    // The group's start as whole ring steps and the rest.
    const int64_t startRows = floorDivide(g.sr, s.ringRows), startRowRest = g.sr - startRows * s.ringRows;
    const int64_t startColumns = floorDivide(g.sc, s.ringColumns);
    const int64_t startColumnRest = g.sc - startColumns * s.ringColumns;
    for (int32_t i = 0; i < gathered; ++i) {
        const int32_t p = s.gathered[i];
        const int64_t r = s.rowPos[p], c = s.columnPos[p];
        const int group = groupIndexOf(g, r, c, octants);
        if (group < 0) continue;
        // As stepOf, without a division.
        const int64_t step =
            std::max<int64_t>({1, stepsBetween(s.rowSteps[p], s.rowRest[p], startRows, startRowRest),
                               stepsBetween(s.columnSteps[p], s.columnRest[p], startColumns, startColumnRest)});
        if (step > covered) continue;
        const auto fr = static_cast<double>(r - g.nr), fc = static_cast<double>(c - g.nc);
        t[n] = {step, fr * fr + fc * fc, p};
        s.gathered[n++] = group; // n <= i: the places read already
        ++counts[group];
    }
    int32_t start[8];
    for (int i = 0, at = 0; i < 8; at += counts[i], ++i) start[i] = at;
    for (int32_t j = 0; j < n; ++j) s.nearby[start[s.gathered[j]]++] = t[j];
}

// The group's entries from its gathered points t[0, n), which hold every
// point of its rectangles up to `covered`; false (nothing appended) when the
// group needs a rectangle beyond. *needed: the rectangle it stopped at.
bool groupFromGathered(NeighbourSearch& s, Group& g, NeighbourCandidate* t, int32_t n, int64_t covered,
                       int64_t* needed) {
    const int64_t rowReach = g.rowsUp() ? s.rowBound - g.sr : g.sr;
    const int64_t columnReach = g.columnsUp() ? s.columnBound - g.sc : g.sc;
    g.lastStep =
        std::max<int64_t>({1, floorDivide(rowReach, s.ringRows) + 1, floorDivide(columnReach, s.ringColumns) + 1});
    std::sort(t, t + n, [](const NeighbourCandidate& a, const NeighbourCandidate& b) { return a.step < b.step; });
    // The budget nearest distinct distances, rectangle by rectangle, up to
    // the first rectangle that holds `budget` of them.
    double* d = s.distinct.get();
    int32_t distinct = 0, used = 0;
    int64_t k = 0;
    while (used < n && distinct < g.budget) {
        k = t[used].step;
        for (; used < n && t[used].step == k; ++used) {
            const double squared = t[used].squared;
            if (distinct == g.budget && squared > d[g.budget - 1]) continue;
            double* at = std::lower_bound(d, d + distinct, squared);
            if (at != d + distinct && *at == squared) continue;
            const int32_t kept = std::min(distinct, g.budget - 1);
            for (double* q = d + kept; q > at; --q) *q = *(q - 1);
            *at = squared;
            distinct = kept + 1;
        }
    }
    if (distinct < g.budget) {
        // Every point of the group counts: only when the square holds its side.
        if (covered < g.lastStep) return false;
        k = g.lastStep;
    }
    *needed = distinct < g.budget ? 1 : k;
    const double farthest = distinct == g.budget ? d[g.budget - 1] : std::numeric_limits<double>::infinity();
    NeighbourCandidate* end =
        std::remove_if(t, t + used, [&](const NeighbourCandidate& c) { return c.squared > farthest; });
    appendEntries(s, t, end, k);
    return true;
}

double weightEntries(const NeighbourSearch& s) {
    double values = 0.0, weights = 0.0;
    for (int32_t i = 0; i < s.fill; ++i) {
        const NeighbourValue& e = s.entries[i];
        if (e.squared == 0.0) return values + e.value;
        const double d = s.power == 2.0 ? e.squared : std::pow(std::sqrt(e.squared), s.power);
        values += e.value / d;
        weights += 1.0 / d;
    }
    return weights > 0.0 ? values / weights : 0.0;
}

// The box of order[begin, end): a bucket, or halved at the median of its
// longer side. Returns its index.
int32_t buildBox(NeighbourSearch& s, int32_t begin, int32_t end) {
    const int32_t index = s.boxCount++;
    NeighbourBox b{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, begin, end, 0, 0};
    for (int32_t at = begin; at < end; ++at) {
        const int32_t p = s.order[at];
        b.r0 = std::min(b.r0, s.rowPos[p]);
        b.r1 = std::max(b.r1, s.rowPos[p]);
        b.c0 = std::min(b.c0, s.columnPos[p]);
        b.c1 = std::max(b.c1, s.columnPos[p]);
    }
    if (end - begin > kBucketPoints) {
        const bool byRows = static_cast<int64_t>(b.r1) - b.r0 >= static_cast<int64_t>(b.c1) - b.c0;
        const int32_t* key = byRows ? s.rowPos : s.columnPos;
        const int32_t middle = begin + (end - begin) / 2;
        std::nth_element(s.order.get() + begin, s.order.get() + middle, s.order.get() + end,
                         [key](int32_t x, int32_t y) { return key[x] < key[y] || (key[x] == key[y] && x < y); });
        b.low = buildBox(s, begin, middle);
        b.high = buildBox(s, middle, end);
    } else {
        std::sort(s.order.get() + begin, s.order.get() + end);
    }
    s.boxes[index] = b;
    return index;
}

// The points at the node itself, in ascending order within each bucket.
void addCoincidentPoints(const NeighbourSearch& s, int32_t box, int64_t nr, int64_t nc, double* sum, int32_t* on) {
    const NeighbourBox& b = s.boxes[box];
    if (nr < b.r0 || nr > b.r1 || nc < b.c0 || nc > b.c1) return;
    if (b.low) {
        addCoincidentPoints(s, b.low, nr, nc, sum, on);
        addCoincidentPoints(s, b.high, nr, nc, sum, on);
        return;
    }
    for (int32_t at = b.begin; at < b.end; ++at) {
        const int32_t p = s.order[at];
        if (s.rowPos[p] != nr || s.columnPos[p] != nc) continue;
        *sum += s.values[p];
        ++*on;
    }
}

} // namespace

bool prepareNeighbourSearch(NeighbourSearch* search) {
    NeighbourSearch& s = *search;
    const int32_t m = s.points;
    const int32_t most = m + 2; // boxes: each bucket holds more than one point
    if (!s.order.allocate(m + 1) || !s.boxes.allocate(most) || !s.queue.allocate(m + most + 1) ||
        !s.taken.allocate(m + 1) || !s.distinct.allocate(s.neighbours + 1) ||
        !s.entries.allocate(s.neighbours * 8 + 1) || !s.gathered.allocate(m + 1) || !s.nearby.allocate(m + 1))
        return false;
    s.gatherSteps = 2;
    s.inverseRingRows = 1.0 / static_cast<double>(s.ringRows);
    s.inverseRingColumns = 1.0 / static_cast<double>(s.ringColumns);
    if (!s.rowSteps.allocate(m + 1) || !s.rowRest.allocate(m + 1) || !s.columnSteps.allocate(m + 1) ||
        !s.columnRest.allocate(m + 1))
        return false;
    for (int32_t p = 1; p <= m; ++p) {
        s.rowSteps[p] = static_cast<int32_t>(s.rowPos[p] / s.ringRows);
        s.rowRest[p] = static_cast<int32_t>(s.rowPos[p] % s.ringRows);
        s.columnSteps[p] = static_cast<int32_t>(s.columnPos[p] / s.ringColumns);
        s.columnRest[p] = static_cast<int32_t>(s.columnPos[p] % s.ringColumns);
    }
    for (int32_t p = 1; p <= m; ++p) s.order[p - 1] = p;
    s.boxCount = 0;
    if (m > 0) buildBox(s, 0, m);
    return prepareCells(s);
}

double interpolateAtNode(NeighbourSearch* search, int64_t nr, int64_t nc) {
    NeighbourSearch& s = *search;
    s.fill = 0;
    // Points on the node: their average, as the first entry.
    double sum = 0.0;
    int32_t on = 0;
    if (s.boxCount) addCoincidentPoints(s, 0, nr, nc, &sum, &on);
    if (on) s.entries[s.fill++] = {sum / on, 0.0};
    const int32_t budget = s.neighbours - on;
    if (budget > 0) {
        const auto inward = [](int64_t n, int64_t upper) {
            int64_t v = n;
            if (n == 0) ++v;
            if (n == upper) --v;
            return v;
        };
        Group g;
        g.nr = nr;
        g.nc = nc;
        g.sr = inward(nr, s.rowBound);
        g.sc = inward(nc, s.columnBound);
        g.budget = budget;
        const bool searched[4] = {nr <= s.rowBound, nr <= s.rowBound && nc >= 0, nr >= 0, nr >= 0 && nc >= 0};
        const bool octants = s.mode == gridsearch::octants;
        // The square of gatherSteps ring steps around the node holds every
        // point of each group's rectangles up to that step.
        const int64_t covered = s.gatherSteps;
        const auto clampWide = [](Wide v) { return static_cast<int64_t>(std::clamp<Wide>(v, -kGridFar, kGridFar)); };
        const Wide rowHalf = static_cast<Wide>(covered) * s.ringRows + 1;
        const Wide columnHalf = static_cast<Wide>(covered) * s.ringColumns + 1;
        const int64_t r0 = clampWide(nr - rowHalf), r1 = clampWide(nr + rowHalf);
        const int64_t c0 = clampWide(nc - columnHalf), c1 = clampWide(nc + columnHalf);
        const int32_t gathered = s.cellRows   ? gatherFromCells(s, r0, r1, c0, c1)
                                 : s.boxCount ? gatherPoints(s, 0, r0, r1, c0, c1, 0)
                                              : 0;
        int32_t counts[8];
        sortGathered(s, g, gathered, covered, octants, counts);
        int32_t starts[8];
        for (int i = 0, at = 0; i < 8; at += counts[i], ++i) starts[i] = at;
        int64_t needed = 1;
        bool missed = false;
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            if (!searched[quadrant]) continue;
            g.quadrant = quadrant;
            for (int half = octants ? 0 : -1; half < (octants ? 2 : 0); ++half) {
                g.half = half;
                int64_t stop = 1;
                const int group = 2 * quadrant + (half > 0 ? 1 : 0);
                if (groupFromGathered(s, g, s.nearby.get() + starts[group], counts[group], covered, &stop)) {
                    needed = std::max(needed, stop);
                } else {
                    missed = true;
                    searchGroup(s, g);
                }
            }
        }
        // The next node, a neighbour, most likely needs as many steps.
        s.gatherSteps = missed && needed == covered ? std::min(kMostGatherSteps, covered + 1) : needed;
    }
    return weightEntries(s);
}
