// What the two tick pages of the axis notebook share: their grid items, the
// three switches that show the same state on both pages, the grid line's
// style and the write-back of the grid. Each page names its own items in a
// TickPageItems record.
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "chart/dialogs/axisnotebook.h"
#include "chart/dialogs/axisnotebookstate.h"
#include "framework/windows/formitems.h"
#include "graphics/styleentry.h"

namespace {

namespace ma = majortickitem;
namespace mi = minortickitem;

// The nine items enableGridItems switches together with the major grid. The record below takes its
// count from std::size, so an item added here is picked up without changing a number.
constexpr int16_t kMajorGridItems[] = {ma::gridEvery,     ma::everyUnit,   ma::gridEveryText,
                                       ma::extensionUnit, ma::extension,   ma::extensionText,
                                       ma::gridText,      ma::gridOption1, ma::gridOption2};
// The last six of the list above. The first three, which give how often a grid line is drawn, are
// left out, so they keep following the grid switch on an angle axis.
constexpr int16_t kMajorAngleGridItems[] = {ma::extensionUnit, ma::extension,   ma::extensionText,
                                            ma::gridText,      ma::gridOption1, ma::gridOption2};
constexpr int16_t kMinorGridItems[] = {mi::gridEvery,     mi::everyUnit,   mi::gridEveryText,
                                       mi::extensionUnit, mi::extension,   mi::extensionText,
                                       mi::gridText,      mi::gridOption1, mi::gridOption2};
constexpr int16_t kMinorAngleGridItems[] = {mi::extensionUnit, mi::extension,   mi::extensionText,
                                            mi::gridText,      mi::gridOption1, mi::gridOption2};

// The two option bits are stored inverted: a checked box clears its bit and an unchecked box sets
// it. With flags 0x7 and bit 0x2, checking gives 0x5 and unchecking gives 0x7 again.
// setUpSharedTickItems reads the bits the same way round, so both places have to change together.
void setGridOption(QplForm* form, int16_t item, AxisTickSet* grid, uint16_t bit) {
    grid->flags =
        isChecked(form, item) ? static_cast<uint16_t>(grid->flags & ~bit) : static_cast<uint16_t>(grid->flags | bit);
}

// The grid items follow the grid switch; an angle axis offers no extension
// or options.
void enableGridItems(QplForm* form, const TickPageItems& items, bool on, bool angle) {
    // The whole list is switched first and the angle items are disabled afterwards. In the reverse
    // order a grid that is on would enable them again.
    for (size_t i = 0; i < items.gridCount; ++i) enableItem(form, items.gridItems[i], on);
    if (angle)
        for (size_t i = 0; i < items.angleCount; ++i) enableItem(form, items.angleGridItems[i], false);
}

// The mirrored ticks are offered while the axis is mirrored (its range
// page's switch); otherwise the chart draws none, whatever the page's bit.
void enableMirroredTicks(AxisNotebook* n, QplForm* form, const TickPageItems& items) {
    // The range page's box itself is read, not the working axis, so a change made there counts
    // before it is written back. Only the item's availability changes; its check mark stays.
    enableItem(form, items.mirrored,
               n->mirrorAllowed && isChecked(pageOf(n, axispage::range), axisrangeitem::mirrored));
}

} // namespace

// The shared functions below take all that differs between the pages from this record, including
// the index into tickSets. Designated initializers have to follow the order in which the members
// are declared.
constexpr TickPageItems kMajorTickItems{.page = axispage::majorTicks,
                                        .tickSet = 0,
                                        .mirroredBit = axisopt::majorMirrored,
                                        .drawn = ma::drawn,
                                        .nearSide = ma::nearSide,
                                        .farSide = ma::farSide,
                                        .mirrored = ma::mirrored,
                                        .unit = ma::unit,
                                        .extensionUnit = ma::extensionUnit,
                                        .grid = ma::grid,
                                        .gridLine = ma::gridLine,
                                        .gridEvery = ma::gridEvery,
                                        .extension = ma::extension,
                                        .gridOption1 = ma::gridOption1,
                                        .gridOption2 = ma::gridOption2,
                                        .gridItems = kMajorGridItems,
                                        .gridCount = std::size(kMajorGridItems),
                                        .angleGridItems = kMajorAngleGridItems,
                                        .angleCount = std::size(kMajorAngleGridItems)};
// The minor page has its own tick set and its own mirrored bit, so its grid and mirrored switch
// are independent of the major page's. The drawn, nearSide and farSide items of both records show
// the same axis flags.
constexpr TickPageItems kMinorTickItems{.page = axispage::minorTicks,
                                        .tickSet = 1,
                                        .mirroredBit = axisopt::minorMirrored,
                                        .drawn = mi::drawn,
                                        .nearSide = mi::nearSide,
                                        .farSide = mi::farSide,
                                        .mirrored = mi::mirrored,
                                        .unit = mi::unit,
                                        .extensionUnit = mi::extensionUnit,
                                        .grid = mi::grid,
                                        .gridLine = mi::gridLine,
                                        .gridEvery = mi::gridEvery,
                                        .extension = mi::extension,
                                        .gridOption1 = mi::gridOption1,
                                        .gridOption2 = mi::gridOption2,
                                        .gridItems = kMinorGridItems,
                                        .gridCount = std::size(kMinorGridItems),
                                        .angleGridItems = kMinorAngleGridItems,
                                        .angleCount = std::size(kMinorAngleGridItems)};

