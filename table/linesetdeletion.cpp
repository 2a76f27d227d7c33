// Deleting a set of lines in one pass.
#include "table/linesetdeletion.h"

#include <algorithm>
#include <new>
#include <vector>

#include "framework/base/alert.h"
#include "resources/stringids.h"
#include "table/cellstore.h"
#include "table/recordingpause.h"
#include "table/tabledocument.h"
#include "table/tablerecorders.h"
#include "table/tableundo.h"
#include "table/tablewindowops.h"

// Deletes lines by permuting each column: from the first deleted line on, the kept lines close up
// and the deleted ones land at the end, where they are cleared. The set is checked and the map
// newPlace built before the edit opens, so those early returns leave the table as it was. The cell
// range is then recorded for undo, the cells move, and the chosen flags follow them. A failure to
// record or move the cells takes the same exit as success, which ends the edit and resets the
// pointer.
int16_t deleteLineSet(TableDocument* doc, const int32_t* lines, int32_t count) {
    const int32_t end = doc->lineCount - 1;
    // Only the lines inside the table count.
    int32_t n = 0;
    while (n < count && lines[n] <= end) ++n;
    if (n == 0 || lines[0] < 1) return 0;
    for (int32_t k = 1; k < n; ++k)
        if (lines[k] <= lines[k - 1]) return 0;
    const int32_t first = lines[0];
    std::vector<int32_t> newPlace;
    try {
        newPlace.resize(static_cast<size_t>(end - first + 1));
    } catch (const std::bad_alloc&) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    // The kept lines close up from `first`; the deleted ones go to the end
    // in their order, where they are emptied.
    int32_t kept = first, dropped = end - n + 1, next = 0;
    for (int32_t l = first; l <= end; ++l) {
        const bool deleted = next < n && lines[next] == l;
        if (deleted) ++next;
        newPlace[l - first] = deleted ? dropped++ : kept++;
    }
    setTablePointer(1);
    beginTableEdit(doc);
    bool ok = recordCellRange(doc, first, 0, end, doc->columnCount - 1) != 0;
    if (!ok) alertMessage(ids::graph::outOfMemory);
    if (ok) {
        // The range is on record by now; recording resumes when this block ends, before
        // endTableEdit.
        RecordingPause pause(doc);
        try {
            for (int32_t c = 0; c < doc->columnCount; ++c) {
                permuteCellLines(doc->cells[c], first, end, newPlace.data());
                clearCellLines(doc->cells[c], end - n + 1, end);
            }
        } catch (const std::bad_alloc&) {
            alertMessage(ids::graph::outOfMemory);
            ok = false;
        }
        if (ok) {
            std::vector<int16_t> chosen(static_cast<size_t>(end - first + 1));
            // The flags are gathered in a vector first, since writing them in place would
            // overwrite some still to be read.
            for (int32_t l = first; l <= end; ++l) chosen[newPlace[l - first] - first] = doc->lineRecords[l].chosen;
            for (int32_t l = first; l <= end; ++l)
                doc->lineRecords[l].chosen = l > end - n ? int16_t{1} : chosen[l - first];
        }
    }
    recordRedrawAll(doc);
    doc->flags |= tableflag::modified;
    endTableEdit(doc, ids::table::macro);
    invalidateTableArea(doc, nullptr);
    setTablePointer(0);
    return ok ? 1 : 0;
}
