// The neighbour groups of the gridding over a tree of boxes of points.
#include "chart/render/gridneighbours.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "chart/layout/griddingrequest.h"
#include "framework/base/missingvalue.h"

namespace {

using Wide = __int128;

constexpr int32_t kBucketPoints = 8;
// The widest square of ring steps gathered around a node; groups that reach
// farther search on their own.
constexpr int64_t kMostGatherSteps = 8;
constexpr Wide kGridFar = Wide{1} << 62;
// The widest square of ring steps read from the row lists; groups that
// reach farther search the tree (the rows of a row of nodes near the data's
// left and right edges would otherwise all be listed far up and down).
constexpr int64_t kMostRingSteps = 4;
// The row lists of a row of nodes: the start row, and the rows 1 to
// kMostRingSteps ring steps above and below it (list kBelowLists + j: j
// steps below).
constexpr int kRowLists = 1 + 2 * kMostRingSteps;
constexpr int kBelowLists = kMostRingSteps;
static_assert(kRowLists == std::extent_v<decltype(NeighbourSearch::listBegin)> &&
              kRowLists == std::extent_v<decltype(NeighbourSearch::listCursor)> &&
              2 * (kMostRingSteps + 1) == std::extent_v<decltype(NeighbourSearch::listCursor), 1>);
// Candidates of a group sorted whole; more have their nearest distances
// held apart first.
constexpr int32_t kSortedCandidates = 48;
// Candidates a group holds in its slots of s.grouped; a node whose group
// has more reads its square again for the general way.
constexpr int32_t kGroupSlots = 64;
// The slots of the eight groups, and of the start itself (no group), whose
// points a node's one pass over its near list drops there.
constexpr int32_t kGroupedSlots = 9 * kGroupSlots;
// The ring steps of rows and columns a node reads from its near list.
constexpr int64_t kNearSteps = 2;
// The largest budget whose nearest distances are held in slots (one more
// than the budget) rather than sorted.
constexpr int32_t kFewBudget = 7;

// Byte j of a count by steps counts the points of rectangle j + 1 (steps 1
// to kMostGatherSteps): at most kGroupSlots, so that the counts up to each
// rectangle carry no byte into the next.
static_assert(kMostGatherSteps <= 8 && kGroupSlots < 128 && kFewBudget < 64);

constexpr uint64_t stepCountOf(int32_t step) { return uint64_t{1} << ((step - 1) * 8); }

bool isGridValuePresent(double v) { return v < kMissingValue && v > -kMissingValue; }

// Adds an entry of the node: `value` (the average of its points) at the
// squared distance `squared`.
void addEntry(NeighbourSearch& s, double value, double squared) {
    if (s.onNode) return;
    if (squared == 0.0) {
        s.onNode = true;
        s.nodeValue = s.weighed[0] + value;
        return;
    }
    const double d = s.power == 2.0 ? squared : std::pow(std::sqrt(squared), s.power);
    s.weighed[0] += value / d;
    s.weighed[1] += 1.0 / d;
}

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

// a / b rounded down, b > 0, `inverse` being 1.0 / b; without a division
// where a and b lie below 2^52, as wholeStepsOf.
int64_t floorStepsOf(int64_t a, int64_t b, double inverse) {
    constexpr int64_t kExact = int64_t{1} << 52;
    if (a >= kExact || a <= -kExact || b >= kExact) return floorDivide(a, b);
    auto q = static_cast<int64_t>(std::floor(static_cast<double>(a) * inverse));
    while (q * b > a) --q;
    while ((q + 1) * b <= a) ++q;
    return q;
}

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
        addEntry(s, run - c == 1 ? s.values[c->item] : sum / weight, c->squared);
        c = run;
    }
}

