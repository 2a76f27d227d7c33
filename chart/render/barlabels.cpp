// Value labels of bars.
#include "chart/render/barlabels.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/valuelabel.h"
#include "chart/model/chart.h"
#include "chart/render/curvepolyline.h"
#include "chart/render/labelregistry.h"
#include "framework/base/missingvalue.h"

namespace {

using namespace labeloption;

constexpr uint32_t kBaseEnd = centred2 | above2 | below2;
constexpr uint32_t kAcrossBits = above | atPlotTop | centred | below;
constexpr uint32_t kBlockBars = 0x1000; // ChartCurve::options
constexpr int16_t kPyramid = 1;         // ChartCurve::sectionShape
constexpr int16_t kLabelLevel = 255;

// Rounds an odd distance toward y: yBase 0 and y 5 give 5 - 2 = 3, the reverse gives 0 + 2 = 2.
// The difference is taken in 64 bits so that distant ends cannot overflow.
int32_t middleOf(int32_t yBase, int32_t y) { return static_cast<int32_t>(y - (int64_t{y} - yBase) / 2); }

// "above" and "below" exchanged, for a bar pointing down.
uint32_t mirrored(uint32_t options) {
    // "above" is tested first, so with both bits set only "below" is left. The base-end bits pass
    // through unchanged.
    if (options & above) return (options & ~above) | below;
    if (options & below) return (options & ~below) | above;
    return options;
}

void drawSpot(Chart* chart, ChartCurve* curve, const ChartAxis* yAxis, const BarLabelSpot& spot, int32_t x,
              int32_t width, int32_t height, const char* rowName, double value) {
    // A flat spot passes zero width and height, so the size of the bar plays no part in placing
    // its label.
    drawValueLabel(chart, x, spot.y, spot.z, spot.flat ? 0 : width, spot.flat ? 0 : height, yAxis, value, spot.options,
                   0, rowName, curve->valueLabels.style, curve);
}

// Draws with the label style as attribute record and gives the curve its
// own attributes back.
class LabelAttributes {
public:
    // Must live as long as the drawing does: the destructor is what puts the curve's line and fill
    // back, on every way out of the scope.
    LabelAttributes(Chart* chart, const ChartCurve* curve) : chart_(chart), curve_(curve) {
        setAttributeRecord(chart, &curve->valueLabels.style.frame);
    }
    ~LabelAttributes() { setAttributes(chart_, &curve_->line2, &curve_->fill2); }
    LabelAttributes(const LabelAttributes&) = delete;
    LabelAttributes& operator=(const LabelAttributes&) = delete;

private:
    Chart* chart_;
    const ChartCurve* curve_;
};

// The Y axis of a collected label's curve, or null.
ChartAxis* axisOfCurve(Chart* chart, const ChartCurve* curve) {
    // Curves number their Y axis from 1, so 0 and numbers beyond the axis array give null instead
    // of an index outside it.
    if (!curve || curve->yAxis < 1 || curve->yAxis > kChartAxisCount) return nullptr;
    return &chart->axes[curve->yAxis - 1];
}

// Signed: yBase 300 and y 100 give -200 for a bar pointing down. The lower clamp is -INT32_MAX
// rather than INT32_MIN, so the result can be negated.
int32_t heightOf(int32_t yBase, int32_t y) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} - yBase, -INT32_MAX, INT32_MAX));
}

} // namespace

