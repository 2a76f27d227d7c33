// Adding a data file to a chart as a further data set.
#include "chart/model/chartdatafile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartdatacopy.h"
#include "chart/model/diagramchange.h"
#include "chart/model/linkset.h"
#include "chart/model/linkstore.h"
#include "chart/model/rolecolumnindex.h"
#include "framework/base/alert.h"
#include "framework/base/fixedtext.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numbers.h"
#include "framework/base/ownedstring.h"
#include "framework/files/files.h"
#include "framework/files/filetype.h"
#include "framework/files/paths.h"
#include "graph/model/graphdocument.h"
#include "platform/os/file.h"
#include "resources/stringids.h"
#include "table/cellstore.h"
#include "table/columnroles.h"
#include "table/importoptions.h"
#include "table/rolepatterns.h"
#include "table/tablecells.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/tablelines.h"
#include "table/tableprefs.h"
#include "table/window/tableopen.h"
#include "table/window/tableview.h"
#include "table/window/tablewindowframe.h"

namespace {

constexpr FileType kDataFileTableType = 5;
constexpr int16_t kDataFileTextChartKind = 5;
constexpr uint32_t kDataFileTextStoreBuilt = 0x10000;
// A chart whose kind flags hold one of these bits takes a further data set without the check of
// its columns in checkDataSetForKind.
constexpr uint32_t kAnyDataSetKinds = 0x200 | 0x4 | 0x8;
constexpr int32_t kMaxNumberedNames = 1000;

bool isTableFileName(const char* path) { return getFileType(path) == kDataFileTableType; }

// Counts up to `limit` data columns (1 on) and data lines (1 on) with a used
// cell, visiting only filled cells.
void countUsedData(const TableDocument* table, int32_t limit, int32_t* columns, int32_t* lines) {
    *columns = 0;
    int32_t firstLine = -1, otherLine = -1;
    for (int32_t column = 1; column < table->columnCount; ++column) {
        const CellColumn& cells = table->cells[column];
        int32_t line = 1;
        bool used = false;
        for (const char* text = nextFilledCell(cells, &line); text; ++line, text = nextFilledCell(cells, &line)) {
            if (!isTextUsed(text)) continue;
            used = true;
            if (firstLine < 0)
                firstLine = line;
            else if (line != firstLine && otherLine < 0)
                otherLine = line;
            // Once a second line is known, a further column is left at its first used cell, which
            // is all the column count still needs.
            if (otherLine > 0) break;
        }
        if (used && *columns < limit) ++*columns;
    }
    *lines = (firstLine > 0 ? 1 : 0) + (otherLine > 0 ? 1 : 0);
}

bool columnHoldsNumber(const TableDocument* table, int32_t column) {
    const CellColumn& cells = table->cells[column];
    int32_t line = 1;
    for (const char* text = nextFilledCell(cells, &line); text; ++line, text = nextFilledCell(cells, &line)) {
        double value = 0;
        if (parseNumber(text, &value)) return true;
    }
    return false;
}

int32_t countNumberColumns(const TableDocument* table) {
    int32_t count = 0;
    for (int32_t column = 1; column < table->columnCount; ++column)
        if (columnHoldsNumber(table, column)) ++count;
    return count;
}

// Column 0 keeps its state. A table with no column beyond it is left alone, since the range from 1
// would be empty.
void clearAllRoles(TableDocument* table) {
    if (table->columnCount > 1) setColumnsRole(table, 1, table->columnCount - 1, 0);
}

// Row 0 of the numeric cells holds each column's role code: 1 to 7 on the primary axis, the same
// kind plus 7 on the secondary one, so 2 and 9 are both X. Store columns count from 1, their
// descriptors from 0. A store without numeric cells has no X columns.
bool chartHasXColumns(const Chart* chart) {
    const ChartDataStore& store = chart->dataStore;
    if (!store.cells) return false;
    for (int32_t c = 1; c <= store.columns; ++c) {
        const int16_t role = static_cast<int16_t>(store.cells[0][c]);
        if (role == 2 || role == 9) return true;
    }
    return false;
}

// Table records keep the kind and the axis apart, so the kind 2 alone finds an X column on either
// axis, where a chart store needs the codes 2 and 9.
bool tableHasXColumn(const TableDocument* table) {
    for (int32_t column = 1; column < table->columnCount; ++column)
        if (table->columnRecords[column].roleKind == 2) return true;
    return false;
}

// The roles from data set 0 (options 0x0080 and 0x0800).
void rolesFromFirstDataSet(Chart* chart, TableDocument* table, int16_t quadrant, const KindRoleAllowance& allowed,
                           int32_t needed) {
    const uint16_t options = chart->creationOptions;
    const int32_t numbers = countNumberColumns(table);
    // Fewer number columns than data set 0 has role columns means the set cannot be repeated, so
    // the table is left without roles instead of with some of them.
    if (numbers < needed) {
        clearAllRoles(table);
        showMessage(ids::analysis::tooFewNumberColumns, 0, numbers, needed);
        return;
    }
    const bool byFirst = options & linkoption::rolesByFirst;
    const bool byPosition = options & linkoption::byPosition;
    if (!byFirst) return; // by position alone gives no roles
    // One role column of data set 0. The format points into the chart's own descriptors, so the
    // entries are valid just as long as the chart's store is not replaced.
    struct Entry {
        int32_t sourceColumn;
        int16_t role;
        int16_t kind;
        const char* format;
    };
    std::vector<Entry> entries;
    const ChartDataStore& store = chart->dataStore;
    for (int32_t c = 1; c <= store.columns; ++c) {
        const ChartColumnInfo& info = store.columnInfo[c - 1];
        const int16_t role = store.cells ? static_cast<int16_t>(store.cells[0][c]) : 0;
        // Columns of later data sets, columns without a role and columns that came from no table
        // column give no pattern to follow.
        if (info.dataSet != 0 || role <= 0 || info.sourceColumn <= 0) continue;
        entries.push_back({info.sourceColumn, role, info.columnKind, info.displayFormat});
    }
    std::vector<std::pair<int32_t, size_t>> targets; // table column, entry
    // Without byPosition the source columns count by their order alone and are packed onto table
    // columns 1, 2, 3 and so on. Source columns 2, 5, 3 with the roles 2, 1, 4 sort to 2, 3, 5, so
    // table columns 1, 2, 3 take the roles 2, 4, 1.
    if (!byPosition) {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.sourceColumn < b.sourceColumn; });
        for (size_t i = 0; i < entries.size(); ++i) {
            const int32_t column = static_cast<int32_t>(i) + 1;
            if (column >= table->columnCount) {
                clearAllRoles(table);
                showMessage(ids::analysis::tooFewNumberColumns, 0, numbers, needed);
                return;
            }
            targets.push_back({column, i});
        }
    } else {
        // With byPosition a role goes to the very column number it had in the first table. One
        // number beyond the new table drops the whole assignment, and the message names that
        // column.
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].sourceColumn >= table->columnCount) {
                clearAllRoles(table);
                showMessage(ids::analysis::tooFewNumberColumns, 0, numbers, entries[i].sourceColumn);
                return;
            }
            targets.push_back({entries[i].sourceColumn, i});
        }
    }
    std::vector<ColumnRoleAssignment> roles;
    for (const auto& [column, i] : targets) {
        const Entry& entry = entries[i];
        // codesAsGiven keeps the first set's axis. Otherwise the quadrant chooses the axis, and a
        // role the chart kind does not allow there becomes 0.
        const int16_t role =
            (options & linkoption::codesAsGiven) ? entry.role : roleForQuadrant(entry.role, quadrant, allowed);
        // The record is read, changed and written back so that its other settings survive. The
        // number format is taken over even if the column ends up without a role.
        ColumnRecord record;
        if (getColumnRecord(table, column, &record)) {
            record.hasFormat = entry.kind;
            std::strncpy(record.displayFormat, entry.format, sizeof record.displayFormat - 1);
            setColumnRecord(table, column, record);
        }
        if (role) roles.push_back({column, role});
    }
    // The roles are handed over in one call, after the whole list is known.
    if (!roles.empty()) setColumnRoles(table, 0, 0, roles.data(), static_cast<int32_t>(roles.size()), 1);
}

