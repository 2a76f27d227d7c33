// The fill pattern dialog and its two hatch dialogs ("RSCPATT" 0 to 2).
#include "graph/editor/styles/fillpatterndialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "views/colourdialog.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/styles/colourgrid.h"
#include "graph/editor/styles/linestyledialog.h"
#include "graph/editor/styles/stylepaint.h"
#include "graph/editor/units.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/vgc.h"

namespace {

namespace pattitem {
// Runs the dialog that chooses an element's fill, and the two that edit the details of a hatch.
// Each dialog works on a copy of the caller's fill and colour model inside an edit struct, which
// callbacks and paint functions reach through a user data pointer; the copy goes back to the
// caller only when the form ends with its OK item. Callbacks change the copy and then redraw the
// preview, which paints straight from it. The main dialog opens the hatch dialogs from
// editDetails, so their accepted result becomes part of its own copy, still subject to its own OK.
constexpr int16_t none = 3, solid = 4, hatch = 5, pattern = 6, colours = 8, patterns = 10, edit = 11, ok = 13,
                  preview = 16, softwareHatch = 17, gradient = 19;
} // namespace pattitem
namespace hatchitem {
constexpr int16_t preview = 2, form2 = 5, form1 = 6, form4 = 7, ok = 8, noBackground = 12, firstLine = 13,
                  secondLine = 14, angle = 15, spacing = 18, spacingUnit = 19, foreground = 22, background = 25;
} // namespace hatchitem
namespace softitem {
constexpr int16_t noBackground = 3, foreground = 5, preview = 7, ok = 9, angle45 = 13, width = 16, widthUnit = 17,
                  spacing = 18, spacingUnit = 19, background = 21;
} // namespace softitem

constexpr int16_t kFormFlags = 5; // titled, centred
constexpr int16_t kFillHelp = 21504, kHatchHelp = 21507, kSoftwareHatchHelp = 21509;
// Both are parts of the fill's style byte: the low three bits choose the form of the hatch, and
// the next one leaves its background out.
constexpr uint8_t kFormBits = 0x07, kNoBackgroundBit = 0x08;
// Hatch widths and spacings are stored in 1/1524 inch, which makes exactly 600 to the centimetre.
constexpr double kSpacingPerCm = 1524.0 / 2.54;

// The two structs are converted by copying their bytes, so their fields must also agree in order,
// which this size check does not cover. patternsMouse depends on it: it clears the software hatch
// bit in attr.flags, and the rest of the code reads that bit in style.
static_assert(sizeof(FillAttr) == sizeof(ElementFillAttr));
FillAttr fillAttrOf(const ElementFillAttr& fill) {
    FillAttr attr{};
    std::memcpy(&attr, &fill, sizeof attr);
    return attr;
}

ColourModelPair modelPair(int16_t model) { return {model, static_cast<int16_t>(model == colourmodel::cmyk ? 1 : 0)}; }

// A box painted in the dialog background, then with the fill (no outline).
void paintFill(Vgc* vgc, const ElementFillAttr& fill, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The ground is painted even for kFillNone, which wipes the previous preview and lets the
    // dialog show through a hatch without background.
    paintDialogBackground(vgc, x0, y0, x1, y1);
    if (fill.kind == kFillNone) return;
    setFillAttr(vgc, fillAttrOf(fill));
    LineAttr none = kDefaultLineAttr;
    none.style = 0;
    none.dashMask = 0;
    none.width = 0;
    setLineAttr(vgc, none);
    drawBox(vgc, CornerBox{x0, y0, x1, y1});
}

// The hatch preview of both detail dialogs.
int paintHatchPreview(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    // Works on a copy, so that forcing the hatch kind for the preview does not alter the fill
    // being edited.
    ElementFillAttr fill = *static_cast<const ElementFillAttr*>(userData);
    fill.kind = kFillHatch;
    paintFill(vgc, fill, x - 10, y - 10, x + item->w + 20, y + item->h + 20);
    return 1;
}

int paintSwatch(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, const ColourRecord& colour) {
    ElementFillAttr fill{};
    fill.kind = kFillSolid;
    fill.colour = colour;
    paintFill(vgc, fill, x + 2, y + 2, x + item->w - 3, y + item->h - 3);
    return 1;
}
int paintForeground(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    return paintSwatch(vgc, item, x, y, static_cast<const ElementFillAttr*>(userData)->colour);
}
int paintBackground(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    return paintSwatch(vgc, item, x, y, static_cast<const ElementFillAttr*>(userData)->background);
}

void showSpacing(QplForm* form, int16_t unit, int16_t item, int16_t unitItem, int16_t value) {
    // The stored value is turned into centimetres first: 300 is 0.5 cm, then shown in the form's
    // unit.
    setFormItemNumber(form, item, "%-.3g", cmToUnit(unit, value / kSpacingPerCm));
    char name[16] = "";
    getUnitName(unit, name);
    setFormItemText(form, unitItem, name);
}

// ---- the hatch lines dialog ----

struct HatchEdit {
    QplForm form{};
    // The form's paint functions hold the address of this member and its callback that of the
    // whole struct, so a HatchEdit must not be moved or copied while its form is open.
    ElementFillAttr fill{};
    int16_t model = 0;
    int16_t unit = 0;
};

void showFillPatternDialogForm(HatchEdit* e) {
    const uint8_t bits = e->fill.style & kFormBits;
    setFormItemChecked(&e->form, hatchitem::form1, bits & 0x01 ? 1 : 0);
    setFormItemChecked(&e->form, hatchitem::form2, bits & 0x02 ? 1 : 0);
    setFormItemChecked(&e->form, hatchitem::form4, bits & 0x04 ? 1 : 0);
    // Form 1 has no use for a second line, so its button is enabled only for forms 2 and 4.
    enableFormItem(&e->form, hatchitem::secondLine, bits & 0x06 ? 1 : 0);
}

// A hatch line through the line style dialog: its width (1/1524 inch) and
// style; colour and ends are not the line's to choose.
void editHatchLine(HatchEdit* e, int16_t* width, uint8_t* style) {
    LineStyleRecord line{};
    line.colour = {0, 0, 0, 255};
    line.style = *style;
    // From 1/1524 inch to document units of 1/25400 inch, and back after the dialog. Both ways
    // round to nearest, so that an unchanged width survives: 1 becomes 17 and returns as 1, where
    // truncation would give 16 and then 0.
    line.width = static_cast<int16_t>(std::lround(*width * 25400.0 / 1524.0));
    line.startEnd = line.finishEnd = -1;
    int16_t colourAllowed = 0;
    // When the line dialog is not accepted, width and style keep their old values.
    if (!editLineStyle(&e->model, e->unit, &line, &colourAllowed, 1)) return;
    *style = static_cast<uint8_t>(line.style);
    *width = static_cast<int16_t>(std::lround(line.width * 1524.0 / 25400.0));
}

// Handled items answer -1; an item without a case, such as OK, is returned as it is, and
// runHatchForm compares the form's result with the OK item.
int16_t hatchCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<HatchEdit*>(form->userData);
    ElementFillAttr& f = e->fill;
    switch (item) {
        case hatchitem::form1:
        case hatchitem::form2:
        case hatchitem::form4: {
            const uint8_t bit = item == hatchitem::form1 ? 0x01 : item == hatchitem::form2 ? 0x02 : 0x04;
            // Exactly one form bit remains and the other style bits are kept: 0x0A with form 1
            // chosen becomes 0x09, so the no-background bit stays.
            f.style = static_cast<uint8_t>((f.style & ~kFormBits) | bit);
            showFillPatternDialogForm(e);
            break;
        }
        case hatchitem::noBackground:
            f.style = static_cast<uint8_t>(isFormItemChecked(form, item) ? f.style | kNoBackgroundBit
                                                                         : f.style & ~kNoBackgroundBit);
            break;
        case hatchitem::angle:
            // Changes are ignored until the form is visible, so filling the fields during set-up
            // can't write a value back into the fill.
            if (!form->visible) return -1;
            // The stored angle runs 90 degrees ahead of the one shown: 0 is stored as 90, and 300
            // as 30. prepareHatchLines undoes this and must change along with it.
            f.angle = static_cast<int16_t>((getFormItemInt(form, item) + 90) % 360);
            break;
        case hatchitem::spacing:
            if (!form->visible) return -1;
            f.spacing = hatchSpacingOf(e->unit, getFormItemNumber(form, item), f.spacing);
            break;
        case hatchitem::foreground:
        case hatchitem::background:
            if (!editColour(modelPair(e->model), item == hatchitem::foreground ? &f.colour : &f.background)) return -1;
            redrawFormItem(form, item);
            break;
        // Width and style of a line sit in separate fields: hatchA and hatchC for the first line,
        // hatchB and hatchD for the second.
        case hatchitem::firstLine: editHatchLine(e, &f.hatchA, &f.hatchC); break;
        case hatchitem::secondLine: editHatchLine(e, &f.hatchB, &f.hatchD); break;
        default: return item;
    }
    redrawFormItem(form, hatchitem::preview);
    return -1;
}

