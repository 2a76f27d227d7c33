// The text attributes command and its undo step.
#include "graph/editor/styles/textstyle.h"

#include <cstring>

#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/views/colourdialog.h"
#include "framework/windows/pointers.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/fontman.h"
#include "graphics/geometry.h"
#include "resources/stringids.h"
#include "text/textformatdialog.h"

namespace {

// The undo block: the elements, the new values and the old values of each
// element in the order of the selection (shared by the pair of records).
struct TextStyleRecord {
    ElementSelection selection;
    ElementTextAttr values;
    DynArray* old; // ElementTextAttr
};
constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(TextStyleRecord));

GraphElement* elementAt(GraphDocument* d, int32_t position) {
    return static_cast<GraphElement*>(getRecord(d->elements, position));
}

int16_t takesTextAttributes(GraphDocument*, GraphElement* e) {
    if (!isSelectedUnlocked(*e)) return 0;
    return getElementProperty(e, propertycode::textAttr, nullptr) || isGroupType(e->type) ? 1 : 0;
}

int32_t savedSize(const TextStyleRecord& r) {
    return r.old ? r.old->count * static_cast<int32_t>(sizeof(ElementTextAttr)) : 0;
}

// Gives every element of the record a value (the new one, or its saved
// one), recomputes bounds and repaints the union of old and new bounds.
void giveValues(GraphDocument* d, TextStyleRecord* r, bool restore) {
    const ElementSelection& s = r->selection;
    Rect area{};
    unionBoundsAt(d->elements, s.positions, s.count, &area, 1, 1);
    for (int32_t i = 0; i < s.count; ++i) {
        GraphElement* e = elementAt(d, s.positions[i]);
        if (!e || !getElementProperty(e, propertycode::textAttr, nullptr)) continue;
        const ElementTextAttr* value =
            restore ? static_cast<const ElementTextAttr*>(getArrayItem(r->old, i)) : &r->values;
        if (GraphElement* changed = setElementProperty(d, e, propertycode::textAttr, value))
            computeElementBounds(d, changed);
    }
    updateGroupBoundsAt(d, s.positions, s.count);
    Rect after{};
    unionBoundsAt(d->elements, s.positions, s.count, &after, 1, 1);
    extendRect(&area, after);
    d->modified = 1;
    invalidateDocRect(d, area);
}

int16_t runRecord(QplWindow* view, void* data, int16_t type, bool restore) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<TextStyleRecord*>(data);
    if (type == -1) {
        if (d) {
            // The saved values go with the last record of the pair.
            if (releaseSelectionRecord(d, &r->selection) && r->old) {
                releaseUndoSize(d, savedSize(*r));
                freeArray(r->old);
                freeMem(r->old);
            }
            releaseUndoSize(d, kRecordSize);
        }
        freeMem(r);
        return 1;
    }
    if (!d) return 0;
    giveValues(d, r, restore);
    if (type == 1) {
        // The pair alternates: undoing one records the other.
        recordUndo(d, r, kRecordSize, restore ? applyNewTextAttributes : restoreOldTextAttributes, 1,
                   ids::grapheditor::undoTextAttributes);
    }
    return 1;
}

} // namespace

int16_t applyNewTextAttributes(QplWindow* view, void* data, int16_t type) { return runRecord(view, data, type, false); }

int16_t restoreOldTextAttributes(QplWindow* view, void* data, int16_t type) {
    return runRecord(view, data, type, true);
}

int32_t readSelectionTextAttributes(GraphDocument* d, ElementTextAttr* values) {
    *values = d->defaultText;
    values->changeMask = textmask::all;
    int32_t found = 0;
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* e = elementAt(d, i);
        if (!e || e->type != elementtype::text || !isSelectedUnlocked(*e)) continue;
        ElementTextAttr a{};
        if (!getElementProperty(e, propertycode::textAttr, &a)) continue;
        if (found++ == 0) {
            const int16_t mask = values->changeMask;
            *values = a;
            values->changeMask = mask;
            continue;
        }
        if (a.fontId != values->fontId) values->changeMask &= ~textmask::font;
        if (a.size != values->size) values->changeMask &= ~textmask::size;
        if ((a.fontStyle & 8) != (values->fontStyle & 8)) values->changeMask &= ~textmask::format;
    }
    return found;
}

void storeDefaultTextAttributes(GraphDocument* d, const ElementTextAttr& v) {
    ElementTextAttr& t = d->defaultText;
    if (v.changeMask & textmask::font) t.fontId = v.fontId;
    if (v.changeMask & textmask::size) t.size = v.size;
    if (v.changeMask & textmask::format) t.fontStyle = static_cast<int16_t>((t.fontStyle & ~8) | (v.fontStyle & 8));
    if (v.changeMask & textmask::colour) t.colour = v.colour;
}

int16_t applySelectionTextAttributes(GraphDocument* d, const ElementTextAttr& values) {
    if (!confirmChartPartChange(d)) return 0;
    TextStyleRecord r{};
    r.selection.selectionRef = -1;
    if (!snapshotSelection(d, &r.selection, takesTextAttributes)) return 0;
    r.values = values;
    r.old = static_cast<DynArray*>(allocMem(sizeof(DynArray)));
    if (r.old) initArray(r.old, sizeof(ElementTextAttr));
    for (int32_t i = 0; r.old && i < r.selection.count; ++i) {
        ElementTextAttr a{};
        if (GraphElement* e = elementAt(d, r.selection.positions[i])) getElementProperty(e, propertycode::textAttr, &a);
        a.changeMask = values.changeMask;
        if (!appendArrayItem(r.old, &a)) {
            freeArray(r.old);
            freeMem(r.old);
            r.old = nullptr;
        }
    }
    if (!r.old) {
        showMessage(ids::graph::outOfMemory, 1);
        releaseSelectionRecord(d, &r.selection);
        return 0;
    }
    giveValues(d, &r, false);
    if (recordUndo(d, &r, kRecordSize, restoreOldTextAttributes, 0, ids::grapheditor::undoTextAttributes)) {
        addUndoSize(d, savedSize(r));
    } else {
        // Nothing took the block (undo is off): the saved values go now.
        freeArray(r.old);
        freeMem(r.old);
    }
    return 1;
}

int16_t editSelectionFont(GraphDocument* d) {
    ElementTextAttr values{};
    const int32_t texts = readSelectionTextAttributes(d, &values);
    FontDescription font{};
    char family[34] = "", style[34] = "";
    int16_t postScript = 0;
    if (!getFamilyStyleOfFont(values.fontId, getFontCodepage(values.fontId), family, style, &postScript))
        getFamilyStyleOfFont(values.fontId, 0, family, style, &postScript);
    std::memcpy(font.family, family, sizeof font.family - 1);
    std::memcpy(font.style, style, sizeof font.style - 1);
    font.codePage = getFontCodepage(values.fontId);
    font.size = values.size;
    font.colour = values.colour;
    font.underline = (values.fontStyle & 8) ? 1 : 0;
    uint16_t flags = static_cast<uint16_t>(values.changeMask);
    ColourModelPair model{d->colourModel, 0};
    if (!editTextFormat(&model, &font, &flags, textmask::all, 0)) return 0;
    const int16_t id = getFontIdByFamilyStyle(font.family, font.style, font.codePage, 1);
    ElementTextAttr chosen = values;
    if (id >= 0) chosen.fontId = id;
    chosen.size = font.size;
    chosen.colour = font.colour;
    chosen.fontStyle = static_cast<int16_t>(font.underline ? 8 : 0);
    chosen.changeMask = static_cast<int16_t>(flags & textmask::all);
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
