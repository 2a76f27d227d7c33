// Category labels and class rhythm.
#include "chart/layout/categorylabels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "chart/layout/axisvalues.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/datelabelformat.h"
#include "chart/layout/dateunits.h"
#include "chart/layout/numbertext.h"
#include "chart/layout/valuelist.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/dateformat.h"
#include "text/markuptag.h"

namespace {

// Produces the text of category labels and decides which classes carry ticks, and where. Label
// text is looked up or formatted from a date, tested against the hidden list as a whole and only
// then split into class and group part. The tick side shares the tick origin, majorStep and
// minorStep kept in the axis: chooseCategoryRhythm settles them, and fillCategoryTickPositions
// reads them through isMajorCategory and isMinorCategory, so the rhythm must be chosen before the
// positions are filled. Texts handed out are heap copies that the caller frees with freeMem.
constexpr int16_t kUnitBits = 0x03fc;

// The nearest integer of x within +-2^40 (enough for any class number).
int64_t nearestWhole(double x) {
    // NaN and infinities become 0, and the clamp comes before the cast, since converting a double
    // outside the range of int64_t is undefined.
    if (!std::isfinite(x)) return 0;
    const double c = std::fmin(std::fmax(std::nearbyint(x), -1099511627776.0), 1099511627776.0);
    return static_cast<int64_t>(c);
}

// Works on both sides of the origin, because the remainder of a negative multiple is 0 too: origin
// 1 and step 3 give the classes -2, 1, 4, 7.
int16_t isRhythmClass(int32_t k, double origin, double step) {
    int64_t s = nearestWhole(step);
    // Also keeps the remainder below from dividing by zero.
    if (s < 1) s = 1;
    return (int64_t{k} - nearestWhole(origin)) % s == 0 ? 1 : 0;
}

// Copies exactly n bytes and adds the terminator, so text may be a piece from the middle of a
// longer string.
char* copyText(const char* text, size_t n) {
    auto* out = static_cast<char*>(allocMem(static_cast<int32_t>(n + 1)));
    if (!out) return nullptr;
    std::memcpy(out, text, n);
    out[n] = '\0';
    return out;
}

void release(char** a, char** b) {
    freeMem(*a);
    freeMem(*b);
    *a = *b = nullptr;
}

} // namespace

int16_t isMajorCategory(int32_t k, const ChartAxis* axis) {
    return isRhythmClass(k, getTickOrigin(axis), axis->majorStep);
}

// A class can be major and minor at once; a caller that wants the two kept apart tests for major
// first.
int16_t isMinorCategory(int32_t k, const ChartAxis* axis) {
    return isRhythmClass(k, getTickOrigin(axis), axis->minorStep);
}

int16_t splitCategoryLabel(const ChartAxis* axis, char** classPart, char** groupPart, const char* text) {
    *classPart = *groupPart = nullptr;
    const char separator = axis->unitText[0];
    if (!text || separator == '\0') return 1;
    const char* last = std::strrchr(text, separator);
    const size_t length = std::strlen(text);
    // With separator ';', "Q1;North" has length 8 and cut 2: the class part is the first 2 bytes,
    // the group part the 8 - 2 - 1 = 5 bytes after the separator. "a;b;c" splits into "a;b" and
    // "c".
    const size_t cut = last ? static_cast<size_t>(last - text) : 0;
    *classPart = copyText(text, cut);
    *groupPart = last ? copyText(last + 1, length - cut - 1) : copyText(text, length);
    // If just one copy succeeded it is given back here, so a failed split leaves the caller
    // nothing to free.
    if (!*classPart || !*groupPart) {
        release(classPart, groupPart);
        return 0;
    }
    return 1;
}

