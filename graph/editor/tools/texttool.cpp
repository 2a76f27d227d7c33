// The text toolTextTool and in-place editing of text elements.
#include "graph/editor/tools/texttool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/sine.h"
#include "framework/windows/menus.h"
#include "framework/windows/pointers.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/statustext.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/trackingkeys.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/draw.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"
#include "text/editorcommands.h"
#include "text/searchdialog.h"
#include "text/textedit.h"
#include "text/textlayout.h"
#include "text/textsearch.h"

namespace {

// Creates text elements and edits them in place on the page. startTextTool either places a text at
// once or lets textToolHandler track a dragged box; both ways lead through placeText to
// startTextEditing. That gives the element's editor the document as its host, stores a
// TextEditState and installs textEditHandler, while the editor reports back through
// kEditedTextHost. endTextEditing undoes this in order. For a turned text the view's context
// carries the rotation during editing, so pushes and pops must balance.
constexpr int16_t kTextToolCrossPointer = 9;
constexpr int32_t kFramedMargin = 2000; // 0.2 cm in page units

// The editing state of one document, alive from the start of in-place
// editing to its end.
struct TextEditState {
    GraphDocument* document;
    // Set through the editor's capture call-back. While it is on, pointer moves go to the editor,
    // and endTextEditing uses it to release the capture.
    int16_t capturing;
    // Decides through kEditEnterBreaks whether Enter reaches the editor.
    int16_t editOptions;
    int16_t rotated;          // the view's context carries the text's rotation
    const DynArray* lastPush; // the step list last handed to the undo list
};

// Global: the documents whose texts are edited now, one state each (a
// document edits one text at a time).
std::vector<std::unique_ptr<TextEditState>> editStates;

TextEditState* stateOf(const GraphDocument* d) {
    for (auto& s : editStates)
        if (s->document == d) return s.get();
    return nullptr;
}

TextElement* asTextToolText(GraphElement* e) { return reinterpret_cast<TextElement*>(e); }

// The state and element of an editor that is being edited in place.
TextEditState* editingStateOf(TextEditor* editor, TextElement** text) {
    auto* d = static_cast<GraphDocument*>(editor->host);
    if (!d || !d->activeElement) return nullptr;
    TextElement* t = asTextToolText(d->activeElement);
    // A call-back is accepted from the editor of the active element; one from another editor of
    // the same document is ignored.
    if (&t->editor != editor) return nullptr;
    if (text) *text = t;
    return stateOf(d);
}

void refreshWindowMenus(GraphDocument* d) {
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
}

// The rotation of the text about its box's top-left corner, the sense of
// the element's drawing.
void pushTextRotation(Vgc* vgc, const TextElement* t) {
    // The angle is in tenths of a degree and loses its fraction here: 455 turns the text by 45
    // degrees.
    const int16_t degrees = static_cast<int16_t>(t->angle / 10);
    const double c = cosDeg(degrees) / 32767.0, s = sinDeg(degrees) / 32767.0;
    const double cx = t->box.x, cy = t->box.y;
    // The last two numbers shift the page so that the top-left corner maps onto itself; without
    // them the text would swing around the page origin.
    const double matrix[6] = {c, -s, s, c, cx - cx * c - cy * s, cy + cx * s - cy * c};
    pushVgcMatrix(vgc, matrix);
}

// A page point in the text's own axes (the rotation undone).
Point unrotatePoint(const TextElement* t, int32_t x, int32_t y) {
    // An unturned text skips the arithmetic.
    if (t->angle == 0) return {x, y};
    // The negative angle reverses pushTextRotation. With the corner at (0, 0) and an angle of 900,
    // the page point (0, -100) becomes (100, 0).
    const double r = -t->angle / 10.0 * std::numbers::pi / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    const double dx = x - t->box.x, dy = y - t->box.y;
    return {static_cast<int32_t>(std::lround(t->box.x + dx * c + dy * s)),
            static_cast<int32_t>(std::lround(t->box.y - dx * s + dy * c))};
}

bool insideFrame(const TextElement* t, Point p) {
    const Rect& b = t->box;
    // The margins count as part of the text, and the right and lower edges are excluded: x 100,
    // width 50 and a margin of 10 accept 90 to 159.
    return p.x >= b.x - t->marginX && p.x < b.x + b.w + t->marginX && p.y >= b.y - t->marginY &&
           p.y < b.y + b.h + t->marginY;
}

void invalidateText(GraphDocument* d, GraphElement* e) {
    Rect b{};
    invalidateDocRect(d, *getElementBounds(e, &b));
}

// ---- Host call-backs of the edited text ----

void hostSetCapture(TextEditor* editor, int16_t on) {
    TextEditState* s = editingStateOf(editor, nullptr);
    if (!s) return;
    s->capturing = on ? 1 : 0;
    if (s->document->viewWindow) setWindowCapture(s->document->viewWindow, on);
}

void hostSetTimer(TextEditor* editor, int32_t milliseconds) {
    TextEditState* s = editingStateOf(editor, nullptr);
    // The ticks come back as timer messages, which textEditHandler passes to editorTimerTick.
    if (s && s->document->viewWindow) setWindowTimer(s->document->viewWindow, milliseconds);
}

// The editor grows its rectangle: the box follows, turned with the text.
void hostResizeBox(TextEditor* editor, Rect* box) {
    TextElement* t = nullptr;
    TextEditState* s = editingStateOf(editor, &t);
    if (!s || !box) return;
    GraphDocument* d = s->document;
    // Copied before the box changes, so the area left behind can be repainted as well.
    const Rect before = t->header.bounds;
    const double r = t->angle / 10.0 * std::numbers::pi / 180.0;
    // The editor's shift is measured along the text's own axes and has to be turned into page
    // axes. At an angle of 900, a shift of 10 down the text moves the box by 10 in x.
    const double dx = box->x - t->box.x, dy = box->y - t->box.y;
    t->box.x += static_cast<int32_t>(std::lround(dx * std::cos(r) + dy * std::sin(r)));
    t->box.y += static_cast<int32_t>(std::lround(-dx * std::sin(r) + dy * std::cos(r)));
    t->box.w = std::max(box->w, 1);
    t->box.h = std::max(box->h, 1);
    computeElementBounds(d, &t->header);
    // The editor does not draw while it takes over the new box; the invalidated areas bring the
    // repaint.
    const uint8_t updates = editor->state & kStateUpdates;
    editor->state &= static_cast<uint8_t>(~kStateUpdates);
    syncEditorBox(t);
    editor->state |= updates;
    invalidateDocRect(d, before);
    invalidateText(d, &t->header);
}

int16_t hostPushUndo(TextEditor* editor, DynArray* steps, int32_t totalSize, StringId label, int16_t) {
    TextElement* t = nullptr;
    TextEditState* s = editingStateOf(editor, &t);
    if (!s) return 0;
    GraphDocument* d = s->document;
    // The steps an undo records while it replays are the redo of that undo:
    // they join the undo list without starting a new action.
    const int16_t shared = (editor->changeState & kChangeReplay) ? 1 : 0;
    // When the undo list refuses the steps, 0 goes back to the editor and lastPush keeps its old
    // value.
    if (!pushElementUndo(d, &t->header, reinterpret_cast<intptr_t>(steps), 1, shared, label)) return 0;
    s->lastPush = steps;
    addUndoSize(d, totalSize);
    refreshWindowMenus(d);
    return 1;
}

// Typing merges only into this editing's own newest step list.
DynArray* hostLastUndo(TextEditor* editor, int32_t) {
    TextEditState* s = editingStateOf(editor, nullptr);
    // Null tells the editor to start a new step list: nothing was handed over in this editing yet,
    // or there is nothing to undo.
    if (!s || !s->lastPush || !s->document->frameWindow || !canUndoRedo(s->document->frameWindow, 1)) return nullptr;
    const intptr_t newest = peekUndoRecord(s->document, 1);
    // lastPush is compared by address and not followed, since its list may have left the undo list
    // meanwhile. An undo step from elsewhere on top of the list prevents merging.
    return newest == reinterpret_cast<intptr_t>(s->lastPush) ? reinterpret_cast<DynArray*>(newest) : nullptr;
}

void hostUndoMerged(TextEditor* editor, int32_t) {
    if (TextEditState* s = editingStateOf(editor, nullptr)) refreshWindowMenus(s->document);
}

// An auto-size text follows every change of its characters.
int32_t hostNotify(TextEditor* editor, int32_t what, void*) {
    TextElement* t = nullptr;
    TextEditState* s = editingStateOf(editor, &t);
    if (!s || what != kNotifyText) return 0;
    s->document->modified = 1;
    if (!t->autoSize) return 0;
    // Bounds and box are copied, because the relayout changes them in place.
    const Rect before = t->header.bounds;
    const Rect box = t->box;
    sendElementMessage(elementtype::text, s->document, elementmsg::relayout, &t->header, 0);
    // Typing that leaves the size alone needs no repaint of the whole element.
    if (box.w != t->box.w || box.h != t->box.h) {
        invalidateDocRect(s->document, before);
        invalidateText(s->document, &t->header);
    }
    return 0;
}

constexpr EditorHost kEditedTextHost{
    .scrollBy = nullptr,      // the page does not scroll with the text
    .extentChanged = nullptr, // no scroll bars of its own
    .setCapture = hostSetCapture,
    .setTimer = hostSetTimer,
    .resizeBox = hostResizeBox,
    .pushUndo = hostPushUndo,
    .lastUndo = hostLastUndo,
    .undoMerged = hostUndoMerged,
    .scrollRegion = nullptr, // moved lines are repainted
    .beginDrawing = nullptr,
    .notify = hostNotify,
};

// ---- The view's handler while a text is edited ----

int32_t normalHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
}

