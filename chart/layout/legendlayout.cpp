/*
 * Turns legend entries that were already drawn into a placed legend: it measures them, breaks them
 * into rows or columns, sizes the box, moves the entries into it and copies them to the chart's
 * output list. buildLegend drives the run and layoutLegend does the geometry, first settling sizes
 * and line counts, then positions. The two stages share the legend's value box, where the line
 * counts, gaps and final box stay for the next layout. Margins and chart extents are replaced for
 * the duration of a run, so the steps that restore them must stay on each way out. The entries are
 * freed at the end and cannot be used afterwards.
 */
#include "chart/layout/legendlayout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "chart/layout/chartextents.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/colourscale.h"
#include "chart/layout/fitresultbox.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/primitives3d.h"
#include "chart/layout/scene3d.h"
#include "chart/layout/scene3dview.h"
#include "chart/layout/textprimitive.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/memory.h"
#include "graph/model/recordlist.h"

namespace lf = legendflag;

namespace {

constexpr int16_t kLegendEntryGroup = 22000;
constexpr int16_t kLegendFrame = 22001;
constexpr int16_t kFitResultGroup = 23000;
constexpr int16_t kLegendFitResultBox = 23001;
constexpr int16_t kLegendColourScaleGroup = 23100;
constexpr int16_t kOneGroupElement = 0x04; // partFlags: the legend is one element

ChartValueBox& legend(Chart* chart) { return chart->valueBoxes[0]; }
uint32_t legendFlagsWord(const Chart* chart) { return static_cast<uint32_t>(chart->valueBoxes[0].value1); }

// Rounds to the nearest integer with halves going away from zero: 2.5 gives 3 and -2.5 gives -3.
// The negative branch mirrors the positive one, because floor(v + 0.5) alone would turn -2.5 into
// -2.
int32_t roundLegendHalfAway(double v) {
    return static_cast<int32_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// The entries of one pass in their order of positions.
struct Arrangement {
    Chart* chart;
    int32_t first;
    int32_t last;
    bool reverse;
    bool columns; // the primary direction runs down (columns) or across (rows)
    int32_t columnGap;
    int32_t rowGap;

    // Maps a position to a slot, mirrored when reversed: with first 1 and last 5, position 2 reads
    // slot 4. A slot without an entry, or whose entry has no primitives, gives null, and callers
    // must skip it while still counting the position.
    LegendEntry* at(int32_t position) const {
        const int32_t slot = reverse ? first + last - position : position;
        LegendEntry* e = getLegendEntry(chart, slot);
        return e && e->primitives ? e : nullptr;
    }
    static int32_t width(const LegendEntry* e) { return e->right - e->left; }
    // The top is the larger value because y grows upward, so the difference is positive.
    static int32_t height(const LegendEntry* e) { return e->top - e->bottom; }
    // Along and across let one filling algorithm serve both directions. In columns a line grows by
    // entry heights and is separated inside by the row gap; in rows it grows by widths and uses
    // the column gap.
    int32_t along(const LegendEntry* e) const { return columns ? height(e) : width(e); }
    int32_t across(const LegendEntry* e) const { return columns ? width(e) : height(e); }
    int32_t gapAlong() const { return columns ? rowGap : columnGap; }
    int32_t gapAcross() const { return columns ? columnGap : rowGap; }
};

// One column (or row) filled from a position.
struct Line {
    int32_t end;    // last position taken
    int32_t count;  // positions taken
    int32_t along;  // stacked sizes with the gaps between
    int32_t across; // the largest size across
};

// Takes positions from `start` while the stacked sizes stay within the limit
// (always at least one position with an entry); a negative limit takes all.
Line fillLine(const Arrangement& a, int32_t start, int32_t limit) {
    // The end starts one before the first position, so a start beyond the last position yields a
    // line with no positions.
    Line line{start - 1, 0, 0, 0};
    bool any = false;
    for (int32_t p = start; p <= a.last; ++p) {
        const LegendEntry* e = a.at(p);
        if (e) {
            const int32_t grown = line.along + (any ? a.gapAlong() : 0) + a.along(e);
            // The test comes before the position is recorded, so the entry that does not fit opens
            // the next line. With limit 100, gap 10 and three entries of 40, the sizes run 40, 90,
            // 140, and the line ends with two entries and length 90. The first entry is taken even
            // when it is too long, which keeps the callers' loops advancing.
            if (any && limit >= 0 && grown > limit) break;
            line.along = grown;
            line.across = std::max(line.across, a.across(e));
            any = true;
        }
        // Empty positions are counted too, but add neither size nor gap.
        line.end = p;
        ++line.count;
    }
    return line;
}

struct Fill {
    int32_t firstCount; // positions of the first line
    int32_t lines;
    int32_t primary;    // the longest line
    int32_t secondary;  // the sum of the lines across with their gaps
    int32_t firstAlong; // the first line's length
};

// Fills lines: the first limited by firstLimit, the others by the longest
// so far (growOthers) or by the first line's length.
Fill fillLines(const Arrangement& a, int32_t firstLimit, bool growOthers) {
    Fill f{0, 0, 0, 0, 0};
    int32_t p = a.first;
    int32_t limit = firstLimit;
    while (p <= a.last) {
        const Line line = fillLine(a, p, limit);
        // From here on the measured length of the first line replaces the limit it was given. A
        // first line that reached 90 of an allowed 100 holds the second line to 90.
        if (f.lines == 0) {
            f.firstCount = line.count;
            f.firstAlong = line.along;
            limit = line.along;
        }
        f.secondary += (f.lines ? a.gapAcross() : 0) + line.across;
        f.primary = std::max(f.primary, line.along);
        // A single entry longer than the limit still gets its line, and the lines after it may
        // then be as long as that one.
        if (growOthers) limit = std::max(limit, line.along);
        ++f.lines;
        p = line.end + 1;
    }
    return f;
}

// The first word holds rows and the second columns, whatever the direction. Three columns with
// four positions in the first are stored as 4 and 3; deriveGaps and placeByColumns read them back
// in the same sense.
void storeCounts(Chart* chart, const Arrangement& a, const Fill& f) {
    ChartValueBox& l = legend(chart);
    l.words[0] = static_cast<int16_t>(a.columns ? f.firstCount : f.lines);
    l.words[1] = static_cast<int16_t>(a.columns ? f.lines : f.firstCount);
}

int32_t& primarySize(const Arrangement& a, DrawingBox& box) { return a.columns ? box.height : box.width; }
int32_t& secondarySize(const Arrangement& a, DrawingBox& box) { return a.columns ? box.width : box.height; }

// Sets only the sizes of the box; its corner is the caller's business.
void arrangeFresh(Chart* chart, const Arrangement& a, DrawingBox* box, int32_t firstLimit) {
    const Fill f = fillLines(a, firstLimit, true);
    storeCounts(chart, a, f);
    primarySize(a, *box) = f.primary;
    secondarySize(a, *box) = f.secondary;
}

void freshLayout(Chart* chart, const Arrangement& a, DrawingBox* box) {
    const ExtentBox& plot = chart->plotExtent;
    const ExtentBox& extent = chart->textExtent;
    const int32_t margin = legend(chart).value2;
    // A chart that drew no axis (a polar chart without its grid) has empty
    // boxes: the legend then starts at the chart's origin.
    const bool noPlot = plot.minX > plot.maxX || plot.minY > plot.maxY;
    const bool noExtent = extent.minX > extent.maxX || extent.minY > extent.maxY;
    if (legendFlagsWord(chart) & lf::below) {
        // The box's y is its top edge, so a legend below starts 10000 units under the lowest text.
        // One beside the chart starts 10000 units right of the text, level with the top of the
        // plot.
        box->y = noExtent ? 0 : extent.minY - 10000;
        box->x = noPlot ? 0 : plot.minX;
    } else {
        box->y = noPlot ? 0 : plot.maxY;
        box->x = noExtent ? 0 : extent.maxX + 10000;
    }
    // layoutLegend inflates the finished box by this same margin, which moves the left edge back
    // to the x chosen above.
    box->x += margin;
    // An empty plot box counts as one of no size.
    int64_t availH = (noPlot ? 0 : int64_t{plot.maxY} - plot.minY) - 2 * int64_t{margin};
    // The differences are taken in 64 bits, since two extreme 32-bit limits could overflow when
    // subtracted.
    int64_t availW = (noPlot ? 0 : int64_t{plot.maxX} - plot.minX) - 2 * int64_t{margin};
    if (legend(chart).option > 0) {
        availH -= 2 * int64_t{margin};
        availW -= 2 * int64_t{margin};
    }
    // The limit runs in the primary direction: height for columns, width for rows. A room of 0
    // breaks after each entry that has a size, while a negative room means no limit to fillLine
    // and puts all positions in one line.
    const int64_t room = std::clamp<int64_t>(a.columns ? availH : availW, INT32_MIN, INT32_MAX);
    arrangeFresh(chart, a, box, static_cast<int32_t>(room));
}

// The legend's gaps are stored as percentages of this height, so they scale with the font.
int32_t fontHeight(Chart* chart) { return toDrawingCoord(chart, chart->legendStyle.charStyle.size * 0.0351 / 1000); }

// Derives a pending gap from the box the user sized.
void deriveGaps(Chart* chart, Arrangement* a, DrawingBox* box) {
    ChartValueBox& l = legend(chart);
    const int16_t alongBit = a->columns ? 0x04 : 0x02;
    const int16_t acrossBit = a->columns ? 0x02 : 0x04;
    const int16_t lines = a->columns ? l.words[1] : l.words[0];
    const int16_t perLine = a->columns ? l.words[0] : l.words[1];
    if (perLine > 1 && (l.mode & alongBit)) {
        l.mode = static_cast<int16_t>(l.mode & ~alongBit);
        return;
    }
    // A gap across exists only between lines. This check also keeps the divisor lines - 1 below
    // from being zero.
    if (lines <= 1 || !(l.mode & acrossBit)) return;
    // The first line as measured, the others limited by the longest so far.
    int32_t sum = 0;
    int32_t p = a->first;
    int32_t limit = -1;
    int32_t n = 0;
    while (p <= a->last) {
        Line line;
        if (n == 0) {
            // The first line takes the stored number of positions instead of being broken by size,
            // so it keeps the arrangement of the previous layout. Its measured length then limits
            // the following lines.
            const int32_t end = std::min(a->last, p + perLine - 1);
            line = Line{end, end - p + 1, 0, 0};
            for (int32_t q = p; q <= end; ++q)
                if (const LegendEntry* e = a->at(q)) {
                    line.along += (line.along ? a->gapAlong() : 0) + a->along(e);
                    line.across = std::max(line.across, a->across(e));
                }
            limit = line.along;
        } else {
            line = fillLine(*a, p, limit);
            limit = std::max(limit, line.along);
        }
        // The box is widened to the longest line, so a user's box that is too small cannot cut one
        // off.
        primarySize(*a, *box) = std::max(primarySize(*a, *box), line.along);
        sum += line.across;
        ++n;
        p = line.end + 1;
    }
    // What the lines leave free is shared among the gaps between them: a box 100000 wide with
    // three columns totalling 60000 gives 40000 / 2 = 20000. Lines that need more than the box
    // offers give a negative gap.
    const int32_t gap = roundLegendHalfAway(static_cast<double>(secondarySize(*a, *box) - sum) / (lines - 1));
    const int32_t fontH = fontHeight(chart);
    if (a->columns)
        a->columnGap = gap;
    else
        a->rowGap = gap;
    // Stored back as a percentage of the font height, so a gap of 3000 at height 4000 becomes 75.
    // A height of 0 has no percentage, and the stored value then stays.
    if (fontH != 0) (a->columns ? l.values2[0] : l.values2[1]) = gap * 100.0 / fontH;
    // With the bit cleared, the next layout uses the stored percentage instead of deriving the gap
    // again.
    l.mode = static_cast<int16_t>(l.mode & ~acrossBit);
}

void fitBoxToEntries(Chart* chart, const Arrangement& a, DrawingBox* box) {
    int32_t largest = 0;
    int32_t smallest = -1;
    for (int32_t p = a.first; p <= a.last; ++p)
        if (const LegendEntry* e = a.at(p)) {
            largest = std::max(largest, a.along(e));
            smallest = smallest < 0 ? a.along(e) : std::min(smallest, a.along(e));
        }
    int32_t& primary = primarySize(a, *box);
    primary = std::max(primary, largest);
    // The first line may overrun the box by half the smallest entry, so a box sized slightly too
    // small still keeps its last entry. With a primary size of 10000 and a smallest entry of 4000
    // the limit is 12000; the box is then grown to the length actually used.
    const Fill f = fillLines(a, primary + std::max(smallest, 0) / 2, false);
    storeCounts(chart, a, f);
    primary = std::max(primary, f.firstAlong);
    secondarySize(a, *box) = f.secondary;
}

void moveEntryBox(LegendEntry* e, int32_t dx, int32_t dy) {
    e->left += dx;
    e->right += dx;
    e->top += dy;
    e->bottom += dy;
}

void placeByColumns(Chart* chart, const Arrangement& a, DrawingBox* box) {
    const ChartValueBox& l = legend(chart);
    box->height = 0;
    int32_t x = 0;
    int32_t remaining = a.last - a.first + 1;
    int32_t k = l.words[1];
    int32_t n = l.words[0] - 1;
    int32_t i = a.first;
    while (i <= a.last) {
        // Once there are as many positions left as columns, each column takes one, so that none
        // stays empty. Five positions in 3 rows and 3 columns are split 3, 1, 1: after the first
        // column 2 positions and 2 columns remain.
        if (k == remaining) n = 0;
        const int32_t end = std::min(i + std::max(n, 0), a.last);
        int32_t stacked = 0;
        int32_t widest = 0;
        bool any = false;
        for (int32_t p = i; p <= end; ++p) {
            LegendEntry* e = a.at(p);
            if (!e) continue;
            if (any) stacked += a.rowGap;
            const int32_t h = Arrangement::height(e);
            // Offsets are relative to the box's top left corner, with x growing right and y going
            // negative downward. layoutLegend adds the corner itself later.
            moveEntryBox(e, x, -stacked);
            stacked += h;
            widest = std::max(widest, Arrangement::width(e));
            any = true;
        }
        box->height = std::max(box->height, stacked);
        x += widest + a.columnGap;
        remaining -= end - i + 1;
        --k;
        i = end + 1;
    }
    // Takes off the gap that the loop added after the last column.
    box->width = x - a.columnGap;
}

void placeByRows(const Arrangement& a, DrawingBox* box) {
    int32_t i = a.first;
    int32_t y = 0;
    while (i <= a.last) {
        // The row: as many positions as fit the box width.
        int32_t end = i;
        int32_t sum = 0;
        bool any = false;
        for (int32_t p = i; p <= a.last; ++p) {
            const LegendEntry* e = a.at(p);
            if (e) {
                const int32_t grown = sum + Arrangement::width(e);
                const int32_t gaps = any ? a.columnGap : 0;
                if (any && grown + gaps > box->width) break;
                sum = grown;
                any = true;
            }
            end = p;
        }
        int32_t entries = 0;
        int32_t tallest = 0;
        for (int32_t p = i; p <= end; ++p)
            if (const LegendEntry* e = a.at(p)) {
                ++entries;
                tallest = std::max(tallest, Arrangement::height(e));
            }
        // The stored column gap only helps decide where a row breaks; inside the row the free
        // width is spread evenly. In a box of 100, three entries totalling 70 stand 15 apart, and
        // a single entry of 40 is centred at x 30.
        const int32_t gap = entries > 1 ? (box->width - sum) / (entries - 1) : 0;
        int32_t x = entries == 1 ? (box->width - sum) / 2 : 0;
        for (int32_t p = i; p <= end; ++p)
            if (LegendEntry* e = a.at(p)) {
                moveEntryBox(e, x, -y);
                x += Arrangement::width(e) + gap;
            }
        y += tallest + a.rowGap;
        i = end + 1;
    }
    box->height = std::max(0, y - a.rowGap);
}

void oldChartArrangement(Chart* chart, const Arrangement& a, DrawingBox* box) {
    // layoutLegend has just taken the margin off the box; this puts it back, because the
    // arrangement here works with the full stored size.
    inflateBox(box, legend(chart).value2);
    if (legend(chart).option == 0) {
        chart->groupSwitches = static_cast<int16_t>(chart->groupSwitches & ~kOneGroupElement);
        for (int32_t p = a.first; p <= a.last; ++p) {
            // Places belong to slots, not positions, and are numbered from 0 while slots start at
            // 1. The slot is worked out again here so that a reversed legend adjusts the place of
            // the entry it measured.
            const int32_t slot = a.reverse ? a.first + a.last - p : p;
            const LegendEntry* e = a.at(p);
            if (e && slot >= 1 && slot <= chart->placeCount && chart->places)
                chart->places[slot - 1].y += Arrangement::height(e) / 10000.0;
        }
    }
    arrangeFresh(chart, a, box, primarySize(a, *box));
}

// Gives every legend text the width of the widest one (its left edge stays)
// and widens each entry by the most its texts grew.
void equaliseTextWidths(Chart* chart, int32_t first, int32_t last) {
    // Two passes are needed, because no text can be resized before the widest one across all slots
    // is known. Point 4 of a text primitive carries its width and height.
    int32_t widest = 0;
    for (int32_t slot = first; slot <= last; ++slot) {
        const LegendEntry* e = getLegendEntry(chart, slot);
        if (!e || !e->primitives) continue;
        const int32_t n = countRecords(e->primitives, 0);
        for (int32_t i = 1; i <= n; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(e->primitives, i));
            if (p && primitiveKind(p) == primkind::text) widest = std::max(widest, primitivePoints(p)[4].x);
        }
    }
    for (int32_t slot = first; slot <= last; ++slot) {
        LegendEntry* e = getLegendEntry(chart, slot);
        if (!e || !e->primitives) continue;
        int32_t grown = 0;
        const int32_t n = countRecords(e->primitives, 0);
        for (int32_t i = 1; i <= n; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(e->primitives, i));
            if (!p || primitiveKind(p) != primkind::text) continue;
            const ChartPoint size = primitivePoints(p)[4];
            if (size.x >= widest) continue;
            fitTextBox(e->primitives, i, widest, 1, size.y, 2);
            grown = std::max(grown, widest - size.x);
        }
        // The layout measures entries by their boxes, so the box must grow with its texts. This is
        // why layoutLegend calls this function before it arranges anything.
        e->right += grown;
    }
}

