/*
 * Makes the texts of contour and band levels and builds the band legend from them.
 * buildLevelLegend walks the curve slots and asks takeTickListLabel for a label first; where there
 * is none, formatLevelText writes the number. Both formatLevelText and levelLabelFormat rest on
 * levelDecimals, so a level reads with the same decimals wherever its text is made.
 */
#include "chart/render/levellegend.h"

#include <cmath>

#include "chart/layout/emitstate.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/numbertext.h"
#include "chart/layout/ticklist.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/surfacestrips.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"

namespace {

constexpr uint32_t kOwnLegendStyle = 0x200000 | 0x01000000; // kindFlags byte 2 0x20, byte 3 0x01
constexpr uint32_t kLevelLegendOutlinedCells = 0x200000;    // options5
constexpr uint32_t kContourLines = 0x2000000;               // template options5
constexpr uint32_t kLevelLegendReversedValues = 0x10;       // template options5
constexpr uint32_t kLevelLegendLevelBands = 0x40000;        // stateFlags
constexpr uint32_t kLevelLegendUserTickList = 0x200;        // ChartAxis::flags

int16_t failLevelLegend(Chart* chart) {
    chart->stateFlags |= chartstate::error;
    return 0;
}

} // namespace

// Tries one more decimal at a time. For 0.125 and a format of 1 decimal, 0.1 and 0.13 miss the
// tolerance and 0.125 meets it, so the result is 3. A format that already has 6 or more decimals
// skips the loop and is returned unchanged.
int16_t levelDecimals(double value, int16_t decimals) {
    // A value that is not finite would never meet the tolerance and would run up to the limit for
    // nothing.
    if (decimals < 0 || !std::isfinite(value)) return decimals;
    constexpr int16_t kMostDecimals = 6;
    const double tolerance = 1e-6 * std::fabs(value);
    int16_t d = decimals;
    while (d < kMostDecimals) {
        const double scale = std::pow(10.0, d);
        if (std::fabs(std::round(value * scale) / scale - value) <= tolerance) break;
        ++d;
    }
    return d;
}

NumberLabelFormat levelLabelFormat(const NumberLabelFormat& format, double value) {
    NumberLabelFormat own = format;
    if (!own.exponentForm) own.decimals = levelDecimals(value, format.decimals);
    return own;
}

std::string formatLevelText(double value, const NumberLabelFormat& format) {
    const NumberLabelFormat own = levelLabelFormat(format, value);
    char number[kNumberMarkupSize] = {};
    formatNumberMarkup(number, value, own, 1);
    // The prefix may be null, and a std::string must not be built from a null pointer.
    std::string text = format.prefix ? format.prefix : "";
    text += number;
    if (format.suffix) text += format.suffix;
    return text;
}

// With entries 5, 10 and 20 on an axis from 8 to 30, the first call passes over 5 and takes 10,
// the next takes 20. Entries passed over are used up and are not offered again.
int16_t takeTickListLabel(const ChartAxis* level, const TickList* ticks, int16_t* index, std::string* text) {
    if (!ticks) return 0;
    while (*index + 1 < ticks->count) {
        ++*index;
        const double v = getTickListValue(level, ticks, index, 1);
        if (isMissingValue(v) || !isInRange(v, level->minimum, level->maximum)) continue;
        char* label = nullptr;
        if (!getTickListLabel(&label, ticks, *index)) return -1;
        // The entry stays used up although it has no label, so the caller's number stands for it
        // and the next level reads the following entry.
        if (!label) return 0;
        *text = label;
        // The label belongs to this function once it is fetched, and text already holds its own
        // copy.
        freeMem(label);
        return 1;
    }
    return 0;
}

int16_t buildLevelLegend(Chart* chart, const ChartAxis* level, int32_t levelCount) {
    TickListHolder ticks;
    if (level->flags & kLevelLegendUserTickList) {
        ticks.list = parseTickList(level->tickListText);
        if (!ticks.list) return failLevelLegend(chart);
    }
    const bool descending = level->minimum > level->maximum;
    const ChartCurve& tpl = chart->templateCurve;
    const bool ownStyle = chart->kindFlags & kOwnLegendStyle;
    int16_t index = -1;
    int16_t count = 0;
    // Band k lives in slot k + 1, so a levelCount of 3 visits slots 1 to 4; the second condition
    // keeps the index inside the slot array.
    for (int32_t k = 0; k <= levelCount && k + 1 < kChartSlotCount; ++k) {
        ChartCurve& slot = chart->slots[k + 1];
        if (isMissingValue(getLevelValue(&slot))) continue;
        ++count;
        uint32_t style = slot.legendSymbolWord;
        if (!ownStyle) {
            setDrawFlags(chart, 0x208);
            style = 0x810;
            if ((slot.options5 & kLevelLegendOutlinedCells) || (tpl.options5 & kContourLines)) setDrawFlags(chart, 9);
            if (chart->stateFlags & kLevelLegendLevelBands) style |= 0x400000;
        }
        std::string text = " ";
        // Without a style of its own the lowest band takes no tick list entry, so the first usable
        // label goes to band 1.
        if (k > 0 || ownStyle) {
            const int16_t labelled = takeTickListLabel(level, ticks.list, &index, &text);
            if (labelled < 0) return failLevelLegend(chart);
            if (!labelled) text = formatLevelText(getLevelValue(&slot), slot.valueLabels);
        } else {
            const bool inverted =
                (chart->stateFlags & chartstate::stacksOfHundred) && (tpl.options5 & kLevelLegendReversedValues);
            // An ascending axis gives "<" and a descending one ">"; inverted swaps them, so
            // descending and inverted together give "<" again.
            const char* sign = inverted ? (descending ? "<" : ">") : (descending ? ">" : "<");
            text.assign(sign);
            // The lowest band has no lower level to show, so it names the level of slot 2, where
            // the next band begins, in its own slot's number format.
            text.append(formatLevelText(getLevelValue(&chart->slots[2]), slot.valueLabels));
        }
        if (!emitLegendEntry(chart, k + 1, style, text.c_str())) return failLevelLegend(chart);
    }
    return count;
}
