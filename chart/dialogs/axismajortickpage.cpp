// The major tick page of the axis notebook: the major tick marks and the
// major grid lines. Three of its switches are the minor tick page's too and
// show the same state on both.
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "chart/dialogs/axisnotebook.h"
#include "chart/dialogs/axisnotebookstate.h"
#include "framework/windows/formitems.h"
#include "graphics/styleentry.h"

namespace {

namespace mi = majortickitem;

constexpr int16_t kGridItems[] = {mi::gridEvery,     mi::everyUnit, mi::gridEveryText, mi::extensionUnit, mi::extension,
                                  mi::extensionText, mi::gridText,  mi::gridOption1,   mi::gridOption2};
constexpr int16_t kAngleGridItems[] = {mi::extensionUnit, mi::extension,   mi::extensionText,
                                       mi::gridText,      mi::gridOption1, mi::gridOption2};

// The inside switch shows the bit inverted for a secondary axis of a chart
// with the turned-inside kinds.
bool insideInverted(const AxisNotebook* n) {
    return (n->working.flags & axisopt::secondary) && (n->chart->kindFlags & axischart::turnedInside);
}

} // namespace

// The grid switch of either tick page: the grid items follow it, and an
// angle axis offers no extension or options.
void enableGridItems(QplForm* form, const int16_t* items, size_t count, const int16_t* angleItems, size_t angleCount,
                     bool on, bool angle) {
    for (size_t i = 0; i < count; ++i) enableItem(form, items[i], on);
    if (angle)
        for (size_t i = 0; i < angleCount; ++i) enableItem(form, angleItems[i], false);
}

// Grid repetition as stored: |shown - 1|, at most 32000.
int16_t gridEveryOf(QplForm* form, int16_t item) {
    const int32_t shown = getFormItemInt(form, item);
    const int64_t every = std::llabs(static_cast<int64_t>(shown) - 1);
    return static_cast<int16_t>(std::min<int64_t>(every, 32000));
}

void setGridOption(QplForm* form, int16_t item, AxisTickSet* grid, uint16_t bit) {
    grid->flags =
        isChecked(form, item) ? static_cast<uint16_t>(grid->flags & ~bit) : static_cast<uint16_t>(grid->flags | bit);
}

void setUpMajorTickPage(AxisNotebook* n) {
    QplForm* form = pageOf(n, axispage::majorTicks);
    const ChartAxis* w = &n->working;
    const AxisTickSet& grid = w->tickSets[0];
    showMicrometres(n, form, mi::length, "%-.4g", w->tickLength);
    showUnitName(n, form, mi::unit);
    showUnitName(n, form, mi::extensionUnit);
    setChecked(form, mi::likeAxisLine, n->majorLineLikeAxis != 0);
    enableItem(form, mi::tickLine, n->majorLineLikeAxis == 0);
    setChecked(form, mi::drawn, (w->flags & axisopt::ticksDrawn) != 0);
    enableItem(form, mi::drawn, !(n->depth && (w->flags & axisopt::wall)));
    const bool inside = (w->flags & axisopt::inside) != 0;
    setChecked(form, mi::inside, insideInverted(n) ? !inside : inside);
    enableItem(form, mi::inside, (w->flags & axisopt::secondary) != 0);
    setChecked(form, mi::nearSide, !(w->flags & axisopt::nearSideOff));
    setChecked(form, mi::farSide, !(w->flags & axisopt::farSideOff));
    setChecked(form, mi::mirrored, (w->flags & axisopt::majorMirrored) != 0);
    enableItem(form, mi::mirrored, n->mirrorAllowed && isChecked(pageOf(n, axispage::range), axisrangeitem::mirrored));
    const bool gridOn = (grid.flags & 0x1) != 0;
    setChecked(form, mi::grid, gridOn);
    setFormItemInt(form, mi::gridEvery, grid.length + 1);
    showMicrometres(n, form, mi::extension, "%-.4g", grid.value);
    setChecked(form, mi::gridOption1, !(grid.flags & 0x2));
    setChecked(form, mi::gridOption2, !(grid.flags & 0x4));
    enableGridItems(form, kGridItems, std::size(kGridItems), kAngleGridItems, 0, gridOn, false);
}

int16_t handleMajorTickPage(QplForm* form, int16_t item) {
    AxisNotebook* n = notebookOf(form);
    if (!n || n->settingUp) return item;
    ChartAxis* w = &n->working;
    AxisTickSet& grid = w->tickSets[0];
    QplForm* minor = pageOf(n, axispage::minorTicks);
    switch (item) {
        case mi::tickLine: editAxisLineStyle(n->window, &w->tickLine); return -1;
        case mi::gridLine:
            if (editAxisLineStyle(n->window, &grid.line))
                grid.line.packed = static_cast<uint16_t>((grid.line.packed & ~linebits::lineModeMask) | (1u << 11));
            return -1;
        case mi::drawn: setChecked(minor, minortickitem::drawn, isChecked(form, item)); break;
        case mi::nearSide: setChecked(minor, minortickitem::nearSide, isChecked(form, item)); break;
        case mi::farSide: setChecked(minor, minortickitem::farSide, isChecked(form, item)); break;
        case mi::mirrored: enableItem(form, mi::mirrored, n->mirrorAllowed != 0); break;
        case mi::likeAxisLine:
            n->majorLineLikeAxis = isChecked(form, item) ? 1 : 0;
            enableItem(form, mi::tickLine, n->majorLineLikeAxis == 0);
            break;
        case mi::grid: {
            const bool on = isChecked(form, item);
            grid.flags = on ? static_cast<uint16_t>(grid.flags | 0x1) : static_cast<uint16_t>(grid.flags & ~0x1);
            enableGridItems(form, kGridItems, std::size(kGridItems), kAngleGridItems, std::size(kAngleGridItems), on,
                            isAngleAxis(w));
            break;
        }
        case mi::gridOption1: setGridOption(form, item, &grid, 0x2); break;
        case mi::gridOption2: setGridOption(form, item, &grid, 0x4); break;
        default: break;
    }
    return item;
}

int16_t writeMajorTickPage(AxisNotebook* n, ChartAxis* target) {
    QplForm* form = pageOf(n, axispage::majorTicks);
    ChartAxis* w = &n->working;
    auto setBit = [target](uint32_t bit, bool on) {
        target->flags = on ? (target->flags | bit) : (target->flags & ~bit);
    };
    const int32_t length = readMicrometres(n, form, mi::length);
    target->tickLength = n->depth ? std::abs(length) : length;
    target->tickLine = w->tickLine;
    setBit(axisopt::ticksDrawn, isChecked(form, mi::drawn));
    setBit(axisopt::inside, insideInverted(n) ? !isChecked(form, mi::inside) : isChecked(form, mi::inside));
    setBit(axisopt::nearSideOff, !isChecked(form, mi::nearSide));
    setBit(axisopt::farSideOff, !isChecked(form, mi::farSide));
    setBit(axisopt::majorMirrored, isChecked(form, mi::mirrored));
    if (isChecked(form, mi::likeAxisLine)) {
        n->majorLineLikeAxis = 1;
        target->tickLine = w->tickLine = w->axisLine;
    } else {
        n->majorLineLikeAxis = 0;
    }
    AxisTickSet& grid = target->tickSets[0];
    grid.length = gridEveryOf(form, mi::gridEvery);
    grid.line = w->tickSets[0].line;
    grid.flags = w->tickSets[0].flags;
    grid.value = isAngleAxis(target) ? 0 : readMicrometres(n, form, mi::extension);
    return 1;
}
