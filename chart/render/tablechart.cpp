/*
 * Lays out and draws a data store as a table of texts, with optional header row, row-name column,
 * background and lines. The entry point settles which parts are shown, brings older records up to
 * date and moves the column styles; the layout step then measures the texts, derives row heights
 * and column widths, fits them to a stored size or the print area, and emits the primitives. A
 * context carries options, margins and sizes between the steps, so measuring must come before
 * sizing, and sizing before placing. Style slot 1 belongs to the header, and the drawn columns
 * follow from slot 2.
 */
#include "chart/render/tablechart.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chart/layout/chartextents.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/prepass.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/model/linkset.h"
#include "chart/render/tablesize.h"
#include "framework/base/alert.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/units.h"
#include "graph/model/element.h"
#include "graphics/transform.h"
#include "resources/stringids.h"

namespace {

// The slot arithmetic rests on this limit: with row names in slot 2, 28 columns take slots 3 to
// 30, so the wrap at 32 is not reached and no two columns share a style.
constexpr int32_t kMaxColumns = 28;
// Drawing units run at 10000 to the centimetre, here as in the stored sizes.
constexpr int64_t kMaxWidth = 8400000;  // 840 cm
constexpr int64_t kMaxHeight = 1180000; // 118 cm
constexpr int16_t kTableChartRegistryParent = 20000;
constexpr int16_t kRowMarginStamp = 51; // older records kept the row margin as a factor
constexpr int16_t kFitStamp = 76;       // the size-keeping fields came in
constexpr int16_t kLineStyleStamp = 78; // up to this stamp slot 1 was the style of the lines
constexpr int16_t kTableChartAlignLeft = 1;
constexpr int16_t kTableChartAlignCentre = 2;
constexpr int16_t kTableChartAlignRight = 4;
constexpr int16_t kColumnWithoutTexts = 0x01; // ChartColumnInfo::flags

ChartAxis& leftAxis(Chart* chart) { return chart->axes[3]; }

ChartTextStyle& styleOf(Chart* chart, int32_t slot) { return chart->slots[slot].valueLabels.style; }

// The store's arrays are indexed from 1 for data, with entry 0 left for the names: column name 0
// is the text of the corner cell. A missing array reads as a missing text, which is measured as 0
// by 0 and not drawn.
const char* rowNameOf(const ChartDataStore& s, int32_t r) { return s.rowNames ? s.rowNames[r] : nullptr; }
const char* columnNameOf(const ChartDataStore& s, int32_t c) { return s.columnNames ? s.columnNames[c] : nullptr; }
const char* cellTextOf(const ChartDataStore& s, int32_t r, int32_t c) {
    return s.textCells ? s.textCells[r][c] : nullptr;
}
// columnInfo counts from 0 while the columns count from 1, hence c - 1. The row-name column 0 has
// no entry and must be kept out by the first test.
bool showsNoTexts(const ChartDataStore& s, int32_t c) {
    return c >= 1 && s.columnInfo && (s.columnInfo[c - 1].flags & kColumnWithoutTexts);
}
bool isEmptyText(const char* text) { return !text || !*text; }

// Sums are formed in 64 bits and brought back here, so an oversized table ends at the edge of the
// drawing range instead of wrapping round.
int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, kMinDrawingCoord, kMaxDrawingCoord));
}

// Releases the arrays but leaves the totals in place; drawTableChart still reads totalWidth and
// totalHeight after layoutTable has called this.
void freeSizes(TableSizes* sizes) {
    freeMatrix(sizes->cells);
    freeMem(sizes->columnWidths);
    freeMem(sizes->rowHeights);
    sizes->cells = nullptr;
    sizes->columnWidths = nullptr;
    sizes->rowHeights = nullptr;
}

// Either all three arrays exist afterwards or none does: a partial success is released before 0 is
// returned.
int16_t allocSizes(TableContext* ctx) {
    const ChartDataStore& s = *ctx->store;
    TableSizes& z = ctx->sizes;
    z.cells = static_cast<TableCellSize**>(allocMatrix(s.rows + 1, s.columns + 1, sizeof(TableCellSize)));
    z.columnWidths = static_cast<int32_t*>(allocMem(static_cast<int32_t>((s.columns + 2) * sizeof(int32_t))));
    z.rowHeights = static_cast<int32_t*>(allocMem(static_cast<int32_t>((s.rows + 2) * sizeof(int32_t))));
    if (!z.cells || !z.columnWidths || !z.rowHeights) {
        freeSizes(&z);
        return 0;
    }
    // Both lists have one entry beyond the last row or column. It stays zero here, and the
    // vertical line loop in drawTableTexts relies on it when it reads the width of column c + 1 at
    // the last column.
    std::fill_n(z.columnWidths, s.columns + 2, 0);
    std::fill_n(z.rowHeights, s.rows + 2, 0);
    z.cells[0][0] = {0, 0};
    z.totalWidth = z.totalHeight = 0;
    return 1;
}

// The extent measured so far against the limits of a table.
bool beyondLimits(const TableSizes& z) { return z.runningWidth > kMaxWidth || z.runningHeight > kMaxHeight; }

