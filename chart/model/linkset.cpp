// Refreshing a chart from its linked tables, the working lists of its data
// sets, removing a data set and re-reading one from another file.
#include "chart/model/linkset.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdatacopy.h"
#include "chart/model/diagramchange.h"
#include "chart/model/linkedtables.h"
#include "chart/model/linkstore.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/ownedstring.h"
#include "framework/windows/window.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"
#include "table/cellstore.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablelines.h"
#include "table/window/tablewindowframe.h"

namespace {

// Rebuilds a chart's data store from the tables its links name. A refresh passes a LinkSet through
// fixed stages: open the sources, list the chart's columns, merge them with the table columns,
// order them by group and rebuild the store. The set also records which windows were opened for
// the work, so releasing it closes those and leaves the user's own windows open. Removing a data
// set works on the store directly, while relinking one edits the merged list, which applyLinkSet
// can then turn into a store.
constexpr int16_t kGroupedVersion = 54;
constexpr int16_t kGraphWindowKind = 7;
// Start value of the searches for the smallest group; a result still equal to it means no group
// was found.
constexpr int32_t kNoGroup = 32000;

bool isYRole(int16_t role) { return role == 1 || role == 8; }
// Roles 8 to 14 fold onto 1 to 7, so 8 counts as 1 and 14 as 7, while 0 to 7 stay as they are.
int16_t baseRole(int16_t role) { return role > 7 ? static_cast<int16_t>(role - 7) : role; }

void closeWindow(QplWindow* window) {
    if (window) discardTableWindow(window);
}

// The requests and titles of a refresh whose first data set has a table.
int16_t takeFirstTableSettings(Chart* chart, const LinkSet& set) {
    // Titles and style come from the first data set alone. Without a window for it both are
    // skipped, but the link requests are still set.
    if (!set.sources.empty() && set.sources[0].window) {
        if (chart->creationOptions & linkoption::takeTitles) {
            chart->stateFlags |= chartstate::takeTableTitles;
            if (!takeTableTitles(chart, tableDocumentOf(set.sources[0].window))) {
                alertMessage(ids::graph::outOfMemory);
                return 0;
            }
        }
        applyNewChartStyle(chart);
    }
    setLinkRequests(chart);
    return 1;
}

// The first chosen line from `from` on with a used cell in any column;
// `limit` when there is none before it.
int32_t firstChosenUsedFrom(const TableDocument* table, int32_t from, int32_t limit) {
    int32_t best = limit;
    for (int32_t column = 0; column < table->columnCount; ++column) {
        const CellColumn& cells = table->cells[column];
        int32_t line = from;
        // The cell search moves `line` on to the next filled cell, so gaps are jumped over.
        // Stopping at `best` spares later columns the lines that could not improve the result.
        for (const char* text = nextFilledCell(cells, &line); text && line < best;
             ++line, text = nextFilledCell(cells, &line)) {
            // A filled cell is not enough: its text must count as used and its line must be
            // chosen.
            if (isTextUsed(text) && isLineChosen(table, line)) {
                best = line;
                break;
            }
        }
    }
    return best;
}

} // namespace

// Searches each column upwards from the last line and gives up once it reaches the best line so
// far. The result is -1 when no chosen line has a used cell, which callers must expect.
int32_t lastChosenUsedLine(const TableDocument* table) {
    int32_t best = -1;
    for (int32_t column = 0; column < table->columnCount; ++column) {
        const CellColumn& cells = table->cells[column];
        int32_t line = table->lineCount - 1;
        // The test for line >= 0 is repeated after the step down, so the cell search never starts
        // at a negative line.
        for (const char* text = line >= 0 ? previousFilledCell(cells, &line) : nullptr; text && line > best;
             --line, text = line >= 0 ? previousFilledCell(cells, &line) : nullptr) {
            if (isTextUsed(text) && isLineChosen(table, line)) {
                best = line;
                break;
            }
        }
    }
    return best;
}

int32_t firstChosenUsedLine(const TableDocument* table) { return firstChosenUsedFrom(table, 1, table->lineCount); }

// Closes just the windows that were not open before the set was collected. The lists are cleared
// afterwards, so a second call finds nothing to close.
void freeLinkSet(LinkSet* set) {
    for (const LinkSource& source : set->sources)
        if (source.window && !source.wasOpen) closeWindow(source.window);
    for (const LinkWindow& extra : set->extraWindows)
        if (extra.window && !extra.wasOpen) closeWindow(extra.window);
    set->sources.clear();
    set->columns.clear();
    set->merged.clear();
    set->extraWindows.clear();
}

