// Drawing a TextEditor: background, lines with their formats and
// underlines, the inverted selection and the caret; scrolling the view.
#include "text/textlayout.h"

#include <algorithm>

#include "framework/resources/systemvalues.h"
#include "graphics/draw.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "text/texthost.h"
#include "text/textmeasure.h"
#include "text/textruns.h"

namespace {

constexpr int32_t kMaxPositioned = 254;

// Leaves its fill and draw mode behind in the context, so whoever draws next sets its own. Empty
// or negative sizes draw nothing.
void fillSolid(Vgc* vgc, const Rect& rect, const ColourRecord& colour, int16_t mode) {
    if (rect.w <= 0 || rect.h <= 0) return;
    FillAttr fill{};
    fill.kind = kFillSolid;
    fill.colour = colour;
    setFillAttr(vgc, fill);
    vgc->drawMode = mode;
    drawRect(vgc, rect);
}

// Inverts by drawing in mode 3, where a second pass over the same pixels undoes the first. The box
// is therefore cut to the text and to the limit, so that pixels outside a partial repaint keep
// their state.
void invertBox(TextEditor* editor, Rect box, const Rect* limit) {
    Rect clipped;
    if (!intersectRect(&clipped, box, editor->textRect)) return;
    if (limit && !intersectRect(&clipped, clipped, *limit)) return;
    fillSolid(editor->vgc, clipped, ColourRecord{0, 0, 0, 255}, 3);
}

// Line tops count from the start of the text. With textRect.y 5, originY 40 and a top of 64, the
// line appears at 29.
int32_t lineScreenTop(const TextEditor* editor, int32_t line) {
    return editor->textRect.y - editor->originY + getEditorLine(editor, line)->top;
}

int32_t columnScreenX(TextEditor* editor, int32_t line, int32_t column) {
    return editor->textRect.x - editor->originX + getColumnX(editor, line, column, nullptr);
}

void clearClip(TextEditor* editor) {
    if (!(editor->flags & kEditorNoClip)) setVgcClipRect(editor->vgc, nullptr);
}

// The caret box of the cursor, drawing units on the screen.
Rect caretBox(TextEditor* editor) {
    int32_t line, column;
    getLineAndColumn(editor, &editor->cursor, &line, &column);
    // Needs at least one line, or the index becomes -1; invertCaret checks the count before it
    // calls.
    if (line >= editor->lines.count) line = editor->lines.count - 1;
    int32_t charWidth = 0;
    int32_t x = editor->textRect.x - editor->originX + getColumnX(editor, line, column, &charWidth);
    Vgc* vgc = editor->vgc;
    // The bar is 2 logical units wide in device units, or plain 2 without a conversion, and at
    // least 1 so that it cannot vanish at small scales.
    int32_t width = (vgc && vgc->fromLogical.lengthX) ? vgc->fromLogical.lengthX(&vgc->fromLogical, 2) : 2;
    if (width < 1) width = 1;
    // In overtype mode the caret covers the character it would replace; where that is no wider
    // than the bar, the bar stays.
    if ((editor->state & kStateOvertype) && charWidth > width) width = charWidth;
    return Rect{x, lineScreenTop(editor, line), width, getEditorLine(editor, line)->height};
}

// Cut to the frame and not to the text, so a caret at the edge of the text still shows in the
// margin. It does not touch kStateCaretDrawn: a caller that turns the caret on or off must change
// that bit along with it.
void invertCaret(TextEditor* editor) {
    if (!editor->vgc || editor->lines.count == 0) return;
    Rect box = caretBox(editor);
    Rect clipped;
    if (!intersectRect(&clipped, box, editor->frameRect)) return;
    fillSolid(editor->vgc, clipped, ColourRecord{0, 0, 0, 255}, 3);
}

bool selectionEmpty(const TextEditor* editor) { return editor->anchor.offset == editor->cursor.offset; }

} // namespace