// Paints as the window does, with the text's rotation off the context.
int32_t paintWithoutRotation(GraphDocument* d, TextEditState* s, QplWindow* view, int32_t msg, intptr_t mp1,
                             intptr_t mp2) {
    // The window paints the page in page axes, so the text's rotation must be off meanwhile. It
    // returns after the drawing has finished; put back earlier, it could turn elements still being
    // drawn.
    if (s->rotated) popVgcMatrix(d->viewVgc);
    const int32_t result = normalHandler(view, msg, mp1, mp2);
    waitForDrawing(d);
    if (s->rotated && d->activeElement) pushTextRotation(d->viewVgc, asTextToolText(d->activeElement));
    return result;
}

int32_t textEditHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);

void endEditingAndTool(GraphDocument* d) { endTextEditing(d); }

// Window commands while editing (the graph window's numbers).
namespace editcmd {
constexpr int16_t save = 27, saveAs = 28, undo = 51, redo = 52, cut = 54, copy = 55, paste = 56, clear = 58;
constexpr int16_t selectAll = 64, deselect = 65, rulers = 96;
} // namespace editcmd

int32_t textCommand(GraphDocument* d, QplWindow* view, TextEditor* ed, int16_t command, intptr_t mp2) {
    switch (command) {
        case editcmd::save:
        // Editing ends before the window saves, so the element is back in its resting state when
        // the document is written.
        case editcmd::saveAs: endEditingAndTool(d); return normalHandler(view, qplmsg::command, command, mp2);
        case editcmd::cut: cutEditorSelection(ed, kCopyAll); return 1;
        case editcmd::copy: copyEditorToClipboard(ed, kCopyAll); return 1;
        case editcmd::paste: pasteIntoEditor(ed, kCopyAll); return 1;
        case editcmd::clear: deleteSelectionAsChange(ed); return 1;
        case editcmd::selectAll: {
            const TextPos from{0, 0}, to{ed->length, 0};
            setEditorSelection(ed, &from, &to, 1, 0);
            return 1;
        }
        // Setting the caret at the cursor collapses the selection without moving the cursor.
        case editcmd::deselect: setEditorCaret(ed, ed->cursor.offset, 1, 0); return 1;
        // Undo and redo also take this way: the steps of the editor lie in the document's undo
        // list, which the window serves.
        default: return normalHandler(view, qplmsg::command, command, mp2);
    }
}

