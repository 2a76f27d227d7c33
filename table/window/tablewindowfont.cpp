// The table font of a table window: the font, the layout and the column
// widths that follow from it.
#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "resources/stringids.h"
#include "table/tabledocument.h"
#include "table/tablefont.h"
#include "table/tablegeometry.h"
#include "table/tableundo.h"
#include "table/window/tableview.h"

int16_t setTableFont(QplWindow* window, int16_t fontId, int32_t size) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc || !setTableFont(doc, fontId, size)) return 0;
    // The widths below are measured in the new font.
    computeTableLayout(doc);
    fitLineHeights(doc);
    int32_t edge = 0;
    for (int32_t column = 0; column < doc->columnCount; ++column) {
        edge += requiredColumnWidth(window, column);
        if (doc->columnRecords[static_cast<size_t>(column)].rightEdge != edge && !setColumnEdge(doc, column, edge))
            return 0;
    }
    updateTableScrollRange(window);
    doc->selLine2 = doc->selLine1;
    doc->selColumn2 = doc->selColumn1;
    scrollCellIntoView(window, doc->selLine1, doc->selColumn1);
    invalidateWindow(window, nullptr);
    return 1;
}

int16_t changeTableFont(QplWindow* window, int16_t fontId, int32_t size) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc) return 0;
    beginTableEdit(doc);
    const int16_t ok = setTableFont(window, fontId, size);
    endTableEdit(doc, ok ? static_cast<int32_t>(ids::table::tableFont) : kNoUndoStep);
    return ok;
}
