// The three free titles of a table.
#include "table/tabletitles.h"

#include <cstring>

#include "table/tabledocument.h"
#include "table/tableundo.h"
#include "table/undobytes.h"

// Replaces all three titles as one undoable change; the old texts are recorded before anything is
// modified, and undo replays them through this same function.
int16_t setTableTitles(TableDocument* doc, const char* const titles[3]) {
    if (isRecordingUndo(doc)) {
        UndoBytesWriter w;
        for (const auto& title : doc->titles) w.putText(title);
        if (!recordUndoEntry(doc, tableundo::titles, w.bytes.data(), w.size())) return 0;
    }
    doc->flags |= tableflag::modified;
    for (int k = 0; k < 3; ++k) {
        std::strncpy(doc->titles[k], titles[k] ? titles[k] : "", kMaxTitleLength);
        // strncpy writes no NUL when the text fills the whole length.
        doc->titles[k][kMaxTitleLength] = '\0';
    }
    return 1;
}
