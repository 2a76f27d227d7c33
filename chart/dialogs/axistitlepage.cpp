// The title page of the axis notebook: the title's rich text, the fill,
// frame and size of its box, where the title stands and its distance from
// the axis.
#include <cstring>

#include "chart/dialogs/axisnotebook.h"
#include "chart/dialogs/axisnotebookstate.h"
#include "chart/layout/markupbuild.h"
#include "framework/base/memory.h"
#include "framework/windows/formitems.h"
#include "text/textformat.h"

namespace {

// The position items and the title position each stands for.
struct PositionItem {
    int16_t item;
    // Stored unchanged in the axis's titleOption.
    int16_t code;
};
// setUpTitlePage looks up the item for a stored code and writeTitlePage the code for a checked
// item, so a new position needs only a row here.
constexpr PositionItem kPositions[] = {{axistitleitem::atStart, 1},
                                       {axistitleitem::centred, 0},
                                       {axistitleitem::atEnd, 2},
                                       {axistitleitem::beyondOutside, 10},
                                       {axistitleitem::beyondOnLine, 11}};
// Bits of the title style's flags: its own font and its own size apply.
constexpr int16_t kOwnFont = 0x20;
constexpr int16_t kOwnSize = 0x40;

QplForm* titlePage(AxisNotebook* n) { return pageOf(n, axispage::title); }

} // namespace

// Shows the working axis's title. The character style is converted to a text format first, since
// the text control takes its base font from it; a null title appears as empty text.
void setUpTitlePage(AxisNotebook* n) {
    QplForm* form = titlePage(n);
    const ChartAxis* w = &n->working;
    TextFormat format{};
    charStyleToFormat(&format, &w->titleStyle.charStyle);
    setControlText(form, axistitleitem::text, w->titleText ? w->titleText : "", &format);
    // A stored position without a row in the table leaves all the position items as they are.
    for (const PositionItem& p : kPositions)
        if (p.code == w->titleOption) setChecked(form, p.item, true);
    setChecked(form, axistitleitem::kept, !(w->flags & axisopt::titleFromColumns));
    showMicrometres(n, form, axistitleitem::distance, "%-.5g", w->extraValue);
    showUnitName(n, form, axistitleitem::unit);
}

int16_t handleTitlePage(QplForm* form, int16_t item) {
    AxisNotebook* n = notebookOf(form);
    // Items reported while the notebook is still being filled are passed through, so setting up
    // cannot open one of the editors below.
    if (!n || n->settingUp) return item;
    ChartTextStyle& box = n->working.titleStyle;
    switch (item) {
        // The three editors change the working title style directly; writeTitlePage carries the
        // result to the target.
        case axistitleitem::fill: editBoxFill(n, &box.background); return -1;
        case axistitleitem::frame: editAxisLineStyle(n->window, &box.frame); return -1;
        case axistitleitem::size: {
            int16_t noSwitch = -1;
            editTextBoxSize(n, &box, &noSwitch);
            return -1;
        }
        default: return item;
    }
}

int16_t writeTitlePage(AxisNotebook* n, ChartAxis* target, int32_t* bytes) {
    QplForm* form = titlePage(n);
    const ChartAxis* w = &n->working;
    TextFormat format{};
    charStyleToFormat(&format, &w->titleStyle.charStyle);
    char* text = nullptr;
    // Fetched before anything in the target is touched, so a failure returns 0 with the target's
    // old title intact.
    if (!getControlTextAlloc(form, axistitleitem::text, &text, reinterpret_cast<intptr_t>(&format))) return 0;
    // The target owns its title: the old text is released and the new allocation takes its place.
    // The byte count grows by the length plus the terminator, so "abc" adds 4.
    freeMem(target->titleText);
    target->titleText = text;
    *bytes += static_cast<int32_t>(std::strlen(text) + 1);
    ChartTextStyle& t = target->titleStyle;
    formatToCharStyle(&t.charStyle, &format);
    // Set after the conversion, which writes into the same character style, so the working axis's
    // spacing is the one that stays.
    t.charStyle.lineSpacing = w->titleStyle.charStyle.lineSpacing;
    t.frame = w->titleStyle.frame;
    t.background = w->titleStyle.background;
    t.margin = w->titleStyle.margin;
    t.storedValue = w->titleStyle.storedValue;
    // The text's own font and size tags win over the block's.
    if (countFontTags(text) > 0) t.flags = static_cast<int16_t>(t.flags & ~kOwnFont);
    // The bits are only cleared here, never set. Flags of 0x60 and a text with size tags but no
    // font tags leave 0x20.
    if (countSizeTags(text) > 0) t.flags = static_cast<int16_t>(t.flags & ~kOwnSize);
    // The first checked item decides; with none checked the target keeps its position.
    for (const PositionItem& p : kPositions) {
        if (!isChecked(form, p.item)) continue;
        target->titleOption = p.code;
        break;
    }
    if (isChecked(form, axistitleitem::kept))
        target->flags &= ~axisopt::titleFromColumns;
    else
        target->flags |= axisopt::titleFromColumns;
    target->extraValue = readMicrometres(n, form, axistitleitem::distance);
    return 1;
}
