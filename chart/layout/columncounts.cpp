/*
 * Tallies how many columns of one data set carry each role code in row 0 of the store, derives
 * totals from the tally, and sums tallies over data sets. countColumnTypes clears its output,
 * walks the columns, raises the matching field through the pointer table and lets
 * formColumnTypeTotals finish. The walk can also write to the store, because a Z column the limits
 * rule out loses its code there. addColumnTypeCounts adds finished tallies, so the totals of a
 * data set must be formed before it is summed.
 */
#include "chart/layout/columncounts.h"

#include <algorithm>
#include <cmath>

#include "chart/layout/rolelimits.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "resources/stringids.h"

namespace {

// Field of each ColumnType 1..14 (index 0 unused).
constexpr int32_t ColumnTypeCounts::*kFieldOfType[] = {
    nullptr,
    &ColumnTypeCounts::y,
    &ColumnTypeCounts::x,
    &ColumnTypeCounts::z,
    &ColumnTypeCounts::dev,
    &ColumnTypeCounts::devPlus,
    &ColumnTypeCounts::devMinus,
    &ColumnTypeCounts::xDev,
    &ColumnTypeCounts::y2,
    &ColumnTypeCounts::x2,
    &ColumnTypeCounts::z2,
    &ColumnTypeCounts::dev2,
    &ColumnTypeCounts::devPlus2,
    &ColumnTypeCounts::devMinus2,
    &ColumnTypeCounts::xDev2,
};
constexpr int32_t kLastType = 14;

constexpr int16_t kDateValueKind = 1;

int16_t dataSetOf(const ChartDataStore* store, int32_t column) {
    // Columns are numbered from 1 while columnInfo starts at 0, hence the - 1.
    return store->columnInfo ? store->columnInfo[column - 1].dataSet : 0;
}

// Whether the limits take Z columns of this type away from the data set.
bool dropsZColumn(const ColumnRoleLimits* limits, int32_t type) {
    if (limits->keepZ) return false;
    if (type == columnZ) return limits->maxZ == 0;
    if (type == columnZ2) return limits->maxZ2 == 0;
    return false;
}

// A field added to the struct changes its size and stops the build here until the sum below is
// extended too.
static_assert(sizeof(ColumnTypeCounts) == 23 * sizeof(int32_t), "addColumnTypeCounts adds every field");

} // namespace

int32_t* columnTypeCount(ColumnTypeCounts* counts, int32_t type) {
    if (type < 1 || type > kLastType) return nullptr;
    return &(counts->*kFieldOfType[type]);
}

int32_t columnTypeCount(const ColumnTypeCounts* counts, int32_t type) {
    if (type < 1 || type > kLastType) return 0;
    return counts->*kFieldOfType[type];
}

void formColumnTypeTotals(ColumnTypeCounts* c) {
    c->yTotal = c->y + c->y2;
    c->yBothSides = c->y && c->y2 ? 1 : 0;
    c->xTotal = c->x + c->x2;
    c->xBothSides = c->x && c->x2 ? 1 : 0;
    // A plus and a minus column make one series between them: dev 1, devPlus 2 and devMinus 2 give
    // 4 / 2 + 1 = 3.
    c->devTotal = (c->devMinus + c->devPlus + c->devPlus2 + c->devMinus2) / 2 + c->dev + c->dev2;
    // Unequal counts replace the sum, dev included: devPlus 2 and devMinus 1 give 2.
    if (c->devPlus != c->devMinus) c->devTotal = std::max(c->devPlus, c->devMinus);
    if (c->devPlus2 != c->devMinus2) c->devTotal = std::max(c->devPlus2, c->devMinus2);
    c->xDevTotal = c->xDev + c->xDev2;
    c->zTotal = c->z + c->z2;
    c->zBothSides = c->z && c->z2 ? 1 : 0;
}

int32_t countColumnTypes(ChartDataStore* store, int16_t dataSet, const ColumnRoleLimits* limits,
                         ColumnTypeCounts* counts, int16_t checkRows) {
    *counts = ColumnTypeCounts{};
    if (checkRows && store->rows > limits->rowLimit) {
        showMessage(ids::analysis::tooManyRows, 1, limits->rowLimit);
        return 0;
    }
    for (int32_t c = 1; store->cells && c <= store->columns; ++c) {
        if (dataSetOf(store, c) != dataSet) continue;
        const double code = store->cells[0][c];
        // Written as a negation so that NaN is skipped too. A code such as 14.7 passes, rounds to
        // 15 and is dropped by the null field below.
        if (!(std::fabs(code) <= kLastType + 1)) continue;
        const auto type = static_cast<int32_t>(std::lround(code));
        int32_t* field = columnTypeCount(counts, type);
        if (!field) continue;
        if (dropsZColumn(limits, type)) {
            store->cells[0][c] = columnNone;
            continue;
        }
        ++*field;
        if ((type == columnX || type == columnXTop) && store->columnInfo &&
            store->columnInfo[c - 1].columnKind == kDateValueKind)
            ++counts->xDateColumns;
    }
    formColumnTypeTotals(counts);
    return counts->yTotal + counts->xTotal + counts->devTotal + counts->xDevTotal + counts->zTotal;
}

void addColumnTypeCounts(ColumnTypeCounts* totals, const ColumnTypeCounts* counts) {
    totals->y += counts->y;
    totals->y2 += counts->y2;
    totals->yTotal += counts->yTotal;
    totals->yBothSides += counts->yBothSides;
    totals->x += counts->x;
    totals->x2 += counts->x2;
    totals->xTotal += counts->xTotal;
    totals->xBothSides += counts->xBothSides;
    totals->xDateColumns += counts->xDateColumns;
    totals->dev += counts->dev;
    totals->devMinus += counts->devMinus;
    totals->devPlus += counts->devPlus;
    totals->dev2 += counts->dev2;
    totals->devMinus2 += counts->devMinus2;
    totals->devPlus2 += counts->devPlus2;
    // Added, not formed anew from the sums: devPlus/devMinus of 2/1 and 1/2 give 2 + 2 = 4, while
    // the summed 3/3 would give 3.
    totals->devTotal += counts->devTotal;
    totals->xDev += counts->xDev;
    totals->xDev2 += counts->xDev2;
    totals->xDevTotal += counts->xDevTotal;
    totals->z += counts->z;
    totals->z2 += counts->z2;
    totals->zTotal += counts->zTotal;
    totals->zBothSides += counts->zBothSides;
}
