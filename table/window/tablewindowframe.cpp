// Creation of table windows and the lookups over them.
#include "table/window/tablewindowframe.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/resources/reslib.h"
#include "framework/windows/canvas.h"
#include "framework/windows/menus.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "framework/windows/windowlist.h"
#include "graph/editor/graphwindow.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablegeometry.h"
#include "table/tableprefs.h"
#include "table/tablewindowops.h"
#include "table/window/tablehostops.h"
#include "table/window/tablewindowhandler.h"

namespace {

// Passed to loadWindowMenu when createTableWindowFrame loads the "SG" tree.
constexpr int16_t kTableMenuMask = 46;
// While the user sizes the window its client keeps at least this size.
constexpr int32_t kFrameMinClientWidth = 150, kMinClientHeight = 100;
// A cascaded client wider than this is halved in width.
constexpr int32_t kWideClient = 800;

// The userData test matters as much as the kind. releaseTableDocument clears that pointer, so a
// window whose document has gone stops counting as a table window, and the lookups and the handler
// pass it over.
bool isTableWindow(const QplWindow* w) {
    return w && w->type == qpltype::document && w->kindCode == kTableWindowKind && w->userData;
}

// The n-th table window's frame sits 16n - 8 pixels in from the main
// window's client corner and reaches to 8 pixels before its far edges.
void cascadeClient(QplWindow* window) {
    // The offset grows by 16 pixels a window: n = 1 gives 8, n = 2 gives 24, n = 3 gives 40.
    const int32_t n = countWindows(qpltype::document, kTableWindowKind, 0);
    const int32_t offset = 16 * n - 8;
    int16_t width = 0, height = 0;
    getWindowSize(getMainWindow(), &width, &height);
    // Width and height lose the offset as well as the margin, so the far edges stay put while the
    // near corner moves. In a main window 1000 wide with n = 2 the frame starts at 24 and is 968
    // wide, ending at 992.
    const Rect frame = {offset, offset, width - 8 - offset, height - 8 - offset};
    Rect client{};
    calcFrameRect(window, &frame, &client, 1);
    // The test is on the client, after borders and title are taken off: 960 becomes 480, while
    // exactly 800 stays. The height is left as computed.
    if (client.w > kWideClient) client.w /= 2;
    window->client = client;
    // The canvas areas start as the whole client; sizing moves them with it.
    window->view = window->hScrollArea = window->vScrollArea = Rect{0, 0, client.w, client.h};
    window->minClientWidth = kFrameMinClientWidth;
    window->minClientHeight = kMinClientHeight;
}

const char* untitledWord() {
    // The fallback keeps newTableWindow's title format from getting a null string when the
    // resource has no such text.
    const char* text = findResString(ids::table::untitledTable);
    return text ? text : "Table";
}

} // namespace

// The cast holds because isTableWindow has checked the kind first, and windows of that kind carry
// a TableDocument in userData. A null window is accepted and gives null.
TableDocument* tableDocumentOf(const QplWindow* window) {
    return isTableWindow(window) ? static_cast<TableDocument*>(window->userData) : nullptr;
}

// Takes over the document at entry. Until a window exists a failure deletes the document directly;
// afterwards it goes through discardTableWindow, which finds it in userData. A caller that gets
// null must not touch or delete the document again.
QplWindow* createTableWindowFrame(TableDocument* doc, uint32_t style) {
    // createWindow reports its own failure.
    QplWindow* window = createWindow(getMainWindow(), style | kTableFrameStyle, qpltype::document, kTableWindowKind, "",
                                     tableWindowHandler, doc, 0);
    if (!window) {
        deleteTableDocument(doc);
        return nullptr;
    }
    // The link back to the window is needed before any undo entry is pushed, because the undo
    // slots of the table model reach the list through doc->window.
    doc->window = window;
    // Zero marks the window as the user's own, so isRemotelyOwned answers 0 for it.
    window->ownerTag = 0;
    window->snapToSteps = 1;
    window->stepX = window->stepY = 1;
    initUndoList(window);
    int32_t steps = 0, bytes = 0;
    getTableUndoLimits(&steps, &bytes);
    enableUndo(window, tablePreferences.undoOn);
    setUndoLimits(window, steps, bytes);
    doc->vgc = openVgc(kDeviceScreen, 0, window, nullptr);
    // The chain stops at the first step that fails, and one cleanup serves all three. If the
    // context is what failed, releaseTableDocument sees the null vgc and skips closing it.
    if (!doc->vgc || !loadWindowMenu(window, "SG", 0, kTableMenuMask) || !showWindowMenu(window, 1)) {
        discardTableWindow(window);
        return nullptr;
    }
    // The item's text is written as the menu tree writes its items.
    char shown[256];
    parseMenuItemText(window, tablemenuitem::selectByContents, getResString(ids::table::selectByContentsItem), shown,
                      nullptr, nullptr);
    setMenuItemText(window, tablemenuitem::selectByContents, shown);
    cascadeClient(window);
    setMenuItemTextCheck(window, tablemenuitem::reopenAtStart, getResString(ids::graph::reopenItemText), 0);
    return window;
}

