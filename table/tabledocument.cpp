// Creation, set-up, growth and release of table documents.
#include "table/tabledocument.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/base/alert.h"
#include "resources/stringids.h"
#include "table/cellfitting.h"
#include "table/tablewindowops.h"
#include "table/tableprefs.h"
#include "table/tableundo.h"

// Global: the preferences of the program, one set that the shell loads and
// stores.
TablePreferences tablePreferences;

namespace {
// The position in this list is the role index, so the order must follow ColumnRole. After NONE at
// 0 come seven left-axis names and then their right-axis partners seven places on: YL is 1 and YR
// is 8. A larger indexCount without a new name here would leave a null entry.
constexpr const char* kRoleNames[ColumnRole::indexCount] = {"NONE",     "YL",        "XL",       "ZL",        "DEVL",
                                                            "DEVPLUSL", "DEVMINUSL", "DEVXL",    "YR",        "XR",
                                                            "ZR",       "DEVR",      "DEVPLUSR", "DEVMINUSR", "DEVXR"};

// Cuts the text to fit and terminates it: a field of 8 bytes keeps at most 7 characters. The size
// must be at least 1, since size - 1 would wrap around at 0.
void copyField(char* field, size_t size, const char* text) {
    const size_t n = strnlen(text, size - 1);
    std::memcpy(field, text, n);
    field[n] = '\0';
}

// Room for n elements, growing geometrically so that growth one column or
// line at a time stays linear.
template <typename T>
void reserveFor(std::vector<T>& v, int32_t n) {
    const size_t need = static_cast<size_t>(n);
    // Reserving at least double matters when columns arrive singly: with room for 100, a need of
    // 101 reserves 200, and the next 99 additions move nothing.
    if (v.capacity() < need) v.reserve(std::max(need, v.capacity() * 2));
}

// Columns from columnCount to columns - 1 get empty texts and default records.
// The records are made in one piece and their edges in one pass: a cell in
// the last of a million columns costs the records' memory, not a call per
// column.
void growColumns(TableDocument* doc, int32_t columns) {
    // Both reservations come before either vector changes length. If one throws, columnCount still
    // agrees with the two vectors and resizeTable can report the failure.
    reserveFor(doc->columnRecords, columns);
    reserveFor(doc->cells, columns);
    // Room is there: making the default records throws nothing.
    const int32_t first = doc->columnCount;
    doc->columnRecords.resize(static_cast<size_t>(columns));
    doc->cells.resize(static_cast<size_t>(columns));
    ColumnRecord* records = doc->columnRecords.data();
    // Edges are cumulative, so new columns continue from the last existing one: after an edge of
    // 240, two columns of width 80 end at 320 and 400. The 32-bit sum relies on the range check
    // made in resizeTable.
    int32_t edge = first == 0 ? 0 : records[first - 1].rightEdge;
    for (int32_t k = first; k < columns; ++k) {
        edge += doc->defaultColumnWidth;
        records[k].rightEdge = edge;
    }
    doc->columnCount = columns;
}

// The widths, roles and formulas of the removed columns go with their records; growing again
// brings default records, not the old ones.
void shrinkColumns(TableDocument* doc, int32_t columns) {
    doc->cells.resize(columns); // frees the texts of the removed columns
    doc->columnRecords.resize(columns);
    doc->columnCount = columns;
}

// Growing adds only line records, as texts are held per column and a new line has none. Shrinking
// must also cut every column's texts, or cells would remain beyond the last line.
void resizeLines(TableDocument* doc, int32_t lines) {
    if (lines > doc->lineCount) {
        reserveFor(doc->lineRecords, lines);
        const int32_t first = doc->lineCount;
        doc->lineRecords.resize(static_cast<size_t>(lines));
        LineRecord* records = doc->lineRecords.data();
        int32_t edge = first == 0 ? 0 : records[first - 1].bottomEdge;
        for (int32_t k = first; k < lines; ++k) {
            edge += doc->defaultLineHeight;
            records[k] = LineRecord{edge, 1};
        }
    } else {
        for (CellColumn& column : doc->cells) truncateCells(column, lines);
        doc->lineRecords.resize(lines);
    }
    doc->lineCount = lines;
}
} // namespace

const char* columnRoleName(int16_t roleIndex) {
    return roleIndex >= 0 && roleIndex < ColumnRole::indexCount ? kRoleNames[roleIndex] : "";
}

