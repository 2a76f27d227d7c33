// The text attributes command and its undo step.
#include "graph/editor/styles/textstyle.h"

#include <cstring>

#include "views/colourdialog.h"
#include "framework/windows/pointers.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/styles/stylechange.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"
#include "text/textformatdialog.h"

namespace {

GraphElement* elementAtTextStyle(GraphDocument* d, int32_t position) {
    return static_cast<GraphElement*>(getRecord(d->elements, position));
}

// Passing null as the target only asks whether the element has text attributes. Groups are taken
// without having any; giveTextAttributes passes over those.
int16_t takesTextAttributes(GraphDocument*, GraphElement* e) {
    if (!isSelectedUnlocked(*e)) return 0;
    return getElementProperty(e, propertycode::textAttr, nullptr) || isGroupType(e->type) ? 1 : 0;
}

// Every saved record carries the new change mask, so that undoing restores
// only the parts that changed.
void saveTextAttributes(GraphElement* e, const void* values, void* saved) {
    auto* a = static_cast<ElementTextAttr*>(saved);
    // A group without the property leaves the cleared buffer as it is, so its saved record holds
    // nothing but the mask.
    getElementProperty(e, propertycode::textAttr, a);
    a->changeMask = static_cast<const ElementTextAttr*>(values)->changeMask;
}

void giveTextAttributes(GraphDocument* d, GraphElement* e, const void* values, const void* saved, int16_t) {
    // The element may be a group that was taken for the selection only; there is nothing to set on
    // it.
    if (!getElementProperty(e, propertycode::textAttr, nullptr)) return;
    if (GraphElement* changed = setElementProperty(d, e, propertycode::textAttr, saved ? saved : values))
        computeElementBounds(d, changed);
}

constexpr StyleChangeKind kTextChange{
    .takes = takesTextAttributes,
    .savedSize = sizeof(ElementTextAttr),
    .save = saveTextAttributes,
    .give = giveTextAttributes,
    .applyNew = applyNewTextAttributes,
    .restoreOld = restoreOldTextAttributes,
    .menuText = ids::grapheditor::undoTextAttributes,
};

} // namespace

// Redo gives the new values and records restoreOldTextAttributes; that handler does the reverse.
int16_t applyNewTextAttributes(QplWindow* view, void* data, int16_t type) {
    return runStyleChange(view, data, type, false);
}
int16_t restoreOldTextAttributes(QplWindow* view, void* data, int16_t type) {
    return runStyleChange(view, data, type, true);
}

// Starts from the document's defaults with the full mask, takes the values of the first selected
// text and clears the mask bit of font, size or format where a later text differs. Two texts of
// sizes 12 and 14 in the same font return size 12 with the size bit cleared and the font bit set.
// The result is the number of texts read, 0 when the defaults were kept.
int32_t readSelectionTextAttributes(GraphDocument* d, ElementTextAttr* values) {
    *values = d->defaultText;
    values->changeMask = textmask::all;
    int32_t found = 0;
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* e = elementAtTextStyle(d, i);
        if (!e || e->type != elementtype::text || !isSelectedUnlocked(*e)) continue;
        ElementTextAttr a{};
        if (!getElementProperty(e, propertycode::textAttr, &a)) continue;
        if (found++ == 0) {
            // The mask stored in the element says nothing about the selection, so the full mask is
            // kept across the copy.
            const int16_t mask = values->changeMask;
            *values = a;
            values->changeMask = mask;
            continue;
        }
        if (a.fontId != values->fontId) values->changeMask &= ~textmask::font;
        if (a.size != values->size) values->changeMask &= ~textmask::size;
        // Bit 8 is the underline, as editSelectionFont uses it; differences in the other style
        // bits are ignored.
        if ((a.fontStyle & 8) != (values->fontStyle & 8)) values->changeMask &= ~textmask::format;
    }
    return found;
}

// Attributes whose mask bit is clear keep their default.
void storeDefaultTextAttributes(GraphDocument* d, const ElementTextAttr& v) {
    ElementTextAttr& t = d->defaultText;
    if (v.changeMask & textmask::font) t.fontId = v.fontId;
    if (v.changeMask & textmask::size) t.size = v.size;
    // Exchanges the underline bit alone: an old style of 9 and a new one of 0 give 1.
    if (v.changeMask & textmask::format) t.fontStyle = static_cast<int16_t>((t.fontStyle & ~8) | (v.fontStyle & 8));
    if (v.changeMask & textmask::colour) t.colour = v.colour;
}

int16_t applySelectionTextAttributes(GraphDocument* d, const ElementTextAttr& values) {
    return applyStyleChange(d, kTextChange, &values, sizeof values, 0);
}

// Translates the common attributes into a FontDescription for the dialog and the confirmed answer
// back into a masked record. Returns 0 only when the dialog is not confirmed, so a 1 does not
// prove that an element changed.
int16_t editSelectionFont(GraphDocument* d) {
    ElementTextAttr values{};
    const int32_t texts = readSelectionTextAttributes(d, &values);
    FontDescription font{};
    char family[34] = "", style[34] = "";
    int16_t postScript = 0;
    // The lookup is tried with the font's own code page first and with code page 0 when that finds
    // nothing.
    if (!getFamilyStyleOfFont(values.fontId, getFontCodepage(values.fontId), family, style, &postScript))
        getFamilyStyleOfFont(values.fontId, 0, family, style, &postScript);
    // Copying one byte less than the field leaves its last byte zero, so the name is terminated
    // even when it fills the field.
    std::memcpy(font.family, family, sizeof font.family - 1);
    std::memcpy(font.style, style, sizeof font.style - 1);
    font.codePage = getFontCodepage(values.fontId);
    font.size = values.size;
    font.colour = values.colour;
    font.underline = (values.fontStyle & 8) ? 1 : 0;
    // Goes in as the attributes the selected texts share and comes back as those to be changed,
    // which become the change mask below.
    uint16_t flags = static_cast<uint16_t>(values.changeMask);
    ColourModelPair model{d->colourModel, 0};
    if (!editTextFormat(&model, &font, &flags, textmask::all, 0)) return 0;
    const int16_t id = getFontIdByFamilyStyle(font.family, font.style, font.codePage, 1);
    ElementTextAttr chosen = values;
    // A negative id means no font was found for the chosen names; the previous font then stays.
    if (id >= 0) chosen.fontId = id;
    chosen.size = font.size;
    chosen.colour = font.colour;
    chosen.fontStyle = static_cast<int16_t>(font.underline ? 8 : 0);
    chosen.changeMask = static_cast<int16_t>(flags & textmask::all);
    // With no text element selected the choice becomes the document's default for text, and no
    // undo step is recorded.
    if (texts == 0) {
        storeDefaultTextAttributes(d, chosen);
        return 1;
    }
    setPointer(pointershape::wait);
    applySelectionTextAttributes(d, chosen);
    setPointer(pointershape::arrow);
    return 1;
}

void editSelectionFontCommand(QplWindow* view) {
    if (GraphDocument* d = graphDocumentOf(view)) editSelectionFont(d);
}
