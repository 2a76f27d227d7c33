// Painting a table window: the corner with the captions of the header
// lines, the column headers, the line numbers, the dotted grid, the cells
// (plain texts by the cached advances, rich texts through the text engine),
// the strike-through of unchosen lines and the selection. Only the lines and
// columns that meet the update rectangle are drawn.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/resources/reslib.h"
#include "framework/resources/systemvalues.h"
#include "framework/windows/window.h"
#include "graphics/textout.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"
#include "table/cellmeasure.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "text/editormarkup.h"
#include "text/textformat.h"
#include "text/textlayout.h"
#include "text/textundo.h"
#include "table/window/tablepens.h"
#include "table/window/tableview.h"

namespace {

constexpr ColourRecord kWhite{255, 255, 255, 0};
constexpr ColourRecord kBlack{0, 0, 0, 0};
constexpr ColourRecord kDarkGrey{120, 120, 120, 0};
constexpr ColourRecord kRed{255, 0, 0, 0};
// Longest text drawn directly, character by character.
constexpr int32_t kMaxPlainCharacters = 254;

// Carried by reference through the paint functions, so a clip set in one is seen by the next. The
// clip field mirrors what was last set on the vgc; change it through setClip, because
// paintColumnHeader and paintCell read it back to restore the region after narrowing it.
struct Painter {
    QplWindow* window;
    TableDocument* doc;
    Vgc* vgc;
    Rect update;
    Rect clip; // the clip of the region being painted
    ColourRecord background;
};

void setClip(Painter& p, const Rect& clip) {
    p.clip = clip;
    setVgcClipRect(p.vgc, &p.clip);
}

// Uses the document's own character widths, so results match only while the vgc carries the
// attributes from tableTextAttr.
int32_t textWidth(const Painter& p, const char* text) { return plainTextWidth(p.doc, text); }

// Null or empty text draws nothing, so callers pass resource strings and role labels unchecked.
// The draw mode goes back to 1 because the fills and lines that follow do not set it themselves.
void drawLabel(Painter& p, int32_t x, int32_t baseline, const char* text) {
    if (!text || !*text) return;
    p.vgc->drawMode = 2;
    drawText(p.vgc, x, baseline, text);
    p.vgc->drawMode = 1;
}

// The baseline of a header line or cell whose top is `top`.
int32_t baselineBelow(const TableDocument* doc, int32_t top) { return top + doc->baseline + 2; }

// White at the left and top, dark grey and black at the right and bottom.
void drawRaisedEdges(Painter& p, const Rect& r) {
    // The last pixel inside the rectangle, not the first beyond it: x 0 with width 40 gives right
    // 39.
    const int32_t right = r.x + r.w - 1, bottom = r.y + r.h - 1;
    drawTableHLine(p.vgc, r.x, right, r.y, kWhite);
    drawTableVLine(p.vgc, r.x, r.y, bottom, kWhite);
    drawTableHLine(p.vgc, r.x + 1, right - 1, bottom - 1, kDarkGrey);
    drawTableVLine(p.vgc, right - 1, r.y + 1, bottom - 1, kDarkGrey);
    // Black comes last and so takes the top right and bottom left corner pixels, which the white
    // lines had covered.
    drawTableHLine(p.vgc, r.x, right, bottom, kBlack);
    drawTableVLine(p.vgc, right, r.y, bottom, kBlack);
}

// The separators between the header lines shown above the number line.
void drawHeaderSeparators(Painter& p, int32_t x0, int32_t x1) {
    // Collects at most three tops, then draws a grey and white pair at each. A top of 0 has no
    // line above it and is skipped, and equal format and role tops give one pair. With unitHeight
    // 16, format top 16 and role top 32, the pairs lie at 15/16, 31/32 and 47/48; with both tops
    // 0, only 15/16 remains.
    const TableDocument* doc = p.doc;
    int32_t tops[3];
    int n = 0;
    if (doc->formatLineTop > 0) tops[n++] = doc->formatLineTop;
    if (doc->roleLineTop > 0 && doc->roleLineTop != doc->formatLineTop) tops[n++] = doc->roleLineTop;
    tops[n++] = doc->roleLineTop + doc->unitHeight;
    for (int i = 0; i < n; ++i) {
        drawTableHLine(p.vgc, x0, x1, tops[i] - 1, kDarkGrey);
        drawTableHLine(p.vgc, x0, x1, tops[i], kWhite);
    }
}

// The two optional header lines are switched in different words: the formula line in flags, the
// format line in viewFlags.
bool formulaShown(const TableDocument* doc) { return (doc->flags & tableflag::formulaLine) != 0; }
bool formatShown(const TableDocument* doc) { return (doc->viewFlags & tableview::formatLine) != 0; }

// Fills first, then separators, then edges, since each step paints over the one before. The
// separators stop one pixel inside the corner at both ends.
void paintCorner(Painter& p, const Rect& corner) {
    setClip(p, corner);
    fillTableRect(p.vgc, corner, p.background, 1);
    drawHeaderSeparators(p, corner.x + 1, corner.x + corner.w - 2);
    drawRaisedEdges(p, corner);
    const TableDocument* doc = p.doc;
    if (formulaShown(doc))
        drawLabel(p, 2, baselineBelow(doc, doc->formulaLineTop), getResString(ids::table::formulaLineCaption));
    if (formatShown(doc))
        drawLabel(p, 2, baselineBelow(doc, doc->formatLineTop), getResString(ids::table::formatLineCaption));
    drawLabel(p, 2, baselineBelow(doc, doc->roleLineTop), getResString(ids::table::roleLineCaption));
}

// Expects the clip to be the column strip. The column may lie beyond columnCount, as the strip is
// filled to the window's edge, so each access to columnRecords is guarded by its own test.
void paintColumnHeader(Painter& p, int32_t column, int32_t left, int32_t width) {
    const TableDocument* doc = p.doc;
    const int32_t right = left + width;
    const Rect strip = p.clip;
    if (formulaShown(doc) && column < doc->columnCount) {
        const std::string& formula = doc->columnRecords[static_cast<size_t>(column)].formula;
        Rect cell{left, doc->formulaLineTop, width, doc->unitHeight}, inside;
        // A long formula is cut at its own column's borders instead of running into the neighbour;
        // the strip clip returns right after.
        if (!formula.empty() && intersectRect(&inside, cell, strip)) {
            setClip(p, inside);
            drawLabel(p, left + 2, baselineBelow(doc, doc->formulaLineTop), formula.c_str());
            setClip(p, strip);
        }
    }
    // Column 0 gets no format text. A column without a format of its own, or beyond the table,
    // shows the "none" word.
    if (formatShown(doc) && column != 0) {
        const bool has = column < doc->columnCount && doc->columnRecords[static_cast<size_t>(column)].hasFormat;
        const char* format =
            has ? doc->columnRecords[static_cast<size_t>(column)].displayFormat : getResString(ids::table::noneWord);
        // Centred: in a column 80 wide, a text of 30 starts 25 pixels from the left.
        drawLabel(p, left + (width - textWidth(p, format)) / 2, baselineBelow(doc, doc->formatLineTop), format);
    }
    const RoleLabels role = columnRoleLabels(doc, column);
    const int32_t roleBaseline = baselineBelow(doc, doc->roleLineTop);
    // The label ends 3 pixels before the right border while the axis starts at the left one, so
    // both share the role line.
    drawLabel(p, right - 3 - textWidth(p, role.label.c_str()), roleBaseline, role.label.c_str());
    drawLabel(p, left + 1, roleBaseline, role.axis.c_str());
    char number[24];
    std::snprintf(number, sizeof number, "%li", static_cast<long>(column));
    drawLabel(p, left + (width - textWidth(p, number)) / 2, baselineBelow(doc, doc->roleLineTop + doc->unitHeight),
              number);
}

void paintColumnStrip(Painter& p, const Rect& area) {
    setClip(p, area);
    const TableDocument* doc = p.doc;
    // The whole strip, not just the damaged part: lines are drawn at full length and the clip cuts
    // them to the area.
    const Rect whole{p.window->view.x, 0, p.window->view.w, p.window->view.y};
    fillTableRect(p.vgc, area, p.background, 1);
    drawHeaderSeparators(p, whole.x, whole.x + whole.w - 1);
    drawTableHLine(p.vgc, whole.x, whole.x + whole.w - 1, whole.h - 1, kBlack);
    // The last pixel of the area is x + w - 1; without the - 1 a column starting just beyond the
    // area would be painted too.
    const int32_t first = columnAtX(p.window, area.x), last = columnAtX(p.window, area.x + area.w - 1);
    for (int32_t column = first; column <= last; ++column) {
        const Rect cell = cellRect(p.window, 0, column);
        // The column borders stop at whole.h - 2 to leave the black line at whole.h - 1 unbroken.
        drawTableVLine(p.vgc, cell.x, 0, whole.h - 2, kWhite);
        drawTableVLine(p.vgc, cell.x + cell.w - 1, 0, whole.h - 2, kDarkGrey);
        paintColumnHeader(p, column, cell.x, cell.w);
    }
    (void)doc;
}

// Works like the column strip, turned by 90 degrees: lines past the table's end are numbered as
// well, and the rules stop at hw - 2 beside the black border at hw - 1.
void paintLineStrip(Painter& p, const Rect& area) {
    setClip(p, area);
    const TableDocument* doc = p.doc;
    const int32_t hw = p.window->view.x;
    fillTableRect(p.vgc, area, p.background, 1);
    drawTableVLine(p.vgc, hw - 1, area.y, area.y + area.h - 1, kBlack);
    const int32_t first = lineAtY(p.window, area.y), last = lineAtY(p.window, area.y + area.h - 1);
    for (int32_t line = first; line <= last; ++line) {
        const Rect cell = cellRect(p.window, line, 0);
        drawTableHLine(p.vgc, 0, hw - 2, cell.y, kWhite);
        drawTableHLine(p.vgc, 0, hw - 2, cell.y + cell.h - 1, kDarkGrey);
        char number[24];
        std::snprintf(number, sizeof number, "%li", static_cast<long>(line));
        // Right-aligned, so that digits of equal place stand below each other.
        drawLabel(p, hw - 8 - textWidth(p, number), baselineBelow(doc, cell.y), number);
    }
}

// A rich text laid out by the text engine in the cell's inner rectangle
// inset by 2 pixels; right-aligned in data cells, left-aligned in names.
void paintRichCell(Painter& p, const char* text, const Rect& inner, bool name) {
    const Rect box{inner.x + 2, inner.y + 2, inner.w - 4, inner.h - 4};
    Rect seen;
    // A cell too small for the inset, or outside the current clip, is left before an editor is set
    // up.
    if (box.w <= 0 || box.h <= 0 || !intersectRect(&seen, box, p.clip)) return;
    TextFormat format{};
    charStyleToFormat(&format, &p.doc->cellStyle);
    format.alignment = name ? kAlignLeft : kAlignRight;
    TextEditor editor{};
    if (initTextEditor(&editor, p.vgc, &box)) {
        editor.flags |= kEditorBoxIsText;
        editor.flags &= ~kEditorWrap;
        setEditorRect(&editor, &box);
        editor.wrapWidth = box.w;
        // Updates are off and the load is bracketed as one change, so nothing is drawn until
        // paintEditorRect. The closing bracket must run even when loading fails, which is why the
        // result is kept and tested afterwards.
        setEditorUpdate(&editor, 0);
        bracketEditorChange(&editor, 1, 0);
        const int16_t loaded = loadEditorMarkup(&editor, text, static_cast<int32_t>(std::strlen(text)), &format);
        bracketEditorChange(&editor, 0, 0);
        if (loaded && layoutEditorText(&editor)) paintEditorRect(&editor, &seen);
    }
    freeTextEditor(&editor);
    // The engine leaves its own text attributes and clip behind.
    setTextAttr(p.vgc, tableTextAttr(p.doc));
    // p.clip still holds the caller's region, as this function never changed it; setting it again
    // brings the vgc back in step.
    setClip(p, p.clip);
}

void paintCell(Painter& p, int32_t line, int32_t column, const Rect& cell) {
    const TableDocument* doc = p.doc;
    // The cell being edited stays blank here, showing just the background and grid.
    if ((doc->flags & tableflag::cellEditing) && line == doc->selLine1 && column == doc->selColumn1) return;
    const char* text = getCellText(doc, line, column);
    if (!*text) return;
    const bool name = line == 0 || column == 0;
    if (!isPlainCellText(text)) {
        // One pixel less in width and height keeps the text off the grid dots on the cell's right
        // and bottom edges.
        paintRichCell(p, text, Rect{cell.x, cell.y, cell.w - 1, cell.h - 1}, name);
        return;
    }
    int32_t offsets[kMaxPlainCharacters];
    int32_t n = 0, width = 0;
    // Bytes are read as unsigned because they index charWidths; a signed char above 127 would give
    // a negative index. The bound on n protects offsets, and longer text is cut there.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c && n < kMaxPlainCharacters; ++c) {
        offsets[n++] = width;
        width += doc->charWidths[*c].advance;
    }
    // For a data cell at x 100, width 80, a text of 50 starts at 126 and ends 4 pixels before the
    // border. A text of 90 would start at 86, left of the cell, and counts as overflowing.
    const int32_t x = name ? cell.x + 2 : cell.x + cell.w - 4 - width;
    const bool overflows = x < cell.x || x + width > cell.x + cell.w;
    const Rect region = p.clip;
    Rect inside;
    // The clip is narrowed just for overflowing text, so ordinary cells cost no clip change.
    if (overflows) {
        if (!intersectRect(&inside, Rect{cell.x, cell.y, cell.w - 1, cell.h - 1}, region)) return;
        setClip(p, inside);
    }
    p.vgc->drawMode = 2;
    drawTextPositioned(p.vgc, x, baselineBelow(doc, cell.y), n, text, offsets);
    p.vgc->drawMode = 1;
    if (overflows) setClip(p, region);
}