// Expects a document without contents: the counts are set to 0 without clearing the vectors, and
// the arrays are set up without freeing what they held. The preferences are copied, so later
// changes to them do not reach this document.
void initTableDocument(TableDocument* doc) {
    const TablePreferences& prefs = tablePreferences;
    doc->vgc = nullptr;
    doc->lineCount = doc->columnCount = 0;
    doc->selLine1 = doc->selColumn1 = doc->selLine2 = doc->selColumn2 = 1;
    for (auto& title : doc->titles) title[0] = '\0';
    doc->undoDepth = 0;
    // The bits are cleared first because the preferences below only ever set them. Flags not named
    // here keep their value.
    doc->flags &= static_cast<uint8_t>(
        ~(tableflag::editorCapture | tableflag::undoReplay | tableflag::undoOn | tableflag::formulaLine));
    doc->flags |= tableflag::autoSize;
    if (prefs.undoOn) doc->flags |= tableflag::undoOn;
    if (prefs.formulaLine) doc->flags |= tableflag::formulaLine;
    doc->viewFlags = 0;
    if (prefs.formatLine) doc->viewFlags |= tableview::formatLine;
    if (prefs.viewOption) doc->viewFlags |= tableview::viewOption;
    doc->fontId = prefs.fontId;
    doc->fontSize = prefs.fontSize;
    // The style takes its font and size from the document, so those must be set before this point.
    doc->cellStyle = CharStyle{};
    doc->cellStyle.font = doc->fontId;
    doc->cellStyle.size = doc->fontSize;
    doc->missingEnabled = prefs.missingEnabled;
    doc->missingNumeric = prefs.missingNumeric;
    copyField(doc->missingMarker, sizeof doc->missingMarker, prefs.missingMarker);
    copyField(doc->rolePattern, sizeof doc->rolePattern, prefs.rolePattern);
    doc->roleOptions = prefs.roleOptions;
    doc->colorModel = prefs.colorModel;
    doc->cmykAllowed = 1;
    publishColourModel(doc->colorModel);
    doc->formatMagic = kCurrentTableMagic;
    initArrayStep(&doc->undoEntries, sizeof(TableUndoEntry), kUndoEntryGrowStep);
    initArrayStep(&doc->comment, 1, 1);
    initArray(&doc->linkedTables, sizeof(void*));
}

// The caller owns the result and releases it with deleteTableDocument; null means the alert has
// already been shown.
TableDocument* newTableDocument() {
    auto* doc = new (std::nothrow) TableDocument{};
    if (!doc) {
        alertMessage(ids::graph::outOfMemory);
        return nullptr;
    }
    initTableDocument(doc);
    return doc;
}

// Frees what the document's own destructor is not relied on for, so it all has to happen before
// the delete. The comment array is released inside freeTableCells.
void deleteTableDocument(TableDocument* doc) {
    if (!doc) return;
    dropCellFitting(doc);
    freeTableCells(doc);
    freeUndoEntries(&doc->undoEntries);
    freeArray(&doc->linkedTables);
    freeTextEditor(&doc->cellEditor);
    delete doc;
}

// Checks the limits and edges of both directions before changing anything, then resizes columns
// before lines. If memory runs out at the lines, the columns already have their new size, with
// each count still matching its vectors. No undo entry is made here.
int16_t resizeTable(TableDocument* doc, int32_t lines, int32_t columns) {
    if (lines > kMaxTableLines || columns > kMaxTableColumns || lines < 0 || columns < 0) {
        alertMessage(ids::table::tableTooLarge);
        return 0;
    }
    // The new lines and columns add their default sizes to the cumulative
    // edges, which must stay within their 32 bits.
    const auto lastEdge = [](int32_t count, int32_t added, int32_t last, int32_t step) {
        // The sum is made in 64 bits so that it can pass the limit without wrapping: a last edge
        // of 800 and 2 added columns of 80 give 960.
        return static_cast<int64_t>(count > 0 ? last : 0) + static_cast<int64_t>(added) * step;
    };
    // Only growth is tested, because removing lines or columns cannot raise the last edge.
    if ((columns > doc->columnCount &&
         lastEdge(doc->columnCount, columns - doc->columnCount,
                  doc->columnCount > 0 ? doc->columnRecords[doc->columnCount - 1].rightEdge : 0,
                  doc->defaultColumnWidth) > INT32_MAX) ||
        (lines > doc->lineCount && lastEdge(doc->lineCount, lines - doc->lineCount,
                                            doc->lineCount > 0 ? doc->lineRecords[doc->lineCount - 1].bottomEdge : 0,
                                            doc->defaultLineHeight) > INT32_MAX)) {
        alertMessage(ids::table::tableTooLarge);
        return 0;
    }
    try {
        if (columns > doc->columnCount)
            growColumns(doc, columns);
        else if (columns < doc->columnCount)
            shrinkColumns(doc, columns);
        if (lines != doc->lineCount) resizeLines(doc, lines);
    } catch (const std::bad_alloc&) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    return 1;
}

int16_t growTableToHold(TableDocument* doc, int32_t line, int32_t column) {
    if (line >= kMaxTableLines || column >= kMaxTableColumns) {
        alertMessage(ids::table::tableTooLarge);
        return 0;
    }
    if (line < doc->lineCount && column < doc->columnCount) return 1;
    return resizeTable(doc, std::max(doc->lineCount, line + 1), std::max(doc->columnCount, column + 1));
}

int16_t resizeTableWindow(TableDocument* doc, int32_t lines, int32_t columns) {
    const int16_t result = resizeTable(doc, lines, columns);
    // Requested even after a failure, since the columns may have changed before the lines failed.
    requestScrollRangeUpdate(doc);
    return result;
}

void freeTableCells(TableDocument* doc) {
    if (!doc) return;
    setTablePointer(1);
    // Clearing alone keeps the capacity, so each vector is also asked to give its memory back.
    // Undo entries and the selection are not touched.
    doc->cells.clear();
    doc->cells.shrink_to_fit();
    doc->columnRecords.clear();
    doc->columnRecords.shrink_to_fit();
    doc->lineRecords.clear();
    doc->lineRecords.shrink_to_fit();
    freeArray(&doc->comment);
    // The counts must drop to 0 together with the vectors, because index checks elsewhere rely on
    // them.
    doc->lineCount = doc->columnCount = 0;
    setTablePointer(0);
}
