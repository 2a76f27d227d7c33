// The levels of surface charts in the curve slots.
#include "chart/dialogs/surfacelevels.h"

#include <algorithm>
#include <cmath>

#include "chart/layout/axislayout.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/ticklist.h"
#include "chart/layout/valuemapping.h"
#include "chart/model/labelformat.h"
#include "framework/base/missingvalue.h"

namespace {

// Finds the levels of a surface chart's axis and passes number formats and end styles on to the
// curve slots. recomputeLevels lays the axis out in measuring mode, which leaves the level
// positions in its first tick set, and forEachLevel turns those positions back into values.
// setLevelEndStyles reads the same tick set, so the axis must have been laid out before it is
// called. Levels map onto slots from 1 up and start again after 31.
constexpr uint32_t kDepthEffect = 0x1, kDepthLevels = 0x8;                 // Chart::kindFlags
constexpr uint32_t kSurfaceGridPage = 0x200000, kTemplateOnly = 0x1000000; // Chart::kindFlags
constexpr uint32_t kSurfaceGridFamily = 0x400000;                          // ChartCurve::options5
constexpr int16_t kLevelSlots = 31;
constexpr int16_t kLastSlot = 32;
constexpr int kBaseValue = 5; // ChartCurve::shapeValues

double transformed(const ChartAxis* axis, double v) {
    return axis->scaleTransform == 0 ? v : transformScale(static_cast<uint8_t>(axis->scaleTransform), v);
}

// Chart centimetres per transformed unit of the axis; 0 when the axis has
// no span.
double levelScale(const ChartAxis* axis) {
    const double span = transformed(axis, axis->maximum) - transformed(axis, axis->minimum);
    // A span of zero or one that is not finite gives 0 instead of a division. With a length of 10
    // and a transformed span of 5 the result is 2.
    return span != 0 && std::isfinite(span) ? axis->length / span : 0;
}

// The values of the level positions that the layout left in the axis.
template <typename Each>
void forEachLevel(const ChartAxis* axis, Each each) {
    const ValueList& list = axis->tickSets[0].values;
    // Before any layout there may be no positions; the callback is then not called at all.
    if (!list.values) return;
    const double scale = levelScale(axis);
    for (int16_t i = 0; i < list.count; ++i) {
        double v = 0;
        axisPositionToValue(axis, scale, list.values[i], &v);
        each(i, v);
    }
}

} // namespace

// Level 0 goes to slot 1, level 30 to slot 31, and level 31 to slot 1 again. The level must not be
// negative, since -1 would give slot 0.
int16_t levelSlotOf(int32_t level) { return static_cast<int16_t>(level % kLevelSlots + 1); }

// Searches downwards for a slot with a base value. Slot 0 is not examined, and 1 is also the
// answer when no slot has a value.
int16_t lastLevelSlot(const ChartCurve* slots, int16_t from) {
    for (int16_t n = from; n >= 1; --n)
        if (!isMissingValue(slots[n].shapeValues[kBaseValue])) return n;
    return 1;
}

