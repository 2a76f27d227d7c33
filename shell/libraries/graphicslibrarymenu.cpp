// The context menu of the graphics library windows and its commands.
#include "shell/libraries/graphicslibrarymenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/files/files.h"
#include "framework/resources/reslib.h"
#include "views/listview.h"
#include "framework/windows/canvas.h"
#include "framework/windows/menus.h"
#include "framework/windows/window.h"
#include "framework/windows/windowhelp.h"
#include "graph/editor/graphexport.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "platform/os/file.h"
#include "resources/stringids.h"
#include "shell/commandline.h"
#include "shell/documentdialogs.h"
#include "shell/fileopening.h"
#include "shell/graphexportcommand.h"
#include "shell/libraries/graphicslibrarywindow.h"
#include "shell/libraries/librarytableops.h"
#include "shell/preferencesdialog.h"
#include "shell/recentfiles.h"
#include "table/tabledocument.h"
#include "table/window/tablewindowframe.h"

namespace {

namespace lc = librarycommand;

constexpr int16_t kLibraryHelpPanel = 11003;
// The context menu opens this far to the left of and below the given point.
constexpr int32_t kMenuOffset = 10;
// Owner value of the hidden graph windows opened to read a file's charts.
constexpr int32_t kReadingOwner = -2;
// A linked name shorter than this is no file.
constexpr size_t kMinTableName = 3;
// Above this many lines the linked-tables menu gets a submenu per graph.
constexpr int32_t kFlatMenuLines = 19;
// The title takes command 1 and the choices count up from 2, so a chosen command minus
// kFirstLinked is an index into the list of choices.
constexpr int16_t kLinkedTitle = 1, kFirstLinked = 2;

// A missing resource becomes an empty string, because a std::string must not be built from a null
// pointer.
std::string resText(StringId id) {
    const char* s = getResString(id);
    return s ? s : "";
}

std::string fileNameOfGraphicsLibraryMenu(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An index without an item is allowed and gives false; the menu uses this for a click beside the
// items.
bool isOnItem(GraphicsLibraryView* view, int32_t index) { return libraryItemAt(view, index) != nullptr; }

// At least one item is a graph file (every listed one is).
bool hasListing(GraphicsLibraryView* view) { return countLibraryItems(view) > 0; }

// Having selected items is not enough: the index must also name an item, otherwise the commands on
// the selection are disabled.
bool hasSelection(GraphicsLibraryView* view, int32_t index) {
    return countSelectedListViewItems(view->list) > 0 && isOnItem(view, index) && hasListing(view);
}

// Walks the selection by restarting the search one past each hit until it returns a negative
// index. The paths are copied, so callers can open windows or change the list while they go
// through them.
std::vector<std::string> selectedPaths(GraphicsLibraryView* view) {
    std::vector<std::string> paths;
    for (int32_t i = findSelectedListViewItem(view->list, 0); i >= 0; i = findSelectedListViewItem(view->list, i + 1))
        paths.push_back(libraryItemAt(view, i)->path);
    return paths;
}

// False as well for a path that is not in the recent-file list.
bool isReopenMarked(const std::string& path) {
    int16_t flags = 0;
    return getRecentFileFlags(path.c_str(), &flags) && (flags & recentflag::reopen);
}

// The fourth argument, 1 here, opens the window shown; linkedTablesOfFile passes 0 there for its
// hidden one. A file that does not open is not entered in the recent-file list.
QplWindow* openShownGraph(const std::string& path) {
    QplWindow* frame = openGraphWindow(path.c_str(), 0, 0, 1, 0, 0, 0);
    if (frame) addRecentFile(frame, path.c_str());
    return frame;
}

// New documents of the library are saved into its folder unless they have
// a folder of their own.
void newGraphInFolder(const std::string& folder) {
    // The empty path asks for a new document rather than a file.
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    GraphDocument* d = frame ? graphDocumentOf(frame) : nullptr;
    // A folder the document already has is kept; snprintf cuts a longer path to the size of the
    // buffer.
    if (d && !d->saveFolder[0]) std::snprintf(d->saveFolder, sizeof d->saveFolder, "%s", folder.c_str());
}

void newTableInFolder(const std::string& folder) {
    auto open = getCommandLineOps().openTableWindow;
    if (!open || !open("")) return;
    // The call above is tested only for success, so the new window is looked up as the active
    // document window. Its kind is checked before it is treated as a table window.
    QplWindow* window = getActiveDocWindow(nullptr);
    TableDocument* doc = window && window->kindCode == kTableWindowKind ? tableDocumentOf(window) : nullptr;
    if (doc && !doc->saveFolder[0]) std::snprintf(doc->saveFolder, sizeof doc->saveFolder, "%s", folder.c_str());
}

void deleteItemFile(GraphicsLibraryView* view, int32_t index) {
    const LibraryItem* item = libraryItemAt(view, index);
    if (!item) return;
    // Copied because the item may be gone or moved by the time the question is answered; from here
    // on the path identifies it, not the index.
    const std::string path = item->path;
    if (showMessage(ids::grapheditor::confirmDeleteLibraryGraph, 0, fileNameOfGraphicsLibraryMenu(path).c_str()) != 1)
        return;
    // A window showing the graph is closed before its file is removed.
    if (QplWindow* shown = findGraphWindow(path.c_str())) destroyWindow(shown);
    // When the file cannot be removed, the function ends before the list is touched, so the item
    // stays listed.
    if (!os::removeFile(path.c_str())) {
        showMessage(ids::grapheditor::fileCannotDelete, 1, path.c_str());
        return;
    }
    // The list may have changed while the question was open.
    for (int32_t i = 0; i < countLibraryItems(view); ++i)
        if (libraryItemAt(view, i)->path == path) removeLibraryItem(view, i);
    refreshListView(view->list);
}

void toggleSelectAll(GraphicsLibraryView* view) {
    // These flags belong to the library record that encodeGraphicsLibraryIndex writes, so the
    // state is part of what the index keeps.
    int16_t& flags = view->library.flags;
    // The flag decides, not the actual selection: when clear, the whole list is selected and the
    // flag set; the next call undoes both. With five items the range is 0 to 4.
    const int16_t state = (flags & libraryAllSelected) ? 0 : 1;
    setListViewRangeSelected(view->list, state, 0, countLibraryItems(view) - 1);
    flags = static_cast<int16_t>(state ? (flags | libraryAllSelected) : (flags & ~libraryAllSelected));
    refreshListView(view->list);
}

// Leaves exactly one of the two sort bits set and the other flags alone: 0x0006 (by name, all
// selected) becomes 0x0005, and the next call turns it back. The items are sorted after the change
// because the order follows the flags.
void toggleSort(GraphicsLibraryView* view) {
    int16_t& flags = view->library.flags;
    if (flags & librarySortedByDate)
        flags = static_cast<int16_t>((flags | librarySortedByName) & ~librarySortedByDate);
    else
        flags = static_cast<int16_t>((flags | librarySortedByDate) & ~librarySortedByName);
    sortLibraryItems(view);
    refreshListView(view->list);
}

void toggleReopen(GraphicsLibraryView* view) {
    const std::string& path = view->library.indexPath;
    // A library not yet in the recent-file list is entered first, so that there is an entry to
    // carry the mark.
    if (findRecentFile(path.c_str()) < 0) addRecentFile(nullptr, path.c_str());
    setRecentFileFlags(path.c_str(), recentflag::reopen, isReopenMarked(path) ? 0 : 1);
}

// The table names of a document's charts, sorted byte-wise, each once.
std::vector<std::string> tablesOf(GraphDocument* d) {
    std::vector<std::string> names;
    collectChartDataLinks(d, names);
    const std::string placeholders[] = {resText(ids::graph::defaultTableName), resText(ids::graph::placeholderNameA),
                                        resText(ids::graph::placeholderNameB)};
    // Drops names of one or two bytes and the placeholder names, which must match exactly; the
    // placeholders come from the resources and so follow their wording.
    std::erase_if(names, [&](const std::string& n) {
        return n.size() < kMinTableName ||
               std::find(std::begin(placeholders), std::end(placeholders), n) != std::end(placeholders);
    });
    std::sort(names.begin(), names.end());
    // unique removes only neighbouring duplicates and therefore needs the sort: b, a, b becomes a,
    // b, b and then a, b.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// The linked tables of one graph file: of the window that shows it, else of
// the file read into a hidden window.
std::vector<std::string> linkedTablesOfFile(const std::string& path) {
    // Without the chart data modules no file has linked tables: none is read.
    if (!hasChartDataLinks()) return {};
    // An open window is asked first, so its current links count, not those last saved, and the
    // file is not read a second time.
    if (QplWindow* shown = findGraphWindow(path.c_str())) return tablesOf(graphDocumentOf(shown));
    if (!fileExists(path.c_str())) return {};
    // Opened hidden, under an owner value of its own, just to read the links.
    QplWindow* hidden = openGraphWindow(path.c_str(), 0, 0, 0, kReadingOwner, 0, 0);
    if (!hidden) return {};
    // The names are copied out before the window, and the document with it, is destroyed.
    std::vector<std::string> tables = tablesOf(graphDocumentOf(hidden));
    hidden->ownerTag = 0;
    destroyWindow(hidden);
    return tables;
}

void editWithTables(GraphicsLibraryView* view) {
    // The list is complete before the first window opens. Passing false keeps graphs without
    // linked tables, so they are opened too.
    for (const LinkedGraph& graph : collectLinkedTables(view, false))
        if (QplWindow* frame = openShownGraph(graph.path)) openChartLinkedTables(frame);
}

// What an entry of the linked-tables menu opens.
struct LinkedChoice {
    // Picks the branch in openLinkedChoice: false opens the path as a graph, true as a table.
    bool isTable;
    std::string path;
};

void openLinkedChoice(GraphicsLibraryView* view, const LinkedChoice& choice) {
    if (!choice.isTable) {
        openShownGraph(choice.path);
        return;
    }
    auto openTable = getCommandLineOps().openTableWindow;
    std::string path = choice.path;
    if (!fileExists(path.c_str())) {
        // A table missing at its linked path is looked for by file name in the library's folder:
        // "/x/data.tab" with folder "/lib" becomes "/lib/data.tab". If it is not there either,
        // nothing is opened.
        const std::string inFolder = view->library.folder + "/" + fileNameOfGraphicsLibraryMenu(path);
        if (!fileExists(inFolder.c_str()) ||
            showMessage(ids::grapheditor::libraryTableInFolder, 0, inFolder.c_str()) == 1)
            return;
        path = inFolder;
    }
    // The opener comes from the command line's table of operations and may be absent; the
    // recent-file list gets the path only after the table has opened.
    if (openTable && openTable(path.c_str())) addRecentFile(nullptr, path.c_str());
}

// Builds the popup and a parallel list of choices, runs the popup and opens what was chosen. A
// failure to add an entry ends it before anything is shown.
void showLinkedTablesMenu(GraphicsLibraryView* view, int32_t point) {
    const std::vector<LinkedGraph> graphs = collectLinkedTables(view, true);
    if (graphs.empty()) {
        showMessage(ids::grapheditor::graphicsLibraryNoTables, 1);
        return;
    }
    int32_t tableCount = 0;
    for (const LinkedGraph& g : graphs) tableCount += static_cast<int32_t>(g.tables.size());
    // Counts the lines of the flat form: one per graph, one separator between graphs and one per
    // table, without the title and its separator. Three graphs with 14 tables need 6 + 14 - 1 = 19
    // lines and stay flat; a fifteenth table makes 20 and gives submenus.
    const bool nested = 2 * static_cast<int32_t>(graphs.size()) + tableCount - 1 > kFlatMenuLines;
    std::unique_ptr<PopupMenu, void (*)(PopupMenu*)> popup(createPopupMenu(), destroyPopupMenu);
    if (!popup) return;
    const std::string title = resText(ids::grapheditor::libraryLinkedTables) + ":";
    if (!addPopupMenuItem(popup.get(), 0, title.c_str(), kLinkedTitle, 1) ||
        !addPopupMenuItem(popup.get(), 0, "-", 0, 0))
        return;
    std::vector<LinkedChoice> choices;
    int16_t command = kFirstLinked;
    for (size_t g = 0; g < graphs.size(); ++g) {
        if (!nested && g > 0 && !addPopupMenuItem(popup.get(), 0, "-", 0, 0)) return;
        // Each command number taken must be matched by one push to choices, in the same order.
        // With two tables in the first graph and one in the second, the graphs get 2 and 5 and the
        // tables 3, 4 and 6; choosing 5 gives index 3, the second graph. Separators use 0 and add
        // no choice.
        const int16_t graphCommand = command++;
        if (!addPopupMenuItem(popup.get(), 0, fileNameOfGraphicsLibraryMenu(graphs[g].path).c_str(), graphCommand,
                              nested ? (1 | 4) : 1))
            return;
        choices.push_back({false, graphs[g].path});
        for (const std::string& table : graphs[g].tables) {
            std::string found, note;
            locateLinkedTable(table, found, note);
            // In the flat form two blanks set the tables off below their graph; in a submenu the
            // nesting shows that already.
            const std::string entry = (nested ? "" : "  ") + fileNameOfGraphicsLibraryMenu(found) + note;
            if (!addPopupMenuItem(popup.get(), nested ? graphCommand : 0, entry.c_str(), command++, 1)) return;
            choices.push_back({true, found});
        }
    }
    // The point holds x in its upper and y in its lower 16 bits: 0x00640032 is x 100, y 50. The
    // unsigned cast keeps the shift from spreading a sign bit into x.
    int32_t x = static_cast<int32_t>(static_cast<uint32_t>(point) >> 16), y = point & 0xFFFF;
    mapWindowPoint(nullptr, view->list->window, &x, &y);
    const int32_t chosen = runPopupMenu(popup.get(), static_cast<int16_t>(x), static_cast<int16_t>(y));
    // The lower bound also leaves out the title, which has command 1; a result outside the list
    // opens nothing.
    if (chosen >= kFirstLinked && chosen - kFirstLinked < static_cast<int32_t>(choices.size()))
        openLinkedChoice(view, choices[static_cast<size_t>(chosen - kFirstLinked)]);
}

uint8_t enabledIf(bool on) { return on ? 1 : 0; }

} // namespace

// Goes through the selected items in list order. A file not shown in a window may be opened hidden
// and closed again for this, so the cost grows with the selection.
std::vector<LinkedGraph> collectLinkedTables(GraphicsLibraryView* view, bool withTablesOnly) {
    std::vector<LinkedGraph> graphs;
    for (const std::string& path : selectedPaths(view)) {
        LinkedGraph graph{path, linkedTablesOfFile(path)};
        if (withTablesOnly && graph.tables.empty()) continue;
        graphs.push_back(std::move(graph));
    }
    return graphs;
}

std::vector<LibraryMenuEntry> buildGraphicsLibraryMenu(GraphicsLibraryView* view, int32_t index) {
    const bool item = isOnItem(view, index), listing = hasListing(view), selection = hasSelection(view, index);
    int16_t& flags = view->library.flags;
    // Building the menu changes the library record: without a usable selection the all-selected
    // flag is cleared. This has to come before the entries are made, as the text of the select-all
    // entry depends on the flag.
    if (!selection) flags = static_cast<int16_t>(flags & ~libraryAllSelected);
    using namespace ids::grapheditor;
    const LibraryMenuEntry separator{0, 0, "-", 0};
    const std::string reopenText = resText(ids::graph::reopenItemText);
    // In the flags, 1 enables an entry, 2 marks it and 4 makes it a submenu, so the reopen entry
    // has 3 when marked and 1 otherwise. An entry inside a submenu names the submenu's command as
    // its parent, and the parent stands before it in the list.
    return {
        {lc::about, 0, resText(libraryAbout), enabledIf(item)},
        separator,
        {lc::newSubmenu, 0, resText(libraryNew), 1 | 4},
        {lc::newGraph, lc::newSubmenu, resText(libraryNewGraph), 1},
        {lc::newTable, lc::newSubmenu, resText(libraryNewTable), 1},
        {lc::newLibraryBelow, lc::newSubmenu, resText(libraryNewLibraryBelow), 1},
        {lc::open, 0, resText(libraryOpenFile), 1},
        separator,
        {lc::refresh, 0, resText(libraryRefresh), 1},
        {lc::selectAll, 0, resText((flags & libraryAllSelected) ? libraryDeselectAll : librarySelectAll),
         enabledIf(listing)},
        {lc::sort, 0, resText((flags & librarySortedByDate) ? librarySortByName : librarySortByDate),
         enabledIf(listing)},
        separator,
        {lc::information, 0, resText(libraryInformation), enabledIf(selection)},
        {lc::edit, 0, resText(menuEditSymbol), enabledIf(selection)},
        {lc::editWithTables, 0, resText(libraryOpenWithTables), enabledIf(selection)},
        {lc::linkedTables, 0, resText(libraryLinkedTables) + "...", enabledIf(selection)},
        {lc::print, 0, resText(libraryPrint), enabledIf(selection)},
        {lc::exportGraphs, 0, resText(libraryExport), enabledIf(selection)},
        {lc::deleteGraph, 0, resText(libraryDeleteGraph), enabledIf(item)},
        separator,
        {lc::programSubmenu, 0, resText(libraryProgram), 1 | 4},
        {lc::newLibrary, lc::programSubmenu, resText(libraryNewLibrary), 1},
        {lc::preferences, lc::programSubmenu, resText(libraryPreferences), 1},
        {lc::clearReopen, lc::programSubmenu, resText(libraryClearReopen), 1},
        separator,
        {lc::help, 0, resText(libraryHelp), 1},
        separator,
        {lc::close, 0, resText(nodeClose), 1},
        {lc::reopenAtStart, 0, reopenText, static_cast<uint8_t>(1 | (isReopenMarked(view->library.indexPath) ? 2 : 0))},
        {lc::exitProgram, 0, resText(libraryExitProgram), 1},
    };
}

// Prints the selected graph files with the print dialog; the list of
// malloc'd names goes to the printing, which frees it.
static void printSelectedGraphs(GraphicsLibraryView* view) {
    DynArray list{};
    initArray(&list, sizeof(char*));
    for (const std::string& path : selectedPaths(view)) {
        char* name = static_cast<char*>(std::malloc(path.size() + 1));
        if (!name) break;
        std::memcpy(name, path.c_str(), path.size() + 1);
        if (!appendArrayItem(&list, &name)) {
            std::free(name);
            break;
        }
    }
    printGraphFiles(nullptr, &list, "", 0);
    for (int32_t i = 0; i < list.count; ++i) std::free(*static_cast<char**>(getArrayItem(&list, i)));
    freeArray(&list);
}

// Builds the entries for the item at the index, shows them at the point and passes the chosen
// command on with the same index and point, which deleting and the linked-tables menu need.
void runGraphicsLibraryMenu(GraphicsLibraryView* view, int32_t index, int32_t point) {
    const std::vector<LibraryMenuEntry> entries = buildGraphicsLibraryMenu(view, index);
    std::unique_ptr<PopupMenu, void (*)(PopupMenu*)> popup(createPopupMenu(), destroyPopupMenu);
    if (!popup) return;
    for (const LibraryMenuEntry& e : entries)
        if (!addPopupMenuItem(popup.get(), e.submenu, e.text.c_str(), e.command, e.flags)) return;
    int32_t x = static_cast<int32_t>(static_cast<uint32_t>(point) >> 16), y = point & 0xFFFF;
    mapWindowPoint(nullptr, view->list->window, &x, &y);
    const int32_t chosen =
        runPopupMenu(popup.get(), static_cast<int16_t>(x - kMenuOffset), static_cast<int16_t>(y + kMenuOffset));
    // The menu is destroyed before the command runs, since commands can open dialogs and further
    // menus or close this window.
    popup.reset();
    if (chosen > 0) runGraphicsLibraryCommand(view, static_cast<int16_t>(chosen), index, point);
}

void runGraphicsLibraryCommand(GraphicsLibraryView* view, int16_t command, int32_t index, int32_t point) {
    // A copy, so the name does not depend on the view while a command runs.
    const std::string folder = view->library.folder;
    switch (command) {
        case lc::about: showAboutBox(); break;
        case lc::newGraph: newGraphInFolder(folder); break;
        case lc::newTable: newTableInFolder(folder); break;
        case lc::newLibraryBelow:
        // Both entries do the same; the null directory lets the user choose the folder.
        case lc::newLibrary: newGraphicsLibrary(nullptr, 0); break;
        case lc::open: cmdFileOpen(); break;
        case lc::refresh:
            // The order matters: the scan settles which items exist, the previews are filled for
            // those, and the list is redrawn last.
            scanLibraryFolder(view);
            fillLibraryPreviews(view, -1);
            refreshListView(view->list);
            break;
        case lc::selectAll: toggleSelectAll(view); break;
        case lc::sort: toggleSort(view); break;
        case lc::edit:
            for (const std::string& path : selectedPaths(view)) openGraphWindow(path.c_str(), 0, 0, 1, 0, 0, 0);
            break;
        case lc::editWithTables: editWithTables(view); break;
        case lc::linkedTables: showLinkedTablesMenu(view, point); break;
        case lc::deleteGraph: deleteItemFile(view, index); break;
        case lc::exportGraphs: exportGraphFiles(selectedPaths(view)); break;
        case lc::print: printSelectedGraphs(view); break;
        case lc::preferences: runPreferencesDialog(); break;
        case lc::clearReopen: clearReopenMarks(); break;
        case lc::help: showHelpPanel(kLibraryHelpPanel); break;
        // Destroys the window the view belongs to, so nothing after this case may use the view.
        case lc::close: destroyWindow(view->list->window); break;
        case lc::reopenAtStart: toggleReopen(view); break;
        case lc::exitProgram: closeMainWindow(); break;
        // Information has no action.
        default: break;
    }
}