// ---- the software hatch dialog ----

int16_t softwareHatchCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<HatchEdit*>(form->userData);
    ElementFillAttr& f = e->fill;
    switch (item) {
        case softitem::noBackground:
            f.style = static_cast<uint8_t>(isFormItemChecked(form, item) ? f.style | kNoBackgroundBit
                                                                         : f.style & ~kNoBackgroundBit);
            break;
        // This dialog knows two angles only. prepareSoftwareHatch shows every angle except 270 as
        // checked, and such an angle stays as it was until the box is used.
        case softitem::angle45: f.angle = isFormItemChecked(form, item) ? 45 : 270; break;
        case softitem::width: {
            if (!form->visible) return -1;
            const double value = getFormItemNumber(form, item);
            // Zero and negative entries are ignored. Others go through centimetres and document
            // units to 1/1524 inch: 0.5 cm is 5000 units and is stored as 300. The clamp keeps the
            // result within int16_t.
            if (value > 0)
                f.hatchA = static_cast<int16_t>(
                    std::clamp(std::lround(cmToUnits(unitToCm(e->unit, value)) * 1524.0 / 25400.0), 0L, 32767L));
            break;
        }
        case softitem::spacing: {
            if (!form->visible) return -1;
            const double value = getFormItemNumber(form, item);
            // The test above matters for negative entries, which hatchSpacingOf would raise to the
            // least spacing instead of ignoring.
            if (value > 0) f.spacing = hatchSpacingOf(e->unit, value, f.spacing);
            break;
        }
        case softitem::foreground:
        case softitem::background:
            if (!editColour(modelPair(e->model), item == softitem::foreground ? &f.colour : &f.background)) return -1;
            redrawFormItem(form, item);
            break;
        default: return item;
    }
    redrawFormItem(form, softitem::preview);
    return -1;
}

