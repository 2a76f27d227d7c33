/*
 * Hands the columns of the data store out to the curves of a chart, one curve after another, and
 * records the axes they belong to. assignColumnRoles walks the data sets in rising order: it
 * searches the current set for the curve's columns, and when no Y column is left there it moves to
 * the next set and tries the same curve again. Charts from version 54 pick columns by curve group,
 * older ones by a cursor per column type that runs forward through the set. Curves left without an
 * X column then borrow one, first within their data set and then from a neighbouring curve. The
 * searches need both the cells and the column descriptors.
 */
#include "chart/layout/columnroles.h"

#include <algorithm>
#include <new>
#include <vector>

#include "chart/layout/columncounts.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/legendentry.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"

namespace {

constexpr int16_t kRoleVersion = 54; // charts from this version look columns up by group

int16_t columnColumnRolesType(const Chart* chart, int32_t c) {
    return static_cast<int16_t>(chart->dataStore.cells[0][c]);
}

// An ordinal of 0 or less accepts a column of whatever group; this is how charts before version
// 54, whose ordinal is -1, take columns in plain order.
bool columnMatches(const Chart* chart, int32_t c, int16_t dataSet, int16_t ordinal, int16_t type) {
    const ChartColumnInfo& info = chart->dataStore.columnInfo[c - 1];
    return info.dataSet == dataSet && (ordinal <= 0 || info.curveGroup == ordinal) &&
           columnColumnRolesType(chart, c) == type;
}

bool switchedOff(const Chart* chart, int32_t c) {
    // The range test lets callers pass 0, the mark for "no column", and get false.
    return c > 0 && c <= chart->dataStore.columns && (chart->dataStore.columnInfo[c - 1].flags & 1);
}

ChartCurve& curveColumnRolesSlot(Chart* chart, int32_t curve) { return chart->slots[wrapCurveNumber(curve)]; }

// One search cursor per ColumnType.
struct Cursors {
    // Each entry is the next column to look at for that type; 0 means the type is used up in the
    // current data set.
    int32_t at[kColumnTypeCount];
    void reset() {
        for (int32_t& c : at) c = 1;
    }
};

// The columns of each data set in column order, so that a search looks at
// the columns of its data set only: moving on through many data sets stays
// linear in the number of columns.
struct DataSetColumns {
    std::vector<int32_t> order; // column numbers by data set, then column
    std::vector<int32_t> start; // start[d]..start[d + 1] - 1: data set d in order

    // A counting sort. Columns 1..4 in data sets 0, 1, 0, 1 give start = 0, 2, 4 and order = 1, 3,
    // 2, 4.
    void build(const Chart* chart, int16_t highest) {
        const int32_t columns = chart->dataStore.columns;
        // One entry per data set plus a closing end. With highest -1 a single 0 remains and order
        // stays empty.
        start.assign(static_cast<size_t>(highest) + 2, 0);
        for (int32_t c = 1; c <= columns; ++c) {
            const int16_t d = chart->dataStore.columnInfo[c - 1].dataSet;
            // Counted one place further on, so that the running sum below turns the counts into
            // start positions. Columns with a negative data set are left out here and in the
            // second pass alike.
            if (d >= 0) ++start[d + 1];
        }
        for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
        order.assign(static_cast<size_t>(start.back()), 0);
        // A copy is moved on while filling, since search still needs start unchanged.
        std::vector<int32_t> next(start.begin(), start.end() - 1);
        // Going through the columns in rising order keeps each set's part of order sorted, which
        // the lower_bound in search relies on.
        for (int32_t c = 1; c <= columns; ++c) {
            const int16_t d = chart->dataStore.columnInfo[c - 1].dataSet;
            if (d >= 0) order[next[d]++] = c;
        }
    }
};

// The state of one assignment run. dataSet and ordinal are set by the caller before a search, and
// sets must outlive this object, which only points to it.
struct Assignment {
    Chart* chart;
    Cursors cursors;
    int16_t dataSet;
    int16_t ordinal;
    const DataSetColumns* sets;

