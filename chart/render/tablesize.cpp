/*
 * Reconciles the freshly measured sizes in the context with the size kept in the chart. The kept
 * side is in centimetres (tableLayout and the column width of a slot) and outlives a layout; the
 * working side is in drawing units in TableSizes and is computed anew by measureTable. Scaling
 * fonts changes only the chart's styles, so the table has to be measured again afterwards, then
 * scaled to the kept size, and only then are stored column widths laid over the result. Functions
 * returning int16_t pass a measuring failure on to their caller.
 */
#include "chart/render/tablesize.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/layout/textextent.h"
#include "chart/render/tablechart.h"
#include "framework/base/alert.h"
#include "resources/stringids.h"

namespace {

// Infinity drops out of std::min and stays infinite when multiplied by 100, so "no limit" needs no
// special case.
constexpr double kNoLimit = std::numeric_limits<double>::infinity();
constexpr int32_t kLastSlot = 32;
constexpr double kRoundingSlack = 1e-6;
// Chart::stateFlags: the table's width, resp. height, follow the texts when
// new data is fitted.
constexpr uint32_t kWidthFollowsTexts = 0x100;
constexpr uint32_t kHeightFollowsTexts = 0x80000;
// The answers of the font question.
constexpr int16_t kFitFonts = 1;
constexpr int16_t kNaturalSize = 2;

// Converting a double outside the int32_t range is undefined, so values are clamped first. The
// negated comparison also catches NaN, which becomes 0.
int32_t truncToInt32(double v) {
    if (!(v > -2147483600.0)) return std::isnan(v) ? 0 : -2147483600;
    if (v > 2147483600.0) return 2147483600;
    return static_cast<int32_t>(v);
}

double& tableWidth(Chart* chart) { return chart->tableLayout.values2[0]; }
double& tableHeight(Chart* chart) { return chart->tableLayout.values2[1]; }
uint32_t tableFlags(const Chart* chart) { return static_cast<uint32_t>(chart->tableLayout.flags); }
void clearTableFlags(Chart* chart, uint32_t bits) { chart->tableLayout.flags &= ~static_cast<int32_t>(bits); }

// 100 x room / need, 100 when nothing is needed.
double roomPercent(double room, double need) { return need > 0.0 ? 100.0 * room / need : 100.0; }

} // namespace

// The first shown column takes slot 2, whether it is column 0 (row names) or column 1; slot 31 is
// followed by slot 0. With row names and 3 columns, columns 0..3 use slots 2..5. A stored 2.5 cm
// corresponds to 25000 units. sizes.totalWidth is not touched, so the caller has to set it.
void syncColumnWidths(TableContext* ctx, int16_t direction, bool usedOnly) {
    Chart* chart = ctx->chart;
    int32_t v = 2;
    for (int32_t c = ctx->firstColumn; c <= ctx->store->columns; ++c) {
        if (usedOnly && !isSlotUsed(chart, v)) continue;
        if (direction == 2)
            slotColumnWidth(chart, v) = ctx->sizes.columnWidths[c] / 10000.0;
        else
            ctx->sizes.columnWidths[c] = truncToInt32(slotColumnWidth(chart, v) * 10000.0);
        v = (v + 1) % 32;
    }
}

double sumStoredColumnWidths(Chart* chart, int32_t first, int32_t last) {
    if (last > kLastSlot) return 0.0;
    double sum = 0.0;
    for (int32_t v = std::max(first, 0); v <= last; ++v)
        if (isSlotUsed(chart, v)) sum += slotColumnWidth(chart, v);
    return sum;
}

// The sign is the mark of a user's width. Only the first marked slot is reported, so one call of
// followStoredWidths applies one such width.
int32_t findFixedColumnWidth(Chart* chart) {
    for (int32_t v = 0; v <= kLastSlot; ++v)
        if (isSlotUsed(chart, v) && slotColumnWidth(chart, v) < 0.0) return v;
    return -1;
}