int32_t planCategoryBarLabel(const ChartCurve* curve, int16_t baseInRange, int16_t kind, int32_t depth, int32_t yBase,
                             int32_t y, int32_t z, BarLabelSpot spots[2]) {
    const uint32_t o = curve->options3;
    if (kind == barkind::range || kind == barkind::rangeSideBySide) {
        // a is the placement for the upper end of the bar and b its counterpart for the lower end.
        // Options with none of the tested bits leave both equal to the curve's own.
        uint32_t a = o, b = o;
        if (o & above)
            b = (o & ~above) | below;
        else if (o & below)
            b = (o & ~below) | above;
        else if (o & atPlotTop)
            b = (o & ~atPlotTop) | atPlotBottom;
        else if (o & atPlotBottom)
            b = (o & ~atPlotBottom) | atPlotTop;
        else if (o & inside) {
            a = (o & ~inside) | above;
            b = (o & ~inside) | below;
        }
        // The first spot shows the value at y, the second the start value at yBase. With "above",
        // y 100 and yBase 500, the bar points down: the spot at 100 gets "below" and the one at
        // 500 gets "above", so both labels stay outside the bar.
        const bool up = y > yBase;
        const int32_t zMid = z + depth / 2;
        spots[0] = BarLabelSpot{y, zMid, up ? a : b, false, true};
        spots[1] = BarLabelSpot{yBase, zMid, up ? b : a, true, true};
        return 2;
    }
    // Moves the label toward z on these bars. With depth 400 the offset is normally 200; "inside"
    // halves the depth first and gives 100, and the across bits give 0. The across bits win when
    // "inside" is set too.
    if (curve->sectionShape == kPyramid && (curve->options & kBlockBars) && kind != barkind::stacked) {
        if (o & kAcrossBits)
            depth = 0;
        else if (o & inside)
            depth /= 2;
    }
    const int32_t zMid = z + depth / 2;
    const int32_t middle = middleOf(yBase, y);
    // With the base out of range only the end y or the middle is used, never yBase, and options 0
    // hand the placement back to the curve's own settings.
    if (!baseInRange) {
        spots[0] = BarLabelSpot{(o & inside) ? middle : y, zMid, 0, false, false};
        return 1;
    }
    if (kind == barkind::stacked) {
        int32_t at = (o & inside) ? middle : y;
        // The end is chosen by height, not by direction: base-end bits take the lower end, the
        // plain bits the upper one, and both override "inside". For yBase 500 and y 300, "below"
        // puts the label at 500 and a base-end bit puts it at 300.
        if (o & kBaseEnd)
            at = std::min(yBase, y);
        else if (o & (below | above | centred))
            at = std::max(yBase, y);
        spots[0] = BarLabelSpot{at, zMid, 0, false, false};
        return 1;
    }
    // Side-by-side bars with their base in range pass explicit options, exchanged when the bar
    // points down, so that "above" still means beyond its end. "inside" does not move the point
    // here; it travels on in the options.
    spots[0] = BarLabelSpot{(o & kBaseEnd) ? yBase : y, zMid, y < yBase ? mirrored(o) : o, false, false};
    return 1;
}

BarLabelSpot planCurveBarLabel(const ChartCurve* curve, int16_t baseInRange, int32_t yBase, int32_t y, int32_t z) {
    const uint32_t o = curve->options3;
    const int32_t middle = middleOf(yBase, y);
    // Only a bar pointing down needs explicit options; the cases below pass 0 and so take the
    // curve's own. The middle is passed with the options as they are, since inside the bar there
    // is no side to exchange.
    if (baseInRange && y < yBase)
        return (o & inside) ? BarLabelSpot{middle, z, o, false, false} : BarLabelSpot{y, z, mirrored(o), false, false};
    if (baseInRange) {
        // Rounds toward the base, unlike middleOf: yBase 0 and y 5 give 2 here and 3 there.
        const auto half = static_cast<int32_t>((int64_t{y} - yBase) / 2);
        return BarLabelSpot{(o & inside) ? yBase + half : y, z, 0, false, false};
    }
    return BarLabelSpot{(o & inside) ? middle : y, z, 0, false, false};
}

BarLabelSpot planIntervalBarLabel(const ChartCurve* curve, int32_t yBase, int32_t y, int32_t z) {
    // There is no base test and no mirroring: a bar pointing down gets the same options as one
    // pointing up.
    return BarLabelSpot{(curve->options3 & inside) ? middleOf(yBase, y) : y, z, 0, false, false};
}

int16_t emitCategoryBarLabel(Chart* chart, ChartCurve* curve, const ChartAxis* yAxis, int16_t baseInRange, int16_t kind,
                             int32_t x, int32_t width, int32_t depth, int32_t yBase, int32_t y, int32_t z,
                             const char* rowName, double value, double secondValue) {
    // Two slots are needed because range bars fill both; the count returned tells how many are
    // valid.
    BarLabelSpot spots[2];
    const int32_t n = planCategoryBarLabel(curve, baseInRange, kind, depth, yBase, y, z, spots);
    // Constructed before the loop so that both labels of a range bar share one attribute record,
    // which is released on return.
    const LabelAttributes attributes(chart, curve);
    for (int32_t i = 0; i < n; ++i)
        drawSpot(chart, curve, yAxis, spots[i], x, width, heightOf(yBase, y), rowName,
                 spots[i].secondValue ? secondValue : value);
    return 1;
}

int16_t emitCurveBarLabel(Chart* chart, ChartCurve* curve, const ChartAxis* yAxis, int16_t baseInRange, int32_t x,
                          int32_t width, int32_t yBase, int32_t y, int32_t z, const char* rowName, double value) {
    const LabelAttributes attributes(chart, curve);
    drawSpot(chart, curve, yAxis, planCurveBarLabel(curve, baseInRange, yBase, y, z), x, width, heightOf(yBase, y),
             rowName, value);
    return 1;
}

