// Copying a table selection into a chart's data store.
#include "chart/model/chartdatacopy.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartdatafile.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartpreferences.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/charttitles.h"
#include "chart/model/columnclasses.h"
#include "chart/model/linkedtables.h"
#include "chart/model/rolecolumnindex.h"
#include "framework/base/alert.h"
#include "framework/base/fixedtext.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numbers.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/dateformat.h"
#include "resources/stringids.h"
#include "table/cellstore.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "table/tablelines.h"
#include "table/window/tablewindowframe.h"
#include "table/window/tableview.h"
#include "text/editormarkup.h"
#include "text/markuptag.h"
#include "text/textformat.h"

namespace {

// Limit on both the lines and the columns of a text store; exactly 32000 still passes. The numeric
// fill does not test it.
constexpr int32_t kMaxTableChartSize = 32000;
// Magnitude limit for a numeric cell, in either direction; 1e99 itself is still accepted. A number
// beyond it stops the copy with a message instead of being stored.
constexpr double kLargestChartValue = 1e99;
constexpr uint32_t kTextStoreBuilt = 0x10000;

void cellFormat(const TableDocument* table, TextFormat* format) {
    *format = {};
    charStyleToFormat(format, &table->cellStyle);
}

// The plain text of a cell; owned is set when the caller must free it.
const char* plainCellText(const char* text, bool* owned) {
    // markupToPlainText may hand back its argument, so comparing the pointers tells whether there
    // is a new string to free. Freeing without that test could release the table's own cell text.
    char* plain = markupToPlainText(text);
    *owned = plain != text;
    return plain;
}

bool isMarkedMissing(const TableDocument* table, const char* plain, bool dateColumn) {
    if (!table->missingEnabled) return false;
    // Numeric markers are compared by value, so a marker of -99 also matches a cell reading -99.0.
    // If either text is not a number, nothing matches. Date columns fall through to the exact text
    // comparison below, because their cells are not plain numbers.
    if (table->missingNumeric && !dateColumn) {
        double a = 0, b = 0;
        return parseNumber(plain, &a) && parseNumber(table->missingMarker, &b) && a == b;
    }
    return std::strcmp(plain, table->missingMarker) == 0;
}

// Column name 0 from the corner cell, row names from the label cells of the
// chosen and selected lines. 1, or 0 when memory ran out.
int16_t copyStoreNames(const TableDocument* table, ChartDataStore* store, int32_t firstLine, int32_t lastLine) {
    // Expects the arrays of allocChartDataStore. Slot 0 of the column names is the corner cell;
    // row names start at 1, and rowNames[0] is left alone.
    bool failed = false;
    freeMem(store->columnNames[0]);
    store->columnNames[0] = makeCellMarkup(table, 0, 0, &failed);
    if (failed) return 0;
    int32_t row = 1;
    for (int32_t line = firstLine; line <= lastLine && row <= store->rows; ++line) {
        // A skipped line uses up no store row. The same test decides the rows in the value copies,
        // so name n belongs to the values of row n; a change to one filter has to be made in the
        // others too.
        if (!isChosenLineSelected(table, line)) continue;
        store->rowNames[row++] = makeCellMarkup(table, line, 0, &failed);
        if (failed) return 0;
    }
    return 1;
}

// Resets the whole descriptor first, so without withFormat the display format stays empty.
// Descriptors count from 0 while cells and names count from 1: store column 3 is described by
// columnInfo[2].
void describeColumn(ChartColumnInfo* info, const ColumnRecord& record, int32_t column, int32_t group, bool withFormat) {
    *info = {};
    info->sourceColumn = column;
    info->columnKind = record.hasFormat;
    info->curveGroup = static_cast<int16_t>(group);
    if (withFormat) {
        copyFixedText(info->displayFormat, record.displayFormat);
    }
}

const char* linkNameFor(const TableDocument* table, int16_t copyName) {
    return copyName ? table->path : defaultTableName();
}

} // namespace