// With widths 3, 4 and 5 in a 12 cm table, setting the middle one to 6 stores -6: the others sum
// to 8, and the neighbour becomes 5 + 12 - 8 - 6 = 3, so the total stays 12.
void applyFixedColumnWidth(Chart* chart, int32_t k) {
    clearTableFlags(chart, tableflag::resizedInHeight | tableflag::widthChanged);
    double sum = 0.0;
    int32_t highest = k;
    for (int32_t v = 0; v <= kLastSlot; ++v) {
        if (!isSlotUsed(chart, v)) continue;
        highest = std::max(highest, v);
        // Another slot may still carry the negative mark, so its magnitude is summed.
        if (v != k) sum += std::fabs(slotColumnWidth(chart, v));
    }
    double& width = slotColumnWidth(chart, k);
    width = -width;
    if (k == highest) {
        tableWidth(chart) = sum + width;
        chart->tableLayout.flags |= static_cast<int32_t>(tableflag::widthChanged);
    } else if (k + 1 <= kLastSlot) {
        // The right neighbour gives or takes the change. A width beyond the
        // neighbour's right border would leave it negative: the fixed
        // column then ends there and the neighbour keeps its margin.
        double& next = slotColumnWidth(chart, k + 1);
        // With the widths above, a margin of 0.2 and a wanted 9.5, the neighbour would get -0.5.
        // It gets 0.2 instead, the column 12 - 3 - 0.2 = 8.8, and the total is 12 again. If the
        // remaining columns leave no room at all, the column drops to 0 and the table's width
        // grows to the sum.
        const double least = std::max(chart->tableLayout.values[1], 0.0);
        const double rest = sum - std::fabs(next);
        next = std::fabs(next) + tableWidth(chart) - sum - width;
        if (next < least) {
            next = least;
            width = std::max(tableWidth(chart) - rest - least, 0.0);
            tableWidth(chart) = rest + next + width;
        }
    }
}

void rescaleStoredColumnWidths(Chart* chart) {
    const double laidOut = chart->tableLayout.values2[2];
    // Without a positive laid out width there is no ratio to follow, and the stored widths stay.
    // Otherwise a table resized from 12 to 15 cm turns a 4 cm column into 5 cm.
    if (!(laidOut > 0.0)) return;
    const double factor = tableWidth(chart) / laidOut;
    for (int32_t v = 0; v <= kLastSlot; ++v)
        if (isSlotUsed(chart, v)) slotColumnWidth(chart, v) *= factor;
}

bool followStoredWidths(Chart* chart) {
    const int32_t fixed = findFixedColumnWidth(chart);
    // A fixed width takes precedence and returns early: applyFixedColumnWidth may set widthChanged
    // itself, and rescaling after that would stretch columns that are already right.
    if (fixed >= 0) {
        applyFixedColumnWidth(chart, fixed);
        return true;
    }
    if ((tableFlags(chart) & tableflag::widthChanged) && !(tableFlags(chart) & tableflag::widthsKept))
        rescaleStoredColumnWidths(chart);
    return false;
}

double scaleRowHeights(TableContext* ctx, double size) {
    TableSizes& z = ctx->sizes;
    const double factor = z.totalHeight != 0 ? size * 10000.0 / z.totalHeight : 1.0;
    for (int32_t r = ctx->firstRow; r <= ctx->store->rows; ++r)
        z.rowHeights[r] = truncToInt32(factor * z.rowHeights[r]);
    // The total comes from the requested size, not from the sum of the rows. As each row is
    // truncated, the rows can add up to a few units less.
    z.totalHeight = toDrawingCoord(ctx->chart, size);
    return factor;
}

// Changes only the working widths; syncColumnWidths with direction 2 is what carries them into the
// slots.
double scaleColumnWidths(TableContext* ctx, double size) {
    TableSizes& z = ctx->sizes;
    const double factor = z.totalWidth != 0 ? size * 10000.0 / z.totalWidth : 1.0;
    for (int32_t c = ctx->firstColumn; c <= ctx->store->columns; ++c)
        z.columnWidths[c] = truncToInt32(factor * z.columnWidths[c]);
    z.totalWidth = toDrawingCoord(ctx->chart, size);
    return factor;
}

void scaleTableToLayout(TableContext* ctx, double* widthFactor, double* heightFactor) {
    *heightFactor = scaleRowHeights(ctx, tableHeight(ctx->chart));
    *widthFactor = scaleColumnWidths(ctx, tableWidth(ctx->chart));
}