// Roles by the chart's pattern text. A table with at most two used columns bypasses the pattern
// and gets a single Y column; in a larger one the codes are parsed, moved to the quadrant's axes,
// reduced to what the chart allows and then laid over the columns. At the end the X columns of
// chart and table are compared.
void rolesFromPattern(Chart* chart, TableDocument* table, int16_t quadrant, const KindRoleAllowance& allowed) {
    const uint16_t options = chart->creationOptions;
    const int32_t used = usedColumnCount(table);
    if (used <= 2) {
        if (table->columnCount > 1 && columnHoldsNumber(table, 1)) {
            int16_t role = 0;
            // Quadrants 1 and 3 lie at the left axis. If the left axis is not allowed there, the
            // right one is tried as well, but quadrants 2 and 4 do not fall back to the left.
            if ((quadrant == 1 || quadrant == 3) && allowed.leftY)
                role = 1;
            else if (allowed.rightY)
                role = 8;
            if (role) setColumnRole(table, 1, role, 1);
        }
    } else {
        int16_t codes[kMaxRolePatternItems] = {};
        int16_t count = 0, repeatStart = 0;
        char pattern[kMaxRolePatternLength + 1] = {};
        copyFixedText(pattern, chart->rolePattern);
        if (!parseColumnRolePattern(codes, &count, &repeatStart, pattern))
            showMessage(ids::table::invalidRolePattern, 0);
        // The codes are moved before the test of the X axes below, because that test must see the
        // final side: in quadrant 4 a 2 has become 9 and is measured against topX, not bottomX.
        if (!(options & linkoption::codesAsGiven)) remapRolesForQuadrant(codes, count, quadrant);
        bool xRemoved = false;
        for (int16_t i = 0; i < count; ++i) {
            const int16_t code = codes[i];
            if ((!allowed.bottomX && (code == 2 || code == 7)) || (!allowed.topX && (code == 9 || code == 14))) {
                // The message is meant for X columns proper. The codes 7 and 14 are dropped
                // without one.
                xRemoved = xRemoved || code == 2 || code == 9;
                // A 0 keeps the place in the pattern, so the codes after it still meet the columns
                // they were written for.
                codes[i] = 0;
            }
        }
        if (xRemoved) showMessage(ids::analysis::addedXColumnLeftOut, 0);
        // Without the repeat option the pattern gives each of its roles once.
        const int32_t end = (options & linkoption::patternRepeat) ? used : std::min<int32_t>(used, count + 1);
        applyColumnRolePattern(table, codes, count, repeatStart, 1, end, 1, 0);
    }
    // Both are taken after the roles are set, so the messages describe the table as it will be
    // added.
    const bool chartX = chartHasXColumns(chart);
    const bool tableX = tableHasXColumn(table);
    if (chartX && !tableX) showMessage(ids::analysis::noAddedXColumn, 0);
    if (!chartX && tableX) showMessage(ids::analysis::addedXColumnLeftOut, 0);
}