void shiftExtent(ExtentBox* box, int32_t dx, int32_t dy) {
    box->minX += dx;
    box->maxX += dx;
    box->minY += dy;
    box->maxY += dy;
}

// A pie stands where the offsets of axis 1 put it: the chart's boxes follow
// it through the 3-D view before the legend is placed beside them.
void moveExtentsWithPie(Chart* chart) {
    const int32_t dx = chart->axes[0].offsets[0][0];
    const int32_t dy = chart->axes[0].offsets[0][1];
    for (ExtentBox* box : {&chart->textExtent, &chart->plotExtent, &chart->depthExtent}) {
        shiftExtent(box, dx, dy);
        projectExtentBox(chart, box);
    }
}

// A 3-D scene is turned and projected after the legend is laid out, about
// its centre: the chart's boxes become the box of its parts as drawn (their
// labels and walls included), so that the legend stands beside the chart as
// it is drawn, clear of its walls. A flat chart keeps its boxes exactly.
// Pies follow their own offsets (moveExtentsWithPie); a scene turned whole
// turns its legend with it. True when the boxes were changed.
bool followDrawnScene(Chart* chart) {
    if (chart->kindFlags & 0x02) return false;
    if (chart->templateCurve.options & wholescene::templateBits) return false;
    ExtentBox drawn, flat;
    if (!measureDrawnScene(chart, &drawn, &flat)) return false;
    if (drawn.minX == flat.minX && drawn.maxX == flat.maxX && drawn.minY == flat.minY && drawn.maxY == flat.maxY)
        return false;
    for (ExtentBox* box : {&chart->textExtent, &chart->plotExtent}) {
        box->minX = drawn.minX;
        box->maxX = drawn.maxX;
        box->minY = drawn.minY;
        box->maxY = drawn.maxY;
    }
    return true;
}