// The factor applies to the current sizes, so repeated calls multiply: 80 % twice leaves 64 %.
// Line spacing takes the same factor to stay in proportion to the font.
void scaleTableFonts(Chart* chart, double percent, bool usedOnly) {
    const double f = percent / 100.0;
    for (int32_t v = 0; v <= kLastSlot; ++v) {
        if (usedOnly && !isSlotUsed(chart, v)) continue;
        CharStyle& style = chart->slots[v].valueLabels.style.charStyle;
        // A share such as 2400 / 3000 comes out a hair below 0.8: that hair
        // must not cost a whole unit.
        style.size = truncToInt32(style.size * f + kRoundingSlack);
        style.lineSpacing = truncToInt32(style.lineSpacing * f + kRoundingSlack);
    }
}

int16_t rescaleTableFonts(TableContext* ctx, double percent) {
    scaleTableFonts(ctx->chart, percent, true);
    if (!measureTable(ctx)) return 0;
    double wf = 1.0, hf = 1.0;
    scaleTableToLayout(ctx, &wf, &hf);
    // The stored widths go in last because measuring and scaling have just replaced them with
    // widths derived from the texts.
    syncColumnWidths(ctx, 1, false);
    return 1;
}

// Margins do not scale with the fonts, so they are taken off both sides. The room counts the
// columns of the previous layout, the need those of the present data. With 4 columns, a 0.1 cm
// margin, a kept 12.4 cm and a measured 16.4 cm, the result is 12 / 16 = 75 %.
double widthFitPercent(const TableContext* ctx) {
    const TableChartLayout& t = ctx->chart->tableLayout;
    const double room = (t.values2[0] - (ctx->rowNamesShown + t.index2) * t.values[1]) * 10000.0;
    const double need = ctx->sizes.totalWidth - double(ctx->rowNamesShown + ctx->store->columns) * ctx->marginX;
    return roomPercent(room, need);
}

double heightFitPercent(const TableContext* ctx) {
    const TableChartLayout& t = ctx->chart->tableLayout;
    const double room = (t.values2[1] - (ctx->headerRowShown + t.index1) * t.values[0]) * 10000.0;
    const double need = ctx->sizes.totalHeight - double(ctx->headerRowShown + ctx->store->rows) * ctx->marginY;
    return roomPercent(room, need);
}

// The tightest column decides; columns with spare room do not count, so the result is at most 100
// or infinite. Stored 3 cm against measured 4 cm gives 75 at p = 100. At p = 80 the stored width
// counts as 3.75 cm, which leaves 93.75.
double storedWidthPercent(TableContext* ctx, double p) {
    Chart* chart = ctx->chart;
    double best = kNoLimit;
    int32_t v = 2;
    for (int32_t c = ctx->firstColumn; c <= ctx->store->columns; ++c) {
        if (!isSlotUsed(chart, v)) continue;
        const double w = ctx->sizes.columnWidths[c] / 10000.0;
        const double q = slotColumnWidth(chart, v) / (p / 100.0);
        if (q <= w) best = std::min(best, w == 0.0 ? kNoLimit : q / w);
        v = (v + 1) % 32;
    }
    return best * 100.0;
}

double storedHeightPercent(const TableContext* ctx, double p) {
    const TableChartLayout& t = ctx->chart->tableLayout;
    const double need =
        (ctx->sizes.totalHeight - double(ctx->headerRowShown + ctx->store->rows) * ctx->marginY) / (p / 100.0);
    const double tt = std::trunc(need);
    // Guards the division below: less than one unit of text height sets no limit.
    if (tt == 0.0) return kNoLimit;
    return (t.values2[1] * 10000.0 - double(ctx->headerRowShown + t.index1) * ctx->marginY) / tt * 100.0;
}

