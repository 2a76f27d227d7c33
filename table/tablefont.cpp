// The table font and its undo entry.
#include "table/tablefont.h"

#include "table/tabledocument.h"
#include "table/tablewindowops.h"
#include "table/tableundo.h"
#include "table/undobytes.h"

// Records the old font id and size for undo before the document fields and the matching cell style
// fields change together, so a failed recording returns 0 without a relayout.
int16_t setTableFont(TableDocument* doc, int16_t fontId, int32_t size) {
    if (isRecordingUndo(doc)) {
        UndoBytesWriter w;
        w.putInt16(doc->fontId);
        w.putInt32(doc->fontSize);
        if (!recordUndoEntry(doc, tableundo::tableFont, w.bytes.data(), w.size())) return 0;
    }
    doc->fontId = fontId;
    doc->fontSize = size;
    doc->cellStyle.font = fontId;
    doc->cellStyle.size = size;
    relayoutTable(doc);
    return 1;
}