// The table's role columns appended to the new store as data set n.
int16_t appendTableNumberColumns(QplWindow* window, ChartDataStore* store, const TableRange& range, int16_t n,
                                 int32_t position) {
    const TableDocument* table = tableDocumentOf(window);
    // Curve groups go on after the highest one in the columns before position. With old groups 1
    // and 2 the base is 2, and the new table's ordinal 1 becomes group 3, so old and new curves do
    // not share a group.
    int32_t base = 0;
    for (int32_t c = 0; c < position - 1; ++c) base = std::max<int32_t>(base, store->columnInfo[c].curveGroup);
    // The index is built once for the range, since each pair of ordinal and kind is looked up in
    // the loops below.
    RoleColumnIndex index;
    buildRoleColumnIndex(&index, table, range.firstColumn, range.lastColumn);
    // Columns are stored ordinal by ordinal and within one by kind, which keeps the columns of a
    // curve together. The loop ends at the last store column, because the store was sized
    // beforehand from the range's column count.
    for (int32_t ordinal = 1; ordinal <= range.maxOrdinal; ++ordinal) {
        for (int16_t kind = 1; kind <= 7 && position <= store->columns; ++kind) {
            int16_t onPrimary = 1;
            const int32_t column = findIndexedColumnAnyAxis(index, kind, ordinal, &onPrimary);
            if (column < 0) continue;
            const ColumnRecord& record = table->columnRecords[column];
            ChartColumnInfo& info = store->columnInfo[position - 1];
            info = {};
            info.sourceColumn = column;
            info.columnKind = record.hasFormat;
            info.curveGroup = static_cast<int16_t>(base + ordinal);
            info.dataSet = n;
            copyFixedText(info.displayFormat, record.displayFormat);
            // The role code goes into row 0, and the values follow from row 1. An X column (2) on
            // the secondary axis is stored as 9.
            store->cells[0][position] = onPrimary ? kind : kind + 7;
            if (!copyColumnValues(window, store, column, position, range.firstLine, range.lastLine, 0, 1)) return 0;
            ++position;
        }
    }
    // The corner header names the store as a whole, so it is taken just for the first data set.
    // Later sets leave the name copied from the old store.
    if (n == 0) {
        bool failed = false;
        freeMem(store->columnNames[0]);
        store->columnNames[0] = makeCellMarkup(table, 0, 0, &failed);
        if (failed) return 0;
    }
    return 1;
}