int16_t fitNewTableToPrintArea(TableContext* ctx) {
    double print[4] = {0, 0, 0, 0};
    getChartPrintAreaCm(ctx->chart, print);
    // The lines of the table reach past its box: a line with squared ends,
    // as a chart's lines are drawn, by up to twice its width (thousandths
    // of a millimetre, drawing units).
    const Chart* chart = ctx->chart;
    const double reach = 2.0 * std::max({int16_t{0}, chart->secondFrame.width, chart->plotFrame.width});
    const double left = print[0] * 10000.0 + reach;
    const double right = (print[0] + print[2]) * 10000.0 - reach;
    // The table moves left first, as far as it must to end at the area's
    // right edge but never past its left edge; only what still does not
    // fit costs font size.
    const double corner = std::max(left, std::floor(right - ctx->sizes.totalWidth));
    // The table moves only to the left. One that already ends inside the area, or starts left of
    // it, stays where it is.
    if (corner < double(ctx->originX)) {
        TableChartLayout& t = ctx->chart->tableLayout;
        t.values[2] = corner / 10000.0;
        ctx->originX = toDrawingCoord(ctx->chart, t.values[2]);
    }
    // Text widths follow the font size nearly but not exactly: a few passes.
    for (int pass = 0; pass < 4; ++pass) {
        const double margins = double(ctx->rowNamesShown + ctx->store->columns) * ctx->marginX;
        const double room = right - ctx->originX - margins;
        const double need = ctx->sizes.totalWidth - margins;
        // A result of 1 means only that measuring worked: it is also returned when the margins
        // alone fill the room, or when four passes were not enough.
        if (ctx->sizes.totalWidth <= right - ctx->originX || room <= 0.0 || need <= 0.0) return 1;
        // Rounded down to a tenth of a percent so that rounding never asks for too large a font:
        // room 176000 against need 210000 gives 83.8 %.
        scaleTableFonts(ctx->chart, std::floor(1000.0 * room / need) / 10.0, false);
        if (!measureTable(ctx)) return 0;
    }
    return 1;
}

int16_t fitNewDataToSize(TableContext* ctx) {
    Chart* chart = ctx->chart;
    const TableChartLayout& t = chart->tableLayout;
    // Without a previous layout (-1) or with an empty measured total there is no size to fit into.
    if (t.index1 == -1 || t.index2 == -1 || ctx->sizes.totalWidth == 0 || ctx->sizes.totalHeight == 0) return 0;
    const double tol = t.word;
    const int32_t newColumns = ctx->store->columns - t.index2;
    const double wp = widthFitPercent(ctx), hp = heightFitPercent(ctx);
    double s = std::min(wp, hp);
    bool fitWidth = false, keepWidths = false, fitHeight = false;
    double percent = 100.0;
    // With a tolerance of 10, a width fit of 95 and a height fit of 120, s is 95 and the kept
    // width is used. If the column count is unchanged and the tightest stored column gives 92, the
    // column widths are kept too and the fonts go to 92 %. Had that column given 85, the widths
    // would be shared out anew by the texts, with the fonts at 95 %.
    if (s >= 100.0 - tol) {
        fitWidth = true;
        if (newColumns == 0) {
            const double d = storedWidthPercent(ctx, 100.0);
            if (d >= 100.0) {
                keepWidths = true;
                s = std::min(s, 100.0);
            } else if (d >= 100.0 - tol) {
                keepWidths = true;
                s = std::min(s, d);
            } else {
                s = std::min(s, 100.0);
            }
        }
        const double d2 = storedHeightPercent(ctx, 100.0);
        if (d2 >= 100.0) {
            fitHeight = true;
        } else if (d2 >= 100.0 - tol) {
            fitHeight = true;
            s = std::min(s, d2);
        }
        percent = s;
    } else if (hp >= 100.0 - tol) {
        fitHeight = true;
        percent = hp;
    }
    // These flags cancel only the scaling to the kept size; the font percentage chosen above still
    // applies.
    if (chart->stateFlags & kWidthFollowsTexts) fitWidth = keepWidths = false;
    if (chart->stateFlags & kHeightFollowsTexts) fitHeight = false;
    if (percent < 100.0) {
        scaleTableFonts(chart, percent, false);
        if (!measureTable(ctx)) return -1;
    }
    if (fitWidth) scaleColumnWidths(ctx, tableWidth(chart));
    if (fitHeight) scaleRowHeights(ctx, tableHeight(chart));
    // Either the stored widths override the scaled ones, or the new widths are stored for the next
    // layout to start from.
    if (keepWidths)
        syncColumnWidths(ctx, 1, true);
    else
        syncColumnWidths(ctx, 2, false);
    if (percent >= 100.0) return 1;
    // Text does not shrink exactly with its font, so the texts are checked once more; percent is
    // overwritten with the scale still needed.
    if (checkTableTexts(ctx, &percent)) return 1;
    return rescaleTableFonts(ctx, percent) ? 1 : -1;
}

