// The target-window list and the table link item of the chart-kind panels.
#include "chart/dialogs/kindpanelitems.h"

#include "framework/base/alert.h"
#include "framework/files/paths.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "resources/stringids.h"
#include "table/tabledocument.h"
#include "table/window/tablesave.h"
#include "table/window/tableview.h"

namespace {

// Fills and empties two lists in step: the texts in the list box and the window pointers behind
// them. The box starts with a fixed entry that has no pointer, so each pointer sits one index
// below its text. The link check works on the context in the form's user data, and the item's
// set-up ends in the same check, so an offered link meets the save rule from the start.
constexpr int16_t kSaveButton = 1; // the second button of the question

void failList(TargetWindowList* list) {
    freeArray(&list->windows);
    alertMessage(ids::graph::outOfMemory);
    clearListBox(&list->box);
}

} // namespace

int16_t fillTargetWindowList(TargetWindowList* list, QplForm* form, int16_t item, StringId firstEntry) {
    attachListBox(&list->box, form, item);
    initArray(&list->windows, sizeof(QplWindow*));
    const char* first = getResString(firstEntry);
    if (!insertListBoxItem(&list->box, 0, first ? first : "")) {
        failList(list);
        return 0;
    }
    // Counts graph windows, while i counts windows of every sort. With a table window and then two
    // graph windows, the graphs become entries 1 and 2 and array items 0 and 1.
    int entry = 1;
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i) {
        if (w->type != qpltype::document || w->kindCode != kGraphWindowKind) continue;
        char dir[kMaxPath];
        char name[kMaxPath];
        splitPath(w->title, dir, name);
        if (!appendArrayItem(&list->windows, &w) || !insertListBoxItem(&list->box, entry, name)) {
            failList(list);
            return 0;
        }
        ++entry;
    }
    selectListBoxItem(&list->box, 0, 1);
    return 1;
}

QplWindow* takeTargetWindow(TargetWindowList* list, int16_t take) {
    QplWindow* chosen = nullptr;
    const int32_t selected = getListBoxSelection(&list->box);
    // Entry 3 reads array item 2; entry 0 leaves the result null. The pointer has to be fetched
    // before the array is freed below.
    if (take && selected >= 1 && selected <= list->windows.count)
        chosen = *static_cast<QplWindow**>(getArrayItem(&list->windows, selected - 1));
    freeArray(&list->windows);
    clearListBox(&list->box);
    return chosen;
}

int16_t checkTableLinkItem(QplForm* form, int16_t item) {
    const auto* context = static_cast<const KindPanelContext*>(form->userData);
    if (!context || item != context->linkItem || !context->table) return 0;
    TableDocument* table = tableDocumentOf(context->table);
    // Returns 1 without a question when there is nothing to save, because the item was still the
    // link item.
    if (!table || !isFormItemChecked(form, item) || (table->flags & tableflag::hasFile)) return 1;
    // Save As runs only after the save button was chosen, and any result of it other than 1
    // unchecks the link.
    const bool saved =
        showMessage(ids::analysis::tableLinkUnsaved, 0) == kSaveButton && saveTableAs(context->table, table->path) == 1;
    if (!saved) setFormItemChecked(form, item, 0);
    return 1;
}

void initTableLinkItem(QplForm* form) {
    const auto* context = static_cast<const KindPanelContext*>(form->userData);
    if (!context) return;
    const bool offered = context->linkShown == kLinkOffered;
    enableFormItem(form, context->linkItem, offered ? 1 : 0);
    setFormItemChecked(form, context->linkItem, offered || context->linkShown != 0 ? 1 : 0);
    if (offered) checkTableLinkItem(form, context->linkItem);
}