// The store arrays of rows x columns: descriptors, cells (numeric or text),
// column names and row names, in this order. 1, or 0 when memory ran out.
int16_t allocChartDataStore(ChartDataStore* store, int32_t rows, int32_t columns, bool text) {
    // Sizes and null pointers are set before the first allocation, so after a failure halfway each
    // array is either allocated or null. Nothing is released here; both fill functions hand the
    // partial store to freeDataStore.
    store->rows = rows;
    store->columns = columns;
    store->cells = nullptr;
    store->textCells = nullptr;
    store->rowNames = nullptr;
    store->columnNames = nullptr;
    // A store of no columns still asks for one descriptor, since a null result here counts as
    // memory running out.
    store->columnInfo =
        static_cast<ChartColumnInfo*>(allocMem(std::max(columns, 1) * static_cast<int32_t>(sizeof(ChartColumnInfo))));
    if (!store->columnInfo) return 0;
    // Just one of the two matrices is allocated, and the release needs to know which: the text
    // fill passes 1 to freeDataStore, the numeric fill 0. The extra row and column make indices
    // 1-based; in the numeric store, row 0 holds each column's role index.
    if (text)
        store->textCells = static_cast<char***>(allocMatrix(rows + 1, columns + 1, sizeof(char*)));
    else
        store->cells = static_cast<double**>(allocMatrix(rows + 1, columns + 1, sizeof(double)));
    if (!store->cells && !store->textCells) return 0;
    store->columnNames = static_cast<char**>(allocMem((columns + 1) * static_cast<int32_t>(sizeof(char*))));
    if (!store->columnNames) return 0;
    store->rowNames = static_cast<char**>(allocMem((rows + 1) * static_cast<int32_t>(sizeof(char*))));
    return store->rowNames ? 1 : 0;
}

// Null has two meanings, told apart by failed: an empty cell leaves it false, memory running out
// sets it true. The flag is reset on each call, so a caller looping over cells must test it before
// the next call. The caller owns the returned string.
char* makeCellMarkup(const TableDocument* table, int32_t line, int32_t column, bool* failed) {
    *failed = false;
    const char* text = getCellText(table, line, column);
    if (!*text) return nullptr;
    TextFormat format;
    cellFormat(table, &format);
    char* out = nullptr;
    if (!composeMarkup(nullptr, &out, &format, text, nullptr, nullptr)) {
        *failed = true;
        return nullptr;
    }
    return out;
}

// Composes the new text before freeing the old one, so a failure leaves the slot as it was and
// text may even point into the slot's own string. A null text empties the slot and succeeds.
int16_t setMarkupText(const TextFormat* format, char** slot, const char* text) {
    char* out = nullptr;
    if (text && !composeMarkup(nullptr, &out, format, text, nullptr, nullptr)) return 0;
    freeMem(*slot);
    *slot = out;
    return 1;
}

int16_t takeTableTitles(Chart* chart, const TableDocument* table) { return takeTableTitlesEscaped(chart, table); }

// Replaces whatever links the store has by one. name may be null and is then stored as an empty
// string.
int16_t setSingleDataLink(ChartDataStore* store, int32_t firstLine, int32_t lastLine, const char* name) {
    for (int16_t i = 0; i < store->linkCount; ++i) freeMem(store->links[i].fileName);
    freeMem(store->links);
    // The count stays 0 until the new link has its name. If a step fails in between, a later
    // release loop does not walk over a half-built entry, and the array itself can still be freed
    // through links.
    store->linkCount = 0;
    store->links = static_cast<DataLink*>(allocMem(sizeof(DataLink)));
    if (!store->links) return 0;
    store->links[0] = {nullptr, firstLine, lastLine};
    if (!setString(&store->links[0].fileName, name ? name : "")) return 0;
    store->linkCount = 1;
    return 1;
}

// Looks for the role on its primary axis first, then for its counterpart seven higher: kind 2 is
// tried as 2 and then as 9. A negative result means neither exists, and onPrimary is then 0 as
// well, so test the column before using onPrimary.
int32_t findRoleColumn(const TableDocument* table, int16_t kind, int32_t ordinal, int32_t firstColumn,
                       int32_t lastColumn, int16_t* onPrimary) {
    int32_t column = findColumnByRole(table, kind, ordinal, firstColumn, lastColumn);
    *onPrimary = 1;
    if (column < 0) {
        column = findColumnByRole(table, static_cast<int16_t>(kind + 7), ordinal, firstColumn, lastColumn);
        *onPrimary = 0;
    }
    return column;
}

