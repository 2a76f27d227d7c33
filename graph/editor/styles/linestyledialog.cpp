// The line style dialog ("RSCLSTYL" template 0).
#include "graph/editor/styles/linestyledialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/base/alert.h"
#include "framework/base/numbers.h"
#include "framework/base/national.h"
#include "views/colourdialog.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "graph/editor/styles/colourgrid.h"
#include "graph/editor/styles/stylepaint.h"
#include "graph/editor/units.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

namespace lineitem {
// These are item numbers of the dialog template and also index form.items, so they must agree with
// the resource.
constexpr int16_t preview = 3, width = 21, unitName = 22, presets = 23, visible = 24, ok = 25, second = 27, colour = 29,
                  grid = 31;
} // namespace lineitem

// Index i holds the radio of style i + 1, and the items are not in style order: style 2 is item 9,
// style 3 is item 7.
constexpr int16_t kStyleItems[6] = {6, 9, 7, 10, 8, 11}; // styles 1 to 6
// Here the index is the end value itself: start end 0 is item 15, and in the next table finish end
// 2 is item 18.
constexpr int16_t kStartItems[3] = {15, 14, 13};         // ends 0, 1, 2
constexpr int16_t kFinishItems[3] = {17, 19, 18};
constexpr int16_t kLineStyleHelp = 21502;
constexpr int16_t kLineStyleDialogFormFlags = 5; // titled, centred

// The working copy of one dialog run. The callbacks reach it through userData, and editLineStyle
// copies it out only after a confirming button.
struct LineStyleEdit {
    QplForm form{};
    ListBoxBlock presets{};
    LineStyleRecord line{};
    int16_t colourAllowed = 0;
    int16_t lineVisibleAllowed = 0;
    int16_t unit = 0;
    ColourModelPair model{};
    ColourGrid grid{};
    // True while showWidth writes the field, so that lineStyleCallback does not take the program's
    // own text for typed input.
    bool settingWidth = false;
};

int paintPreview(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    auto* e = static_cast<LineStyleEdit*>(userData);
    paintDialogBackground(vgc, x, y, x + item->w - 1, y + item->h - 1);
    // With no line the preview shows just the background painted above.
    if (e->line.noLine) return 1;
    LineAttr line = kDefaultLineAttr;
    line.colour = e->line.colour;
    line.style = e->line.style;
    line.lineEnd = e->line.startEnd < 0 ? 0 : e->line.startEnd;
    line.lineJoin = e->line.finishEnd < 0 ? 0 : e->line.finishEnd;
    // The record holds the width in document units, while the preview draws in screen pixels.
    line.width = static_cast<int16_t>(screenPixelsOf(e->line.width));
    line.dashMask = getDashMask(line.style, 0xFFFF);
    setLineAttr(vgc, line);
    const int32_t middle = y + item->h / 2;
    // The margins are uneven: in an item 100 wide the line runs from x + 10 to x + 85.
    const Point points[2] = {{x + 10, middle}, {x + item->w - 15, middle}};
    drawPolyline(vgc, 2, points);
    return 1;
}

int paintLineStyleDialogGrid(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    paintColourGrid(static_cast<LineStyleEdit*>(userData)->grid, vgc, *item, x, y);
    return 1;
}

// Takes a colour only when both `down` and `buttonEvent` are set; other mouse events are
// swallowed.
int gridMouse(QplFormItem*, int16_t down, int16_t buttonEvent, int16_t x, int16_t y, void* userData) {
    auto* e = static_cast<LineStyleEdit*>(userData);
    if (!down || !buttonEvent) return 1;
    const int16_t k = colourIndexAt(e->grid, x, y);
    // A negative index means that no colour lies at this point, so the present one stays.
    if (k < 0) return 1;
    e->line.colour = e->grid.colours[k];
    redrawFormItem(&e->form, lineitem::preview);
    return 1;
}

// An end of -1 matches no radio, so nothing is checked for it.
void showEnds(LineStyleEdit* e) {
    for (int16_t end = 0; end < 3; ++end) {
        if (e->line.startEnd == end) setFormItemChecked(&e->form, kStartItems[end], 1);
        if (e->line.finishEnd == end) setFormItemChecked(&e->form, kFinishItems[end], 1);
    }
}