int32_t textCommandState(GraphDocument* d, QplWindow* view, TextEditor* ed, int16_t command, intptr_t mp2) {
    // Anchor and cursor at the same offset mean that nothing is selected.
    const bool selection = ed->anchor.offset != ed->cursor.offset;
    switch (command) {
        case editcmd::save:
        case editcmd::saveAs:
        case editcmd::undo:
        case editcmd::redo: return normalHandler(view, qplmsg::commandState, command, mp2);
        case 49:
        case editcmd::selectAll:
        case 90:
        case 91:
        case 92:
        case 93:
        case 94:
        case 100: return cmdstate::enabled;
        case editcmd::paste: return canPasteIntoEditor(kCopyAll) ? cmdstate::enabled : 0;
        case editcmd::cut:
        case editcmd::copy:
        case editcmd::clear:
        case editcmd::deselect: return selection ? cmdstate::enabled : 0;
        case editcmd::rulers: return d->rulersShown ? 3 : 5;
        default: return 0;
    }
}

// Takes the document's editing state away and gives the edited text its
// resting state; the state, or null when none was there.
std::unique_ptr<TextEditState> takeEditState(GraphDocument* d) {
    auto it = std::find_if(editStates.begin(), editStates.end(), [d](const auto& s) { return s->document == d; });
    GraphElement* e = d->activeElement;
    // Both the state and the active element are needed; if one is missing nothing is changed.
    if (it == editStates.end() || !e) return nullptr;
    std::unique_ptr<TextEditState> state = std::move(*it);
    // With the state out of the list, editingStateOf finds nothing, so call-backs during the steps
    // below have no effect. endTextEditing therefore releases the capture itself.
    editStates.erase(it);
    TextElement* t = asTextToolText(e);
    TextEditor* ed = &t->editor;
    ed->state &= static_cast<uint8_t>(~kStateUndoOn);
    setEditorCaret(ed, ed->cursor.offset, 0, 0);
    // The caret is hidden while the rotation is still on the context; popped earlier, the caret
    // would be handled at the wrong place for a turned text.
    showEditorCaret(ed, 0);
    setEditorUpdate(ed, 0);
    setEditorActive(ed, 0);
    setEditorHost(ed, nullptr);
    setVgcClipRect(d->viewVgc, nullptr);
    // Matches the push made by startTextEditing, which happens for turned texts alone.
    if (state->rotated) popVgcMatrix(d->viewVgc);
    t->editing = 0;
    d->activeElement = nullptr;
    return state;
}