int16_t appendTableTextColumns(QplWindow* window, ChartDataStore* store, const TableRange& range, int16_t n,
                               int32_t position) {
    const TableDocument* table = tableDocumentOf(window);
    int32_t base = 0;
    for (int32_t c = 0; c < position - 1; ++c) base = std::max<int32_t>(base, store->columnInfo[c].curveGroup);
    // Role codes in the order in which a table chart shows its columns: X comes before Y here,
    // unlike in the numeric layout. The codes run to 14, so each axis is looked up by itself.
    static constexpr int16_t kTextRoleOrder[14] = {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    RoleColumnIndex index;
    buildRoleColumnIndex(&index, table, range.firstColumn, range.lastColumn);
    bool failed = false;
    for (int32_t ordinal = 1; ordinal <= range.maxOrdinal; ++ordinal) {
        for (int16_t roleIndex : kTextRoleOrder) {
            if (position > store->columns) break;
            const int32_t column = findIndexedColumn(index, roleIndex, ordinal);
            if (column < 0) continue;
            ChartColumnInfo& info = store->columnInfo[position - 1];
            info = {};
            info.sourceColumn = column;
            info.columnKind = table->columnRecords[column].hasFormat;
            info.curveGroup = static_cast<int16_t>(base + ordinal);
            info.dataSet = n;
            store->columnNames[position] = makeCellMarkup(table, 0, column, &failed);
            int32_t row = 1;
            for (int32_t line = range.firstLine; line <= range.lastLine && row <= store->rows && !failed; ++line)
                if (isChosenLineSelected(table, line))
                    store->textCells[row++][position] = makeCellMarkup(table, line, column, &failed);
            if (failed) return 0;
            ++position;
        }
    }
    return 1;
}

// The old store's cells, descriptors and names in the larger new store.
int16_t copyOldStore(const ChartDataStore& old, ChartDataStore* fresh, bool text) {
    bool failed = false;
    // A new store is all zero, and a 0 would count as a value. With 10 old rows and 25 new ones,
    // rows 11 to 25 of the old columns must read as missing. Row 0 is overwritten with the role
    // codes as the columns are filled.
    if (!text)
        for (int32_t r = 0; r <= fresh->rows; ++r)
            for (int32_t c = 0; c <= fresh->columns; ++c) fresh->cells[r][c] = kMissingValue;
    for (int32_t c = 1; c <= old.columns; ++c) {
        fresh->columnInfo[c - 1] = old.columnInfo[c - 1];
        for (int32_t r = 0; r <= old.rows; ++r) {
            if (text) {
                if (old.textCells && old.textCells[r][c] && !setString(&fresh->textCells[r][c], old.textCells[r][c]))
                    failed = true;
            } else if (old.cells) {
                fresh->cells[r][c] = old.cells[r][c];
            }
        }
    }
    for (int32_t c = 0; c <= old.columns && old.columnNames; ++c)
        if (old.columnNames[c] && !setString(&fresh->columnNames[c], old.columnNames[c])) failed = true;
    for (int32_t r = 0; r <= old.rows && old.rowNames; ++r)
        if (old.rowNames[r] && !setString(&fresh->rowNames[r], old.rowNames[r])) failed = true;
    return failed ? 0 : 1;
}

bool documentHoldsChart(const GraphDocument* document, const Chart* chart) {
    if (!document) return false;
    for (int32_t i = 0; i < document->charts.count; ++i)
        if (getArrayPtr(&document->charts, i) == chart) return true;
    return false;
}

// The free table file name beside the graph for a converted source file.
std::string convertedTablePath(const GraphDocument* graph, const char* source) {
    char folder[1024] = {};
    char name[1024] = {};
    splitPath(source, folder, name);
    // The graph's folder replaces the source's folder. A graph not saved yet has no file name, and
    // the table then goes beside the source file.
    if (graph && graph->fileName[0]) splitPath(graph->fileName, folder, nullptr);
    char* dot = std::strrchr(name, '.');
    if (dot) *dot = '\0';
    char path[1024];
    // data.csv gives data.QTF; while that name is taken, the numbered names after it are tried, up
    // to the limit. A name such as ".csv" is empty without its ending, so no try is made and the
    // result is empty, which the caller treats as failure.
    for (int32_t tries = 0; tries < kMaxNumberedNames && name[0]; ++tries) {
        std::string file = std::string(name) + ".QTF";
        joinPath(path, folder, file.c_str());
        os::PathInfo info;
        if (!os::statPath(path, info) || !info.exists) return path;
        nextNumberedName(name, sizeof name - 4, 0, '_');
    }
    return {};
}

} // namespace

