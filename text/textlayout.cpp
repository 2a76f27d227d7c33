// Breaking a TextEditor's text into lines and placing the characters of a
// line: indents, tab stops, alignment and line heights.
#include "text/textlayout.h"

#include <algorithm>

#include "graphics/vgc.h"
#include "text/texthost.h"
#include "text/textmeasure.h"
#include "text/textruns.h"

namespace {

// A break character stays on the line it ends: breakParagraph starts the next line after it.
bool isBreakChar(char c) { return c == ' ' || c == '-'; }

// Raw advances (tabs and newlines 0) and font heights of the characters
// [start, end), measured format by format.
void measureRange(TextEditor* editor, int32_t start, int32_t end, std::vector<int32_t>* advances,
                  std::vector<int32_t>* heights) {
    int32_t n = end - start;
    // An empty or reversed range leaves both vectors empty, and the loop below does not run.
    advances->assign(static_cast<size_t>(n > 0 ? n : 0), 0);
    if (heights) heights->assign(advances->size(), 0);
    int32_t offset = start;
    while (offset < end) {
        int32_t run = findRun(editor, offset);
        // A negative run index means that no run covers the offset, so the base format then
        // applies to the whole rest of the range. Otherwise the piece stops at the run's end or at
        // `end`, whichever comes first, so the font is selected once per run and not once per
        // character.
        const TextFormat* format =
            run < 0 ? &editor->baseFormat : &getFormatEntry(editor, getRun(editor, run)->format)->format;
        int32_t runEnd = run < 0 ? end : std::min(end, getRun(editor, run)->start + getRun(editor, run)->length);
        selectEditorFormat(editor, format);
        int32_t height = 0;
        if (heights) {
            TextMetrics metrics;
            measureFontMetrics(editor->vgc, &metrics);
            height = metrics.maxAscender + metrics.maxDescender;
        }
        for (int32_t i = offset; i < runEnd; ++i) {
            uint8_t c = static_cast<uint8_t>(editor->text[i]);
            (*advances)[i - start] = (c == '\t' || c == '\n') ? 0 : measureCharAdvance(editor->vgc, c);
            if (heights) (*heights)[i - start] = height;
        }
        offset = runEnd;
    }
}

// The decimal character of the next stop right of x: its own, else ','.
char decimalCharAfter(const TextEditor* editor, const TextFormat& format, int32_t x) {
    // The test "right of x" must match nextTabPosition, which skips stops at or before x. Both
    // then pick the same stop, and the text is split at the character that belongs to the stop it
    // is placed against.
    for (int i = 0; i < format.tabCount && i < kMaxTabStops; ++i) {
        if (pageToDraw(editor, format.tabs[i].position) > x)
            return format.tabs[i].decimalChar ? static_cast<char>(format.tabs[i].decimalChar) : ',';
    }
    return ',';
}

// `a` is the width of the text before the decimal character and `b` the width from that character
// on. The result is where the text after the tab starts. A right stop at 200 with a = 20 and b =
// 20 gives 160, a centred one 180, and a decimal one also 180, which puts the decimal character
// itself at 200.
int32_t nextTabPosition(const TextEditor* editor, const TextFormat& format, int32_t x, int32_t a, int32_t b) {
    for (int i = 0; i < format.tabCount && i < kMaxTabStops; ++i) {
        int32_t p = pageToDraw(editor, format.tabs[i].position);
        if (p <= x) continue;
        int32_t end = p;
        switch (format.tabs[i].kind) {
            case kTabRight: end = p - a - b; break;
            case kTabCentre: end = p - (a + b) / 2; break;
            case kTabDecimal: end = p - a; break;
            default: break;
        }
        // Text too wide for its stop would have to start left of x. The tab then shrinks to width
        // 0, so it does not pull the line back over earlier characters.
        return end < x ? x : end;
    }
    // Past the last stop of the format, tabs fall on multiples of the editor's tab width, strictly
    // right of x. With w = 72, x = 100 gives 72 * (172 / 72) = 144, and x = 72 also gives 144, not
    // 72.
    int32_t w = pageToDraw(editor, editor->tabWidth);
    if (w <= 0) return x;
    return w * ((x + w) / w);
}

// Advance of the tab at `index` (into text and raw, both from `base`) when
// the line's x is `x`; the characters after it up to the next tab, newline
// or `limit` decide right, centred and decimal stops.
int32_t tabAdvance(const TextEditor* editor, const TextFormat& format, int32_t x, const char* text,
                   const std::vector<int32_t>& raw, int32_t index, int32_t limit, bool ownDecimal) {
    // breakParagraph passes false and splits at a comma; measureEditorLine passes true and splits
    // at the character of the stop itself.
    char decimal = ownDecimal ? decimalCharAfter(editor, format, x) : ',';
    int32_t a = 0, b = 0;
    int32_t i = index + 1;
    // The first loop stops at the decimal character, so its own width is counted in `b`. Without
    // one, the whole text is in `a` and `b` stays 0, and a decimal stop then acts like a right
    // stop.
    for (; i < limit && text[i] != '\t' && text[i] != '\n' && text[i] != decimal; ++i) a += raw[i];
    for (; i < limit && text[i] != '\t' && text[i] != '\n'; ++i) b += raw[i];
    return nextTabPosition(editor, format, x, a, b) - x;
}

// Breaks the paragraph that starts at `start` into lines appended to
// `lines`; *top advances by their heights. The offset after the paragraph,
// or -1 when memory ran out.
int32_t breakParagraph(TextEditor* editor, int32_t start, DynArray* lines, int32_t* top) {
    const char* text = editor->text;
    int32_t length = editor->length;
    int32_t newline = start;
    while (newline < length && text[newline] != '\n') ++newline;
    // The paragraph owns its newline, so the next paragraph starts right after it. The last
    // paragraph may have none and then ends with the text.
    int32_t paragraphEnd = newline < length ? newline + 1 : length;

    std::vector<int32_t> raw, heights;
    // The whole paragraph is measured once, before any line is broken. `raw` and `heights` are
    // therefore indexed from the paragraph's start and not from the line's, hence the `i - start`
    // below.
    measureRange(editor, start, paragraphEnd, &raw, &heights);
    const TextFormat format = *getParagraphFormat(editor, start);
    const bool wrap = (editor->flags & kEditorWrap) != 0;
    const bool wordWrap = (editor->flags & kEditorWordWrap) != 0;
    const int32_t rightIndent = pageToDraw(editor, format.rightIndent);
    const int32_t lineSpacing = pageToDraw(editor, format.lineSpacing);

    int32_t lineStart = start;
    bool first = true;
    while (lineStart < paragraphEnd) {
        // The first-line indent is added to the left indent before the conversion to drawing
        // units, and applies only to the first line of the paragraph.
        int32_t indent = pageToDraw(editor, format.leftIndent + (first ? format.firstIndent : 0));
        // The indents are taken off here because `x` below counts from the first character of the
        // line, not from the text's left edge.
        int32_t available = editor->wrapWidth - (indent + rightIndent);
        int32_t x = 0, lastBreak = -1, end = -1;
        for (int32_t i = lineStart; i < paragraphEnd; ++i) {
            char c = text[i];
            // The newline is tested before any width, so it ends the line it stands on and cannot
            // be pushed to the next one.
            if (c == '\n') {
                end = i + 1;
                break;
            }
            int32_t advance =
                c == '\t' ? tabAdvance(editor, format, x, text + start, raw, i - start, paragraphEnd - start, false)
                          : raw[i - start];
            x += advance;
            if (wrap && x > available) {
                // A space or hyphen that crosses the edge still stays on this line. A newline
                // right behind it is taken too; otherwise it would start the next line and show as
                // an extra empty one.
                if (isBreakChar(c)) {
                    end = i + 1;
                    if (end < length && text[end] == '\n') ++end;
                } else if (!wordWrap || lastBreak < 0) {
                    // Without a usable break the line ends before the character that did not fit.
                    // If that is the line's first character it is taken anyway, because each line
                    // must hold at least one character for the outer loop to advance.
                    end = i > lineStart ? i : i + 1;
                } else {
                    // The line goes back to just after the last break. With 10-wide characters and
                    // 50 available, "ab cdefg" overflows at 'e' (x = 60) with lastBreak = 2, so
                    // the line is "ab " and the next one starts at 'c'.
                    end = lastBreak + 1;
                }
                break;
            }
            // A break character at the very start of a line is not remembered. A long word behind
            // it is then split by characters and does not leave a line that holds just that space.
            if (isBreakChar(c) && i > lineStart) lastBreak = i;
        }
        // No newline and no overflow was found, so the line takes the rest of the paragraph.
        if (end < 0) end = paragraphEnd;

        // The paragraph's line spacing is a minimum; the tallest font on the line, its newline
        // included, can raise it.
        int32_t lineHeight = lineSpacing;
        for (int32_t i = lineStart; i < end; ++i) lineHeight = std::max(lineHeight, heights[i - start]);
        // The width of what stays on the line, for growing without wrapping.
        int32_t width = indent + rightIndent;
        {
            // The width is summed again up to `end` because `x` above may include characters that
            // have moved to the next line.
            int32_t lx = 0;
            for (int32_t i = lineStart; i < end; ++i) {
                if (text[i] == '\n') break;
                lx += text[i] == '\t'
                          ? tabAdvance(editor, format, lx, text + start, raw, i - start, paragraphEnd - start, false)
                          : raw[i - start];
            }
            width += lx;
        }
        // Without wrapping, wrapWidth follows the widest line met so far. It only grows here, and
        // alignment and the reported extent use the result.
        if (!wrap && width > editor->wrapWidth) editor->wrapWidth = width;
        // This flag is only set here. layoutEditorText clears it before a full layout, and
        // relayoutEditorRange reads it to decide against scrolling the screen.
        if ((editor->flags & kEditorAutoGrow) && width > editor->textRect.w) editor->state |= kStateOutgrown;

        // A last paragraph without a newline does not count as ended, so it gets no space after
        // it.
        bool endsParagraph = end > lineStart && text[end - 1] == '\n';
        EditorLine line{end - lineStart, lineStart, lineHeight, *top};
        // Paragraph spacing is part of the line's height, so the lines stack without gaps: each
        // top is the previous top plus height. findLineAtY and getTextHeight depend on this.
        if (first) line.height += pageToDraw(editor, format.spaceBefore);
        if (endsParagraph) line.height += pageToDraw(editor, format.spaceAfter);
        if (!appendArrayItem(lines, &line)) return -1;
        *top += line.height;
        lineStart = end;
        first = false;
    }
    return paragraphEnd;
}

// Appends the empty line that follows a text ending with a newline (or
// stands alone in an empty text).
bool appendEmptyLine(TextEditor* editor, DynArray* lines, int32_t top) {
    // The height comes from the format in force at the text's end, with the base format's line
    // spacing as the minimum, so the empty line has a height although it has no characters to
    // measure.
    TextFormat format;
    getFormatAt(editor, editor->length, &format);
    int32_t height = std::max(pageToDraw(editor, editor->baseFormat.lineSpacing), getFormatFontHeight(editor, &format));
    EditorLine line{0, editor->length, height, top};
    return appendArrayItem(lines, &line) != 0;
}

// Because an empty text also gets a line, a successful full layout leaves at least one line in the
// array.
bool needsEmptyLine(const TextEditor* editor) {
    return editor->length == 0 || editor->text[editor->length - 1] == '\n';
}

// Breaks paragraphs from `from` until `until` (a paragraph start or the
// text's end) into `lines`.
bool breakFrom(TextEditor* editor, int32_t from, int32_t until, DynArray* lines, int32_t* top) {
    // `until` has to be a paragraph start or the text's end, since breakParagraph runs on to the
    // next newline without looking at it. A value inside a paragraph would produce lines beyond
    // it.
    int32_t offset = from;
    while (offset < until) {
        offset = breakParagraph(editor, offset, lines, top);
        if (offset < 0) return false;
    }
    return true;
}

} // namespace

