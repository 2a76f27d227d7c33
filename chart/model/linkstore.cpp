// Listing, merging and ordering the columns of a chart's data sets, and
// building a new data store from them.
#include "chart/model/linkstore.h"

#include <algorithm>
#include <cstring>

#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdatacopy.h"
#include "chart/model/chartdatafile.h"
#include "chart/model/linkedtables.h"
#include "chart/model/rolecolumnindex.h"
#include "framework/base/alert.h"
#include "framework/base/fixedtext.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/ownedstring.h"
#include "resources/stringids.h"
#include "table/cellstore.h"
#include "table/tablecells.h"
#include "table/formularecalc.h"
#include "table/tabledocument.h"
#include "table/tablelines.h"
#include "table/window/celledit.h"
#include "table/window/tablewindowframe.h"
#include "text/markuptag.h"

namespace {

constexpr int16_t kTextChartKind = 5;
constexpr uint32_t kTextStoreBuilt = 0x10000;

// A null text leaves the header empty. When the conversion to plain text yields nothing, the raw
// markup is cut to size instead.
void setHeader(char* header, const char* text) {
    header[0] = '\0';
    if (!text) return;
    char* plain = markupToPlainText(text);
    // strncpy writes no terminator when the source fills its limit, so 15 characters are copied
    // and the sixteenth byte is set by hand.
    std::strncpy(header, plain ? plain : text, 15);
    header[15] = '\0';
    // The result is released here unless it is null or the very pointer passed in, which still
    // belongs to the caller.
    if (plain && plain != text) freeMem(plain);
}

// The 38 must match the size of LinkColumn::displayFormat; the same helper also writes the format
// of a ChartColumnInfo.
void copyFormat(char* out, const char* format) { copyFixedText(out, 38, format); }

// The first and last chosen line with a used cell in the column, within
// from..to (1 on if from is -1); false when there is none.
bool usedLineSpan(const TableDocument* table, int32_t column, int32_t from, int32_t to, int32_t* first, int32_t* last) {
    // On this early return the outputs are not written, so callers must test the result before
    // using them.
    if (column < 0 || column >= table->columnCount) return false;
    const CellColumn& cells = table->cells[column];
    *first = *last = -1;
    int32_t line = std::max(from, 1);
    const int32_t end = to < 0 ? table->lineCount - 1 : std::min(to, table->lineCount - 1);
    // nextFilledCell moves `line` on to the cell it returns, so gaps are jumped over and the end
    // test applies to the line actually found.
    for (const char* text = nextFilledCell(cells, &line); text && line <= end;
         ++line, text = nextFilledCell(cells, &line)) {
        if (!isTextUsed(text) || !isLineChosen(table, line)) continue;
        if (*first < 0) *first = line;
        *last = line;
    }
    return *first > 0;
}

// chartColumn, side and flags stay 0. The zero chartColumn matters later: rebuildChartDataStore
// reads it as a column the chart lacks and takes its name from the table.
LinkColumn tableColumnEntry(const TableDocument* table, int32_t column, int16_t role, int32_t group, int16_t dataSet) {
    LinkColumn entry{};
    const ColumnRecord& record = table->columnRecords[column];
    entry.sourceColumn = column;
    entry.role = role;
    entry.columnKind = record.hasFormat;
    entry.group = static_cast<int16_t>(group);
    entry.dataSet = dataSet;
    copyFormat(entry.displayFormat, record.displayFormat);
    setHeader(entry.header, getCellText(table, 0, column));
    return entry;
}

// Emits the entries ordered by source column: per column the first entry
// whose table column is used.
void emitBySourceColumn(const TableDocument* table, std::vector<LinkColumn>& temp, std::vector<LinkColumn>& out) {
    // The sort must be stable: for one table column, the entry pushed first wins. With source
    // columns 3 (role 2), 5, 3 (role 0), the output is 3 with role 2, then 5. Callers therefore
    // push the entries carrying roles before the role 0 fillers.
    std::stable_sort(temp.begin(), temp.end(),
                     [](const LinkColumn& a, const LinkColumn& b) { return a.sourceColumn < b.sourceColumn; });
    int32_t last = -1;
    for (const LinkColumn& entry : temp) {
        if (entry.sourceColumn == last) continue;
        // A column that is no longer used in the table is dropped here even if the chart still
        // shows it.
        if (!isColumnUsed(table, entry.sourceColumn)) continue;
        last = entry.sourceColumn;
        out.push_back(entry);
    }
}

// A null text gives null and is no failure. The flag is set on failure but not cleared, so one
// flag can gather the outcome of many calls.
char* duplicateText(const char* text, bool* failed) {
    if (!text) return nullptr;
    char* copy = nullptr;
    if (!setString(&copy, text)) *failed = true;
    return copy;
}

// True when the cached derived values still describe the new store.
bool sameShape(const ChartDataStore& a, const ChartDataStore& b) {
    // The counts come first because the loops below index both stores with the limits of `a`.
    if (a.linkCount != b.linkCount || a.columns != b.columns || a.rows != b.rows) return false;
    for (int16_t i = 0; i < a.linkCount; ++i) {
        const char* x = a.links[i].fileName ? a.links[i].fileName : "";
        const char* y = b.links[i].fileName ? b.links[i].fileName : "";
        if (std::strcmp(x, y) != 0) return false;
    }
    for (int32_t c = 1; c <= a.columns; ++c) {
        // Row 0 of the cells holds the column roles, so this compares roles, not values. The cells
        // are 1-based by column, columnInfo is 0-based.
        if (a.cells && b.cells && a.cells[0][c] != b.cells[0][c]) return false;
        const ChartColumnInfo& p = a.columnInfo[c - 1];
        const ChartColumnInfo& q = b.columnInfo[c - 1];
        if (p.curveGroup != q.curveGroup || p.sourceColumn != q.sourceColumn) return false;
    }
    return true;
}

} // namespace

