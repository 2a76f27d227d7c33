// The frame and view handlers of a graph window: creation, sizing, paint,
// scrolling, destruction, undo dispatch, the close question and the view
// commands of zoom, rulers and page format.
#include "graph/editor/graphhandlers.h"

#include "framework/base/alert.h"
#include "framework/windows/canvas.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/menus.h"
#include "framework/windows/pointers.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "framework/windows/windowhelp.h"
#include "graph/editor/graphinput.h"
#include "graph/editor/graphpaint.h"
#include "graph/editor/graphdrop.h"
#include "graph/editor/graphhints.h"
#include "graph/editor/graphpalettes.h"
#include "graph/editor/graphrequests.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/printarea.h"
#include "graph/editor/viewgeometry.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

void endActiveEditing(GraphDocument* d) {
    if (d->activeElement) sendElementMessage(d->activeElement->type, d, elementmsg::editingEnds, d->activeElement, 0);
}

int32_t frameSized(QplWindow* frame, GraphDocument* d) {
    if (!d || !d->viewWindow) return 1;
    layoutGraphView(frame);
    if (frame->scrollX < 0) {
        frame->scrollX = 0;
        initialScroll(d->viewWindow);
        updateScrollBars(d->viewWindow, 3, 3);
    }
    return 1;
}

// The view goes first: its frame's undo list is emptied while the document
// still stands, and the frame forgets the document before it is freed.
void viewDestroyed(QplWindow* view, GraphDocument* d) {
    abortDrawing(d);
    QplWindow* frame = d->frameWindow;
    if (frame) {
        clearUndoList(frame);
        frame->userData = nullptr;
    }
    view->userData = nullptr;
    freeGraphDocument(d);
}

int32_t undoMessage(QplWindow* view, GraphDocument* d, int32_t msg, intptr_t mp1) {
    auto* entry = reinterpret_cast<UndoEntry*>(mp1);
    if (!entry) return 0;
    const int16_t mode = msg == qplmsg::undo ? 1 : msg == qplmsg::redo ? 2 : -1;
    (void)view;
    return dispatchGraphUndo(d->frameWindow, entry, mode);
}

// The view's context gives the program its current colour model.
void publishViewColourModel(const GraphDocument* d) {
    const GraphServiceOps* ops = getGraphServiceOps();
    if (d->viewVgc && ops && ops->setCurrentColourModel) ops->setCurrentColourModel(d->viewVgc->colorModel);
}

} // namespace

int16_t filterEventWhileDrawing(GraphDocument* d, int32_t msg, intptr_t mp1, intptr_t) {
    if (!d->drawDoneEvent || isEventSemPosted(d->drawDoneEvent)) return 1;
    switch (msg) {
        case 2:
        case 5:
        case 7:
        case 11:
        case 15:
        case 27:
        case 30:
        case 32:
        case 256:
        case 278:
        case 281:
        case 291: return 1;
        case 1:
        case 29:
        case 31: abortDrawing(d); return 1;
        case 3:
            if (d->tool == 3 && d->subTool >= -1 && d->subTool <= 3) {
                abortDrawing(d);
                return 1;
            }
            return 0;
        case 13: setPointer(d->tool == 3 && d->subTool >= -1 && d->subTool <= 3 ? 10 : 0); return 0;
        case 10: (void)mp1; return 0;
        default: return 0;
    }
}

void waitForDrawing(GraphDocument* d) {
    if (d->drawDoneEvent) waitEventSem(d->drawDoneEvent);
}

void abortDrawing(GraphDocument* d) {
    if (!d->viewVgc) return;
    setVgcAbort(d->viewVgc, 1);
    waitForDrawing(d);
    setVgcAbort(d->viewVgc, 0);
}

void setDocumentUndo(GraphDocument* d, int16_t on) {
    d->undoEnabled = on;
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (e && !isRecordDeleted(e)) sendElementMessage(e->type, d, elementmsg::undoSwitched, e, on);
    }
}

int16_t dispatchGraphUndo(QplWindow* frame, void* entryPointer, int16_t mode) {
    GraphDocument* d = graphDocumentOf(frame);
    auto* entry = static_cast<UndoEntry*>(entryPointer);
    if (!d || !entry) return 0;
    const int16_t result = runUndoRecord(d, entry, mode, mode == -1 ? nullptr : d->activeElement);
    d->nudging = 0;
    return result;
}

