// Tick-label formats of date axes.
#include "chart/layout/datelabelformat.h"

#include <algorithm>

#include "chart/layout/dateformatfields.h"
#include "chart/layout/dateunits.h"
#include "chart/model/chartaxis.h"

namespace {

// One step of the table: append the field of `letter` when `when` holds,
// and raise flag A ('A'), flag B ('B') or none (0) when it was there.
struct Append {
    char letter;
    bool when;
    char flag;
};

} // namespace

// Splits the span into parts, lists the fields the unit needs in label order, then cuts each one
// out of the axis format. The unit can be labelled only when both flags a and b have been raised.
int16_t selectDateLabelFormat(ChartAxis* axis, DateValue low, DateValue high, int16_t flags) {
    std::fill(std::begin(axis->labelTokens), std::end(axis->labelTokens), DateToken{0});
    DateParts d{};
    // A span of durations too long for the day field counts as the longest.
    if (!subtractDateTimes(flags, low, high, d)) d.day = INT16_MAX;
    const bool calendar = (flags & dateaxis::calendar) != 0;
    // A field of the span is missing (-1) when it is 0 and every larger time
    // field is missing too.
    bool missing = calendar || d.day == 0;
    if (!calendar && d.day == 0) d.day = -1;
    for (int16_t* field : {&d.hour, &d.minute, &d.second, &d.hundredths}) {
        if (!missing || *field != 0) break;
        *field = -1;
    }
    bool a = false, b = false;
    // No unit adds more than four steps, and add does not check the bound. A case with a fifth
    // step needs a larger array.
    Append steps[4] = {};
    int n = 0;
    auto add = [&](char letter, bool when, char flag) { steps[n++] = Append{letter, when, flag}; };
    switch (flags & dateaxis::unitMask) {
        // Flag A is never raised here, so the result is -1 or 2 and the search moves on to a finer
        // unit.
        case dateaxis::years2: add('Y', true, 'B'); break;
        case dateaxis::years:
            // The year stands alone, with no second field to look for, so b is raised beforehand
            // and the year field by itself decides between 0 and -1.
            b = true;
            add('Y', true, 'A');
            break;
        case dateaxis::months:
            // Within a span shorter than a year the year would not tell the labels apart, so day
            // and month are shown instead.
            if (d.year >= 1) {
                add('M', true, 'B');
                add('Y', true, 'A');
            } else {
                add('D', true, 'B');
                add('M', true, 'A');
            }
            break;
        case dateaxis::days:
            if (calendar) {
                add('D', true, 'B');
                add('M', true, 'A');
                add('Y', d.year > 0, 0);
            } else {
                add('D', true, 'A');
                add('h', true, 'B');
            }
            break;
        case dateaxis::hours:
            if (calendar) {
                add('D', true, 'A');
                add('M', d.month > 0, 0);
                add('h', true, 'B');
            } else {
                add('D', d.day >= 0, 0);
                add('h', true, 'A');
                add('m', true, 'B');
            }
            break;
        case dateaxis::minutes:
            // The tests differ because a zero day is turned into -1 only for durations. In a
            // calendar span it stays 0 and has to be excluded by > 0.
            add('D', calendar ? d.day > 0 : d.day >= 0, 0);
            if (!calendar) add('h', d.hour >= 0, 0);
            if (calendar) add('h', true, 'A');
            add('m', true, calendar ? 'B' : 'A');
            if (!calendar) add('s', true, 'B');
            break;
        case dateaxis::seconds:
            add('h', d.hour >= 0, 0);
            if (!calendar) add('m', d.minute >= 0, 0);
            if (calendar) add('m', true, 'A');
            add('s', true, calendar ? 'B' : 'A');
            if (!calendar) add('c', true, 'B');
            break;
        case dateaxis::hundredths:
            if (calendar) {
                add('m', d.minute >= 0, 0);
                add('s', true, 'A');
                add('c', true, 'B');
            } else {
                add('h', d.hour >= 0, 0);
                add('m', d.minute >= 0, 0);
                add('s', true, 'A');
                add('c', true, 'B');
            }
            break;
        default: break;
    }
    int16_t position = 0;
    for (int i = 0; i < n; ++i) {
        if (!steps[i].when) continue;
        // The position advances with each field found, so the pieces follow one another. A field
        // the format lacks leaves the tokens and the position as they were.
        const bool there = extractDateFormatField(axis->labelTokens, &position, axis->dateTokens, steps[i].letter) != 0;
        if (there && steps[i].flag == 'A') a = true;
        if (there && steps[i].flag == 'B') b = true;
    }
    if (a && b) return 0;
    if (a) return 1;
    if (b) return -1;
    return 2;
}