// Turns the shown count back into the stored length, which is one less: 5 gives 4 and 1 gives 0.
// The absolute value keeps odd input from going negative: 0 gives 1 and -3 gives 4.
int16_t gridEveryOf(QplForm* form, int16_t item) {
    const int32_t shown = getFormItemInt(form, item);
    // Widened to 64 bits before the subtraction, because the lowest 32-bit number minus one would
    // overflow.
    const int64_t every = std::llabs(static_cast<int64_t>(shown) - 1);
    // The cap keeps the result within int16_t: 40000 typed gives 39999 and is stored as 32000.
    return static_cast<int16_t>(std::min<int64_t>(every, 32000));
}

// Fills the shared items of one page from the working axis and changes nothing in it. It is called
// with each page's own record, and the twin switches agree because both calls read the same flags.
void setUpSharedTickItems(AxisNotebook* n, const TickPageItems& items) {
    QplForm* form = pageOf(n, items.page);
    const ChartAxis* w = &n->working;
    const AxisTickSet& grid = w->tickSets[items.tickSet];
    showUnitName(n, form, items.unit);
    showUnitName(n, form, items.extensionUnit);
    setChecked(form, items.drawn, (w->flags & axisopt::ticksInside) != 0);
    // The switch is locked only when the notebook has depth and the axis also has its wall flag;
    // either one alone leaves it available.
    enableItem(form, items.drawn, !(n->depth && (w->flags & axisopt::wall)));
    // Both side flags mean "off", so a clear bit shows as a checked box.
    setChecked(form, items.nearSide, !(w->flags & axisopt::nearSideOff));
    setChecked(form, items.farSide, !(w->flags & axisopt::farSideOff));
    setChecked(form, items.mirrored, (w->flags & items.mirroredBit) != 0);
    // This looks at the range page's mirrored box, so that box must already show its state.
    enableMirroredTicks(n, form, items);
    const bool gridOn = (grid.flags & 0x1) != 0;
    setChecked(form, items.grid, gridOn);
    // The stored length is one less than the number shown, so 0 appears as 1. gridEveryOf undoes
    // this.
    setFormItemInt(form, items.gridEvery, grid.length + 1);
    showMicrometres(n, form, items.extension, "%-.4g", grid.value);
    setChecked(form, items.gridOption1, !(grid.flags & 0x2));
    setChecked(form, items.gridOption2, !(grid.flags & 0x4));
    enableGridItems(form, items, gridOn, false);
}

// Responds to an item of one page, with "other" naming the twin page's items. It returns -1 once
// the grid line's editor has run and otherwise hands the item back, including items it does not
// know.
int16_t handleSharedTickItem(AxisNotebook* n, const TickPageItems& items, const TickPageItems& other, int16_t item) {
    QplForm* form = pageOf(n, items.page);
    QplForm* twin = pageOf(n, other.page);
    ChartAxis* w = &n->working;
    AxisTickSet& grid = w->tickSets[items.tickSet];
    if (item == items.gridLine) {
        // The editor works directly on the working grid line. When it reports a change, the line
        // mode bits are cleared and bit 11 is set in their place; the remaining bits of the packed
        // style stay.
        if (editAxisLineStyle(n->window, &grid.line))
            grid.line.packed = static_cast<uint16_t>((grid.line.packed & ~linebits::lineModeMask) | (1u << 11));
        return -1;
    }
    if (item == items.drawn) {
        // This switch and the two side switches are only copied to the twin page, so both pages
        // show one state. No axis flag changes here, and writeTickGrid does not store them either.
        setChecked(twin, other.drawn, isChecked(form, item));
    } else if (item == items.nearSide) {
        setChecked(twin, other.nearSide, isChecked(form, item));
    } else if (item == items.farSide) {
        setChecked(twin, other.farSide, isChecked(form, item));
    } else if (item == items.mirrored) {
        enableMirroredTicks(n, form, items);
    } else if (item == items.grid) {
        const bool on = isChecked(form, item);
        // The grid bit goes into the working tick set at once, as the two options do, because
        // writeTickGrid later copies the flags from there and not from the boxes.
        grid.flags = on ? static_cast<uint16_t>(grid.flags | 0x1) : static_cast<uint16_t>(grid.flags & ~0x1);
        enableGridItems(form, items, on, isAngleAxis(w));
    } else if (item == items.gridOption1) {
        setGridOption(form, item, &grid, 0x2);
    } else if (item == items.gridOption2) {
        setGridOption(form, item, &grid, 0x4);
    }
    return item;
}

// Brings together two sources: the mirrored switch, the count and the extension are read from the
// form, while the line and the flags come from the working axis, where handleSharedTickItem has
// kept them current.
void writeTickGrid(AxisNotebook* n, const TickPageItems& items, ChartAxis* target) {
    QplForm* form = pageOf(n, items.page);
    target->flags =
        isChecked(form, items.mirrored) ? (target->flags | items.mirroredBit) : (target->flags & ~items.mirroredBit);
    AxisTickSet& grid = target->tickSets[items.tickSet];
    const AxisTickSet& shown = n->working.tickSets[items.tickSet];
    grid.length = gridEveryOf(form, items.gridEvery);
    grid.line = shown.line;
    grid.flags = shown.flags;
    // An angle axis has no extension, so 0 is stored whatever the field shows. The type of the
    // target decides this, not that of the working axis.
    grid.value = isAngleAxis(target) ? 0 : readMicrometres(n, form, items.extension);
}