int16_t keepStoredSize(TableContext* ctx, bool widthFixed, bool fontsSilently) {
    Chart* chart = ctx->chart;
    TableChartLayout& t = chart->tableLayout;
    TableSizes& z = ctx->sizes;
    const int32_t columns = ctx->store->columns;
    const auto previous = static_cast<uint32_t>(t.value);
    const uint32_t now = tableFlags(chart);
    double extra = -1.0;
    if ((previous & tableflag::rowNamesShown) && !(now & tableflag::rowNamesShown))
        tableWidth(chart) = sumStoredColumnWidths(chart, 2, columns + 1);
    // The new name column takes its measured width and the others keep their stored ones, now one
    // slot higher, so the table grows: 3 columns of 4 cm plus names of 2.5 cm give 14.5 cm. A
    // positive extra later prevents scaling these widths again.
    if (!(previous & tableflag::rowNamesShown) && (now & tableflag::rowNamesShown)) {
        extra = sumStoredColumnWidths(chart, 3, columns + 2);
        int32_t v = 3;
        for (int32_t c = 1; c <= columns; ++c) {
            if (isSlotUsed(chart, v)) z.columnWidths[c] = truncToInt32(slotColumnWidth(chart, v) * 10000.0);
            v = (v + 1) % 32;
        }
        tableWidth(chart) = z.columnWidths[0] / 10000.0 + extra;
        z.totalWidth = toDrawingCoord(chart, tableWidth(chart));
    }
    // The header's share is removed at the scale the rows had. With a header of 10000, other rows
    // of 40000 and a kept 10 cm, the scale is 2 and the height drops by 2 cm to 8. The next branch
    // is the inverse, from 8 back to 10.
    if ((previous & tableflag::headerShown) && !(now & tableflag::headerShown)) {
        const double hh = double(maxColumnHeaderHeight(ctx)) + ctx->marginY;
        if (hh + z.totalHeight > 0.0)
            tableHeight(chart) -= hh * (tableHeight(chart) * 10000.0 / (hh + z.totalHeight)) / 10000.0;
    }
    if (!(previous & tableflag::headerShown) && (now & tableflag::headerShown)) {
        const double h0 = z.rowHeights[0];
        if (z.totalHeight - h0 > 0.0)
            tableHeight(chart) += h0 * (tableHeight(chart) * 10000.0 / (z.totalHeight - h0)) / 10000.0;
    }
    if (extra <= 0.0) scaleColumnWidths(ctx, tableWidth(chart));
    // When equal row heights were just switched on or off, the measured heights stand and the kept
    // height follows them.
    if ((now & tableflag::equalHeights) == (previous & tableflag::equalHeights))
        scaleRowHeights(ctx, tableHeight(chart));
    else
        tableHeight(chart) = z.totalHeight / 10000.0;
    syncColumnWidths(ctx, 1, true);
    double percent = 100.0;
    const bool fits = checkTableTexts(ctx, &percent) != 0;
    // The question comes up only when fonts would have to shrink, and not after a resize. A width
    // just fixed by the user asks even if fonts normally adapt silently.
    if (!fits && percent < 100.0 && !(tableFlags(chart) & tableflag::resized) &&
        (widthFixed || !(tableFlags(chart) & tableflag::fontsSilently))) {
        const int16_t answer = showMessage(ids::analysis::tableFontsQuestion, 0);
        if (answer == kFitFonts) fontsSilently = true;
        // Measuring again discards the scaled sizes and restores those the texts need.
        if (answer == kNaturalSize && !measureTable(ctx)) return 0;
    }
    if ((!widthFixed && (tableFlags(chart) & tableflag::fontsSilently)) || fontsSilently) {
        if (!rescaleTableFonts(ctx, percent)) return 0;
        ctx->growthLimited = 0;
    }
    // Reached only on success, so a failed layout leaves the resize flags set.
    clearTableFlags(chart, tableflag::resizedInHeight | tableflag::widthChanged | tableflag::resized);
    return 1;
}