// What the two hatch dialogs share: their items, and the set-up of their own.
struct HatchForm {
    // Number of the dialog within the "RSCPATT" resource; the main dialog is 0.
    int index;
    QplFormCallback callback;
    int16_t help, preview, foreground, background, noBackground, spacing, spacingUnit, ok;
    // Called by runHatchForm once the form is open and the shared items are filled, just before
    // the form runs.
    void (*prepare)(HatchEdit* e);
};

void prepareHatchLines(HatchEdit* e) {
    showFillPatternDialogForm(e);
    setFormSpinRange(&e->form, hatchitem::angle, 0, 359);
    // Reverses the 90 degree shift of hatchCallback: a stored 30 shows as 300. The second + 360 is
    // for negative stored angles, since % keeps the sign: -300 gives -30 and then 330.
    setFormItemInt(&e->form, hatchitem::angle, ((e->fill.angle + 270) % 360 + 360) % 360);
}

void prepareSoftwareHatch(HatchEdit* e) {
    setFormItemChecked(&e->form, softitem::angle45, e->fill.angle != 270 ? 1 : 0);
    setFormItemNumber(&e->form, softitem::width, "%-.3g", cmToUnit(e->unit, e->fill.hatchA / kSpacingPerCm));
    char name[16] = "";
    getUnitName(e->unit, name);
    setFormItemText(&e->form, softitem::widthUnit, name);
}

constexpr HatchForm kHatchLinesForm{1,
                                    hatchCallback,
                                    kHatchHelp,
                                    hatchitem::preview,
                                    hatchitem::foreground,
                                    hatchitem::background,
                                    hatchitem::noBackground,
                                    hatchitem::spacing,
                                    hatchitem::spacingUnit,
                                    hatchitem::ok,
                                    prepareHatchLines};