// On success the table windows stay open in the set and the caller has to release it with
// freeLinkSet. On failure the set has already been released.
int16_t collectChartLinks(QplWindow* graph, Chart* chart, LinkSet* set) {
    try {
        int32_t opened = 0;
        if (collectLinkSources(graph, chart, 0, set, &opened) < 0) {
            freeLinkSet(set);
            return 0;
        }
        listChartColumns(chart, set);
        mergeLinkColumns(chart, set, chart->creationOptions & linkoption::groupMode);
        return 1;
    } catch (const std::bad_alloc&) {
        alertMessage(ids::graph::outOfMemory);
        freeLinkSet(set);
        return 0;
    }
}

int16_t refreshChartFromLinks(QplWindow* graph, Chart* chart, int16_t commitEdits) {
    // A chart without a table name has nothing to refresh, which counts as success.
    if (!chart->tableName || !chart->tableName[0]) return 1;
    // Declared outside the try block so that the windows opened before a failed allocation can
    // still be closed at the end.
    LinkSet set;
    int16_t result = 1;
    try {
        int32_t opened = 0;
        if (collectLinkSources(graph, chart, commitEdits, &set, &opened) < 0) {
            freeLinkSet(&set);
            return 0;
        }
        // With no table opened the chart keeps the data it has, and this is not an error.
        if (opened == 0) {
            freeLinkSet(&set);
            return 1;
        }
        if (!takeFirstTableSettings(chart, set)) {
            freeLinkSet(&set);
            return 0;
        }
        // The chart's columns must be listed before the merge, which works on that list, and the
        // rebuild needs the merged result in group order.
        listChartColumns(chart, &set);
        mergeLinkColumns(chart, &set, chart->creationOptions & linkoption::groupMode);
        result = rebuildChartDataStore(chart, &set, orderColumnsByGroup(set.merged));
        // Charts of versions below 54 get their group numbers counted afresh. This follows the
        // rebuild because it reads the roles and column entries of the store.
        if (chart->version < kGroupedVersion) renumberChartGroups(chart, isTextStoreChart(chart));
    } catch (const std::bad_alloc&) {
        alertMessage(ids::graph::outOfMemory);
        result = 0;
    }
    freeLinkSet(&set);
    return result;
}

int16_t refreshChartForRecalc(QplWindow* graph, Chart* chart) {
    // The cached matrix is marked invalid and freed before the refresh, so values from the old
    // data cannot be reused even if the refresh fails.
    chart->stateFlags &= ~chartstate::valueMatrixValid;
    freeValueMatrix(&chart->valueMatrix, 0);
    return refreshChartFromLinks(graph, chart, 1);
}

void refreshChartsOfTable(TableDocument* table) {
    if (!table || !table->path[0]) return;
    std::vector<QplWindow*> graphs;
    // The graph windows are gathered first and refreshed afterwards, because a refresh can open
    // and close table windows, which would disturb a walk over the windows.
    findWindow(
        [](QplWindow* window, void* data) -> int32_t {
            if (window->kindCode == kGraphWindowKind && window->ownerTag == 0)
                static_cast<std::vector<QplWindow*>*>(data)->push_back(window);
            return 0;
        },
        &graphs);
    for (QplWindow* graph : graphs) {
        GraphDocument* document = chartDocumentOf(graph);
        // A document is refreshed through the one window it names as its frame, not through others
        // that lead to the same document.
        if (!document || document->frameWindow != graph) continue;
        DynArray charts;
        initArray(&charts, sizeof(Chart*));
        for (int32_t i = 0; i < document->charts.count; ++i) {
            auto* chart = static_cast<Chart*>(getArrayPtr(&document->charts, i));
            // The paths are compared byte for byte, so a chart that spells the same file
            // differently is not refreshed.
            if (chart->tableName && std::strcmp(chart->tableName, table->path) == 0 &&
                !appendArrayItem(&charts, &chart)) {
                alertMessage(ids::graph::outOfMemory);
                // The charts gathered so far are still refreshed.
                break;
            }
        }
        if (charts.count > 0) {
            DiagramChange change{};
            // All charts of a graph are refreshed inside one diagram change. The first failure
            // ends the loop, but the change is committed all the same, so begin and commit stay
            // paired.
            if (beginDiagramChange(graph, &change, &charts)) {
                for (int32_t i = 0; i < charts.count; ++i)
                    if (!refreshChartFromLinks(graph, static_cast<Chart*>(getArrayPtr(&charts, i)), 0)) break;
                commitDiagramChange(graph, &change, 0);
            }
        }
        freeArray(&charts);
    }
}

