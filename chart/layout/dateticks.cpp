// The date tick search.
#include "chart/layout/dateticks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "chart/layout/chartnames.h"
#include "chart/layout/datelabelformat.h"
#include "chart/layout/dateunits.h"
#include "chart/layout/numbertext.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/textextent.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/dateformat.h"

namespace {

constexpr double kDateTicksUnitsPerCm = 10000.0;
constexpr int kMaxPasses = 15;

bool isCalendar(int16_t flags) { return (flags & dateaxis::calendar) != 0; }
bool isDateTicksYAxis(const ChartAxis* axis) {
    return axis->placement >= axisLeftY && axis->placement <= axisLastFurtherY;
}
int16_t unitOf(int16_t flags) { return static_cast<int16_t>(flags & dateaxis::unitMask); }

// Swaps only the unit bits and keeps the others, the calendar bit among them. The search begins at
// years for calendar dates and at days for durations.
int16_t startUnit(int16_t flags) {
    return static_cast<int16_t>((flags & ~dateaxis::unitMask) | (isCalendar(flags) ? dateaxis::years : dateaxis::days));
}

// `high` written by the tick-label format and measured in a label style,
// chart units. For units below years a text of at most 4 characters gets
// "99" (room for longer values).
bool measureDateLabel(const Chart* chart, const ChartAxis* axis, int16_t flags, DateValue high,
                      const ChartTextStyle& style, bool widen, double* w, double* h) {
    std::string text;
    if (isCalendar(flags))
        formatCalendarValue(axis->labelTokens, high, text, 1);
    else
        formatDurationValue(axis->labelTokens, high, text, 1);
    if (widen && !(flags & dateaxis::years) && text.size() <= 4) text += "99";
    char* escaped = nullptr;
    if (!escapeMarkupSlashes(&escaped, text.c_str())) return false;
    int32_t width = 0, height = 0;
    const int16_t measured = measureTextExtent(chart, escaped, &style, &width, &height, 1);
    // Freed before the result is tested, so a failed measurement does not leak the escaped copy.
    freeMem(escaped);
    if (!measured) return false;
    *w = width / kDateTicksUnitsPerCm;
    *h = height / kDateTicksUnitsPerCm;
    return true;
}

// The label angle to start from: a fixed angle stays 0 or becomes 900; a
// free one starts at 0 from 0 or 900.
int16_t startAngle(const ChartAxis* axis) {
    const ChartTextStyle& style = axis->labels.style;
    if (style.flags & 0x4) return style.angle == 0 ? 0 : 900;
    return style.angle == 0 || style.angle == 900 ? 0 : 900;
}

} // namespace