constexpr HatchForm kSoftwareHatchForm{2,
                                       softwareHatchCallback,
                                       kSoftwareHatchHelp,
                                       softitem::preview,
                                       softitem::foreground,
                                       softitem::background,
                                       softitem::noBackground,
                                       softitem::spacing,
                                       softitem::spacingUnit,
                                       softitem::ok,
                                       prepareSoftwareHatch};

// Answers 1 only for OK. If the form can't be opened or ends in another way, fill and colourModel
// are left untouched.
int16_t runHatchForm(const HatchForm& h, int16_t* colourModel, int16_t unit, ElementFillAttr* fill) {
    HatchEdit e;
    e.fill = *fill;
    e.model = *colourModel;
    e.unit = unit;
    e.form.userData = &e;
    if (!openForm(&e.form, "RSCPATT", h.index, h.callback, kFormFlags)) return 0;
    e.form.helpId = h.help;
    // These three paint functions cast their user data to ElementFillAttr, so they need &e.fill;
    // the form's callback casts to HatchEdit and gets &e.
    setFormItemCallbacks(&e.form, h.preview, paintHatchPreview, nullptr, &e.fill);
    setFormItemCallbacks(&e.form, h.foreground, paintForeground, nullptr, &e.fill);
    setFormItemCallbacks(&e.form, h.background, paintBackground, nullptr, &e.fill);
    setFormItemChecked(&e.form, h.noBackground, e.fill.style & kNoBackgroundBit ? 1 : 0);
    showSpacing(&e.form, unit, h.spacing, h.spacingUnit, e.fill.spacing);
    h.prepare(&e);
    const int16_t result = runForm(&e.form, h.spacing);
    closeForm(&e.form);
    if (result != h.ok) return 0;
    *fill = e.fill;
    *colourModel = e.model;
    return 1;
}

// ---- the main dialog ----

struct FillEdit {
    QplForm form{};
    ElementFillAttr fill{};
    int16_t model = 0;
    int16_t unit = 0;
    int16_t marked = -1; // pattern cell
    ColourGrid grid{};
    // Size of a pattern cell; the colour cells have their own size in grid.
    int32_t cellWidth = 0, cellHeight = 0;
};

// Patterns run row by row, four to a row, unlike the colour grid, which fills columns: index 6 is
// column 2 of row 1. The 6 pixels of margin and gap are assumed by patternsMouse as well.
void patternCell(const FillEdit* e, int16_t index, int32_t x, int32_t y, int32_t* cx, int32_t* cy) {
    *cx = x + 6 + (index % 4) * (e->cellWidth + 6);
    *cy = y + 6 + (index / 4) * (e->cellHeight + 6);
}

int paintPatterns(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    auto* e = static_cast<FillEdit*>(userData);
    paintDialogBackground(vgc, x, y, x + item->w - 1, y + item->h - 1);
    for (int16_t i = 0; i < 12; ++i) {
        int32_t cx, cy;
        patternCell(e, i, x, y, &cx, &cy);
        FillAttr cell = kDefaultFillAttr;
        cell.kind = kFillHatch;
        cell.colour = {0, 0, 0, 255};
        cell.background = {255, 255, 255, 0};
        setFillPattern(&cell, i);
        setFillAttr(vgc, cell);
        drawBox(vgc, CornerBox{cx, cy, cx + e->cellWidth - 1, cy + e->cellHeight - 1});
        outlineBox(vgc, cx, cy, cx + e->cellWidth - 1, cy + e->cellHeight - 1);
        // The mark is a second frame two pixels outside the cell, which fits into the 6 pixel gap
        // without touching a neighbour.
        if (i == e->marked) outlineBox(vgc, cx - 2, cy - 2, cx + e->cellWidth + 1, cy + e->cellHeight + 1);
    }
    return 1;
}

int paintColours(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    paintColourGrid(static_cast<FillEdit*>(userData)->grid, vgc, *item, x, y);
    return 1;
}

int paintFillPreview(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    const ElementFillAttr& f = static_cast<FillEdit*>(userData)->fill;
    if (f.kind == kFillHatch)
        paintFill(vgc, f, x - 5, y - 5, x + item->w + 10, y + item->h + 10);
    else
        paintFill(vgc, f, x, y, x + item->w + 1, y + item->h + 1);
    return 1;
}