// Three passes: the header row, the row names, the body. The running sums
// are the extent of the table measured so far: the header row's width, the
// row-name column's height, the width of the measured columns and the
// height of the column in hand.
int16_t measureTableTexts(TableContext* ctx) {
    // Stops with 0 as soon as a limit is passed or a text can't be measured. The running sums are
    // left as they stand, because measureTable tells the two cases apart by them.
    Chart* chart = ctx->chart;
    const ChartDataStore& s = *ctx->store;
    TableSizes& z = ctx->sizes;
    int32_t w = 0, h = 0;
    z.runningWidth = z.runningHeight = 0;
    for (int32_t c = 0; c <= s.columns; ++c) {
        z.cells[0][c] = {0, 0};
        if (!(ctx->options & tableflag::headerShown)) continue;
        if (!measureCellText(chart, columnNameOf(s, c), &styleOf(chart, 1), &w, &h)) return 0;
        z.cells[0][c] = {w, h};
        ctx->headerRowShown = 1;
        z.runningWidth += w;
        z.runningHeight = std::max<int64_t>(z.runningHeight, h);
        if (beyondLimits(z)) return 0;
    }
    // Later loops start at firstRow and firstColumn, so a part that isn't shown adds neither
    // height nor width. Both are valid only after this function has passed the header and the row
    // names.
    ctx->firstRow = ctx->headerRowShown ? 0 : 1;
    z.runningWidth = z.runningHeight = 0;
    for (int32_t r = 1; r <= s.rows; ++r) {
        z.cells[r][0] = {0, 0};
        if (!(ctx->options & tableflag::rowNamesShown)) continue;
        if (!measureCellText(chart, rowNameOf(s, r), &styleOf(chart, 2), &w, &h)) return 0;
        z.cells[r][0] = {w, h};
        ctx->rowNamesShown = 1;
        z.runningHeight += h;
        z.runningWidth = std::max<int64_t>(z.runningWidth, w);
        if (beyondLimits(z)) return 0;
    }
    ctx->firstColumn = ctx->rowNamesShown ? 0 : 1;
    z.runningWidth = z.runningHeight = 0;
    // The body starts in slot 3 when row names occupy slot 2, otherwise in slot 2. The same
    // numbering is used when drawing, so each text is measured in the style it is drawn with.
    int32_t v = ctx->rowNamesShown + 2;
    for (int32_t c = 1; c <= s.columns; ++c) {
        int64_t widest = 0;
        // Columns stand side by side, so heights add up within one column and start again for the
        // next.
        z.runningHeight = 0;
        for (int32_t r = 1; r <= s.rows; ++r) {
            if (!measureCellText(chart, cellTextOf(s, r, c), &styleOf(chart, v), &w, &h)) return 0;
            z.cells[r][c] = {w, h};
            widest = std::max<int64_t>(widest, w);
            z.runningHeight += h;
            // The width of the column in hand is normally added after its last row. Adding it
            // early once it breaks the limit makes the check below fail at once, without measuring
            // the remaining rows.
            if (z.runningWidth + widest > kMaxWidth) z.runningWidth += widest;
            if (beyondLimits(z)) return 0;
        }
        z.runningWidth += widest;
        if (beyondLimits(z)) return 0;
        v = (v + 1) % 32;
    }
    return 1;
}