// The quadrant, not the given code, decides the axis: 1 and 3 are left, 1 and 2 are bottom, so 1
// and 8 are handled alike. If the wanted side is not allowed but the role is allowed somewhere,
// the primary code is returned; otherwise 0, no role. In quadrant 2 the code 1 becomes 8 with
// rightY, else 1 with anyY, else 0.
int16_t roleForQuadrant(int16_t code, int16_t q, const KindRoleAllowance& a) {
    const bool left = q == 1 || q == 3;
    const bool bottom = q == 1 || q == 2;
    switch (code) {
        case 1:
        case 8:
            if (left && a.leftY) return 1;
            if (!left && a.rightY) return 8;
            return a.anyY ? 1 : 0;
        case 2:
        case 9:
            if (bottom && a.bottomX) return 2;
            if (!bottom && a.topX) return 9;
            return a.anyX ? 2 : 0;
        case 3:
        case 10: return code;
        case 4:
        case 11:
            if (left && a.devLeft) return 4;
            if (!left && a.devRight) return 11;
            return a.devAny ? 4 : 0;
        case 5:
        case 12:
        case 6:
        case 13: {
            // Both axes are reduced to the primary code first; adding 7 then gives the secondary
            // one, 5 to 12 and 6 to 13.
            const int16_t low = (code == 5 || code == 12) ? 5 : 6;
            if (left && a.devLeft && a.devPlusMinus) return low;
            if (!left && a.devRight && a.devPlusMinus) return static_cast<int16_t>(low + 7);
            return a.devPlusMinus ? low : 0;
        }
        case 7:
        case 14:
            if (bottom && a.xDevBottom && a.xDevAny) return 7;
            if (!bottom && a.xDevTop && a.xDevAny) return 14;
            return a.xDevAny ? 7 : 0;
        default: return 0;
    }
}

