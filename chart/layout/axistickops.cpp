// The seam to the value axes and its simple forms.
#include "chart/layout/axistickops.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "chart/layout/axisvalues.h"
#include "chart/layout/dateunits.h"
#include "chart/layout/numbertext.h"
#include "chart/layout/textextent.h"
#include "chart/model/chart.h"

namespace {

// Answers the questions of axis scaling about date ticks and logarithmic labels, either through an
// installed table or with simple forms of its own. Each public wrapper looks at its own slot, so a
// table may fill some slots and leave the rest to the simple forms. The table pointer is shared by
// all callers and is never null, which is why the wrappers test only the slot.
constexpr AxisTickOps kNoAxisTickOps{};
const AxisTickOps* gAxisTickOps = &kNoAxisTickOps; // set once at start-up or by a test

int16_t majorStepOf(const ChartAxis* axis) {
    const double step = axis->majorStep;
    return step >= 1 && step <= INT16_MAX ? static_cast<int16_t>(step) : int16_t{1};
}

double simpleFirstDateTick(const ChartAxis* axis, int32_t* index) {
    *index = 0;
    DateValue first = kMissingValue;
    if (!datePeriodStart(axis->dateFlags, majorStepOf(axis), 0, std::min(axis->minimum, axis->maximum), &first))
        return kMissingValue;
    return first;
}

double simpleFollowingDateTick(const ChartAxis* axis, int32_t index) {
    int32_t unused = 0;
    // Each tick is counted from the first one, which has number 0 here, and not from its
    // neighbour; the first is worked out again on every call.
    const double first = simpleFirstDateTick(axis, &unused);
    if (first == kMissingValue) return kMissingValue;
    // Multiplied in 64 bits so that the range test sees the true product: index 20000 with step 2
    // is 40000 units, too many for the 16-bit count, and gives no tick.
    const int64_t units = int64_t{index} * majorStepOf(axis);
    if (units < INT16_MIN || units > INT16_MAX) return kMissingValue;
    const bool calendar = (axis->dateFlags & dateaxis::calendar) != 0;
    DateParts parts{};
    if (calendar)
        splitDateValue(first, parts);
    else
        splitDurationValue(first, parts);
    if (!addDateUnits(axis->dateFlags, static_cast<int16_t>(units), parts)) return kMissingValue;
    DateValue value = 0;
    if (calendar)
        makeDateValue(parts, value);
    else
        makeDurationValue(parts, value);
    return value;
}

int16_t simpleLogLabel(const Chart* chart, const ChartAxis* axis, int16_t exponent, int32_t* width, int32_t* height) {
    // The log10 flag wins over ln, and base 2 is what remains when neither is set.
    const char* base = (axis->flags & axislabel::log10) ? "10" : (axis->flags & axislabel::ln) ? "e" : "2";
    const std::string text = toSuperscript(base, std::to_string(exponent).c_str());
    return measureTextExtent(chart, text.c_str(), &axis->labels.style, width, height, 1);
}

} // namespace

void setAxisTickOps(const AxisTickOps* ops) { gAxisTickOps = ops ? ops : &kNoAxisTickOps; }

double getFirstDateTick(const Chart* chart, const ChartAxis* axis, int32_t* index) {
    if (gAxisTickOps->firstDateTick) return gAxisTickOps->firstDateTick(chart, axis, index);
    return simpleFirstDateTick(axis, index);
}

double getFollowingDateTick(const Chart* chart, const ChartAxis* axis, int32_t index) {
    if (gAxisTickOps->followingDateTick) return gAxisTickOps->followingDateTick(chart, axis, index);
    return simpleFollowingDateTick(axis, index);
}

int16_t measureLogLabel(const Chart* chart, const ChartAxis* axis, double value, int16_t exponent, int32_t* width,
                        int32_t* height) {
    if (gAxisTickOps->makeLogLabel) return gAxisTickOps->makeLogLabel(chart, axis, value, exponent, width, height);
    return simpleLogLabel(chart, axis, exponent, width, height);
}
