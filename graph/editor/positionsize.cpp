// The position and size dialog.
#include "graph/editor/positionsize.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/arrange.h"
#include "graph/editor/selection.h"
#include "graph/editor/units.h"
#include "graph/model/elementlist.h"
#include "graph/model/elementtransform.h"
#include "graph/model/graphdocument.h"
#include "graphics/vgc.h"

namespace {

namespace item {
// The ids don't follow one pattern: for x, y and width the value comes before its unit, but
// heightUnit (14) comes before height (15).
constexpr int16_t x = 4;
constexpr int16_t xUnit = 5;
constexpr int16_t y = 7;
constexpr int16_t yUnit = 8;
constexpr int16_t width = 12;
constexpr int16_t widthUnit = 13;
constexpr int16_t heightUnit = 14;
constexpr int16_t height = 15;
constexpr int16_t ok = 16;
constexpr int16_t wholePage = 19;
} // namespace item

constexpr int kPositionSizeTemplate = 3;
constexpr int16_t kPositionSizeHelp = 21408;
constexpr int16_t kPositionSizeFormFlags = 5; // titled, centred
// Five significant digits, so 12.34567 appears as 12.346. Reading that back would change the
// value, which is why unchanged items are not read.
constexpr const char* kPositionNumberFormat = "%-.5g";

// State of one run of the dialog. The form's userData points back to this object, which is how the
// callback reaches it.
struct PositionSizeEdit {
    QplForm form{};
    GraphDocument* document;
    int16_t allowSize;
    int32_t x, y, w, h; // the edited rectangle
    // What the items showed of it: an item left as shown keeps its value
    // exactly, beyond the digits shown.
    std::string shown[4];
};

// The order fixes the indices 0 to 3 used by shown and isAsShown: x, y, width, height.
constexpr int16_t kValueItems[4] = {item::x, item::y, item::width, item::height};

std::string itemText(QplForm* form, int16_t id) {
    char text[64] = "";
    getFormItemText(form, id, text, sizeof text);
    return text;
}

// Compares texts, not numbers: retyping the same digits counts as unchanged, while 2.50 in place
// of 2.5 counts as an edit.
bool isAsShown(PositionSizeEdit* e, int index) { return itemText(&e->form, kValueItems[index]) == e->shown[index]; }

bool isWholePage(const GraphDocument* d, int32_t x, int32_t y, int32_t w, int32_t h) {
    return x == d->pageX && y == d->pageY && w == d->pageWidth && h == d->pageHeight;
}

// Fills the items from the given rectangle without touching the edited one in e, so the page can
// be displayed while the user's own values are kept.
void showRect(PositionSizeEdit* e, int32_t x, int32_t y, int32_t w, int32_t h) {
    GraphDocument* d = e->document;
    double xCm = 0, yCm = 0;
    docPointToPageCm(d, x, y, &xCm, &yCm);
    setFormItemNumber(&e->form, item::x, kPositionNumberFormat, cmToCurrentUnit(d, xCm));
    setFormItemNumber(&e->form, item::y, kPositionNumberFormat, cmToCurrentUnit(d, yCm));
    // Sizes count both border units, so the length shown is one less: a width of 1001 units is
    // shown as the length of 1000. readRect adds the 1 again.
    setFormItemNumber(&e->form, item::width, kPositionNumberFormat, cmToCurrentUnit(d, unitsToCm(w - 1)));
    setFormItemNumber(&e->form, item::height, kPositionNumberFormat, cmToCurrentUnit(d, unitsToCm(h - 1)));
    // Taken back from the items rather than formatted separately, so the later comparison is with
    // the text the form really returns.
    for (int i = 0; i < 4; ++i) e->shown[i] = itemText(&e->form, kValueItems[i]);
}

// The corner is editable unless the whole page is checked; the size also needs allowSize. Each id
// list ends with -1.
void enablePositionItems(PositionSizeEdit* e) {
    const int16_t page = isFormItemChecked(&e->form, item::wholePage);
    static constexpr int16_t kCorner[] = {item::x, item::y, item::xUnit, item::yUnit, -1};
    static constexpr int16_t kSize[] = {item::width, item::height, item::widthUnit, item::heightUnit, -1};
    enableFormItems(&e->form, kCorner, page ? 0 : 1);
    enableFormItems(&e->form, kSize, e->allowSize && !page ? 1 : 0);
}

// Reads the items back into the edited rectangle; a size below 1 becomes 1.
void readRect(PositionSizeEdit* e) {
    GraphDocument* d = e->document;
    const double xCm = currentUnitToCm(d, getFormItemNumber(&e->form, item::x));
    const double yCm = currentUnitToCm(d, getFormItemNumber(&e->form, item::y));
    int32_t x = 0, y = 0;
    // The corner is converted as a pair, but each coordinate is taken over separately below.
    // Editing x alone therefore leaves y at its exact value.
    pageCmToDocPoint(d, xCm, yCm, &x, &y);
    if (!isAsShown(e, 0)) e->x = x;
    if (!isAsShown(e, 1)) e->y = y;
    if (!e->allowSize) return;
    // The + 1 undoes the - 1 of showRect. A typed 0 gives a size of 1, and a negative length is
    // raised to 1 as well.
    if (!isAsShown(e, 2))
        e->w = std::max(1, cmToUnits(currentUnitToCm(d, getFormItemNumber(&e->form, item::width))) + 1);
    if (!isAsShown(e, 3))
        e->h = std::max(1, cmToUnits(currentUnitToCm(d, getFormItemNumber(&e->form, item::height))) + 1);
}

// The whole-page box is handled here and answered with -1. Other ids are handed back, and
// editPositionSize compares the result of runForm with ok.
int16_t positionSizeCallback(QplForm* form, int16_t id) {
    auto* e = static_cast<PositionSizeEdit*>(form->userData);
    if (id == item::wholePage) {
        GraphDocument* d = e->document;
        if (isFormItemChecked(form, item::wholePage)) {
            readRect(e); // the edits so far come back when the page is left
            // Must follow readRect, because it replaces the item texts and the shown texts that
            // readRect compares.
            showRect(e, d->pageX, d->pageY, d->pageWidth, d->pageHeight);
        } else
            showRect(e, e->x, e->y, e->w, e->h);
        enablePositionItems(e);
        return -1;
    }
    // With the page checked the items hold the page's numbers, so they must not be read into the
    // edited rectangle.
    if (id == item::ok && !isFormItemChecked(form, item::wholePage)) readRect(e);
    return id;
}

} // namespace