// Moves pattern codes to the quadrant's axes without asking what the kind allows; the caller tests
// that afterwards. In quadrant 4 the codes 2, 1, 3 become 9, 8, 3. Right axis codes stay right in
// quadrants 1 and 3, unlike in roleForQuadrant, and another quadrant number changes nothing.
void remapRolesForQuadrant(int16_t* codes, int32_t count, int16_t q) {
    auto map = [&](std::initializer_list<std::pair<int16_t, int16_t>> pairs) {
        for (int32_t i = 0; i < count; ++i)
            for (const auto& [from, to] : pairs)
                if (codes[i] == from) {
                    codes[i] = to;
                    break;
                }
    };
    switch (q) {
        case 1: map({{9, 2}, {14, 7}}); break;
        case 3: map({{2, 9}, {7, 14}}); break;
        case 2: map({{1, 8}, {4, 11}, {5, 12}, {6, 13}, {9, 2}, {14, 7}}); break;
        case 4: map({{1, 8}, {4, 11}, {5, 12}, {6, 13}, {2, 9}, {7, 14}}); break;
        default: break;
    }
}

// Tests the columns of one data set against the chart's kind. A set without role columns passes.
// So does a set in a text store, which has no numeric cells and therefore reads as role 0
// throughout.
int16_t checkDataSetForKind(Chart* chart, ChartDataStore* store, int16_t dataSet) {
    if (chart->kindFlags & kAnyDataSetKinds) return 1;
    int32_t counted = 0;
    for (int32_t c = 1; c <= store->columns; ++c) {
        if (store->columnInfo[c - 1].dataSet != dataSet) continue;
        const int16_t role = store->cells ? static_cast<int16_t>(store->cells[0][c]) : 0;
        if (role >= 1 && role <= 14) ++counted;
    }
    if (counted == 0) return 1;
    return checkDataSetColumnsFor(chart, store, dataSet);
}

int16_t assignRolesForChart(Chart* chart, QplWindow* window, int16_t quadrant, int16_t isTableFile) {
    TableDocument* table = tableDocumentOf(window);
    if (!table) return 1;
    // Charts with exactly this flag take every data column as Y, whatever the creation options
    // say.
    if (chart->kindFlags == 0x200) {
        if (table->columnCount > 1) setColumnsRole(table, 1, table->columnCount - 1, 1);
        return 1;
    }
    KindRoleAllowance allowed;
    getKindRoleAllowance(chart, &allowed);
    // The number of role columns in data set 0, which the new table must be able to match with
    // number columns.
    int32_t needed = 0;
    const ChartDataStore& store = chart->dataStore;
    for (int32_t c = 1; c <= store.columns; ++c) {
        const int16_t role = store.cells ? static_cast<int16_t>(store.cells[0][c]) : 0;
        if (store.columnInfo[c - 1].dataSet == 0 && role > 0) ++needed;
    }
    // Without X columns in the chart an added one would have no counterpart, so all X allowances
    // are withdrawn here and the role functions below turn X codes into 0.
    if (!chartHasXColumns(chart)) allowed.bottomX = allowed.topX = allowed.anyX = 0;
    const uint16_t options = chart->creationOptions;
    // Roles can be kept just from a real table file. A converted file has none, so it goes on to
    // the options below.
    if ((options & linkoption::keepRoles) && isTableFile) {
        for (int32_t column = 1; column < table->columnCount; ++column) {
            const ColumnRecord& record = table->columnRecords[column];
            const bool right = record.roleFlags & kRightAxisFlag;
            if ((!right && !allowed.bottomX && (record.roleKind == 2 || record.roleKind == 7)) ||
                (right && !allowed.topX && record.roleKind == 2))
                setColumnRole(table, column, 0, 1);
        }
        return 1;
    }
    clearAllRoles(table);
    // The first data set wins over the pattern if both options are set. With neither, the table
    // stays without roles.
    if (options & (linkoption::rolesByFirst | linkoption::byPosition))
        rolesFromFirstDataSet(chart, table, quadrant, allowed, needed);
    else if (options & linkoption::rolesByPattern)
        rolesFromPattern(chart, table, quadrant, allowed);
    return 1;
}