// Searches one group and appends its entries, nearest first. Candidates
// come in the order of their first rectangle, nearest first within it; the
// group stops after the first rectangle that holds `budget` distinct
// distances, and within it once no nearer candidate is left. Returns that
// rectangle, or 0 when the group holds fewer distances than its budget.
int64_t searchGroup(NeighbourSearch& s, Group& g) {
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
    const int64_t reached = st.distinct < g.budget ? 0 : k;
    if (!reached) k = g.lastStep;
    // The kept distances, each the weighted average of its points.
    const double farthest =
        st.distinct == g.budget ? s.distinct[g.budget - 1] : std::numeric_limits<double>::infinity();
    NeighbourCandidate* t = s.taken.get();
    NeighbourCandidate* end =
        std::remove_if(t, t + st.taken, [&](const NeighbourCandidate& c) { return c.squared > farthest; });
    appendEntries(s, t, end, k);
    return reached;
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

// Sorts the points with a value into bands of one ring step of rows, each
// band by column (and by point within a column), for the nodes' scans; no
// bands where they would be more than a few per point (the tree serves
// alone). False when memory ran out.
bool prepareBands(NeighbourSearch& s) {
    s.bandCount = 0;
    const int32_t m = s.points;
    if (m <= 0) return true;
    const int64_t bands = s.rowBound / s.ringRows + 1;
    if (bands > int64_t{4} * m + 4096) return true;
    int32_t present = 0;
    for (int32_t p = 1; p <= m; ++p) present += isGridValuePresent(s.values[p]) ? 1 : 0;
    s.pointsWithoutValue = present < m;
    const auto count = static_cast<int32_t>(bands);
    if (!s.bandStart.allocate(count + 1) || !s.bandStamp.allocate(count) || !s.bandCursor.allocate(count) ||
        !s.bandCursorColumn.allocate(count))
        return false;
    const int32_t slots = std::max(present, 1);
    if (!s.bandRow.allocate(slots) || !s.bandColumn.allocate(slots) || !s.bandPoint.allocate(slots) ||
        !s.bandColumnSteps.allocate(slots) || !s.bandColumnRest.allocate(slots) || !s.bandRowStep.allocate(slots) ||
        !s.bandRowSquared.allocate(slots) || !s.bandRowSide.allocate(slots) || !s.bandRowDiff.allocate(slots))
        return false;
    for (int32_t p = 1; p <= m; ++p)
        if (isGridValuePresent(s.values[p])) ++s.bandStart[s.rowSteps[p] + 1];
    for (int32_t b = 1; b <= count; ++b) s.bandStart[b] += s.bandStart[b - 1];
    // Each band's start moves to its end as it fills, which is the next
    // band's start: shifted back by one band afterwards.
    for (int32_t p = 1; p <= m; ++p)
        if (isGridValuePresent(s.values[p])) s.bandPoint[s.bandStart[s.rowSteps[p]]++] = p;
    for (int32_t b = count; b > 0; --b) s.bandStart[b] = s.bandStart[b - 1];
    s.bandStart[0] = 0;
    const int32_t* columns = s.columnPos;
    for (int32_t b = 0; b < count; ++b)
        std::sort(
            s.bandPoint.get() + s.bandStart[b], s.bandPoint.get() + s.bandStart[b + 1],
            [columns](int32_t x, int32_t y) { return columns[x] < columns[y] || (columns[x] == columns[y] && x < y); });
    for (int32_t at = 0; at < present; ++at) {
        const int32_t p = s.bandPoint[at];
        s.bandRow[at] = s.rowPos[p];
        s.bandColumn[at] = s.columnPos[p];
        s.bandColumnSteps[at] = s.columnSteps[p];
        s.bandColumnRest[at] = s.columnRest[p];
    }
    // The row lists of the nodes' rows: each point in one list at most, and
    // each list's sentinel.
    if (!s.listed.allocate(present + kRowLists) || !s.near.allocate(present + 2) ||
        !s.nearScratch.allocate(present + kNearSteps + 2))
        return false;
    s.listRow = std::numeric_limits<int64_t>::min();
    s.nearRow = std::numeric_limits<int64_t>::min();
    for (int32_t b = 0; b < count; ++b) {
        s.bandStamp[b] = std::numeric_limits<int64_t>::min();
        s.bandCursor[b] = s.bandStart[b];
        s.bandCursorColumn[b] = std::numeric_limits<int64_t>::min();
    }
    s.bandCount = bands;
    return true;
}

// |a - b| / R rounded up, for a = qa R + ra and b = qb R + rb (0 <= ra,
// rb < R): the whole steps between them, and one more for a rest beyond.
int64_t stepsBetween(int64_t qa, int64_t ra, int64_t qb, int64_t rb) {
    if (qa > qb || (qa == qb && ra > rb)) return qa - qb + (ra > rb ? 1 : 0);
    return qb - qa + (rb > ra ? 1 : 0);
}

// The node being weighted: its place, the start of its groups (as whole
// ring steps and the rest) and the square of ring steps its candidates
// come from.
struct NodeFrame {
    int64_t nr = 0, nc = 0, sr = 0, sc = 0;
    int64_t startRows = 0, startRowRest = 0, startColumns = 0, startColumnRest = 0;
    int64_t covered = 1;   // the most ring steps of any quadrant
    int64_t reach[5] = {}; // ring steps by quadrant + 1 (-1 for none)
    bool octants = false;
    bool countOn = false;      // the scan finds the points on the node
    int32_t count = 0;         // candidates in s.found, their groups in s.candidateGroup
    int32_t reads = INT32_MAX; // points the scan may still read
    bool cut = false;          // it stopped at that limit
    bool narrow = false;       // the node and the points within 2^29 of 0
    bool rings = false;        // the candidates come from the row lists
    int ownList = -1;          // the list of the node's row where the scan counts the points on it
    bool forward = false;      // no list place lies past the node's bound
    // The last columns of the row lists' places: start + k ring steps (right
    // of the start) and start - k ring steps - 1 (left, then 5 + k), k = 0
    // to 4, within 32 bits.
    int32_t placeBounds[2 * (kMostRingSteps + 1)] = {};
    double onSum = 0.0;
    int32_t on = 0;
    // Where set (s.grouped), each candidate is in its group's slots:
    // kGroupSlots a group.
    NodeCandidate* grouped = nullptr;
    int32_t groupCount[8] = {};
    // And each group's candidates counted by their first rectangles (as
    // stepCountOf).
    uint64_t stepCounts[8] = {};
};

// The group (quadrant * 2 + octant half, or quadrant * 2 without halves)
// of a point around the node, as inGroup has them; -1 for none.
int groupIndexOf(const NodeFrame& f, int64_t r, int64_t c) {
    int quadrant = 0;
    if (r > f.sr)
        quadrant = c > f.sc ? 0 : 1;
    else if (r == f.sr)
        quadrant = c > f.sc ? 0 : (c == f.sc ? -1 : 3);
    else
        quadrant = c >= f.sc ? 2 : 3;
    if (quadrant < 0) return -1;
    if (!f.octants) return 2 * quadrant;
    const int64_t dr = r - f.nr, dc = c - f.nc;
    // Quadrants 0 and 3 are halved by dc = dr, 1 and 2 by dc = -dr.
    const bool first = quadrant == 0 || quadrant == 3 ? dc >= dr : dc >= -dr;
    return 2 * quadrant + (first ? 0 : 1);
}

// The quadrant of a point by its row's side of the group start (0 below, 1
// on, 2 above) * 3 + its column's side, as inGroup has them; -1 for none.
constexpr int8_t kQuadrantOfSides[9] = {3, 2, 2, 3, -1, 0, 1, 1, 0};

// The group of a point by its sides (as kQuadrantOfSides) * 4, whether
// dc >= dr * 2 and whether dc >= -dr: quadrants 0 and 3 are halved by
// dc = dr, 1 and 2 by dc = -dr; 8 for none.
constexpr auto kOctantOfSides = [] {
    std::array<int8_t, 36> table{};
    for (int sides = 0; sides < 9; ++sides)
        for (int bits = 0; bits < 4; ++bits) {
            const int quadrant = kQuadrantOfSides[sides];
            const bool first = quadrant == 0 || quadrant == 3 ? (bits & 2) != 0 : (bits & 1) != 0;
            table[sides * 4 + bits] = static_cast<int8_t>(quadrant < 0 ? 8 : 2 * quadrant + (first ? 0 : 1));
        }
    return table;
}();
constexpr auto kQuadrantGroupOfSides = [] {
    std::array<int8_t, 36> table{};
    for (int sides = 0; sides < 9; ++sides)
        for (int bits = 0; bits < 4; ++bits) {
            const int quadrant = kQuadrantOfSides[sides];
            table[sides * 4 + bits] = static_cast<int8_t>(quadrant < 0 ? 8 : 2 * quadrant);
        }
    return table;
}();

// Notes the points of a band from place `at` up to the column c1 as
// candidates of their groups where their first rectangle lies within the
// square. Without branches on the point: the nodes' points fall either way
// at random.
void scanBand(NeighbourSearch& s, NodeFrame& f, int32_t at, int32_t end, int64_t c1) {
    const int32_t *rows = s.bandRow.get(), *columns = s.bandColumn.get(), *points = s.bandPoint.get();
    const int32_t *rowSteps = s.bandRowStep.get(), *columnSteps = s.bandColumnSteps.get();
    const int32_t* columnRests = s.bandColumnRest.get();
    const double* rowSquares = s.bandRowSquared.get();
    NodeCandidate* found = s.found.get();
    int8_t* groups = s.candidateGroup.get();
    const int64_t nr = f.nr, nc = f.nc, sr = f.sr, sc = f.sc;
    const int64_t* reach = f.reach;
    const int64_t qb = f.startColumns, rb = f.startColumnRest;
    const bool octants = f.octants;
    int32_t count = f.count;
    const int32_t start = at, stop = end - at > f.reads ? at + f.reads : end;
    if (f.narrow) {
        // Every difference of positions fits 32 bits: the same steps,
        // distances and groups without a branch on the point, the rows'
        // sides and differences taken from the band's stamp.
        const int8_t* rowSides = s.bandRowSide.get();
        const int32_t* rowDiffs = s.bandRowDiff.get();
        const auto nc32 = static_cast<int32_t>(nc), sc32 = static_cast<int32_t>(sc);
        const auto qb32 = static_cast<int32_t>(qb), rb32 = static_cast<int32_t>(rb);
        const auto last = static_cast<int32_t>(std::clamp<int64_t>(c1, INT32_MIN, INT32_MAX));
        const int8_t* groupOf = octants ? kOctantOfSides.data() : kQuadrantGroupOfSides.data();
        // The rectangles each group's candidates may reach (none for the
        // start itself, group 8).
        int32_t groupReach[9];
        for (int g = 0; g < 8; ++g) groupReach[g] = static_cast<int32_t>(reach[g / 2 + 1]);
        groupReach[8] = -1;
        const bool countOn = f.countOn;
        for (; at < stop && columns[at] <= last; ++at) {
            const int32_t c = columns[at], qa = columnSteps[at], ra = columnRests[at];
            // The whole ring steps between the column and the start's, one
            // more for a rest beyond: the larger of the two ways round.
            const int32_t columnStep = std::max(qa - qb32 + (ra > rb32), qb32 - qa + (rb32 > ra));
            const int32_t step = std::max(std::max(rowSteps[at], columnStep), 1);
            const int32_t dr = rowDiffs[at], dc = c - nc32;
            const auto fc = static_cast<double>(dc);
            const double squared = rowSquares[at] + fc * fc;
            const int side = (rowSides[at] + (c > sc32) + (c >= sc32)) * 4 + (dc >= dr) * 2 + (dc >= -dr);
            const int group = groupOf[side];
            found[count] = {squared, step, points[at]};
            groups[count] = static_cast<int8_t>(group);
            count += step <= groupReach[group];
            if (countOn && squared == 0.0) [[unlikely]] {
                f.onSum += s.values[points[at]];
                ++f.on;
            }
        }
    }
    for (; at < stop && columns[at] <= c1; ++at) {
        const int64_t r = rows[at], c = columns[at], qa = columnSteps[at], ra = columnRests[at];
        const bool beyond = (qa > qb) | ((qa == qb) & (ra > rb));
        const int64_t columnStep = beyond ? qa - qb + (ra > rb) : qb - qa + (rb > ra);
        const int64_t step = std::max<int64_t>(std::max<int64_t>(rowSteps[at], columnStep), 1);
        const int64_t dr = r - nr, dc = c - nc;
        const auto fc = static_cast<double>(dc);
        const double squared = rowSquares[at] + fc * fc;
        const int quadrant = kQuadrantOfSides[((r > sr) + (r >= sr)) * 3 + (c > sc) + (c >= sc)];
        // Quadrants 0 and 3 are halved by dc = dr, 1 and 2 by dc = -dr.
        const bool diagonal = quadrant == 0 || quadrant == 3;
        const bool second = octants & !(diagonal ? dc >= dr : dc >= -dr);
        found[count] = {squared, static_cast<int32_t>(std::min<int64_t>(step, INT32_MAX)), points[at]};
        groups[count] = static_cast<int8_t>(2 * quadrant + second);
        count += step <= reach[quadrant + 1];
        if (squared == 0.0 && f.countOn) [[unlikely]] {
            f.onSum += s.values[points[at]];
            ++f.on;
        }
    }
    f.count = count;
    f.reads -= at - start;
    f.cut |= at == stop && stop < end && columns[at] <= c1;
}

// The same for one point p (at r, c) found in the tree.
void considerPoint(NeighbourSearch& s, NodeFrame& f, int32_t p, int64_t r, int64_t c) {
    const int64_t step =
        std::max<int64_t>({1, stepsBetween(s.rowSteps[p], s.rowRest[p], f.startRows, f.startRowRest),
                           stepsBetween(s.columnSteps[p], s.columnRest[p], f.startColumns, f.startColumnRest)});
    const int group = groupIndexOf(f, r, c);
    if (group < 0 || step > f.reach[group / 2 + 1]) return;
    const auto fr = static_cast<double>(r - f.nr), fc = static_cast<double>(c - f.nc);
    s.found[f.count] = {fr * fr + fc * fc, static_cast<int32_t>(step), p};
    s.candidateGroup[f.count++] = static_cast<int8_t>(group);
}

// The first place of a band whose column is at least c0. Nodes come along
// a row mostly, so the band keeps its place from the node before.
int32_t bandPlaceOf(NeighbourSearch& s, int64_t band, int64_t c0) {
    const int32_t begin = s.bandStart[band], end = s.bandStart[band + 1];
    int32_t at = s.bandCursor[band];
    const auto before = [](int32_t column, int64_t value) { return column < value; };
    if (c0 < s.bandCursorColumn[band]) {
        at = static_cast<int32_t>(std::lower_bound(s.bandColumn.get() + begin, s.bandColumn.get() + at, c0, before) -
                                  s.bandColumn.get());
    } else {
        for (int tries = 0; at < end && s.bandColumn[at] < c0; ++at)
            if (++tries == 8) {
                at = static_cast<int32_t>(
                    std::lower_bound(s.bandColumn.get() + at, s.bandColumn.get() + end, c0, before) -
                    s.bandColumn.get());
                break;
            }
    }
    s.bandCursor[band] = at;
    s.bandCursorColumn[band] = c0;
    return at;
}

// The band's first rectangles along rows and squared row distances for the
// node's row, once per row of nodes.
void stampBand(NeighbourSearch& s, int64_t band, const NodeFrame& f) {
    if (s.bandStamp[band] == f.nr) return;
    s.bandStamp[band] = f.nr;
    const int64_t base = band * s.ringRows;
    for (int32_t at = s.bandStart[band]; at < s.bandStart[band + 1]; ++at) {
        const int64_t r = s.bandRow[at];
        s.bandRowStep[at] = static_cast<int32_t>(
            std::min<int64_t>(stepsBetween(band, r - base, f.startRows, f.startRowRest), INT32_MAX));
        const auto fr = static_cast<double>(r - f.nr);
        s.bandRowSquared[at] = fr * fr;
        s.bandRowSide[at] = static_cast<int8_t>(((r > f.sr) + (r >= f.sr)) * 3);
        s.bandRowDiff[at] = static_cast<int32_t>(std::clamp<int64_t>(r - f.nr, INT32_MIN, INT32_MAX));
    }
}

// The candidates of the node from the bands that meet its quadrants'
// squares of ring steps: each band read across the columns of the
// quadrants whose rows it meets.
void scanBands(NeighbourSearch& s, NodeFrame& f) {
    const auto clampWide = [](Wide v) { return static_cast<int64_t>(std::clamp<Wide>(v, -kGridFar, kGridFar)); };
    const auto rowsOf = [&](int quadrant) { return static_cast<Wide>(f.reach[quadrant + 1]) * s.ringRows + 1; };
    const auto columnsOf = [&](int quadrant) { return static_cast<Wide>(f.reach[quadrant + 1]) * s.ringColumns + 1; };
    // Rows of each quadrant: 0 and 1 upwards from the node, 2 and 3 downwards.
    int64_t low[4], high[4];
    for (int q = 0; q < 4; ++q) {
        low[q] = q < 2 ? f.nr - 1 : clampWide(f.nr - rowsOf(q));
        high[q] = q < 2 ? clampWide(f.nr + rowsOf(q)) : f.nr + 1;
    }
    const int64_t r0 = std::min(low[2], low[3]), r1 = std::max(high[0], high[1]);
    if (r1 < 0 || r0 > s.rowBound) return;
    const int64_t first = r0 <= 0 ? 0 : r0 / s.ringRows, last = std::min(s.bandCount - 1, r1 / s.ringRows);
    for (int64_t band = first; band <= last; ++band) {
        const int64_t top = band * s.ringRows, bottom = top + s.ringRows - 1;
        const auto meets = [&](int q) { return f.reach[q + 1] > 0 && low[q] <= bottom && high[q] >= top; };
        Wide left = 1, right = 1;
        for (const int q : {1, 3})
            if (meets(q)) left = std::max(left, columnsOf(q));
        for (const int q : {0, 2})
            if (meets(q)) right = std::max(right, columnsOf(q));
        const int64_t c0 = clampWide(f.nc - left), c1 = clampWide(f.nc + right);
        if (c1 < 0 || c0 > s.columnBound) continue;
        if (f.cut) return;
        stampBand(s, band, f);
        scanBand(s, f, bandPlaceOf(s, band, c0), s.bandStart[band + 1], c1);
    }
}

// ---- the rows of a row of nodes by ring steps ---------------------------

// Makes list `list` of the row of nodes of f from the bands its rows meet
// (two at most, since a list's rows span one ring step), by column.
void makeRowList(NeighbourSearch& s, const NodeFrame& f, int list) {
    const int64_t ring = s.ringRows;
    int64_t low = f.sr, high = f.sr;
    if (list > kBelowLists) {
        const int64_t j = list - kBelowLists;
        low = f.sr - j * ring;
        high = f.sr - (j - 1) * ring - 1;
    } else if (list > 0) {
        low = f.sr + (list - 1) * ring + 1;
        high = f.sr + list * ring;
    }
    low = std::max<int64_t>(low, 0);
    high = std::min(high, s.rowBound);
    int32_t out = s.listFill;
    s.listBegin[list] = out;
    if (low <= high) {
        const int64_t firstBand = low / ring, lastBand = std::min(high / ring, s.bandCount - 1);
        int32_t a = s.bandStart[firstBand], aEnd = s.bandStart[firstBand + 1];
        int32_t b = 0, bEnd = 0;
        if (lastBand > firstBand) {
            b = s.bandStart[lastBand];
            bEnd = s.bandStart[lastBand + 1];
        }
        const int32_t* rows = s.bandRow.get();
        const int32_t* columns = s.bandColumn.get();
        const auto outside = [&](int32_t at) { return rows[at] < low || rows[at] > high; };
        for (;;) {
            while (a < aEnd && outside(a)) ++a;
            while (b < bEnd && outside(b)) ++b;
            if (a == aEnd && b == bEnd) break;
            const int32_t at = b == bEnd || (a < aEnd && columns[a] <= columns[b]) ? a++ : b++;
            const int64_t dr = rows[at] - f.nr;
            const auto fr = static_cast<double>(dr);
            s.listed[out++] = {columns[at],
                               s.bandColumnSteps[at],
                               s.bandColumnRest[at],
                               static_cast<int32_t>(dr),
                               fr * fr,
                               s.bandPoint[at],
                               0};
        }
    }
    s.listed[out] = {INT32_MAX, 0, 0, 0, 0.0, 0, 0};
    s.listEnd[list] = out;
    s.listFill = out + 1;
    for (int32_t& cursor : s.listCursor[list]) cursor = s.listBegin[list];
}

// Makes the list for the node's row of nodes, the lists of the row before
// given up.
[[gnu::noinline]] void makeRowListFor(NeighbourSearch& s, const NodeFrame& f, int list) {
    if (s.listRow != f.nr) {
        s.listRow = f.nr;
        s.listFill = 0;
        for (int32_t& end : s.listEnd) end = -1;
        s.listColumnMost = f.sc;
    }
    if (s.listEnd[list] < 0) makeRowList(s, f, list);
}

// The list, made for the node's row of nodes if it is not yet.
inline int rowListFor(NeighbourSearch& s, const NodeFrame& f, int list) {
    if (s.listRow != f.nr || s.listEnd[list] < 0) [[unlikely]]
        makeRowListFor(s, f, list);
    return list;
}

// The first place of the list past the column of the frame's bound
// `boundary`, from the place the node before left for it: a step or two
// along a row of nodes.
inline int32_t listPlacePast(NeighbourSearch& s, const NodeFrame& f, int list, int boundary) {
    const int32_t bound = f.placeBounds[boundary];
    const ListedPoint* points = s.listed.get();
    const int32_t begin = s.listBegin[list], end = s.listEnd[list];
    int32_t at = s.listCursor[list][boundary];
    const auto before = [](int32_t value, const ListedPoint& p) { return value < p.column; };
    // The sentinel ends both steps.
    at += points[at].column <= bound;
    at += points[at].column <= bound;
    if (points[at].column <= bound) [[unlikely]]
        at = static_cast<int32_t>(std::upper_bound(points + at, points + end, bound, before) - points);
    else if (!f.forward && at > begin && points[at - 1].column > bound) [[unlikely]]
        at = static_cast<int32_t>(std::upper_bound(points + begin, points + at, bound, before) - points);
    s.listCursor[list][boundary] = at;
    return at;
}

// The first place of the list past start + k ring steps (right of the
// start) or start - k ring steps - 1 (left).
int32_t rightPlaceOf(NeighbourSearch& s, const NodeFrame& f, int list, int64_t k) {
    return listPlacePast(s, f, list, static_cast<int>(k));
}
int32_t leftPlaceOf(NeighbourSearch& s, const NodeFrame& f, int list, int64_t k) {
    return listPlacePast(s, f, list, kMostRingSteps + 1 + static_cast<int>(k));
}

// Each group's candidates counted by steps: kStepCounts[step] for each.
constexpr auto kStepCounts = [] {
    std::array<uint64_t, kMostGatherSteps + 1> table{};
    for (int32_t step = 1; step <= kMostGatherSteps; ++step) table[step] = stepCountOf(step);
    return table;
}();

// Hands the points at places [at, end) of a list of rows `rowStep` ring
// steps from the start (at least 1) to the slots of quadrant kQuadrant's
// groups (its halves where kHalves): all of them lie in the quadrant, and
// their first rectangle is the larger of the rows' and the columns' steps.
// Without branches on the point: the nodes' points fall either way at
// random. kRoom: the slots hold every point of the range; else a half's
// points beyond its slots overwrite its last. kExtra (0 or more): the
// range reaches kExtra ring steps across beyond the rows' steps, and a
// point's steps beyond the rows' count the bounds `beyond` it lies past
// (right of the start: the last columns of the rings from rowStep on; left
// of it: the columns before their first); -1: the columns' steps counted
// from their ring steps; kOwnRowSteps: each point's rows' steps its own
// (`unused`) and the range reaching one ring step across beyond the first,
// a point's columns' steps 2 past beyond[0], else 1.
constexpr int kOwnRowSteps = -2;
template <int kQuadrant, bool kHalves, bool kRoom, int kExtra>
void readRowRangeOf(NeighbourSearch& s, const ListedPoint* points, NodeFrame& f, int32_t at, int32_t end,
                    int32_t rowStep, const int32_t* beyond) {
    constexpr bool kRight = kQuadrant == 0 || kQuadrant == 2;
    constexpr bool kDiagonal = kQuadrant == 0 || kQuadrant == 3; // halved by dc = dr, else dc = -dr
    static_cast<void>(s);
    const auto nc = static_cast<int32_t>(f.nc);
    const auto qb = static_cast<int32_t>(f.startColumns), rb = static_cast<int32_t>(f.startColumnRest);
    // The slots of the first half, then those of the second.
    NodeCandidate* slots = f.grouped + 2 * kQuadrant * kGroupSlots;
    int32_t* counts = f.groupCount + 2 * kQuadrant;
    uint64_t* stepCounts = f.stepCounts + 2 * kQuadrant;
    const int32_t before[2] = {counts[0], counts[1]};
    // Each half's next slot; where they hold the range, taken as it stands.
    NodeCandidate* next[2] = {slots + counts[0], slots + kGroupSlots + counts[1]};
    // The halves' counts by steps kept apart from the frame while the range
    // is read.
    uint64_t perStep[2] = {stepCounts[0], stepCounts[1]};
    const int32_t firstBeyond = beyond[0];
    for (const ListedPoint *q = points + at, *last = points + end; q != last; ++q) {
        const ListedPoint& p = *q;
        int32_t step = rowStep;
        if constexpr (kExtra == kOwnRowSteps) {
            // Two steps where either the rows or the column lie past the first ring.
            step = 1 + (p.farRows | static_cast<int32_t>(kRight ? p.column > firstBeyond : p.column <= firstBeyond));
        } else if constexpr (kExtra < 0) {
            // The whole ring steps between the column and the start's, one
            // more for a rest beyond.
            const int32_t columnStep =
                kRight ? p.columnSteps - qb + (p.columnRest > rb) : qb - p.columnSteps + (rb > p.columnRest);
            step = std::max(columnStep, rowStep);
        } else {
            for (int e = 0; e < kExtra; ++e) step += kRight ? p.column > beyond[e] : p.column <= beyond[e];
        }
        const int32_t dc = p.column - nc;
        const int other = kHalves ? (kDiagonal ? dc < p.rowDiff : dc < -p.rowDiff) : 0;
        const auto fc = static_cast<double>(dc);
        NodeCandidate* slot = next[other];
        if constexpr (kRoom) {
            next[other] = slot + 1;
        } else {
            const int32_t place = counts[other]++;
            slot = slots + other * kGroupSlots + std::min(place, kGroupSlots - 1);
        }
        slot->squared = p.rowSquared + fc * fc;
        slot->step = step;
        slot->item = p.point;
        if constexpr (kExtra != 0) perStep[other] += kStepCounts[static_cast<uint32_t>(step)];
    }
    if constexpr (kExtra != 0) {
        stepCounts[0] = perStep[0];
        stepCounts[1] = perStep[1];
    }
    if constexpr (kRoom) {
        counts[0] = static_cast<int32_t>(next[0] - slots);
        counts[1] = static_cast<int32_t>(next[1] - slots - kGroupSlots);
    }
    if constexpr (kExtra == 0) {
        // Every point at the rows' step.
        stepCounts[0] += static_cast<uint64_t>(counts[0] - before[0]) * kStepCounts[rowStep];
        stepCounts[1] += static_cast<uint64_t>(counts[1] - before[1]) * kStepCounts[rowStep];
    }
}

template <int kQuadrant, bool kHalves, bool kRoom>
void readRowRangeBy(NeighbourSearch& s, const ListedPoint* points, NodeFrame& f, int32_t at, int32_t end,
                    int32_t rowStep, int64_t to) {
    constexpr bool kRight = kQuadrant == 0 || kQuadrant == 2;
    // The last columns of the rings from rowStep on (right of the start),
    // or the columns before the first (left of it).
    const int32_t* beyond = f.placeBounds + (kRight ? 0 : kMostRingSteps + 1) + rowStep;
    const int64_t extra = to - rowStep;
    switch (extra) {
        case 0: return readRowRangeOf<kQuadrant, kHalves, kRoom, 0>(s, points, f, at, end, rowStep, beyond);
        case 1: return readRowRangeOf<kQuadrant, kHalves, kRoom, 1>(s, points, f, at, end, rowStep, beyond);
        case 2: return readRowRangeOf<kQuadrant, kHalves, kRoom, 2>(s, points, f, at, end, rowStep, beyond);
        default: return readRowRangeOf<kQuadrant, kHalves, kRoom, -1>(s, points, f, at, end, rowStep, beyond);
    }
}

template <int kQuadrant>
void readRowRange(NeighbourSearch& s, NodeFrame& f, int32_t at, int32_t end, int32_t rowStep, int64_t to,
                  const ListedPoint* points) {
    const int32_t most = std::max(f.groupCount[2 * kQuadrant], f.groupCount[2 * kQuadrant + 1]) + (end - at);
    if (most <= kGroupSlots) {
        if (f.octants)
            readRowRangeBy<kQuadrant, true, true>(s, points, f, at, end, rowStep, to);
        else
            readRowRangeBy<kQuadrant, false, true>(s, points, f, at, end, rowStep, to);
    } else {
        if (f.octants)
            readRowRangeBy<kQuadrant, true, false>(s, points, f, at, end, rowStep, to);
        else
            readRowRangeBy<kQuadrant, false, false>(s, points, f, at, end, rowStep, to);
    }
}

// Makes the near lists of the node's row of nodes: the points of the rows
// 1 to kNearSteps ring steps above the start row and of those below it,
// from the bands they lie in (each by column), merged by column.
void makeNearLists(NeighbourSearch& s, const NodeFrame& f) {
    const int64_t ring = s.ringRows;
    const int32_t* rows = s.bandRow.get();
    const int32_t* columns = s.bandColumn.get();
    uint64_t* keys = s.nearScratch.get();
    int32_t out = 0;
    for (int list = 0; list < 2; ++list) {
        const int64_t low = std::max<int64_t>(list == 0 ? f.sr + 1 : f.sr - kNearSteps * ring, 0);
        const int64_t high = std::min(list == 0 ? f.sr + kNearSteps * ring : f.sr - 1, s.rowBound);
        // The rows span kNearSteps ring steps: as many bands and one more,
        // each band's places of those rows as their column and place (a
        // column is not negative), then a key beyond every other.
        constexpr int kMostBands = kNearSteps + 1;
        uint64_t* head[kMostBands];
        int bands = 0;
        int32_t fill = 0;
        if (low <= high)
            for (int64_t b = low / ring; b <= std::min(high / ring, s.bandCount - 1); ++b, ++bands) {
                head[bands] = keys + fill;
                for (int32_t at = s.bandStart[b]; at < s.bandStart[b + 1]; ++at) {
                    keys[fill] = static_cast<uint64_t>(columns[at]) << 32 | static_cast<uint32_t>(at);
                    fill += rows[at] >= low && rows[at] <= high;
                }
                keys[fill++] = UINT64_MAX;
            }
        const int32_t count = fill - bands;
        keys[fill] = UINT64_MAX;
        for (int b = bands; b < kMostBands; ++b) head[b] = keys + fill;
        // A row's ring steps from the start row: one, or two beyond the first
        // ring (farRows).
        const int64_t firstRing = list == 0 ? f.sr + ring : f.sr - ring;
        s.nearBegin[list] = out;
        for (int32_t n = 0; n < count; ++n) {
            int first = *head[1] < *head[0] ? 1 : 0;
            first = *head[2] < *head[first] ? 2 : first;
            static_assert(kMostBands == 3);
            const auto place = static_cast<int32_t>(*head[first]++ & 0xFFFFFFFF);
            const int64_t r = rows[place];
            const auto fr = static_cast<double>(r - f.nr);
            s.near[out++] = {columns[place],
                             s.bandColumnSteps[place],
                             s.bandColumnRest[place],
                             static_cast<int32_t>(r - f.nr),
                             fr * fr,
                             s.bandPoint[place],
                             list == 0 ? r > firstRing : r < firstRing};
        }
        s.near[out] = {INT32_MAX, 0, 0, 0, 0.0, 0, 0};
        s.nearEnd[list] = out++;
        for (int32_t& cursor : s.nearCursor[list]) cursor = s.nearBegin[list];
    }
    s.nearRow = f.nr;
}

// The first place of near list `list` past the column of the frame's
// bound `boundary`, from the place the node before left for it.
inline int32_t nearPlacePast(NeighbourSearch& s, const NodeFrame& f, int list, int boundary) {
    const int32_t bound = f.placeBounds[boundary];
    const ListedPoint* points = s.near.get();
    const int32_t begin = s.nearBegin[list];
    int32_t at = s.nearCursor[list][boundary];
    const auto before = [](int32_t value, const ListedPoint& p) { return value < p.column; };
    // The sentinel ends both steps.
    at += points[at].column <= bound;
    at += points[at].column <= bound;
    if (points[at].column <= bound) [[unlikely]]
        at = static_cast<int32_t>(std::upper_bound(points + at, points + s.nearEnd[list], bound, before) - points);
    else if (!f.forward && at > begin && points[at - 1].column > bound) [[unlikely]]
        at = static_cast<int32_t>(std::upper_bound(points + begin, points + at, bound, before) - points);
    s.nearCursor[list][boundary] = at;
    return at;
}

// The points on the node among places [at, end) of the list of its row,
// where the scan counts them: their average is the node's first entry.
void countPointsOnNode(NeighbourSearch& s, NodeFrame& f, int32_t at, int32_t end) {
    for (; at < end; ++at) {
        const ListedPoint& p = s.listed[at];
        if (p.rowDiff != 0 || p.column != f.nc) continue;
        f.onSum += s.values[p.point];
        ++f.on;
    }
}

// The points of quadrant q in its rectangles from + 1 to `to` (from 0:
// all up to `to`) added to its groups' slots, from the row lists: the rows
// up to `from` steps away across the new columns, the rows beyond across
// all. False where a group holds more points than its slots.
template <int kQuadrant>
bool readQuadrantRingsOf(NeighbourSearch& s, NodeFrame& f, int64_t from, int64_t to) {
    constexpr bool kRight = kQuadrant == 0 || kQuadrant == 2;
    constexpr bool kUp = kQuadrant < 2;
    // The start row belongs to quadrants 0 and 3; the start column to 1 and 2.
    constexpr bool kStartRow = kQuadrant == 0 || kQuadrant == 3;
    constexpr bool kStartColumn = kQuadrant == 1 || kQuadrant == 2;
    for (int64_t j = kStartRow ? 0 : 1; j <= to; ++j) {
        if (j >= 1 && j <= kNearSteps && from >= kNearSteps && s.nearRow == f.nr) {
            // The rows of the near list, across the new columns at once.
            if (j > 1) continue;
            const int near = kUp ? 0 : 1;
            const int32_t at = kRight ? nearPlacePast(s, f, near, static_cast<int>(from))
                                      : nearPlacePast(s, f, near, kMostRingSteps + 1 + static_cast<int>(to));
            const int32_t end = kRight ? nearPlacePast(s, f, near, static_cast<int>(to))
                                       : nearPlacePast(s, f, near, kMostRingSteps + 1 + static_cast<int>(from));
            readRowRange<kQuadrant>(s, f, at, end, static_cast<int32_t>(from + 1), to, s.near.get());
            continue;
        }
        const int list = rowListFor(s, f, j == 0 ? 0 : static_cast<int>(kUp ? j : kBelowLists + j));
        if (s.listBegin[list] == s.listEnd[list]) continue;
        const int64_t fromColumns = j <= from ? from : 0; // the rings' columns already read
        int32_t at = 0, end = 0;
        if (kRight) {
            at = fromColumns == 0 && kStartColumn ? leftPlaceOf(s, f, list, 0) : rightPlaceOf(s, f, list, fromColumns);
            end = rightPlaceOf(s, f, list, to);
        } else {
            at = leftPlaceOf(s, f, list, to);
            end = fromColumns == 0 && kStartColumn ? rightPlaceOf(s, f, list, 0) : leftPlaceOf(s, f, list, fromColumns);
        }
        readRowRange<kQuadrant>(s, f, at, end, static_cast<int32_t>(std::max<int64_t>(j, 1)), to, s.listed.get());
        // The node's own row: the start row, or one step off it at the edges.
        if (list == f.ownList) countPointsOnNode(s, f, at, end);
    }
    return f.groupCount[2 * kQuadrant] <= kGroupSlots && f.groupCount[2 * kQuadrant + 1] <= kGroupSlots;
}

bool readQuadrantRings(NeighbourSearch& s, NodeFrame& f, int quadrant, int64_t from, int64_t to) {
    switch (quadrant) {
        case 0: return readQuadrantRingsOf<0>(s, f, from, to);
        case 1: return readQuadrantRingsOf<1>(s, f, from, to);
        case 2: return readQuadrantRingsOf<2>(s, f, from, to);
        default: return readQuadrantRingsOf<3>(s, f, from, to);
    }
}

// Hands the points at places [at, end) of a near list (each with its rows'
// ring steps, and within kNearSteps ring steps across) to the slots of
// quadrant kQuadrant's groups, as readRowRangeOf.
template <int kQuadrant>
void readNearRange(NeighbourSearch& s, NodeFrame& f, int32_t at, int32_t end) {
    constexpr bool kRight = kQuadrant == 0 || kQuadrant == 2;
    // Columns past the rings' first bound lie two ring steps across.
    const int32_t* beyond = f.placeBounds + (kRight ? 1 : kMostRingSteps + 2);
    const ListedPoint* points = s.near.get();
    const int32_t most = std::max(f.groupCount[2 * kQuadrant], f.groupCount[2 * kQuadrant + 1]) + (end - at);
    if (most <= kGroupSlots) {
        if (f.octants)
            readRowRangeOf<kQuadrant, true, true, kOwnRowSteps>(s, points, f, at, end, 1, beyond);
        else
            readRowRangeOf<kQuadrant, false, true, kOwnRowSteps>(s, points, f, at, end, 1, beyond);
    } else {
        if (f.octants)
            readRowRangeOf<kQuadrant, true, false, kOwnRowSteps>(s, points, f, at, end, 1, beyond);
        else
            readRowRangeOf<kQuadrant, false, false, kOwnRowSteps>(s, points, f, at, end, 1, beyond);
    }
}

// The squares of kNearSteps ring steps of every quadrant of a node inside
// the data whose start is the node itself: the start row from its row list,
// the rows above and below from the near lists, each list split at the
// start column between its two quadrants.
void readNearSquares(NeighbourSearch& s, NodeFrame& f) {
    const int list = rowListFor(s, f, 0);
    if (s.listBegin[list] != s.listEnd[list]) {
        // The node's own row where it lies on the data's left or right edge,
        // one column off its start: the points on it counted as read.
        int32_t at = rightPlaceOf(s, f, list, 0), end = rightPlaceOf(s, f, list, kNearSteps);
        readRowRange<0>(s, f, at, end, 1, kNearSteps, s.listed.get());
        if (f.ownList == list) countPointsOnNode(s, f, at, end);
        at = leftPlaceOf(s, f, list, kNearSteps);
        end = leftPlaceOf(s, f, list, 0);
        readRowRange<3>(s, f, at, end, 1, kNearSteps, s.listed.get());
        if (f.ownList == list) countPointsOnNode(s, f, at, end);
    }
    if (s.nearRow != f.nr) makeNearLists(s, f);
    constexpr int kLeft = kMostRingSteps + 1 + kNearSteps, kRight = kNearSteps;
    // Above: columns up to the start's in quadrant 1, beyond in 0.
    int32_t at = nearPlacePast(s, f, 0, kLeft), middle = nearPlacePast(s, f, 0, 0);
    int32_t end = nearPlacePast(s, f, 0, kRight);
    readNearRange<1>(s, f, at, middle);
    readNearRange<0>(s, f, middle, end);
    // Below: columns before the start's in quadrant 3, from it on in 2.
    at = nearPlacePast(s, f, 1, kLeft);
    middle = nearPlacePast(s, f, 1, kMostRingSteps + 1);
    end = nearPlacePast(s, f, 1, kRight);
    readNearRange<3>(s, f, at, middle);
    readNearRange<2>(s, f, middle, end);
}

// The candidates of the node from the row lists: each quadrant's square of
// as many ring steps as the node before needed there. The points on the
// start itself (of no group) count where they lie on the node. False where
// a group holds more points than its slots.
bool readNodeRings(NeighbourSearch& s, NodeFrame& f, const bool* searched) {
    // The frame's counts start at zero.
    f.grouped = s.grouped.get();
    // The node's own row: the start row, or one step off it at the edges.
    f.ownList = f.countOn ? (f.nr == f.sr ? 0 : f.nr < f.sr ? kBelowLists + 1 : 1) : -1;
    // The places move with the start column: where no node of the row
    // before started right of this one, none lies past its bounds.
    if (s.listRow != f.nr) {
        s.listRow = f.nr;
        s.listFill = 0;
        for (int32_t& end : s.listEnd) end = -1;
        s.listColumnMost = f.sc;
        f.forward = true;
    } else {
        f.forward = f.sc >= s.listColumnMost;
        s.listColumnMost = std::max(s.listColumnMost, f.sc);
    }
    for (int64_t k = 0; k <= kMostRingSteps; ++k) {
        const auto bound = [](int64_t x) {
            return static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX - 1));
        };
        f.placeBounds[k] = bound(f.sc + k * s.ringColumns);
        f.placeBounds[kMostRingSteps + 1 + k] = bound(f.sc - k * s.ringColumns - 1);
    }
    if (f.countOn && f.nr == f.sr && f.nc == f.sc) {
        const int list = rowListFor(s, f, 0);
        const int32_t end = rightPlaceOf(s, f, list, 0);
        for (int32_t at = leftPlaceOf(s, f, list, 0); at < end; ++at) {
            f.onSum += s.values[s.listed[at].point];
            ++f.on;
        }
    }
    bool fits = true;
    // A node of a row of nodes inside the data (the start row its own row)
    // reads the squares of kNearSteps ring steps of all its quadrants from
    // the start row's list and the near lists, then the rings beyond where
    // the node before needed them.
    if (f.nr == f.sr && f.nr > 0 && f.nr < s.rowBound && f.nc >= 0 && f.nc <= s.columnBound) {
        readNearSquares(s, f);
        for (int q = 0; q < 4; ++q) {
            f.reach[q + 1] = kNearSteps;
            fits &= f.groupCount[2 * q] <= kGroupSlots && f.groupCount[2 * q + 1] <= kGroupSlots;
        }
        for (int q = 0; q < 4; ++q) {
            const int64_t steps = std::min(s.quadrantSteps[q], kMostRingSteps);
            if (steps <= kNearSteps || !fits) continue;
            fits &= readQuadrantRings(s, f, q, kNearSteps, steps);
            f.reach[q + 1] = steps;
        }
        return fits;
    }
    for (int q = 0; q < 4; ++q) {
        if (!searched[q]) continue;
        f.reach[q + 1] = std::clamp<int64_t>(s.quadrantSteps[q], 1, kMostRingSteps);
        fits &= readQuadrantRings(s, f, q, 0, f.reach[q + 1]);
    }
    return fits;
}

