// The text control's window handler: the editor on the window's own screen
// context, the frame, input, the context menu, dropped files and the
// form's text requests.
#include "text/textcontrol.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/files/filetype.h"
#include "framework/resources/systemvalues.h"
#include "framework/windows/canvas.h"
#include "framework/windows/form.h"
#include "framework/windows/formevents.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "text/editorcommands.h"
#include "text/editormarkup.h"
#include "text/textedit.h"
#include "text/textlayout.h"
#include "text/textsearch.h"
#include "text/textundo.h"

namespace {

// Named keys of the key record.
constexpr int16_t kKeyChar = 1;
constexpr int16_t kKeyNamed = 2;
constexpr int16_t kEscChar = 27;
constexpr int16_t kKeyEsc = 8;
constexpr int16_t kKeyInsert = 9;
// File types that a drop may bring: not recognised, and text.
constexpr int16_t kFileTypeUnknown = 0;
constexpr int16_t kFileTypeText = 14;

// createTextControl stores the control in editor->host before it installs kTextControlHost, so
// each callback of that table can rely on this cast.
TextControl* controlOf(TextEditor* editor) { return static_cast<TextControl*>(editor->host); }

// The copy in captured steers the window handler: moves reach the editor only while it is set, and
// button 2 opens no menu during a drag.
void hostCapture(TextEditor* editor, int16_t on) {
    TextControl* c = controlOf(editor);
    c->captured = on;
    setWindowCapture(c->window, on);
}

void hostTimer(TextEditor* editor, int32_t milliseconds) { setWindowTimer(controlOf(editor)->window, milliseconds); }

// The engine passes the vertical distance first, while scrollWindow is given the horizontal one
// first, so the two swap places here.
void hostScroll(TextEditor* editor, int32_t dy, int32_t dx) { scrollWindow(controlOf(editor)->window, dx, dy); }

void hostExtent(TextEditor* editor, int32_t originY, int32_t height, int32_t originX, int32_t width) {
    QplWindow* w = controlOf(editor)->window;
    w->scrollX = originX;
    w->scrollY = originY;
    w->canvasWidth = width;
    w->canvasHeight = height;
    updateScrollBars(w, 3, 3);
}

// The horizontal distance is ignored: a region moves only up or down.
void hostScrollRegion(TextEditor* editor, Rect* region, int32_t, int32_t dy) {
    scrollWindowRect(controlOf(editor)->window, region, 0, dy);
}

// A change of the text while the user types or clicks is reported to the
// form as an event of the control's item, once the input is handled.
int32_t hostNotify(TextEditor* editor, int32_t what, void*) {
    if (what == kNotifyText) controlOf(editor)->edited = 1;
    return 0;
}

// key calls this last. The flag is cleared before the callback runs, so a change noted during the
// callback is not wiped afterwards, and c is not touched once the callback has returned.
void reportEdit(TextControl* c) {
    if (!c->edited) return;
    c->edited = 0;
    QplForm* form = c->window->parentForm;
    if (form && form->callback) form->callback(form, c->window->id);
}

// Opens the whole window for drawing again. paintControl leaves the draw bounds at the painted
// area, and anything drawn later outside that area needs them reset first.
void hostBeginDrawing(TextEditor* editor) {
    TextControl* c = controlOf(editor);
    Rect all{0, 0, 0, 0};
    int16_t w = 0, h = 0;
    getWindowSize(c->window, &w, &h);
    all.w = w;
    all.h = h;
    setVgcDrawBounds(c->vgc, &all);
    setVgcClipRect(c->vgc, nullptr);
}

constexpr EditorHost kTextControlHost{
    .scrollBy = hostScroll,
    .extentChanged = hostExtent,
    .setCapture = hostCapture,
    .setTimer = hostTimer,
    .resizeBox = nullptr,  // the box stays as the window gives it
    .pushUndo = nullptr,   // the control keeps no undo list: steps are dropped
    .lastUndo = nullptr,   // nothing merges
    .undoMerged = nullptr, // nothing to tell
    .scrollRegion = hostScrollRegion,
    .beginDrawing = hostBeginDrawing,
    .notify = hostNotify,
};

// The editor's box inside the frame. A window of 100 by 20 gives {1, 1, 97, 17}: columns 1 to 97,
// with the outline at 0 and 99. Tiny windows still get a box of at least 1 by 1.
Rect textBox(int32_t width, int32_t height) { return Rect{1, 1, std::max(width - 3, 1), std::max(height - 3, 1)}; }

void setFrameBounds(TextControl* c) { setVgcDrawBounds(c->vgc, &c->editor->frameRect); }

// The area must not be null. The frame is drawn whole on each paint, with the draw bounds set to
// the area; the editor is then asked only for the part that lies within its own box.
void paintControl(TextControl* c, const Rect* area) {
    int16_t width = 0, height = 0;
    getWindowSize(c->window, &width, &height);
    setVgcDrawBounds(c->vgc, area);
    setVgcClipRect(c->vgc, nullptr);
    // The frame is grey on all four sides, as the window system's fields
    // draw theirs: a lighter bottom and right edge vanished against the
    // white inside and the light dialog, and the box seemed cut there.
    LineAttr line = kDefaultLineAttr;
    line.width = 0;
    line.colour = ColourRecord{120, 120, 120, 135};
    setLineAttr(c->vgc, line);
    // The last pixels are width - 1 and height - 1, and the fifth point repeats the first to close
    // the outline.
    const Point outline[5] = {{0, 0}, {width - 1, 0}, {width - 1, height - 1}, {0, height - 1}, {0, 0}};
    drawPolyline(c->vgc, 5, outline);
    const Rect inner = textBox(width, height);
    Rect part;
    part.x = std::max(area->x, inner.x);
    part.y = std::max(area->y, inner.y);
    // Right and bottom are exclusive edges. For a window of 100 by 20 and an area {0, 0, 50, 50},
    // right is 50 and bottom 18, so part becomes {1, 1, 49, 17}. An area that touches only the
    // frame gives no positive size and skips the editor.
    const int32_t right = std::min(area->x + area->w, inner.x + inner.w);
    const int32_t bottom = std::min(area->y + area->h, inner.y + inner.h);
    part.w = right - part.x;
    part.h = bottom - part.y;
    if (part.w > 0 && part.h > 0) paintEditorRect(c->editor, &part);
}

void sizeControl(TextControl* c, int32_t width, int32_t height) {
    TextEditor* e = c->editor;
    const Rect box = textBox(width, height);
    // Lines wrap 3 units before the text rectangle ends: with width 100 and marginX 4 the text
    // rectangle is 89 wide and wrapWidth is 86. The lower limit keeps the width positive in
    // windows narrower than their margins.
    e->wrapWidth = std::max(width - 3 - 2 * e->marginX - 3, 1);
    QplWindow* w = c->window;
    w->stepX = w->stepY = 1;
    w->lineStepX = w->lineStepY = 32;
    // The window's view matches the text rectangle that setEditorRect derives from the box when
    // the box is not itself the text: for width 100 and marginX 4 both start at 5 and are 89 wide.
    // A change to textBox must be repeated here.
    const Rect visible{e->marginX + 1, e->marginY + 1, std::max(width - 2 * e->marginX - 3, 0),
                       std::max(height - 2 * e->marginY - 3, 0)};
    w->view = visible;
    w->hScrollArea = visible;
    w->vScrollArea = visible;
    w->scrollX = w->scrollY = 0;
    // Comes last because setEditorRect repaints at once when updates are on, and that should find
    // the window's scroll fields already set.
    setEditorRect(e, &box);
}

void mouseButton(TextControl* c, const QplMouseEvent* event) {
    setFrameBounds(c);
    // Only a press of button 2 outside a drag opens the menu; its release, and a press during a
    // drag, go on to the editor like the other button events.
    if (event->button == 2 && event->down && !c->captured) {
        runEditorContextMenu(c->window, c->editor, event, 1);
        SearchRequest* search = getSharedSearchRequest();
        // Tested after the menu has returned, so a search form that is open by then is served from
        // here. The call comes before the repaint, which therefore shows the text as the search
        // left it.
        if (search->form.open) runEditorSearch(c->editor, nullptr, search);
        hostBeginDrawing(c->editor);
        repaintEditor(c->editor);
        return;
    }
    editorMouseButton(c->editor, event);
}

void key(TextControl* c, const QplKeyEvent* event) {
    setFrameBounds(c);
    // Esc may come as the named key or as its character.
    if ((event->kind == kKeyNamed && event->code == kKeyEsc) || (event->kind == kKeyChar && event->code == kEscChar)) {
        // Both forms of Esc reach the form as the named key, with the shift state kept. The record
        // lives on the stack, so it is valid only during the call, and c is not used afterwards.
        const QplKeyEvent esc{kKeyEsc, kKeyNamed, event->shift, 0};
        forwardToForm(c->window->parentForm, 4, reinterpret_cast<intptr_t>(&esc), 0);
        return;
    }
    // The shift state must be exactly Ctrl: with a Shift bit added it is 5 to 7 instead of 4, and
    // the key goes to the editor.
    if (event->kind == kKeyNamed && event->code == kKeyInsert && event->shift == kKeyCtrl) {
        insertSpecialChar(c->editor, 0);
        hostBeginDrawing(c->editor);
    } else {
        // Drops a mark left by a change made outside a key, so that the form hears only of what
        // this key does.
        c->edited = 0;
        editorKeyEvent(c->editor, event);
    }
    repaintEditor(c->editor);
    reportEdit(c);
}

void activate(TextControl* c, bool on) {
    setFrameBounds(c);
    if (on) {
        // The caret comes last, since showEditorCaret returns without effect while kStateUpdates
        // is clear.
        if (setEditorActive(c->editor, 1)) {
            setEditorUpdate(c->editor, 1);
            showEditorCaret(c->editor, 1);
        }
        return;
    }
    // The reverse order of activation: the caret has to be hidden while updates are still on, or
    // showEditorCaret would ignore the call and leave its count and timer as they were.
    showEditorCaret(c->editor, 0);
    setEditorActive(c->editor, 0);
    setEditorUpdate(c->editor, 0);
}

// The window's user data is cleared before anything is freed, so a message that still arrives
// finds no control and textControlHandler answers 0. The slot is cleared only while it holds this
// window; a caller may have put another there.
void destroyControl(TextControl* c) {
    noteWindowAlive(c->window, 0);
    // The form's slot forgets the window that goes.
    if (c->slot && *c->slot == c->window) *c->slot = nullptr;
    c->window->userData = nullptr;
    closeVgc(c->vgc);
    freeTextEditor(c->editor);
    delete c->editor;
    delete c;
}

// Replaces the whole text. The result is 0 when the old text could not be deleted; otherwise it is
// that of the load or the layout. The change bracket is closed on each path.
int32_t setText(TextControl* c, const char* markup, const TextFormat* start) {
    TextEditor* e = c->editor;
    bracketEditorChange(e, 1, 0);
    int32_t result = 0;
    if (deleteEditorText(e, 0, e->length)) {
        // Cleared between deleting and loading, so that removing the old text does not by itself
        // leave the text marked as changed.
        e->state &= static_cast<uint8_t>(~kStateChanged);
        if (start) e->baseFormat = *start;
        // Null and empty markup are treated alike: the text stays empty but is laid out again,
        // since the base format may just have changed.
        if (markup && *markup)
            result = loadEditorMarkup(e, markup, static_cast<int32_t>(std::strlen(markup)), start);
        else
            result = layoutEditorText(e);
    }
    bracketEditorChange(e, 0, 0);
    return result;
}

int32_t getText(TextControl* c, const TextControlRequest* request) {
    if (!request || !request->buffer || request->size <= 0) return 0;
    const int32_t n = getEditorMarkupLength(c->editor, request->format, nullptr, 0);
    const int16_t all = getEditorMarkup(c->editor, request->buffer, request->size, request->format, nullptr, 0);
    // The closing zero needs one byte more than the markup: with size 10, a length of 9 puts it at
    // index 9, while a length of 10 leaves the buffer without one.
    if (n < request->size) request->buffer[n] = 0;
    return all;
}

// Shared by drag over, which receives the type itself, and drop, which works it out from the path,
// so both give the same answer for the same file.
bool acceptsFileType(intptr_t type) { return type == kFileTypeUnknown || type == kFileTypeText; }

} // namespace