// Works on a copy of the rectangle; the caller's values are written only after OK.
int16_t editPositionSize(GraphDocument* d, int16_t allowSize, int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
    if (!d || !x || !y || !w || !h) return 0;
    auto e = std::make_unique<PositionSizeEdit>();
    e->form.userData = e.get();
    e->document = d;
    e->allowSize = allowSize;
    e->x = *x;
    e->y = *y;
    e->w = *w;
    e->h = *h;
    // userData and the rectangle are set before this call, since the form receives a callback that
    // depends on them.
    if (!openForm(&e->form, "RSCPANEL", kPositionSizeTemplate, positionSizeCallback, kPositionSizeFormFlags)) return 0;
    e->form.helpId = kPositionSizeHelp;
    char unit[16] = "";
    getCurrentUnitName(d, unit);
    for (int16_t id : {item::xUnit, item::yUnit, item::widthUnit, item::heightUnit})
        setFormItemText(&e->form, id, unit);
    // The box starts checked only if all four values equal the page's exactly and the size may be
    // edited.
    const bool page = allowSize && isWholePage(d, *x, *y, *w, *h);
    setFormItemChecked(&e->form, item::wholePage, page ? 1 : 0);
    enableFormItem(&e->form, item::wholePage, allowSize);
    showRect(e.get(), *x, *y, *w, *h);
    enablePositionItems(e.get());
    const int16_t result = runForm(&e->form, item::x);
    // Read while the form is still open, as the item belongs to it.
    const bool wholePage = isFormItemChecked(&e->form, item::wholePage) != 0;
    closeForm(&e->form);
    if (result != item::ok) return 0;
    // The page's values come straight from the document, not from the rounded texts.
    if (wholePage) {
        *x = d->pageX;
        *y = d->pageY;
        *w = d->pageWidth;
        *h = d->pageHeight;
        return 1;
    }
    *x = e->x;
    *y = e->y;
    *w = e->w;
    *h = e->h;
    return 1;
}

void positionSizeCommand(GraphDocument* d) {
    Rect from{};
    if (!d || unionSelectedBounds(d->elements, &from, 0) == 0) return;
    Rect to = from;
    if (!editPositionSize(d, 1, &to.x, &to.y, &to.w, &to.h)) return;
    // The marks are erased at the old place before anything moves.
    drawSelectionMarks(d, 0);
    ElementTransform t{};
    makeRectTransform(&t, from, &to, 0);
    // Scaling is tested first because a resize can move the corner too, and resizeSelection gets
    // both rectangles. A pure shift needs just the offsets. With neither flag nothing changes, so
    // the last branch draws the erased marks again.
    if (t.flags & transformflag::scale)
        resizeSelection(d, from, to, 0);
    else if (t.flags & transformflag::shift)
        moveSelectionBy(d, t.dx, t.dy);
    else
        drawSelectionMarks(d, 0);
}
