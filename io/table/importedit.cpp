// The edit bracket of an import and the undo rule for large files.
#include "io/table/importedit.h"

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "io/table/importhost.h"
#include "io/table/tableimport.h"
#include "resources/stringids.h"
#include "table/tabledocument.h"
#include "table/tableundo.h"
#include "table/tablewindowops.h"

ImportEdit::ImportEdit(TableDocument* doc, const char* path, int16_t edit) : doc_(doc), edit_(edit != 0) {
    fitting_.begin(doc_);
    if (!edit_) return;
    beginImportEdit(doc_);
    int32_t size = 0;
    if (!(doc_->flags & tableflag::undoOn) || !getFileSize(path, &size) || size <= kUndoableImportSize) return;
    showMessage(ids::table::importNoUndo, 0);
    switchTableUndo(doc_, 0);
    clearTableUndoList(doc_);
    // Changes gathered before the import would otherwise be undone over it.
    freeUndoEntries(&doc_->undoEntries);
    undoPaused_ = true;
}

ImportEdit::~ImportEdit() {
    // The widths and heights join the import's undo step.
    fitting_.end(1);
    if (edit_) endImportEdit(doc_);
    if (undoPaused_) switchTableUndo(doc_, 1);
    doc_->flags |= tableflag::modified;
    refreshImportMenus(doc_);
}