int16_t emitIntervalBarLabel(Chart* chart, ChartCurve* curve, const ChartAxis* yAxis, int32_t x, int32_t width,
                             int32_t yBase, int32_t y, int32_t z, const char* rowName, double value) {
    const LabelAttributes attributes(chart, curve);
    drawSpot(chart, curve, yAxis, planIntervalBarLabel(curve, yBase, y, z), x, width, heightOf(yBase, y), rowName,
             value);
    return 1;
}

int16_t drawCurveBarLabel(Chart* chart, const char* rowName, const BarLabelEntry* entry) {
    ChartCurve* curve = entry->curve;
    const ChartAxis* yAxis = axisOfCurve(chart, curve);
    // Leaves before level and element id are touched when the entry has no curve or the curve has
    // no valid axis. After a drawn label both stay changed, so a caller that needs the old values
    // has to save them.
    if (!yAxis) return 0;
    setPrimitiveLevel(chart, kLabelLevel);
    chart->currentElementId = entry->elementId;
    return emitCurveBarLabel(chart, curve, yAxis, entry->baseInRange, entry->x, entry->width, entry->yBase, entry->y,
                             entry->z, rowName, entry->value);
}

int16_t drawCategoryBarLabel(Chart* chart, const ChartAxis* yAxis, const char* rowName, const BarLabelEntry* entry,
                             int16_t elementId) {
    // The caller passes the axis here, so only the curve is checked. Level and element id are not
    // put back; placeCategoryBarLabels does that for its whole run.
    if (!entry->curve) return 0;
    setPrimitiveLevel(chart, kLabelLevel);
    chart->currentElementId = elementId;
    return emitCategoryBarLabel(chart, entry->curve, yAxis, entry->baseInRange, entry->barKind, entry->x, entry->width,
                                entry->depth, entry->yBase, entry->y, entry->z, rowName, entry->value,
                                entry->secondValue);
}

void placeCurveBarLabels(Chart* chart, const LabelRegistry* registry,
                         const char* (*rowNameOf)(const Chart* chart, int32_t row)) {
    for (int32_t c = 0; c < registry->count; ++c) {
        const BarLabelCategory& category = registry->categories[c];
        const char* rowName = rowNameOf ? rowNameOf(chart, category.key) : nullptr;
        // A result of 0 is ignored: an entry without a usable axis is skipped and the rest are
        // still drawn.
        for (int32_t i = 0; i < category.count; ++i) drawCurveBarLabel(chart, rowName, &category.entries[i]);
    }
}

// Takes the options of the first entry as those of the whole group, then picks by label placement
// which entry supplies the value and which ends it is drawn with.
bool chooseGroupLabel(const BarLabelEntry* const* group, int32_t count, bool axisAscending, BarLabelEntry* out) {
    if (count <= 0 || !group[0]->curve) return false;
    const BarLabelEntry* low = group[0];
    const BarLabelEntry* high = group[0];
    int32_t lowest = std::min(low->yBase, low->y), highest = std::max(low->yBase, low->y);
    bool anyUp = false;
    for (int32_t i = 0; i < count; ++i) {
        const BarLabelEntry* e = group[i];
        for (const int32_t v : {e->yBase, e->y}) {
            // Strict comparisons keep the earlier entry on a tie. For bars 0 to 100 and 100 to
            // 250, low is the first bar and high the second, with lowest 0 and highest 250.
            if (v < lowest) lowest = v, low = e;
            if (v > highest) highest = v, high = e;
        }
        anyUp = anyUp || e->y > e->yBase;
    }
    const uint32_t o = group[0]->curve->options3;
    if (high->barKind == barkind::range || high->barKind == barkind::rangeSideBySide) {
        *out = *low;
        // Puts the smaller value at the low end of an ascending axis and at the high end of a
        // descending one. Value 10 with second value 30 on an ascending axis is exchanged: y
        // becomes the lowest end, where the first spot shows 10, and yBase the highest, where 30
        // goes.
        const bool exchange = axisAscending ? !(out->value > out->secondValue) : out->value > out->secondValue;
        out->yBase = exchange ? highest : lowest;
        out->y = exchange ? lowest : highest;
        return true;
    }
    if (o & inside) {
        *out = *high;
        // Stretches the chosen entry over the whole group, so that the middle is that of all its
        // bars together and not of the topmost bar alone.
        out->yBase = lowest;
        out->y = highest;
        return true;
    }
    // The mask joins the three plain placement bits with the three base-end bits. The entry keeps
    // its own ends here: the topmost one if any bar points up, the lowest one if none does.
    if (o & 0xE00038u) {
        *out = anyUp ? *high : *low;
        return true;
    }
    if (o & (atPlotBottom | atPlotTop)) {
        *out = *low;
        return true;
    }
    // Options without any placement bit mean no label for the group.
    return false;
}