bool isTextStoreChart(const Chart* chart) { return chart->kind == kTextChartKind; }

// Null is returned both for no links and for lack of memory; `failed` tells the two apart. If a
// file name cannot be copied, the array still comes back with its count, so the caller has to
// release it in that case too.
DataLink* copyDataLinks(const DataLink* links, int16_t count, bool skipEmpty, int16_t* outCount, bool* failed) {
    *outCount = 0;
    int16_t kept = 0;
    for (int16_t i = 0; i < count; ++i)
        if (!skipEmpty || (links[i].fileName && links[i].fileName[0])) ++kept;
    if (kept == 0) return nullptr;
    auto* copy = static_cast<DataLink*>(allocMem(kept * static_cast<int32_t>(sizeof(DataLink))));
    if (!copy) {
        *failed = true;
        return nullptr;
    }
    int16_t n = 0;
    for (int16_t i = 0; i < count; ++i) {
        if (skipEmpty && !(links[i].fileName && links[i].fileName[0])) continue;
        // The plain assignment briefly shares the file name with the source link; the next
        // statement replaces it with a separate copy, so that releasing one array leaves the other
        // intact.
        copy[n] = links[i];
        copy[n].fileName = duplicateText(links[i].fileName, failed);
        ++n;
    }
    *outCount = n;
    return copy;
}

// Releases what the store holds, not the ChartDataStore object, which is a member of the chart or
// a local variable. `text` must match how the store was built.
void releaseBuiltStore(ChartDataStore* store, bool text) { freeDataStore(store, text ? 1 : 0, storeparts::all); }

// Requests are added to stateFlags and none is cleared here, so those already pending on the chart
// survive.
void setLinkRequests(Chart* chart) {
    const uint16_t options = chart->creationOptions;
    if (options & linkoption::newNames) chart->stateFlags |= chartstate::namesFromColumns;
    if (options & linkoption::request100) chart->stateFlags |= chartstate::rescaleX;
    if (options & linkoption::request80000) chart->stateFlags |= chartstate::rescaleY;
    if (options & linkoption::request100000) chart->stateFlags |= chartstate::rescaleZ;
}