// Source k belongs to link k, and its line range is stored in the link before the rebuild. The
// result is 0 when the titles could not be taken, -1 when ordering the columns ran out of memory,
// and otherwise that of the rebuild.
int16_t applyLinkSet(Chart* chart, LinkSet* set) {
    ChartDataStore& store = chart->dataStore;
    for (int16_t k = 0; k < store.linkCount && k < static_cast<int16_t>(set->sources.size()); ++k) {
        store.links[k].firstLine = set->sources[k].fromLine;
        store.links[k].lastLine = set->sources[k].toLine;
    }
    if (!takeFirstTableSettings(chart, *set)) return 0;
    std::vector<LinkColumn> ordered;
    try {
        ordered = orderColumnsByGroup(set->merged);
    } catch (const std::bad_alloc&) {
        alertMessage(ids::graph::outOfMemory);
        return -1;
    }
    return rebuildChartDataStore(chart, set, ordered);
}

// Within a data set the count restarts for each role, so the first column of every role shares a
// group. Roles 1, 1, 2 give groups 1, 2, 1, and the next data set starts at 3. In a text store
// roles are ignored and the columns are simply counted on.
void renumberChartGroups(Chart* chart, int16_t textStore) {
    ChartDataStore& store = chart->dataStore;
    if (!store.columnInfo) return;
    std::vector<std::vector<int32_t>> bySet(static_cast<size_t>(std::max<int16_t>(store.linkCount, 1)));
    for (int32_t c = 0; c < store.columns; ++c) {
        const int16_t d = store.columnInfo[c].dataSet;
        // A column whose data set number is out of range joins no list and keeps its group.
        if (d >= 0 && d < static_cast<int16_t>(bySet.size())) bySet[static_cast<size_t>(d)].push_back(c);
    }
    int32_t base = 1;
    for (const auto& members : bySet) {
        // Starting one below the base means a data set without numbered columns uses up no number.
        int32_t highest = base - 1;
        for (int16_t r = 1; r <= 7; ++r) {
            int32_t number = base;
            for (int32_t c : members) {
                // Row 0 of the cells holds the roles. Cell columns count from 1 and columnInfo
                // from 0, hence c + 1. A column of role 0 matches no pass and keeps its group.
                const int16_t role = store.cells ? static_cast<int16_t>(store.cells[0][c + 1]) : 0;
                if (!textStore && baseRole(role) != r) continue;
                store.columnInfo[c].curveGroup = static_cast<int16_t>(number);
                highest = std::max(highest, number);
                ++number;
            }
        }
        base = highest + 1;
    }
}