    // findTypedColumn (forward) over the columns of the current data set.
    int16_t search(int32_t* cursor, int16_t* switchFlag, int16_t type) {
        const int32_t columns = chart->dataStore.columns;
        if (*cursor == 0) return 0;
        // A wanted group identifies the column by itself, so the search starts over each time;
        // repeating it with the same group finds the same column again.
        if (ordinal > 0) *cursor = 1;
        if (*cursor > columns) {
            *cursor = 0;
            return 0;
        }
        // A data set outside the index has no columns, so the search falls through to the failure
        // below.
        if (dataSet >= 0 && static_cast<size_t>(dataSet) + 1 < sets->start.size()) {
            const auto first = sets->order.begin() + sets->start[dataSet];
            const auto last = sets->order.begin() + sets->start[dataSet + 1];
            for (auto it = std::lower_bound(first, last, *cursor); it != last; ++it) {
                if (!columnMatches(chart, *it, dataSet, ordinal, type)) continue;
                *cursor = *it + 1;
                *switchFlag |= chart->dataStore.columnInfo[*it - 1].flags & 1;
                return 1;
            }
        }
        *cursor = columns + 1;
        // The cursor now stands past the last column; the next search without a group turns it
        // into 0, and later ones then fail at once.
        return 0;
    }
    // The column of the type, or 0; its switch bit goes to *switchFlag.
    int32_t find(int16_t type, int16_t* switchFlag) {
        int32_t& cursor = cursors.at[type];
        // A successful search leaves the cursor one past the column found, hence the - 1.
        return search(&cursor, switchFlag, type) ? cursor - 1 : 0;
    }
    // Moves on only while ordinal is 0 or less, since a positive one restarts each search. The
    // callers use it just for charts before version 54.
    void skip(int16_t type, int32_t count) {
        int16_t ignored = 0;
        for (int32_t i = 0; i < count; ++i)
            if (!search(&cursors.at[type], &ignored, type)) return;
    }
    // Left Y else right Y; the type found, 0 when none.
    int16_t findY(ChartCurve& w, int16_t* switchFlag) {
        // The right side is tried only when the left has no column left, so a curve's yAxis and
        // yColumn are set together.
        if (int32_t c = find(columnY, switchFlag)) {
            w.yAxis = axisLeftY;
            w.yColumn = c;
            return columnY;
        }
        if (int32_t c = find(columnYRight, switchFlag)) {
            w.yAxis = axisRightY;
            w.yColumn = c;
            return columnYRight;
        }
        return 0;
    }
    // Bottom X else top X, the bottom X axis when neither; the type found, 0
    // when none.
    int16_t findX(ChartCurve& w, int16_t* switchFlag) {
        w.xAxis = axisBottomX;
        if (int32_t c = find(columnX, switchFlag)) {
            w.xColumn = c;
            return columnX;
        }
        if (int32_t c = find(columnXTop, switchFlag)) {
            w.xAxis = axisTopX;
            w.xColumn = c;
            return columnXTop;
        }
        return 0;
    }
    // A deviation column, unless it is switched off.
    int32_t findDeviation(int16_t type) {
        // A switched-off deviation column is dropped from the curve, whereas a switched-off Y
        // column takes the whole curve out of the drawing.
        int16_t off = 0;
        const int32_t c = find(type, &off);
        return off ? 0 : c;
    }
};

void clearCurveColumns(ChartCurve& w) {
    w.yAxis = 0;
    w.yColumn = 0;
    w.xAxis = 0;
    w.xColumn = 0;
    w.zAxis = 0;
    w.zColumn = 0;
    w.devColumn = 0;
    w.devMinusColumn = 0;
    w.devXColumn = 0;
}

void setColumnGroup(Chart* chart, int32_t c, int16_t group) {
    if (c > 0 && c <= chart->dataStore.columns) chart->dataStore.columnInfo[c - 1].curveGroup = group;
}

} // namespace