// Draws from the given column on, but measures the whole line, so the characters keep the places
// they have in a full drawing. Underlines go first and the text over them.
void drawEditorLine(TextEditor* editor, int32_t line, int32_t top, int32_t column) {
    Vgc* vgc = editor->vgc;
    if (!vgc || line < 0 || line >= editor->lines.count) return;
    const EditorLine* l = getEditorLine(editor, line);
    LineShape shape;
    measureEditorLine(editor, line, &shape);
    const TextFormat& paragraph = *getParagraphFormatOfLine(editor, line);
    bool endsWithNewline = l->length > 0 && editor->text[l->start + l->length - 1] == '\n';
    // Paragraph spacing belongs to the line's height, but only a paragraph's first line has the
    // space before and only a line ending in a newline the space after. The baseline lies at three
    // quarters of the rest: height 32 with 4 before and 4 after leaves 24, so it is 4 + 18 = 22
    // below the top.
    int32_t before = shape.first ? pageToDraw(editor, paragraph.spaceBefore) : 0;
    int32_t after = endsWithNewline ? pageToDraw(editor, paragraph.spaceAfter) : 0;
    int32_t rest = l->height - before - after;
    int32_t baseline = top + before + rest * 3 / 4;
    int32_t left = editor->textRect.x - editor->originX + shape.startX;

    // Running sums of the advances: 5, 7, 6 give 0, 5, 12, 18. The extra entry is the line's right
    // end, which an underline reaching the last character reads.
    std::vector<int32_t> xs(static_cast<size_t>(shape.count) + 1, 0);
    for (int32_t i = 0; i < shape.count; ++i) xs[i + 1] = xs[i] + shape.advances[i];
    std::vector<int32_t> formatOf(static_cast<size_t>(shape.count), -1);
    for (int32_t i = 0; i < shape.count; ++i) formatOf[i] = getFormatIndexAt(editor, l->start + i);
    // A negative index stands for the base format, which has no entry in the format table.
    auto formatAt = [&](int32_t i) -> const TextFormat& {
        return formatOf[i] < 0 ? editor->baseFormat : getFormatEntry(editor, formatOf[i])->format;
    };

    // Underlines: one bar per stretch of underlined characters.
    int32_t thickness = std::max(1, l->height / 20);
    for (int32_t i = std::max(column, 0); i < shape.count;) {
        if (!(formatAt(i).charFlags & kCharUnderline)) {
            ++i;
            continue;
        }
        int32_t j = i;
        while (j < shape.count && (formatAt(j).charFlags & kCharUnderline) && formatOf[j] == formatOf[i]) ++j;
        fillSolid(vgc, Rect{left + xs[i], baseline + l->height / 20, xs[j] - xs[i], thickness}, formatAt(i).colour, 1);
        i = j;
    }

    // Text: one positioned call per format (at most 254 characters each),
    // blanks left out; metafile variant 9 and EPS get stretches of
    // consecutive characters instead, blanks included.
    const bool stretches = vgc->kind == kDeviceWmf2 || vgc->kind == kDeviceEps;
    std::vector<bool> done(static_cast<size_t>(shape.count), false);
    std::vector<char> chars;
    std::vector<int32_t> offsets;
    // Draws what has been collected in one format and empties both lists, so calling it with
    // nothing collected is harmless.
    auto flush = [&](const TextFormat& format) {
        if (chars.empty()) return;
        selectEditorFormat(editor, &format);
        int32_t y = baseline;
        int32_t size = sizeToDraw(editor, format.size);
        // y grows downwards: at a size of 12, superscript is raised by 4 and subscript lowered by
        // 3.
        if (format.charFlags & kCharSuperscript) y -= size / 3;
        if (format.charFlags & kCharSubscript) y += size / 4;
        for (size_t from = 0; from < chars.size(); from += kMaxPositioned) {
            int32_t n = static_cast<int32_t>(std::min<size_t>(kMaxPositioned, chars.size() - from));
            // Each piece is placed by its own first character. 300 characters go out as 254 and
            // 46, and offsets 100, 107 become 0, 7 drawn from left + 100.
            int32_t base = offsets[from];
            std::vector<int32_t> relative(offsets.begin() + from, offsets.begin() + from + n);
            for (auto& o : relative) o -= base;
            vgc->drawMode = 2;
            drawCharsPositioned(vgc, left + base, y, n, chars.data() + from, relative.data());
        }
        chars.clear();
        offsets.clear();
    };
    for (int32_t i = std::max(column, 0); i < shape.count; ++i) {
        if (done[i]) continue;
        int32_t index = formatOf[i];
        const TextFormat& format = formatAt(i);
        // Gathers characters of one format across the rest of the line, past those of other
        // formats. With formats 0, 1, 0 the first pass takes characters 0 and 2 and the second
        // takes 1; in stretches mode the break makes that three calls. done keeps a character from
        // being drawn twice.
        for (int32_t j = i; j < shape.count; ++j) {
            if (formatOf[j] != index || done[j]) {
                if (stretches) break;
                continue;
            }
            done[j] = true;
            char c = editor->text[l->start + j];
            // A skipped blank is already marked done, and its gap remains because later characters
            // take their offsets from xs.
            if (!stretches && (c == ' ' || c == '\t')) continue;
            // A tab ends the stretch, so the text after it starts a new call at its own position.
            if (stretches && c == '\t') {
                flush(format);
                continue;
            }
            chars.push_back(c);
            offsets.push_back(xs[j]);
        }
        flush(format);
    }
}

