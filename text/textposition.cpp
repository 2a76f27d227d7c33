// Converting between text offsets, lines and columns, x positions and
// points of the text rectangle.
#include "text/textlayout.h"

#include <algorithm>

#include "text/textruns.h"

namespace {

// The last line whose start is not above the offset.
int32_t lineOfOffset(const TextEditor* editor, int32_t offset) {
    // Without lines the result is 0, which is not a valid index, so callers check the count first.
    int32_t count = editor->lines.count;
    if (count == 0) return 0;
    // Estimate, then walk: lines are about evenly filled.
    int32_t line = editor->length > 0 ? static_cast<int32_t>(int64_t(offset) * (count - 1) / editor->length) : 0;
    line = std::clamp(line, 0, count - 1);
    while (line > 0 && getEditorLine(editor, line)->start > offset) --line;
    while (line + 1 < count && getEditorLine(editor, line + 1)->start <= offset) ++line;
    return line;
}

} // namespace

// At a wrapped break one offset stands for two places, the end of one line and the start of the
// next. atLineEnd picks the first of them.
void getLineAndColumn(const TextEditor* editor, const TextPos* pos, int32_t* line, int32_t* column) {
    *line = 0;
    *column = 0;
    int32_t count = editor->lines.count;
    if (count == 0) return;
    int32_t offset = std::clamp(pos->offset, 0, editor->length);
    // The text's end is handled apart and lands at the end of the last line. After a final newline
    // that is the empty line, so the column is 0.
    if (offset >= editor->length) {
        *line = count - 1;
        *column = getLineTextLength(editor, *line);
        // A text ending in a wrapped line: the last line is that line itself.
        if (pos->atLineEnd && offset > 0 && getEditorLine(editor, *line)->start == offset && *line > 0 &&
            editor->text[offset - 1] != '\n') {
            *line -= 1;
            *column = getLineTextLength(editor, *line);
        }
        return;
    }
    int32_t l = lineOfOffset(editor, offset);
    // The offset is the start of line l, but the position was marked as a line end, so it is
    // reported behind the last character of the line before.
    if (pos->atLineEnd && l > 0 && getEditorLine(editor, l)->start == offset) {
        *line = l - 1;
        *column = getLineTextLength(editor, l - 1);
        return;
    }
    *line = l;
    *column = offset - getEditorLine(editor, l)->start;
}

// The newline is not a column the cursor can stand behind, so it is left out of the length.
int32_t getLineTextLength(const TextEditor* editor, int32_t line) {
    if (line < 0 || line >= editor->lines.count) return 0;
    const EditorLine* l = getEditorLine(editor, line);
    if (l->length > 0 && editor->text[l->start + l->length - 1] == '\n') return l->length - 1;
    return l->length;
}

// The inverse of getLineAndColumn, with line and column clamped into range. For a wrapped line
// with start 20 and length 8, column 8 gives offset 28 with atLineEnd = 1, which leads back to
// this line and not to column 0 of the next.
void makeTextPos(const TextEditor* editor, int32_t line, int32_t column, TextPos* out) {
    out->offset = 0;
    out->atLineEnd = 0;
    if (editor->lines.count == 0) return;
    line = std::clamp(line, 0, editor->lines.count - 1);
    const EditorLine* l = getEditorLine(editor, line);
    column = std::clamp(column, 0, getLineTextLength(editor, line));
    out->offset = l->start + column;
    // A line ending in a newline cannot set the flag: its column is clamped to one less than its
    // length.
    out->atLineEnd = (l->length > 0 && column >= l->length) ? 1 : 0;
}

int16_t isParagraphEnd(const TextEditor* editor, int32_t line) {
    if (line < 0 || line >= editor->lines.count) return 1;
    const EditorLine* l = getEditorLine(editor, line);
    // The last line ends a paragraph even without a newline.
    if (l->length == 0 || line == editor->lines.count - 1) return 1;
    return editor->text[l->start + l->length - 1] == '\n' ? 1 : 0;
}