int16_t findTypedColumn(const Chart* chart, int16_t forward, int32_t* cursor, int16_t dataSet, int16_t ordinal,
                        int16_t* switchFlag, int16_t type) {
    const int32_t columns = chart->dataStore.columns;
    if (*cursor == 0 || !chart->dataStore.cells || !chart->dataStore.columnInfo) return 0;
    if (forward) {
        if (ordinal > 0) *cursor = 1;
        if (*cursor > columns) {
            *cursor = 0;
            return 0;
        }
        for (int32_t c = *cursor; c <= columns; ++c) {
            if (!columnMatches(chart, c, dataSet, ordinal, type)) continue;
            *cursor = c + 1;
            *switchFlag |= chart->dataStore.columnInfo[c - 1].flags & 1;
            return 1;
        }
        *cursor = columns + 1;
        return 0;
    }
    int32_t start = ordinal > 0 ? columns : *cursor;
    // Lets the caller start a backward search from a cursor that has already run past the last
    // column.
    if (start > columns) start = columns;
    for (int32_t c = start; c >= 1; --c) {
        if (!columnMatches(chart, c, dataSet, ordinal, type)) continue;
        *cursor = c + 1;
        *switchFlag |= chart->dataStore.columnInfo[c - 1].flags & 1;
        return 1;
    }
    // A backward search that finds nothing leaves the cursor as it was.
    return 0;
}

void skipTypedColumns(const Chart* chart, int32_t* cursor, int32_t count, int16_t dataSet, int16_t ordinal,
                      int16_t* switchFlag, int16_t type) {
    for (int32_t i = 0; i < count; ++i)
        if (!findTypedColumn(chart, 1, cursor, dataSet, ordinal, switchFlag, type)) return;
}

int16_t columnOrdinal(const Chart* chart, int32_t curve, int32_t step) {
    // With step 3, curve 1 looks for group 1 and curve 2 for group 4, the first of its own three
    // columns.
    return chart->version >= kRoleVersion ? static_cast<int16_t>(step * (curve - 1) + 1) : -1;
}

int16_t highestDataSet(const Chart* chart) {
    int16_t highest = -1;
    if (!chart->dataStore.columnInfo) return highest;
    for (int32_t c = 0; c < chart->dataStore.columns; ++c)
        if (chart->dataStore.columnInfo[c].dataSet > highest) highest = chart->dataStore.columnInfo[c].dataSet;
    return highest;
}

int32_t shareDataSetXColumn(Chart* chart, int16_t dataSet, int32_t lastCurve, int16_t switchFlag) {
    int32_t withY = 0;
    int32_t withX = 0;
    int32_t xColumn = 0;
    int16_t xAxis = axisBottomX;
    for (int32_t curve = 1; curve <= lastCurve; ++curve) {
        const ChartCurve& c = curveColumnRolesSlot(chart, curve);
        if (c.dataSet != dataSet) continue;
        if (c.yColumn) ++withY;
        if (c.xColumn) {
            ++withX;
            xColumn = c.xColumn;
            xAxis = c.xAxis;
        }
    }
    // Equal counts are taken to mean that no curve needs a share; without Y and X columns this
    // returns 0.
    if (withY == withX) return xColumn;
    for (int32_t curve = 1; curve <= lastCurve; ++curve) {
        ChartCurve& c = curveColumnRolesSlot(chart, curve);
        // A curve with its own X column keeps it. If three curves have Y columns and only the
        // first has X, the second and third take that one.
        if (c.dataSet != dataSet || c.xColumn) continue;
        c.xColumn = xColumn;
        c.xAxis = xAxis;
        if (switchFlag && switchedOff(chart, xColumn)) c.options |= kCurveSwitchedOff;
    }
    return xColumn;
}