int16_t isHiddenCategoryLabel(const ChartAxis* axis, const char* text) {
    const char* list = axis->extraText;
    if (!list || !*list || !text) return 0;
    // The plain text is the text itself when it holds no markup.
    char* stripped = markupToPlainText(text);
    std::string plain = stripped ? stripped : text;
    // The result may be the caller's own text, which must not be freed here; the string above
    // already holds its own copy.
    if (stripped && stripped != text) freeMem(stripped);
    for (char& c : plain)
        if (c == '\n' || c == '\r') c = ' ';
    int16_t hidden = 0;
    for (const char* entry = list; !hidden;) {
        const char* end = std::strchr(entry, '#');
        const size_t length = end ? static_cast<size_t>(end - entry) : std::strlen(entry);
        // Compares whole texts, so the entry "Jan" does not hide "January". An empty entry, as in
        // "a##b" or after a closing '#', hides empty labels.
        hidden = plain.compare(0, std::string::npos, entry, length) == 0 ? 1 : 0;
        if (!end) break;
        entry = end + 1;
    }
    return hidden;
}

int16_t formatCategoryLabel(Chart* chart, char** classText, char** groupText, const ChartAxis* axis, int32_t dateColumn,
                            char* const* labels, int32_t k) {
    *classText = *groupText = nullptr;
    const ChartDataStore& store = chart->dataStore;
    char* text = nullptr;
    if (dateColumn > 0) {
        std::string date;
        // Rows and columns count from 1 here. A class outside the stored rows, which the axis
        // limits may well include, gets an empty label instead of a read past the table.
        const bool inStore = store.cells && k >= 1 && k <= store.rows && dateColumn <= store.columns;
        const double v = inStore ? store.cells[k][dateColumn] : kMissingValue;
        if (v != kMissingValue && std::isfinite(v)) {
            if (axis->dateFlags & dateaxis::calendar)
                formatCalendarValue(axis->labelTokens, v, date, 1);
            else
                formatDurationValue(axis->labelTokens, v, date, 1);
        }
        if (!escapeMarkupSlashes(&text, date.c_str())) return 0;
    } else {
        // labels is indexed by k without a range check, so the caller must supply an entry,
        // possibly null, for each class it asks for.
        const char* label = labels ? labels[k] : nullptr;
        text = copyText(label ? label : "", label ? std::strlen(label) : 0);
        if (!text) return 0;
    }
    // Tested before the split, so with grouped labels a hidden entry must match the full label,
    // separator and group part included.
    if (isHiddenCategoryLabel(axis, text)) {
        text[0] = '\0';
        *classText = text;
        return 1;
    }
    if (!(axis->flags & categoryaxis::groupedLabels)) {
        *classText = text;
        return 1;
    }
    // The parts are copies, so the joined text is freed whether or not the split succeeded. On an
    // axis without a separator both parts stay null although the result is 1.
    const int16_t split = splitCategoryLabel(axis, classText, groupText, text);
    freeMem(text);
    return split;
}

void fitCategoryDateUnits(ChartAxis* axis, DateValue first, DateValue last) {
    // Only the unit bits are cleared; the other date flags pass through to the final store. The
    // search runs on this local copy.
    auto flags = static_cast<int16_t>(axis->dateFlags & ~kUnitBits);
    dateUnitFromSpan(first, last, &flags);
    // The bound ends a search that would otherwise swing between a unit that is too fine and one
    // that is too coarse.
    for (int tries = 0; tries < categoryaxis::kMaxUnitTries; ++tries) {
        const int16_t fit = selectDateLabelFormat(axis, first, last, flags);
        if (fit == 0) break;
        const int16_t before = flags;
        if (fit == 1)
            coarserDateUnit(&flags);
        else
            finerDateUnit(&flags);
        if (flags == before) break; // no finer or coarser unit left
    }
    axis->dateFlags = flags;
}

double categoryClassWidth(const ChartAxis* axis) {
    const double range = axis->maximum - axis->minimum;
    // Written as a negated comparison so that a NaN range also takes this branch. Limits 0.5 and
    // 10.5 on a 20 cm axis give 2 cm per class, and the same when reversed.
    if (!(std::fabs(range) > 1e-300)) return axis->length;
    return std::fabs(axis->length / range);
}

