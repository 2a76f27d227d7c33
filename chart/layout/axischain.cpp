// Axis lookup and linked axis chains.
#include "chart/layout/axischain.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "chart/layout/layoutwork.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"

namespace {

// The horizontal, depth and far-side bits are tested in an axis's flags, kTakenAxis in its flags2
// and kProfileChart in the chart's kindFlags. The same value means something else in another
// field, so a test must use the right one.
constexpr uint32_t kHorizontalAxis = 0x2000;
constexpr uint32_t kDepthAxis = 0x8000000;
constexpr uint32_t kFarSide = 0x02;
constexpr uint32_t kTakenAxis = 0x01;      // flags2
constexpr uint32_t kProfileChart = 0x0400; // kind-flag byte 1 bit 0x04

bool isAxisNumber(int n) { return n >= 1 && n <= kChartAxisCount; }

// Axis numbers count from 1 and the array from 0. The axis must be an element of this very array;
// a copy of an axis would give a meaningless number.
int16_t numberOf(const ChartAxis* axes, const ChartAxis* axis) { return static_cast<int16_t>(axis - axes + 1); }

// The linked number, or -1 for a link outside 1..21.
int16_t linkOf(int16_t link) { return isAxisNumber(link) ? link : -1; }

// Whether the chain of axis n may be walked: following nextAxis from n, and
// previousAxis from n and from the end, meets no member twice. A chain that
// fails counts as none.
bool isSoundChain(const ChartAxis* axes, int16_t n) {
    if (!isAxisNumber(n)) return false;
    auto walk = [&](int16_t from, bool forward, int16_t* last) {
        bool seen[kChartAxisCount] = {};
        int16_t at = from;
        // The start is marked too, so an axis linked to itself is caught at its first step.
        seen[at - 1] = true;
        for (;;) {
            const int16_t link = linkOf(forward ? axes[at - 1].chainNext : axes[at - 1].chainPrevious);
            if (link < 0) break;
            if (seen[link - 1]) return false;
            seen[link - 1] = true;
            at = link;
        }
        if (last) *last = at;
        return true;
    };
    int16_t end = n;
    // The third walk catches loops that the first two miss. With 6 leading on to 7, and 7 and 8
    // each naming the other as previous, both walks from 6 end normally, but the walk back from 7
    // goes 7, 8, 7.
    return walk(n, true, &end) && walk(n, false, nullptr) && walk(end, false, nullptr);
}

// Compares the raw links with -1 and does not use linkOf. A link of 0 or 30 therefore makes an
// axis count as linked, although the walks stop there.
bool isLinked(const ChartAxis* axis) { return axis->chainPrevious != -1 || axis->chainNext != -1; }

// The neighbour of axis n through previousAxis, -1 at the start or in a
// chain that cannot be walked.
int16_t previousOf(const ChartAxis* axes, int16_t n) { return linkOf(axes[n - 1].chainPrevious); }
int16_t nextOf(const ChartAxis* axes, int16_t n) { return linkOf(axes[n - 1].chainNext); }

// An axis without a usable next link, or in a chain that fails the check, is its own end, so the
// result is a valid number whenever n is.
int16_t chainEndOf(const ChartAxis* axes, int16_t n) {
    if (!isSoundChain(axes, n)) return n;
    while (nextOf(axes, n) > 0) n = nextOf(axes, n);
    return n;
}

void resetAxis(ChartAxis* axes, int16_t n) {
    // The parts are freed while the pointers still lead to them, and only then are the pointers
    // cleared and the defaults set. initAxis takes the index from 0, not the axis number.
    freeAxisParts(&axes[n - 1], 0);
    clearAxisPointers(&axes[n - 1]);
    initAxis(&axes[n - 1], n - 1);
}

// Calls visit on every axis reached from n through previousAxis (not n).
template <typename Visit>
int16_t forEachPrevious(ChartAxis* axes, int16_t n, Visit visit) {
    // The check guarantees that the loop ends. The next link is read after visit returns, so visit
    // must not change chainPrevious.
    if (!isSoundChain(axes, n)) return 0;
    int16_t count = 0;
    for (int16_t at = previousOf(axes, n); at > 0; at = previousOf(axes, at)) {
        visit(&axes[at - 1]);
        ++count;
    }
    return count;
}

} // namespace

