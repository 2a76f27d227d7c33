// The attribute pipette.
#include "graph/editor/tools/pipette.h"

#include <iterator>

#include "framework/base/stringid.h"
#include "framework/windows/dragdrop.h"
#include "graph/editor/clicklogic.h"
#include "graph/editor/contextmenu.h"
#include "graph/editor/hittest.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/viewgeometry.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/element.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/attributeset.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "resources/stringids.h"

namespace {

// Shares the kind field and the return value of runPipetteMenu with the attributekind values, so
// it must differ from each of them. Callers compare it first, before they test a kind against the
// held mask.
constexpr int32_t kPickUpAnew = 0x200;

// Global: the set held for the program's run, shared by every graph window.
AttributeSet held{};

struct MenuEntry {
    int32_t kind;
    StringId text;
};
// The position runContextMenu returns indexes this table, so the entries must be appended in this
// order and none left out: position 1 gives the fill kind.
constexpr MenuEntry kMenu[] = {
    {attributekind::line, ids::grapheditor::pipetteLine}, {attributekind::fill, ids::grapheditor::pipetteFill},
    {attributekind::text, ids::grapheditor::pipetteText}, {attributekind::marker, ids::grapheditor::pipetteMarker},
    {attributekind::axis, ids::grapheditor::pipetteAxis}, {kPickUpAnew, ids::grapheditor::pipettePickUp},
};

Rect boundsOf(const GraphElement* e) {
    Rect r{};
    getElementBounds(e, &r);
    return r;
}

// The enclosing chart part of a member, or null.
GraphElement* enclosingChartPart(GraphDocument* d, GraphElement* e) {
    GraphElement* top = outermostGroup(d, e, 1);
    return top && top->type == elementtype::chartPart ? top : nullptr;
}

// Reads the element first and its enclosing chart part second, both into the one held set. Either
// success sets subTool to 0, so the next click applies the whole set; when both reads fail, the
// tool stays as it was.
void pickUp(GraphDocument* d, GraphElement* e) {
    // A set with axis attributes starts again from an empty mask; any other mask goes into the
    // reads as it stands.
    if (held.shape.mask & attributekind::axis) held.shape.mask = 0;
    if (getElementProperty(e, propertycode::attributeSet, &held) > 0) d->subTool = 0;
    GraphElement* chart = enclosingChartPart(d, e);
    if (chart && chart != e && getElementProperty(chart, propertycode::attributeSet, &held) > 0) d->subTool = 0;
}

// A member of a chart part passes the attributes on to the whole part. The setter gets the shared
// set itself, so its mask is narrowed to `mask` for the call and put back before any return;
// otherwise one menu choice would cost the set its other kinds.
void apply(GraphDocument* d, GraphElement* e, int16_t mask, int16_t heldMask) {
    GraphElement* target = enclosingChartPart(d, e);
    if (!target) target = e;
    const Rect before = boundsOf(target);
    held.shape.mask = mask;
    GraphElement* changed = setElementProperty(d, target, propertycode::attributeSet, &held);
    held.shape.mask = heldMask;
    if (!changed) {
        beep();
        return;
    }
    if (graphPreferences().returnToPointer && d->viewWindow) selectPointerTool(d->viewWindow);
    // Both the old and the new bounds are repainted, as the change can alter the element's extent.
    Rect all{};
    unionRect(&all, before, boundsOf(changed));
    invalidateDocRect(d, all);
}

} // namespace

AttributeSet& heldAttributes() { return held; }

int32_t runPipetteMenu(GraphDocument* d, int32_t deviceX, int32_t deviceY, int16_t full) {
    ContextMenuSpec spec{};
    for (const MenuEntry& entry : kMenu) {
        const bool enabled = entry.kind == kPickUpAnew || (full && (held.shape.mask & entry.kind));
        const auto id = static_cast<int32_t>(entry.text);
        // A negative id adds the entry disabled, which keeps the positions in step with kMenu.
        appendMenuEntry(&spec, 0, 0, enabled ? id : -id);
    }
    const int16_t chosen = runContextMenu(d->viewWindow, &spec, deviceX, deviceY, 0);
    if (chosen < 0 || chosen >= static_cast<int16_t>(std::size(kMenu))) return -1;
    return kMenu[chosen].kind;
}

void pipetteClick(GraphDocument* d, int32_t deviceX, int32_t deviceY, int16_t clickFlags) {
    const int16_t heldMask = held.shape.mask;
    const bool menu = (clickFlags & clickflag::contextMenu) != 0;
    int32_t x = 0, y = 0;
    deviceToDocPoint(d, deviceX, deviceY, &x, &y);
    GraphElement* e = hitTestElements(d, x, y, nullptr, 0);
    if (!e) {
        if (menu && d->subTool >= 0 && runPipetteMenu(d, deviceX, deviceY, 0) == kPickUpAnew) d->subTool = -1;
        return;
    }
    if (menu) {
        if (d->subTool < 0) return;
        const int32_t chosen = runPipetteMenu(d, deviceX, deviceY, 1);
        // The test for a positive value must stay: -1, the answer for no choice, has all bits set
        // and would match any non-empty mask.
        if (chosen == kPickUpAnew)
            d->subTool = -1;
        else if (chosen > 0 && (heldMask & chosen))
            apply(d, e, static_cast<int16_t>(chosen), heldMask);
        return;
    }
    constexpr int16_t kSubToolKinds[] = {0, attributekind::line, attributekind::fill, attributekind::text};
    // A negative subTool asks for a new pick-up. This test also keeps the index into kSubToolKinds
    // within 0 to 3.
    if (d->subTool < 0 || d->subTool > 3) {
        pickUp(d, e);
        return;
    }
    if (d->subTool == 0) {
        apply(d, e, heldMask, heldMask);
        return;
    }
    const int16_t kind = kSubToolKinds[d->subTool];
    if (heldMask & kind) apply(d, e, kind, heldMask);
}