// The candidates of the node from the tree, where there are no bands.
void scanTree(NeighbourSearch& s, NodeFrame& f, int64_t r0, int64_t r1, int64_t c0, int64_t c1) {
    if (!s.boxCount) return;
    const int32_t gathered = gatherPoints(s, 0, r0, r1, c0, c1, 0);
    for (int32_t i = 0; i < gathered; ++i) {
        const int32_t p = s.gathered[i];
        considerPoint(s, f, p, s.rowPos[p], s.columnPos[p]);
    }
}

// Sorts t[0, n) by distance, and by point at one distance: a few points,
// mostly.
void sortByDistance(NodeCandidate* t, int32_t n) {
    const auto before = [](const NodeCandidate& a, const NodeCandidate& b) {
        return a.squared < b.squared || (a.squared == b.squared && a.item < b.item);
    };
    if (n > 16) {
        std::sort(t, t + n, before);
        return;
    }
    for (int32_t i = 1; i < n; ++i) {
        const NodeCandidate x = t[i];
        int32_t j = i;
        for (; j > 0 && before(x, t[j - 1]); --j) t[j] = t[j - 1];
        t[j] = x;
    }
}

// The distances of the points of rectangle `step` (or of every rectangle
// up to it, `upTo`) added to the `budget` nearest distinct distances held
// in d[0, *held).
void holdDistances(const NodeCandidate* t, int32_t n, int64_t step, bool upTo, int32_t budget, double* d,
                   int32_t* held) {
    int32_t count = *held;
    for (int32_t i = 0; i < n; ++i) {
        if (upTo ? t[i].step > step : t[i].step != step) continue;
        const double squared = t[i].squared;
        if (count == budget && squared >= d[budget - 1]) continue;
        int32_t j = count;
        for (; j > 0 && d[j - 1] > squared; --j) {}
        if (j > 0 && d[j - 1] == squared) continue;
        for (int32_t q = std::min(count, budget - 1); q > j; --q) d[q] = d[q - 1];
        d[j] = squared;
        count = std::min(count + 1, budget);
    }
    *held = count;
}