// The limit is given in centimetres and converted to the unit of the window's document. Without a
// window or document it stays in cm, so 840.0 is shown as "840 cm".
void showLimitMessage(const TableContext* ctx, StringId id, double cm) {
    char unit[16] = "cm";
    double value = cm;
    const GraphDocument* document = ctx->window ? graphDocumentOf(static_cast<const QplWindow*>(ctx->window)) : nullptr;
    if (document) {
        getCurrentUnitName(document, unit);
        value = cmToCurrentUnit(document, cm);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%-.4g %s", value, unit);
    showMessage(id, 1, static_cast<const char*>(text));
}

// A row is as high as its highest text plus marginY, a column as wide as its widest text plus
// marginX. The fitting and drawing code treats these margins as part of the cell.
void computeTableSizes(TableContext* ctx) {
    const ChartDataStore& s = *ctx->store;
    TableSizes& z = ctx->sizes;
    int32_t highest = 0;
    for (int32_t r = ctx->firstRow; r <= s.rows; ++r) {
        int32_t h = 0;
        for (int32_t c = ctx->firstColumn; c <= s.columns; ++c) h = std::max(h, z.cells[r][c].height);
        z.rowHeights[r] = clampToInt32(int64_t{h} + ctx->marginY);
        highest = std::max(highest, z.rowHeights[r]);
    }
    int64_t total = 0;
    for (int32_t r = ctx->firstRow; r <= s.rows; ++r) {
        // The header row counts among the equal heights, since both loops start at firstRow.
        if (ctx->options & tableflag::equalHeights) z.rowHeights[r] = highest;
        total += z.rowHeights[r];
    }
    z.totalHeight = clampToInt32(total);
    int32_t widest = 0;
    for (int32_t c = ctx->firstColumn; c <= s.columns; ++c) {
        int32_t w = 0;
        for (int32_t r = ctx->firstRow; r <= s.rows; ++r) w = std::max(w, z.cells[r][c].width);
        z.columnWidths[c] = clampToInt32(int64_t{w} + ctx->marginX);
        // Equal widths leave the row-name column alone. With widths 5000 for the row names and
        // 8000 and 12000 for two columns, the result is 5000, 12000, 12000 and a total of 29000.
        if (c >= 1) widest = std::max(widest, z.columnWidths[c]);
    }
    total = 0;
    for (int32_t c = ctx->firstColumn; c <= s.columns; ++c) {
        if ((ctx->options & tableflag::equalWidths) && c >= 1) z.columnWidths[c] = widest;
        total += z.columnWidths[c];
    }
    z.totalWidth = clampToInt32(total);
}

// The worst overflow and the closest slack of the texts placed so far.
struct FitRecord {
    // Excesses are in drawing units: positive where a text with its margin is larger than the
    // cell, negative where room is left. Each record keeps the size and both excesses of one and
    // the same text, because percentFor relates them to each other.
    int32_t overY = 0, overX = 0;
    TableCellSize overCell{};
    bool overflow = false;
    int32_t underY = 0, underX = 0;
    TableCellSize underCell{};
    bool slack = false;
    bool nearFit = false;
};

// x and y are the lower left corner of the text's box, as drawing y grows upward; width is the
// room handed to emitText.
struct PlacedText {
    int32_t x, y, width;
};

// Places a text of size (w, h) in the cell of width W and height H whose
// bottom is at y; `fromTop` gives y as the row's top instead (the header).
PlacedText placeText(const TableContext* ctx, FitRecord* fit, int32_t cellX, int32_t y, int32_t W, int32_t H,
                     TableCellSize size, bool fromTop) {
    // The fit is judged on the full text height, but the position is computed with the height cut
    // to the cell's inside, so a text that is too high is placed as if it just filled the cell.
    const int32_t w = size.width, h = size.height;
    const int32_t a = std::min(h, H - ctx->marginY);
    // A text 4000 high with a margin of 1000 in a row of 4800 gives an excess of 200; in a row of
    // 6000 it gives -1000, which is slack.
    const int32_t overY = clampToInt32(int64_t{h} + ctx->marginY - H);
    const int32_t overX = clampToInt32(int64_t{w} + ctx->marginX - W);
    // Up to 2 units count as fitting, so the rounding of sizes to whole units does not ask for
    // another change of the fonts.
    if (overY > 2 || overX > 2) {
        if (overY > fit->overY) {
            fit->overY = overY;
            fit->overX = overX;
            fit->overCell = size;
            fit->overflow = true;
        }
        if (overX > fit->overX) {
            fit->overY = overY;
            fit->overX = overX;
            fit->overCell = size;
            fit->overflow = true;
        }
    }
    // Slack is recorded for a text with room in both directions, and the one closer to its cell
    // replaces the record. The start values, minus the table's total extent, lie below any slack a
    // cell can have.
    if (overY < -2 && overX < -2 && (fit->underY < overY || fit->underX < overX)) {
        fit->underY = overY;
        fit->underX = overX;
        fit->underCell = size;
        fit->slack = true;
    }
    // One text that already fills its cell to within a unit in either direction is enough to rule
    // out larger fonts for the whole table.
    if ((overY >= -1 && overY <= 1) || (overX >= -1 && overX <= 1)) fit->nearFit = true;
    const uint32_t o = ctx->options;
    int64_t ty = 0;
    // Both branches give the same place for the same cell. For a cell from 4000 to 10000, a text
    // height of 4000 and a margin of 1000, the text's bottom lies at 5500 at the top, 4500 at the
    // bottom and 5000 in the middle, whether y comes in as 10000 or as 4000.
    if (fromTop) {
        if (o & tableflag::textsAtTop)
            ty = int64_t{y} - a - ctx->marginY / 2;
        else if (o & tableflag::textsAtBottom)
            ty = int64_t{y} - H + ctx->marginY / 2;
        else
            ty = int64_t{y} - (int64_t{H} - a) / 2 - a;
    } else {
        if (o & tableflag::textsAtTop)
            ty = int64_t{y} + H - a - ctx->marginY / 2;
        else if (o & tableflag::textsAtBottom)
            ty = int64_t{y} + ctx->marginY / 2;
        else
            ty = int64_t{y} + (int64_t{H} - a) / 2;
    }
    // With wideTexts a text may run past its column; when stored widths are followed, layoutTable
    // clears it and the text is held to the room between the margins.
    const int32_t room = W - ctx->marginX;
    return {clampToInt32(int64_t{cellX} + ctx->marginX / 2), clampToInt32(ty),
            ctx->wideTexts ? std::max(w, room) : room};
}

// The scale of the fonts that makes the recorded text fit (w and h its
// size, o its overflow). A text without extent in a direction sets no limit
// in it.
double percentFor(TableCellSize size, int32_t overY, int32_t overX) {
    // Overflow gives less than 100, slack more. A text 4000 high and 8000 wide with excesses of
    // 1000 and 800 allows 75 and 90 percent, and the smaller one is returned; an excess of -1000
    // on the height alone gives 125.
    double p = 1.0;
    bool any = false;
    if (size.height > 0) {
        p = (static_cast<double>(size.height) - overY) / size.height;
        any = true;
    }
    if (size.width > 0) {
        const double q = (static_cast<double>(size.width) - overX) / size.width;
        p = any ? std::min(p, q) : q;
    }
    return 100.0 * p;
}

void emitTableRect(Chart* chart, int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t x2 = clampToInt32(int64_t{x} + w), y2 = clampToInt32(int64_t{y} + h);
    // The first point is repeated to close the outline. After a failed push the remaining points
    // are skipped, but the ending call below is still made so that the point sequence is finished
    // either way.
    const bool pushed = pushPolygonPoint(chart, x, y, 0, 1) && pushPolygonPoint(chart, x2, y, 0, 1) &&
                        pushPolygonPoint(chart, x2, y2, 0, 1) && pushPolygonPoint(chart, x, y2, 0, 1) &&
                        pushPolygonPoint(chart, x, y, 0, 1);
    if (!pushed) chart->stateFlags |= chartstate::error;
    pushPolygonPoint(chart, 0, 0, 0, 2);
}

void emitTableOutline(Chart* chart, int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t x2 = clampToInt32(int64_t{x} + w), y2 = clampToInt32(int64_t{y} + h);
    emitLine(chart, x, y, 0, x2, y, 0);
    emitLine(chart, x2, y, 0, x2, y2, 0);
    emitLine(chart, x2, y2, 0, x, y2, 0);
    emitLine(chart, x, y2, 0, x, y, 0);
}

void emitCellText(TableContext* ctx, const ChartTextStyle& style, const PlacedText& at, int32_t height,
                  const char* text) {
    // A failed text raises the chart's error flag and drawing goes on; drawTableChart looks at the
    // flag once the layout is done.
    setAttributeRecord(ctx->chart, &style.frame);
    if (!emitText(ctx->chart, at.x, at.y, ctx->depth, at.width, height, text, &style.charStyle,
                  static_cast<uint16_t>(style.flags), style.angle, nullptr))
        ctx->chart->stateFlags |= chartstate::error;
}

void setUpAlignment(ChartCurve& slot, int16_t alignment) {
    // The default alignment is given when a slot comes into use and not again, so a later choice
    // survives redrawing. Clearing the used bit is how other code asks for the default once more.
    if (slot.options5 & tableslot::used) return;
    slot.options5 |= tableslot::used;
    slot.valueLabels.style.charStyle.alignment = alignment;
}

int16_t drawTableTexts(TableContext* ctx, bool checkOnly, double* percent) {
    // The check pass runs through the same placement as the real one and fills the same fit
    // record, but emits no primitives. It still sets alignments, slot columns and the current
    // attributes, so it isn't free of side effects on the chart.
    Chart* chart = ctx->chart;
    const ChartDataStore& s = *ctx->store;
    TableSizes& z = ctx->sizes;
    *percent = 100.0;
    FitRecord fit;
    fit.underY = -z.totalHeight;
    fit.underX = -z.totalWidth;

    int32_t x = ctx->originX;
    int32_t v = 2;
    for (int32_t c = ctx->firstColumn; c <= s.columns; ++c) {
        ChartCurve& slot = chart->slots[v];
        slot.yColumn = c;
        setUpAlignment(slot, c == 0 ? kTableChartAlignLeft : kTableChartAlignRight);
        // Element ids are slot number plus 21: 22 for the header, 23 for the first drawn column.
        // layoutTable registers the same ids, so both must change together.
        setElementId(chart, static_cast<int16_t>(v + 21), 0);
        int32_t y = ctx->originY;
        syncCachedPoint(chart, static_cast<int16_t>(v), &x, &y);
        for (int32_t r = ctx->firstRow; r <= s.rows; ++r) {
            // The origin is the table's upper left corner and rows go downward from it. The
            // header's height is taken off before row 0 is skipped, since the header is drawn
            // separately below.
            y = clampToInt32(int64_t{y} - z.rowHeights[r]);
            if (r == 0) continue;
            setDrawFlags(chart, 0x200);
            // Odd rows take the alternate fill, starting with row 1.
            const bool alternate = (r % 2 == 1) && (slot.options5 & tableslot::alternateRows);
            setAttributes(chart, &slot.line2, alternate ? &slot.fill3 : &slot.fill2);
            // The rectangle comes before the text so that the text lies on top, and before the
            // test for empty texts so that empty cells are filled too.
            if (!checkOnly) emitTableRect(chart, x, y, z.columnWidths[c], z.rowHeights[r]);
            const char* text = c == 0 ? rowNameOf(s, r) : (showsNoTexts(s, c) ? nullptr : cellTextOf(s, r, c));
            if (isEmptyText(text)) continue;
            const PlacedText at = placeText(ctx, &fit, x, y, z.columnWidths[c], z.rowHeights[r], z.cells[r][c], false);
            if (!checkOnly) emitCellText(ctx, slot.valueLabels.style, at, z.cells[r][c].height, text);
        }
        v = (v + 1) % 32;
        x = clampToInt32(int64_t{x} + z.columnWidths[c]);
    }
    // Slots beyond the last drawn column lose their used bit, so a column added later starts with
    // the default alignment.
    for (int32_t k = v; k < kChartSlotCount; ++k) chart->slots[k].options5 &= ~tableslot::used;

    if (ctx->headerRowShown) {
        ChartCurve& header = chart->slots[1];
        setUpAlignment(header, kTableChartAlignCentre);
        setElementId(chart, 22, 0);
        x = ctx->originX;
        int32_t y = ctx->originY;
        syncCachedPoint(chart, 1, &x, &y);
        const int32_t H = z.rowHeights[0];
        const int32_t rowBottom = clampToInt32(int64_t{y} - H);
        v = 2;
        for (int32_t c = 0; c <= s.columns; ++c) {
            // Without row names, column 0 neither draws nor takes a slot. computeTableSizes leaves
            // its width at zero, so x does not move either.
            if (c > 0 || ctx->rowNamesShown) {
                ChartCurve& slot = chart->slots[v];
                setDrawFlags(chart, 0x200);
                // The header cell is emitted twice, first in the column's own style and then in
                // the header's, which therefore lies on top. The corner cell gets its text but no
                // rectangle.
                setAttributes(chart, &slot.line2, &slot.fill2);
                if (!checkOnly && c > 0) emitTableRect(chart, x, rowBottom, z.columnWidths[c], H);
                setAttributes(chart, &header.line2, &header.fill2);
                if (!checkOnly && c > 0) emitTableRect(chart, x, rowBottom, z.columnWidths[c], H);
                const char* text = columnNameOf(s, c);
                if (!isEmptyText(text) && (c == 0 || !showsNoTexts(s, c))) {
                    const PlacedText at = placeText(ctx, &fit, x, y, z.columnWidths[c], H, z.cells[0][c], true);
                    if (!checkOnly) emitCellText(ctx, header.valueLabels.style, at, z.cells[0][c].height, text);
                }
                v = (v + 1) % 32;
            }
            x = clampToInt32(int64_t{x} + z.columnWidths[c]);
        }
        setDrawFlags(chart, 0x01);
        setAttributes(chart, &header.line2, &header.fill2);
        if (!checkOnly)
            emitLine(chart, clampToInt32(int64_t{ctx->originX} + z.totalWidth), rowBottom, 0, ctx->originX, rowBottom,
                     0);
    }

    if (!checkOnly) {
        const int32_t right = clampToInt32(int64_t{ctx->originX} + z.totalWidth);
        if (ctx->options & tableflag::horizontalLines) {
            setElementId(chart, 1, 4);
            setDrawFlags(chart, 0x01);
            setAttributes(chart, &chart->secondFrame, &chart->secondFill);
            int32_t y = ctx->originY;
            for (int32_t r = ctx->firstRow; r <= s.rows; ++r) {
                y = clampToInt32(int64_t{y} - z.rowHeights[r]);
                // The line below the header was already drawn in the header's style, and the
                // bottom edge of the last row is left to the table's frame.
                if (r != 0 && r < s.rows) emitLine(chart, right, y, 0, ctx->originX, y, 0);
            }
        }
        v = 2;
        int64_t lx = int64_t{ctx->originX} + z.columnWidths[ctx->firstColumn];
        const int32_t bottom = clampToInt32(int64_t{ctx->originY} - z.totalHeight);
        for (int32_t c = ctx->firstColumn; c <= s.columns; ++c) {
            ChartCurve& slot = chart->slots[v];
            setDrawFlags(chart, 0x01);
            setAttributes(chart, &slot.line2, &slot.fill2);
            setElementId(chart, static_cast<int16_t>(v + 21), 0);
            const bool all = (ctx->options & tableflag::verticalLines) != 0;
            // With vertical lines on, there is one after every column except the last; with them
            // off, a single line still separates the row names from the body.
            if ((all && c < s.columns) || (!all && ctx->rowNamesShown && c == ctx->firstColumn))
                emitLine(chart, clampToInt32(lx), ctx->originY, 0, clampToInt32(lx), bottom, 0);
            v = (v + 1) % 32;
            lx += z.columnWidths[c + 1];
        }
    }

    // Overflow takes precedence over slack. A result of 0 asks for a font scale through percent,
    // below 100 to shrink or above 100 to grow; 1 means the fonts can stay as they are.
    if (fit.overflow) {
        *percent = percentFor(fit.overCell, fit.overY, fit.overX);
        return 0;
    }
    if (!fit.slack || fit.nearFit) return 1;
    *percent = percentFor(fit.underCell, fit.underY, fit.underX);
    return 0;
}

void drawTableBackground(TableContext* ctx, bool frame) {
    // Called twice by layoutTable, before the texts for the fill and after them for the outline,
    // so that neither the fill hides a text nor a cell hides the frame.
    if (!(ctx->options & tableflag::background)) return;
    Chart* chart = ctx->chart;
    setElementId(chart, 4, 4);
    setAttributes(chart, &chart->plotFrame, &chart->plotFill);
    setDrawFlags(chart, 0x01);
    setDrawFlags(chart, chart->plotGroup <= 0 ? 0x08 : 0x10);
    const int32_t y = clampToInt32(int64_t{ctx->originY} - ctx->sizes.totalHeight);
    if (frame)
        emitTableOutline(chart, ctx->originX, y, ctx->sizes.totalWidth, ctx->sizes.totalHeight);
    else
        emitTableRect(chart, ctx->originX, y, ctx->sizes.totalWidth, ctx->sizes.totalHeight);
}

void setUpFirstLayout(Chart* chart) {
    setViewAngles(chart, 0, 0, 0);
    setViewExtents(chart, 0, 0, 50);
    TableChartLayout& t = chart->tableLayout;
    if (t.flags & tableflag::background) {
        FillStyleEntry& fill = chart->plotFill;
        // The preset comes first and the single fields are set over it. With kind 0 and no plot
        // group, layoutTable skips the fill pass and draws just the frame.
        setFillPreset(&fill, 0);
        fill.kind = 0;
        fill.colour = ColourRecord{255, 255, 255, 0};
        fill.background = ColourRecord{120, 120, 120, 135};
        fill.angle = 90;
        fill.style |= 0x10;
    }
    // Zero stands for no earlier drawing, which keeps drawTableChart from moving styles on the
    // first one.
    t.value = 0;
    t.flags |= static_cast<int32_t>(tableflag::fontsSilently);
    t.word = 30;
    // A table has no line range to follow and no axes to rescale when its
    // data is read again.
    chart->creationOptions &=
        static_cast<uint16_t>(~(linkoption::allLines | linkoption::request100 | linkoption::request80000));
    // A negative size means there is none to fit new data into; layoutTable asks for a value above
    // zero.
    t.values2[2] = t.values2[3] = -1.0;
    for (ChartCurve& slot : chart->slots) {
        slot.valueLabels.style.charStyle.lineSpacing = 0;
        slot.valueLabels.style.margin = 0;
        slot.valueLabels.style.storedValue = 0;
        slot.shapeValues[11] = 0.0;
        // Alternate rows look like the others until their fill is changed.
        slot.fill3 = slot.fill2;
    }
    chart->secondFrame.width = 300;
}

void buildContext(TableContext* ctx, Chart* chart, void* window) {
    const TableChartLayout& t = chart->tableLayout;
    ctx->chart = chart;
    ctx->store = &chart->dataStore;
    ctx->window = window;
    ctx->axis = &leftAxis(chart);
    // Converts the stored centimetres once, so this must run again whenever the layout's values
    // change. Options, sizes and the first row and column are left to layoutTable and the
    // measuring.
    ctx->marginY = toDrawingCoord(chart, t.values[0]);
    ctx->marginX = toDrawingCoord(chart, t.values[1]);
    ctx->originX = toDrawingCoord(chart, t.values[2]);
    ctx->originY = toDrawingCoord(chart, t.values[3]);
    ctx->depth = toDrawingCoord(chart, ctx->axis->offset);
}

// The table's lines were drawn in slot 1's style up to stamp 78; the header
// row took slot 2.
void convertLineStyleSlot(Chart* chart) {
    ChartCurve& one = chart->slots[1];
    const ChartCurve& two = chart->slots[2];
    // The line style has to be saved before slot 1 takes over the header's fields. The shift at
    // the end then closes the gap: slot 2 gets the styles of slot 3, and so on.
    chart->secondFrame = one.line2;
    one.valueLabels.style = two.valueLabels.style;
    one.options5 = two.options5;
    one.shapeValues[11] = two.shapeValues[11];
    one.line2 = two.line2;
    one.fill2 = two.fill2;
    one.fill3 = two.fill3;
    shiftColumnStyles(chart, 2, -1);
}

} // namespace