// Clearing each pointer after the free lets the titles be released again or refilled without a
// double free.
void freeChartTitles(Chart* chart) {
    for (ChartTitle& title : chart->titles) {
        freeMem(title.text);
        title.text = nullptr;
    }
}

// Each of the two preference bits triggers a pass of its own. With both set, the 0x4000 pass runs
// first and the 0x8000 pass last; with neither, the chart is untouched. The result is 1 in each
// case, which lets callers chain the call with steps that can fail.
int16_t applyNewChartStyle(Chart* chart) {
    const uint16_t word = chartPreferences.newChartOptions;
    for (const uint16_t bit : {uint16_t{0x4000}, uint16_t{0x8000}}) {
        if (!(word & bit)) continue;
        applyChartStyles(chart, 0, bit == 0x4000 ? 1 : 0);
        for (int i = 0; i < 3; ++i) chart->titles[i].style.charStyle = chartPreferences.titleStyles[i];
        initTextStyle(&chart->legendStyle);
    }
    return 1;
}

// Fills store column storeColumn (1-based) from one table column, one store row per accepted line.
// Once the column is known to exist, each failure shows its own message before returning 0, which
// is why the fill function then suppresses its out-of-memory alert. Rows copied before the failure
// stay in the store for the caller to release.
int16_t copyColumnValues(QplWindow* window, ChartDataStore* store, int32_t column, int32_t storeColumn,
                         int32_t firstLine, int32_t lastLine, int16_t anyChosen, int16_t copyHeader) {
    const TableDocument* table = tableDocumentOf(window);
    if (!table || column < 0 || column >= table->columnCount) return 0;
    if (copyHeader) {
        bool failed = false;
        char* name = makeCellMarkup(table, 0, column, &failed);
        if (failed) {
            alertMessage(ids::graph::outOfMemory);
            return 0;
        }
        freeMem(store->columnNames[storeColumn]);
        store->columnNames[storeColumn] = name;
    }
    const ColumnRecord& record = table->columnRecords[column];
    const bool dateColumn = record.hasFormat == 1;
    std::vector<DateToken> tokens;
    int16_t duration = 0;
    if (dateColumn) {
        // Room for one token per character of the format field and one more, so the parser has
        // space for the longest format the field can hold.
        tokens.assign(sizeof record.displayFormat + 1, DateToken{});
        parseDateFormat(tokens.data(), record.displayFormat);
        // A format with day or time parts but no month or year is read as a length of time, not a
        // calendar date: one showing just hours and minutes gives duration 1, one showing day,
        // month and year gives 0.
        duration = !hasMonthOrYearToken(tokens.data()) && hasDayOrTimeToken(tokens.data()) ? 1 : 0;
    }
    const CellColumn& cells = table->cells[column];
    int32_t row = 1;
    for (int32_t line = firstLine; line <= lastLine && row <= store->rows; ++line) {
        // With anyChosen set, chosen lines count even when outside the selection. Both fill
        // functions pass 0, which keeps the rows in step with copyStoreNames.
        if (!(isChosenLineSelected(table, line) || (anyChosen && isLineChosen(table, line)))) continue;
        const char* text = cellTextAt(cells, line);
        double value = kMissingValue;
        if (text && *text) {
            bool owned = false;
            const char* plain = plainCellText(text, &owned);
            int16_t result = 1;
            if (*plain && !isMarkedMissing(table, plain, dateColumn)) {
                if (dateColumn) {
                    DateValue date = 0;
                    // A date that does not parse ends the copy, unlike text in a number column,
                    // which merely becomes a missing value.
                    if (parseDateText(tokens.data(), plain, date, duration)) {
                        value = date;
                    } else {
                        showMessage(ids::table::chartDateMismatch, 1, line, column);
                        result = 0;
                    }
                } else if (parseNumber(plain, &value)) {
                    if (value > kLargestChartValue || value < -kLargestChartValue) {
                        showMessage(ids::table::chartNumberTooLarge, 1, line, column);
                        value = kMissingValue;
                        result = 0;
                    }
                } else {
                    // Set again because the failed parse was given value to write to and may have
                    // changed it.
                    value = kMissingValue;
                }
            }
            // Released before the result is tested, so the early return below does not leak the
            // plain text.
            if (owned) freeMem(const_cast<char*>(plain));
            if (!result) {
                store->cells[row][storeColumn] = kMissingValue;
                return 0;
            }
        }
        // Empty, marked and unreadable cells take a row too, holding the missing value. Skipping
        // them would shift this column against its neighbours: 5, empty, 7 must fill rows 1, 2 and
        // 3.
        store->cells[row++][storeColumn] = value;
    }
    return 1;
}