// The group's last rectangle: the first that covers the data on its side.
int64_t lastStepOf(const NeighbourSearch& s, const Group& g) {
    const int64_t rowReach = g.rowsUp() ? s.rowBound - g.sr : g.sr;
    const int64_t columnReach = g.columnsUp() ? s.columnBound - g.sc : g.sc;
    return std::max<int64_t>({1, floorDivide(rowReach, s.ringRows) + 1, floorDivide(columnReach, s.ringColumns) + 1});
}

// The farthest first rectangle a point of the group can have: an octant
// half whose rows (or columns) dominate reaches no farther across than the
// data reach along; as far as the last rectangle otherwise.
int64_t farthestStepOf(const NeighbourSearch& s, const Group& g) {
    const int64_t rowReach = std::max<int64_t>(0, g.rowsUp() ? s.rowBound - g.sr : g.sr);
    const int64_t columnReach = std::max<int64_t>(0, g.columnsUp() ? s.columnBound - g.sc : g.sc);
    if (g.half < 0) return lastStepOf(s, g);
    // From the node itself (the start lies at most one position inward).
    const int64_t alongRows = std::max<int64_t>(1, g.rowsUp() ? s.rowBound - g.nr : g.nr) + 2;
    const int64_t alongColumns = std::max<int64_t>(1, g.columnsUp() ? s.columnBound - g.nc : g.nc) + 2;
    const bool steep = g.quadrant == 0 || g.quadrant == 2 ? g.half == 1 : g.half == 0;
    const int64_t rows = steep ? rowReach : std::min(rowReach, alongColumns);
    const int64_t columns = steep ? std::min(columnReach, alongRows) : columnReach;
    return std::max<int64_t>({1, wholeStepsOf(rows, s.ringRows, s.inverseRingRows),
                              wholeStepsOf(columns, s.ringColumns, s.inverseRingColumns)});
}