int16_t fillMissingXCols(Chart* chart) {
    const int32_t n = chart->layoutCurveCount;
    int32_t first = 0;
    // Stops at the first curve that has an X column; it serves the curves before it.
    for (int32_t curve = 1; curve <= n && !first; ++curve)
        if (curveColumnRolesSlot(chart, curve).xColumn) first = curve;
    if (!first) {
        debugMessage("Error no valid XCol found in pmkdiagr fillMissingXCols()");
        return 0;
    }
    const ChartCurve& source = curveColumnRolesSlot(chart, first);
    for (int32_t curve = 1; curve < first; ++curve) {
        ChartCurve& c = curveColumnRolesSlot(chart, curve);
        c.xColumn = source.xColumn;
        c.xAxis = source.xAxis;
        if (source.options & kCurveSwitchedOff) c.options |= kCurveSwitchedOff;
    }
    // From here the nearest earlier X column is carried along: X columns 0, 5, 0, 7, 0 become 5,
    // 5, 5, 7, 7.
    int32_t lastX = source.xColumn;
    int16_t lastAxis = source.xAxis;
    for (int32_t curve = first + 1; curve <= n; ++curve) {
        ChartCurve& c = curveColumnRolesSlot(chart, curve);
        if (c.xColumn) {
            lastX = c.xColumn;
            lastAxis = c.xAxis;
        } else {
            c.xColumn = lastX;
            c.xAxis = lastAxis;
        }
    }
    return 1;
}

int16_t advanceColumnOfType(const Chart* chart, int32_t curve, int32_t* position, int16_t* switchFlag, int32_t from,
                            int32_t count, int16_t type) {
    if (count == 0 || !chart->dataStore.cells || !chart->dataStore.columnInfo) return 0;
    const int16_t dataSet = chart->slots[wrapCurveNumber(curve)].dataSet;
    const int32_t columns = chart->dataStore.columns;
    const int32_t step = count > 0 ? 1 : -1;
    int32_t remaining = count > 0 ? count : -count;
    int32_t c = from;
    while (remaining > 0) {
        // Steps before testing, so the column `from` itself does not count. With matching columns
        // 1, 3 and 5, from 1 and count 2 reach column 5.
        c += step;
        // Running out leaves *position unchanged, though *switchFlag may already hold bits of
        // columns passed on the way.
        if (c < 1 || c > columns) return 0;
        if (columnMatches(chart, c, dataSet, -1, type)) {
            --remaining;
            *switchFlag |= chart->dataStore.columnInfo[c - 1].flags & 1;
        }
    }
    *position = c;
    return 1;
}