// Copies the selected columns into a numeric store. From the allocation on, ok carries success
// from step to step, and a failure anywhere ends in one shared release near the end. The earlier
// checks can return directly because the store has not been allocated yet.
int16_t fillDataStoreFromSelection(QplWindow* window, Chart* chart, int16_t keepTitles, int16_t copyName) {
    const TableDocument* table = tableDocumentOf(window);
    if (!table) return 0;
    if (copyName && !setString(&chart->tableName, table->path)) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    const TableRange range = getTableSelectionRange(table, 1, 0, 1);
    if (range.firstLine < 1 || range.firstColumn < 1) {
        alertMessage(ids::analysis::noChartData);
        return 0;
    }
    ChartDataStore* store = &chart->dataStore;
    // Cleared when copyColumnValues fails, as that function has already told the user why; the
    // other failures are reported as lack of memory.
    bool alert = true;
    bool ok = allocChartDataStore(store, range.lineCount, range.columnCount, false) != 0;
    // keepTitles spares the chart's titles and its styles alike, and the failure path below then
    // leaves the titles in place too.
    if (ok && !keepTitles) ok = takeTableTitles(chart, table) && applyNewChartStyle(chart);
    if (ok) ok = setSingleDataLink(store, range.firstLine, range.lastLine, linkNameFor(table, copyName)) != 0;
    int32_t copied = 0;
    if (ok && drawsColumnsAsCategories(chart)) {
        // Each column a category of its own values: the columns with a role
        // in the order of the table, every one as values (an X role that an
        // earlier chart gave leaves no column out).
        RoleColumnIndex index;
        buildRoleColumnIndex(&index, table, range.firstColumn, range.lastColumn);
        std::vector<int32_t> columns;
        for (const auto& entry : index.first) columns.push_back(entry.second);
        // A column listed under more than one index entry must become a single category. unique
        // drops adjacent repeats only, hence the sort, which also restores the table order: 4, 2,
        // 4 becomes 2, 4.
        std::sort(columns.begin(), columns.end());
        columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
        for (int32_t column : columns) {
            if (!ok || copied >= store->columns) break;
            // Called before copied is raised, because the descriptor index is 0-based; the cells
            // and names use the raised value. Each column gets a curve group of its own, numbered
            // from 1.
            describeColumn(&store->columnInfo[copied], table->columnRecords[column], column, copied + 1, true);
            ++copied;
            store->cells[0][copied] = ColumnRole::y;
            if (!copyColumnValues(window, store, column, copied, range.firstLine, range.lastLine, 0, 1)) {
                ok = false;
                alert = false;
            }
        }
    } else if (ok) {
        RoleColumnIndex index;
        buildRoleColumnIndex(&index, table, range.firstColumn, range.lastColumn);
        int32_t firstOrdinal = -1;
        // The ordinal is the outer loop, so columns that share an ordinal lie next to each other
        // in the store: everything of ordinal 1 in role order, then everything of ordinal 2.
        for (int32_t ordinal = 1; ok && ordinal <= range.maxOrdinal; ++ordinal) {
            for (int16_t kind = 1; ok && kind <= 7 && copied < store->columns; ++kind) {
                int16_t onPrimary = 1;
                const int32_t column = findIndexedColumnAnyAxis(index, kind, ordinal, &onPrimary);
                if (column < 0) continue;
                if (firstOrdinal < 0) firstOrdinal = ordinal;
                // Groups are counted from the first ordinal found, so a selection holding only
                // ordinals 3 and 4 gets groups 1 and 2. A gap in the ordinals remains a gap in the
                // groups.
                describeColumn(&store->columnInfo[copied], table->columnRecords[column], column,
                               ordinal - (firstOrdinal - 1), true);
                ++copied;
                // Row 0 records the role together with its axis: kind 2 is written as 2 on the
                // primary axis and as 9 on the other.
                store->cells[0][copied] = onPrimary ? kind : kind + 7;
                if (!copyColumnValues(window, store, column, copied, range.firstLine, range.lastLine, 0, 1)) {
                    ok = false;
                    alert = false;
                }
            }
        }
    }
    if (ok) ok = copyStoreNames(table, store, range.firstLine, range.lastLine) != 0;
    if (!ok) {
        if (alert) alertMessage(ids::graph::outOfMemory);
        freeDataStore(store, 0, storeparts::all);
        if (!keepTitles) freeChartTitles(chart);
        return 0;
    }
    store->columns = copied; // columns whose role was given twice are not copied
    return 1;
}