// The group's entries from t[0, n), every point of the group whose first
// rectangle is at most `covered`; false (nothing appended) when the group
// needs a rectangle beyond. *needed: the rectangle it stopped at.
//
// The group stops at the first rectangle k that holds `budget` distinct
// distances and keeps the `budget` nearest distances of the points up to
// it. No rectangle before the one where the points reach `budget` in number
// can hold as many distances.
bool groupFromNearby(NeighbourSearch& s, Group& g, NodeCandidate* t, int32_t n, const int32_t* perStep, int64_t covered,
                     int64_t* needed) {
    int64_t k = 0;
    for (int32_t points = 0; k < covered && points < g.budget;) points += perStep[++k];
    // The points up to rectangle k, nearest first, and the end of those
    // within the `budget` nearest distances (s.found is free once the
    // candidates went to their groups). Many points (where the data crowd)
    // are not sorted all: their nearest distances are held apart first.
    NodeCandidate* u = s.found.get();
    int32_t kept = 0, held = 0, end = 0;
    const bool many = n > kSortedCandidates;
    double* d = s.distinct.get();
    const auto take = [&](int64_t upTo) {
        kept = 0;
        for (int32_t i = 0; i < n; ++i) {
            u[kept] = t[i];
            kept += t[i].step <= upTo;
        }
        sortByDistance(u, kept);
        held = 0;
        for (end = 0; end < kept; ++end)
            if (end == 0 || u[end].squared != u[end - 1].squared) {
                if (held == g.budget) break;
                ++held;
            }
    };
    if (many) {
        holdDistances(t, n, k, true, g.budget, d, &held);
        while (held < g.budget && k < covered) holdDistances(t, n, ++k, false, g.budget, d, &held);
    } else {
        take(k);
        while (held < g.budget && k < covered) take(++k);
    }
    if (held < g.budget) {
        // Every point of the group counts: only when the square holds its side.
        g.lastStep = lastStepOf(s, g);
        const int64_t farthest = std::min(g.lastStep, farthestStepOf(s, g));
        if (covered < farthest) return false;
        k = g.lastStep;
        *needed = 1;
    } else {
        *needed = k;
    }
    if (many) {
        const double farthest = held == g.budget ? d[g.budget - 1] : std::numeric_limits<double>::infinity();
        end = 0;
        for (int32_t i = 0; i < n; ++i) {
            u[end] = t[i];
            end += (t[i].step <= k) & (t[i].squared <= farthest);
        }
        sortByDistance(u, end);
    }
    // Each distance the weighted average of its points (weight k - step + 1).
    t = u;
    kept = end;
    for (int32_t i = 0; i < kept;) {
        const double squared = t[i].squared;
        if (i + 1 == kept || t[i + 1].squared != squared) {
            addEntry(s, s.values[t[i++].item], squared);
            continue;
        }
        double sum = 0.0, weight = 0.0;
        for (; i < kept && t[i].squared == squared; ++i) {
            const auto w = static_cast<double>(k - t[i].step + 1);
            sum += s.values[t[i].item] * w;
            weight += w;
        }
        addEntry(s, sum / weight, squared);
    }
    return true;
}