// Gives the chart its laid-out boxes back when it goes out of scope.
struct LaidOutBoxes {
    Chart* chart;
    ExtentBox text, plot;
    bool changed;
    // The arguments of a braced list are taken in their order: the boxes
    // before the change that the last one makes.
    LaidOutBoxes(Chart* c, ExtentBox t, ExtentBox p, bool ch) : chart(c), text(t), plot(p), changed(ch) {}
    LaidOutBoxes(const LaidOutBoxes&) = delete;
    LaidOutBoxes& operator=(const LaidOutBoxes&) = delete;
    ~LaidOutBoxes() {
        // When nothing was replaced, nothing is written back, so changes made to these boxes in
        // the meantime survive. After a replacement both boxes return to the values captured at
        // construction.
        if (!changed) return;
        chart->textExtent = text;
        chart->plotExtent = plot;
    }
};

} // namespace

// The corner is the top left one and y grows upward, hence the plus. Inflating x 1000, y 5000, 300
// by 200 by 100 gives x 900, y 5100, 500 by 400; the same call with -100 undoes it.
void inflateBox(DrawingBox* box, int32_t d) {
    box->x -= d;
    box->y += d;
    box->width += 2 * d;
    box->height += 2 * d;
}

DrawingBox boxToDrawing(Chart* chart, const double cm[4]) {
    return {toDrawingCoord(chart, cm[0]), toDrawingCoord(chart, cm[1]), toDrawingCoord(chart, cm[2]),
            toDrawingCoord(chart, cm[3])};
}

