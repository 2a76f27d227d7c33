// The multiple copies dialog ("RSCPANEL" index 10).
#include "graph/editor/multicopydialog.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "views/colourdialog.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/units.h"
#include "graph/model/elementtransform.h"
#include "graph/model/graphdocument.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"

namespace {

namespace copyitem {
// These numbers must match the items of the form template; renumbering the template means changing
// them here, in the colour mode table and in the point's item list.
constexpr int16_t count = 4, dx = 6, dy = 8, dxUnit = 9, dyUnit = 10, angle = 13, aboutPoint = 15, pointX = 17,
                  pointXUnit = 18, pointY = 20, pointYUnit = 21, finalScale = 24, scaleLineWidth = 26, kept = 27,
                  swatch = 33, textColour = 34, lineColour = 35, fillColour = 36, ok = 37;
} // namespace copyitem

// The radio item of each colour mode.
constexpr int16_t kColourModeItems[4] = {29, 31, 32, 30};
// The point's items, enabled while "about a point" is checked.
constexpr int16_t kPointItems[] = {16, 17, 18, 19, 20, 21, -1};

constexpr int kCopiesTemplate = 10;
constexpr int16_t kCopiesHelp = 21160;
constexpr int16_t kFormFlags = 5; // titled, centred
// Four significant digits, left-aligned: 12.3456 is shown as 12.35.
constexpr const char* kNumberFormat = "%-.4g";

// Everything the open dialog works on. The callback gets it through the form's userData and the
// swatch painter through its own; params is a working copy, so leaving without OK changes nothing
// outside.
struct CopiesEdit {
    QplForm form{};
    GraphDocument* document = nullptr;
    MultiCopyParams params{};
};

// The swatch: the parameters' colour as a filled box inside the item.
int paintSwatch(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    const auto* e = static_cast<const CopiesEdit*>(userData);
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = e->params.colour;
    setFillAttr(vgc, fill);
    LineAttr line = kDefaultLineAttr;
    line.colour = e->params.colour;
    setLineAttr(vgc, line);
    // Inset from the item's edges: with a width of 30 and a height of 20 the box runs from x + 2
    // to x + 27 and from y + 6 to y + 17.
    drawBox(vgc, CornerBox{x + 2, y + 6, x + item->w - 3, y + item->h - 3});
    return 1;
}

// Items dealt with here answer -1; other ids go back unchanged, the OK button's among them.
int16_t copiesCallback(QplForm* form, int16_t id) {
    auto* e = static_cast<CopiesEdit*>(form->userData);
    if (id == copyitem::aboutPoint) {
        enableFormItems(form, kPointItems, isFormItemChecked(form, id));
        return -1;
    }
    if (id == copyitem::swatch) {
        const int16_t model = e->document->colourModel;
        // The colour goes straight into the working parameters, as no form item holds it. That is
        // why readParams has no line for it.
        if (editColour({model, static_cast<int16_t>(model == colourmodel::cmyk ? 1 : 0)}, &e->params.colour))
            redrawFormItem(form, copyitem::swatch);
        return -1;
    }
    return id;
}

// Goes from document units through centimetres to the current unit; readLength takes the same way
// back.
double lengthShown(const GraphDocument* d, int32_t units) { return cmToCurrentUnit(d, unitsToCm(units)); }

// A length typed in the current unit, in document units within the
// coordinate limits; a value that is no number keeps the old one.
int32_t readLength(QplForm* form, int16_t id, const GraphDocument* d, int32_t old) {
    const double value = getFormItemNumber(form, id);
    if (!std::isfinite(value)) return old;
    return clampCoordinate(currentUnitToCm(d, value) * kUnitsPerCm);
}

// Cuts off the fraction and limits the value before the cast, which would be undefined for a
// number outside the range: 12.7 gives 12 and 40000 gives 32767.
int16_t toInt16(double value, int16_t old) {
    if (!std::isfinite(value)) return old;
    return static_cast<int16_t>(std::clamp(std::trunc(value), -32768.0, 32767.0));
}

void showParams(CopiesEdit* e) {
    QplForm* f = &e->form;
    const GraphDocument* d = e->document;
    const MultiCopyParams& p = e->params;
    setFormItemInt(f, copyitem::count, p.count);
    setFormItemNumber(f, copyitem::dx, kNumberFormat, lengthShown(d, p.dx));
    setFormItemNumber(f, copyitem::dy, kNumberFormat, lengthShown(d, p.dy));
    // Stored in tenths of a degree and shown in degrees: 155 appears as 15.5.
    setFormItemNumber(f, copyitem::angle, kNumberFormat, p.angleStep / 10.0);
    // The check box is the reverse of the field: checked means aboutCentre is 0.
    setFormItemChecked(f, copyitem::aboutPoint, p.aboutCentre == 0 ? 1 : 0);
    double xCm = 0, yCm = 0;
    // The point is a position, not a length, so it is converted relative to the page instead of
    // through lengthShown.
    docPointToPageCm(d, p.centreX, p.centreY, &xCm, &yCm);
    setFormItemNumber(f, copyitem::pointX, kNumberFormat, cmToCurrentUnit(d, xCm));
    setFormItemNumber(f, copyitem::pointY, kNumberFormat, cmToCurrentUnit(d, yCm));
    // Sets the state the callback later maintains, as the callback reacts only to the check box
    // being used.
    enableFormItems(f, kPointItems, p.aboutCentre == 0 ? 1 : 0);
    setFormItemNumber(f, copyitem::finalScale, kNumberFormat, p.finalScale * 100.0);
    setFormItemChecked(f, copyitem::scaleLineWidth, p.scaleLineWidth ? 1 : 0);
    setFormItemChecked(f, copyitem::kept, p.keptFlag ? 1 : 0);
    // The limit keeps a stored mode outside 0 to 3 from indexing past the table. The items are not
    // in mode order: mode 3 checks item 30.
    setFormItemChecked(f, kColourModeItems[std::clamp<int16_t>(p.colourMode, 0, 3)], 1);
    setFormItemChecked(f, copyitem::textColour, p.textColour ? 1 : 0);
    setFormItemChecked(f, copyitem::fillColour, p.fillColour ? 1 : 0);
    setFormItemChecked(f, copyitem::lineColour, p.lineColour ? 1 : 0);
    char unit[16] = "";
    getCurrentUnitName(d, unit);
    for (int16_t id : {copyitem::dxUnit, copyitem::dyUnit, copyitem::pointXUnit, copyitem::pointYUnit})
        setFormItemText(f, id, unit);
}

// The reverse of showParams. The numeric fields start from the old parameters, so one whose entry
// is not a number keeps its former value.
void readParams(CopiesEdit* e) {
    QplForm* f = &e->form;
    const GraphDocument* d = e->document;
    MultiCopyParams& p = e->params;
    p.count = toInt16(getFormItemInt(f, copyitem::count), p.count);
    p.dx = readLength(f, copyitem::dx, d, p.dx);
    p.dy = readLength(f, copyitem::dy, d, p.dy);
    p.angleStep = toInt16(getFormItemNumber(f, copyitem::angle) * 10.0, p.angleStep);
    p.aboutCentre = isFormItemChecked(f, copyitem::aboutPoint) ? 0 : 1;
    const double x = getFormItemNumber(f, copyitem::pointX), y = getFormItemNumber(f, copyitem::pointY);
    // Both coordinates are needed for the conversion to the document, so one unreadable entry
    // leaves the whole point as it was.
    if (std::isfinite(x) && std::isfinite(y))
        pageCmToDocPoint(d, currentUnitToCm(d, x), currentUnitToCm(d, y), &p.centreX, &p.centreY);
    const double scale = getFormItemNumber(f, copyitem::finalScale);
    // Entered as a percentage, so 50 becomes 0.5. Every finite number is accepted, zero and
    // negative ones included.
    if (std::isfinite(scale)) p.finalScale = scale / 100.0;
    p.scaleLineWidth = isFormItemChecked(f, copyitem::scaleLineWidth) ? 1 : 0;
    p.keptFlag = isFormItemChecked(f, copyitem::kept) ? 1 : 0;
    // If none of the four items is checked, the former mode stays.
    for (int16_t mode = 0; mode < 4; ++mode)
        if (isFormItemChecked(f, kColourModeItems[mode])) p.colourMode = mode;
    p.textColour = isFormItemChecked(f, copyitem::textColour) ? 1 : 0;
    p.fillColour = isFormItemChecked(f, copyitem::fillColour) ? 1 : 0;
    p.lineColour = isFormItemChecked(f, copyitem::lineColour) ? 1 : 0;
}

} // namespace

int16_t editMultipleCopies(QplWindow* view, MultiCopyParams* params) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d || !params) return 0;
    auto e = std::make_unique<CopiesEdit>();
    // Set before the form opens, so that the callback finds its data from its first call on.
    e->form.userData = e.get();
    e->document = d;
    e->params = *params;
    if (!openForm(&e->form, "RSCPANEL", kCopiesTemplate, copiesCallback, kFormFlags)) return 0;
    e->form.helpId = kCopiesHelp;
    setFormItemCallbacks(&e->form, copyitem::swatch, paintSwatch, nullptr, e.get());
    showParams(e.get());
    const int16_t result = runForm(&e->form, copyitem::count);
    // The items have to be read while the form is still open, so this comes before closeForm.
    if (result == copyitem::ok) readParams(e.get());
    closeForm(&e->form);
    if (result != copyitem::ok) return 0;
    *params = e->params;
    return 1;
}