// The nearest candidates of a group that needs no sorting: the `budget`
// nearest distances among the points up to the first rectangle that holds
// `budget` points each belong to one point and lie apart from the next
// nearest. Then that rectangle is where the group stops, and each entry is
// its point's value. The budget + 1 nearest are held in slots, each as its
// distance's bits with the low six replaced by the candidate's place:
// ordered as the distances wherever the bits above differ, and where they
// do not the group takes the general way.
struct FewNearest {
    double slot[kFewBudget + 1];
    int32_t k = 0;        // the rectangle where the group stops; 0: the general way
    bool apart = false;   // the kept distances lie apart: no sorting needed
    bool weighed = false; // both halves' entries already weighed (set on the first)
};

constexpr uint64_t kPlaceBits = kGroupSlots - 1;
// The candidate of a lane past its half's last: beyond every rectangle.
constexpr NodeCandidate kNoCandidate{0.0, INT32_MAX, 0};

// The first rectangle up to which the points counted by steps in `perStep`
// reach kBudget; 0 where none within `covered` does.
template <int32_t kBudget>
int32_t fewStepOf(uint64_t perStep, int64_t covered) {
    constexpr uint64_t kBytes = 0x0101010101010101, kByteTops = 0x8080808080808080;
    const uint64_t upTo = perStep * kBytes;
    const uint64_t reached = ((upTo | kByteTops) - kBytes * static_cast<uint64_t>(kBudget)) & kByteTops;
    if (!reached) return 0;
    const int32_t k = std::countr_zero(reached) / 8 + 1;
    return k > covered ? 0 : k;
}

// Whether points counted by steps lie beyond rectangle k.
// Whether points counted by steps lie beyond rectangle k.
bool beyondStep(uint64_t perStep, int32_t k) { return k < kMostGatherSteps && (perStep >> (k * 8)) != 0; }

// The key of candidate i in the slots: far beyond rectangle k.
inline double fewKeyOf(const NodeCandidate* t, int32_t i, int32_t k) {
    const auto bits = std::bit_cast<uint64_t>(t[i].squared);
    const uint64_t key = t[i].step <= k ? (bits & ~kPlaceBits) | static_cast<uint64_t>(i)
                                        : std::bit_cast<uint64_t>(std::numeric_limits<double>::infinity());
    return std::bit_cast<double>(key);
}

// The slots of t[0, n) (n at most kGroupSlots), a minimum network without
// a branch on the candidates.
template <int32_t kBudget>
void fewNearestOf(const NodeCandidate* t, int32_t n, int64_t covered, FewNearest* out) {
    uint64_t perStep = 0;
    for (int32_t i = 0; i < n; ++i) perStep += stepCountOf(t[i].step);
    out->k = fewStepOf<kBudget>(perStep, covered);
    if (!out->k) return;
    double* slot = out->slot;
    for (int j = 0; j <= kBudget; ++j) slot[j] = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < n; ++i) {
        const double x = fewKeyOf(t, i, out->k);
        for (int j = kBudget; j > 0; --j) slot[j] = std::max(slot[j - 1], std::min(x, slot[j]));
        slot[0] = std::min(x, slot[0]);
    }
    // The kept distances apart from one another and from the next (which
    // may be none: the far key).
    out->apart = true;
    for (int j = 0; j < kBudget; ++j)
        out->apart &=
            (std::bit_cast<uint64_t>(slot[j]) & ~kPlaceBits) < (std::bit_cast<uint64_t>(slot[j + 1]) & ~kPlaceBits);
}

#ifdef __SSE2__
// Both halves' entries of a quadrant weighed straight from the network's
// slots (each lane's places), the first half's then the second's, as
// appendFewNearest weighs them one half after the other: the same sums to
// the last bit. False (nothing weighed) where it does not serve: another
// power, an entry on the node.
template <int32_t kBudget>
bool weighPairSlots(NeighbourSearch& s, const NodeCandidate* t0, const NodeCandidate* t1, const __m128d* slot) {
    if (s.onNode || s.power != 2.0) return false;
    const NodeCandidate* c[2][kBudget];
    for (int j = 0; j < kBudget; ++j) {
        const __m128i key = _mm_castpd_si128(slot[j]);
        c[0][j] = t0 + (static_cast<uint64_t>(_mm_cvtsi128_si64(key)) & kPlaceBits);
        c[1][j] = t1 + (static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(key, key))) & kPlaceBits);
    }
    // The nearest of the first half: where it lies on the node, the entries
    // after it are left out (a point on the node goes to the first half of
    // its quadrant, and the node's own points are weighed before any group).
    if (c[0][0]->squared == 0.0) return false;
    const __m128d one = _mm_set1_pd(1.0);
    __m128d sums = _mm_loadu_pd(s.weighed);
    for (const auto& half : c)
        for (const NodeCandidate* x : half) {
            const __m128d squared = _mm_load_sd(&x->squared);
            sums =
                _mm_add_pd(sums, _mm_div_pd(_mm_loadl_pd(one, &s.values[x->item]), _mm_unpacklo_pd(squared, squared)));
        }
    _mm_storeu_pd(s.weighed, sums);
    return true;
}
#endif

