// Keyboard, mouse and timer input of a TextEditor.
#include <algorithm>

#include "framework/base/muldiv.h"
#include "framework/resources/systemvalues.h"
#include "framework/windows/windowmessages.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"
#include "text/textedit.h"
#include "text/texthost.h"
#include "text/textlayout.h"
#include "text/textundo.h"

namespace {

// Named key codes.
constexpr int16_t kKeyEnter = 1, kKeyUp = 3, kKeyDown = 4, kKeyLeft = 5, kKeyRight = 6, kKeyTab = 7;
constexpr int16_t kTextInputKeyInsert = 9, kKeyDelete = 10, kKeyBackspace = 11, kKeyHome = 12, kKeyEnd = 13;
constexpr int16_t kKeyPageUp = 14, kKeyPageDown = 15;

bool readOnly(const TextEditor* editor) { return (editor->flags & kEditorReadOnly) != 0; }

// Scrolls the view by the height of the text rectangle first, then moves the caret by the number
// of lines estimated to fit in it. The estimate uses the base format, not the real line heights,
// so the caret can land on a different row of the view.
void pageKey(TextEditor* editor, int32_t direction, int16_t extend) {
    int32_t height = editor->textRect.h;
    scrollEditor(editor, direction * height, 0);
    const TextFormat& base = editor->baseFormat;
    // The line height is the larger of size and spacing, at least 8000 thousandths of a point,
    // turned into drawing units. With size 12000, no larger spacing and 25400 units per inch it is
    // 12000 * 25400 / 72000 = 4233, so a rectangle 42330 high moves the caret 10 lines.
    int32_t step = mulDiv(std::max({base.size, base.lineSpacing, int32_t(8000)}),
                          editor->vgc ? editor->vgc->unitsPerInch[1] : 25400, 72000);
    // Keeps the division below from dividing by zero when the scale is tiny.
    if (step <= 0) step = 1;
    moveEditorCaret(editor, direction * (height / step), 0, extend);
}

void deleteKey(TextEditor* editor, bool ctrl) {
    // The opening and closing bracket calls enclose the whole edit, and the closing one supplies
    // its label. Every path through the function must reach the closing call.
    bracketEditorChange(editor, 1, 0);
    if (editor->anchor.offset != editor->cursor.offset) {
        deleteEditorSelection(editor);
    } else if (ctrl) {
        int32_t line, column;
        getLineAndColumn(editor, &editor->cursor, &line, &column);
        // Ctrl deletes from the caret to the end of the line's text. With the caret already there
        // the range is empty and deleteEditorText leaves the text alone.
        int32_t end = getEditorLine(editor, line)->start + getLineTextLength(editor, line);
        deleteEditorText(editor, editor->cursor.offset, end);
    } else {
        // At the end of the text the range is clamped to nothing, so no test is needed here.
        deleteEditorText(editor, editor->cursor.offset, editor->cursor.offset + 1);
    }
    bracketEditorChange(editor, 0, ids::framework::deleting);
}

void backspaceKey(TextEditor* editor) {
    bracketEditorChange(editor, 1, 0);
    if (editor->anchor.offset != editor->cursor.offset)
        deleteEditorSelection(editor);
    else if (editor->cursor.offset > 0)
        deleteEditorText(editor, editor->cursor.offset - 1, editor->cursor.offset);
    bracketEditorChange(editor, 0, ids::framework::deleting);
}

// Pointer point (device units) to a point of the context's drawing units.
void toDrawPoint(TextEditor* editor, int32_t* x, int32_t* y) {
    // Without a context, or with no conversion in it, the point stays as it came.
    Vgc* vgc = editor->vgc;
    if (vgc && vgc->fromLogical.point) vgc->fromLogical.point(&vgc->fromLogical, *x, *y, x, y);
}

void stopAutoScroll(TextEditor* editor) {
    // The host's timer is touched just when a scroll step was set, so a drag that stayed inside
    // the text leaves it alone.
    if (editor->input->scrollStepX == 0 && editor->input->scrollStepY == 0) return;
    editor->input->scrollStepX = 0;
    editor->input->scrollStepY = 0;
    setHostTimer(editor, 0);
}

void extendTo(TextEditor* editor, int32_t x, int32_t y, int16_t scroll) {
    const Rect& t = editor->textRect;
    // A pointer outside the rectangle selects up to the nearest edge. With t.x 10 and t.w 100, x
    // is held to 10..109, the last unit still inside.
    x = std::clamp(x, t.x, t.x + t.w - 1);
    y = std::clamp(y, t.y, t.y + t.h - 1);
    int32_t line, column;
    if (!hitTestEditor(editor, x, y, &line, &column)) return;
    // The anchor is copied because the selection call gets it by pointer while it sets the
    // editor's own anchor.
    TextPos pos, anchor = editor->anchor;
    makeTextPos(editor, line, column, &pos);
    setEditorSelection(editor, &anchor, &pos, 1, scroll);
}

} // namespace