// Returns 0 only when the label cannot be measured. Otherwise the verdict is in trial->status: 0
// when the unit fits, 1 to try a coarser unit, -1 to try a finer one.
int16_t fitDateTicks(Chart* chart, int16_t checkFormat, ChartAxis* axis, int16_t* flags, DateValue low, DateValue high,
                     int16_t* angle, DateTickTrial* trial) {
    // These defaults matter on the early returns: the caller may still take unitsPerTick as the
    // major step after its last pass.
    trial->maxTicks = 1;
    trial->tickCount = 0;
    trial->unitsPerTick = 1;
    if (checkFormat) {
        // Rebuilds axis->labelTokens as a side effect, so it has to run before measureDateLabel,
        // which formats with them.
        const int16_t result = selectDateLabelFormat(axis, low, high, *flags);
        if (result == -1 || result == 2 || result == 1) {
            trial->status = result == 1 ? 1 : -1;
            return 1;
        }
    }
    double w = 0, h = 0;
    if (!measureDateLabel(chart, axis, *flags, high, axis->labels.style, true, &w, &h)) return 0;
    // The room per tick is three label heights on a Y axis, two for turned labels, and height plus
    // width for level ones. With length 12, height 0.5 and width 1.5 this gives 8, 12 and 6 ticks.
    double maxTicks = isDateTicksYAxis(axis) ? axis->length / (3 * h)
                      : *angle != 0          ? axis->length / (2 * h)
                                             : axis->length / (h + w);
    // The negated test also catches NaN, which a plain comparison with < 1 would let through.
    if (!(maxTicks >= 1)) maxTicks = 1; // also a label of no size
    trial->maxTicks = maxTicks;
    int32_t count = 0;
    countDateUnits(*flags, low, high, &count);
    if (count == 0) {
        trial->status = -1;
        return 1;
    }
    const bool weeks = isCalendar(*flags) && unitOf(*flags) == dateaxis::days && *angle == 0;
    int32_t last = 1;
    // Tries growing steps, each adjusted in place by roundDateStep, until the ticks fit. When
    // roundDateStep refuses, the unit is too fine, and the last accepted step is reported with
    // status 1.
    for (int32_t i = 1;; ++i) {
        int32_t units = i;
        if (!roundDateStep(*flags, &units)) {
            trial->status = 1;
            trial->unitsPerTick = last;
            return 1;
        }
        last = units;
        trial->unitsPerTick = units;
        trial->tickCount = static_cast<double>(count) / units;
        // Steps of one or two weeks with level labels must leave some room spare. If 10 ticks fit,
        // the limit drops to 8, so a 7-day step giving 9 ticks is passed over.
        const double limit = weeks && (units == 7 || units == 14) ? maxTicks - std::max(1.0, maxTicks / 5) : maxTicks;
        if (trial->tickCount <= limit) {
            trial->status = 0;
            return 1;
        }
    }
}

// Starts at a coarse unit and lets each trial's status move it coarser or finer. Once a unit fits,
// the next finer one is tried too and wins if it fills the axis at least as well.
int16_t chooseDateTicks(Chart* chart, ChartAxis* axis, int16_t checkFormat) {
    const DateValue low = std::min(axis->minimum, axis->maximum);
    const DateValue high = std::max(axis->minimum, axis->maximum);
    const bool fixed = (axis->labels.style.flags & 0x4) != 0;
    const bool along = isDateTicksYAxis(axis);
    int16_t angle = startAngle(axis);
    int16_t flags = startUnit(static_cast<int16_t>(axis->dateFlags & ~dateaxis::unitMask));
    DateTickTrial trial{};
    for (int pass = 1;; ++pass) {
        if (!fitDateTicks(chart, checkFormat, axis, &flags, low, high, &angle, &trial)) return 0;
        if (trial.status == 0) {
            const double ratio = trial.tickCount / trial.maxTicks;
            int16_t finer = flags;
            finerDateUnit(&finer);
            DateTickTrial finerTrial{};
            if (!fitDateTicks(chart, checkFormat, axis, &finer, low, high, &angle, &finerTrial)) return 0;
            // Compares the share of the possible ticks that is used. A unit with 4 of 10 ticks
            // loses to a finer one with 7 of 10, and a tie also goes to the finer unit.
            if (finerTrial.status == 0 && finerTrial.tickCount / finerTrial.maxTicks >= ratio) {
                flags = finer;
                trial = finerTrial;
            } else {
                // Back to the unit that fitted (its format chosen again).
                int16_t back = finer;
                coarserDateUnit(&back);
                flags = back;
                // The finer trial may have rebuilt labelTokens for its own unit, so the fit is
                // repeated to bring tokens and trial back into step with the unit kept.
                if (!fitDateTicks(chart, checkFormat, axis, &flags, low, high, &angle, &trial)) return 0;
                // Level labels that leave the axis sparse are turned, and the search starts again.
                // With room for 12 ticks, 3.5 is below a third and triggers this. It happens at
                // most once, since the angle is no longer 0 afterwards.
                if (!fixed && angle == 0 && !along && (trial.tickCount < trial.maxTicks / 3 || trial.tickCount < 3)) {
                    angle = 900;
                    flags = startUnit(flags);
                    // Status 2 ends neither the loop nor moves the unit, so the next pass begins
                    // at the unit just reset.
                    trial.status = 2;
                }
            }
        }
        // The pass limit ends a search that keeps swinging between coarser and finer units. The
        // values of the last trial are then used as they are.
        if (pass > kMaxPasses || trial.status == 0) break;
        if (trial.status == 1) coarserDateUnit(&flags);
        if (trial.status == -1) finerDateUnit(&flags);
    }
    axis->majorStep = trial.unitsPerTick;
    // A fixed angle in either label style keeps both styles unchanged, even if the search worked
    // with another angle.
    if (!(axis->labels.style.flags & 0x4) && !(axis->labels2.style.flags & 0x4))
        axis->labels.style.angle = axis->labels2.style.angle = angle;
    // Must come before chooseDateMinorStep, which reads the unit from axis->dateFlags and the step
    // from axis->majorStep.
    axis->dateFlags = static_cast<int16_t>((axis->dateFlags & ~dateaxis::unitMask) | unitOf(flags));
    axis->minorStep = 0;
    if (axis->majorStep > 1 && !chooseDateMinorStep(chart, axis, low, high)) return 0;
    return 1;
}