void dropEditState(GraphDocument* d) { takeEditState(d); }

// Ends editing and gives the view to the toolTextTool the palette asked for.
void switchToRequestedTool(GraphDocument* d, QplWindow* view, intptr_t toolTextTool, intptr_t subTool) {
    GraphElement* e = d->activeElement;
    // The flag and the count must change together, and an element already selected must not be
    // counted twice.
    if (e && !(e->flags & elementflag::selected)) {
        e->flags |= elementflag::selected;
        ++d->selectedCount;
    }
    // Editing closes first and leaves the view to the pointer tool; the requested tool is chosen
    // after that.
    endTextEditing(d);
    endTrackingAndSelectTool(view, static_cast<int16_t>(toolTextTool), static_cast<int16_t>(subTool));
}

int32_t textEditHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = graphDocumentOf(view);
    TextEditState* s = d ? stateOf(d) : nullptr;
    if (!s || !d->activeElement) return normalHandler(view, msg, mp1, mp2);
    // Events that the filter refuses while a drawing is in progress are answered with 0 and go no
    // further.
    if (!filterEventWhileDrawing(d, msg, mp1, mp2)) return 0;
    TextElement* t = asTextToolText(d->activeElement);
    TextEditor* ed = &t->editor;
    switch (msg) {
        case qplmsg::command: return textCommand(d, view, ed, static_cast<int16_t>(mp1), mp2);
        case qplmsg::commandState: return textCommandState(d, view, ed, static_cast<int16_t>(mp1), mp2);
        case qplmsg::paint:
        case qplmsg::beforePaint: return paintWithoutRotation(d, s, view, msg, mp1, mp2);
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            setVgcClipRect(d->viewVgc, nullptr);
            if (ev->button == 2) {
                if (ev->down) {
                    runEditorContextMenu(view, ed, ev, (s->editOptions & kEditEnterBreaks) ? 1 : 0);
                    // The menu may have opened the shared search dialog; its request is run on
                    // this text after the menu has returned.
                    SearchRequest* search = getSharedSearchRequest();
                    if (search->form.open) runEditorSearch(ed, nullptr, search);
                }
            } else if (ev->down && !s->capturing) {
                int32_t x = 0, y = 0;
                deviceToDocPoint(d, ev->x, ev->y, &x, &y);
                // The view's context carries the text's rotation: the point
                // is in the text's own axes.
                if (!insideFrame(t, Point{x, y})) {
                    // A press outside the frame ends the editing and is used up by that. The state
                    // is freed here, so the handler returns at once.
                    endTextEditing(d);
                    return 1;
                }
                editorMouseButton(ed, ev);
            } else {
                // Releases, and presses during a capture, reach the editor wherever the pointer
                // is, so a selection dragged beyond the frame can be finished.
                editorMouseButton(ed, ev);
            }
            refreshWindowMenus(d);
            return 1;
        }
        case qplmsg::key: {
            const auto* key = reinterpret_cast<const QplKeyEvent*>(mp1);
            if (isEscapeKey(key)) {
                endTextEditing(d);
                return 1;
            }
            // Enter is consumed without effect when the options do not let it break lines.
            if (key->kind == qplkey::named && key->code == qplkey::enter && !(s->editOptions & kEditEnterBreaks))
                return 1;
            if (key->kind == qplkey::named && key->code == qplkey::insert && (key->shift & qplshift::alt))
                insertSpecialChar(ed, 0);
            else
                editorKeyEvent(ed, key);
            refreshWindowMenus(d);
            return 1;
        }
        // Editing ends while the window is still there, then the window gets the message.
        case qplmsg::hideQuery: endTextEditing(d); return normalHandler(view, msg, mp1, mp2);
        case qplmsg::destroy:
            // The window goes with its document: the editing goes without
            // touching the window.
            dropEditState(d);
            return normalHandler(view, msg, mp1, mp2);
        case qplmsg::mouseMove:
            if (s->capturing) {
                editorMouseMove(ed, reinterpret_cast<const QplMouseEvent*>(mp1));
                return 1;
            }
            return normalHandler(view, msg, mp1, mp2);
        // The tick goes to the window's handler too, as the editor shares the window's timer.
        case qplmsg::timer: editorTimerTick(ed); return normalHandler(view, msg, mp1, mp2);
        case kToolRequestMessage: switchToRequestedTool(d, view, mp1, mp2); return normalHandler(view, msg, mp1, mp2);
        default: return normalHandler(view, msg, mp1, mp2);
    }
}

