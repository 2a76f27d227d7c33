/*
 * Dispatches the framework's messages for a table window to the painting, mouse, keyboard, menu,
 * drop and undo functions. Creation is answered before the document is looked up; every other
 * message needs a document and gets 0 without one. The document's colour model is published before
 * the message is dispatched. Scrolling, hiding, undo and redo first finish an open cell edit, so
 * that they do not work around half-entered text. Destruction releases the document, after which
 * the window answers 0 to whatever still arrives.
 */
#include "table/window/tablewindowhandler.h"

#include "framework/files/filetype.h"
#include "framework/windows/menus.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowmessages.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "table/importoptions.h"
#include "table/tabledocument.h"
#include "table/tableundo.h"
#include "table/tablewindowops.h"
#include "table/window/celledit.h"
#include "table/window/tabledrop.h"
#include "table/window/tablefind.h"
#include "table/window/tablehints.h"
#include "table/window/tablekeys.h"
#include "table/window/tablemenus.h"
#include "table/window/tablepens.h"
#include "table/window/tablemouse.h"
#include "table/window/tablesave.h"
#include "table/window/tablewindowframe.h"
#include "table/window/tableview.h"

namespace {

// Help panels of the window and of an edited cell.
constexpr int16_t kTableHelp = 10210;
constexpr int16_t kCellEditHelp = 10010;

int32_t paintWindow(QplWindow* window, TableDocument* doc, const Rect* update) {
    if (doc->vgc) unclipTableVgc(doc->vgc, window->client);
    const Rect all = window->client;
    // A null update rectangle means the whole client is painted.
    paintTable(window, update ? *update : all);
    // The editor is painted after the table, otherwise the cell beneath would cover it.
    if (isEditingCell(doc)) paintCellEditor(window, update);
    return 1;
}

// Undo and redo replay the step; message 30 and 32 release it.
int32_t undoMessage(TableDocument* doc, int32_t msg, intptr_t mp1) {
    auto* entry = reinterpret_cast<UndoEntry*>(mp1);
    // An entry whose record was already released ends here too, because the release below sets the
    // record to null.
    if (!entry || !entry->record) return 0;
    auto* step = static_cast<TableUndoStep*>(entry->record);
    if (msg == qplmsg::undo || msg == qplmsg::redo) {
        // The edit is closed before the step is replayed, since the step may change the very cell
        // being edited.
        finishCellEdit(doc->window);
        return applyTableUndoStep(doc, step, msg == qplmsg::undo ? 1 : 0);
    }
    // Every message other than undo and redo that is routed here frees the step, so a new case
    // added to the handler's group would do so as well. A replayed step is kept, as it may be
    // replayed the other way later.
    freeTableUndoStep(doc, step);
    entry->record = nullptr;
    return 1;
}

// New screen resolutions: the context takes them and the table font is laid
// out again in them.
void resolutionChanged(QplWindow* window, TableDocument* doc) {
    if (!doc->vgc) return;
    // The transform is renewed before the font is set again, so that the text is measured in the
    // new resolution. Font and size are the ones the table already has.
    updateVgcTransform(doc->vgc);
    changeTableFont(window, doc->fontId, doc->fontSize);
}

} // namespace

int32_t tableWindowHandler(QplWindow* window, int32_t msg, intptr_t mp1, intptr_t mp2) {
    if (msg == qplmsg::create && window) {
        window->helpPanel = kTableHelp;
        return 1;
    }
    TableDocument* doc = tableDocumentOf(window);
    if (!doc) return 0;
    // Done for each message because tables can differ in colour model and another window may have
    // published its own in between.
    publishColourModel(doc->colorModel);
    switch (msg) {
        case qplmsg::command: return tableWindowCommand(window, static_cast<int16_t>(mp1), mp2);
        case qplmsg::paint: return paintWindow(window, doc, reinterpret_cast<const Rect*>(mp1));
        case qplmsg::mouseButton: {
            const auto* event = reinterpret_cast<const QplMouseEvent*>(mp1);
            // The first click of a new user goes on to the window; the
            // hints come once it is done.
            if (event && event->down) noteFirstTableClick(window);
            handleTableMouse(window, event);
            updateWindowMenus(window);
            return 1;
        }
        case qplmsg::key: handleTableKey(window, reinterpret_cast<const QplKeyEvent*>(mp1)); return 1;
        // Answers 0 although the scroll range has been updated, unlike most handled messages here.
        case qplmsg::size: updateTableScrollRange(window); return 0;
        case qplmsg::activate: return 1;
        case qplmsg::scrolled: finishCellEdit(window); return 1;
        case qplmsg::hideQuery:
            // A find walks the table between the commands of its form: the
            // window stays until the form is closed.
            if (isTableSearchRunning(window)) return 0;
            // Finishing the edit first puts the typed text into the table, so the question about
            // saving takes it into account. The answer is handed back as the reply; 0 keeps the
            // window, as for a running search.
            finishCellEdit(window);
            return askSaveChanges(window);
        case qplmsg::commandState: return getTableCommandState(window, static_cast<int16_t>(mp1));
        // While a cell is being edited its own help panel takes precedence over the one stored in
        // the window at creation.
        case qplmsg::help: showHelpPanel(isEditingCell(doc) ? kCellEditHelp : window->helpPanel); return 0;
        case qplmsg::mouseMove:
            showDueTableHints(window); // beside the work: the move goes on
            handleTableMouseMove(window, reinterpret_cast<const QplMouseEvent*>(mp1));
            return 1;
        case qplmsg::destroy: releaseTableDocument(window); return 1;
        case qplmsg::timer: tickCellEditor(window); return 1;
        case qplmsg::dragOver: return acceptsTableDrop(static_cast<int32_t>(mp1)) ? 1 : 0;
        case qplmsg::drop: return dropOnTable(window, reinterpret_cast<const char*>(mp1));
        // The macro no longer owns the window, so isRemotelyOwned answers 0 again and the user can
        // be asked questions.
        case qplmsg::macroEnd: window->ownerTag = 0; return 1;
        case qplmsg::beforePaint:
            // Without a rectangle nothing is erased, but the message still counts as handled.
            if (mp1) eraseRect(window, *reinterpret_cast<const Rect*>(mp1));
            return 1;
        case qplmsg::resolutionChanged: resolutionChanged(window, doc); return 1;
        case qplmsg::undo:
        case qplmsg::redo:
        case qplmsg::freeUndo:
        case 32: return undoMessage(doc, msg, mp1);
        case qplmsg::undoSwitched: switchTableUndo(doc, static_cast<int16_t>(mp1)); return 0;
        default: return 0;
    }
}