// The handler identifies the window's kind; without that test the user data of another window
// would be read as a TextControl. A control that is being destroyed gives null too.
TextControl* textControlOf(QplWindow* window) {
    if (!window || window->handler != textControlHandler) return nullptr;
    return static_cast<TextControl*>(window->userData);
}

int16_t createTextControl(QplWindow* window, QplWindow** slot) {
    auto* c = new (std::nothrow) TextControl{};
    if (!c) return 0;
    window->userData = c;
    window->helpPanel = 0;
    window->menuHelpCallback = nullptr;
    if (slot) *slot = window;
    c->window = window;
    c->slot = slot;
    c->vgc = openVgc(kDeviceScreen, 0, window, nullptr);
    if (!c->vgc) {
        window->userData = nullptr;
        delete c;
        return 0;
    }
    c->editor = new (std::nothrow) TextEditor{};
    int16_t width = 0, height = 0;
    getWindowSize(window, &width, &height);
    const Rect box = textBox(width, height);
    // freeTextEditor also runs when initTextEditor has failed, so it must cope with an editor that
    // is only partly set up. The context is closed after the editor that was given it.
    if (!c->editor || !initTextEditor(c->editor, c->vgc, &box)) {
        if (c->editor) {
            freeTextEditor(c->editor);
            delete c->editor;
        }
        closeVgc(c->vgc);
        window->userData = nullptr;
        delete c;
        return 0;
    }
    c->editor->host = c;
    setEditorHost(c->editor, &kTextControlHost);
    return 1;
}