// Returns the axis the curve itself names, while the type comes from the end of that axis's chain.
// An X axis 6 chained on to axis 1 gives axis 6 with type 2. Type stays 0 when the chain ends
// elsewhere or no axis is returned.
ChartAxis* getCurveXAxis(Chart* chart, const ChartCurve* curve, int16_t* type) {
    *type = 0;
    // A curve with a Y axis from 4 to 19 may name any valid axis number as its X axis; without
    // one, only 1 and 2 are accepted.
    const bool accepted = (curve->xAxis >= 1 && curve->xAxis <= 2) || (curve->yAxis >= 4 && curve->yAxis <= 19);
    if (!accepted || !isAxisNumber(curve->xAxis)) return nullptr;
    const int16_t end = followToChainEnd(chart, curve->xAxis);
    if (end == 1) *type = 2;
    if (end == 2) *type = 9;
    return &chart->axes[curve->xAxis - 1];
}

ChartAxis* getCurveYAxis(Chart* chart, const ChartCurve* curve, int16_t* type) {
    *type = 0;
    if (curve->yAxis < 4 || curve->yAxis > 19) return nullptr;
    const int16_t end = followToChainEnd(chart, curve->yAxis);
    if (end == 4) *type = 1;
    if (end == 5) *type = 8;
    // Comes after the chain end has been looked at, so that in such a chart it overrides type 8 or
    // 0 as well.
    if (chart->kindFlags & kProfileChart) *type = 1;
    return &chart->axes[curve->yAxis - 1];
}

ChartAxis* getCurveZAxis(Chart* chart, const ChartCurve* curve, int16_t* type) {
    *type = 0;
    if (curve->zAxis < 20 || curve->zAxis > 21) return nullptr;
    const int16_t end = followToChainEnd(chart, curve->zAxis);
    if (end == 20) *type = 3;
    if (end == 21) *type = 10;
    return &chart->axes[curve->zAxis - 1];
}

// A number outside the axis range comes back unchanged, so callers can compare the result without
// checking it first.
int16_t followToChainEnd(const Chart* chart, int16_t n) {
    if (!isAxisNumber(n)) return n;
    return chainEndOf(chart->axes, n);
}

ChartAxis* findAxisChainStart(ChartAxis* axes, ChartAxis* axis) {
    int16_t n = numberOf(axes, axis);
    if (!isSoundChain(axes, n)) return axis;
    while (previousOf(axes, n) > 0) n = previousOf(axes, n);
    return &axes[n - 1];
}

int16_t findAxisChainEnd(const ChartAxis* axes, const ChartAxis* axis) {
    const int16_t n = numberOf(axes, axis);
    if (!isLinked(axis) || !isSoundChain(axes, n)) return -1;
    // The search starts from a neighbour, so an axis whose links are both out of range yields -1
    // instead of itself. In the chain 6, 7, 4, axis 4 has no next link: the search steps back to 7
    // and forward again to 4.
    int16_t at = nextOf(axes, n) > 0 ? nextOf(axes, n) : previousOf(axes, n);
    if (at < 0) return -1;
    return chainEndOf(axes, at);
}

// Takes a single step without the loop check; code that repeats it must make sure by other means
// that it ends.
ChartAxis* getPreviousAxis(ChartAxis* axes, const ChartAxis* axis) {
    const int16_t link = linkOf(axis->chainPrevious);
    return link > 0 ? &axes[link - 1] : nullptr;
}

int16_t countChainSteps(const ChartAxis* axes, int16_t n) {
    if (!isSoundChain(axes, n)) return 0;
    int16_t steps = 0;
    for (int16_t at = previousOf(axes, n); at > 0; at = previousOf(axes, at)) ++steps;
    return steps;
}