int patternsMouse(QplFormItem*, int16_t down, int16_t buttonEvent, int16_t x, int16_t y, void* userData) {
    auto* e = static_cast<FillEdit*>(userData);
    if (!down || !buttonEvent || e->cellWidth <= 0 || e->cellHeight <= 0) return 1;
    // Starting 3 pixels in shares each gap between its two cells: with cells 30 wide, x 3 to 38
    // hits column 0 and x 39 column 1, whose cell is painted from 42.
    const int32_t column = (x - 3) / (e->cellWidth + 6), row = (y - 3) / (e->cellHeight + 6);
    // x and y need their own test, because a small negative difference divided by the cell step
    // truncates to 0 and would pass as the first column or row.
    if (x < 3 || y < 3 || column > 3 || row > 2) return 1;
    e->marked = static_cast<int16_t>(column + 4 * row);
    FillAttr attr = fillAttrOf(e->fill);
    attr.kind = kFillHatch;
    // A picked pattern is a plain hatch. With this bit left set, editDetails would go on opening
    // the software hatch dialog for it.
    attr.flags = static_cast<uint8_t>(attr.flags & ~kSoftwareHatchBit);
    setFillPattern(&attr, e->marked);
    std::memcpy(&e->fill, &attr, sizeof attr);
    // The kind was changed by a click in the patterns and not on a radio button, so the button has
    // to be brought into line here.
    setFormItemChecked(&e->form, pattitem::hatch, 1);
    redrawFormItem(&e->form, pattitem::patterns);
    redrawFormItem(&e->form, pattitem::preview);
    return 1;
}

int coloursMouse(QplFormItem*, int16_t down, int16_t buttonEvent, int16_t x, int16_t y, void* userData) {
    auto* e = static_cast<FillEdit*>(userData);
    if (!down || !buttonEvent) return 1;
    const int16_t k = colourIndexAt(e->grid, x, y);
    if (k < 0) return 1;
    e->fill.colour = e->grid.colours[k];
    // With no fill a new colour would not show, so the kind turns to solid. Other kinds stay and
    // take the colour as their foreground.
    if (e->fill.kind == kFillNone) {
        e->fill.kind = kFillSolid;
        setFormItemChecked(&e->form, pattitem::solid, 1);
    }
    redrawFormItem(&e->form, pattitem::preview);
    return 1;
}

void editDetails(FillEdit* e) {
    ElementFillAttr& f = e->fill;
    // The results of the hatch dialogs need no test, as those write to f only when accepted. The
    // two-colour dialog works on the local copies instead, which are stored only after it answers
    // yes.
    switch (f.kind) {
        case kFillNone:
        case kFillSolid: editColour(modelPair(e->model), &f.colour); break;
        case kFillHatch:
            if (f.style & kSoftwareHatchBit)
                editSoftwareHatch(&e->model, e->unit, &f);
            else
                editHatchLines(&e->model, e->unit, &f);
            break;
        case kFillPattern:
        case kFillGradient: {
            ColourModelPair pair = modelPair(e->model);
            FillAttr attr = fillAttrOf(f);
            if (editTwoColourFill(&pair, &attr)) {
                std::memcpy(&f, &attr, sizeof attr);
                e->model = pair.model;
            }
            break;
        }
        default: break;
    }
}

int16_t fillCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<FillEdit*>(form->userData);
    ElementFillAttr& f = e->fill;
    switch (item) {
        case pattitem::none:
        case pattitem::solid:
        case pattitem::hatch:
        case pattitem::pattern:
        case pattitem::softwareHatch:
        case pattitem::gradient:
            // Software hatch is not a kind of its own but kFillHatch with this bit set. It is
            // cleared for every button and set again below for that one alone.
            f.style = static_cast<uint8_t>(f.style & ~kSoftwareHatchBit);
            if (item == pattitem::none) f.kind = kFillNone;
            if (item == pattitem::solid) f.kind = kFillSolid;
            if (item == pattitem::hatch) f.kind = kFillHatch;
            if (item == pattitem::pattern) f.kind = kFillPattern;
            if (item == pattitem::gradient) f.kind = kFillGradient;
            if (item == pattitem::softwareHatch) {
                // Clears the form bits and the no-background bit along with it, so a software
                // hatch starts with its background on.
                f.style = static_cast<uint8_t>((f.style & ~0x0F) | kSoftwareHatchBit);
                f.kind = kFillHatch;
            }
            break;
        case pattitem::edit: editDetails(e); break;
        default: return item;
    }
    redrawFormItem(form, pattitem::preview);
    return -1;
}

} // namespace

