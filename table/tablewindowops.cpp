// Dispatch to the window operations of the table model, with the defaults of
// empty slots and of documents without window.
#include "table/tablewindowops.h"

#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/formulacode.h"
#include "table/formulalink.h"
#include "table/tabledocument.h"

namespace {
// Global: the seam's one table, set at start-up by setTableWindowOps.
const TableWindowOps* installedTableWindowOps = nullptr;

// Stands in an all-null table when nothing is installed, so the wrappers test just the slot they
// need and never the table pointer itself. Before start-up has installed a table, and again after
// a null one is set, every wrapper therefore takes its default.
const TableWindowOps& opsTableWindowOps() {
    static constexpr TableWindowOps none{};
    return installedTableWindowOps ? *installedTableWindowOps : none;
}

// A null document counts as one without window, so the wrappers that ask here accept null.
bool hasWindow(const TableDocument* doc) { return doc && doc->window; }

// Global: the innermost live FormulaErrorCatch (main thread only).
FormulaErrorCatch* innermostCatch = nullptr;
} // namespace

// The table pointed to must stay alive until another one or null is set, as the wrappers read it
// anew at each call.
void setTableWindowOps(const TableWindowOps* o) { installedTableWindowOps = o; }

void invalidateTableArea(TableDocument* doc, const Rect* area) {
    if (hasWindow(doc) && opsTableWindowOps().invalidate) opsTableWindowOps().invalidate(doc, area);
}

// On 0 from an empty slot or a missing window `out` is left unwritten, so callers must test the
// result before they use the rectangle.
int16_t tableAreaRect(const TableDocument* doc, TableArea area, int32_t line, int32_t column, Rect* out) {
    return hasWindow(doc) && opsTableWindowOps().areaRect ? opsTableWindowOps().areaRect(doc, area, line, column, out)
                                                          : 0;
}

void requestScrollRangeUpdate(TableDocument* doc) {
    if (hasWindow(doc) && opsTableWindowOps().updateScrollRange) opsTableWindowOps().updateScrollRange(doc);
}

// Has no window test: a document without window is measured too, and a filled slot must cope with
// that. With an empty slot width and height stay unwritten.
int16_t measureTableMarkup(const TableDocument* doc, const char* markup, int32_t* width, int32_t* height) {
    return opsTableWindowOps().measureMarkup ? opsTableWindowOps().measureMarkup(doc, markup, width, height) : 0;
}

void setTablePointer(int16_t shape) {
    if (opsTableWindowOps().setPointer) opsTableWindowOps().setPointer(shape);
}

// When the slot is empty or the document has no window, 0 means that nothing took the record, and
// it is still the caller's to release.
int16_t pushTableUndoEntry(TableDocument* doc, void* record, StringId menuText, int16_t newAction) {
    return hasWindow(doc) && opsTableWindowOps().pushUndoEntry
               ? opsTableWindowOps().pushUndoEntry(doc, record, menuText, newAction)
               : 0;
}

void clearTableUndoList(TableDocument* doc) {
    if (hasWindow(doc) && opsTableWindowOps().clearUndoList) opsTableWindowOps().clearUndoList(doc);
}

void addTableUndoBytes(TableDocument* doc, int32_t bytes) {
    if (hasWindow(doc) && opsTableWindowOps().addUndoBytes) opsTableWindowOps().addUndoBytes(doc, bytes);
}

// Uses the same window test as addTableUndoBytes, so a document without window neither adds to a
// total nor takes from one.
void subTableUndoBytes(TableDocument* doc, int32_t bytes) {
    if (hasWindow(doc) && opsTableWindowOps().subUndoBytes) opsTableWindowOps().subUndoBytes(doc, bytes);
}

void relayoutTable(TableDocument* doc) {
    if (hasWindow(doc) && opsTableWindowOps().relayout) opsTableWindowOps().relayout(doc);
}

void publishColourModel(int16_t model) {
    if (opsTableWindowOps().setColourModel) opsTableWindowOps().setColourModel(model);
}

int16_t runTableImport(TableDocument* doc, const char* path, const char* optionString, ImportOptions* options,
                       int16_t redraw, int16_t ownEditGroup, int16_t label, int16_t clipboard) {
    return opsTableWindowOps().importTableFile
               ? opsTableWindowOps().importTableFile(doc, path, optionString, options, redraw, ownEditGroup, label,
                                                     clipboard)
               : 0;
}