// Counts back from the end, so any member gives the same answer: in the chain 6, 7, 4 the end is
// 4, two steps lead back to 6, and the result is 3. An unlinked axis counts as 1.
int16_t countAxisChainMembers(const ChartAxis* axes, const ChartAxis* axis) {
    const int16_t end = findAxisChainEnd(axes, axis);
    if (end < 0) return 1;
    return static_cast<int16_t>(1 + countChainSteps(axes, end));
}

double getAxisLength(const ChartAxis* axes, int16_t n) { return isAxisNumber(n) ? axes[n - 1].length : 0.0; }

// Adds the axis and those before it, not those after it, so the whole chain is covered only when n
// is its end. Gaps are left out, unlike in getAxisChainOffset.
double sumChainLengths(const ChartAxis* axes, int16_t n) {
    if (!isAxisNumber(n)) return 0.0;
    double sum = axes[n - 1].length;
    if (!isSoundChain(axes, n)) return sum;
    for (int16_t at = previousOf(axes, n); at > 0; at = previousOf(axes, at)) sum += axes[at - 1].length;
    return sum;
}

double getAxisChainOffset(const ChartAxis* axes, const ChartAxis* axis) {
    if (axis->placement == 0) return 0.0;
    double offset = axis->length;
    const int16_t n = numberOf(axes, axis);
    if (!isLinked(axis) || !isSoundChain(axes, n)) return offset;
    int16_t from = n;
    for (int16_t at = previousOf(axes, n); at > 0; at = previousOf(axes, at)) {
        // The gap between two neighbours is stored on the later one, so the chain start's own gap
        // is not used. With lengths 5 and 3 and a gap of 1 on the second axis, its offset is 3 + 1
        // + 5 = 9.
        offset += axes[from - 1].chainGap + axes[at - 1].length;
        from = at;
    }
    return offset;
}

double getChainEndOffset(const ChartAxis* axes, int16_t n) {
    if (!isAxisNumber(n)) return 0.0;
    return getAxisChainOffset(axes, &axes[chainEndOf(axes, n) - 1]);
}

// The given axis keeps its own origin; only the axes before it are set. The result counts them
// even if both setY and setX are 0.
int16_t setChainOrigins(Chart* chart, ChartAxis* axis, double value, int16_t setY, int16_t setX) {
    return forEachPrevious(chart->axes, numberOf(chart->axes, axis), [&](ChartAxis* a) {
        if (setY) a->originY = value;
        if (setX) a->originX = value;
    });
}

int16_t setChainFarCorners(Chart* chart, ChartAxis* axis, double x, double y) {
    ChartLayoutWork* work = getLayoutWork(chart);
    if (!work) return 0;
    return forEachPrevious(chart->axes, numberOf(chart->axes, axis), [&](ChartAxis* a) {
        double* corner = work->farCorner[a - chart->axes];
        corner[0] = x;
        corner[1] = y;
    });
}

int16_t listExtraAxisNumbers(int16_t out[kExtraAxisCount]) {
    for (int16_t i = 0; i < kExtraAxisCount; ++i) out[i] = static_cast<int16_t>(6 + i);
    return kExtraAxisCount;
}

int16_t isFreeExtraAxis(const ChartAxis* axis) {
    // Both links must be exactly -1; an axis with an out-of-range link is not free.
    return axis->placement == 0 && axis->chainPrevious == -1 && axis->chainNext == -1 && !(axis->flags2 & kTakenAxis);
}

int16_t findFreeExtraAxis(const ChartAxis* axes) {
    for (int16_t n = 6; n <= 19; ++n)
        if (isFreeExtraAxis(&axes[n - 1])) return n;
    return -1;
}

int16_t countFreeExtraAxes(const ChartAxis* axes) {
    int16_t count = 0;
    for (int16_t n = 6; n <= 19; ++n) count += isFreeExtraAxis(&axes[n - 1]);
    return count;
}

