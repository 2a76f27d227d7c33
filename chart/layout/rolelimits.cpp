/*
 * Fills one struct with the fewest and most columns per role and the pairing and check switches
 * for a chart. getColumnRoleLimits works in layers: permissive start values, then the template
 * options, then the first kind row that matches, then two last adjustments. A later layer
 * overwrites what an earlier one stored, so the order of the calls decides the result. The chart
 * is only read; the limits struct carries the state from layer to layer.
 */
#include "chart/layout/rolelimits.h"

#include "chart/model/chart.h"

namespace {

constexpr int32_t kManyColumns = 32;
constexpr int32_t kManyRows = 1000000;

// Byte 0 is the lowest byte of kindFlags: n 2 with mask 0x18 tests the bits 0x180000.
uint32_t kindRoleLimitsByte(const Chart* chart, int n) { return (chart->kindFlags >> (8 * n)) & 0xFF; }

// No columns on the top X axis.
void ruleA(ColumnRoleLimits* l) { l->bothX = l->pairTopX = 0; }
// No columns on the bottom X axis.
void ruleB(ColumnRoleLimits* l) { l->bothX = l->pairBottomX = 0; }

// The reset leaves maxZ and maxZ2 at 0, so Z columns stay forbidden until a kind row raises them;
// Y, X and deviation columns start allowed.
void setStartValues(ColumnRoleLimits* l) {
    *l = ColumnRoleLimits{};
    l->maxY = l->maxY2 = l->maxYTotal = kManyColumns;
    l->maxX = l->maxX2 = l->maxXTotal = kManyColumns;
    l->maxDevLeft = l->maxDevRight = l->maxDevTotal = l->maxDevPairs = kManyColumns;
    l->maxXDevLeft = l->maxXDevRight = l->maxXDevTotal = kManyColumns;
    l->minYTotal = 1;
    l->pairLeftY = l->pairRightY = l->pairAllY = 1;
    l->pairBottomX = l->pairTopX = l->pairAllX = 1;
    l->bothY = l->bothX = 1;
    l->columnGroup = 1;
    l->rowLimit = kManyRows;
}

// The rules of the 3-D look and the template options, before the kind rows.
void applyOptionRules(const Chart* chart, ColumnRoleLimits* l) {
    const uint32_t options = chart->templateCurve.options;
    if (kindRoleLimitsByte(chart, 0) & 0x01) ruleA(l);
    if (kindRoleLimitsByte(chart, 0) & 0x40) l->bothY = l->maxY2 = l->pairRightY = 0;
    if (options & 0x08) {
        l->maxX2 = 0;
        l->maxX = 1;
        l->bothX = l->bothY = 0;
    }
    if (options & 0x02) {
        ruleA(l);
        ruleB(l);
        l->maxX2 = l->maxX = 0;
    }
    const int32_t devOn = (options & 0x400) ? 1 : 0;
    l->checkDevLeft = l->checkDevTotal = devOn;
    // The right side is checked only if the options above left maxX2 nonzero; a kind row that
    // clears maxX2 later does not touch this switch. Options 0x400 give left 1 and right 1,
    // options 0x402 give left 1 and right 0.
    l->checkDevRight = devOn && l->maxX2 != 0;
    const int32_t xDevOn = (options & 0x800) ? 1 : 0;
    l->checkXDevLeft = l->checkXDevTotal = xDevOn;
    l->checkXDevRight = xDevOn && l->maxX2 != 0;
}

// Three or four Y columns per curve.
void applyGroupedY(ColumnRoleLimits* l, int32_t perCurve) {
    l->bothY = 1;
    ruleA(l);
    // The pair switches receive the count as well, but checkPairedColumns tests them only for
    // nonzero.
    l->minYTotal = l->columnGroup = perCurve;
    l->pairLeftY = l->pairRightY = l->pairAllY = perCurve;
}

void applyLineKind(const Chart* chart, ColumnRoleLimits* l) {
    const uint32_t options = chart->templateCurve.options;
    // Z columns are opened outside the chain below, so they combine with each of its branches.
    if (kindRoleLimitsByte(chart, 2) & 0x02) {
        l->minZTotal = l->pairZ = l->keepZ = 1;
        l->maxZ = l->maxZ2 = kManyColumns;
    }
    if (kindRoleLimitsByte(chart, 2) & 0x18) {
        // Equal minimum and maximum fix the left Y count: 1 with 0x08, which wins when both bits
        // are set, otherwise 2.
        const int32_t y = (kindRoleLimitsByte(chart, 2) & 0x08) ? 1 : 2;
        l->maxX = 1;
        ruleA(l);
        l->maxY = l->minY = y;
        l->bothY = 0;
    } else if (options & 0x20) {
        ruleA(l);
        l->minY = 2;
        l->maxY = 16;
        l->columnGroup = 2;
        l->bothY = 0;
    } else if (kindRoleLimitsByte(chart, 3) & 0x02) {
        l->maxXTotal = l->maxYTotal = 1;
        l->columnGroup = 1;
        l->bothX = l->bothY = 0;
        l->minYTotal = l->minXTotal = 1;
    } else if (options & 0x10) {
        // Two Y columns on the left and a third on either side: 2 left and 1 right pass, 1 left
        // and 2 right do not.
        l->minY = 2;
        l->minYTotal = 3;
    } else if (options & 0x200) {
        ruleA(l);
    }
}

void applyBarKind(const Chart* chart, ColumnRoleLimits* l) {
    const uint32_t options = chart->templateCurve.options;
    // Both calls clear switches and leave the X maxima alone, so X columns are still taken, but
    // their number is not compared with that of the Y columns.
    ruleA(l);
    ruleB(l);
    if (options & 0x30) {
        // takesYPairsForDeviations in rolerules.cpp recognises this branch by group 2, total
        // minimum 2 and zero deviation maxima on both sides, so these values must change together
        // with it.
        l->maxDevRight = l->maxDevLeft = l->maxDevTotal = l->maxDevPairs = 0;
        l->columnGroup = 2;
        l->minYTotal = 2;
    } else if (options & 0x40) {
        l->pairBottomX = l->minX = 1;
        l->maxX2 = 0;
    } else if (options & 0x3c00000) {
        l->minY = l->minYTotal = 0;
        l->maxYTotal = l->maxY2 = l->maxXTotal = kManyColumns;
    } else if ((options & 0x1000) && !(options & 0x80)) {
        l->maxXDevLeft = l->maxZ = kManyColumns;
    }
}

void applyLevelKind(const Chart* chart, ColumnRoleLimits* l) {
    if (chart->layoutMode & 0x200) {
        l->minZTotal = l->pairZ = l->keepZ = 1;
        l->maxZ = kManyColumns;
        l->maxZ2 = 1;
        l->minY = l->pairLeftY = 1;
    } else {
        l->minZ = 1;
        l->maxZ = kManyColumns;
        l->minYTotal = l->pairAllY = 1;
    }
    l->minX = l->pairBottomX = l->columnGroup = 1;
    l->maxDevTotal = l->maxDevRight = l->maxDevLeft = kManyColumns;
    // Deviations are checked here even without option 0x400; the option additionally makes one
    // left deviation column obligatory.
    l->checkDevLeft = l->checkDevRight = l->checkDevTotal = 1;
    if (chart->templateCurve.options & 0x400) l->minDevLeft = 1;
}

// The first kind row that matches.
void applyKindRow(const Chart* chart, ColumnRoleLimits* l) {
    const uint32_t b0 = kindRoleLimitsByte(chart, 0), b1 = kindRoleLimitsByte(chart, 1),
                   b2 = kindRoleLimitsByte(chart, 2);
    // When several kind bits are set, the earlier row wins and the later ones are ignored.
    if (b1 & 0x60) {
        applyGroupedY(l, (b1 & 0x20) ? 3 : 4);
    } else if (b1 & 0x80) {
        applyLineKind(chart, l);
    } else if (b2 & 0x01) {
        applyBarKind(chart, l);
    } else if (b0 & 0x80) { // star charts
        l->minY = 3;
        l->maxY = l->rowLimit = 2048;
        ruleA(l);
        ruleB(l);
    } else if (b1 & 0x01) { // bubble charts
        l->minX = l->pairBottomX = l->maxX = l->maxY = 1;
        l->maxX2 = l->bothX = 0;
        l->minZ = l->maxZ = 1;
    } else if (b0 & 0x10) {
        l->minX = l->pairBottomX = 1;
        l->maxX2 = l->bothX = 0;
        l->minZ = l->maxZ = l->minDevLeft = 1;
        l->maxDevPairs = l->maxDevRight = 0;
        l->checkDevLeft = 1;
        // Group 0 acts like 1, because checkRoleMinimums tests for multiples only when the group
        // is above 1.
        l->columnGroup = 0;
    } else if (b0 & 0x20) { // ternary charts
        l->minX = l->pairBottomX = 1;
        l->maxX2 = l->bothX = 0;
        // Each side needs a Y column, so bothY is switched on again in case option 0x08 cleared
        // it.
        l->minY2 = l->minY = l->bothY = l->pairRightY = l->pairLeftY = 1;
        l->columnGroup = 0;
    } else if (b0 & 0x40) { // rose charts
        // Together with the start value 1 of minYTotal this leaves exactly one Y column, on the
        // left.
        l->maxY = 1;
        l->maxY2 = l->columnGroup = 0;
    } else if (b1 & 0x04) { // profile charts
        if (b2 & 0x04) {
            l->maxX = 1;
            ruleA(l);
            l->maxY = 2;
            l->minY = 1;
            l->bothY = 0;
        } else {
            l->maxY = l->maxX = 16;
            l->maxY2 = 0;
            l->pairLeftY = l->pairBottomX = l->minYTotal = 1;
            ruleA(l);
        }
    } else if (b0 & 0x02) { // pie charts
        l->columnGroup = 0;
        l->minYTotal = l->pairAllY = l->pairAllX = l->bothX = 1;
        l->rowLimit = 50;
        if (b0 & 0x01)
            l->maxXTotal = l->maxX = l->maxX2 = 1;
        else
            l->pairAllX = 0;
    } else if (b1 & 0x10) {
        applyLevelKind(chart, l);
    } else if (b1 & 0x08) { // polar charts
        l->columnGroup = l->minY = l->pairLeftY = l->minX = l->pairBottomX = l->checkDevLeft = 1;
    }
}

} // namespace

void getColumnRoleLimits(const Chart* chart, ColumnRoleLimits* limits) {
    setStartValues(limits);
    applyOptionRules(chart, limits);
    applyKindRow(chart, limits);
    if (kindRoleLimitsByte(chart, 0) & 0x0C) limits->keepZ = 1; // matrix charts
    // Set after the kind rows so that they cannot undo it: bar options 0x3c00000 put minY at 0,
    // and this bit still ends with 1.
    if (kindRoleLimitsByte(chart, 3) & 0x01) limits->minY = 1;  // object maps
}