// Builds a complete second store without the data set and installs it at the end, so running out
// of memory midway leaves the chart as it was. An index out of range returns 0 without a message.
int16_t removeDataLink(Chart* chart, int32_t dataSet) {
    ChartDataStore& old = chart->dataStore;
    if (dataSet < 0 || dataSet >= old.linkCount) return 0;
    const bool text = isTextStoreChart(chart) || old.textCells;
    int32_t smallest = kNoGroup, largest = -1, kept = 0, rows = 0;
    for (int32_t c = 1; c <= old.columns; ++c) {
        const ChartColumnInfo& info = old.columnInfo[c - 1];
        if (info.dataSet == dataSet) {
            if (info.curveGroup > 0) {
                smallest = std::min<int32_t>(smallest, info.curveGroup);
                largest = std::max<int32_t>(largest, info.curveGroup);
            }
            continue;
        }
        ++kept;
        // Searches upwards from the last row and stops at the highest row already found, so `rows`
        // becomes the last row with data in a kept column. If the removed set filled 50 rows and
        // the others 20, the new store has 20.
        for (int32_t r = old.rows; r > rows; --r) {
            const bool has = text ? (old.textCells && old.textCells[r][c] && old.textCells[r][c][0])
                                  : (old.cells && !isMissingValue(old.cells[r][c]));
            if (has) {
                rows = r;
                break;
            }
        }
    }
    ChartDataStore fresh{};
    bool failed = false;
    // Releases the new store alone; the chart's own store is not touched.
    auto fail = [&] {
        alertMessage(ids::graph::outOfMemory);
        releaseBuiltStore(&fresh, text);
        return int16_t{0};
    };
    // The other links, in order.
    fresh.links = static_cast<DataLink*>(allocMem(std::max<int32_t>(old.linkCount - 1, 1) * sizeof(DataLink)));
    if (!fresh.links) return fail();
    for (int16_t k = 0, n = 0; k < old.linkCount; ++k) {
        if (k == dataSet) continue;
        fresh.links[n] = old.links[k];
        // The struct copy still points at the old link's name. Clearing it gives the new link a
        // string of its own and keeps a release of the new store away from the old one.
        fresh.links[n].fileName = nullptr;
        if (old.links[k].fileName && !setString(&fresh.links[n].fileName, old.links[k].fileName)) failed = true;
        // Raised link by link, so the count covers just the entries that have been filled.
        fresh.linkCount = ++n;
    }
    // Set aside so that the failure path can put the links back, whatever the failed allocation
    // left in the store, and fail() can release them.
    DataLink* links = fresh.links;
    const int16_t linkCount = fresh.linkCount;
    if (failed || !allocChartDataStore(&fresh, rows, kept, text)) {
        fresh.links = links;
        fresh.linkCount = linkCount;
        return fail();
    }
    // The width of the group range that disappears: groups 3 to 4 give a shift of 2, so a later
    // data set's group 5 becomes 3. It is 0 when the removed columns had no group.
    const int32_t shift = largest >= 0 ? largest - smallest + 1 : 0;
    int32_t j = 0;
    for (int32_t c = 1; c <= old.columns && !failed; ++c) {
        ChartColumnInfo info = old.columnInfo[c - 1];
        if (info.dataSet == dataSet) continue;
        ++j;
        if (info.dataSet > dataSet) {
            // The link list has closed up by one, so the numbers of later data sets move down to
            // keep pointing at their links.
            --info.dataSet;
            if (info.curveGroup > 0) info.curveGroup = static_cast<int16_t>(std::max(1, info.curveGroup - shift));
        }
        fresh.columnInfo[j - 1] = info;
        if (old.columnNames && old.columnNames[c] && !setString(&fresh.columnNames[j], old.columnNames[c]))
            failed = true;
        // Number stores copy row 0 too, because it carries the column roles; text stores start at
        // row 1.
        for (int32_t r = 0; r <= rows; ++r) {
            if (text) {
                if (r > 0 && old.textCells && old.textCells[r][c] &&
                    !setString(&fresh.textCells[r][j], old.textCells[r][c]))
                    failed = true;
            } else {
                fresh.cells[r][j] = old.cells ? old.cells[r][c] : kMissingValue;
            }
        }
    }
    // The name of column 0 is carried over unless the first data set is the one removed.
    if (dataSet != 0 && old.columnNames && old.columnNames[0] && !setString(&fresh.columnNames[0], old.columnNames[0]))
        failed = true;
    for (int32_t r = 0; r <= std::min(rows, old.rows) && old.rowNames && !failed; ++r)
        if (old.rowNames[r] && !setString(&fresh.rowNames[r], old.rowNames[r])) failed = true;
    if (failed) return fail();
    chart->templateCurve.options5 &= ~0x40u;
    for (ChartCurve& curve : chart->slots) curve.options5 &= ~0x40u;
    // Everything has been copied by now. The link requests are set afterwards so that they are
    // worked out from the new store.
    installDataStore(chart, &fresh);
    setLinkRequests(chart);
    return 1;
}