// Takes over the contents of `fresh` and leaves it empty, so the caller must not release them
// afterwards.
void installDataStore(Chart* chart, ChartDataStore* fresh) {
    // Has to be read before the old store is released and overwritten below.
    const bool changed = fresh->columns != chart->dataStore.columns;
    releaseBuiltStore(&chart->dataStore, isTextStoreChart(chart) || chart->dataStore.textCells);
    chart->dataStore = *fresh;
    *fresh = {};
    if (!changed) return;
    // The value box and the place flags are reset only when the number of columns differs; with an
    // equal count they stay as they were, even if other columns moved in.
    chart->valueBoxes[0].mode = 0;
    chart->valueBoxes[0].workWord = 1;
    for (int16_t i = 0; i < chart->placeCount && chart->places; ++i) chart->places[i].flags = 0;
}

// Fills one source per link, in link order, so a data set number indexes both lists. Returns 1, 0
// when some table could not be opened, or -1 after the out-of-memory alert, with the list ending
// before the failing link. `opened` is only incremented, so the caller must set it to zero first.
int16_t collectLinkSources(QplWindow* graph, Chart* chart, int16_t commitEdits, LinkSet* set, int32_t* opened) {
    ChartDataStore& store = chart->dataStore;
    const bool allLines = chart->creationOptions & linkoption::allLines;
    int16_t result = 1;
    set->sources.clear();
    for (int16_t k = 0; k < store.linkCount; ++k) {
        DataLink& link = store.links[k];
        // An unlinked data set keeps this null window, and the later steps then take its values
        // from the existing store.
        LinkSource source{nullptr, 0, link.firstLine, link.lastLine, 1};
        if (allLines) {
            source.fromLine = 1;
            source.toLine = store.rows;
        }
        if (!isNotLinkedName(link.fileName)) {
            int16_t wasOpen = 0;
            QplWindow* window = openLinkedTable(graph, chart, k, 1, &wasOpen);
            if (window) {
                ++*opened;
                TableDocument* table = tableDocumentOf(window);
                // The cell being edited is finished before the formulas are recalculated so that
                // they see its value. Both precede the line search below, because they can change
                // which lines are used.
                if (commitEdits) {
                    finishCellEdit(window);
                    recalcColumns(table, -1);
                }
                if (link.firstLine == -1 || link.lastLine == -1 || allLines) {
                    const int32_t last = lastChosenUsedLine(table);
                    const int32_t first = firstChosenUsedLine(table);
                    // A table without a used chosen line gives last = -1 and first = the line
                    // count; one with only its title line gives last = 0. Either way the link
                    // keeps its former range.
                    if (first > 0 && last > 0) {
                        link.firstLine = first;
                        link.lastLine = last;
                    }
                }
                // Uses the range as just updated in the link, replacing the whole-store range that
                // allLines set above.
                source = {window, wasOpen, link.firstLine, link.lastLine, 1};
            } else {
                // When the table cannot be opened, the link takes the default table name and the
                // source keeps its null window. The loop goes on, so the other data sets are still
                // collected.
                if (!setString(&link.fileName, defaultTableName())) {
                    alertMessage(ids::graph::outOfMemory);
                    return -1;
                }
                result = 0;
            }
        }
        set->sources.push_back(source);
    }
    return result;
}