void boxFromDrawing(const DrawingBox& box, double cm[4]) {
    cm[0] = box.x / 10000.0;
    cm[1] = box.y / 10000.0;
    cm[2] = box.width / 10000.0;
    cm[3] = box.height / 10000.0;
}

// Here y is the lower edge, unlike in DrawingBox, so buildLegend passes box.y - box.height. The
// starting corner is repeated to close the outline.
void emitRectangle(Chart* chart, int32_t x, int32_t y, int32_t width, int32_t height) {
    pushPolygonPoint(chart, x + width, y, 0, 1);
    pushPolygonPoint(chart, x + width, y + height, 0, 1);
    pushPolygonPoint(chart, x, y + height, 0, 1);
    pushPolygonPoint(chart, x, y, 0, 1);
    pushPolygonPoint(chart, x + width, y, 0, 1);
    pushPolygonPoint(chart, 0, 0, 0, 2);
}

int16_t canTransformLegendPart(int16_t group, double factorX, double factorY) {
    if (group != kLegendEntryGroup && group != kFitResultGroup && group != kLegendColourScaleGroup) return 1;
    return factorX == 0.0 || factorY == 0.0 ? 0 : 1;
}

void moveEntryList(Chart* chart, RecordList* list, int32_t dx, int32_t dy, int32_t dz) {
    if (!list) return;
    RecordList* own = chart->primitives;
    // translatePrimitives3D works on the chart's own list, so the entry's list takes its place for
    // the call. The own list must be put back before anything else is emitted.
    chart->primitives = list;
    translatePrimitives3D(chart, dx / 10000.0, dy / 10000.0, dz / 10000.0, 1, countRecords(list, 0));
    chart->primitives = own;
}