void placeCategoryBarLabels(Chart* chart, LabelRegistry* registry, const int32_t plotBox[4],
                            const char* (*rowNameOf)(const Chart* chart, int32_t row)) {
    const bool turned = (chart->stateFlags & chartstate::turned) != 0;
    // Turned charts take the box in reverse order: {1, 2, 3, 4} becomes {4, 3, 2, 1}.
    const int32_t box[4] = {turned ? plotBox[3] : plotBox[0], turned ? plotBox[2] : plotBox[1],
                            turned ? plotBox[1] : plotBox[2], turned ? plotBox[0] : plotBox[3]};
    const int16_t savedLevel = chart->level;
    const int16_t savedId = chart->currentElementId;
    for (int32_t c = 0; c < registry->count; ++c) {
        BarLabelCategory& category = registry->categories[c];
        const char* rowName = rowNameOf ? rowNameOf(chart, category.key) : nullptr;
        // Groups of equal element id, in the order of their first entry.
        std::vector<bool> claimed(static_cast<size_t>(category.count), false);
        std::vector<const BarLabelEntry*> group;
        for (int32_t first = 0; first < category.count; ++first) {
            // Each entry belongs to exactly one group. Entries are claimed before the axis and
            // label checks, so a group that is skipped there is not tried again from its second
            // entry.
            if (claimed[first]) continue;
            group.clear();
            const int16_t id = category.entries[first].elementId;
            // Starting at first is enough, since everything before it has been claimed already.
            for (int32_t j = first; j < category.count; ++j)
                if (!claimed[j] && category.entries[j].elementId == id) {
                    claimed[j] = true;
                    group.push_back(&category.entries[j]);
                }
            ChartAxis* yAxis = axisOfCurve(chart, group[0]->curve);
            if (!yAxis) continue;
            BarLabelEntry e{};
            if (!chooseGroupLabel(group.data(), static_cast<int32_t>(group.size()), !(yAxis->minimum > yAxis->maximum),
                                  &e))
                continue;
            // The axis is lent the whole plot box as its end points only while the label is drawn.
            // The copy back must follow on every path from here, because other curves on the same
            // axis use these points.
            int32_t saved[4];
            std::copy(yAxis->endPoints, yAxis->endPoints + 4, saved);
            std::copy(box, box + 4, yAxis->endPoints);
            drawCategoryBarLabel(chart, yAxis, rowName, &e, e.elementId);
            std::copy(saved, saved + 4, yAxis->endPoints);
        }
    }
    // Undoes the level and element id that each drawCategoryBarLabel call left behind.
    setPrimitiveLevel(chart, savedLevel);
    chart->currentElementId = savedId;
}

void convertLegacyBarLabelFlags(const ChartAxis* yAxis, const ChartAxis* categoryAxis, const double* x,
                                int32_t rowCount, const double* columnValues, uint32_t* labelOptions) {
    // Both early returns leave the options untouched: this one for an ascending axis, the one in
    // the loop at the first negative value of a row in range.
    if (!(yAxis->minimum > yAxis->maximum)) return;
    // Sorted because the category axis may itself run downward.
    const double lo = std::min(categoryAxis->minimum, categoryAxis->maximum);
    const double hi = std::max(categoryAxis->minimum, categoryAxis->maximum);
    for (int32_t r = 1; r <= rowCount; ++r) {
        // Rows without an X or outside the category range have no say, so a negative value there
        // does not stop the conversion. Missing column values are passed over as well.
        if (isMissingValue(x[r]) || x[r] < lo || x[r] > hi) continue;
        if (!isMissingValue(columnValues[r]) && columnValues[r] < 0) return;
    }
    // "above" and "below" change sides on their way to the base-end bits. No target bit is a
    // source of a later move, so the order does not matter: 0x18 becomes 0xC00000.
    const struct { uint32_t from, to; } moves[] = {{centred, centred2}, {above, below2}, {below, above2}};
    uint32_t o = *labelOptions;
    for (const auto& m : moves)
        if (o & m.from) o = (o & ~m.from) | m.to;
    *labelOptions = o;
}