// Needs the sources from collectLinkSources. Besides listing the columns it settles open line
// ranges: a bound of -1 in the link is widened to the lines the chart's columns really use.
void listChartColumns(Chart* chart, LinkSet* set) {
    ChartDataStore& store = chart->dataStore;
    for (int16_t k = 0; k < store.linkCount && k < static_cast<int16_t>(set->sources.size()); ++k) {
        set->sources[k].fromLine = store.links[k].firstLine;
        set->sources[k].toLine = store.links[k].lastLine;
    }
    set->columns.clear();
    for (int32_t c = 1; c <= store.columns; ++c) {
        const ChartColumnInfo& info = store.columnInfo[c - 1];
        LinkColumn entry{};
        entry.sourceColumn = info.sourceColumn;
        entry.chartColumn = c;
        // A text chart has no numeric role row, so its columns all get role 1, which keeps the
        // later steps from skipping them as unused.
        entry.role = isTextStoreChart(chart) ? 1 : (store.cells ? static_cast<int16_t>(store.cells[0][c]) : 0);
        entry.columnKind = info.columnKind;
        entry.group = info.curveGroup;
        entry.dataSet = info.dataSet;
        copyFormat(entry.displayFormat, info.displayFormat);
        setHeader(entry.header, store.columnNames ? store.columnNames[c] : nullptr);
        entry.flags = info.flags;
        set->columns.push_back(entry);
        // A column whose data set has no source stays in the list, but there is no range or empty
        // mark to update for it.
        if (entry.dataSet < 0 || entry.dataSet >= static_cast<int16_t>(set->sources.size())) continue;
        LinkSource& source = set->sources[entry.dataSet];
        if (entry.role != 0) source.empty = 0;
        const DataLink& link = store.links[entry.dataSet];
        if (!source.window || (link.firstLine != -1 && link.lastLine != -1)) continue;
        int32_t first = -1, last = -1;
        if (!usedLineSpan(tableDocumentOf(source.window), entry.sourceColumn, link.firstLine, link.lastLine, &first,
                          &last))
            continue;
        if (source.fromLine < 1 || first < source.fromLine) source.fromLine = first;
        if (last > source.toLine) source.toLine = last;
    }
}

// In group mode the roles come from the table itself: first the columns with roles, group by
// group, then every column again with role 0. Outside it, the used columns are listed with role 0.
// Column 0 is left out in both cases, as it supplies the row names.
void listTableColumns(QplWindow* window, int16_t dataSet, bool groupMode, int32_t groupBase, LinkSource* source,
                      std::vector<LinkColumn>& out) {
    const TableDocument* table = tableDocumentOf(window);
    if (!table) return;
    if (groupMode) {
        RoleColumnIndex index;
        buildRoleColumnIndex(&index, table, 1, table->columnCount - 1);
        int32_t firstOrdinal = -1;
        for (int32_t ordinal = 1; ordinal <= index.maxOrdinal; ++ordinal) {
            for (int16_t kind = 1; kind <= 7; ++kind) {
                int16_t onPrimary = 1;
                const int32_t column = findIndexedColumnAnyAxis(index, kind, ordinal, &onPrimary);
                if (column < 0) continue;
                if (firstOrdinal < 0) firstOrdinal = ordinal;
                // Roles 1 to 7 stand for the primary axis and 8 to 14 for the other one: kind 2
                // off the primary axis becomes role 9.
                const int16_t role = static_cast<int16_t>(onPrimary ? kind : kind + 7);
                // Numbering continues after groupBase, with the first ordinal found counting as 1.
                // With groupBase 3 and ordinals 2 and 3, the groups are 3 + 2 - 1 = 4 and 3 + 3 -
                // 1 = 5. Gaps between later ordinals remain as gaps.
                out.push_back(tableColumnEntry(table, column, role, groupBase + ordinal - (firstOrdinal - 1), dataSet));
                if (source) source->empty = 0;
            }
        }
        // This repeats columns listed above and includes unused ones; emitBySourceColumn removes
        // both, keeping the earlier entry with the role.
        for (int32_t column = 1; column < table->columnCount; ++column)
            out.push_back(tableColumnEntry(table, column, 0, 0, dataSet));
        return;
    }
    for (int32_t column = 1; column < table->columnCount; ++column)
        if (isColumnUsed(table, column)) out.push_back(tableColumnEntry(table, column, 0, 0, dataSet));
}