// Replaces the columns of one data set in the merged list with those of its reopened table and
// renumbers the groups around them. The chart's store is not rebuilt here; applyLinkSet does that
// from the changed set.
int16_t relinkDataSet(QplWindow* graph, Chart* chart, LinkSet* set, int32_t mergedIndex) {
    if (mergedIndex < 0 || mergedIndex >= static_cast<int32_t>(set->merged.size())) return 0;
    const int16_t d = set->merged[static_cast<size_t>(mergedIndex)].dataSet;
    if (d < 0 || d >= static_cast<int16_t>(set->sources.size())) return 0;
    int16_t wasOpen = 0;
    QplWindow* window = openLinkedTable(graph, chart, d, 1, &wasOpen);
    if (!window) return 0;
    try {
        const TableDocument* table = tableDocumentOf(window);
        // The former entry is copied because it is overwritten below, while its window is still
        // needed to decide whether it has to be closed.
        const LinkSource old = set->sources[static_cast<size_t>(d)];
        LinkSource source = old;
        const int32_t last = lastChosenUsedLine(table);
        if (source.fromLine < 1 || source.fromLine > last) source.fromLine = 1;
        if (source.toLine < 1 || source.toLine > last) source.toLine = last;
        // The option for all lines overrides the stored range.
        if (chart->creationOptions & linkoption::allLines) {
            source.toLine = last;
            source.fromLine = firstChosenUsedLine(table);
        }
        source.window = window;
        source.wasOpen = wasOpen;
        set->sources[static_cast<size_t>(d)] = source;

        const bool groupMode = chart->creationOptions & linkoption::groupMode;
        std::vector<LinkColumn> before, oldOfD, after, fresh;
        for (const LinkColumn& entry : set->merged) {
            if (entry.dataSet < d)
                before.push_back(entry);
            else if (entry.dataSet == d)
                oldOfD.push_back(entry);
            else
                after.push_back(entry);
        }
        listTableColumns(window, d, groupMode, 0, &set->sources[static_cast<size_t>(d)], fresh);
        if (!groupMode) {
            // Outside group mode the new columns take over role and group by position. Columns
            // beyond the old number keep what the listing gave them.
            for (size_t k = 0; k < fresh.size() && k < oldOfD.size(); ++k) {
                fresh[k].role = oldOfD[k].role;
                fresh[k].group = oldOfD[k].group;
            }
            int32_t smallest = kNoGroup;
            for (const LinkColumn& entry : fresh)
                if (isYRole(entry.role)) smallest = std::min<int32_t>(smallest, entry.group);
            // Brings the smallest Y group down to 1, so groups 3 and 4 become 1 and 2. The offset
            // of the data sets before is added later and would otherwise count twice.
            if (smallest != kNoGroup && smallest > 1)
                for (LinkColumn& entry : fresh)
                    if (entry.role) entry.group = static_cast<int16_t>(entry.group - (smallest - 1));
        }
        // A window that was opened for the old source and is no longer used by any entry goes to
        // the extra windows, so that freeLinkSet closes it. The source already holds the new
        // window here, so it does not count as a user of the old one.
        if (old.window && !old.wasOpen && old.window != window) {
            bool known = false;
            for (const LinkSource& s : set->sources) known = known || s.window == old.window;
            for (const LinkWindow& w : set->extraWindows) known = known || w.window == old.window;
            if (!known) set->extraWindows.push_back({old.window, 0});
        }
        // The groups of the new columns follow those before them, and the
        // later data sets follow the new columns.
        int32_t b = 0, s = kNoGroup, h = 0;
        for (const LinkColumn& entry : before)
            if (baseRole(entry.role) == 1) b = std::max<int32_t>(b, entry.group);
        for (const LinkColumn& entry : after)
            if (baseRole(entry.role) == 1) s = std::min<int32_t>(s, entry.group);
        for (const LinkColumn& entry : fresh)
            if (baseRole(entry.role) == 1) h = std::max<int32_t>(h, entry.group);
        // Columns without a role take no part in the numbering.
        for (LinkColumn& entry : fresh)
            if (entry.role) entry.group = static_cast<int16_t>(entry.group + b);
        // With b = 2 before and h = 3 new groups, the new columns take 3 to 5. A later set
        // starting at s = 4 moves to 4 + 2 + 3 - 4 + 1 = 6, directly behind them.
        if (s != kNoGroup)
            for (LinkColumn& entry : after)
                if (entry.role) entry.group = static_cast<int16_t>(entry.group + b + h - s + 1);
        // Joining the parts in this order keeps the columns of earlier data sets ahead of those of
        // later ones.
        set->merged = std::move(before);
        set->merged.insert(set->merged.end(), fresh.begin(), fresh.end());
        set->merged.insert(set->merged.end(), after.begin(), after.end());
        return 1;
    } catch (const std::bad_alloc&) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
}
