// Tick labels of value axes.
#include "chart/layout/ticklabel.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "chart/layout/axisticks.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/dateunits.h"
#include "chart/layout/markupbuild.h"
#include "chart/layout/numbertext.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/textextent.h"
#include "chart/layout/ticklist.h"
#include "framework/base/memory.h"
#include "framework/resources/dateformat.h"

namespace {

// Turns a tick value into markup text and measures it unwrapped in the format's style.
// formatTickLabel chooses the source: the date format first, then a tick list entry's own label,
// and otherwise a number through formatNumberLabel, which writes a power, a mantissa or a plain
// number. When escaping slashes or adding prefix and suffix fails, the text is emptied and still
// measured, so the return value tells about the measuring and not about the building of the text.
int transformOfTickLabel(const ChartAxis* axis) { return axis->scaleTransform & 0xFF; }
// Gates the power notation: with any other transform the format's exponentForm has no effect on
// the choice made in formatNumberLabel.
bool isLogTransform(const ChartAxis* axis) {
    const int t = transformOfTickLabel(axis);
    return t == scaleLn || t == scaleLog2 || t == scaleLog10;
}

// prefix + text + suffix of the format; the buffer holds the text and all
// that the format adds. False when memory runs out.
bool addAffixes(std::string& text, const NumberLabelFormat& format) {
    const bool plain = (!format.prefix || !*format.prefix) && (!format.suffix || !*format.suffix);
    if (plain) return true;
    std::vector<char> out(text.size() + static_cast<size_t>(getLabelTextSize(format)) + 1);
    // On failure the text is left without its affixes; the callers then empty it rather than show
    // half a label.
    if (!composeAffixedLabel(out.data(), static_cast<int32_t>(out.size()), text.c_str(), format, format.style))
        return false;
    text = out.data();
    return true;
}

// The number in the format (prefix, suffix; a listed text becomes empty).
void numberText(std::string& text, double value, const NumberLabelFormat& format, const char* hidden) {
    // The vector starts out zeroed, so the text read back is terminated even if nothing is
    // written.
    std::vector<char> out(static_cast<size_t>(getLabelTextSize(format)) + 1);
    formatLabelNumber(out.data(), static_cast<int32_t>(out.size()), value, format, hidden);
    text = out.data();
}

// The sizes are zeroed first because measureTextExtent can return 0 without setting the height.
int16_t measure(const Chart* chart, const std::string& text, const NumberLabelFormat& format, int32_t* width,
                int32_t* height) {
    *width = *height = 0;
    return measureTextExtent(chart, text.c_str(), &format.style, width, height, 1);
}

// A copy of the text with '/' doubled; false when memory runs out.
bool escapeSlashes(std::string& text) {
    char* copy = nullptr;
    if (!escapeMarkupSlashes(&copy, text.c_str())) return false;
    text = copy;
    freeMem(copy);
    return true;
}

} // namespace

int16_t formatNumberLabel(const Chart* chart, const ChartAxis* axis, double value, int16_t index, std::string& text,
                          int32_t* width, int32_t* height, const NumberLabelFormat& format, int16_t powerAllowed) {
    text.clear();
    const bool power = format.exponentForm && isLogTransform(axis);
    if (power && powerAllowed) {
        const int t = transformOfTickLabel(axis);
        const char* base = t == scaleLn ? "e" : t == scaleLog2 ? "2" : "10";
        // The exponent counts from the rounded transform of the power reference. On a log10 axis
        // with reference 1000, index 5 gives 5 - 3 = 2 and the text "10/su2/sn". A reference
        // without a finite transform counts as 0.
        const double reference = std::nearbyint(transformScale(static_cast<uint8_t>(t), getPowerReference(axis)));
        const double exponent = index - (std::isfinite(reference) ? reference : 0.0);
        text = std::string(base) + "/su" + std::to_string(static_cast<long long>(exponent)) + "/sn";
        if (!addAffixes(text, format)) text.clear();
    } else if (power) {
        // Works on a copy, so the axis's own format keeps its power notation. A value of 5000 with
        // index 3 is written as the mantissa 5 with exponent 3.
        NumberLabelFormat scaled = format;
        scaled.exponentForm = 0;
        scaled.exponent = index;
        numberText(text, value / std::pow(10.0, index), scaled, nullptr);
    } else {
        // The axis record keeps no list of hidden label texts.
        numberText(text, value, format, nullptr);
    }
    return measure(chart, text, format, width, height);
}

int16_t formatTickLabel(Chart* chart, const ChartAxis* axis, const TickSequence* seq, std::string& text, double value,
                        int32_t* width, int32_t* height, const NumberLabelFormat& format, int16_t index,
                        int16_t majorLabel) {
    text.clear();
    // Tested before the tick list, so a date axis that also has a list still shows dates.
    if (axis->dateFlags & dateaxis::dateAxis) {
        if (axis->dateFlags & dateaxis::calendar)
            formatCalendarValue(axis->labelTokens, value, text, 1);
        else
            formatDurationValue(axis->labelTokens, value, text, 1);
        // Slashes are escaped before the affixes are added, so a date's slashes print as such
        // while markup in the prefix or suffix keeps working.
        if (!escapeSlashes(text) || !addAffixes(text, format)) text.clear();
        return measure(chart, text, format, width, height);
    }
    if (axis->flags & kAxisTickList) {
        const TickList* list = seq ? seq->tickList : nullptr;
        if (!list) return measure(chart, text, format, width, height);
        // An entry's own label is used as typed, without the format's prefix and suffix.
        if (index >= 0 && index < list->count && list->entries[index].label) {
            char* label = nullptr;
            if (getTickListLabel(&label, list, index) && label) {
                text = label;
                freeMem(label);
            } else {
                // The text is still empty here and is measured all the same, so the error bit is
                // the only sign of the failed copy.
                chart->stateFlags |= chartstate::error;
            }
            return measure(chart, text, format, width, height);
        }
        int16_t shown = index;
        if (format.exponentForm && isLogTransform(axis)) {
            // In a tick list the index is an entry number and not a decade, so the exponent comes
            // from the value: on a log10 axis 5000 gives floor(3.69) = 3. A result that is not
            // finite or does not fit int16_t falls back to 0, which leaves the value undivided.
            const double e = std::floor(transformScale(static_cast<uint8_t>(transformOfTickLabel(axis)), value));
            shown = std::isfinite(e) && std::fabs(e) <= INT16_MAX ? static_cast<int16_t>(e) : int16_t{0};
        }
        return formatNumberLabel(chart, axis, value, shown, text, width, height, format, 0);
    }
    // With power notation on a logarithmic axis, minor labels therefore get the mantissa form
    // where major ones get the raised exponent.
    return formatNumberLabel(chart, axis, value, index, text, width, height, format, majorLabel ? 1 : 0);
}