// Must run after each change of noLine. Ends of -1 stay disabled even when the line is visible,
// and colours need both colourAllowed and a visible line.
void updateEnabling(LineStyleEdit* e) {
    const int16_t visible = e->line.noLine ? 0 : 1;
    for (int16_t item : kStyleItems) enableFormItem(&e->form, item, visible);
    enableFormItem(&e->form, lineitem::width, visible);
    const int16_t colours = e->colourAllowed && visible ? 1 : 0;
    enableFormItem(&e->form, lineitem::colour, colours);
    enableFormItem(&e->form, lineitem::grid, colours);
    for (int16_t item : kStartItems) enableFormItem(&e->form, item, e->line.startEnd != -1 && visible ? 1 : 0);
    for (int16_t item : kFinishItems) enableFormItem(&e->form, item, e->line.finishEnd != -1 && visible ? 1 : 0);
    redrawFormItem(&e->form, lineitem::grid);
}

void showWidth(LineStyleEdit* e, double cm) {
    char text[64];
    // Four significant digits: 0.123456 is shown as 0.1235. The text can thus be less exact than
    // the stored width, and reading it back would change that width.
    std::snprintf(text, sizeof text, "%-.4g", cmToUnit(e->unit, cm));
    char separator[2] = ".";
    queryNationalSeparator(national::decimalSeparator, separator);
    formatNumberText(text, 3, 1, 0, separator[0] == ',' ? 1 : 0, 1);
    e->settingWidth = true;
    setFormItemText(&e->form, lineitem::width, text);
    e->settingWidth = false;
}

// An end radio: ends 1 are set alone; 0 and 2 pull the other end along
// unless that one is 1.
void chooseEnd(LineStyleEdit* e, bool start, int16_t end) {
    int16_t& mine = start ? e->line.startEnd : e->line.finishEnd;
    int16_t& other = start ? e->line.finishEnd : e->line.startEnd;
    // An end of -1 cannot be chosen and stays as it is.
    if (mine == -1) return;
    mine = end;
    // From ends 0/0, choosing start 2 gives 2/2; then start 1 gives 1/2; then finish 0 gives 1/0,
    // as the start is now 1.
    if (end != 1 && other != 1 && other != -1) other = end;
    showEnds(e);
}

// Handled items return -1; others, such as the OK button, are passed back as they are, which is
// how editLineStyle can tell the closing button.
int16_t lineStyleCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<LineStyleEdit*>(form->userData);
    for (int16_t i = 0; i < 6; ++i)
        if (item == kStyleItems[i]) {
            e->line.style = static_cast<int16_t>(i + 1);
            redrawFormItem(form, lineitem::preview);
            return -1;
        }
    for (int16_t end = 0; end < 3; ++end)
        if (item == kStartItems[end] || item == kFinishItems[end]) {
            chooseEnd(e, item == kStartItems[end], end);
            redrawFormItem(form, lineitem::preview);
            return -1;
        }
    switch (item) {
        case lineitem::width:
            // Changes made by showWidth or before the form is visible are not user input.
            if (e->settingWidth || !form->visible) return -1;
            // Clamped before the cast so that the value fits int16_t: 40000 units become 32767,
            // negative ones 0.
            e->line.width = static_cast<int16_t>(
                std::clamp<long>(cmToUnits(unitToCm(e->unit, getFormItemNumber(form, lineitem::width))), 0, 32767));
            break;
        case lineitem::presets: {
            const int32_t chosen = getListBoxSelection(&e->presets);
            if (chosen < 0 || chosen >= 13) return -1;
            showWidth(e, kPresetLineWidths[chosen]);
            // Taken from the table, not from the rounded text that showWidth has just set.
            e->line.width = static_cast<int16_t>(cmToUnits(kPresetLineWidths[chosen]));
            break;
        }
        case lineitem::visible:
            // Only the flag changes; style, ends and colour stay in the record and return when the
            // box is checked again.
            e->line.noLine = isFormItemChecked(form, lineitem::visible) ? 0 : 1;
            updateEnabling(e);
            break;
        case lineitem::colour:
            if (!editColour(e->model, &e->line.colour)) return -1;
            // Goes back to the caller, where it lets giveLine apply the colour.
            e->colourAllowed = 1;
            break;
        default: return item;
    }
    // Reached by the cases that changed the line; those that changed nothing have returned
    // already.
    redrawFormItem(form, lineitem::preview);
    return -1;
}

