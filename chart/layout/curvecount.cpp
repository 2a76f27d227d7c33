/*
 * Works out how many curves the Y columns allow, gathers the features of those curves into one
 * flag word and derives from it which axes carry data. The results live in the chart:
 * countChartCurves sets layoutCurveCount and then has computeLayoutFlags write layoutFlags, which
 * countAxesInUse reads and extends, so that one must run last. computeLayoutFlags may zero the X
 * totals in the caller's counts, and countAxesInUse sees this when it is given the same counts.
 */
#include "chart/layout/curvecount.h"

#include "chart/layout/columncounts.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "resources/stringids.h"

int32_t wrapCurveNumber(int32_t n) {
    if (n >= 0 && n <= kMaxLayoutCurves) return n;
    // The remainder keeps the sign of n - 1, so 32 is added and a second remainder taken: -1 gives
    // -2, then 30, then curve 31.
    return ((n - 1) % kMaxLayoutCurves + kMaxLayoutCurves) % kMaxLayoutCurves + 1;
}

int32_t curveColumnStep(const Chart* chart, int32_t* columnsUsed, uint32_t options) {
    const uint32_t kind = chart->kindFlags;
    // The first matching case wins, so this option pair takes two columns even in a chart whose
    // kindFlags would ask for four or three.
    if ((options & 0x04) && (options & 0x30)) {
        *columnsUsed += 2;
        return 1;
    }
    if (kind & 0x4000) {
        *columnsUsed += 4;
        return 1;
    }
    if (kind & 0x2000) {
        *columnsUsed += 3;
        return 1;
    }
    // Applies only while no column has been used, so a later curve with the same options falls
    // through to the cases below.
    if ((options & 0x01) && (options & 0x10) && *columnsUsed == 0) {
        *columnsUsed += 2;
        return 1;
    }
    if ((options & 0x01) && (options & 0x20)) {
        *columnsUsed += 2;
        return 2;
    }
    // Steps over two curves without using a column; it cannot repeat, because layoutCurveCount is
    // no longer 0 afterwards.
    if ((options & 0x01000000) && chart->layoutCurveCount == 0) return 2;
    *columnsUsed += 1;
    return 1;
}

int16_t countChartCurves(Chart* chart, ColumnTypeCounts* counts) {
    chart->layoutCurveCount = 0;
    int32_t used = 0;
    for (;;) {
        const uint32_t options = chart->slots[wrapCurveNumber(chart->layoutCurveCount)].options;
        const int32_t step = curveColumnStep(chart, &used, options);
        // The columns are added before this test, so a curve that does not fit completely is not
        // counted: with yTotal 3 and two columns per curve, used goes 2, 4 and one curve remains.
        if (used > counts->yTotal) break;
        chart->layoutCurveCount += step;
        if (chart->layoutCurveCount > kMaxLayoutCurves) {
            showMessage(ids::analysis::tooManyCurves, 1, kMaxLayoutCurves);
            // Takes back the step that crossed the limit, so a step of 2 from 31 leaves 31 curves,
            // not 32.
            chart->layoutCurveCount -= step;
            break;
        }
    }
    computeLayoutFlags(chart, counts);
    return 1;
}