int32_t graphFrameHandler(QplWindow* frame, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = graphDocumentOf(frame);
    QplWindow* view = d ? d->viewWindow : nullptr;
    switch (msg) {
        case qplmsg::command:
            if (mp1 == 51) {
                undoStep(frame);
                return 1;
            }
            if (mp1 == 52) {
                redoStep(frame);
                return 1;
            }
            // Through a tool's own handler when one runs (the node editor
            // answers commands of its own).
            return view ? sendWindowMessage(view, msg, mp1, mp2) : 0;
        case qplmsg::paint: return 1;
        case qplmsg::mouseButton: raiseWindow(frame); return 1;
        // Keys reach the view through a drag's or tool's handler while one runs.
        case qplmsg::key: return view ? sendWindowMessage(view, msg, mp1, mp2) : 0;
        case qplmsg::commandState: return view ? sendWindowMessage(view, msg, mp1, mp2) : 0;
        case qplmsg::size: return frameSized(frame, d);
        case qplmsg::hideQuery:
            if (!d) return 1;
            endActiveEditing(d);
            if (frame->busy) return 0;
            return view ? closeQuery(view) : 1;
        case qplmsg::help:
            if (view && !(d->windowFlags & graphflag::noMenu)) graphViewHandler(view, msg, mp1, mp2);
            return 0;
        case qplmsg::mouseMove: setPointer(0); return 1;
        case qplmsg::destroy:
            if (!d || !(d->windowFlags & graphflag::noMenu)) freeWindowMenu(frame);
            return 1;
        case qplmsg::create:
            // Help on a menu item shows the program's panel of its command.
            if (!(static_cast<GraphDocument*>(reinterpret_cast<void*>(mp1))->windowFlags & graphflag::noMenu)) {
                frame->helpPanel = 10006;
                frame->menuHelpCallback = lookUpCommandHelpPanel;
            }
            return 1;
        case qplmsg::show:
            if (d) updatePrintArea(d);
            return 1;
        case qplmsg::beforePaint:
            if (d && d->toolPalette) {
                abortDrawing(d);
                paintPaletteSeparator(frame, reinterpret_cast<const Rect*>(mp1));
            }
            return 1;
        case qplmsg::undo:
        case qplmsg::redo:
            // A tool that tracks the view (an editor holding an element)
            // ends before the step changes the elements.
            if (view && view->overrideHandler) return view->overrideHandler(view, msg, mp1, mp2);
            return view ? graphViewHandler(view, msg, mp1, mp2) : 0;
        case qplmsg::freeUndo:
        case 32:
        case qplmsg::undoSwitched: return view ? graphViewHandler(view, msg, mp1, mp2) : 0;
        default:
            // A chart's requests (its dialogs and progress boxes) go to the
            // window that owns the chart, which is the frame of a chart made
            // from a table: the view answers them.
            return msg >= 275 && msg <= 291 && view ? graphViewHandler(view, msg, mp1, mp2) : 0;
    }
}

int32_t graphViewHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d) return 0;
    if (!filterEventWhileDrawing(d, msg, mp1, mp2)) return 0;
    publishViewColourModel(d);
    // The first click of a new user goes on to the view; the hints come
    // once it is done, beside the work, and the move that brings them goes on
    // to the view as well.
    if (msg == qplmsg::mouseButton && mp1 && reinterpret_cast<const QplMouseEvent*>(mp1)->down) noteFirstGraphClick(d);
    if (msg == qplmsg::mouseMove) showDueGraphHints(view, d);
    // The mouse, the keys and the tool requests of the view.
    if (isGraphInputMessage(msg)) return graphInputMessage(view, msg, mp1, mp2);
    switch (msg) {
        case qplmsg::command: {
            if (d->windowFlags & graphflag::noMenu) return 0;
            const int32_t result = runGraphCommand(view, static_cast<int16_t>(mp1));
            if (mp1 != 26 && !view->busy && graphDocumentOf(view)) {
                abortDrawing(d);
                refreshViewMapping(d);
            }
            return result;
        }
        case qplmsg::paint: paintGraphView(view, reinterpret_cast<const Rect*>(mp1)); return 1;
        case qplmsg::scrolled:
            if (mp1 != view->scrollX || mp2 != view->scrollY) {
                abortDrawing(d);
                updateViewMapping(d, ViewPlacement{view->view, static_cast<int32_t>(mp1), static_cast<int32_t>(mp2)});
            }
            return 1;
        case qplmsg::commandState: return view->busy ? 0 : queryGraphCommand(view, static_cast<int16_t>(mp1));
        case qplmsg::destroy: viewDestroyed(view, d); return 1;
        case qplmsg::show:
            if (!(d->windowFlags & graphflag::noMenu)) view->helpPanel = 10006;
            return 1;
        case qplmsg::macroEnd:
            if (d->frameWindow) d->frameWindow->ownerTag = 0;
            return 1;
        case qplmsg::beforePaint: paintPageSurround(view, reinterpret_cast<const Rect*>(mp1)); return 1;
        case qplmsg::undo:
        case qplmsg::redo:
        case qplmsg::freeUndo:
        case 32: return undoMessage(view, d, msg, mp1);
        case qplmsg::undoSwitched: setDocumentUndo(d, static_cast<int16_t>(mp1)); return 1;
        case qplmsg::dragOver:
            if (!isGraphDropType(static_cast<int32_t>(mp1))) return 0;
            dragFeedback(view, 1, static_cast<int32_t>(mp1), static_cast<int32_t>(mp2));
            return 1;
        case qplmsg::dragLeave: dragFeedback(view, 0, 0, 0); return 1;
        case qplmsg::drop: return dropOnGraphView(view, reinterpret_cast<const char*>(mp1), static_cast<int32_t>(mp2));
        case qplmsg::resolutionChanged: screenResolutionChanged(view); return 1;
        default: return msg >= 275 && msg <= 291 ? chartRequest(view, msg, mp1, mp2) : 0;
    }
}