// ---- Creation ----

struct TextToolState {
    // Non-null while a box is being dragged. This blocks a second start, and clearing it turns the
    // handler into a pass-through.
    GraphDocument* document;
    // The first corner stays at the press; the second follows the pointer.
    int32_t x1, y1, x2, y2;
    // Tells whether the box is on the screen now. Drawing inverts, so an erase without a drawn box
    // would leave one behind.
    int16_t drawn;
    // Holds the press point as the grid origin for documents that snap from the start.
    int32_t lastX, lastY;
    int32_t minimumSize;
    int16_t subTool;
};
// Global: the box being dragged (the captured pointer allows one).
TextToolState toolTextTool{};

void drawRubberBox() {
    GraphDocument* d = toolTextTool.document;
    if (!d || !d->viewVgc) return;
    beginInvertDraw(d->viewVgc);
    setLineAttr(d->viewVgc, kOutlineViewPen);
    // The first corner is repeated to close the outline.
    const Point outline[5] = {{toolTextTool.x1, toolTextTool.y1},
                              {toolTextTool.x2, toolTextTool.y1},
                              {toolTextTool.x2, toolTextTool.y2},
                              {toolTextTool.x1, toolTextTool.y2},
                              {toolTextTool.x1, toolTextTool.y1}};
    drawPolyline(d->viewVgc, 5, outline);
}

void eraseRubberBox() {
    if (toolTextTool.drawn) drawRubberBox();
    toolTextTool.drawn = 0;
}

// A new text: drawn, recorded for undo, and edited at once.
void placeText(GraphDocument* d, const TextParams& params, int32_t x, int32_t y) {
    GraphElement* e = createElement(elementtype::text, d, &params);
    // Without an element nothing is recorded and no editing starts.
    if (!e) return;
    invalidateText(d, e);
    // The records are counted after the creation, so the count includes the new element.
    recordElementCreated(d, countRecords(d->elements, 1));
    d->modified = 1;
    // The creation is recorded before editing starts, so undo takes back the typing first and the
    // element after it.
    startTextEditing(d, e, x, y);
    refreshWindowMenus(d);
}

void endBoxTracking(GraphDocument* d) {
    // Erasing needs the document pointer, so it comes before the pointer is cleared.
    eraseRubberBox();
    toolTextTool.document = nullptr;
    setPointer(pointershape::arrow);
    if (d->viewWindow) endToolTracking(d->viewWindow, 0);
}