void recomputeLevels(Chart* chart, ChartAxis* axis, ChartCurve* templateCurve, ChartCurve* slots) {
    const uint32_t k = chart->kindFlags;
    if ((k & kTemplateOnly) || ((k & kSurfaceGridPage) && !(chart->templateCurve.options5 & kSurfaceGridFamily))) {
        double low = axis->minimum, high = axis->maximum;
        // With a tick list, its range becomes the axis range and its low end the origin. Without
        // one, the minimum moves to the tick origin. A tick list that yields no range leaves the
        // axis as it was.
        if ((axis->flags & kAxisTickList) && getTickListRange(axis, &low, &high)) {
            axis->minimum = low;
            axis->maximum = high;
            setTickOrigin(axis, low);
        } else if (!(axis->flags & kAxisTickList)) {
            axis->minimum = getTickOrigin(axis);
        }
    }
    // The whole state word is put back after the measuring pass. The pass must come before
    // forEachLevel, which reads the positions it leaves.
    const uint32_t saved = chart->stateFlags;
    chart->stateFlags |= chartstate::measuring;
    drawAxis(0, axis, 4, chart, 0);
    chart->stateFlags = saved;
    int16_t& decimals = templateCurve->valueLabels.decimals;
    int32_t count = 0;
    forEachLevel(axis, [&](int16_t, double v) {
        // The count can only grow from what the template already has: with 1 there, levels 0.5 and
        // 0.125 raise it to 3.
        decimals = std::max(decimals, countDecimals(v));
        ++count;
    });
    decimals = std::max(decimals, countDecimals(axis->majorStep));
    // Beyond 31 levels the slots repeat, which does no harm because each receives the same number.
    for (int32_t i = 0; i < count; ++i) slots[levelSlotOf(i)].valueLabels.decimals = decimals;
}

void setLevelEndStyles(const Chart* chart, const ChartAxis* valueAxis, const ChartAxis* levelAxis,
                       const LevelEndStyles& values, bool lineMode, bool shareKind, bool shareSpacing, bool shareWord,
                       ChartCurve* slots) {
    const uint32_t k = chart->kindFlags;
    const bool both = (k & kDepthEffect) && (k & kDepthLevels) && valueAxis;
    int32_t first = -1, last = -1, count = 0;
    forEachLevel(levelAxis, [&](int16_t i, double v) {
        ++count;
        if (!both) return;
        // Picks the first level at or above the value axis's minimum and the last at or below its
        // maximum. For levels 0, 10, 20, 30 and an axis from 5 to 25 these are indices 1 and 2,
        // hence slots 2 and 3. An index left at -1 gives slot 0, which is skipped below.
        if (first < 0 && v >= valueAxis->minimum) first = i;
        if (v <= valueAxis->maximum) last = i;
    });
    const int32_t s = both ? first + 1 : 1;
    // Without both depth bits and a value axis, the end is the last level's slot or, for other
    // kinds, one further: four levels end in slot 4 or 5. The next line limits it to 31.
    int32_t e = both ? last + 1 : ((k & (kDepthLevels | kTemplateOnly)) ? count : count + 1);
    e = std::min<int32_t>(e, kLevelSlots);
    if (s > 0) {
        if (lineMode)
            slots[s].line2 = values.startLine;
        else
            slots[s].fill2 = values.startFill;
    }
    if (e > 0) {
        if (lineMode)
            slots[e].line2 = values.endLine;
        else
            slots[e].fill2 = values.endFill;
    }
    if (s <= 0 || !(shareKind || shareSpacing || shareWord)) return;
    // Taken after the start fill was written, so in fill mode the shared properties are those of
    // the new start style. The loop then covers slots 1 to 32, one more than the levels use.
    const FillStyleEntry from = slots[s].fill2;
    for (int16_t n = 1; n <= kLastSlot; ++n) {
        FillStyleEntry& f = slots[n].fill2;
        if (shareKind) {
            f.kind = from.kind;
            f.style = from.style;
        }
        if (shareSpacing) f.hatchA = from.hatchA;
        if (shareWord) f.spacing = from.spacing;
    }
}

int16_t coloursDiffer(const ColourRecord& a, const ColourRecord& b) {
    return a.red != b.red || a.green != b.green || a.blue != b.blue || a.black != b.black ? 1 : 0;
}

// Compares the field that shareWord copies in setLevelEndStyles; fillSpacingDiffers compares
// hatchA, the one shareSpacing copies.
int16_t fillWordDiffers(const FillStyleEntry& a, const FillStyleEntry& b) { return a.spacing != b.spacing ? 1 : 0; }

int16_t fillSpacingDiffers(const FillStyleEntry& a, const FillStyleEntry& b) { return a.hatchA != b.hatchA ? 1 : 0; }