// The order matters: white fill, grid, texts, strike-through, and last the selection, which
// inverts the finished pixels.
void paintData(Painter& p, const Rect& area) {
    setClip(p, area);
    TableDocument* doc = p.doc;
    const Rect& data = p.window->view;
    fillTableRect(p.vgc, area, kWhite, 1);
    const int32_t firstLine = lineAtY(p.window, area.y), lastLine = lineAtY(p.window, area.y + area.h - 1);
    const int32_t firstColumn = columnAtX(p.window, area.x), lastColumn = columnAtX(p.window, area.x + area.w - 1);
    // The dots keep their places in the table when it scrolls.
    const int32_t phaseX = p.window->scrollX - data.x, phaseY = p.window->scrollY - data.y;
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
        // The grid dot column is a column's last pixel, found as the left edge of the next column
        // less one.
        const int32_t x = columnLeftX(p.window, column + 1) - 1;
        if (x >= area.x + area.w) break;
        drawDottedVLine(p.vgc, x, area.y, area.y + area.h - 1, phaseY, kBlack, true);
    }
    for (int32_t line = firstLine; line <= lastLine; ++line) {
        const int32_t y = lineTopY(p.window, line + 1) - 1;
        if (y >= area.y + area.h) break;
        drawDottedHLine(p.vgc, area.x, area.x + area.w - 1, y, phaseX, kBlack, true);
    }
    setTextAttr(p.vgc, tableTextAttr(doc));
    // The grid runs on past the table's end, but cells are read only below lineCount and
    // columnCount.
    for (int32_t line = firstLine; line <= lastLine && line < doc->lineCount; ++line)
        for (int32_t column = firstColumn; column <= lastColumn && column < doc->columnCount; ++column)
            paintCell(p, line, column, cellRect(p.window, line, column));
    for (int32_t line = firstLine; line <= lastLine && line < doc->lineCount; ++line) {
        if (doc->lineRecords[static_cast<size_t>(line)].chosen != 0) continue;
        // Two rows around the middle: a line at top 100 with unitHeight 16 is struck at 107 and
        // 108.
        const int32_t y = lineTopY(p.window, line) + doc->unitHeight / 2 - 1;
        for (int32_t row : {y, y + 1}) {
            Rect seen;
            if (intersectRect(&seen, Rect{data.x, row, data.w, 1}, area))
                drawDottedHLine(p.vgc, seen.x, seen.x + seen.w - 1, row, phaseX, kRed, false);
        }
    }
    // The clip is lifted before the selection is inverted, so invertSelection gets the area as its
    // limit.
    unclipTableVgc(p.vgc, p.window->client);
    invertSelection(p.window, area);
}

} // namespace