QplWindow* newTableWindow(uint32_t style, int32_t lines, int32_t columns) {
    TableDocument* doc = newTableDocument();
    if (!doc) return nullptr;
    // No window owns the document yet, so it is deleted here. After the next call that would be a
    // second delete, since createTableWindowFrame has already freed it when it returns null.
    if (!resizeTable(doc, lines, columns)) {
        deleteTableDocument(doc);
        return nullptr;
    }
    QplWindow* window = createTableWindowFrame(doc, style);
    if (!window) return nullptr;
    window->scrollX = window->scrollY = 0;
    // The table font and the cell style both take the preferences before relayoutTable, so that
    // the first layout is made with them.
    doc->fontId = tablePreferences.fontId;
    doc->fontSize = tablePreferences.fontSize;
    doc->cellStyle.font = doc->fontId;
    doc->cellStyle.size = doc->fontSize;
    relayoutTable(doc);
    setCellText(doc, 0, 0, getResString(ids::table::cornerCell), 0);
    normalizeColumnEdges(doc);
    fitLineHeights(doc);
    requestScrollRangeUpdate(doc);
    doc->selLine1 = doc->selColumn1 = doc->selLine2 = doc->selColumn2 = 1;
    // Cleared after the corner cell is written and the layout is done, so nothing set by those
    // steps can make a fresh table look changed.
    doc->flags &= static_cast<uint8_t>(~(tableflag::hasFile | tableflag::modified));
    doc->windowNumber = lowestFreeTableNumber();
    // The buffer has the size of doc->path, so setTablePath can store the title without cutting it
    // further. With numbers 1 and 3 in use and the fallback word, the title is "Table 2".
    char title[sizeof doc->path];
    std::snprintf(title, sizeof title, "%s %i", untitledWord(), doc->windowNumber);
    setTablePath(window, title);
    return window;
}

// With c table windows at most c numbers are taken, so one of 1 to c + 1 is free; the vector has c
// + 2 places to make index c + 1 valid, and the search ends inside it. Windows numbered 1, 2 and 7
// give five places, the 7 is ignored and the answer is 3; numbered 1, 2 and 3 they give 4.
int16_t lowestFreeTableNumber() {
    // One pass marks the numbers in use; a number above the window count
    // cannot be the lowest free one.
    std::vector<bool> taken(static_cast<size_t>(countWindows(qpltype::document, kTableWindowKind, 0)) + 2, false);
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i) {
        const TableDocument* doc = tableDocumentOf(w);
        const int16_t n = doc ? doc->windowNumber : 0;
        // The test for n > 0 comes before the cast, which would turn a negative number into a huge
        // index. Other windows arrive here as 0 and mark nothing.
        if (n > 0 && static_cast<size_t>(n) < taken.size()) taken[static_cast<size_t>(n)] = true;
    }
    int16_t n = 1;
    while (taken[static_cast<size_t>(n)]) ++n;
    return n;
}

void setTablePath(QplWindow* window, const char* path) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc) return;
    // A caller may pass the document's own path just to refresh the title. The copy is skipped
    // then, because snprintf must not read and write the same buffer. A path that is too long is
    // cut and still terminated.
    if (path != doc->path) std::snprintf(doc->path, sizeof doc->path, "%s", path);
    // Taken from the stored copy, so title and path agree even when the path was cut.
    setWindowTitle(window, doc->path);
}

// The comparison is byte for byte, so case and spelling of the path count. An untitled table can
// be found by its title, which newTableWindow stores as its path.
QplWindow* findTableWindowByPath(const char* path) {
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if (const TableDocument* doc = tableDocumentOf(w); doc && std::strcmp(doc->path, path) == 0) return w;
    return nullptr;
}

QplWindow* nextTableWindow(const QplWindow* after) {
    int16_t i = 0;
    if (after) {
        i = indexOfWindow(after);
        // A window no longer in the list ends the walk instead of restarting it, so a loop that
        // destroys windows has to fetch the next one first.
        if (i < 0) return nullptr;
        ++i;
    }
    for (; QplWindow* w = getWindowAt(i); ++i)
        if (isTableWindow(w)) return w;
    return nullptr;
}

void releaseTableDocument(QplWindow* window) {
    auto* doc = static_cast<TableDocument*>(window ? window->userData : nullptr);
    if (!doc || window->kindCode != kTableWindowKind) return;
    // The records go back through the handler while the document is there.
    clearUndoList(window);
    freeUndoList(window);
    if (doc->vgc) closeVgc(doc->vgc);
    freeWindowMenu(window);
    // Cleared only after the undo records are released, since the handler needs the document for
    // them, and before the delete, so that no later message can reach freed storage through the
    // window.
    window->userData = nullptr;
    deleteTableDocument(doc);
}

void discardTableWindow(QplWindow* window) {
    releaseTableDocument(window);
    destroyWindow(window);
}