void computeLayoutFlags(Chart* chart, ColumnTypeCounts* counts) {
    if (chart->stateFlags & chartstate::againstRowNumbers) {
        counts->x = counts->x2 = counts->xTotal = counts->xBothSides = 0;
    }
    const uint32_t kind = chart->kindFlags;
    uint32_t flags = 0;
    // The chart-wide kind bits are tested inside the loop as well, so without curves the flag word
    // stays 0.
    for (int32_t curve = 1; curve <= chart->layoutCurveCount; ++curve) {
        const uint32_t o = chart->slots[wrapCurveNumber(curve)].options;
        if (o & 0x08) flags |= layoutflag::stacked;
        if ((o & 0x04) || (o & 0x3c00000) || (flags & layoutflag::stackedBars)) flags |= layoutflag::bars;
        if ((o & 0x04) && (o & 0x40)) flags |= layoutflag::stackedBars;
        if (kind & 0x6000) flags |= layoutflag::stock;
        if ((flags & layoutflag::bars) && (o & 0x1c00000)) flags |= layoutflag::columnsAsValues;
        if ((flags & layoutflag::bars) && (o & 0x2000000)) flags |= layoutflag::columnsAsValues2;
        if (((o & 0x400) && counts->devTotal > 0) || ((o & 0x800) && counts->xDevTotal > 0))
            flags |= layoutflag::deviations;
        if (o & 0x400) {
            if (counts->dev) flags |= 0x100;
            if (counts->devPlus) flags |= 0x200;
            if (counts->devMinus) flags |= 0x400;
            if (counts->dev2) flags |= 0x800;
            if (counts->devPlus2) flags |= 0x1000;
            if (counts->devMinus2) flags |= 0x2000;
        }
        if (o & 0x800) {
            if (counts->xDev) flags |= 0x4000;
            if (counts->xDev2) flags |= 0x20000;
        }
        if (kind & 0x3ee) flags |= layoutflag::specialKind;
    }
    // Polar angle units: neither stacks nor bars.
    if (chart->layoutMode & 0x1fe) flags &= ~(layoutflag::stacked | layoutflag::bars);
    chart->layoutFlags = flags;
}

int16_t countAxesInUse(Chart* chart, const ColumnTypeCounts* counts) {
    uint32_t& flags = chart->layoutFlags;
    chart->bottomXInUse = chart->topXInUse = chart->leftYInUse = chart->rightYInUse = 0;
    chart->zInUse = chart->z2InUse = 0;
    if (flags & (layoutflag::columnsAsValues | layoutflag::columnsAsValues2)) {
        chart->leftYInUse = counts->x + counts->y + counts->z;
        chart->rightYInUse = counts->x2 + counts->y2 + counts->z2;
        chart->bottomXInUse = 1;
        flags |= layoutflag::rowNumbers;
    } else if (flags & layoutflag::stacked) {
        // All stacked Y columns go to one side; on a tie the right axis gets them.
        if (counts->y > counts->y2)
            chart->leftYInUse = counts->yTotal;
        else
            chart->rightYInUse = counts->yTotal;
        const bool barsStacked = (flags & layoutflag::bars) && (flags & layoutflag::stackedBars);
        if (counts->xTotal > 0 && (barsStacked || !(flags & layoutflag::bars))) {
            if (counts->x > counts->x2)
                chart->bottomXInUse = counts->xTotal;
            else
                chart->topXInUse = counts->xTotal;
        } else {
            flags |= layoutflag::rowNumbers;
            chart->bottomXInUse = 1;
            if (flags & layoutflag::stackedBars) {
                showMessage(ids::analysis::tooFewRoleColumns, 1, "", 1, "L X");
                return 0;
            }
        }
    } else {
        chart->leftYInUse = counts->y;
        chart->rightYInUse = counts->y2;
        chart->bottomXInUse = counts->x;
        chart->topXInUse = counts->x2;
        // Bars that are not stacked stand at row numbers even when X columns exist, so the bottom
        // count is overwritten with 1.
        if (counts->xTotal == 0 || ((flags & layoutflag::bars) && !(flags & layoutflag::stackedBars))) {
            chart->bottomXInUse = 1;
            flags |= layoutflag::rowNumbers;
        }
    }
    const bool anyZ = counts->z > 0 || ((chart->kindFlags & 0x20000) && counts->z2 > 0);
    if (anyZ) {
        chart->zInUse = counts->z;
        if (chart->kindFlags & 0x20000) chart->z2InUse = counts->z2;
        flags &= ~layoutflag::noZColumns;
    } else {
        flags |= layoutflag::noZColumns;
        if (!(chart->kindFlags & 0x20000) && (chart->kindFlags & 0x1)) chart->zInUse = 1;
    }
    return 1;
}