// Entry point of the painting: sets up the Painter, then paints each of the four regions that the
// update touches. Without a document or vgc nothing is drawn.
void paintTable(QplWindow* window, const Rect& update) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc || !doc->vgc) return;
    doc->viewFlags &= static_cast<uint8_t>(~tableview::viewOption);
    Painter p{window, doc, doc->vgc, update, update, {}};
    // Must precede the regions, as the Painter starts with a zeroed background that the corner and
    // both header strips fill with.
    getSystemColour(syscolour::dialogBackground, &p.background);
    setTextAttr(p.vgc, tableTextAttr(doc));
    const TableViewRects rects = tableViewRects(window);
    const Rect columnHeaders{rects.data.x, 0, rects.data.w, rects.data.y};
    const Rect lineHeaders{0, rects.data.y, rects.data.x, rects.data.h};
    Rect area;
    // Here the intersection is just a test: the corner is repainted whole, while the other three
    // regions are limited to the part that needs it.
    if (intersectRect(&area, rects.corner, update)) paintCorner(p, rects.corner);
    if (intersectRect(&area, columnHeaders, update)) paintColumnStrip(p, area);
    if (intersectRect(&area, lineHeaders, update)) paintLineStrip(p, area);
    if (intersectRect(&area, rects.data, update)) paintData(p, area);
    // Needed also when no data was painted, or the last header region's clip would stay on the vgc
    // for later drawing.
    unclipTableVgc(p.vgc, window->client);
}
