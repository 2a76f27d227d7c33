// The window of a graphics library: a list view of the graph files of the
// library folder, each cell the file's preview with its name and date. The
// window is opened from its index file or for a folder, keeps its items in
// date or name order, follows the files saved into the folder, and writes
// its index when it closes. Its context menu is in graphicslibrarymenu.h.
#pragma once
#include <cstdint>
#include <string>

#include "framework/base/date.h"
#include "framework/base/rect.h"
#include "graphics/attributes.h"
#include "shell/libraries/graphicslibraryindex.h"
#include "shell/libraries/librarygrid.h"
#include "shell/libraryops.h"

struct PixelImage;
struct QplListView;
struct QplWindow;

// The message a graph window's save sends to the library windows (mp1: the
// saved file's path).
inline constexpr int32_t kGraphFileSavedMessage = 282;

// One graph file shown. Owned by the window's view.
struct LibraryItem {
    std::string path;
    PixelImage* preview = nullptr;
    // Listed but its preview not read yet: the window fills previews in
    // after its first paint.
    bool previewPending = false;
    DateValue date = 0; // the file's last write time
    std::string dateText;
};

// The state of one open library window.
struct GraphicsLibraryView {
    QplListView* list = nullptr;
    GraphicsLibrary library;
    int16_t draggingOut = 0; // 1 while one of its own items is dragged out
    TextAttr labelText{};
    LibraryDropFeedback feedback{};
    int32_t nextPreview = 0; // no item before this one waits for its preview
    bool shown = true;       // false for a window whose opening failed
    bool hintDue = false;    // the first click was taken: the hints show at the next move
};

// Creates the library of `folder` or, with null or "", of a folder the user
// chooses; an existing index of the folder is opened instead. With
// writeIndex a new library writes its index at once, else when its window
// closes. 1 when a window is open.
int16_t newGraphicsLibrary(const char* folder, int16_t writeIndex);
// Reads the index file and opens (or raises) its window; null after a
// message.
QplWindow* openGraphicsLibrary(const char* indexPath);
// Opens the window of a library record (copied); an open window of the
// same index path is raised instead. Null after a message.
QplWindow* openGraphicsLibraryWindow(const GraphicsLibrary& library);
// The open library window of the index path (the extension compares without
// case, the rest exactly), or null.
QplWindow* findGraphicsLibraryWindow(const char* indexPath);
// The view of a library window, null for any other window.
GraphicsLibraryView* graphicsLibraryViewOf(QplWindow* window);

// The item at an index of the view, or null.
LibraryItem* libraryItemAt(GraphicsLibraryView* view, int32_t index);
int32_t countLibraryItems(GraphicsLibraryView* view);
// Lists every graph file of the folder not shown yet (previews to follow),
// then sorts. 0 after a message when memory ran out.
int16_t scanLibraryFolder(GraphicsLibraryView* view);
// Adds a graph file with its write time and preview unless an item of the
// same path and date is shown; a file without readable preview is not
// listed. 0 after a message when memory ran out.
int16_t addLibraryItem(GraphicsLibraryView* view, const std::string& path);
// A saved file: the item of the path gets the new preview and date, or the
// file is added; then the items are sorted.
int16_t updateLibraryItem(GraphicsLibraryView* view, const std::string& path);
// Sorts by the library's flags: date (oldest first), else name (byte-wise),
// else the listing order.
void sortLibraryItems(GraphicsLibraryView* view);
// Removes the item at the index and frees it.
void removeLibraryItem(GraphicsLibraryView* view, int32_t index);
// The file name as the item's cell shows it: without directory and last
// extension, shortened to the cell in the window's label font.
std::string libraryItemLabel(GraphicsLibraryView* view, const LibraryItem& item);
// Reads the previews still pending for at most `milliseconds` (below 0: all
// of them); items whose file has no readable preview go. 1 when none is left.
int16_t fillLibraryPreviews(GraphicsLibraryView* view, int32_t milliseconds);

// Installs the graphics library windows with the shell: creating and opening
// libraries.
void installGraphicsLibraryWindows();
