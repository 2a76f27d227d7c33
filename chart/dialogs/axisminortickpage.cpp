// The minor tick page of the axis notebook: the minor tick marks (their
// length may follow the major one at half its size) and the minor grid
// lines.
#include <cstdlib>
#include <iterator>

#include "chart/dialogs/axisnotebook.h"
#include "chart/dialogs/axisnotebookstate.h"
#include "framework/windows/formitems.h"
#include "graphics/styleentry.h"

namespace {

namespace mi = minortickitem;

constexpr int16_t kGridItems[] = {mi::gridEvery,     mi::everyUnit, mi::gridEveryText, mi::extensionUnit, mi::extension,
                                  mi::extensionText, mi::gridText,  mi::gridOption1,   mi::gridOption2};
constexpr int16_t kAngleGridItems[] = {mi::extensionUnit, mi::extension,   mi::extensionText,
                                       mi::gridText,      mi::gridOption1, mi::gridOption2};

void enableLengthItems(QplForm* form, bool on) {
    for (int16_t item : {mi::length, mi::unit, mi::lengthText}) enableItem(form, item, on);
}

} // namespace

void setUpMinorTickPage(AxisNotebook* n) {
    QplForm* form = pageOf(n, axispage::minorTicks);
    const ChartAxis* w = &n->working;
    const AxisTickSet& grid = w->tickSets[1];
    showMicrometres(n, form, mi::length, "%-.4g", w->minorTickLength);
    showUnitName(n, form, mi::unit);
    showUnitName(n, form, mi::extensionUnit);
    setChecked(form, mi::half, n->minorTickHalf != 0);
    enableLengthItems(form, n->minorTickHalf == 0);
    setChecked(form, mi::likeMajor, n->minorLineLikeMajor != 0);
    enableItem(form, mi::tickLine, n->minorLineLikeMajor == 0);
    setChecked(form, mi::drawn, (w->flags & axisopt::ticksDrawn) != 0);
    enableItem(form, mi::drawn, !(n->depth && (w->flags & axisopt::wall)));
    setChecked(form, mi::nearSide, !(w->flags & axisopt::nearSideOff));
    setChecked(form, mi::farSide, !(w->flags & axisopt::farSideOff));
    setChecked(form, mi::mirrored, (w->flags & axisopt::minorMirrored) != 0);
    enableItem(form, mi::mirrored, n->mirrorAllowed && isChecked(pageOf(n, axispage::range), axisrangeitem::mirrored));
    const bool gridOn = (grid.flags & 0x1) != 0;
    setChecked(form, mi::grid, gridOn);
    setFormItemInt(form, mi::gridEvery, grid.length + 1);
    showMicrometres(n, form, mi::extension, "%-.4g", grid.value);
    setChecked(form, mi::gridOption1, !(grid.flags & 0x2));
    setChecked(form, mi::gridOption2, !(grid.flags & 0x4));
    enableGridItems(form, kGridItems, std::size(kGridItems), kAngleGridItems, 0, gridOn, false);
}

int16_t handleMinorTickPage(QplForm* form, int16_t item) {
    AxisNotebook* n = notebookOf(form);
    if (!n || n->settingUp) return item;
    ChartAxis* w = &n->working;
    AxisTickSet& grid = w->tickSets[1];
    QplForm* major = pageOf(n, axispage::majorTicks);
    switch (item) {
        case mi::tickLine: editAxisLineStyle(n->window, &w->minorTickLine); return -1;
        case mi::gridLine:
            if (editAxisLineStyle(n->window, &grid.line))
                grid.line.packed = static_cast<uint16_t>((grid.line.packed & ~linebits::lineModeMask) | (1u << 11));
            return -1;
        case mi::drawn: setChecked(major, majortickitem::drawn, isChecked(form, item)); break;
        case mi::nearSide: setChecked(major, majortickitem::nearSide, isChecked(form, item)); break;
        case mi::farSide: setChecked(major, majortickitem::farSide, isChecked(form, item)); break;
        case mi::half: enableLengthItems(form, !isChecked(form, item)); break;
        case mi::mirrored: enableItem(form, mi::mirrored, n->mirrorAllowed != 0); break;
        case mi::likeMajor:
            n->minorLineLikeMajor = isChecked(form, item) ? 1 : 0;
            enableItem(form, mi::tickLine, n->minorLineLikeMajor == 0);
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

// After the major page: the half length follows the major length just
// written.
int16_t writeMinorTickPage(AxisNotebook* n, ChartAxis* target) {
    QplForm* form = pageOf(n, axispage::minorTicks);
    const ChartAxis* w = &n->working;
    target->flags = isChecked(form, mi::mirrored) ? (target->flags | axisopt::minorMirrored)
                                                  : (target->flags & ~axisopt::minorMirrored);
    int32_t length = 0;
    if (isChecked(form, mi::half)) {
        n->minorTickHalf = 1;
        length = target->tickLength / 2;
    } else {
        n->minorTickHalf = 0;
        length = readMicrometres(n, form, mi::length);
    }
    target->minorTickLength = n->depth ? std::abs(length) : length;
    if (isChecked(form, mi::likeMajor)) {
        n->minorLineLikeMajor = 1;
        target->minorTickLine = w->tickLine;
    } else {
        n->minorLineLikeMajor = 0;
        target->minorTickLine = w->minorTickLine;
    }
    AxisTickSet& grid = target->tickSets[1];
    grid.length = gridEveryOf(form, mi::gridEvery);
    grid.line = w->tickSets[1].line;
    grid.flags = w->tickSets[1].flags;
    grid.value = isAngleAxis(target) ? 0 : readMicrometres(n, form, mi::extension);
    return 1;
}