int16_t handleEditorKey(TextEditor* editor, int16_t code, int16_t kind, int16_t shift) {
    bool extend = (shift & kKeyShift) != 0;
    bool ctrl = (shift & kKeyCtrl) != 0;
    // Kind 1 carries a character and kind 2 a named key; other kinds return 0. In a read-only
    // editor an editing key does nothing but still counts as handled.
    if (kind == 1) {
        if (!readOnly(editor)) typeEditorChar(editor, static_cast<char>(code));
        return 1;
    }
    if (kind != 2) return 0;
    int32_t line = editor->cursorLine;
    switch (code) {
        case kKeyEnter:
            if (!readOnly(editor)) typeEditorChar(editor, '\n');
            break;
        case kKeyUp: moveEditorCaret(editor, -1, 0, extend); break;
        case kKeyDown: moveEditorCaret(editor, 1, 0, extend); break;
        case kKeyLeft: moveEditorCaret(editor, 0, -1, extend); break;
        case kKeyRight: moveEditorCaret(editor, 0, 1, extend); break;
        case kKeyTab:
            if (!readOnly(editor)) typeEditorChar(editor, '\t');
            break;
        case kTextInputKeyInsert:
            // The caret is taken off before the mode flips and put back after, so it isn't on
            // screen while the mode changes.
            removeEditorCaret(editor);
            editor->state ^= kStateOvertype;
            restoreEditorCaret(editor);
            break;
        case kKeyDelete:
            if (!readOnly(editor)) deleteKey(editor, ctrl);
            break;
        case kKeyBackspace:
            if (!readOnly(editor) && (shift & (kKeyShift | kKeyCtrl | kKeyAlt)) == 0) backspaceKey(editor);
            break;
        case kKeyHome: moveCaretToLineColumn(editor, ctrl ? 0 : line, 0, 1, extend); break;
        case kKeyEnd: {
            // Ctrl picks the last line of the text, otherwise the caret's line; the column is then
            // the end of that line's text.
            int32_t target = ctrl ? getLineCount(editor) - 1 : line;
            moveCaretToLineColumn(editor, target, getLineTextLength(editor, target), 1, extend);
            break;
        }
        case kKeyPageUp: pageKey(editor, -1, extend); break;
        case kKeyPageDown: pageKey(editor, 1, extend); break;
        default: return 0;
    }
    return 1;
}

int16_t handleEditorMouseButton(TextEditor* editor, int16_t button, int16_t down, int16_t clicks, int32_t x, int32_t y,
                                int16_t shift) {
    if (!editor->input || button != 1) return 0;
    beginEditorDrawing(editor);
    toDrawPoint(editor, &x, &y);
    EditorInput* input = editor->input;
    if (down) {
        int32_t line, column;
        if (!hitTestEditor(editor, x, y, &line, &column)) return 0;
        // Shift moves the free end of an existing selection and keeps its anchor. With nothing
        // selected the press goes on as a plain one.
        if ((shift & kKeyShift) && editor->anchor.offset != editor->cursor.offset) {
            TextPos pos, anchor = editor->anchor;
            makeTextPos(editor, line, column, &pos);
            setEditorSelection(editor, &anchor, &pos, 1, 1);
            return 1;
        }
        // A word selection starts no drag: selecting stays 0, so following moves are ignored.
        if (clicks >= 2) {
            selectWordOrBracket(editor, line, column);
            return 1;
        }
        // The press position is kept as line and column, since the first real move and a release
        // without a drag both put the caret back there. Capture lets moves outside the view reach
        // the editor during the drag.
        input->pressLine = line;
        input->pressColumn = column;
        input->selecting = 1;
        input->dragged = 0;
        input->lastX = x;
        input->lastY = y;
        moveCaretToLineColumn(editor, line, column, 1, 0);
        setHostCapture(editor, 1);
        return 1;
    }
    if (!input->selecting) return 1;
    // After a drag the selection stands and its end is brought into view, because extendTo was
    // told not to scroll while the view was scrolling by itself.
    if (input->dragged)
        scrollCursorIntoView(editor);
    else
        moveCaretToLineColumn(editor, input->pressLine, input->pressColumn, 1, 0);
    stopAutoScroll(editor);
    input->selecting = 0;
    setHostCapture(editor, 0);
    return 1;
}

