// The date format of one column, chosen from its header's format band.
#include <algorithm>
#include <cstring>

#include "framework/resources/reslib.h"
#include "framework/base/fixedtext.h"
#include "framework/windows/canvas.h"
#include "resources/stringids.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "table/tablegeometry.h"
#include "table/tableundo.h"
#include "table/window/dateformatdialog.h"
#include "table/window/tablemenus.h"
#include "table/window/tableview.h"

// Lets the user choose a display format for a column and stores it as one undo step. It works on a
// copy of the column record, and the table edit opens only after the dialog is confirmed and the
// format is known to differ, so leaving early needs no cleanup. Column 0 is refused like an index
// outside the table.
void chooseColumnDateFormat(QplWindow* window, int32_t column) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc || column <= 0 || column >= doc->columnCount) return;
    ColumnRecord record;
    if (!getColumnRecord(doc, column, &record)) return;
    const char* none = getResString(ids::table::noneWord);
    char format[kMaxChosenDateFormat + 1] = {};
    copyFixedText(format, record.hasFormat ? record.displayFormat : none);
    if (!chooseDateFormat(format, 1)) return;
    // The word for no format chosen or typed clears the format.
    const bool cleared = std::strcmp(format, none) == 0;
    // Unchanged means either cleared when no format was set, or the same text as the stored
    // format; both end without an undo step.
    if (cleared ? !record.hasFormat : record.hasFormat && std::strcmp(format, record.displayFormat) == 0) return;
    record.hasFormat = cleared ? 0 : 1;
    std::memset(record.displayFormat, 0, sizeof record.displayFormat);
    if (!cleared) std::strncpy(record.displayFormat, format, kMaxDisplayFormatLength);
    beginTableEdit(doc);
    const int16_t stored = setColumnRecord(doc, column, record);
    if (stored) {
        doc->flags |= tableflag::modified;
        // The header shows the format: the column grows to hold it.
        const int32_t needed = requiredColumnWidth(window, column);
        // The column is only ever widened here; one that is already wide enough keeps its width.
        if (needed > columnWidth(doc, column)) setColumnWidth(doc, column, needed, 0);
        updateTableScrollRange(window);
        invalidateWindow(window, nullptr);
    }
    // The edit is closed on failure too, then with kNoUndoStep, so each beginTableEdit has its
    // endTableEdit.
    endTableEdit(doc, stored ? static_cast<int32_t>(ids::table::displayFormat) : kNoUndoStep);
}