void invertEditorRange(TextEditor* editor, int32_t from, int32_t to, const Rect* area) {
    if (!editor->vgc || from == to || editor->lines.count == 0) return;
    // Accepts the ends in either order. The second field tells the end of a wrapped line from the
    // start of the next, which share one offset; an end that is neither anchor nor cursor gets 0.
    TextPos a{std::min(from, to), 0}, b{std::max(from, to), 0};
    // The stored ends keep their end-of-line flags.
    if (editor->anchor.offset == a.offset)
        a = editor->anchor;
    else if (editor->cursor.offset == a.offset)
        a = editor->cursor;
    if (editor->cursor.offset == b.offset)
        b = editor->cursor;
    else if (editor->anchor.offset == b.offset)
        b = editor->anchor;
    int32_t line1, column1, line2, column2;
    getLineAndColumn(editor, &a, &line1, &column1);
    getLineAndColumn(editor, &b, &line2, &column2);
    int32_t x1 = columnScreenX(editor, line1, column1);
    int32_t x2 = columnScreenX(editor, line2, column2);
    const Rect& t = editor->textRect;
    if (line1 == line2) {
        invertBox(editor, Rect{x1, lineScreenTop(editor, line1), x2 - x1, getEditorLine(editor, line1)->height}, area);
        return;
    }
    // Over several lines the first is inverted from its column to the right edge of the text,
    // those between in full width, and the last up to its column.
    invertBox(editor, Rect{x1, lineScreenTop(editor, line1), t.x + t.w - x1, getEditorLine(editor, line1)->height},
              area);
    for (int32_t l = line1 + 1; l < line2; ++l)
        invertBox(editor, Rect{t.x, lineScreenTop(editor, l), t.w, getEditorLine(editor, l)->height}, area);
    // Starting at the area's left edge is enough, because invertBox cuts the box to the text and
    // the area anyway.
    int32_t left = area ? area->x : t.x;
    invertBox(editor, Rect{left, lineScreenTop(editor, line2), x2 - left, getEditorLine(editor, line2)->height}, area);
}

void paintEditorRect(TextEditor* editor, const Rect* area) {
    Vgc* vgc = editor->vgc;
    if (!vgc) return;
    Rect part;
    // An editor with the input can have its own background. With kFillNone nothing is erased, and
    // the text is drawn over what is already there.
    const FillAttr& background = editor->input ? editor->backgroundActive : editor->backgroundInactive;
    if (intersectRect(&part, *area, editor->frameRect) && background.kind != kFillNone) {
        clearClip(editor);
        setFillAttr(vgc, background);
        vgc->drawMode = 1;
        drawRect(vgc, part);
    }
    const Rect& t = editor->textRect;
    if (intersectRect(&part, *area, t) && editor->lines.count > 0) {
        int32_t textTop = t.y - editor->originY;
        int32_t first = findLineAtY(editor, part.y - textTop);
        int32_t last = findLineAtY(editor, part.y + part.h - 1 - textTop);
        if (first >= editor->lines.count) first = part.y - textTop < 0 ? 0 : editor->lines.count;
        if (last >= editor->lines.count) last = editor->lines.count - 1;
        if (!(editor->flags & kEditorNoClip)) {
            setVgcClipRect(vgc, &part);
            // One line more is drawn only with a clip set, which cuts off whatever of it falls
            // outside part.
            last = std::min(last + 1, editor->lines.count - 1);
        }
        for (int32_t l = first; l <= last; ++l) drawEditorLine(editor, l, textTop + getEditorLine(editor, l)->top, 0);
        // Follows the text because it inverts finished pixels, and is limited to part because the
        // selection outside it is still inverted on the screen.
        if (!selectionEmpty(editor)) invertEditorRange(editor, editor->anchor.offset, editor->cursor.offset, &part);
        // Later selection and caret drawing must not stay inside this area.
        clearClip(editor);
    }
    // kStateCaretDrawn says that the caret is on the screen. The repaint has covered it, so it is
    // inverted anew and the bit stays as it is.
    if (intersectRect(&part, *area, editor->frameRect) && (editor->state & kStateCaretDrawn)) {
        clearClip(editor);
        invertCaret(editor);
    }
}

void repaintEditor(TextEditor* editor) {
    beginEditorDrawing(editor);
    paintEditorRect(editor, &editor->frameRect);
}

