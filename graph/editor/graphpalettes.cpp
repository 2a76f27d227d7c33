// The two palettes docked in a graph window's frame.
#include "graph/editor/graphpalettes.h"

#include <new>

#include "framework/base/memory.h"
#include "framework/resources/systemvalues.h"
#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "graph/editor/graphpaint.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/toolselect.h"
#include "graph/model/graphdocument.h"
#include "graphics/geometry.h"
#include "graphics/vgc.h"
#include "platform/win/window.h"

namespace {

// Form flags of both palettes: not centred, no dialog border.
constexpr int16_t kPaletteFormFlags = formflag::noCentre | formflag::noInset;

// Puts the root item in place before the form is built from it, then opens, attaches and shows the
// form. A 0 can come after the form was opened or attached; nothing is undone here, so the caller
// has to close it.
int16_t openPalette(QplWindow* frame, QplForm* form, QplFormItem* items, int16_t x, int16_t y, QplFormCallback callback,
                    int16_t attachFlags) {
    if (!items) return 0;
    items[0].x = x;
    items[0].y = y;
    form->flags = kPaletteFormFlags;
    if (!openFormTemplate(form, items, callback, frame)) return 0;
    if (!attachForm(frame, form, attachFlags)) return 0;
    return showForm(form);
}

// Takes the form off the frame before its windows are destroyed; without a frame the detaching is
// skipped.
void closePalette(QplWindow* frame, QplForm* form) {
    if (frame) detachForm(frame, form);
    // A palette destroyed with its frame already is gone; destroyFormWindows
    // then only frees what the form holds.
    if (form->frame && !win::isWindow(form->frame)) form->frame = form->client = 0;
    destroyFormWindows(form);
    form->open = 0;
}

} // namespace

// Returns 1 with no palette at all when the flags forbid the tool palette, so success does not
// mean the palette pointers are set. The resources are stored in the document before the first
// step that can fail after allocation, which lets one close routine undo each partial state.
int16_t openGraphPalettes(QplWindow* frame, GraphDocument* d) {
    if (d->windowFlags & graphflag::noToolPalette) return 1;
    auto* resources = static_cast<GraphToolResources*>(allocMem(sizeof(GraphToolResources)));
    if (!resources) return 0;
    // allocMem gives plain storage, so the object is constructed in place; closeGraphPalettes runs
    // the destructor by hand before freeMem.
    new (resources) GraphToolResources{};
    d->toolResources = resources;
    if (!loadResourceCopy(resources->copy, kToolResourceName)) {
        closeGraphPalettes(d);
        return 0;
    }
    const GraphServiceOps* ops = getGraphServiceOps();
    QplFormCallback toolCallback = ops ? ops->toolPaletteCallback : nullptr;
    QplFormCallback objectCallback = ops ? ops->objectPaletteCallback : nullptr;
    // Set before opening, so that a failure halfway still lets closeGraphPalettes find and close
    // the form.
    d->toolPalette = &resources->toolForm;
    if (!openPalette(frame, d->toolPalette, getResourceTree(resources->copy, 0), 0, 0, toolCallback,
                     kToolPaletteAttach)) {
        closeGraphPalettes(d);
        return 0;
    }
    hookToolPaletteButtons(d);
    if (d->windowFlags & graphflag::noObjectPalette) return 1;
    d->objectPalette = &resources->objectForm;
    if (!openPalette(frame, d->objectPalette, getResourceTree(resources->copy, 1), 0, 200, objectCallback,
                     kObjectPaletteAttach)) {
        closeGraphPalettes(d);
        return 0;
    }
    return 1;
}

// Closes the forms before freeing the resource copy, because their item trees come from it.
// Clearing toolResources at the end makes a second call do nothing.
void closeGraphPalettes(GraphDocument* d) {
    GraphToolResources* resources = d->toolResources;
    if (!resources) return;
    QplWindow* frame = d->frameWindow;
    if (d->objectPalette) closePalette(frame, d->objectPalette);
    if (d->toolPalette) closePalette(frame, d->toolPalette);
    d->objectPalette = d->toolPalette = nullptr;
    freeResourceCopy(resources->copy);
    resources->~GraphToolResources();
    freeMem(resources);
    d->toolResources = nullptr;
}

int32_t getToolPaletteWidth(const GraphDocument* d) {
    return d->toolPalette && d->toolPalette->items ? d->toolPalette->items[0].w : 0;
}

int32_t getObjectPaletteHeight(const GraphDocument* d) {
    return d->objectPalette && d->objectPalette->items ? d->objectPalette->items[0].h : 0;
}

void paintPaletteSeparator(QplWindow* frame, const Rect* rect) {
    GraphDocument* d = graphDocumentOf(frame);
    if (!d || !d->toolPalette || !rect) return;
    const int32_t width = getToolPaletteWidth(d);
    // One pixel wider than the palette to take in the separator: with a palette 60 wide, the strip
    // covers columns 0 to 60 and the line stands in column 60.
    const Rect strip = {0, 0, width + 1, frame->client.h};
    Rect part{};
    if (!overlapRect(&part, *rect, strip)) return;
    Vgc* vgc = openVgc(kDeviceScreen, 0, frame, nullptr);
    if (!vgc) return;
    setPixelMapping(vgc);
    ColourRecord background{};
    getSystemColour(syscolour::dialogBackground, &background);
    fillRectSolid(vgc, part, background);
    ColourRecord line{};
    getSystemColour(syscolour::darkGrey, &line);
    // Drawn after the background, which would otherwise cover the line where the two meet.
    fillRectSolid(vgc, Rect{width, 0, 1, frame->client.h}, line);
    closeVgc(vgc);
}
