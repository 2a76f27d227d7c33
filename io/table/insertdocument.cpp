// Inserting a table document (QTF) at the cursor of a table, read through a
// hidden table window.
#include <algorithm>

#include "framework/base/alert.h"
#include "io/table/importedit.h"
#include "io/table/importfinish.h"
#include "io/table/importhost.h"
#include "io/table/tableimport.h"
#include "resources/stringids.h"
#include "table/cellstore.h"
#include "table/columnroles.h"
#include "table/rolepatterns.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablewindowops.h"
#include "table/window/roleoptionsdialog.h"
#include "table/window/tableopen.h"

namespace {

// The source is opened hidden and never asks about a missing file.
constexpr int16_t kHiddenSource = tableopen::hidden | tableopen::noQuestion;

// The role index (0 to 14) of a column of a table.
int16_t roleIndexOf(const TableDocument* doc, int32_t column) {
    if (column < 0 || column >= static_cast<int32_t>(doc->columnRecords.size())) return 0;
    const ColumnRecord& r = doc->columnRecords[column];
    if (r.roleKind == ColumnRole::none) return 0;
    return static_cast<int16_t>(r.roleKind + ((r.roleFlags & kRightAxisFlag) ? 7 : 0));
}

// The source's hidden window (or document) is closed on every return.
struct OpenedSource {
    TableDocument* doc;
    ~OpenedSource() {
        if (doc) destroyOpenedTable(doc);
    }
};

// Copies the used cells of the source's columns from `firstSource` on to
// the columns from `firstTarget` on, line j to line `line` + j; with
// keepRoles each column takes its source's role. 0 when a cell cannot be
// stored (lack of memory is reported).
int16_t copySourceColumns(TableDocument* doc, const TableDocument* source, int32_t firstSource, int32_t firstTarget,
                          int32_t line, bool keepRoles) {
    const int32_t columns = std::min(source->columnCount, static_cast<int32_t>(source->cells.size()));
    for (int32_t c = firstSource; c < columns; ++c) {
        const int32_t target = firstTarget + (c - firstSource);
        int32_t l = 0;
        for (const char* text = nextFilledCell(source->cells[c], &l); text;
             text = nextFilledCell(source->cells[c], &l)) {
            if (!copyCellText(doc, source, line + l, target, l, c, 0)) {
                alertMessage(ids::graph::outOfMemory);
                return 0;
            }
            ++l;
        }
        if (keepRoles && growTableToHold(doc, 0, target)) setColumnRole(doc, target, roleIndexOf(source, c), 0);
    }
    return 1;
}

} // namespace

int16_t insertTableFile(TableDocument* doc, const char* path, int16_t redraw, int16_t edit) {
    if (!doc || !path) return 0;
    if (!askImportRoleOptions(doc->rolePattern, &doc->roleOptions, roleoption::codesAsTheyAre)) return 1;
    ImportEdit bracket(doc, path, edit);
    OpenedSource source{openTableForLink(path, "", kHiddenSource)};
    if (!source.doc) return 0;
    const int32_t line = doc->selLine1 < 2 ? 0 : doc->selLine1;
    const int32_t column = doc->selColumn1 < 2 ? 0 : doc->selColumn1;
    const bool skipFirst = (doc->roleOptions & roleoption::furtherImport) != 0;
    const bool keepRoles = (doc->roleOptions & roleoption::keepRoles) != 0;
    // Without the source's label column its first data column lands at the
    // cursor (at column 1 when the cursor is in the label column).
    const int32_t firstTarget = skipFirst ? (column == 0 ? 1 : column) : column;
    setImportPointer(1);
    const int16_t copied = copySourceColumns(doc, source.doc, skipFirst ? 1 : 0, firstTarget, line, keepRoles);
    const int32_t firstInserted = column + (skipFirst ? 0 : 1);
    if (copied && !keepRoles) assignImportedColumnRoles(doc, firstInserted, usedColumnCount(doc));
    fitImportWindow(doc);
    int16_t labelled = 1;
    if (copied && (doc->roleOptions & roleoption::titlesFromTable)) {
        const int32_t sourceColumns = std::min(source.doc->columnCount, static_cast<int32_t>(source.doc->cells.size()));
        const int32_t end = firstTarget + sourceColumns - (skipFirst ? 1 : 0);
        labelled = labelImportedColumns(doc, path, line, firstInserted, end, 0);
    }
    doc->selColumn1 = usedColumnCount(doc);
    doc->selLine2 = doc->selLine1;
    doc->selColumn2 = doc->selColumn1;
    if (redraw) repaintImportWindow(doc);
    setImportPointer(0);
    return copied && labelled ? 1 : 0;
}