// The default is -1 and not 0, so that the caller can tell an empty slot, where it must insert the
// cells itself, from a result of the slot.
int16_t runTableInsert(TableDocument* doc, const char* path, int16_t redraw, int16_t ownEditGroup) {
    return opsTableWindowOps().insertTableFile ? opsTableWindowOps().insertTableFile(doc, path, redraw, ownEditGroup)
                                               : -1;
}

int16_t getTableClientRect(const TableDocument* doc, Rect* out) {
    return hasWindow(doc) && opsTableWindowOps().getClientRect ? opsTableWindowOps().getClientRect(doc, out) : 0;
}

void setTableClientRect(TableDocument* doc, const Rect* area) {
    if (hasWindow(doc) && opsTableWindowOps().setClientRect) opsTableWindowOps().setClientRect(doc, area);
}

// Both sizes are zeroed before the slot is asked, so they are defined even when it is empty;
// neither pointer may be null.
int16_t getTableScreenSize(int32_t* width, int32_t* height) {
    *width = *height = 0;
    return opsTableWindowOps().getScreenSize ? opsTableWindowOps().getScreenSize(width, height) : 0;
}

void noteRecentTableFile(const char* path) {
    if (opsTableWindowOps().noteRecentFile) opsTableWindowOps().noteRecentFile(path);
}

// Pairs with destroyOpenedTable: a document made here by openHiddenTable is freed there by
// deleteTableDocument. The two slots must be filled or left empty together, or a document reaches
// the wrong release. The default drops the flags.
TableDocument* openTableForLink(const char* path, const char* options, int16_t flags) {
    return opsTableWindowOps().openTableWindow ? opsTableWindowOps().openTableWindow(path, options, flags)
                                               : openHiddenTable(path, options);
}

void destroyOpenedTable(TableDocument* doc) {
    if (opsTableWindowOps().destroyTable)
        opsTableWindowOps().destroyTable(doc);
    else
        deleteTableDocument(doc);
}

TableDocument* nextOpenTable(const TableDocument* after) {
    return opsTableWindowOps().nextOpenTable ? opsTableWindowOps().nextOpenTable(after) : nullptr;
}

int16_t isTableRemotelyOwned(const TableDocument* doc) {
    return opsTableWindowOps().isRemotelyOwned ? opsTableWindowOps().isRemotelyOwned(doc) : 0;
}

// The live catches form a chain through `outer`. With B made inside A, B is innermost and its
// `outer` is A; the end of B makes A innermost again. This holds only if they end in reverse order
// of their making, as objects in nested scopes do.
FormulaErrorCatch::FormulaErrorCatch() : outer(innermostCatch) { innermostCatch = this; }
FormulaErrorCatch::~FormulaErrorCatch() { innermostCatch = outer; }

void showFormulaError(const char* text, int32_t position, int16_t errorCode) {
    // A live catch comes before the slot and the box, and just the innermost one is filled; the
    // outer ones learn nothing of the error.
    if (FormulaErrorCatch* c = innermostCatch) {
        if (!c->errorCode) {
            // An errorCode of 0 marks an empty catch, so an error reported with code 0 is kept as
            // -1. Otherwise the next error would overwrite it.
            c->errorCode = errorCode ? errorCode : -1;
            c->position = position;
            // The text is copied, so it need not outlive this call; null becomes an empty string,
            // as a std::string cannot be assigned from null.
            c->formula = text ? text : "";
        }
        return;
    }
    if (opsTableWindowOps().showFormulaError) return opsTableWindowOps().showFormulaError(text, position, errorCode);
    char message[128] = {};
    copyResString(formulaErrorText(errorCode), message, sizeof message);
    // The box counts the position from 1: position 4 is shown as 5.
    showMessage(ids::table::formulaErrorBox, 1, text, position + 1, message);
}

int16_t askTableRolePattern(TableDocument* doc, char* pattern, int16_t* fromLeft, int16_t* useSelection) {
    return opsTableWindowOps().askRolePattern ? opsTableWindowOps().askRolePattern(doc, pattern, fromLeft, useSelection)
                                              : 0;
}