// The text counterpart of the numeric fill: cells are kept as markup, so nothing is parsed and no
// value can be refused. After the allocation the only reported failure is lack of memory, and the
// titles are then released with the store.
int16_t fillTextStoreFromSelection(QplWindow* window, Chart* chart, int16_t copyName) {
    const TableDocument* table = tableDocumentOf(window);
    if (!table) return 0;
    if (copyName && !setString(&chart->tableName, table->path)) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    const TableRange range = getTableSelectionRange(table, 0, 0, 1);
    if (range.lineCount > kMaxTableChartSize || range.columnCount > kMaxTableChartSize) {
        alertMessage(ids::analysis::tableChartTooLarge);
        return 0;
    }
    if (range.firstLine < 1 || range.firstColumn < 1) {
        alertMessage(ids::analysis::noChartData);
        return 0;
    }
    ChartDataStore* store = &chart->dataStore;
    bool ok = allocChartDataStore(store, range.lineCount, range.columnCount, true) != 0;
    if (ok) ok = takeTableTitles(chart, table) && applyNewChartStyle(chart);
    if (ok) ok = setSingleDataLink(store, range.firstLine, range.lastLine, linkNameFor(table, copyName)) != 0;
    int32_t copied = 0;
    if (ok) {
        // Role index 2 goes before 1 within each ordinal. All fourteen indices are listed, so both
        // axes are covered by exact lookups, where the numeric fill tries seven kinds on either
        // axis.
        static constexpr int16_t kTextRoleOrder[14] = {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
        RoleColumnIndex index;
        buildRoleColumnIndex(&index, table, range.firstColumn, range.lastColumn);
        int32_t firstOrdinal = -1;
        for (int32_t ordinal = 1; ok && ordinal <= range.maxOrdinal; ++ordinal) {
            for (int16_t roleIndex : kTextRoleOrder) {
                if (!ok || copied >= store->columns) break;
                const int32_t column = findIndexedColumn(index, roleIndex, ordinal);
                if (column < 0) continue;
                if (firstOrdinal < 0) firstOrdinal = ordinal;
                ++copied;
                bool failed = false;
                store->columnNames[copied] = makeCellMarkup(table, 0, column, &failed);
                describeColumn(&store->columnInfo[copied - 1], table->columnRecords[column], column,
                               ordinal - (firstOrdinal - 1), false);
                int32_t row = 1;
                // A failure on the header cell or on a row ends this loop through failed; ok is
                // cleared below it and then stops both outer loops.
                for (int32_t line = range.firstLine; !failed && line <= range.lastLine && row <= store->rows; ++line) {
                    if (!isChosenLineSelected(table, line)) continue;
                    store->textCells[row++][copied] = makeCellMarkup(table, line, column, &failed);
                }
                if (failed) ok = false;
            }
        }
    }
    if (ok) ok = copyStoreNames(table, store, range.firstLine, range.lastLine) != 0;
    if (!ok) {
        freeDataStore(store, 1, storeparts::all);
        freeChartTitles(chart);
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    // Set only after every step has succeeded, so a failed fill does not mark the layout as built.
    chart->tableLayout.flags |= kTextStoreBuilt;
    return 1;
}

// Prepares the chart, then fills its store: as text for kind 5, as numbers for the other kinds.
// With a template name, the chart's old parts are freed first, and titles and tick values go too
// only if their state flags ask for it. Without one, styles and markers are applied again instead.
int16_t copyTableSelectionToChart(const char* templateName, QplWindow* table, QplWindow* graph, Chart* chart,
                                  int16_t copyName) {
    if (templateName && *templateName) {
        chart->stateFlags |= chartstate::refilledFromTemplate | chartstate::rolesFromAddedFile;
        int32_t mask = 0x8F;
        if (chart->stateFlags & chartstate::takeTableTitles) mask |= chartparts::titles;
        if (chart->stateFlags & chartstate::namesFromColumns) mask |= chartparts::tickValues;
        freeChartParts(graph, chart, mask);
    } else if (table) {
        applyChartStyles(chart, 1, 0);
        giveMissingMarkers(chart); // markers that show, though the colours alone are re-applied
    }
    // No table means there is nothing to copy. The rescale flags are dropped and the call still
    // counts as a success.
    if (!table) {
        chart->stateFlags &= ~(chartstate::rescaleX | chartstate::rescaleY | chartstate::rescaleZ);
        return 1;
    }
    if (chart->kind == 5) return fillTextStoreFromSelection(table, chart, copyName);
    return fillDataStoreFromSelection(table, chart, 0, copyName);
}

namespace {

constexpr int16_t kXRole = ColumnRole::x; // the role index of an X column (left axis)

// Whether a column's numbers rise from line to line over the chosen lines
// (two at least, none repeated or falling back): the column the others are
// drawn over. Empty cells are passed over; any text that is no number says no.
bool risesOverLines(const TableDocument* table, int32_t column, int32_t firstLine, int32_t lastLine) {
    double previous = 0;
    int32_t count = 0;
    for (int32_t line = std::max<int32_t>(firstLine, 1); line <= lastLine && line < table->lineCount; ++line) {
        const char* text = getCellText(table, line, column);
        if (!text || !*text) continue;
        bool owned = false;
        const char* plain = plainCellText(text, &owned);
        double value = 0;
        const bool number = *plain && parseNumber(plain, &value);
        if (owned) freeMem(const_cast<char*>(plain));
        if (!number || (count > 0 && !(value > previous))) return false;
        previous = value;
        ++count;
    }
    return count >= 2;
}

} // namespace

namespace {

// What a chart of the kind takes from columns that have no role yet.
enum class RoleNeed { xAndY, onlyY, xyz, ternary };
// The answer decides which roles ensureColumnRoles hands out. Without a chart, and for each kind
// not tested here, it is X and Y.
RoleNeed roleNeedOf(const Chart* chart) {
    if (!chart) return RoleNeed::xAndY;
    const int16_t kind = chart->kind, subtype = chart->subtype;
    // Points in space: the 3-D scatter, contours and cell maps gridded from
    // scattered points, bubbles.
    if ((kind == 4 && subtype >= 5) || (kind == 6 && subtype == 3)) return RoleNeed::xyz;
    if (kind == 6 && subtype == 9) return RoleNeed::ternary;
    // Pies, stars and box plots draw values only.
    if (kind == 3 || (kind == 6 && (subtype == 1 || subtype == 2 || (subtype >= 4 && subtype <= 6) || subtype == 11)))
        return RoleNeed::onlyY;
    return RoleNeed::xAndY;
}

// The Y columns a curve of the kind takes together: a high-low curve the
// close, high and low of each row (and first the open), other kinds one.
size_t yColumnsPerCurveOf(const Chart* chart) {
    // Used to judge whether the columns left after a possible X column make whole curves, so it
    // must not return 0: the caller divides by it.
    if (!chart || chart->kind != 11) return 1;
    return chart->subtype == 2 || chart->subtype == 4 ? 4 : 3;
}

} // namespace

// Gives roles to selected columns that have none and leaves existing roles alone. Every candidate
// starts as Y, and the cases below change only those that should be something else. The fill
// functions find columns by role, so this has to run before them.
void ensureColumnRoles(QplWindow* window, int16_t cycle, const Chart* chart) {
    TableDocument* table = tableDocumentOf(window);
    if (!table) return;
    // A one-cell selection stands for the whole table: every column then counts as selected, and
    // the last line extends the selection to match.
    const bool single = table->selLine1 == table->selLine2 && table->selColumn1 == table->selColumn2;
    auto selected = [&](int32_t column) { return single || isColumnSelected(table, column); };
    bool anyRole = false, anyX = false, anyY = false, anyZ = false, anyRightY = false;
    std::vector<ColumnRoleAssignment> roles; // the used selected columns without a role, in order
    int32_t used = 0;
    for (int32_t column = 1; column < table->columnCount; ++column) {
        if (!selected(column)) continue;
        const uint8_t kind = table->columnRecords[column].roleKind;
        const bool right = (table->columnRecords[column].roleFlags & 1) != 0;
        anyRole = anyRole || kind != 0;
        anyX = anyX || kind == ColumnRole::x;
        anyY = anyY || (kind == ColumnRole::y && !right);
        anyRightY = anyRightY || (kind == ColumnRole::y && right);
        anyZ = anyZ || kind == ColumnRole::z;
        // An unused column is skipped unless it already has a role. used counts both sorts, so it
        // can exceed the number of candidates in roles.
        if (!isColumnUsed(table, column) && kind == 0) continue;
        ++used;
        if (kind == 0) roles.push_back({column, ColumnRole::y});
    }
    // Without a chart (a template's charts take the roles they find) the
    // columns get roles only when none has one.
    if (!chart && anyRole) roles.clear();
    if (!roles.empty()) {
        const RoleNeed need = roleNeedOf(chart);
        // True when no counted column had a role before; only then may the first column be taken
        // as X for all the others.
        const bool allNew = static_cast<int32_t>(roles.size()) == used;
        if (!chart && cycle && roles.size() == 4) {
            static constexpr int16_t kCycle[4] = {2, 1, 3, 3};
            for (size_t i = 0; i < 4; ++i) roles[i].roleIndex = kCycle[i];
        } else if (used == 3 && (need == RoleNeed::xyz || need == RoleNeed::ternary)) {
            // Three columns: the roles of the kind that none of them has yet
            // go to the new ones in order. Points in space take X, Y and Z;
            // a ternary chart the base on X, the left part on the left Y
            // axis, the right part on the right one.
            std::vector<int16_t> lacking;
            if (!anyX) lacking.push_back(kXRole);
            if (!anyY) lacking.push_back(ColumnRole::y);
            if (need == RoleNeed::xyz && !anyZ) lacking.push_back(ColumnRole::z);
            if (need == RoleNeed::ternary && !anyRightY) lacking.push_back(ColumnRole::y + 7);
            // With three columns for points in space and the middle one already X, lacking is Y,
            // Z: the first column becomes Y and the third Z. Candidates beyond the end of lacking
            // stay Y.
            for (size_t i = 0; i < roles.size() && i < lacking.size(); ++i) roles[i].roleIndex = lacking[i];
        } else if (need != RoleNeed::onlyY && !anyX && allNew && roles.size() >= 2 &&
                   (roles.size() - 1) % yColumnsPerCurveOf(chart) == 0) {
            // A first column that rises is the X column of the others, when
            // they fill the kind's curves (three columns of a high-low chart
            // are its close, high and low, whatever the first does).
            const int32_t firstLine = single ? 1 : table->selLine1;
            const int32_t lastLine = single ? table->lineCount - 1 : table->selLine2;
            if (risesOverLines(table, roles[0].column, firstLine, lastLine)) roles[0].roleIndex = kXRole;
        }
        setColumnRoles(table, 0, 0, roles.data(), static_cast<int32_t>(roles.size()), 1);
    }
    // Done even when no role was assigned, so a copy that follows covers the whole table and not
    // the single cell. The max calls keep the end indices from going negative in an empty table.
    if (single) selectCells(window, 0, 0, std::max(0, table->lineCount - 1), std::max(0, table->columnCount - 1), 0, 0);
}
