// Tick values of value axes.
#include "chart/layout/axisticks.h"

#include <algorithm>
#include <cmath>

#include "chart/layout/axisvalues.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/datestep.h"
#include "chart/layout/dateticks.h"
#include "chart/layout/dateunits.h"
#include "chart/layout/ticklist.h"
#include "framework/base/missingvalue.h"

namespace {

// Steps one search for the first date tick takes at most before it falls
// back to the start of the tick period (a tick origin centuries away in
// hour steps).
constexpr int32_t kMaxOriginSteps = 100000;

// Asked before the tick list and the decades in each function that walks ticks, so a date axis
// steps by dates even when its other tick flags are set.
bool isDateTickAxis(const ChartAxis* axis) { return (axis->dateFlags & dateaxis::dateAxis) != 0; }
// Looks at the scale transform, whereas hasDecadeTicks looks at the label flags; the two can
// differ, so a logarithmic scale may still carry evenly stepped ticks.
bool isLogTickAxis(const ChartAxis* axis) {
    const int t = axis->scaleTransform & 0xFF;
    return t == scaleLn || t == scaleLog2 || t == scaleLog10;
}
// Guards the casts to the 16-bit tick index, since converting a double outside that range is
// undefined.
bool fitsIndex(double x) { return std::isfinite(x) && x >= INT16_MIN && x <= INT16_MAX; }

// d * (a - b) > 0: a lies beyond b in the direction of the axis.
bool beyond(double a, double b, int16_t d) { return d > 0 ? a > b : a < b; }

// `count` is the number of units and `step` carries the direction, +1 or -1.
double stepDate(const ChartAxis* axis, double value, double count, double step) {
    double perStep = 0;
    return stepDateValue(axis->dateFlags, axis->majorStep, value, count, step, nullptr, &perStep);
}

// The first date tick of an axis with a user step: from the tick origin
// backwards while it lies beyond the minimum, or else forwards while the
// next one does not pass it.
double firstDateTickFromOrigin(const ChartAxis* axis, double step, int16_t d, bool* found) {
    *found = true;
    double v = getTickOrigin(axis);
    if (!std::isfinite(v)) return *found = false, kMissingValue;
    bool moved = false;
    // Counting in days with step 4, origin 10 and minimum 3, this goes 10, 6, 2 and stops at 2,
    // the first tick not beyond the minimum.
    for (int32_t i = 0; beyond(v, axis->minimum, d); ++i) {
        if (i == kMaxOriginSteps) return *found = false, kMissingValue;
        const double w = stepDate(axis, v, step, -d);
        if (w == kMissingValue || !beyond(v, w, d)) return kMissingValue;
        v = w;
        moved = true;
    }
    // After a walk back the value is already the last tick at or before the minimum, so no walk
    // forward is needed.
    if (moved) return v;
    for (int32_t i = 0;; ++i) {
        if (i == kMaxOriginSteps) return *found = false, kMissingValue;
        const double w = stepDate(axis, v, step, d);
        // With origin 0, minimum 9 and step 4 days the walk reaches 8 and keeps it, because 12
        // would pass the minimum.
        if (w == kMissingValue || !beyond(w, v, d) || beyond(w, axis->minimum, d)) return v;
        v = w;
    }
}

double firstDateTick(ChartAxis* axis, TickSequence* seq, int16_t d) {
    const double step = axis->majorStep >= 1 ? std::nearbyint(std::min(axis->majorStep, double{INT16_MAX})) : 1.0;
    // The cleaned steps are written back to the axis because stepDate reads majorStep from there.
    // The major step ends as a whole number from 1 to 32767, the minor step between 1 and the
    // major step.
    axis->majorStep = step;
    axis->minorStep = static_cast<int16_t>(std::clamp<double>(axis->minorStep, 1, step));
    seq->step = step;
    seq->minorStep = axis->minorStep;
    seq->minorCount = 0;
    seq->index = 0;
    if (!(axis->flags & axislabel::scaledAutomatically)) {
        bool found = true;
        const double v = firstDateTickFromOrigin(axis, step, d, &found);
        if (found) return v;
    }
    // An automatic step, or a user's tick origin that gave no tick: the
    // ticks start at the period of the minimum.
    if (!alignDateTickOrigin(axis, static_cast<int16_t>(step))) return kMissingValue;
    return getTickOrigin(axis);
}

double firstListTick(const ChartAxis* axis, TickSequence* seq, int16_t d) {
    seq->step = 0;
    // The sequence owns the parsed list from here on, even when no entry qualifies, and
    // endTickSequence must release it.
    seq->tickList = parseTickList(axis->tickListText);
    const TickList* list = seq->tickList;
    if (!list) return kMissingValue;
    const double low = std::min(axis->minimum, axis->maximum), high = std::max(axis->minimum, axis->maximum);
    // Entries are taken in list order, from the back on a descending axis. With entries 0, 5, 20
    // and limits 1 to 10, the 0 and the 20 are passed over and 5 is returned with index 1.
    for (int32_t i = d > 0 ? 0 : list->count - 1; i >= 0 && i < list->count && i <= INT16_MAX; i += d) {
        const double v = list->entries[i].value;
        if (std::isinf(v)) return kMissingValue;
        if (std::isnan(v) || (isLogTickAxis(axis) && v <= 0) || v < low || v > high) continue;
        seq->index = static_cast<int16_t>(i);
        return v;
    }
    return kMissingValue;
}

double firstDecadeTick(const ChartAxis* axis, TickSequence* seq, int16_t d) {
    // The tick at or before the minimum in axis direction: on a log10 axis a minimum of 50 gives
    // exponent 1 and tick 10, while a descending axis from 500 gives exponent 3 and tick 1000. The
    // exponent becomes the index that nextTickValue advances.
    const double e = std::floor(transformAxisValue(axis, axis->minimum)) + (d < 0 ? 1 : 0);
    if (!fitsIndex(e)) return kMissingValue;
    seq->index = static_cast<int16_t>(e);
    return untransformAxisValue(axis, e);
}

double firstLinearTick(const ChartAxis* axis, TickSequence* seq, double step, int16_t d) {
    seq->index = 0;
    if (axis->flags & axislabel::scaledAutomatically) {
        // Automatic ticks are multiples of the step: minimum 3 with step 2 starts at 2, or at 4
        // when descending.
        const double q = axis->minimum / step;
        return (d > 0 ? std::floor(q) : std::ceil(q)) * step;
    }
    const double origin = getTickOrigin(axis);
    // A user's ticks keep their phase to the origin: origin 1, minimum 6 and step 2 give q = -2.5,
    // rounded up to -2, so the first tick is 5.
    const double q = (origin - axis->minimum) / step;
    return origin - (d > 0 ? std::ceil(q) : std::floor(q)) * step;
}

} // namespace