void copyEntryPrimitives(Chart* chart, RecordList* list) {
    if (!list || !chart->primitives) return;
    const int32_t n = countRecords(list, 0);
    for (int32_t i = 1; i <= n; ++i) {
        if (!getRecord(list, i)) continue;
        if (!transferRecord(list, chart->primitives, i, -1, 1)) {
            // A failed transfer raises the chart's error bit and stops; records copied before it
            // stay in the output list.
            chart->stateFlags |= chartstate::error;
            return;
        }
    }
}

int16_t layoutLegend(Chart* chart, int32_t first, int32_t last, DrawingBox* box) {
    ChartValueBox& l = legend(chart);
    Arrangement a{
        chart, first, last, (legendFlagsWord(chart) & lf::reverse) != 0, (legendFlagsWord(chart) & lf::columns) != 0,
        0,     0};
    int32_t entries = 0;
    for (int32_t p = first; p <= last; ++p)
        if (a.at(p)) ++entries;
    // Without entries the box, the stored values and a pending relayout request stay as they are.
    if (entries == 0) return 0;
    if (chart->legendStyle.flags & 0x01) equaliseTextWidths(chart, first, last);

    const int32_t fontH = fontHeight(chart);
    a.columnGap = roundLegendHalfAway(fontH * l.values2[0] / 100);
    a.rowGap = roundLegendHalfAway(fontH * l.values2[1] / 100);
    const bool relayout = l.workWord != 0;
    const bool followsChart = l.mode == 0;
    *box = DrawingBox{};
    if (relayout) {
        freshLayout(chart, a, box);
        l.mode = 0;
    } else {
        // A mode of 0 means the user has not placed the legend. The stored coordinate on the side
        // facing the chart is then refreshed, so the legend moves along when the chart's texts
        // take more or less room.
        if (followsChart) {
            if (legendFlagsWord(chart) & lf::right) l.values[0] = (chart->textExtent.maxX + 10000) / 10000.0;
            if (legendFlagsWord(chart) & lf::below) l.values[1] = (chart->textExtent.minY - 10000) / 10000.0;
        }
        *box = boxToDrawing(chart, l.values);
        // The stored box includes the margin, while the entries are arranged in the area inside
        // it. The margin is added again before the box is stored.
        inflateBox(box, -l.value2);
        if (chart->version < 43) oldChartArrangement(chart, a, box);
        // This must follow oldChartArrangement, which stores the line counts read here, and come
        // before fitBoxToEntries, which needs the final gaps.
        deriveGaps(chart, &a, box);
        fitBoxToEntries(chart, a, box);
    }
    if (legendFlagsWord(chart) & lf::off) return 0;
    if (a.columns)
        placeByColumns(chart, a, box);
    else
        placeByRows(a, box);
    const ExtentBox& plot = chart->plotExtent;
    // Centres the legend along the plot side it stands on. A plot from 0 to 80000 and a box 20000
    // high give a top of 80000 - 30000 = 50000. An empty plot box has no middle, and the position
    // found above is kept.
    if ((relayout || l.mode == 0) && plot.minX <= plot.maxX && plot.minY <= plot.maxY) {
        if (legendFlagsWord(chart) & lf::right)
            box->y = static_cast<int32_t>(plot.maxY - (int64_t{plot.maxY} - plot.minY - box->height) / 2);
        else if (legendFlagsWord(chart) & lf::below)
            box->x = static_cast<int32_t>(plot.minX + (int64_t{plot.maxX} - plot.minX - box->width) / 2);
    }
    for (int32_t slot = first; slot <= last; ++slot) {
        const bool clear = relayout || (chart->groupSwitches & kOneGroupElement);
        // Drops the mark of a place chosen by the user, which the next loop tests; a fresh layout,
        // or a legend handled as one element, puts all its entries into the box.
        if (clear && chart->places && slot >= 1 && slot <= chart->placeCount) chart->places[slot - 1].flags &= ~1;
    }
    for (int32_t slot = first; slot <= last; ++slot) {
        LegendEntry* e = getLegendEntry(chart, slot);
        if (!e || !e->primitives) continue;
        const bool userPlaced =
            chart->places && slot >= 1 && slot <= chart->placeCount && (chart->places[slot - 1].flags & 1);
        if (!userPlaced) moveEntryBox(e, box->x, box->y);
        int32_t x = e->left;
        int32_t y = e->top;
        // x and y go in by address, so the move below uses whatever values this call leaves in
        // them.
        syncCachedPoint(chart, static_cast<int16_t>(slot), &x, &y);
        moveEntryList(chart, e->primitives, x, y, 0);
    }
    inflateBox(box, l.value2);
    // The box goes back in centimetres with its margin, ready to be read by the next layout.
    boxFromDrawing(*box, l.values);
    l.workWord = 0;
    return 1;
}