void fillPresets(LineStyleEdit* e) {
    char text[32];
    for (int16_t i = 0; i < 13; ++i) {
        // The table is in centimetres: 0.05 appears as 0.50 mm. List positions equal table
        // positions, which the presets case relies on.
        std::snprintf(text, sizeof text, " %-4.2f mm ", kPresetLineWidths[i] * 10.0);
        if (!insertListBoxItem(&e->presets, i, text)) {
            showMessage(ids::graph::outOfMemory, 1);
            return;
        }
    }
    const int16_t preset = findPresetLineWidth(e->line.width);
    if (preset >= 0) selectListBoxItem(&e->presets, preset, 1);
}

} // namespace

// The match is exact, so a width between two presets gives -1 and leaves the list without a
// selection.
int16_t findPresetLineWidth(int16_t width) {
    const double cm = unitsToCm(width);
    for (int16_t i = 0; i < 13; ++i)
        if (kPresetLineWidths[i] == cm) return i;
    return -1;
}

int16_t editLineStyle(int16_t* colourModel, int16_t unit, LineStyleRecord* line, int16_t* colourAllowed,
                      int16_t lineVisibleAllowed) {
    LineStyleEdit e;
    e.line = *line;
    e.colourAllowed = *colourAllowed;
    e.lineVisibleAllowed = lineVisibleAllowed;
    e.unit = unit;
    e.model = {*colourModel, static_cast<int16_t>(*colourModel == colourmodel::cmyk ? 1 : 0)};
    e.form.userData = &e;
    // A form that does not open counts as a cancel: the caller's values are untouched.
    if (!openForm(&e.form, "RSCLSTYL", 0, lineStyleCallback, kLineStyleDialogFormFlags)) return 0;
    e.form.helpId = kLineStyleHelp;
    const QplFormItem& grid = e.form.items[lineitem::grid];
    // The grid is laid out from the item's size, which is known only once the form is open.
    initColourGrid(&e.grid, grid.w, grid.h);
    setFormItemCallbacks(&e.form, lineitem::preview, paintPreview, nullptr, &e);
    setFormItemCallbacks(&e.form, lineitem::grid, paintLineStyleDialogGrid, gridMouse, &e);
    if (e.line.style >= 1 && e.line.style <= 6) setFormItemChecked(&e.form, kStyleItems[e.line.style - 1], 1);
    showEnds(&e);
    attachListBox(&e.presets, &e.form, lineitem::presets);
    fillPresets(&e);
    setFormItemLimit(&e.form, lineitem::width, 20);
    showWidth(&e, unitsToCm(e.line.width));
    char name[16] = "";
    getUnitName(unit, name);
    setFormItemText(&e.form, lineitem::unitName, name);
    enableFormItem(&e.form, lineitem::visible, lineVisibleAllowed ? 1 : 0);
    // When visibility may not be edited, the box stands checked and disabled, whatever noLine
    // says.
    setFormItemChecked(&e.form, lineitem::visible, !lineVisibleAllowed || !e.line.noLine ? 1 : 0);
    // Read from the caller's record as a request; the same field is overwritten with the answer
    // below.
    enableFormItem(&e.form, lineitem::second, line->secondButton == 1 ? 1 : 0);
    updateEnabling(&e);
    const int16_t result = runForm(&e.form, lineitem::width);
    // `e` lives on the stack and the form points to it, so list and form are closed before any
    // return from here on.
    clearListBox(&e.presets);
    closeForm(&e.form);
    if (result != lineitem::ok && result != lineitem::second) return 0;
    e.line.secondButton = result == lineitem::second ? 1 : 0;
    *line = e.line;
    *colourAllowed = e.colourAllowed;
    *colourModel = e.model.model;
    return 1;
}