// Imports a foreign file into a hidden table window and saves it as a table file, so that the
// chart's link has a file to name. On success the caller owns the window; on failure it is
// discarded here and null is returned.
QplWindow* convertFileToTable(GraphDocument* graph, const char* path, const char* options) {
    const uint16_t saved = tablePreferences.roleOptions;
    tablePreferences.roleOptions &= static_cast<uint16_t>(~1u);
    QplWindow* window = openTableWindow("", "", 0, tableopen::hidden);
    TableDocument* table = tableDocumentOf(window);
    const bool imported = table && importWithOptions(table, path, options ? options : "");
    // The preference is restored before the result is looked at, so that a failed import does not
    // leave it changed.
    tablePreferences.roleOptions = saved;
    if (!imported) {
        if (window) discardTableWindow(window);
        return nullptr;
    }
    clearAllRoles(table);
    const std::string target = convertedTablePath(graph, path);
    if (target.empty()) {
        discardTableWindow(window);
        return nullptr;
    }
    setTablePath(window, target.c_str());
    if (!writeTableFile(table, target.c_str())) {
        discardTableWindow(window);
        return nullptr;
    }
    return window;
}

// Adds the file as one more data set, linked to its table. The new store is built completely
// beside the old one and installed at the end, so a failure leaves the chart's data as it was. 0
// means that the file could not be opened or the change not begun; 1 is also returned when a
// message told the user that nothing was added.
int16_t addDataFileToChart(QplWindow* graph, Chart* chart, const char* path, int16_t quadrant) {
    if (!path || !*path) return 0;
    GraphDocument* document = chartDocumentOf(graph);
    // A table that is already open is used as it stands, with its unsaved changes, and its window
    // stays open afterwards.
    QplWindow* window = findTableWindowByPath(path);
    const bool openedHere = window == nullptr;
    bool converted = false;
    if (!window) {
        if (isTableFileName(path)) {
            os::PathInfo info;
            if (os::statPath(path, info) && info.isRegular)
                window = openTableWindow(path, "", 0, tableopen::hidden | tableopen::noQuestion);
        } else {
            window = convertFileToTable(document, path, "");
            converted = window != nullptr;
        }
        if (!window) return 0;
    }
    // Once the window is there, each return must go through this, or a hidden window opened here
    // would stay behind.
    auto finish = [&](int16_t result) {
        if (openedHere) discardTableWindow(window);
        return result;
    };
    TableDocument* table = tableDocumentOf(window);
    int32_t usedColumns = 0, usedLines = 0;
    countUsedData(table, 2, &usedColumns, &usedLines);
    if (usedColumns < 2 || usedLines < 2) {
        showMessage(ids::analysis::tableTooSmallToAdd, 0);
        return finish(1);
    }
    const uint16_t options = chart->creationOptions;
    const bool assignRoles = options & (linkoption::rolesByFirst | linkoption::keepRoles | linkoption::rolesByPattern |
                                        linkoption::byPosition);
    if (assignRoles) {
        assignRolesForChart(chart, window, quadrant, converted ? 0 : 1);
        // The whole table is selected, because the range and the copying below take selected
        // lines.
        selectCells(window, 0, 0, std::max(0, table->lineCount - 1), std::max(0, table->columnCount - 1), 0, 0);
        // The conversion saved the table before it had roles, so the file is written again to hold
        // them.
        if (converted && !writeTableFile(table, table->path)) return finish(1);
    }
    if (!documentHoldsChart(document, chart)) return finish(1);
    const TableRange range = getTableSelectionRange(table, 1, 0, 1);
    if (range.firstLine < 1 || range.columnCount < 1) {
        // The role assignment has said why no column is taken.
        if (!assignRoles) alertMessage(ids::analysis::noChartData);
        return finish(1);
    }
    DynArray charts;
    initArray(&charts, sizeof(Chart*));
    if (!appendArrayItem(&charts, &chart)) {
        alertMessage(ids::graph::outOfMemory);
        return finish(0);
    }
    DiagramChange change{};
    const int16_t begun = beginDiagramChange(graph, &change, &charts);
    freeArray(&charts);
    if (!begun) return finish(0);
    // The computation of the change places the added curves by the roles
    // just assigned. Set inside the change, so that its undo step saves the
    // chart as it was.
    const uint32_t stateBefore = chart->stateFlags;
    if (assignRoles) chart->stateFlags |= chartstate::rolesFromAddedFile;

    ChartDataStore& old = chart->dataStore;
    const bool text = chart->kind == kDataFileTextChartKind;
    // Data sets count from 0 and each has one link, so the old link count is the new set's number:
    // a chart with sets 0 and 1 gets set 2.
    const int16_t n = old.linkCount;
    ChartDataStore fresh{};
    bool failed = false;
    DataLink* links = static_cast<DataLink*>(allocMem((n + 1) * static_cast<int32_t>(sizeof(DataLink))));
    int16_t linkCount = 0;
    if (links) {
        for (int16_t k = 0; k < n; ++k, ++linkCount) {
            links[k] = old.links[k];
            // The structure copy has taken over the old pointer. It is cleared before the name is
            // duplicated, or the new link would share the old link's string and releasing one
            // store would harm the other.
            links[k].fileName = nullptr;
            if (old.links[k].fileName && !setString(&links[k].fileName, old.links[k].fileName)) failed = true;
        }
        links[n] = {nullptr, firstChosenUsedLine(table), lastChosenUsedLine(table)};
        if (!setString(&links[n].fileName, table->path)) failed = true;
        linkCount = static_cast<int16_t>(n + 1);
    }
    // The longer of old and new data decides the rows: 10 old rows and 25 new lines give 25.
    const int32_t rows = std::max(range.lineCount, old.rows);
    const int32_t columns = range.columnCount + old.columns;
    bool ok = links && !failed && allocChartDataStore(&fresh, rows, columns, text);
    // The links are attached after the allocation, which clears the store's pointers. They are
    // attached after a failure too, so that releaseBuiltStore finds them.
    fresh.links = links;
    fresh.linkCount = linkCount;
    bool alert = true;
    if (ok) ok = copyOldStore(old, &fresh, text) != 0;
    if (ok) {
        ok = (text ? appendTableTextColumns(window, &fresh, range, n, old.columns + 1)
                   : appendTableNumberColumns(window, &fresh, range, n, old.columns + 1)) != 0;
        // From here a failure in a table chart can come from lack of memory alone and needs the
        // message below.
        alert = text; // the number copy reports its own failures
    }
    if (ok) {
        // A rejected data set is no lack of memory, so the memory message is off for this step.
        alert = false;
        ok = checkDataSetForKind(chart, &fresh, n) != 0;
    }
    if (!ok) {
        if (alert) alertMessage(ids::graph::outOfMemory);
        releaseBuiltStore(&fresh, text);
        // The chart's own store has not been touched yet, so the state flags are all that has to
        // be put back before the change is abandoned.
        chart->stateFlags = stateBefore;
        abandonDiagramChange(graph, &change);
        return finish(1);
    }
    if (text) chart->tableLayout.flags |= kDataFileTextStoreBuilt;
    installDataStore(chart, &fresh);
    // The link requests are set with the new store in place, and the change is committed last,
    // when the chart is complete.
    setLinkRequests(chart);
    commitDiagramChange(graph, &change, 0);
    return finish(1);
}