int16_t buildLegend(Chart* chart, int32_t first, int32_t last) {
    ChartValueBox& l = legend(chart);
    ChartValueBox& fit = chart->valueBoxes[1];
    const auto finish = [chart](int16_t result) {
        freeLegendEntries(chart);
        freeMem(chart->statisticsText);
        chart->statisticsText = nullptr;
        return result;
    };
    // Entries are freed on every path, so that stale ones never block the
    // entries of the next computation.
    if (last < first) return finish(1);
    // Slots above 32 are not laid out, and first is pulled into the remaining range.
    last = std::min(last, 32);
    first = std::clamp(first, 0, last);
    l.words[2] = static_cast<int16_t>(last);

    const int32_t legendMargin = l.value2;
    const int32_t fitMargin = fit.value2;
    // Without a frame there is no margin. The zero is set in the value boxes because the layout
    // functions read it from there, and restoreMargins puts the user's values back.
    if (l.option == 0) l.value2 = 0;
    if (fit.option == 0) fit.value2 = 0;
    // Taken before the pie shift and before the boxes as drawn are substituted, so it keeps the
    // text extent as laid out.
    chart->outputExtent = chart->textExtent;
    if (chart->kindFlags & 0x02) moveExtentsWithPie(chart);
    // The boxes as drawn serve the placement of the legend, the fit results
    // and the colour scale only.
    const LaidOutBoxes laidOut{chart, chart->textExtent, chart->plotExtent, followDrawnScene(chart)};
    const auto restoreMargins = [&] {
        l.value2 = legendMargin;
        fit.value2 = fitMargin;
    };

    placeColourScale(chart);
    const LineStyleEntry* attributes = static_cast<const LineStyleEntry*>(chart->currentAttributes);
    const FillStyleEntry* attributeData = static_cast<const FillStyleEntry*>(chart->currentAttributeData);
    const bool scaleKind = (chart->kindFlags >> 16 & 0x02) != 0;
    if (scaleKind && (chart->legendFlags & colourscale::right) && !layoutColourScale(chart)) {
        restoreMargins();
        setAttributes(chart, attributes, attributeData);
        return finish(0);
    }
    DrawingBox box{};
    bool shown = false;
    // From version 43 a legend that is switched off is skipped entirely. Older charts still go
    // through the arrangement, which updates their counts, and layoutLegend then returns 0.
    if (!((legendFlagsWord(chart) & lf::off) && chart->version >= 43))
        shown = layoutLegend(chart, first, last, &box) != 0;
    // The fit-result box takes over the legend's frame setting and current margin. The margin is
    // restored later, whereas the frame setting stays.
    fit.option = l.option;
    fit.value2 = l.value2;
    if (shown) {
        // The frame is emitted ahead of the entries, so it precedes them in the output list.
        if (l.option > 0) {
            setElementId(chart, kLegendFrame, 0);
            setDrawFlags(chart, drawflag::outline);
            setPrimitiveLevel(chart, 255);
            setDrawFlags(chart, l.fill.kind != 0 ? drawflag::filled : drawflag::clearFilled);
            setAttributes(chart, &l.frame, &l.fill);
            emitRectangle(chart, box.x, box.y - box.height, box.width, box.height);
            registerElement(chart, kLegendFrame, 0, 2, 20, kLegendEntryGroup);
            setDrawFlags(chart, drawflag::filled);
        }
        for (int32_t slot = first; slot <= last; ++slot)
            if (LegendEntry* e = getLegendEntry(chart, slot)) copyEntryPrimitives(chart, e->primitives);
        if (chart->groupSwitches & kOneGroupElement) registerElement(chart, kLegendEntryGroup, 0, 0, 0, 0);
    }
    const uint32_t both = lf::fitResults | lf::allResults;
    // A result text without a block to show draws no box: an empty frame
    // would stand beside the legend.
    if ((legendFlagsWord(chart) & both) == both && holdsFitResults(chart->statisticsText)) {
        char* text = nullptr;
        DrawingBox fitBox{};
        if (buildFitResultBox(chart, &text, box, &fitBox, shown ? 1 : 0, 1)) {
            registerElement(chart, kLegendFitResultBox, 0, 2, 21, kFitResultGroup);
            registerElement(chart, kFitResultGroup, 0, 0, 0, 0);
        }
        freeMem(text);
    }
    restoreMargins();
    setAttributes(chart, attributes, attributeData);
    finish(1);
    // A colour scale below the chart comes last, after the entries are freed and the margins
    // restored. The boxes as drawn are still in force, since laidOut gives the old ones back only
    // on return.
    if (scaleKind && (chart->legendFlags & colourscale::below) && !layoutColourScale(chart)) return 0;
    return 1;
}
