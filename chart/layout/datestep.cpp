// Date steps of the tick sequences.
#include "chart/layout/datestep.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/layout/dateunits.h"
#include "framework/base/missingvalue.h"

namespace {

// field + n, with a result above `high` set to high + 1 and (when
// `floorBelow`) one below `low` set to -1: the step ends on the boundary
// instead of carrying its whole rest.
int16_t stepField(int32_t field, int32_t n, int32_t low, int32_t high, bool floorBelow) {
    const int32_t v = field + n;
    if (v > high) return static_cast<int16_t>(high + 1);
    if (floorBelow && v < low) return -1;
    return static_cast<int16_t>(v);
}

} // namespace

DateValue stepDateValue(int16_t unitFlags, double perUnit, DateValue value, double count, double step, DateParts* parts,
                        double* perStep) {
    if (!std::isfinite(value) || !std::isfinite(count) || !std::isfinite(step)) return kMissingValue;
    double product = std::nearbyint(count) * step;
    if (product == 0) product = step;
    product = std::nearbyint(product);
    const bool calendar = (unitFlags & dateaxis::calendar) != 0;
    // A duration's days are counted apart from the 16-bit fields.
    const bool durationDays = !calendar && (unitFlags & dateaxis::days);
    if (!(std::fabs(product) <= (durationDays ? INT32_MAX : INT16_MAX))) return kMissingValue;
    const int32_t n = static_cast<int32_t>(product);
    DateParts p{};
    int64_t days = 0; // a duration's whole days, kept apart from its time
    if (calendar)
        splitDateValue(value, p);
    else if (!splitDurationDays(value, &days, p))
        return kMissingValue;

    double perLarger = perUnit; // units of the changed unit per next larger unit
    if (calendar) {
        if (unitFlags & (dateaxis::years | dateaxis::years2)) {
            const int32_t y = p.year + n;
            if (y > INT16_MAX) return kMissingValue;
            p.year = static_cast<int16_t>(y < 0 ? 0 : y);
        } else if (unitFlags & dateaxis::months) {
            p.month = stepField(p.month, n, 1, 12, true);
            perLarger = 12;
        } else if (unitFlags & dateaxis::days) {
            const int32_t length = getDaysInMonth(isLeapYear(p.year) ? 1 : 0, p.month);
            p.day = stepField(p.day, n, 1, length, true);
            perLarger = length;
        }
    } else if (unitFlags & dateaxis::days) {
        days += n;
    }
    if (unitFlags & dateaxis::hours) {
        p.hour = stepField(p.hour, n, 0, 23, true);
        perLarger = 24;
    } else if (unitFlags & dateaxis::minutes) {
        p.minute = stepField(p.minute, n, 0, 59, false);
        perLarger = 60;
    } else if (unitFlags & dateaxis::seconds) {
        p.second = stepField(p.second, n, 0, 59, false);
        perLarger = 60;
    } else if (unitFlags & dateaxis::hundredths) {
        p.hundredths = stepField(p.hundredths, n, 0, 99, false);
        perLarger = 100;
    }
    if (perStep) *perStep = n != 0 ? std::fabs(perLarger / n) : 0;

    DateValue out = kMissingValue;
    if (calendar) {
        if (!normalizeDateParts(p)) return kMissingValue;
        makeDateValue(p, out);
    } else {
        if (!normalizeDuration(p)) return kMissingValue;
        out = joinDurationDays(days, p);
        p.day = static_cast<int16_t>(std::clamp<int64_t>(days + p.day, INT16_MIN, INT16_MAX));
    }
    if (parts) *parts = p;
    return std::isfinite(out) ? out : kMissingValue;
}