int16_t handleEditorMouseMove(TextEditor* editor, int32_t x, int32_t y) {
    EditorInput* input = editor->input;
    if (!input || !input->selecting) return 0;
    toDrawPoint(editor, &x, &y);
    const Rect& t = editor->textRect;
    bool inside = x >= t.x && x < t.x + t.w && y >= t.y && y < t.y + t.h;
    int32_t cx = std::clamp(x, t.x, t.x + t.w - 1), cy = std::clamp(y, t.y, t.y + t.h - 1);
    int32_t line, column;
    hitTestEditor(editor, cx, cy, &line, &column);
    TextPos now;
    makeTextPos(editor, line, column, &now);
    // A move that stays on the same character changes nothing. Outside the rectangle a drag under
    // way goes on regardless, because the view has to keep scrolling even when the position is the
    // same.
    if (now.offset == editor->cursor.offset && (inside || !input->dragged)) return 1;
    // The drag begins with the first move to another character. Setting the caret at the press
    // position fixes the anchor that extendTo then extends from.
    if (!input->dragged) {
        input->dragged = 1;
        moveCaretToLineColumn(editor, input->pressLine, input->pressColumn, 1, 0);
    }
    // Kept unclamped for editorTimerTick, which repeats the extension from here while the pointer
    // rests outside.
    input->lastX = x;
    input->lastY = y;
    if (inside) {
        stopAutoScroll(editor);
        extendTo(editor, x, y, 1);
        return 1;
    }
    int32_t step = pageToDraw(editor, editor->baseFormat.lineSpacing);
    input->scrollStepX = x < t.x ? -step : (x >= t.x + t.w ? step : 0);
    input->scrollStepY = y < t.y ? -step : (y >= t.y + t.h ? step : 0);
    // Vertical scrolling doubles 18 units beyond the edge. With t.y 100 and t.h 200, y 81 and y
    // 318 scroll two steps, while y 82 and y 317 scroll one.
    if ((y < t.y - 18) || (y >= t.y + t.h + 18)) input->scrollStepY *= 2;
    scrollEditor(editor, input->scrollStepY, input->scrollStepX);
    int32_t rate = getSystemMetric(4);
    // The metric is taken as repeats per second: 20 gives a tick every 50 ms. Zero or less falls
    // back to 100 ms, which also avoids the division.
    setHostTimer(editor, rate > 0 ? 1000 / rate : 100);
    extendTo(editor, x, y, 0);
    return 1;
}

// One timer serves both auto-scroll and caret blinking. A scrolling tick returns early, so the
// caret doesn't blink in it; blinking needs updates on, nothing selected and a caret present.
void editorTimerTick(TextEditor* editor) {
    EditorInput* input = editor->input;
    if (input && input->selecting && input->dragged && (input->scrollStepX || input->scrollStepY)) {
        scrollEditor(editor, input->scrollStepY, input->scrollStepX);
        extendTo(editor, input->lastX, input->lastY, 0);
        return;
    }
    if ((editor->state & kStateUpdates) && editor->anchor.offset == editor->cursor.offset && editor->caretCount > 0)
        blinkEditorCaret(editor);
}

int16_t editorKeyEvent(TextEditor* editor, const QplKeyEvent* event) {
    return handleEditorKey(editor, event->code, event->kind, event->shift);
}

int16_t editorMouseButton(TextEditor* editor, const QplMouseEvent* event) {
    return handleEditorMouseButton(editor, event->button, event->down, event->clicks, event->x, event->y, event->shift);
}

int16_t editorMouseMove(TextEditor* editor, const QplMouseEvent* event) {
    return handleEditorMouseMove(editor, event->x, event->y);
}
