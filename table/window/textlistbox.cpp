// The list boxes of the role pattern and date format dialogs.
#include "table/window/textlistbox.h"

#include "framework/base/alert.h"
#include "framework/windows/listcontrol.h"
#include "resources/stringids.h"
#include "table/tabletextlists.h"

// Entry i goes to box index offset + i, so with offset 2 the first entry lands at 2. After a
// failure the entries already inserted stay in the box.
bool fillTextListBox(ListBoxBlock* box, const DynArray* list, int32_t offset) {
    for (int32_t i = 0; i < list->count; ++i) {
        if (!insertListBoxItem(box, offset + i, textListEntry(list, i))) {
            alertMessage(ids::graph::outOfMemory);
            return false;
        }
    }
    return true;
}

int32_t addTextListBoxEntry(ListBoxBlock* box, DynArray* list, const char* text, int32_t offset) {
    const int32_t index = addTextListEntry(list, text);
    if (index < 0) return -1;
    // The list entry is taken back when the box refuses it. Otherwise the list would be one longer
    // than the box, and later indexes would no longer match by the fixed offset.
    if (!insertListBoxItem(box, offset + index, text)) {
        deleteTextListEntry(list, index);
        alertMessage(ids::graph::outOfMemory);
        return -1;
    }
    return index;
}

void deleteTextListBoxEntry(ListBoxBlock* box, DynArray* list, int32_t index, int32_t offset) {
    deleteTextListEntry(list, index);
    deleteListBoxItem(box, offset + index);
}

bool confirmListEntryDelete() { return askMessage(ids::table::deleteListEntryAsk) == 1; }