// Attributes that the format does not set keep the context's present values, since the change
// starts from a copy of them. The selection lasts after the call, and later measuring works with
// it.
void selectEditorFormat(TextEditor* editor, const TextFormat* format) {
    if (!editor->vgc) return;
    TextAttr attr = editor->vgc->text;
    attr.colour = format->colour;
    attr.size = getDisplaySize(*format);
    attr.fontId = format->font;
    setTextAttr(editor->vgc, attr);
}

// The format stays selected in the context afterwards. Without a context the metrics are all 0,
// and so is the height.
int32_t getFormatFontHeight(TextEditor* editor, const TextFormat* format) {
    selectEditorFormat(editor, format);
    TextMetrics metrics;
    measureFontMetrics(editor->vgc, &metrics);
    return metrics.maxAscender + metrics.maxDescender;
}

int32_t getLineCount(const TextEditor* editor) { return editor->lines.count; }

// The pointer leads into the editor's line array. Both layout functions replace and free that
// array, so it must not be held across a relayout.
const EditorLine* getEditorLine(const TextEditor* editor, int32_t line) {
    return static_cast<const EditorLine*>(getArrayItem(&editor->lines, line));
}

// The last line's bottom is the total height because tops accumulate from 0 and include paragraph
// spacing.
int32_t getTextHeight(const TextEditor* editor) {
    if (editor->lines.count == 0) return 0;
    const EditorLine* last = getEditorLine(editor, editor->lines.count - 1);
    return last->top + last->height;
}