int16_t countMarkedExtraAxes(const ChartAxis* axes) {
    int16_t count = 0;
    for (int16_t n = 6; n <= 19; ++n)
        if (axes[n - 1].placement != 0 && (axes[n - 1].flags2 & kTakenAxis)) ++count;
    return count;
}

int16_t getAxisOrientation(const ChartAxis* axis, int16_t n) {
    if (axis->flags & kHorizontalAxis) return 1;
    if (axis->flags & kDepthAxis) return 20;
    // With neither direction bit set, an axis with a previous link and no taken mark is judged by
    // its number. The results 1, 4 and 20 are the first X, Y and Z axis numbers.
    if (axis->chainPrevious != -1 && !(axis->flags2 & kTakenAxis)) {
        if (n >= 1 && n <= 2) return 1;
        if (n >= 4 && n <= 19) return 4;
        return 0;
    }
    return 4;
}

int16_t isAxisOnSide(const ChartAxis* axis, int16_t far, int16_t vertical) {
    const bool onFar = (axis->flags & kFarSide) != 0;
    const bool horizontal = (axis->flags & kHorizontalAxis) != 0;
    if (vertical) {
        // A depth axis without the horizontal bit belongs to no side, whichever direction is asked
        // for.
        if (horizontal || (axis->flags & kDepthAxis)) return 0;
        return onFar == (far != 0);
    }
    if (!horizontal) return 0;
    return onFar == (far != 0);
}

int16_t countAxesOnSide(const ChartAxis* axes, int16_t far, int16_t onlyChainStarts, int16_t vertical) {
    int16_t count = 0;
    auto consider = [&](int16_t n) {
        const ChartAxis& a = axes[n - 1];
        // Skipping axes that have a previous link makes a chain count once, through its start.
        if (a.placement == 0 || (onlyChainStarts && a.chainPrevious != -1)) return;
        count += isAxisOnSide(&a, far, vertical);
    };
    for (int16_t n = 4; n <= 19; ++n) consider(n);
    for (int16_t n = 1; n <= 2; ++n) consider(n);
    return count;
}

int16_t dissolveAxisChain(ChartAxis* axes, int16_t n, int16_t all) {
    if (!isAxisNumber(n)) return 0;
    if (!isSoundChain(axes, n)) {
        // Links that cannot be walked are cleared on this axis alone.
        const int16_t removed = isLinked(&axes[n - 1]) ? 1 : 0;
        axes[n - 1].chainPrevious = axes[n - 1].chainNext = -1;
        return removed;
    }
    int16_t at = numberOf(axes, findAxisChainStart(axes, &axes[n - 1]));
    int16_t removed = 0;
    while (at > 0) {
        // Read before the reset and the clearing below, which overwrite the link. Because links
        // are cleared on the way, the walk also ends if it comes back to an axis already handled.
        const int16_t next = nextOf(axes, at);
        if (isLinked(&axes[at - 1])) ++removed;
        // Without all, the last axis of the chain keeps its contents and loses only its links.
        if (all || next > 0) resetAxis(axes, at);
        axes[at - 1].chainPrevious = axes[at - 1].chainNext = -1;
        at = next;
    }
    return removed;
}

int16_t removeAxisFromChain(ChartAxis* axes, int16_t n, int16_t relink) {
    if (!isAxisNumber(n) || !isSoundChain(axes, n)) return 0;
    int16_t changed = 0;
    const int16_t previous = previousOf(axes, n);
    const int16_t next = nextOf(axes, n);
    // Joins the neighbours around n: taking 7 out of 6, 7, 4 links 6 and 4 to each other. If n was
    // the start, next gets -1 and becomes the new start. The last axis of a chain is not taken out
    // with relink set.
    if (relink && next > 0) {
        axes[next - 1].chainPrevious = previous;
        if (previous > 0) axes[previous - 1].chainNext = next;
        changed = 1;
    }
    // The relinking above leaves n's own chainNext alone, and with relink set that link is what
    // makes resetLinkedAxis reset it.
    if (resetLinkedAxis(axes, n, relink)) changed = 1;
    return changed;
}