// The binary search relies on lines touching each other, each top being the bottom of the line
// before. If no line holds y the result is the line count, which is not a valid index, so callers
// must check it.
int32_t findLineAtY(const TextEditor* editor, int32_t y) {
    int32_t low = 0, high = editor->lines.count - 1;
    while (low <= high) {
        int32_t middle = (low + high) / 2;
        const EditorLine* l = getEditorLine(editor, middle);
        if (y < l->top)
            high = middle - 1;
        else if (y >= l->top + l->height)
            low = middle + 1;
        else
            return middle;
    }
    return editor->lines.count;
}

// The x counts from the text's left edge, without the scroll origin. A column beyond the measured
// characters gives the end of the text, and its width stays 0, as for the column of a newline.
int32_t getColumnX(TextEditor* editor, int32_t line, int32_t column, int32_t* width) {
    if (width) *width = 0;
    if (line < 0 || line >= editor->lines.count) return 0;
    const EditorLine* l = getEditorLine(editor, line);
    // An empty line has no characters to measure, so its x follows directly from the alignment.
    // The right-aligned value, wrapWidth - 1, matches measureEditorLine's formula for a text of
    // width 0 without right indent.
    if (l->length == 0) {
        const TextFormat* format = getParagraphFormatOfLine(editor, line);
        if (format->alignment == kAlignRight) return editor->wrapWidth - 1;
        if (format->alignment == kAlignCentre) return editor->wrapWidth / 2;
        return 0;
    }
    LineShape shape;
    measureEditorLine(editor, line, &shape);
    int32_t x = shape.startX;
    int32_t end = std::min(column, shape.count);
    for (int32_t i = 0; i < end; ++i) x += shape.advances[i];
    if (width && column >= 0 && column < shape.count) *width = shape.advances[column];
    return x;
}

int32_t getColumnAtX(TextEditor* editor, int32_t line, int32_t x) {
    if (line < 0 || line >= editor->lines.count) return 0;
    const EditorLine* l = getEditorLine(editor, line);
    LineShape shape;
    measureEditorLine(editor, line, &shape);
    int32_t left = shape.startX;
    int32_t column = l->length;
    for (int32_t i = 0; i < shape.count; ++i) {
        // The middle of a character decides between its two sides. With 10-wide characters from 0,
        // x = 14 gives column 1 and x = 15 gives column 2.
        if (left + shape.advances[i] / 2 > x) {
            column = i;
            break;
        }
        left += shape.advances[i];
    }
    // An x behind the last character leaves the column at the full line length, which includes the
    // newline; this step moves it in front of the newline.
    if (column > 0 && editor->text[l->start + column - 1] == '\n') --column;
    return column;
}

int16_t hitTestEditor(TextEditor* editor, int32_t x, int32_t y, int32_t* line, int32_t* column) {
    const Rect& t = editor->textRect;
    // Points up to 2 units outside the rectangle still count and are pulled to its edge below.
    // Beyond that the result is 0, and line and column are not written.
    if (x < t.x - 2 || x >= t.x + t.w + 2 || y < t.y - 2 || y >= t.y + t.h + 2) return 0;
    x = std::clamp(x, t.x, t.x + t.w - 1);
    y = std::clamp(y, t.y, t.y + t.h - 1);
    // Adding the scroll origin turns a point of the rectangle into a position in the whole text. A
    // point below the last line then counts as on that line.
    int32_t l = findLineAtY(editor, y - t.y + editor->originY);
    if (l >= editor->lines.count) l = editor->lines.count - 1;
    if (l < 0) l = 0;
    *line = l;
    *column = getColumnAtX(editor, l, x - t.x + editor->originX);
    return 1;
}

// The lines must be current, so the layout functions call this after installing the new array. The
// stored offset is clamped because the text may have become shorter. With placeX = 0, cursorX
// keeps its earlier value while the line is still updated.
void placeEditorCursor(TextEditor* editor, int16_t placeX) {
    editor->cursorOffset = std::clamp(editor->cursor.offset, 0, editor->length);
    int32_t line, column;
    getLineAndColumn(editor, &editor->cursor, &line, &column);
    editor->cursorLine = line;
    if (placeX) editor->cursorX = getColumnX(editor, line, column, nullptr);
}

const TextFormat* getParagraphFormatOfLine(const TextEditor* editor, int32_t line) {
    if (line < 0 || line >= editor->lines.count) return &editor->baseFormat;
    return getParagraphFormat(editor, getEditorLine(editor, line)->start);
}