int32_t textControlHandler(QplWindow* window, int32_t msg, intptr_t mp1, intptr_t mp2) {
    if (msg == qplmsg::create) {
        // The form hands over its item's control data, whose first field is
        // the slot for the window.
        auto** slot = reinterpret_cast<QplWindow**>(mp1);
        return createTextControl(window, slot);
    }
    auto* c = static_cast<TextControl*>(window->userData);
    // The editor test covers messages that arrive while createTextControl is still at work: the
    // user data is set before the context is opened and the editor exists.
    if (!c || !c->editor) return 0;
    switch (msg) {
        case qplmsg::paint: paintControl(c, reinterpret_cast<const Rect*>(mp1)); return 1;
        case qplmsg::mouseButton: mouseButton(c, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::key: key(c, reinterpret_cast<const QplKeyEvent*>(mp1)); return 1;
        case qplmsg::size: sizeControl(c, static_cast<int32_t>(mp1), static_cast<int32_t>(mp2)); return 0;
        case qplmsg::activate: activate(c, mp1 != 0); return 0;
        case qplmsg::scrolled:
            setEditorOrigin(c->editor, static_cast<int32_t>(mp1), static_cast<int32_t>(mp2));
            return 0;
        case qplmsg::mouseMove:
            setPointer(pointershape::arrow);
            if (c->captured) editorMouseMove(c->editor, reinterpret_cast<const QplMouseEvent*>(mp1));
            return 1;
        case qplmsg::destroy: destroyControl(c); return 1;
        case qplmsg::timer:
            setFrameBounds(c);
            editorTimerTick(c->editor);
            return 1;
        case qplmsg::dragOver: return acceptsFileType(mp1) ? 1 : 0;
        case qplmsg::drop: {
            // The window library hands over the path and the drop point: the
            // type comes from the path, as it did for the drag over.
            const auto* path = reinterpret_cast<const char*>(mp1);
            if (!path || !acceptsFileType(getFileType(path))) return 0;
            return insertTextFile(c->editor, path);
        }
        case qplmsg::formFocus: return 0;
        case 40: return 1;
        case kTextControlSetText:
            return setText(c, reinterpret_cast<const char*>(mp1), reinterpret_cast<const TextFormat*>(mp2));
        case kTextControlGetText: return getText(c, reinterpret_cast<const TextControlRequest*>(mp1));
        // The length goes out through mp1 and the answer is 1 either way. Without mp1 nothing is
        // measured, and the format at mp2 is not filled in.
        case kTextControlTextLength:
            if (mp1)
                *reinterpret_cast<int32_t*>(mp1) =
                    getEditorMarkupLength(c->editor, reinterpret_cast<TextFormat*>(mp2), nullptr, 0);
            return 1;
        case 104: return 1;
        default: return 0;
    }
}