void finishBox(GraphDocument* d) {
    // A copy is taken because endBoxTracking resets the shared state before the corners are used.
    const TextToolState done = toolTextTool;
    endBoxTracking(d);
    // Both sides must exceed the minimum: with a minimum of 100, a box of 400 by 80 creates
    // nothing, nor does one of exactly 100 by 100.
    if (std::abs(done.x2 - done.x1) <= done.minimumSize || std::abs(done.y2 - done.y1) <= done.minimumSize) {
        refreshWindowMenus(d);
        return;
    }
    TextParams params{};
    defaultTextParams(d, done.x1, done.y1, done.x2, done.y2, &params);
    // A dragged box keeps the size it was given instead of following its text.
    params.autoSize = 0;
    if (done.subTool == 2) {
        params.marginX = params.marginY = kFramedMargin;
        params.line.packed = linebits::pack(0, 0, 0, linemode::drawn);
        params.line.width = 100;
        params.line.colour = ColourRecord{0, 0, 0, 255};
    }
    placeText(d, params, params.box.x, params.box.y);
}

void trackBox(GraphDocument* d, const QplMouseEvent* ev) {
    // The old box is erased while x2 and y2 still describe it.
    eraseRubberBox();
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    if (d->snapFromStart)
        snapToGrid(d, &p.x, &p.y, toolTextTool.lastX, toolTextTool.lastY);
    else
        snapToGrid(d, &p.x, &p.y, d->pageX, d->pageY);
    toolTextTool.x2 = p.x;
    toolTextTool.y2 = p.y;
    drawRubberBox();
    toolTextTool.drawn = 1;
    showSizeStatus(d, std::abs(toolTextTool.x2 - toolTextTool.x1), std::abs(toolTextTool.y2 - toolTextTool.y1));
}

int32_t textToolHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = toolTextTool.document;
    if (!d) return normalHandler(view, msg, mp1, mp2);
    if (!filterEventWhileDrawing(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseMove: trackBox(d, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            // Releasing button 1 completes the box; other button events abandon it without
            // creating a text.
            if (ev->button == 1 && !ev->down)
                finishBox(d);
            else
                endBoxTracking(d);
            return 1;
        }
        case qplmsg::key:
            if (isEscapeKey(reinterpret_cast<const QplKeyEvent*>(mp1))) {
                endBoxTracking(d);
                refreshWindowMenus(d);
                return 1;
            }
            return normalHandler(view, msg, mp1, mp2);
        case qplmsg::hideQuery: endBoxTracking(d); return normalHandler(view, msg, mp1, mp2);
        case qplmsg::paint: {
            const int32_t result = normalHandler(view, msg, mp1, mp2);
            waitForDrawing(d);
            // The paint covered the box, so it is drawn again once the page is finished.
            if (toolTextTool.drawn) drawRubberBox();
            return result;
        }
        default: return normalHandler(view, msg, mp1, mp2);
    }
}

} // namespace