// The box is normally the frame, and the text lies inside the margins: {1, 1, 97, 17} with margins
// of 4 gives the text {5, 5, 89, 9}. With kEditorBoxIsText the box is the text, and the frame
// grows by the margins only while the editor has the input.
void setEditorRect(TextEditor* editor, const Rect* box) {
    editor->frameRect = *box;
    if (editor->flags & kEditorBoxIsText) {
        editor->textRect = *box;
        if (editor->input)
            editor->frameRect = Rect{box->x - editor->marginX, box->y - editor->marginY, box->w + 2 * editor->marginX,
                                     box->h + 2 * editor->marginY};
    } else {
        editor->textRect = Rect{box->x + editor->marginX, box->y + editor->marginY, box->w - 2 * editor->marginX,
                                box->h - 2 * editor->marginY};
    }
    if ((editor->state & kStateUpdates) && editor->vgc) repaintEditor(editor);
}

// Call before the cursor, the layout or the origin changes: the caret's box is worked out afresh,
// and a moved box would leave the old caret standing. caretCount is untouched, so
// restoreEditorCaret can bring the caret back.
void removeEditorCaret(TextEditor* editor) {
    if (!(editor->state & kStateCaretDrawn)) return;
    invertCaret(editor);
    editor->state &= static_cast<uint8_t>(~kStateCaretDrawn);
}

// The counterpart of removeEditorCaret. It draws only if the caret is meant to be shown and
// nothing is selected, and does nothing when it is already drawn.
void restoreEditorCaret(TextEditor* editor) {
    if (!(editor->state & kStateUpdates) || editor->caretCount <= 0 || !selectionEmpty(editor)) return;
    if (editor->state & kStateCaretDrawn) return;
    invertCaret(editor);
    editor->state |= kStateCaretDrawn;
}

void showEditorCaret(TextEditor* editor, int16_t show) {
    if (!(editor->state & kStateUpdates)) return;
    // Repeated calls do not nest: a second show returns here, so one hide is enough after it.
    if (show ? editor->caretCount > 0 : editor->caretCount <= 0) return;
    editor->caretCount += show ? 1 : -1;
    bool visible = editor->caretCount > 0;
    if (selectionEmpty(editor) && visible != ((editor->state & kStateCaretDrawn) != 0)) {
        invertCaret(editor);
        editor->state ^= kStateCaretDrawn;
    }
    if (editor->input) {
        // The metric is used as blinks per second: 2 gives 500 milliseconds, and so does a rate
        // that is not positive. Hiding passes 0.
        int32_t rate = getSystemMetric(3);
        setHostTimer(editor, show ? (rate > 0 ? 1000 / rate : 500) : 0);
    }
}

// Flips the picture and the bit together without checking the selection or caretCount; that is
// left to the caller.
void blinkEditorCaret(TextEditor* editor) {
    invertCaret(editor);
    editor->state ^= kStateCaretDrawn;
}

// Only records the position; the caller sees to the repaint.
void setEditorOrigin(TextEditor* editor, int32_t x, int32_t y) {
    editor->originX = x;
    editor->originY = y;
}

// The caret goes first, while the origin still matches its place on the screen. Drawing is
// prepared again after the scroll because a paint during it can leave the context set to the
// painted area.
void scrollEditor(TextEditor* editor, int32_t dy, int32_t dx) {
    if (dy == 0 && dx == 0) return;
    removeEditorCaret(editor);
    beginEditorDrawing(editor);
    scrollHostView(editor, dy, dx);
    beginEditorDrawing(editor);
    restoreEditorCaret(editor);
}

void scrollCursorIntoView(TextEditor* editor) {
    if (editor->lines.count == 0) return;
    int32_t line, column;
    getLineAndColumn(editor, &editor->cursor, &line, &column);
    const EditorLine* l = getEditorLine(editor, line);
    // A negative distance scrolls back until the line is keepVisibleY below the top. Otherwise the
    // lower edge decides: top 300, height 20, margin 10 and a view of 200 give 290, then 130,
    // which puts the line's bottom at 190. A line already within both margins gives 0.
    int32_t dy = l->top - editor->originY - editor->keepVisibleY;
    if (dy > 0) {
        dy += 2 * editor->keepVisibleY + l->height - editor->textRect.h;
        if (dy < 0) dy = 0;
    }
    int32_t x = getColumnX(editor, line, column, nullptr);
    // The same rule sideways, without a character width: x 500, margin 20 and a view of 300 give
    // 220, leaving the cursor 20 before the right edge.
    int32_t dx = x - editor->originX - editor->keepVisibleX;
    if (dx > 0) {
        dx += 2 * editor->keepVisibleX - editor->textRect.w;
        if (dx < 0) dx = 0;
    }
    scrollEditor(editor, dy, dx);
}