void chooseCategoryRhythm(const Chart* chart, ChartAxis* axis) {
    const double w = categoryClassWidth(axis);
    // The negated test replaces NaN as well. A step of at least 1 is also what keeps the bounds of
    // the clamp below in order.
    if (!(axis->majorStep >= 1.0)) axis->majorStep = 1.0;
    const double wholeStep = std::trunc(std::fmin(axis->majorStep, double{INT16_MAX}));
    // A majorStep of 4.7 allows a minorStep of at most 4.
    axis->minorStep = static_cast<int16_t>(std::clamp<double>(axis->minorStep, 1.0, wholeStep));
    if (!(axis->flags & axislabel::scaledAutomatically)) {
        if (!(axis->dateFlags & dateaxis::dateAxis)) setTickOrigin(axis, std::nearbyint(getTickOrigin(axis)));
        return;
    }
    const bool grouped = (axis->flags & categoryaxis::groupedLabels) != 0;
    const ChartTextStyle& style = grouped ? axis->labels2.style : axis->labels.style;
    const bool exchanged = (chart->stateFlags & chartstate::turned) != 0;
    const bool turned = (exchanged && style.angle == 0) || (!exchanged && style.angle != 0) || w <= 0.5;
    // The first whole class inside the limits, seen from the axis start: 0.5 to 10.5 gives 1, the
    // reversed 10.5 to 0.5 gives 10.
    setTickOrigin(axis, axis->maximum > axis->minimum ? std::ceil(axis->minimum) : std::floor(axis->minimum));
    axis->majorStep = 1.0;
    const double h = style.charStyle.size * 0.0351 / 1000.0;
    // With size 12000, h is 0.4212; classes 0.2 wide give 0.4212 / 0.2 = 2.106, so each third
    // class is labelled. The cap also catches the infinite quotient of a zero width. Grouped
    // labels keep step 1.
    if (turned && !grouped && h > w) axis->majorStep = std::fmin(std::ceil(h / w), double{INT16_MAX});
}

void fillCategoryTickPositions(Chart* chart, ChartAxis* axis) {
    ValueList& major = axis->tickSets[0].values;
    ValueList& minor = axis->tickSets[1].values;
    clearValueList(&major);
    clearValueList(&minor);
    const double w = categoryClassWidth(axis);
    // The small tolerance keeps a tick at the far end that rounding has pushed just past the
    // length.
    const double end = axis->length + 0.01;
    const bool boundaries = (axis->flags & categoryaxis::ticksAtBoundaries) != 0;
    const double low = std::ceil(std::fmin(axis->minimum, axis->maximum));
    const double high = std::floor(std::fmax(axis->minimum, axis->maximum));
    // The lists are already cleared, so unusable limits or widths leave the axis without grid
    // positions rather than with old ones.
    if (!std::isfinite(low) || !std::isfinite(high) || !(w > 0)) return;
    const int direction = axis->maximum > axis->minimum ? 1 : -1;
    const double start = direction > 0 ? low : high;
    // One position per class between the limits, and the far boundary.
    const double classes = std::fmin(high - low + 2, double{INT16_MAX});
    std::vector<double> majors, minors;
    for (int32_t i = 0; i < classes; ++i) {
        const double p = i * w;
        if (p > end) break;
        const double at = boundaries ? p : p + w / 2;
        if (at < 0 || at > end) continue;
        const double k = start + direction * i;
        // Checked before the cast, which is undefined for values an int32_t cannot hold.
        if (std::fabs(k) > INT32_MAX) break;
        const auto cls = static_cast<int32_t>(k);
        if (isMajorCategory(cls, axis))
            majors.push_back(at);
        else if (isMinorCategory(cls, axis))
            minors.push_back(at);
    }
    // The last entry first, so that each list is allocated once.
    for (auto [list, values] : {std::pair{&major, &majors}, std::pair{&minor, &minors}}) {
        const auto n = static_cast<int32_t>(std::min<size_t>(values->size(), INT16_MAX));
        // The test for 0 comes first, as n - 1 would index before the start. If the list cannot
        // grow, it is skipped and the other one is still filled.
        if (n == 0 || !setValueListItem(chart, list, n - 1, (*values)[n - 1])) continue;
        for (int32_t i = 0; i < n - 1; ++i) list->values[i] = (*values)[i];
    }
}
