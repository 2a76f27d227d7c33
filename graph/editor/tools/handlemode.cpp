// What the handle modes of shapes share.
#include "graph/editor/tools/handlemode.h"

#include "framework/base/alert.h"
#include "framework/windows/menus.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "framework/windows/windowhelp.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/selection.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/trackingkeys.h"
#include "graph/editor/viewgeometry.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graphics/geometry.h"
#include "resources/stringids.h"

namespace {

// Carries the common part of editing a shape by its handles. prepareHandleMode switches the tool
// and clears the selection, then installHandleMode saves the element for undo and puts the mode's
// handler over the view's own. Messages passed to handleModeMessage are answered here or handed on
// to the view, with calls back through HandleModeOps to draw the marks or leave the mode. No state
// is kept here; it belongs to the mode.
constexpr int16_t kHandleModeCrossPointer = 9;

int32_t passOnHandleMode(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2, int32_t otherwise) {
    return view->handler ? view->handler(view, msg, mp1, mp2) : otherwise;
}

} // namespace

void prepareHandleMode(GraphDocument* d) {
    selectShapeEditTool(d);
    if (d->selectedCount > 0) {
        drawSelectionMarks(d, 0);
        deselectAll(d);
    }
}

void reportNoHandleMode() { showMessage(ids::graph::outOfMemory, 1); }

void installHandleMode(GraphDocument* d, GraphElement* e, int32_t (*handler)(QplWindow*, int32_t, intptr_t, intptr_t)) {
    // Recorded before the mode's handler can change the element, so one undo brings back the shape
    // from before the mode.
    recordElementChange(d, e);
    setPointer(kHandleModeCrossPointer);
    setOverrideHandler(d->viewWindow, handler);
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
}

// Call it after the change, with the bounds taken before it: old bounds from 0 to 10 and new ones
// from 5 to 20 repaint 0 to 20, which also removes the old shape.
void showElementChange(GraphDocument* d, GraphElement* e, Rect before) {
    computeElementBounds(d, e);
    Rect after{};
    getElementBounds(e, &after);
    extendRect(&before, after);
    invalidateDocRect(d, before);
    d->modified = 1;
}

void endHandleModeTracking(QplWindow* view, GraphDocument* d, GraphElement* e, bool choose, int16_t tool,
                           int16_t subTool) {
    if (!choose) {
        endToolTracking(view, 1);
        return;
    }
    selectElement(d, e, 1);
    endTrackingAndSelectTool(view, tool, subTool);
}

int32_t handleModeMessage(QplWindow* view, GraphDocument* d, const HandleModeOps& ops, int32_t msg, intptr_t mp1,
                          intptr_t mp2) {
    switch (msg) {
        case qplmsg::paint: {
            // The marks are inverted over the finished picture, so they come last, after the
            // view's own drawing has been waited for; drawing that ended later could cover them.
            const int32_t result = passOnHandleMode(view, msg, mp1, mp2, 0);
            waitForDrawing(d);
            setVisibleArea(d, view->view);
            ops.drawMarks();
            return result;
        }
        case qplmsg::key:
            if (isEscapeKey(reinterpret_cast<const QplKeyEvent*>(mp1))) {
                ops.leave(view, false, 0, 0);
                return 1;
            }
            return passOnHandleMode(view, msg, mp1, mp2, 0);
        case qplmsg::commandState: {
            // Undo and redo (which end the mode), the zoom commands and the
            // view switches keep their state; the rest waits for the mode.
            static constexpr int32_t kKept[] = {50, 52, 53, 66, 91, 92, 93, 94, 95, 97, 101};
            for (int32_t command : kKept)
                if (mp1 == command) return passOnHandleMode(view, msg, mp1, mp2, cmdstate::enabled);
            return 0;
        }
        case qplmsg::help: showHelpPanel(ops.helpPanel); return 0;
        case qplmsg::hideQuery:
        case qplmsg::undo:
        // The mode is left first, so that the view's undo or redo does not change the element
        // under a running mode.
        case qplmsg::redo: ops.leave(view, false, 0, 0); return passOnHandleMode(view, msg, mp1, mp2, 1);
        case kToolRequestMessage: ops.leave(view, true, static_cast<int16_t>(mp1), static_cast<int16_t>(mp2)); return 1;
        default: return passOnHandleMode(view, msg, mp1, mp2, 0);
    }
}