int16_t hasDecadeTicks(const ChartAxis* axis) {
    return (axis->flags & axislabel::logBits) && !(axis->flags & axislabel::reciprocal) ? 1 : 0;
}

// The sequence is overwritten without releasing a tick list it may hold, so a used one must go
// through endTickSequence first. `step` counts only for decade and linear ticks; dates take the
// axis's major step and lists have none.
double firstTickValue(ChartAxis* axis, double step, TickSequence* seq) {
    *seq = TickSequence{};
    const int16_t d = axis->minimum <= axis->maximum ? 1 : -1;
    seq->direction = d;
    seq->step = step;
    // Set before any early return, so that nextTickValue ends at once after a failed start.
    seq->value = seq->first = kMissingValue;
    if (!std::isfinite(axis->minimum) || !std::isfinite(axis->maximum)) return kMissingValue;
    double v = kMissingValue;
    if (isDateTickAxis(axis)) {
        v = firstDateTick(axis, seq, d);
    } else {
        if (axis->flags & kAxisTickList) {
            v = firstListTick(axis, seq, d);
        } else {
            if (!(std::isfinite(step) && step > 0)) return kMissingValue;
            v = hasDecadeTicks(axis) ? firstDecadeTick(axis, seq, d) : firstLinearTick(axis, seq, step, d);
        }
        seq->minorCount = std::max<int16_t>(axis->minorStep, 0);
        // The minor ticks divide the major step evenly: step 10 with 4 minor ticks spaces them 2
        // apart.
        seq->minorStep = seq->step / (seq->minorCount + 1);
        if (isLogTickAxis(axis) && seq->step != 1.0) seq->minorCount = 0;
    }
    if (!std::isfinite(v)) v = kMissingValue;
    seq->first = seq->value = v;
    seq->given = v == kMissingValue ? 0 : 1;
    return v;
}

// Once it has returned kMissingValue it keeps doing so. Linear and decade ticks are not compared
// with the maximum here; the caller has to stop there.
double nextTickValue(const ChartAxis* axis, TickSequence* seq) {
    if (seq->value == kMissingValue || seq->given >= kMaxMajorTicks) return seq->value = kMissingValue;
    const int16_t d = seq->direction;
    double w = kMissingValue;
    if (isDateTickAxis(axis)) {
        double base = seq->value;
        for (int32_t i = 0;; ++i) {
            w = stepDate(axis, base, seq->step, d);
            if (w == kMissingValue || !beyond(w, base, d) || i == kMaxMajorTicks) return seq->value = kMissingValue;
            base = w;
            // The first tick may lie well before the minimum, so steps still short of it are
            // passed over; the index moves by one however many were skipped.
            if (!beyond(axis->minimum, w, d) || beyond(w, axis->maximum, d)) break;
        }
        if (seq->index == INT16_MAX || seq->index == INT16_MIN) return seq->value = kMissingValue;
        seq->index = static_cast<int16_t>(seq->index + d);
    } else if (axis->flags & kAxisTickList) {
        const int32_t next = seq->index + d;
        if (next < 0 || next > INT16_MAX) return seq->value = kMissingValue;
        seq->index = static_cast<int16_t>(next);
        w = getTickListValue(axis, seq->tickList, &seq->index, d);
    } else if (hasDecadeTicks(axis)) {
        const double e = std::nearbyint(seq->index + d * seq->step);
        // A step that rounds to no change of exponent ends the ticks: from index 1, step 0.3 gives
        // 1.3, which rounds back to 1.
        if (!fitsIndex(e) || e == seq->index) return seq->value = kMissingValue;
        seq->index = static_cast<int16_t>(e);
        w = untransformAxisValue(axis, e);
    } else {
        if (seq->index == INT16_MAX) return seq->value = kMissingValue;
        seq->index = static_cast<int16_t>(seq->index + 1);
        // Multiplied from the first tick instead of added to the last, so rounding errors do not
        // pile up. The index counts upwards here even on a descending axis.
        w = seq->first + d * (seq->index * seq->step);
    }
    // List entries may come in any order; computed ticks must advance, which also ends a step too
    // small to change the value.
    const bool computed = !(axis->flags & kAxisTickList) || isDateTickAxis(axis);
    if (!std::isfinite(w) || (computed && !beyond(w, seq->value, d))) return seq->value = kMissingValue;
    ++seq->given;
    return seq->value = w;
}