// Tables keep the column width in this shape value, and shiftColumnStyles carries it along with
// the styles.
double& slotColumnWidth(Chart* chart, int32_t slot) { return chart->slots[slot].shapeValues[11]; }

bool isSlotUsed(const Chart* chart, int32_t slot) { return (chart->slots[slot].options5 & tableslot::used) != 0; }

int16_t measureCellText(const Chart* chart, const char* text, const ChartTextStyle* style, int32_t* width,
                        int32_t* height) {
    *width = *height = 0;
    // A missing text counts as measured, with no extent; 0 is returned when the text layout fails.
    if (!text) return 1;
    int32_t w = 0, h = 0;
    if (!measureTextExtent(chart, text, style, &w, &h, 1)) return 0;
    // Angles are in tenths of a degree, so multiples of 3600 are full turns and need no rotation.
    if (style->angle % 3600 == 0) {
        *width = w;
        *height = h;
        return 1;
    }
    Rotation rotation{};
    initRotation(0, 0, style->angle, &rotation);
    const int32_t corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    // The size is that of the upright box around the four turned corners. A text of 5000 by 1000
    // at angle 900 therefore needs a cell inside of about 1000 by 5000.
    for (int i = 0; i < 4; ++i) {
        int32_t x = corners[i][0], y = corners[i][1];
        rotatePoint(&x, &y, rotation);
        if (i == 0) {
            minX = maxX = x;
            minY = maxY = y;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    *width = maxX - minX;
    *height = maxY - minY;
    return 1;
}

int16_t measureTable(TableContext* ctx) {
    if (measureTableTexts(ctx)) {
        computeTableSizes(ctx);
        return 1;
    }
    // Either sum may be over its limit, and each one has its own message. Passing a limit is
    // reported to the user but does not raise the error flag.
    const bool tooWide = ctx->sizes.runningWidth > kMaxWidth;
    const bool tooHigh = ctx->sizes.runningHeight > kMaxHeight;
    if (tooWide) showLimitMessage(ctx, ids::analysis::tableTooWide, 840.0);
    if (tooHigh) showLimitMessage(ctx, ids::analysis::tableTooHigh, 118.0);
    // A text that could not be measured (no memory for its layout) fails
    // the chart as lack of memory does.
    if (!tooWide && !tooHigh) ctx->chart->stateFlags |= chartstate::error;
    return 0;
}

int32_t maxColumnHeaderHeight(const TableContext* ctx) {
    const ChartDataStore& s = *ctx->store;
    int32_t highest = 0, w = 0, h = 0;
    for (int32_t c = 0; c <= s.columns; ++c) {
        // A failed measurement yields 0, the same answer as for a header without texts. The margin
        // is not included.
        if (!measureCellText(ctx->chart, columnNameOf(s, c), &ctx->chart->slots[1].valueLabels.style, &w, &h)) return 0;
        highest = std::max(highest, h);
    }
    return highest;
}

int16_t checkTableTexts(TableContext* ctx, double* percent) {
    const int16_t fits = drawTableTexts(ctx, true, percent);
    // When growth is limited, room to spare counts as a fit at 100 percent, while overflow is
    // still reported with its scale. drawTableTexts returns 0 for both, so percent has to tell
    // them apart.
    if (!ctx->growthLimited || fits) return fits;
    if (*percent > 100.0) {
        *percent = 100.0;
        return 1;
    }
    return 0;
}

int16_t drawTable(TableContext* ctx) {
    double percent = 100.0;
    return drawTableTexts(ctx, false, &percent);
}

void shiftColumnStyles(Chart* chart, int16_t first, int16_t step) {
    struct Saved {
        double width;
        uint32_t options5;
        ChartTextStyle style;
        LineStyleEntry line;
        FillStyleEntry fill, alternate;
    };
    // All slots are copied first, so the move works in either direction without reading a slot
    // that was already overwritten. The slot's yColumn is not moved because drawTableTexts sets it
    // anew.
    Saved saved[kChartSlotCount];
    for (int32_t v = 0; v < kChartSlotCount; ++v) {
        const ChartCurve& s = chart->slots[v];
        saved[v] = {s.shapeValues[11], s.options5, s.valueLabels.style, s.line2, s.fill2, s.fill3};
    }
    for (int32_t v = std::max<int32_t>(first, 0); v < kChartSlotCount; ++v) {
        // Slot v takes what was in v - step: first 3 and step 1 put slot 2 into 3 and slot 3 into
        // 4, while slot 2 keeps its own. A slot whose source lies outside the range stays
        // unchanged.
        const int32_t from = v - step;
        if (from < 0 || from >= kChartSlotCount) continue;
        ChartCurve& s = chart->slots[v];
        s.shapeValues[11] = saved[from].width;
        s.options5 = saved[from].options5;
        s.valueLabels.style = saved[from].style;
        s.line2 = saved[from].line;
        s.fill2 = saved[from].fill;
        s.fill3 = saved[from].alternate;
    }
}

bool hasRowNames(const Chart* chart) {
    const ChartDataStore& s = chart->dataStore;
    for (int32_t r = 1; s.rowNames && r <= s.rows; ++r)
        if (!isEmptyText(s.rowNames[r])) return true;
    return false;
}

bool hasColumnNames(const Chart* chart, bool countFirst) {
    const ChartDataStore& s = chart->dataStore;
    // The corner text, entry 0, counts just when the caller wants row names, as it would stand
    // above them. A missing array ends the loop at once.
    for (int32_t c = countFirst ? 0 : 1; s.columnNames && c <= s.columns; ++c)
        if (!isEmptyText(s.columnNames[c])) return true;
    return false;
}

int16_t layoutTable(Chart* chart, TableContext* ctx) {
    TableChartLayout& t = chart->tableLayout;
    TableSizes& z = ctx->sizes;
    z = TableSizes{};
    ctx->headerRowShown = ctx->rowNamesShown = 0;
    // The options are a copy of the flags at this point; later changes to the stored flags don't
    // reach the measuring and drawing code through them.
    ctx->options = static_cast<uint32_t>(t.flags);
    // A table without a stored width has no size to keep.
    const bool fresh = ctx->axis->placement == 0 || t.values2[0] == 0.0;
    if (!allocSizes(ctx)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    ctx->wideTexts = 1;
    ctx->growthLimited = 0;
    bool widthFixed = false;
    bool fontsSilently = false;
    if (t.flags & tableflag::resized) {
        ctx->growthLimited = 1;
        fontsSilently = true;
    }
    if (!fresh) {
        // The stored widths are consulted before the flag for keeping them is cleared, so the flag
        // acts on one layout.
        widthFixed = followStoredWidths(chart);
        if (widthFixed) ctx->wideTexts = 0;
        t.flags &= ~static_cast<int32_t>(tableflag::widthsKept);
    }
    bool ok = measureTable(ctx) != 0;
    if (ok) {
        // New data is fitted into the earlier size if there is one, a first table goes to the
        // print area, and any other keeps its stored size. The fitting calls differ in how they
        // report failure: -1 for the first, 0 for the other two.
        if ((t.flags & tableflag::newData) && t.values2[2] > 0.0)
            ok = fitNewDataToSize(ctx) != -1;
        else if (fresh) {
            ok = fitNewTableToPrintArea(ctx) != 0;
            syncColumnWidths(ctx, 2, false);
        } else
            ok = keepStoredSize(ctx, widthFixed, fontsSilently) != 0;
    }
    if (!ok) {
        freeSizes(&z);
        return 0;
    }
    // Here the stored y is taken as the table's lower edge, so it is raised by the final height,
    // known only after fitting. The stored value moves by the same amount in centimetres: 35000
    // units become 3.5.
    if (chart->version < kRowMarginStamp) {
        ctx->originY = clampToInt32(int64_t{ctx->originY} + z.totalHeight);
        t.values[3] += z.totalHeight / 10000.0;
    }
    const uint32_t o = ctx->options;
    if (o & tableflag::background)
        registerElement(chart, 4, 4, 4, chart->plotGroup != 0 ? 0x820 : 0x34, kTableChartRegistryParent);
    if (o & tableflag::horizontalLines) registerElement(chart, 1, 4, 4, 4, kTableChartRegistryParent);
    if (o & tableflag::headerShown) registerElement(chart, 22, 0, 3, 0x95, kTableChartRegistryParent);
    // With row names and three columns this registers 23 to 26, one id for each drawn column.
    for (int32_t k = 1; k <= ctx->rowNamesShown + ctx->store->columns; ++k)
        registerElement(chart, static_cast<int16_t>(22 + k), 0, 3, 0x95, kTableChartRegistryParent);
    setPrimitiveLevel(chart, 255);
    if (chart->plotFill.kind != 0 || chart->plotGroup > 0) drawTableBackground(ctx, false);
    drawTable(ctx);
    syncColumnWidths(ctx, 2, false);
    drawTableBackground(ctx, true);
    freeSizes(&z);
    registerElement(chart, 20000, 0, 0, 0, 0);
    return 1;
}

int16_t drawTableChart(void* window, Chart* chart) {
    ChartDataStore& store = chart->dataStore;
    // Checked before anything is changed, so a table that is refused leaves the chart as it was.
    if (store.columns > kMaxColumns) {
        showMessage(ids::analysis::tableTooManyColumns, 1, kMaxColumns, store.columns);
        return 0;
    }
    int16_t rescaleX = 0, rescaleY = 0;
    prepareChart(chart, &rescaleX, &rescaleY);
    TableChartLayout& t = chart->tableLayout;
    // Placement 0 marks a table that has not been drawn successfully yet; it is set to 4 at the
    // end, so a failed first attempt goes through this setup again.
    if (leftAxis(chart).placement == 0) setUpFirstLayout(chart);
    if (chart->version < kFitStamp) {
        t.values2[2] = t.values2[3] = -1.0;
        t.flags &= ~static_cast<int32_t>(tableflag::textsAtTop);
        t.word = 30;
        t.value = 0;
    }
    TableContext ctx;
    buildContext(&ctx, chart, window);
    if (chart->version < kRowMarginStamp) {
        int32_t w = 0, h = 0;
        if (!measureCellText(chart, "Gg", &styleOf(chart, 2), &w, &h)) {
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        t.values[1] = 0.2;
        // The old factor covers text and margin together, so the margin is the part above 1: a
        // factor of 1.5 with a text height of 4000 gives 0.2 cm. The context is rebuilt because it
        // holds the margins in drawing units.
        t.values[0] = (t.values[0] - 1.0) * h / 10000.0;
        buildContext(&ctx, chart, window);
    }
    if (chart->version <= kLineStyleStamp) convertLineStyleSlot(chart);

    // Names are shown when they are wanted and at least one of them isn't empty, so the shown
    // flags can change with the data.
    const bool rowNames = (t.flags & tableflag::rowNamesWanted) && hasRowNames(chart);
    const bool header =
        (t.flags & tableflag::columnNamesWanted) && hasColumnNames(chart, (t.flags & tableflag::rowNamesWanted) != 0);
    t.flags =
        static_cast<int32_t>((static_cast<uint32_t>(t.flags) & ~(tableflag::rowNamesShown | tableflag::headerShown)) |
                             (rowNames ? tableflag::rowNamesShown : 0) | (header ? tableflag::headerShown : 0));
    const auto previous = static_cast<uint32_t>(t.value);
    // The flags of the last successful drawing tell whether the row-name column has come or gone.
    // The styles move with it so that each data column keeps its own: without row names slot 3
    // moves to 2, with new ones slot 2 moves to 3 and is then freed for the default alignment.
    if (previous != 0) {
        if ((previous & tableflag::rowNamesShown) && !rowNames) shiftColumnStyles(chart, 2, -1);
        if (!(previous & tableflag::rowNamesShown) && rowNames) {
            shiftColumnStyles(chart, 3, 1);
            chart->slots[2].options5 &= ~tableslot::used;
        }
    }
    // An error raised before the layout does not make this drawing fail; one raised during it
    // does.
    const bool failedBefore = (chart->stateFlags & chartstate::error) != 0;
    const int16_t result = layoutTable(chart, &ctx);
    t.flags &= ~static_cast<int32_t>(tableflag::newData);
    if (!result || (!failedBefore && (chart->stateFlags & chartstate::error))) return 0;
    // The size reached is stored in centimetres for the next drawing: a width other than zero
    // makes the table one with a size to keep, and a positive one lets new data be fitted to it.
    t.values2[0] = t.values2[2] = ctx.sizes.totalWidth / 10000.0;
    t.values2[1] = t.values2[3] = ctx.sizes.totalHeight / 10000.0;
    t.index1 = store.rows;
    t.index2 = store.columns;
    t.value = t.flags;
    leftAxis(chart).placement = 4;
    chart->axes[0].placement = 1;
    return result;
}