void defaultTextParams(GraphDocument* d, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TextParams* out) {
    *out = TextParams{};
    // The corners may come in either order: (300, 200) and (100, 250) give x 100, y 200, width 200
    // and height 50.
    out->box = {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
    out->line = ElementLineAttr{{0, 0, 0, 255}, 100, 0};
    out->fill = ElementFillAttr{};
    TextFormat f{};
    f.font = d->defaultText.fontId;
    f.size = d->defaultText.size > 0 ? d->defaultText.size : 12000;
    f.colour = d->defaultText.colour;
    f.alignment = kAlignLeft;
    // The product is formed in 64 bits to avoid an overflow at large sizes. The size 12000 gives
    // 5291, the fraction being cut off.
    f.lineSpacing = static_cast<int32_t>(int64_t(f.size) * 1270 / 2880);
    out->format = f;
}

int16_t startTextTool(GraphDocument* d, int16_t subTool, int32_t x, int32_t y, int32_t minimumSize) {
    // A box already being dragged, in whichever document, blocks a new start, because the tracking
    // state is shared.
    if (!d || !d->viewWindow || toolTextTool.document) return 0;
    if (subTool != 1 && subTool != 2) {
        TextParams params{};
        defaultTextParams(d, x, y, x, y, &params);
        // Starts as a square of one line's height, at least 1 wide and high; the automatic size
        // then fits it to the text.
        params.box.w = params.box.h = std::max(params.format.lineSpacing, 1);
        params.autoSize = 1;
        placeText(d, params, x, y);
        return 1;
    }
    toolTextTool = TextToolState{};
    toolTextTool.document = d;
    toolTextTool.x1 = toolTextTool.x2 = toolTextTool.lastX = x;
    toolTextTool.y1 = toolTextTool.y2 = toolTextTool.lastY = y;
    toolTextTool.minimumSize = minimumSize;
    toolTextTool.subTool = subTool;
    setPointer(kTextToolCrossPointer);
    // The tracking state is complete before the handler that reads it is installed.
    setOverrideHandler(d->viewWindow, textToolHandler);
    setWindowCapture(d->viewWindow, 1);
    return 1;
}

int16_t startTextEditing(GraphDocument* d, GraphElement* e, int32_t x, int32_t y) {
    if (!d || !e || e->type != elementtype::text || !d->viewWindow) return 0;
    // Repeating the call for the text being edited succeeds without moving the caret.
    if (d->activeElement == e && stateOf(d)) return 1;
    // A document has one active element, so the editing of another text ends first.
    if (d->activeElement) endTextEditing(d);
    auto state = std::make_unique<TextEditState>();
    TextEditState* s = state.get();
    s->document = d;
    s->editOptions = kDefaultEditOptions;
    TextElement* t = asTextToolText(e);
    TextEditor* ed = &t->editor;
    d->activeElement = e;
    ed->host = d;
    ed->vgc = d->viewVgc;
    setEditorHost(ed, &kEditedTextHost);
    // When activation fails, the host and the active element are taken back. The state is not in
    // the list yet and goes with its local owner.
    if (!setEditorActive(ed, 1)) {
        setEditorHost(ed, nullptr);
        d->activeElement = nullptr;
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    editStates.push_back(std::move(state));
    t->editing = 1;
    if (d->tool != graphtool::text) selectTextTool(d);
    invalidateText(d, e);
    if (t->angle != 0) {
        // Pushed before the caret is placed and shown, so that it appears in the turned text.
        // rotated records that a pop is owed.
        pushTextRotation(d->viewVgc, t);
        s->rotated = 1;
    }
    const Point p = unrotatePoint(t, x, y);
    int32_t line = 0, column = 0;
    // A point that hits no text leaves the caret where the editor had it.
    if (hitTestEditor(ed, p.x, p.y, &line, &column)) {
        TextPos at{};
        makeTextPos(ed, line, column, &at);
        setEditorSelection(ed, &at, &at, 1, 0);
    }
    setEditorUpdate(ed, 1);
    showEditorCaret(ed, 1);
    if (d->undoEnabled)
        ed->state |= kStateUndoOn;
    else
        ed->state &= static_cast<uint8_t>(~kStateUndoOn);
    d->modified = 1;
    setPointer(pointershape::arrow);
    // Installed at the end, when state and active element are both in place; until then the
    // handler would just pass messages on.
    setOverrideHandler(d->viewWindow, textEditHandler);
    return 1;
}

int16_t endTextEditing(GraphDocument* d) {
    if (!d) return 0;
    GraphElement* e = d->activeElement;
    if (!e || !stateOf(d)) return 0;
    SearchRequest* search = getSharedSearchRequest();
    if (search->form.open) {
        // The search works on this text, so it is told to stop and its dialog is closed before the
        // editor is taken down.
        search->flags |= searchflag::stop;
        closeSearchDialog(search);
    }
    // Cannot be null here: the active element and the state were both checked above. e stays
    // usable although the document no longer names it as active.
    const std::unique_ptr<TextEditState> state = takeEditState(d);
    if (state->capturing && d->viewWindow) setWindowCapture(d->viewWindow, 0);
    // The groups around the text take its new size.
    if (e->groupNumber != 0) {
        // The bounds are recomputed from the outermost group, as the size of the text may have
        // changed inside it.
        GraphElement* top = outermostGroup(d, e, 0);
        if (top && top != e) computeElementBounds(d, top);
    }
    invalidateText(d, e);
    if (d->viewWindow) endToolTracking(d->viewWindow, 1);
    return 1;
}
