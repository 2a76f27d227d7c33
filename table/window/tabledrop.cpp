// Dropping files onto a table window.
#include "table/window/tabledrop.h"

#include <algorithm>

#include "framework/files/filetype.h"
#include "framework/windows/window.h"
#include "resources/stringids.h"
#include "table/cellfitting.h"
#include "table/cellstore.h"
#include "table/importoptions.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/tableundo.h"
#include "table/tablewindowops.h"
#include "table/window/celledit.h"
#include "table/window/tablecommandops.h"

namespace {

// File types of table files and of the kinds the import reads.
constexpr int32_t kTableFileType = 5;
constexpr int32_t kDroppableTypes[] = {0, kTableFileType, 9, 10, 14, 16, 17, 18, 19, 20, 34};

// Copies the filled cells of `from` into `doc` with (0, 0) at (line,
// column), each a recorded cell edit; 1, or 0 when a cell cannot be stored.
int16_t insertTableCells(TableDocument* doc, const TableDocument* from, int32_t line, int32_t column) {
    const int32_t columns = std::min(from->columnCount, static_cast<int32_t>(from->cells.size()));
    // Sized together when the scope ends, on every return.
    CellFittingScope fitting(doc);
    for (int32_t c = 0; c < columns; ++c) {
        int32_t l = 0;
        for (const char* text = nextFilledCell(from->cells[c], &l); text; text = nextFilledCell(from->cells[c], &l)) {
            if (!setCellText(doc, line + l, column + c, text, 1)) return 0;
            ++l;
        }
    }
    fitting.end(1);
    return 1;
}

int32_t insertTableFile(TableDocument* doc, const char* path) {
    TableDocument* read = newTableDocument();
    if (!read) return 0;
    int16_t done = readTableFile(read, path);
    if (done) {
        beginTableEdit(doc);
        done = insertTableCells(doc, read, doc->selLine1, doc->selColumn1);
        endTableEdit(doc, static_cast<int32_t>(ids::table::insertion));
        requestScrollRangeUpdate(doc);
        invalidateTableArea(doc, nullptr);
    }
    deleteTableDocument(read);
    return done;
}

} // namespace

bool acceptsTableDrop(int32_t fileType) {
    return std::find(std::begin(kDroppableTypes), std::end(kDroppableTypes), fileType) != std::end(kDroppableTypes);
}

int32_t dropOnTable(QplWindow* window, const char* path) {
    auto* doc = static_cast<TableDocument*>(window->userData);
    if (!doc || !path) return 0;
    finishCellEdit(window);
    const int32_t type = getFileType(path);
    if (!acceptsTableDrop(type)) return 0;
    doc->flags |= tableflag::modified;
    if (type == kTableFileType) {
        const int16_t inserted = runTableInsert(doc, path, 1, 1);
        return inserted >= 0 ? inserted : insertTableFile(doc, path);
    }
    if (getTableCommandOps().importFileWithDialog) return getTableCommandOps().importFileWithDialog(window, path);
    ImportOptions options;
    parseImportOptions(path, "", &options);
    return runTableImport(doc, path, "", &options, 1, 1, 1, 0);
}