int16_t layoutEditorText(TextEditor* editor) {
    DynArray lines;
    initArrayStep(&lines, sizeof(EditorLine), 25);
    // Cleared before breaking, since breakParagraph can set the flag but does not take it back
    // when the text fits again.
    editor->state &= static_cast<uint8_t>(~kStateOutgrown);
    int32_t top = 0;
    bool ok = breakFrom(editor, 0, editor->length, &lines, &top);
    if (ok && needsEmptyLine(editor)) ok = appendEmptyLine(editor, &lines, top);
    // The new lines are built in a separate array, so on failure the editor still has its complete
    // old one.
    if (!ok) {
        freeArray(&lines);
        editor->error = kEditorNoMemory;
        return 0;
    }
    // The new array is installed before the cursor is placed and the extent reported, as both read
    // editor->lines.
    DynArray old = editor->lines;
    editor->lines = lines;
    freeArray(&old);
    placeEditorCursor(editor, 1);
    reportEditorExtent(editor);
    return 1;
}

// Call this when the text and its length are already the new ones but the lines are still the old
// ones. Lines before the edited paragraph are copied, the paragraphs touched are broken again, and
// the untouched ones behind them are only shifted.
int16_t relayoutEditorRange(TextEditor* editor, int32_t start, int32_t oldEnd, int32_t newEnd) {
    // Offsets behind the edit move by this much: replacing [10, 12) by [10, 15) gives 3.
    const int32_t delta = newEnd - oldEnd;
    const DynArray& old = editor->lines;
    if (old.count == 0) return layoutEditorText(editor);
    const int32_t oldHeight = getTextHeight(editor);
    // The old line holding the edit's start, moved back to its paragraph's first line.
    int32_t first = 0;
    {
        // Binary search for the last old line that starts at or before the edit; line starts
        // ascend.
        int32_t low = 0, high = old.count - 1;
        while (low <= high) {
            int32_t middle = (low + high) / 2;
            if (getEditorLine(editor, middle)->start <= start) {
                first = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        // The walk back is needed because a change can alter earlier breaks of the same paragraph.
        // The lines visited start at or before the edit, so the characters in front of them are
        // unchanged and can be read from the new text.
        while (first > 0) {
            int32_t lineStart = getEditorLine(editor, first)->start;
            if (lineStart > 0 && lineStart <= editor->length && editor->text[lineStart - 1] == '\n') break;
            if (lineStart == 0) break;
            --first;
        }
    }
    // The first old line after the edit that starts an untouched paragraph.
    int32_t keep = -1;
    for (int32_t i = first + 1; i < old.count; ++i) {
        int32_t oldStart = getEditorLine(editor, i)->start;
        // A line starting exactly at oldEnd is not kept: the newline before it may have been part
        // of the replaced text. Beyond oldEnd the preceding character is untouched, and its place
        // in the new text is one before oldStart + delta.
        if (oldStart <= oldEnd) continue;
        int32_t newStart = oldStart + delta;
        if (newStart > 0 && newStart <= editor->length && editor->text[newStart - 1] == '\n') {
            keep = i;
            break;
        }
    }

    DynArray lines;
    initArrayStep(&lines, sizeof(EditorLine), 25);
    bool ok = resizeArray(&lines, first) != 0;
    if (ok && first > 0)
        for (int32_t i = 0; i < first; ++i)
            *static_cast<EditorLine*>(getArrayItem(&lines, i)) = *getEditorLine(editor, i);
    // A copy, not a pointer, because its top is still needed for the redraw after the old array
    // has been freed.
    const EditorLine firstLine = *getEditorLine(editor, first);
    int32_t top = firstLine.top;
    int32_t paragraphStart = firstLine.start;
    int32_t until = keep >= 0 ? getEditorLine(editor, keep)->start + delta : editor->length;
    ok = ok && breakFrom(editor, paragraphStart, until, &lines, &top);
    // Old and new bottom of the part that was broken again. Their difference is how far the kept
    // lines move on the screen.
    int32_t oldBottom = keep >= 0 ? getEditorLine(editor, keep)->top : oldHeight;
    int32_t newBottom = top;
    if (ok && keep >= 0) {
        // Kept lines retain their length, height and breaks; only start and top change. An old
        // empty last line comes along the same way, so appendEmptyLine is called only when nothing
        // was kept.
        for (int32_t i = keep; ok && i < old.count; ++i) {
            EditorLine line = *getEditorLine(editor, i);
            line.start += delta;
            line.top = top;
            top += line.height;
            ok = appendArrayItem(&lines, &line) != 0;
        }
    } else if (ok && needsEmptyLine(editor)) {
        ok = appendEmptyLine(editor, &lines, top);
        newBottom = top + static_cast<EditorLine*>(getArrayItem(&lines, lines.count - 1))->height;
    }
    if (!ok) {
        freeArray(&lines);
        editor->error = kEditorNoMemory;
        return 0;
    }
    DynArray previous = editor->lines;
    editor->lines = lines;
    freeArray(&previous);

    if ((editor->state & kStateUpdates) && editor->vgc) {
        const Rect& t = editor->textRect;
        int32_t screenTop = t.y - editor->originY + firstLine.top;
        int32_t bottom = t.y + t.h;
        int32_t dy = newBottom - oldBottom;
        bool moved = false;
        // Shifting pixels replaces repainting the kept lines only when they really move, the text
        // has not outgrown its rectangle, the host can scroll, and the context is axis-aligned.
        if (dy != 0 && !(editor->state & kStateOutgrown) && canHostScrollRegions(editor) &&
            editor->vgc->toDevice.axisAligned) {
            // Scrolling starts at the higher of the two bottoms. With oldBottom 60 and newBottom
            // 80, all from 60 down moves by 20, and the lines that were at 60 appear at 80.
            int32_t from = t.y - editor->originY + std::min(oldBottom, newBottom);
            if (from < bottom) {
                Rect region{t.x, from, t.w, bottom - from};
                scrollHostRegion(editor, &region, dy);
            }
            moved = true;
        }
        int32_t repaintBottom = bottom;
        // After a downward scroll the kept lines are already in place, so painting stops at the
        // new bottom. Without a scroll it runs to the bottom of the text rectangle.
        if (moved && dy > 0) repaintBottom = std::min(bottom, t.y - editor->originY + newBottom);
        if (screenTop < repaintBottom) {
            // The area starts no higher than the text rectangle, even if the first changed line is
            // scrolled above it, and spans the frame's full width.
            Rect area{editor->frameRect.x, std::max(screenTop, t.y), editor->frameRect.w, 0};
            area.h = repaintBottom - area.y;
            if (moved && dy < 0) area.h = bottom - area.y; // the strip uncovered at the bottom too
            if (area.h > 0) {
                beginEditorDrawing(editor);
                paintEditorRect(editor, &area);
            }
        }
    }
    placeEditorCursor(editor, 1);
    reportEditorExtent(editor);
    return 1;
}

void measureEditorLine(TextEditor* editor, int32_t line, LineShape* shape) {
    shape->startX = 0;
    shape->count = 0;
    shape->first = true;
    shape->last = true;
    shape->advances.clear();
    // An invalid line leaves the empty shape set above, so callers can loop over `count` without a
    // check of their own.
    if (line < 0 || line >= editor->lines.count) return;
    const EditorLine* l = getEditorLine(editor, line);
    const char* text = editor->text;
    shape->first = l->start == 0 || text[l->start - 1] == '\n';
    int32_t count = 0;
    while (count < l->length && text[l->start + count] != '\n') ++count;
    // The count stopping short of the line's length means a newline was met. A line reaching the
    // text's end also ends its paragraph.
    shape->last = count < l->length || l->start + l->length >= editor->length;
    shape->count = count;
    const TextFormat& format = *getParagraphFormat(editor, l->start);

    std::vector<int32_t> raw;
    measureRange(editor, l->start, l->start + count, &raw, nullptr);
    // Tabs are resolved in a copy, since each tab has to see the raw widths of the characters
    // behind it. The loop runs left to right because a tab's width depends on the x reached before
    // it.
    shape->advances = raw;
    int32_t x = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (text[l->start + i] == '\t')
            shape->advances[i] = tabAdvance(editor, format, x, text + l->start, raw, i, count, true);
        x += shape->advances[i];
    }

    int32_t left = pageToDraw(editor, format.leftIndent + (shape->first ? format.firstIndent : 0));
    int32_t rightIndent = pageToDraw(editor, format.rightIndent);
    shape->startX = left;
    if (format.alignment == kAlignLeft || format.alignment == 0) return;
    // Trailing spaces are left out of the sum, so right-aligned and centred lines are placed by
    // their visible text, and justification does not spend space on them.
    int32_t lastInk = count - 1;
    while (lastInk >= 0 && text[l->start + lastInk] == ' ') --lastInk;
    int32_t s = 0, spaces = 0;
    for (int32_t i = 0; i <= lastInk; ++i) {
        s += shape->advances[i];
        if (text[l->start + i] == ' ') ++spaces;
    }
    switch (format.alignment) {
        case kAlignRight: shape->startX = editor->wrapWidth - s - rightIndent - 1; break;
        // The text is centred between the indents: with wrapWidth 300, s = 100, left = 20 and no
        // right indent, (300 - 100 - 20) / 2 + 20 = 110.
        case kAlignCentre: shape->startX = (editor->wrapWidth - s - left - rightIndent) / 2 + left; break;
        case kAlignJustify: {
            int32_t spare = editor->wrapWidth - s - left - rightIndent;
            // The last line of a paragraph stays at its natural width, as does a line with no
            // inner space or no room to spare.
            if (shape->last || spaces == 0 || spare <= 0) break;
            // The remainder goes one unit at a time to the first spaces, so the right edge is met
            // exactly. With spare = 17 and 5 spaces, two get 4 and three get 3.
            int32_t each = spare / spaces, extra = spare % spaces;
            for (int32_t i = 0; i <= lastInk; ++i) {
                if (text[l->start + i] != ' ') continue;
                shape->advances[i] += each + (extra > 0 ? 1 : 0);
                if (extra > 0) --extra;
            }
            break;
        }
        default: break;
    }
}

void reportEditorExtent(TextEditor* editor) {
    int32_t height = getTextHeight(editor);
    if ((editor->flags & kEditorAutoGrow) && editor->input) {
        const Rect& t = editor->textRect;
        // The box takes the larger of present and needed size, so it grows here but does not
        // shrink.
        Rect box{t.x, t.y, std::max(t.w, editor->wrapWidth), std::max(t.h, height)};
        if (box.w != t.w || box.h != t.h) {
            // The edge that stays fixed follows the base alignment unless the keep-left flag is
            // set. Growing from x = 100, width 200 to width 260 gives x = 70 when centred and x =
            // 40 when right-aligned.
            int16_t alignment = editor->baseFormat.alignment;
            if (editor->flags & kEditorGrowKeepLeft)
                box.x = t.x;
            else if (alignment == kAlignCentre)
                box.x = t.x - (box.w - t.w) / 2;
            else if (alignment == kAlignRight)
                box.x = t.x + t.w - box.w;
            resizeHostBox(editor, &box);
        }
    }
    // The host hears of the extent even when the box was not resized.
    tellHostExtent(editor, editor->originY, height, editor->originX, editor->wrapWidth);
}

void beginEditorDrawing(TextEditor* editor) {
    if (editor->input) beginHostDrawing(editor);
}