int16_t hatchSpacingOf(int16_t unit, double value, int16_t old) {
    // An entry of zero keeps the old spacing; a negative one is not refused but ends at the least
    // spacing through the clamp.
    if (value == 0.0) return old;
    // The fraction is dropped: 0.333 cm is 199.8 and gives 199 before the clamp. Clamping is done
    // on the double, so a huge entry can't overflow the cast.
    const double spacing = std::trunc(unitToCm(unit, value) * kSpacingPerCm);
    return static_cast<int16_t>(std::clamp(spacing, static_cast<double>(kLeastHatchSpacing), 32767.0));
}

int16_t editHatchLines(int16_t* colourModel, int16_t unit, ElementFillAttr* fill) {
    return runHatchForm(kHatchLinesForm, colourModel, unit, fill);
}

int16_t editSoftwareHatch(int16_t* colourModel, int16_t unit, ElementFillAttr* fill) {
    return runHatchForm(kSoftwareHatchForm, colourModel, unit, fill);
}

// Same contract as the hatch dialogs: 1 and the new values after OK, otherwise 0 with the caller's
// fill and model unchanged. The bits of allowed decide which kinds can be chosen.
int16_t editFillPattern(int16_t* colourModel, int16_t unit, ElementFillAttr* fill, int16_t allowed) {
    FillEdit e;
    e.fill = *fill;
    e.model = *colourModel;
    e.unit = unit;
    e.form.userData = &e;
    if (!openForm(&e.form, "RSCPATT", 0, fillCallback, kFormFlags)) return 0;
    e.form.helpId = kFillHelp;
    const QplFormItem& colours = e.form.items[pattitem::colours];
    initColourGrid(&e.grid, colours.w, colours.h);
    const QplFormItem& patterns = e.form.items[pattitem::patterns];
    // Four cells share the width left after five strips of 6 pixels, matching patternCell: an item
    // 150 wide gives cells of 30.
    e.cellWidth = (patterns.w - 30) / 4;
    e.cellHeight = (patterns.h - 28) / 3;
    const bool software = e.fill.style & kSoftwareHatchBit;
    // For other kinds marked stays -1, which matches no cell, so no pattern is framed until one is
    // clicked.
    if (e.fill.kind == kFillHatch && !software) e.marked = getFillPatternIndex(fillAttrOf(e.fill));
    setFormItemCallbacks(&e.form, pattitem::colours, paintColours, coloursMouse, &e);
    setFormItemCallbacks(&e.form, pattitem::patterns, paintPatterns, patternsMouse, &e);
    setFormItemCallbacks(&e.form, pattitem::preview, paintFillPreview, nullptr, &e);
    struct KindRadio {
        int16_t item, allowedBit;
        bool checked;
    };
    // Hatch and software hatch share a kind and differ by the style bit, while pattern and
    // gradient are separate kinds allowed by one common bit.
    const KindRadio radios[] = {
        {pattitem::none, fillkinds::none, e.fill.kind == kFillNone},
        {pattitem::solid, fillkinds::solid, e.fill.kind == kFillSolid},
        {pattitem::hatch, fillkinds::hatch, e.fill.kind == kFillHatch && !software},
        {pattitem::softwareHatch, fillkinds::softwareHatch, e.fill.kind == kFillHatch && software},
        {pattitem::pattern, fillkinds::patternAndGradient, e.fill.kind == kFillPattern},
        {pattitem::gradient, fillkinds::patternAndGradient, e.fill.kind == kFillGradient},
    };
    for (const KindRadio& r : radios) {
        // Enabling and checking are independent: a fill whose kind is not allowed still shows its
        // button checked, though disabled.
        enableFormItem(&e.form, r.item, allowed & r.allowedBit ? 1 : 0);
        if (r.checked) setFormItemChecked(&e.form, r.item, 1);
    }
    const int16_t result = runForm(&e.form, pattitem::ok);
    closeForm(&e.form);
    if (result != pattitem::ok) return 0;
    *fill = e.fill;
    *colourModel = e.model;
    return 1;
}