// The same for the two halves of a quadrant at once, each in one lane of
// the network, their candidates counted by steps in perStep0 and perStep1.
// Where `weigh` is given and both halves keep distances apart, their
// entries are weighed into it at once (out[0].weighed).
template <int32_t kBudget>
void fewNearestPairOf(const NodeCandidate* t0, int32_t n0, uint64_t perStep0, const NodeCandidate* t1, int32_t n1,
                      uint64_t perStep1, int64_t covered, FewNearest* out, NeighbourSearch* weigh) {
    out[0].weighed = false;
#ifdef __SSE2__
    const int32_t k0 = fewStepOf<kBudget>(perStep0, covered), k1 = fewStepOf<kBudget>(perStep1, covered);
    out[0].k = k0;
    out[1].k = k1;
    if (!k0 && !k1) return;
    const double far = std::numeric_limits<double>::infinity();
    __m128d slot[kBudget + 1];
    for (__m128d& x : slot) x = _mm_set1_pd(far);
    // No key is a NaN, and equal keys have equal bits: the minimum and
    // maximum take either operand first, here the slot's own, so that
    // each slot changes in place.
    const auto insert = [&slot](__m128d x) {
        for (int j = kBudget; j > 0; --j) slot[j] = _mm_max_pd(_mm_min_pd(slot[j], x), slot[j - 1]);
        slot[0] = _mm_min_pd(slot[0], x);
    };
    const int32_t both = std::min(n0, n1), most = std::max(n0, n1);
    const auto distance = _mm_castsi128_pd(_mm_set1_epi64x(static_cast<int64_t>(~kPlaceBits)));
    __m128i place = _mm_setzero_si128();
    const __m128i next = _mm_set1_epi64x(1);
    // A lane's key far where its candidate lies beyond the lane's rectangle
    // (or the lane has no candidate left): the steps compared in both
    // lanes at once, without a branch on the candidate.
    const __m128d farKeys = _mm_set1_pd(far);
    const __m128i lastSteps = _mm_set_epi32(k1, k1, k0, k0);
    const auto keysAt = [&](int32_t i) {
        const NodeCandidate* a = i < n0 ? t0 + i : &kNoCandidate;
        const NodeCandidate* b = i < n1 ? t1 + i : &kNoCandidate;
        const __m128d squared = _mm_loadh_pd(_mm_load_sd(&a->squared), &b->squared);
        const __m128i steps =
            _mm_shuffle_epi32(_mm_unpacklo_epi32(_mm_cvtsi32_si128(a->step), _mm_cvtsi32_si128(b->step)), 0x50);
        const __m128d beyond = _mm_castsi128_pd(_mm_cmpgt_epi32(steps, lastSteps));
        const __m128d key = _mm_or_pd(_mm_and_pd(squared, distance), _mm_castsi128_pd(place));
        return _mm_or_pd(_mm_andnot_pd(beyond, key), _mm_and_pd(beyond, farKeys));
    };
    int32_t i = 0;
    if (!(k0 == 0 || beyondStep(perStep0, k0)) && !(k1 == 0 || beyondStep(perStep1, k1))) {
        // Every candidate within both halves' rectangles: the keys of a
        // pair at once.
        for (; i < both; ++i) {
            const __m128d squared = _mm_loadh_pd(_mm_load_sd(&t0[i].squared), &t1[i].squared);
            insert(_mm_or_pd(_mm_and_pd(squared, distance), _mm_castsi128_pd(place)));
            place = _mm_add_epi64(place, next);
        }
    }
    for (; i < most; ++i) {
        insert(keysAt(i));
        place = _mm_add_epi64(place, next);
    }
    // The kept distances apart from one another and from the next, in both
    // lanes: as doubles, the keys without their places order as their bits.
    __m128d tied = _mm_setzero_pd();
    for (int j = 0; j < kBudget; ++j)
        tied = _mm_or_pd(tied, _mm_cmpge_pd(_mm_and_pd(slot[j], distance), _mm_and_pd(slot[j + 1], distance)));
    const int ties = _mm_movemask_pd(tied);
    out[0].apart = (ties & 1) == 0;
    out[1].apart = (ties & 2) == 0;
    if (weigh && k0 && k1 && !ties && weighPairSlots<kBudget>(*weigh, t0, t1, slot)) {
        out[0].weighed = true;
        return;
    }
    for (int j = 0; j <= kBudget; ++j) {
        _mm_storel_pd(&out[0].slot[j], slot[j]);
        _mm_storeh_pd(&out[1].slot[j], slot[j]);
    }
#else
    static_cast<void>(perStep0);
    static_cast<void>(perStep1);
    static_cast<void>(weigh);
    fewNearestOf<kBudget>(t0, n0, covered, &out[0]);
    fewNearestOf<kBudget>(t1, n1, covered, &out[1]);
#endif
}

// The group's entries from its slots; false (nothing appended) where it
// takes the general way.
[[gnu::always_inline]] inline bool appendFewNearest(NeighbourSearch& s, const NodeCandidate* t, const FewNearest& few,
                                                    int32_t budget, int64_t* needed) {
    if (!few.k || !few.apart) return false;
    *needed = few.k;
    const auto candidateOf = [t, &few](int j) -> const NodeCandidate& {
        return t[std::bit_cast<uint64_t>(few.slot[j]) & kPlaceBits];
    };
#ifdef __SSE2__
    // The value and 1 divided by the distance in one division of two lanes,
    // and both sums in one addition: each lane rounds as the scalar
    // operation of addEntry does, so the sums are the same to the last bit.
    // The first slot holds the nearest distance: where it is not 0, no
    // entry lies on the node.
    if (!s.onNode && s.power == 2.0 && candidateOf(0).squared != 0.0) {
        const __m128d one = _mm_set1_pd(1.0);
        __m128d sums = _mm_loadu_pd(s.weighed);
        for (int j = 0; j < budget; ++j) {
            const NodeCandidate& c = candidateOf(j);
            const __m128d squared = _mm_load_sd(&c.squared);
            sums =
                _mm_add_pd(sums, _mm_div_pd(_mm_loadl_pd(one, &s.values[c.item]), _mm_unpacklo_pd(squared, squared)));
        }
        _mm_storeu_pd(s.weighed, sums);
        return true;
    }
#endif
    for (int j = 0; j < budget; ++j) addEntry(s, s.values[candidateOf(j).item], candidateOf(j).squared);
    return true;
}

// The group's entries from t[0, n) where they need no sorting (as
// FewNearest has it); false (nothing appended) where the group takes the
// general way.
template <int32_t kBudget>
bool groupFromFewNearby(NeighbourSearch& s, const NodeCandidate* t, int32_t n, int64_t covered, int64_t* needed) {
    FewNearest few;
    fewNearestOf<kBudget>(t, n, covered, &few);
    return appendFewNearest(s, t, few, kBudget, needed);
}

// groupFromFewNearby with slots for the budget; false for a larger budget.
bool groupFromFewNearbyOf(NeighbourSearch& s, const NodeCandidate* t, int32_t n, int32_t budget, int64_t covered,
                          int64_t* needed) {
    if (n > kGroupSlots) return false;
    switch (budget) {
        case 1: return groupFromFewNearby<1>(s, t, n, covered, needed);
        case 2: return groupFromFewNearby<2>(s, t, n, covered, needed);
        case 3: return groupFromFewNearby<3>(s, t, n, covered, needed);
        case 4: return groupFromFewNearby<4>(s, t, n, covered, needed);
        case 5: return groupFromFewNearby<5>(s, t, n, covered, needed);
        case 6: return groupFromFewNearby<6>(s, t, n, covered, needed);
        case kFewBudget: return groupFromFewNearby<kFewBudget>(s, t, n, covered, needed);
        default: return false;
    }
}

// The slots of both halves of a quadrant (as fewNearestPairOf); false for a
// larger budget or more candidates than slots.
bool fewNearestPair(const NodeCandidate* t0, int32_t n0, const NodeCandidate* t1, int32_t n1, int32_t budget,
                    int64_t covered, const uint64_t* stepCounts, FewNearest* out, NeighbourSearch* weigh) {
    if (n0 > kGroupSlots || n1 > kGroupSlots) return false;
    uint64_t perStep0 = 0, perStep1 = 0;
    if (stepCounts) {
        perStep0 = stepCounts[0];
        perStep1 = stepCounts[1];
    } else {
        for (int32_t i = 0; i < n0; ++i) perStep0 += stepCountOf(t0[i].step);
        for (int32_t i = 0; i < n1; ++i) perStep1 += stepCountOf(t1[i].step);
    }
    switch (budget) {
        case 1: fewNearestPairOf<1>(t0, n0, perStep0, t1, n1, perStep1, covered, out, weigh); return true;
        case 2: fewNearestPairOf<2>(t0, n0, perStep0, t1, n1, perStep1, covered, out, weigh); return true;
        case 3: fewNearestPairOf<3>(t0, n0, perStep0, t1, n1, perStep1, covered, out, weigh); return true;
        case 4: fewNearestPairOf<4>(t0, n0, perStep0, t1, n1, perStep1, covered, out, weigh); return true;
        case 5: fewNearestPairOf<5>(t0, n0, perStep0, t1, n1, perStep1, covered, out, weigh); return true;
        case 6: fewNearestPairOf<6>(t0, n0, perStep0, t1, n1, perStep1, covered, out, weigh); return true;
        case kFewBudget:
            fewNearestPairOf<kFewBudget>(t0, n0, perStep0, t1, n1, perStep1, covered, out, weigh);
            return true;
        default: return false;
    }
}

// A group's entries from the slots fewNearestPair made for it.
bool appendFewNearestOf(NeighbourSearch& s, const NodeCandidate* t, const FewNearest& few, int32_t budget,
                        int64_t* needed) {
    return budget <= kFewBudget && appendFewNearest(s, t, few, budget, needed);
}