int16_t resetLinkedAxis(ChartAxis* axes, int16_t n, int16_t mode) {
    if (!isAxisNumber(n)) return 0;
    const ChartAxis& a = axes[n - 1];
    const bool reset = mode ? a.chainNext != -1 : (a.flags2 & kTakenAxis) != 0;
    if (!reset) return 0;
    resetAxis(axes, n);
    return 1;
}

int16_t resetMarkedAxes(Chart* chart, ChartAxis* axis) {
    ChartAxis* axes = chart->axes;
    // Saved first, because dissolving the chain can reset this axis too and change its placement.
    const int16_t kind = axis->placement;
    dissolveAxisChain(axes, linkOf(axis->chainPrevious), 1);
    for (int16_t n = 6; n <= 19; ++n) {
        ChartAxis& a = axes[n - 1];
        if (a.placement != kind || !(a.flags2 & kTakenAxis)) continue;
        dissolveAxisChain(axes, linkOf(a.chainPrevious), 1);
        // Still needed after the dissolving, which does nothing for an axis without a valid
        // previous link.
        resetAxis(axes, n);
    }
    return kExtraAxisCount;
}

// The comparison is strict: a tolerance of 0 gives 0 even for equal values, as does a NaN.
int16_t isNearlyEqual(double a, double b, double tolerance) { return std::fabs(b - a) < tolerance ? 1 : 0; }

namespace {

// Global: the table of the subtractive generator, kept between calls as in
// its published form (nothing in the program draws from it).
struct SubtractiveState {
    int32_t next = 0;
    // Zero only before the first seeding; afterwards it runs from 1 to 55, so it also tells
    // whether the table is filled. Slot 0 of the table is not used.
    int32_t nextPrime = 0;
    int32_t table[56] = {};
} gSubtractive;

} // namespace

// A negative seed restarts the sequence and is then set to 1, so later calls continue it. The
// state is shared by all callers, so a restart affects each of them, and calls must not overlap
// between threads.
double nextSubtractiveRandom(int32_t* seed) {
    constexpr int32_t kBig = 1000000000;
    constexpr int32_t kSeed = 161803398;
    SubtractiveState& s = gSubtractive;
    if (*seed < 0 || s.nextPrime == 0) {
        // INT32_MIN has no positive counterpart in 32 bits, so it is taken as 0. A seed of -1
        // gives 161803397.
        int32_t mj = std::abs(kSeed - std::abs(*seed == INT32_MIN ? 0 : *seed)) % kBig;
        s.table[55] = mj;
        int32_t mk = 1;
        for (int i = 1; i <= 54; ++i) {
            // As 21 and 55 share no factor, i from 1 to 54 reaches each slot from 1 to 54 once:
            // 21, 42, 8 and so on. Slot 55 is already filled.
            const int ii = (21 * i) % 55;
            s.table[ii] = mk;
            mk = mj - mk;
            if (mk < 0) mk += kBig;
            mj = s.table[ii];
        }
        for (int k = 1; k <= 4; ++k)
            for (int i = 1; i <= 55; ++i) {
                // The partner lies 31 slots ahead, wrapping round: slot 1 uses 32, slot 24 uses 55
                // and slot 25 uses slot 1, already changed in this pass.
                s.table[i] -= s.table[1 + (i + 30) % 55];
                if (s.table[i] < 0) s.table[i] += kBig;
            }
        s.next = 0;
        s.nextPrime = 31;
        *seed = 1;
    }
    // Both positions advance before use, so the first draw after seeding takes slot 1 minus slot
    // 32. They wrap from 55 to 1 and stay 31 slots apart.
    if (++s.next == 56) s.next = 1;
    if (++s.nextPrime == 56) s.nextPrime = 1;
    int32_t mj = s.table[s.next] - s.table[s.nextPrime];
    if (mj < 0) mj += kBig;
    s.table[s.next] = mj;
    // mj lies between 0 and kBig - 1, so the result can be 0 but stays below 1.
    return mj * (1.0 / kBig);
}