int16_t assignColumnRoles(Chart* chart, const ColumnTypeCounts* counts) {
    const int32_t n = chart->layoutCurveCount;
    const bool hasX = counts->xTotal > 0;
    const bool hasXDev = counts->xDevTotal > 0;
    const bool newVersion = chart->version >= kRoleVersion;
    const uint32_t kind = chart->kindFlags;
    const int16_t highest = highestDataSet(chart);
    bool mustFill = false;
    // Without cells or descriptors nothing can be searched, which is a success only if there are
    // no curves to serve.
    if (!chart->dataStore.cells || !chart->dataStore.columnInfo) return n == 0 ? 1 : 0;
    DataSetColumns sets;
    try {
        sets.build(chart, highest);
    } catch (const std::bad_alloc&) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    Assignment a{chart, {}, 0, 0, &sets};
    a.cursors.reset();

    // The header does not advance the curve, because a change of data set repeats the same curve;
    // it moves on only after its slot is written.
    for (int32_t curve = 1; curve <= n;) {
        // Works on a copy, so an attempt that finds no Y column leaves the slot untouched.
        ChartCurve w = curveColumnRolesSlot(chart, curve);
        clearCurveColumns(w);
        w.dataSet = a.dataSet;
        // The switch is worked out anew from the columns on each run, so a column switched on
        // again brings its curve back.
        w.options &= ~kCurveSwitchedOff;
        const uint32_t o = w.options;
        int16_t ySwitch = 0;
        int16_t xSwitch = 0;
        int16_t zSwitch = 0;
        bool ySwitchCounts = true;
        if ((o & 0x04) && (o & 0x30)) { // case A: a pair of Y columns
            // The curve stands for the second column of its pair: from version 54, curve 1 looks
            // for group 2 and curve 2 for group 4. Older charts get ordinal -1 and reach the
            // second column by searching twice.
            a.ordinal = static_cast<int16_t>(columnOrdinal(chart, curve, 2) + (newVersion ? 1 : 0));
            const int32_t r1 = a.find(columnYRight, &ySwitch);
            const int32_t r2 = r1 ? a.find(columnYRight, &ySwitch) : 0;
            if (r1 && r2) {
                w.yAxis = axisRightY;
                w.yColumn = r2;
            } else {
                // Forgets the switch bit of a right-hand column that was found but not used.
                ySwitch = 0;
                const int32_t l1 = a.find(columnY, &ySwitch);
                const int32_t l2 = l1 ? a.find(columnY, &ySwitch) : 0;
                if (l1 && l2) {
                    w.yAxis = axisLeftY;
                    w.yColumn = l2;
                }
            }
            w.xAxis = axisBottomX;
            // The pair stands at its row; a table with X columns still
            // gives the curve its data set's X column, as the curves of
            // three or four values do, or the X columns could be filled
            // from no curve and the chart would end without a drawing.
            if (hasX) {
                int16_t ignored = 0;
                // X columns are grouped one per curve here, not in pairs like the Y columns, so
                // the group is worked out again with step 1.
                a.ordinal = columnOrdinal(chart, curve, 1);
                w.xColumn = a.find(columnX, &ignored);
            }
        } else if (curve == 1 && (o & 0x01) && (o & 0x10)) { // case B: the first curve takes two Y columns
            ySwitchCounts = false;
            a.ordinal = columnOrdinal(chart, curve, 1);
            const int16_t yType = a.findY(w, &ySwitch);
            // Older charts pass over the second Y column here, so that curve 2 starts at the
            // third.
            if (yType && !newVersion) a.skip(yType, 1);
            if (a.findX(w, &xSwitch) == columnXTop && !newVersion) a.skip(columnXTop, 1);
            // Keeps a switched-off X column from switching curves off when it is shared further
            // down.
            xSwitch = 0;
        } else if (o & 0x08) { // case C: stacked curves
            a.ordinal = columnOrdinal(chart, curve, 1);
            a.findY(w, &ySwitch);
            if (o & (0x01 | 0x200000 | 0x40)) {
                int16_t ignored = 0;
                w.xAxis = axisBottomX;
                w.xColumn = a.find(columnX, &ignored);
            }
        } else if (chart->layoutFlags & (layoutflag::columnsAsValues | layoutflag::columnsAsValues2)) { // case D
            a.ordinal = columnOrdinal(chart, curve, 1);
            a.findY(w, &ySwitch);
        } else if (kind & 0x6000) { // case E: 3 or 4 Y columns a curve
            const int32_t step = (kind & 0x4000) ? 4 : 3;
            // With step 4, curve 2 looks for group 5. The X column is searched under the same
            // group as the first Y column.
            a.ordinal = columnOrdinal(chart, curve, step);
            if (hasX) {
                int16_t ignored = 0;
                w.xAxis = axisBottomX;
                w.xColumn = a.find(columnX, &ignored);
            }
            const int16_t yType = a.findY(w, &ySwitch);
            if (yType && !newVersion) a.skip(yType, step);
        } else { // case F
            // Option 0x10 moves the group one further, so curve 2 looks for group 3; when 0x01 is
            // set too, case B has kept the first curve at group 1, with group 2 left for its
            // second column.
            a.ordinal = static_cast<int16_t>(columnOrdinal(chart, curve, 1) + (newVersion && (o & 0x10) ? 1 : 0));
            a.findY(w, &ySwitch);
            if (hasX) a.findX(w, &xSwitch);
            if (xSwitch) w.options |= kCurveSwitchedOff;
            if (int32_t c = a.find(columnZ, &zSwitch)) {
                w.zAxis = axisZ;
                w.zColumn = c;
            } else if (int32_t c2 = a.find(columnZ2, &zSwitch)) {
                w.zAxis = axisZ2;
                w.zColumn = c2;
            }
            if (zSwitch) w.options |= kCurveSwitchedOff;
            // The Y side chosen above decides which deviation types fit. A plain deviation column
            // goes first, and a plus column takes its place when there is none.
            const bool right = w.yAxis == axisRightY;
            if (w.yColumn) {
                w.devColumn = a.findDeviation(right ? columnYRightDev : columnYDev);
                if (!w.devColumn) w.devColumn = a.findDeviation(right ? columnYRightDevPlus : columnYDevPlus);
                w.devMinusColumn = a.findDeviation(right ? columnYRightDevMinus : columnYDevMinus);
                if (hasXDev) w.devXColumn = a.findDeviation(right ? columnXTopDev : columnXDev);
            }
        }
        if (ySwitchCounts && ySwitch) w.options |= kCurveSwitchedOff;

        // No Y column means that the current data set is used up for this curve.
        if (!w.yColumn) {
            if (a.dataSet >= highest) {
                if (chart->templateCurve.options & 0x01000000) {
                    // The remaining curves show nothing.
                    for (int32_t rest = curve; rest <= n; ++rest) clearCurveColumns(curveColumnRolesSlot(chart, rest));
                    // This return also passes over the steps after the loop: the X fill, the axis
                    // numbers and the writing of groups.
                    return 1;
                }
                debugMessage("Indexes of columns not matching (e.g. X2 and Y3) for this charttype!");
                return 0;
            }
            // Only the curves before this one are settled, hence curve - 1. A result of 0 means
            // that the set offers no X column, so the fill across data sets has to run at the end.
            if (hasX && shareDataSetXColumn(chart, a.dataSet, curve - 1, xSwitch) == 0) mustFill = true;
            ++a.dataSet;
            // The cursors hold positions in the set just left. The curve number is not reset, so
            // from version 54 groups run on across sets: after two curves from set 0, curve 3
            // looks for group 3 in set 1 (step 1).
            a.cursors.reset();
            continue;
        }
        // A curve given another Y column (the chart's kind changed) names
        // that column: the text built from the name of its former column
        // is built anew, a text the user gave stays.
        ChartCurve& slot = curveColumnRolesSlot(chart, curve);
        if (slot.legendText && (slot.yColumn != w.yColumn || slot.dataSet != w.dataSet) &&
            isColumnLegendText(chart, wrapCurveNumber(curve))) {
            freeMem(slot.legendText);
            // Both copies point to the freed text; were w left alone, the assignment below would
            // put the dead pointer back into the slot.
            slot.legendText = w.legendText = nullptr;
        }
        // The slot must be written before the sharing, which reads and changes the slots and not
        // w.
        slot = w;
        if (hasX && shareDataSetXColumn(chart, a.dataSet, curve, xSwitch) == 0) mustFill = true;
        ++curve;
    }

    if (mustFill && !fillMissingXCols(chart)) return 0;
    // Gives each curve on the left Y axis an axis number of its own: curve 1 gets 4, curve 2 gets
    // 5. Curves on other axes keep theirs.
    if (kind & 0x400) {
        for (int32_t curve = 1; curve <= n; ++curve) {
            ChartCurve& c = curveColumnRolesSlot(chart, curve);
            if (c.yAxis == axisLeftY) c.yAxis = static_cast<int16_t>(curve + 3);
        }
    }
    if (!newVersion) {
        // A single X column shared by several curves gets group 1. Otherwise each curve would
        // overwrite the group, and with three curves it would end as 3.
        const bool oneX = n > 1 && counts->xTotal == 1;
        for (int32_t curve = 1; curve <= n; ++curve) {
            ChartCurve& c = curveColumnRolesSlot(chart, curve);
            const int16_t group = static_cast<int16_t>(curve);
            c.dataSet = 0;
            setColumnGroup(chart, c.xColumn, oneX ? 1 : group);
            setColumnGroup(chart, c.devXColumn, oneX ? 1 : group);
            // Records the order in which an older chart took its columns as curve groups; columns
            // numbered 0 are ignored by setColumnGroup.
            setColumnGroup(chart, c.yColumn, group);
            setColumnGroup(chart, c.zColumn, group);
            setColumnGroup(chart, c.devColumn, group);
            setColumnGroup(chart, c.devMinusColumn, group);
        }
    }
    // The searches above may leave xAxis at 0 when there are no X columns, so each curve is put on
    // the bottom axis here.
    if (!hasX) {
        for (int32_t curve = 1; curve <= n; ++curve) {
            ChartCurve& c = curveColumnRolesSlot(chart, curve);
            c.xColumn = 0;
            c.xAxis = axisBottomX;
        }
    }
    return 1;
}