// Looks for the smallest step that divides the major step and leaves enough room between ticks. If
// there is none it still returns 1, and minorStep keeps the 0 set by chooseDateTicks.
int16_t chooseDateMinorStep(Chart* chart, ChartAxis* axis, DateValue low, DateValue high) {
    const int16_t flags = axis->dateFlags;
    double labelWidth = 0, labelHeight = 0;
    if (!measureDateLabel(chart, axis, flags, high, axis->labels2.style, false, &labelWidth, &labelHeight)) return 0;
    const double need = 0.75 * labelHeight;
    DateParts parts{};
    int64_t days = 0; // a duration's whole days, kept apart from its time
    if (isCalendar(flags))
        splitDateValue(low, parts);
    else if (!splitDurationDays(low, &days, parts))
        return 0;
    if (!addDateUnits(flags, 1, parts)) return 0;
    DateValue u = 0;
    if (isCalendar(flags))
        makeDateValue(parts, u);
    else
        u = joinDurationDays(days, parts);
    const uint8_t t = static_cast<uint8_t>(axis->scaleTransform & 0xFF);
    const double half = (high - low) / 2;
    // Length of one unit on the axis, taken at the middle of the range because the scale need not
    // be linear. On a linear scale from 0 to 100 with length 20, a unit of 1 gives 0.2.
    const double w = (transformScale(t, u + half) - transformScale(t, low + half)) * axis->length /
                     (transformScale(t, high) - transformScale(t, low));
    if (w >= need) {
        axis->minorStep = 1;
        return 1;
    }
    const double major = std::trunc(axis->majorStep);
    for (int32_t i = 2;; ++i) {
        int32_t m = i;
        // Years and duration days round without limit: no step beyond the
        // major step can divide it.
        if (!roundDateStep(flags, &m) || m > major) return 1;
        // With a major step of 6, a unit length of 0.1 and a need of 0.25, step 2 divides but
        // gives only 0.2. Step 3 gives 0.3 and is taken, provided roundDateStep leaves both
        // unchanged.
        if (std::fmod(major, m) == 0 && m * w >= need) {
            axis->minorStep = static_cast<int16_t>(m);
            return 1;
        }
    }
}

// Takes the tick origin from the period start found for axis->minimum. On a reversed axis a start
// below that value is looked up again with the other direction argument. On failure the origin is
// left untouched.
int16_t alignDateTickOrigin(ChartAxis* axis, int16_t unitsPerTick) {
    const bool reversed = axis->minimum > axis->maximum;
    DateValue start = kMissingValue;
    if (!datePeriodStart(axis->dateFlags, unitsPerTick, 0, axis->minimum, &start)) return 0;
    if (reversed && start < axis->minimum && !datePeriodStart(axis->dateFlags, unitsPerTick, 1, axis->minimum, &start))
        return 0;
    setTickOrigin(axis, start);
    return 1;
}