// Goes through the data sets in order. Unlinked ones pass their chart columns on unchanged; linked
// ones are combined with their table and come out in table column order.
void mergeLinkColumns(Chart* chart, LinkSet* set, bool groupMode) {
    set->merged.clear();
    int32_t highest = 0;
    const int16_t dataSets = static_cast<int16_t>(set->sources.size());
    (void)chart;
    // The chart columns of each data set, in store order.
    std::vector<std::vector<const LinkColumn*>> bySet(set->sources.size());
    // The buckets hold pointers into set->columns, so that list must not change while the merge
    // runs. Columns without a matching source are left out.
    for (const LinkColumn& entry : set->columns)
        if (entry.dataSet >= 0 && entry.dataSet < dataSets) bySet[static_cast<size_t>(entry.dataSet)].push_back(&entry);
    for (int16_t d = 0; d < dataSets; ++d) {
        LinkSource& source = set->sources[d];
        const std::vector<const LinkColumn*>& own = bySet[static_cast<size_t>(d)];
        if (!source.window) {
            for (const LinkColumn* column : own) {
                const LinkColumn& entry = *column;
                set->merged.push_back(entry);
                // Counting these groups keeps a following data set in group mode clear of them:
                // after groups 1 and 2 here, its first group becomes 3.
                highest = std::max<int32_t>(highest, entry.group);
            }
            continue;
        }
        const TableDocument* table = tableDocumentOf(source.window);
        std::vector<LinkColumn> temp;
        if (groupMode) {
            // In group mode the chart's own columns of this data set are ignored; roles and groups
            // are taken anew from the table.
            listTableColumns(source.window, d, true, highest, &source, temp);
            for (const LinkColumn& entry : temp)
                if (entry.role) highest = std::max<int32_t>(highest, entry.group);
        } else {
            std::vector<bool> listed(static_cast<size_t>(std::max(table->columnCount, 1)), false);
            // The chart's columns go in first, so their role, group and chartColumn are kept; the
            // loop after this adds the used table columns the chart does not have.
            for (const LinkColumn* column : own) {
                const LinkColumn& entry = *column;
                temp.push_back(entry);
                if (entry.sourceColumn >= 0 && entry.sourceColumn < table->columnCount)
                    listed[static_cast<size_t>(entry.sourceColumn)] = true;
            }
            for (int32_t column = 1; column < table->columnCount; ++column)
                if (!listed[static_cast<size_t>(column)] && isColumnUsed(table, column))
                    temp.push_back(tableColumnEntry(table, column, 0, 0, d));
        }
        emitBySourceColumn(table, temp, set->merged);
    }
}

// Sorts by dropping indices into one bucket per group number, which keeps the merged order within
// a group. Groups 2, 1, 1 at positions 0, 1, 2 come out as positions 1, 2, 0. Columns without a
// role or group are omitted, and an empty result means there was none to order.
std::vector<LinkColumn> orderColumnsByGroup(const std::vector<LinkColumn>& merged) {
    std::vector<LinkColumn> ordered;
    int32_t first = -1, last = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(merged.size()); ++i) {
        if (merged[i].role == 0 || merged[i].group <= 0) continue;
        if (first < 0) first = i;
        last = i;
    }
    if (first < 0) return ordered;
    const int32_t groups = last - first + 1;
    std::vector<std::vector<int32_t>> byGroup(static_cast<size_t>(groups) + 1);
    for (int32_t i = first; i <= last; ++i) {
        const LinkColumn& entry = merged[i];
        if (entry.role == 0 || entry.group <= 0 || entry.group > groups) continue;
        byGroup[static_cast<size_t>(entry.group)].push_back(i);
    }
    for (const auto& members : byGroup)
        for (int32_t i : members) ordered.push_back(merged[i]);
    return ordered;
}