double firstMinorTick(const ChartAxis* axis, TickSequence* seq, double majorValue) {
    seq->minorK = 0;
    if (!std::isfinite(majorValue)) return kMissingValue;
    const int16_t d = seq->direction;
    if (isDateTickAxis(axis)) {
        seq->minorCount = 0;
        if (seq->minorStep < 0.5) return kMissingValue;
        // Rounded up, so major step 12 with minor step 5 gives 3.
        seq->minorCount = static_cast<int16_t>(std::min(std::ceil(seq->step / seq->minorStep), double{INT16_MAX}));
        return nextMinorTick(axis, seq, majorValue);
    }
    if (axis->flags & kAxisTickList) return seq->minorCount = 0, kMissingValue;
    if (hasDecadeTicks(axis)) {
        if (!(axis->flags & axislabel::log10) || seq->step != 1.0 || axis->minorStep < 1)
            return seq->minorCount = 0, kMissingValue;
        // The decade the minor ticks lie in: after 100 they are multiples of 100 when ascending,
        // but multiples of 10 when descending.
        const double e = std::floor(transformAxisValue(axis, majorValue)) - (d < 0 ? 1 : 0);
        if (!fitsIndex(e)) return kMissingValue;
        seq->minorDecade = static_cast<int16_t>(e);
        seq->minorCount = INT16_MAX; // the mantissas end the walk
        return nextMinorTick(axis, seq, majorValue);
    }
    if (seq->minorCount <= 0) return kMissingValue;
    return majorValue + d * seq->minorStep;
}

double nextMinorTick(const ChartAxis* axis, TickSequence* seq, double value) {
    const int16_t d = seq->direction;
    if (!std::isfinite(value)) return kMissingValue;
    if (isDateTickAxis(axis)) {
        const double w =
            stepDateValue(axis->dateFlags, std::trunc(axis->majorStep), value, seq->minorStep, d, nullptr, nullptr);
        return w != kMissingValue && beyond(w, value, d) ? w : kMissingValue;
    }
    if (axis->flags & kAxisTickList) return kMissingValue;
    if (hasDecadeTicks(axis)) {
        for (;;) {
            if (seq->minorK == INT16_MAX) return kMissingValue;
            // The position comes from minorK, not from `value`. Multipliers of 1 or less are
            // skipped, and a negative one ends the decade.
            const double m = logMinorMultiplier(++seq->minorK, axis->minorStep, d);
            if (m < 0) return kMissingValue;
            if (m > 1 && m < 10) return m * untransformAxisValue(axis, seq->minorDecade);
        }
    }
    // Neither the next major tick nor minorCount is checked here, so the caller must count.
    const double w = value + d * seq->minorStep;
    return w != value ? w : kMissingValue;
}

void endTickSequence(TickSequence* seq) {
    freeTickList(seq->tickList);
    seq->tickList = nullptr;
}

double logMinorMultiplier(int16_t k, int16_t n, int16_t direction) {
    if (n <= 0 || k < 1) return -1;
    if (n <= 2) {
        static constexpr double kOne[] = {5};
        static constexpr double kTwo[] = {2, 5};
        if (k > n) return -1;
        const double* table = n == 1 ? kOne : kTwo;
        // Read from the end when descending: n = 2 gives 5, then 2.
        return direction < 0 ? table[n - k] : table[k - 1];
    }
    const int32_t n1 = int32_t{n} + 1;
    int32_t p = 1;
    while (p * 2 <= n1) p *= 2;
    // From n = 19 on the step is one over p, the largest power of two not above n + 1: n = 19
    // gives 1/16.
    const double step = n == 3 ? 2.5 : n <= 8 ? 2.0 : n <= 18 ? 1.0 : 1.0 / p;
    if (direction < 0) {
        // `top` is the number of steps that make 10, so the descending walk starts one step below
        // it: n = 8 gives 8, 6, 4, 2 and then ends.
        const int32_t top = n1 <= 5 ? n1 : n1 <= 9 ? 5 : n1 <= 19 ? 10 : 10 * p;
        const double m = (top - k) * step;
        return m < 1 ? -1 : m;
    }
    const double m = k * step;
    return m < 10 ? m : -1;
}