// The weighted average of the node's entries.
double weightEntries(const NeighbourSearch& s) {
    if (s.onNode) return s.nodeValue;
    return s.weighed[1] > 0.0 ? s.weighed[0] / s.weighed[1] : 0.0;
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

// The candidates of the node within its square of ring steps, from the
// bands or, without them, from the tree.
void scanNode(NeighbourSearch& s, NodeFrame& f) {
    const auto clampWide = [](Wide v) { return static_cast<int64_t>(std::clamp<Wide>(v, -kGridFar, kGridFar)); };
    const Wide rowHalf = static_cast<Wide>(f.covered) * s.ringRows + 1;
    const Wide columnHalf = static_cast<Wide>(f.covered) * s.ringColumns + 1;
    const int64_t r0 = clampWide(f.nr - rowHalf), r1 = clampWide(f.nr + rowHalf);
    const int64_t c0 = clampWide(f.nc - columnHalf), c1 = clampWide(f.nc + columnHalf);
    f.count = 0;
    if (s.bandCount)
        scanBands(s, f);
    else
        scanTree(s, f, r0, r1, c0, c1);
}

// The group's entries from the candidates of a square of `steps` ring steps
// in its quadrant alone, reading at most `reads` points: 1, or 0 (nothing
// appended) when it needs more steps, -1 when the square holds more points.
int groupFromWiderSquare(NeighbourSearch& s, const NodeFrame& f, Group& g, int group, int64_t steps, int32_t reads,
                         int64_t* needed) {
    NodeFrame wide = f;
    wide.grouped = nullptr; // the node's groups are still being weighed
    wide.count = 0;
    wide.countOn = false;
    wide.reads = reads;
    wide.cut = false;
    for (int q = 0; q < 4; ++q) wide.reach[q + 1] = q == g.quadrant ? steps : 0;
    wide.covered = steps;
    scanBands(s, wide);
    if (wide.cut) return -1;
    int32_t n = 0, perStep[kMostGatherSteps + 1] = {};
    for (int32_t i = 0; i < wide.count; ++i) {
        s.wider[n] = s.found[i];
        const bool in = s.candidateGroup[i] == group;
        perStep[s.found[i].step] += in;
        n += in;
    }
    return groupFromNearby(s, g, s.wider.get(), n, perStep, steps, needed) ? 1 : 0;
}

// Each group's entries, in the order of the groups: from the candidates of
// the node's square where its rectangles end within it, else from a search
// of its own.
void weighGroups(NeighbourSearch& s, NodeFrame& f) {
    // The candidates of each group: in its slots, or sorted out of s.found.
    int32_t counts[8] = {};
    NodeCandidate* groupCandidates[8];
    if (f.grouped) {
        for (int i = 0; i < 8; ++i) {
            counts[i] = f.groupCount[i];
            groupCandidates[i] = f.grouped + i * kGroupSlots;
        }
    } else {
        int32_t starts[8];
        for (int32_t i = 0; i < f.count; ++i) ++counts[s.candidateGroup[i]];
        for (int i = 0, at = 0; i < 8; at += counts[i], ++i) starts[i] = at;
        for (int32_t i = 0; i < f.count; ++i) s.nearby[starts[s.candidateGroup[i]]++] = s.found[i];
        for (int i = 0, at = 0; i < 8; at += counts[i], ++i) groupCandidates[i] = s.nearby.get() + at;
    }
    Group g;
    g.nr = f.nr;
    g.nc = f.nc;
    g.sr = f.sr;
    g.sc = f.sc;
    g.budget = s.neighbours - f.on;
    const bool searched[4] = {f.nr <= s.rowBound, f.nr <= s.rowBound && f.nc >= 0, f.nr >= 0, f.nr >= 0 && f.nc >= 0};
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        int64_t covered = f.reach[quadrant + 1];
        int64_t needed = 1;
        bool missed = false, found = false;
        if (!searched[quadrant]) {
            s.quadrantSteps[quadrant] = 1;
            continue;
        }
        g.quadrant = quadrant;
        // From the row lists the quadrant's square grows ring by ring where
        // a group needs more, until its groups hold more than their slots.
        bool slotsHold = true;
        // Both halves' nearest at once, while the square stays as it is.
        FewNearest pair[2];
        const bool paired = f.octants && g.budget <= kFewBudget &&
                            fewNearestPair(groupCandidates[2 * quadrant], counts[2 * quadrant],
                                           groupCandidates[2 * quadrant + 1], counts[2 * quadrant + 1], g.budget,
                                           covered, f.grouped ? f.stepCounts + 2 * quadrant : nullptr, pair, &s);
        const int64_t pairedSquare = covered;
        if (paired && pair[0].k && pair[0].apart && pair[1].k && pair[1].apart) {
            // Both halves from their slots: the next node reads as far as the
            // farther of their rectangles.
            if (pair[0].weighed) {
                s.quadrantSteps[quadrant] = std::max(pair[0].k, pair[1].k);
                continue;
            }
            int64_t stops[2] = {1, 1};
            for (int half = 0; half < 2; ++half)
                appendFewNearestOf(s, groupCandidates[2 * quadrant + half], pair[half], g.budget, &stops[half]);
            s.quadrantSteps[quadrant] = std::max(stops[0], stops[1]);
            continue;
        }
        for (int half = f.octants ? 0 : -1; half < (f.octants ? 2 : 0); ++half) {
            g.half = half;
            int64_t stop = 1;
            const int group = 2 * quadrant + (half > 0 ? 1 : 0);
            NodeCandidate* t = groupCandidates[group];
            bool taken = false;
            for (;;) {
                if (paired && covered == pairedSquare)
                    taken = appendFewNearestOf(s, t, pair[half], g.budget, &stop);
                else
                    taken =
                        g.budget <= kFewBudget && groupFromFewNearbyOf(s, t, counts[group], g.budget, covered, &stop);
                if (!taken) {
                    int32_t perStep[kMostGatherSteps + 1] = {};
                    for (int32_t i = 0; i < counts[group]; ++i) ++perStep[t[i].step];
                    taken = groupFromNearby(s, g, t, counts[group], perStep, covered, &stop);
                }
                if (taken || !f.rings || covered >= kMostRingSteps) break;
                slotsHold = readQuadrantRings(s, f, quadrant, covered, covered + 1);
                f.reach[quadrant + 1] = ++covered;
                counts[2 * quadrant] = f.groupCount[2 * quadrant];
                counts[2 * quadrant + 1] = f.groupCount[2 * quadrant + 1];
                if (!slotsHold) break;
            }
            if (taken) {
                needed = std::max(needed, stop);
                found = true;
                if (slotsHold) continue;
            }
            if (!slotsHold) {
                // The rest of the quadrant searches on its own.
                for (; half < (f.octants ? 2 : 0); ++half) {
                    g.half = half;
                    searchGroup(s, g);
                }
                needed = std::max(needed, std::min(covered, kMostGatherSteps));
                break;
            }
            // A square of the quadrant one ring step wider, before a search
            // of its own, where the points lie sparse (where they crowd, the
            // tree finds them for less); the next node's square reaches as far.
            const int32_t reads = 64 * g.budget;
            if (!f.rings && s.bandCount && covered < kMostGatherSteps && counts[group] > 0 &&
                counts[2 * quadrant] + counts[2 * quadrant + 1] <= reads &&
                groupFromWiderSquare(s, f, g, group, covered + 1, reads, &stop) > 0) {
                needed = std::max(needed, stop);
                continue;
            }
            // The next node's square reaches one step farther at most: where
            // the group reached far, the points lie far apart or crowd beyond.
            missed = true;
            const int64_t reached = searchGroup(s, g);
            if (reached <= covered + 1) needed = std::max(needed, std::min(kMostGatherSteps, reached));
        }
        // The next node, a neighbour, most likely needs as many steps; one
        // more where a group found its points in the square and another
        // just missed them (not where none did: their points lie far).
        s.quadrantSteps[quadrant] =
            missed && found && needed == covered ? std::min(kMostGatherSteps, covered + 1) : needed;
    }
}

} // namespace

bool prepareNeighbourSearch(NeighbourSearch* search) {
    NeighbourSearch& s = *search;
    const int32_t m = s.points;
    const int32_t most = m + 2; // boxes: each bucket holds more than one point
    if (!s.order.allocate(m + 1) || !s.boxes.allocate(most) || !s.queue.allocate(m + most + 1) ||
        !s.taken.allocate(m + 1) || !s.distinct.allocate(s.neighbours + 1) || !s.gathered.allocate(m + 1) ||
        !s.found.allocate(m + 1) || !s.nearby.allocate(m + 1) || !s.wider.allocate(m + 1) ||
        !s.candidateGroup.allocate(m + 1) || !s.grouped.allocate(kGroupedSlots))
        return false;
    for (int64_t& steps : s.quadrantSteps) steps = 2;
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
    return prepareBands(s);
}

bool prepareNeighbourSearchLike(NeighbourSearch* search, const NeighbourSearch& from) {
    NeighbourSearch& s = *search;
    s.rowPos = from.rowPos;
    s.columnPos = from.columnPos;
    s.values = from.values;
    s.points = from.points;
    s.rowBound = from.rowBound;
    s.columnBound = from.columnBound;
    s.ringRows = from.ringRows;
    s.ringColumns = from.ringColumns;
    s.power = from.power;
    s.neighbours = from.neighbours;
    s.mode = from.mode;
    return prepareNeighbourSearch(search);
}

double interpolateAtNode(NeighbourSearch* search, int64_t nr, int64_t nc) {
    NeighbourSearch& s = *search;
    s.weighed[0] = s.weighed[1] = 0.0;
    s.onNode = false;
    const auto inward = [](int64_t n, int64_t upper) {
        int64_t v = n;
        if (n == 0) ++v;
        if (n == upper) --v;
        return v;
    };
    NodeFrame f;
    f.nr = nr;
    f.nc = nc;
    f.sr = inward(nr, s.rowBound);
    f.sc = inward(nc, s.columnBound);
    f.startRows = floorStepsOf(f.sr, s.ringRows, s.inverseRingRows);
    f.startRowRest = f.sr - f.startRows * s.ringRows;
    f.startColumns = floorStepsOf(f.sc, s.ringColumns, s.inverseRingColumns);
    f.startColumnRest = f.sc - f.startColumns * s.ringColumns;
    f.octants = s.mode == gridsearch::octants;
    constexpr int64_t kNarrow = int64_t{1} << 29;
    f.narrow = nr > -kNarrow && nr < kNarrow && nc > -kNarrow && nc < kNarrow && s.rowBound < kNarrow &&
               s.columnBound < kNarrow;
    // The square of quadrantSteps ring steps of each quadrant holds every
    // point of its groups' rectangles up to that step.
    f.reach[0] = -1;
    f.covered = 1;
    for (int q = 0; q < 4; ++q) {
        f.reach[q + 1] = s.quadrantSteps[q];
        f.covered = std::max(f.covered, s.quadrantSteps[q]);
    }
    f.countOn = s.bandCount && !s.pointsWithoutValue;
    // Points on the node: their average, as the first entry. The bands hold
    // only points with a value; with others the tree finds them.
    if (!f.countOn && s.boxCount) addCoincidentPoints(s, 0, nr, nc, &f.onSum, &f.on);
    if (f.countOn || f.on < s.neighbours) {
        // Within 32 bits the row lists hand the candidates to their groups
        // at once; where a group holds more than its slots, the bands are
        // read for the general way.
        f.rings = s.bandCount && f.narrow;
        if (f.rings) {
            const double onSum = f.onSum;
            const int32_t on = f.on;
            const bool searched[4] = {nr <= s.rowBound, nr <= s.rowBound && nc >= 0, nr >= 0, nr >= 0 && nc >= 0};
            if (!readNodeRings(s, f, searched)) {
                f.rings = false;
                f.grouped = nullptr;
                f.onSum = onSum;
                f.on = on;
                for (int q = 0; q < 4; ++q) f.reach[q + 1] = s.quadrantSteps[q];
            }
        }
        if (!f.rings) scanNode(s, f);
    }
    if (f.on) addEntry(s, f.onSum / f.on, 0.0);
    if (s.neighbours - f.on > 0) weighGroups(s, f);
    return weightEntries(s);
}