// Builds the new store beside the old one and swaps it in as the last step, so every failure
// returns 0 with the chart's data unchanged. `ordered` decides the new column order; entries with
// role 0 are skipped.
int16_t rebuildChartDataStore(Chart* chart, LinkSet* set, const std::vector<LinkColumn>& ordered) {
    ChartDataStore& old = chart->dataStore;
    const bool text = isTextStoreChart(chart);
    const uint16_t options = chart->creationOptions;
    ChartDataStore fresh{};
    bool failed = false;
    fresh.links = copyDataLinks(old.links, old.linkCount, false, &fresh.linkCount, &failed);
    // Common exit for failures: it releases whatever `fresh` holds so far. Pass true only where
    // the out-of-memory alert has still to be shown.
    auto fail = [&](bool outOfMemory) {
        if (outOfMemory) alertMessage(ids::graph::outOfMemory);
        releaseBuiltStore(&fresh, text);
        return int16_t{0};
    };
    if (failed) return fail(true);
    // The empty marks are derived again from `ordered`, because roles may have been edited since
    // the columns were listed.
    for (LinkSource& source : set->sources) source.empty = 1;
    int32_t columns = 0;
    for (const LinkColumn& entry : ordered) {
        if (entry.role == 0) continue;
        ++columns;
        if (entry.dataSet >= 0 && entry.dataSet < static_cast<int16_t>(set->sources.size()))
            set->sources[entry.dataSet].empty = 0;
    }
    if (columns == 0) {
        alertMessage(ids::analysis::noChartData);
        return fail(false);
    }
    int32_t rows = 0;
    for (int16_t d = 0; d < static_cast<int16_t>(set->sources.size()); ++d) {
        const LinkSource& source = set->sources[d];
        if (source.empty) continue;
        // The longest range sets the row count: ranges 2..10 and 1..4 give 9 and 4 lines, hence 9
        // rows. Data sets without a role do not count.
        rows = std::max(rows, source.toLine - source.fromLine + 1);
        if (!source.window && d < fresh.linkCount) {
            fresh.links[d].firstLine = source.fromLine;
            fresh.links[d].lastLine = source.toLine;
        }
    }
    if (rows <= 0) {
        alertMessage(ids::analysis::noChartData);
        return fail(false);
    }
    // Kept aside so that a failed allocation can put the copied links back into `fresh`, where
    // fail() then releases them.
    DataLink* links = fresh.links;
    const int16_t linkCount = fresh.linkCount;
    if (!allocChartDataStore(&fresh, rows, columns, text)) {
        fresh.links = links;
        fresh.linkCount = linkCount;
        return fail(true);
    }
    // Filled beforehand so that columns with fewer lines than the longest data set end in missing
    // values.
    if (!text)
        for (int32_t r = 0; r <= rows; ++r)
            for (int32_t c = 0; c <= columns; ++c) fresh.cells[r][c] = kMissingValue;
    int32_t j = 0;
    for (const LinkColumn& entry : ordered) {
        if (entry.role == 0) continue;
        // Counts just the entries with a role, by the same test that gave `columns` above; the two
        // must agree or j would run past the allocated columns.
        ++j;
        ChartColumnInfo& info = fresh.columnInfo[j - 1];
        info = {};
        info.sourceColumn = entry.sourceColumn;
        info.columnKind = entry.columnKind;
        info.curveGroup = entry.group;
        info.dataSet = entry.dataSet;
        copyFormat(info.displayFormat, entry.displayFormat);
        info.flags = entry.flags;
        if (!text) fresh.cells[0][j] = entry.role;
        const LinkSource* source = entry.dataSet >= 0 && entry.dataSet < static_cast<int16_t>(set->sources.size())
                                       ? &set->sources[entry.dataSet]
                                       : nullptr;
        const bool fromTable = source && source->window;
        // A column new to the chart has no old name to keep, so its name comes from the table even
        // without newNames.
        const bool nameFromTable = fromTable && ((options & linkoption::newNames) || entry.chartColumn == 0);
        if (fromTable) {
            const TableDocument* table = tableDocumentOf(source->window);
            if (text) {
                int32_t row = 1;
                for (int32_t line = std::max(source->fromLine, 1); line <= source->toLine && row <= rows; ++line) {
                    if (!isLineChosen(table, line)) continue;
                    fresh.textCells[row++][j] = makeCellMarkup(table, line, entry.sourceColumn, &failed);
                    if (failed) return fail(true);
                }
                if (nameFromTable) fresh.columnNames[j] = makeCellMarkup(table, 0, entry.sourceColumn, &failed);
            } else {
                if (!copyColumnValues(source->window, &fresh, entry.sourceColumn, j, std::max(source->fromLine, 1),
                                      source->toLine, 1, nameFromTable ? 1 : 0))
                    return fail(false);
                // Set again after the copy, so that row 0 holds the role whatever the copy left
                // there.
                fresh.cells[0][j] = entry.role;
            }
        } else if (entry.chartColumn >= 1 && entry.chartColumn <= old.columns) {
            // If the store grows from 9 to 20 rows, 9 are copied and the rest stay missing or
            // empty; if it shrinks, the surplus is dropped.
            const int32_t keep = std::min(old.rows, rows);
            for (int32_t r = 1; r <= keep; ++r) {
                if (text && old.textCells)
                    fresh.textCells[r][j] = duplicateText(old.textCells[r][entry.chartColumn], &failed);
                else if (!text && old.cells)
                    fresh.cells[r][j] = old.cells[r][entry.chartColumn];
            }
        }
        if (!nameFromTable && entry.chartColumn >= 1 && entry.chartColumn <= old.columns && old.columnNames)
            fresh.columnNames[j] = duplicateText(old.columnNames[entry.chartColumn], &failed);
        if (failed) return fail(true);
    }
    // Row names and the name of column 0 come from data set 0 alone. Without a table for it they
    // are carried over from the old store.
    const LinkSource* first = set->sources.empty() ? nullptr : &set->sources[0];
    if (first && first->window) {
        const TableDocument* table = tableDocumentOf(first->window);
        if (options & linkoption::newNames)
            fresh.columnNames[0] = makeCellMarkup(table, 0, 0, &failed);
        else if (old.columnNames)
            fresh.columnNames[0] = duplicateText(old.columnNames[0], &failed);
        // Skips the same unchosen lines as the text columns above, so that names and texts stay in
        // the same rows.
        int32_t row = 1;
        for (int32_t line = std::max(first->fromLine, 1); line <= first->toLine && row <= rows && !failed; ++line) {
            if (!isLineChosen(table, line)) continue;
            fresh.rowNames[row++] = makeCellMarkup(table, line, 0, &failed);
        }
    } else {
        if (old.columnNames) fresh.columnNames[0] = duplicateText(old.columnNames[0], &failed);
        if (old.rowNames)
            for (int32_t r = 0; r <= std::min(rows, old.rows) && !failed; ++r)
                fresh.rowNames[r] = duplicateText(old.rowNames[r], &failed);
    }
    if (failed) return fail(true);
    // The last check that can fail, made while the old store is still in place.
    for (int16_t d = 0; d < fresh.linkCount; ++d)
        if (!checkDataSetForKind(chart, &fresh, d)) return fail(false);
    // Must run before installDataStore: `old` refers to the chart's own store, which is released
    // and replaced there.
    if (!text && (chart->stateFlags & chartstate::valueMatrixValid) && !sameShape(old, fresh)) {
        chart->stateFlags &= ~chartstate::valueMatrixValid;
        freeValueMatrix(&chart->valueMatrix, 0);
    }
    if (text) chart->tableLayout.flags |= kTextStoreBuilt;
    installDataStore(chart, &fresh);
    return 1;
}
