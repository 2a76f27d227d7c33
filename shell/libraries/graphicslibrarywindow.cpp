// The graphics library window: opening, items, previews, drawing and the
// window's messages.
#include "shell/libraries/graphicslibrarywindow.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/national.h"
#include "framework/files/files.h"
#include "framework/files/filetype.h"
#include "framework/resources/dateformat.h"
#include "framework/resources/reslib.h"
#include "views/fileselect.h"
#include "views/listview.h"
#include "framework/windows/canvas.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/dragdrop.h"
#include "framework/windows/form.h"
#include "framework/windows/hintnote.h"
#include "framework/windows/window.h"
#include "framework/windows/windowhelp.h"
#include "graph/editor/graphfilepreview.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphprefs.h"
#include "graphics/draw.h"
#include "graphics/fontman.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"
#include "graphics/textout.h"
#include "graphics/vgc.h"
#include "platform/os/file.h"
#include "platform/win/window.h"
#include "resources/stringids.h"
#include "shell/libraries/graphicslibraryfile.h"
#include "shell/libraries/graphicslibrarymenu.h"
#include "shell/libraries/librarydrop.h"
#include "shell/libraries/librarygrid.h"
#include "shell/graphicslibraryops.h"
#include "shell/libraries/libraryitemlayout.h"
#include "shell/programsettings.h"
#include "shell/recentfiles.h"

namespace {

// Title bar, sizing border, vertical scroll bar.
constexpr uint32_t kLibraryWindowStyle = 0x59;
// Doubles as the window's help panel and as the panel named by the first-click hint, so both lead
// to the same text.
constexpr int16_t kGraphicsLibraryWindowLibraryHelpPanel = 11003;
constexpr int16_t kCellWidth = 150, kCellHeight = 160;
constexpr int32_t kPreviewBox = 136;
constexpr int32_t kNameBaseline = 147, kDateBaseline = 157;
// The default window: a 150 x 200 client, 16 pels further for each library
// window already open, reaching to 299 pels short of the screen's right edge.
constexpr int32_t kDefaultClientWidth = 150, kDefaultClientHeight = 200;
// With n library windows already open the default frame starts at 16 * n - 8, so the first one
// begins at -8 and the third at 24; placeWindow later lifts negative client coordinates to 0.
constexpr int32_t kCascadeStep = 16, kCascadeStart = -8, kRightMargin = 299;
// Kept free at the bottom of the screen.
constexpr int32_t kScreenReserve = 32;
constexpr int32_t kMinStoredWidth = 150, kMinStoredHeight = 160, kWidthMargin = 24, kMinStoredY = 24;
// The label font: 8 pt of the first face for "*" of generic kind 4.
constexpr int32_t kLabelSize = 8000;
constexpr int16_t kLabelFontFlags = 2, kLabelFontKind = 4;
// Previews are read in steps of this many milliseconds, one step a tick.
constexpr int32_t kPreviewTick = 10, kPreviewStep = 40;
// Message 3 shows the library hint once per settings file.
constexpr int32_t kLibraryHintShown = 0x0002;
constexpr int kLibraryHintTemplate = 0;
// Posted when an item's file may have gone.
constexpr int32_t kPruneMissingMessage = qplmsg::firstApplication + 100;

// Global: the date pattern of the library windows (the system's date and time
// patterns), built when the first window opens.
DateToken libraryDatePattern[32] = {};

bool isLibraryWindow(const QplWindow* w) { return w && w->kindCode == kGraphicsLibraryWindowKind; }

// The file name without directory and without its last extension.
std::string labelOf(const std::string& path) {
    // Just the last dot is cut: "lib/sales.2.QGF" gives "sales.2", and a name without a dot stays
    // whole. The directory goes first, so a dot in a folder name cannot cut the label.
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

// Date and time each fit in 16 bytes with their terminator, so the joined pattern has at most 15 +
// 1 + 15 = 31 characters and needs 32 with its end, just the size of libraryDatePattern. Raising
// either buffer means raising that array too, otherwise the size test leaves the pattern as it
// was.
void buildDatePattern() {
    char date[16] = "", time[16] = "";
    getNationalSetting(national::datePattern, date);
    getNationalSetting(national::timePattern, time);
    const std::string pattern = std::string(date) + " " + time;
    if (pattern.size() + 1 > std::size(libraryDatePattern)) return;
    parseDateFormat(libraryDatePattern, pattern.c_str());
}

// Turns a file's write time into local calendar time. Items store this value and not the raw
// seconds, so code that checks whether a file has changed must convert its new time through here
// before comparing. The value stays 0 if makeDateValue does not set it.
DateValue dateOfFileTime(int64_t seconds) {
    const os::LocalTime t = os::toLocalTime(seconds);
    DateParts parts{static_cast<int16_t>(t.year),
                    static_cast<int16_t>(t.month),
                    static_cast<int16_t>(t.day),
                    static_cast<int16_t>(t.hour),
                    static_cast<int16_t>(t.minute),
                    static_cast<int16_t>(t.second),
                    0};
    DateValue value = 0;
    makeDateValue(parts, value);
    return value;
}

// Date and text are set together, because sorting and change checks read the date while drawing
// reads the prepared text. The text is cleared before the formatter gets it, so nothing of an
// earlier date can remain.
void setItemDate(LibraryItem& item, int64_t seconds) {
    item.date = dateOfFileTime(seconds);
    item.dateText.clear();
    formatCalendarValue(libraryDatePattern, item.date, item.dateText, 1);
}

// Frees the pixel data first, while the structure that refers to it still exists, then the
// structure itself. The caller's pointer is set to null, so a second call on the same item does
// nothing.
void freePreview(PixelImage*& image) {
    if (!image) return;
    freeImageData(image);
    freeMem(image);
    image = nullptr;
}

GraphicsLibraryView* viewOfList(QplListView* list) { return static_cast<GraphicsLibraryView*>(list->userData); }

// The preview of the file, or null when it has none that can be read.
PixelImage* readPreview(const std::string& path) {
    PixelImage* image = nullptr;
    readGraphPreviewQuietly(path.c_str(), &image);
    return image;
}

// A linear search by exact path. The index holds until the list is next sorted or an item is
// removed, so callers use it at once and do not keep it.
int32_t findItemByPath(GraphicsLibraryView* view, const std::string& path) {
    for (int32_t i = 0; i < countLibraryItems(view); ++i)
        if (libraryItemAt(view, i)->path == path) return i;
    return -1;
}

// Appends an item; false after the out-of-memory message (the item freed).
bool appendItem(GraphicsLibraryView* view, LibraryItem* item) {
    // On success the list holds the pointer, but the item still belongs to this code:
    // removeLibraryItem or freeItems deletes it later.
    if (appendListViewItem(view->list, item)) return true;
    freePreview(item->preview);
    delete item;
    return false;
}

void drawPreview(Vgc* vgc, const PixelImage* image, int32_t x, int32_t y) {
    // The fitted preview is centred in a box 150 wide and 136 high that starts one pel below the
    // cell's top. A fitted size of 100 x 50 lands at x + 25 and y + 1 + 43 = y + 44, which keeps
    // it above the name's baseline at 147.
    const PreviewSize size = fitLibraryPreview(image->width, image->height);
    const Rect place{x + (kCellWidth - size.width) / 2, y + 1 + (kPreviewBox - size.height) / 2, size.width,
                     size.height};
    drawImage(vgc, place, image, 0);
}

int32_t textWidthOf(Vgc* vgc, const std::string& text) {
    int32_t width = 0, leading = 0, trailing = 0;
    getTextWidth(vgc, text.c_str(), &width, &leading, &trailing);
    return width;
}

void drawCentred(Vgc* vgc, const std::string& text, int32_t x, int32_t baseline) {
    // Text wider than the cell would start left of it, since the offset turns negative: 170 pels
    // in a cell of 150 starts at x - 10. File names are therefore shortened before they come here.
    drawText(vgc, x + (kCellWidth - textWidthOf(vgc, text)) / 2, baseline, text.c_str());
}

void drawLibraryItem(QplListView* list, int32_t, int16_t x, int16_t y, int16_t, void* data) {
    auto* item = static_cast<LibraryItem*>(data);
    if (!item) return;
    Vgc* vgc = list->vgc;
    if (item->preview) drawPreview(vgc, item->preview, x, y);
    // Must come before the texts are measured, because the centring depends on the width in the
    // label font.
    setTextAttr(vgc, viewOfList(list)->labelText);
    vgc->drawMode = 2;
    drawCentred(vgc, item->dateText, x, y + kDateBaseline);
    drawCentred(vgc, libraryItemLabel(viewOfList(list), *item), x, y + kNameBaseline);
    // The drawing surface is shared by the whole list, so the mode is put back for whatever is
    // painted next.
    vgc->drawMode = 1;
}

void rememberRect(GraphicsLibraryView* view) {
    const Rect& r = view->list->window->client;
    // An empty client area is ignored, so the last usable rectangle stays in the library and is
    // the one written to the index when the window closes.
    if (r.w <= 0 || r.h <= 0) return;
    view->library.x = r.x;
    view->library.y = r.y;
    view->library.width = r.w;
    view->library.height = r.h;
}

// Frees the items but leaves their entries in the list, which then point to freed memory. It
// therefore fits just the destroy case, where the list is not used for items again; a single item
// goes through removeLibraryItem.
void freeItems(GraphicsLibraryView* view) {
    for (int32_t i = 0; i < countLibraryItems(view); ++i) {
        LibraryItem* item = libraryItemAt(view, i);
        freePreview(item->preview);
        delete item;
    }
}

// The first click of fresh settings goes on to do its work; the hints come
// beside it at the next move without a button held (not in the middle of a
// drag), as a note that takes no input.
void noteFirstLibraryClick(GraphicsLibraryView* view, const QplMouseEvent* event) {
    int32_t& flags = graphPreferences().preferenceFlags;
    if (!event || !event->down || (flags & kLibraryHintShown)) return;
    // The flag is set at the click and not when the note appears, so later clicks do not ask for
    // the hint again even if this window closes before showing it.
    flags |= kLibraryHintShown;
    view->hintDue = true;
}

void showDueLibraryHint(GraphicsLibraryView* view) {
    // The hint stays due while the list is tracking the mouse or another handler has taken over
    // the window, and a later mouse move tries again.
    if (!view->hintDue || view->list->tracking || view->list->window->overrideHandler) return;
    view->hintDue = false;
    showHintNote("RSCHINTS", kLibraryHintTemplate, kGraphicsLibraryWindowLibraryHelpPanel);
}

void pruneMissingItems(GraphicsLibraryView* view) {
    bool removed = false;
    // Runs from the end, because a removal shifts the items behind it; going forwards would skip
    // the one that moves into the gap. The list is redrawn once at the end, and not at all if no
    // file was missing.
    for (int32_t i = countLibraryItems(view) - 1; i >= 0; --i) {
        if (fileExists(libraryItemAt(view, i)->path.c_str())) continue;
        removeLibraryItem(view, i);
        removed = true;
    }
    if (removed) refreshListView(view->list);
}

void startPreviewFilling(GraphicsLibraryView* view) {
    // Starts no timer when nothing is left to read. The timer case of libraryWindowEvent stops it
    // once fillLibraryPreviews reports that it has reached the end.
    if (view->nextPreview < countLibraryItems(view)) setWindowTimer(view->list->window, kPreviewTick);
}

void openItemFile(const LibraryItem* item) {
    if (item) openGraphWindow(item->path.c_str(), 0, 0, 1, 0, 0, 0);
}

int16_t libraryWindowEvent(QplListView* list, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphicsLibraryView* view = viewOfList(list);
    // The destroy case clears the list's user data, so messages that still arrive afterwards end
    // here and do not reach the deleted view.
    if (!view) return 0;
    switch (msg) {
        case qplmsg::mouseButton: noteFirstLibraryClick(view, reinterpret_cast<const QplMouseEvent*>(mp1)); return 0;
        case qplmsg::mouseMove: showDueLibraryHint(view); return 0;
        case qplmsg::help: showHelpPanel(kGraphicsLibraryWindowLibraryHelpPanel); return 1;
        case qplmsg::size:
        case qplmsg::moved: rememberRect(view); return 0;
        case qplmsg::timer:
            // Each tick reads previews for about 40 ms and then returns to the message loop, so a
            // large folder fills in while the window stays usable.
            if (fillLibraryPreviews(view, kPreviewStep)) setWindowTimer(list->window, 0);
            return 1;
        // The order matters: the timer stops first, the rectangle is taken while the window still
        // has one, and the index is written before the view holding the library is deleted. A view
        // marked as not shown writes no index.
        case qplmsg::destroy:
            setWindowTimer(list->window, 0);
            rememberRect(view);
            if (view->shown) writeGraphicsLibraryIndex(view->library);
            freeItems(view);
            list->userData = nullptr;
            delete view;
            return 0;
        case qplmsg::dragOver:
            return acceptLibraryDrag(list, view->draggingOut, static_cast<FileType>(mp1), &view->feedback);
        case qplmsg::dragLeave:
            if (!view->draggingOut) showDropFeedback(list, &view->feedback, false);
            return 0;
        case qplmsg::drop: {
            // A drop of the library's own item back onto it is taken as handled without doing
            // anything, since the file is already in the folder.
            if (view->draggingOut) return 1;
            showDropFeedback(list, &view->feedback, false);
            const auto* path = reinterpret_cast<const char*>(mp1);
            if (isLibraryDropType(getFileType(path))) {
                // Receives the path of the file in the library folder, which is what the list is
                // keyed on; the dropped path may lie elsewhere. The list is redrawn just when both
                // the adding and the item update succeed.
                std::string added;
                if (addDroppedFileToFolder(path, view->library.folder, added) && updateLibraryItem(view, added))
                    refreshListView(list);
            }
            return 1;
        }
        case listevent::selected: {
            const LibraryItem* item = libraryItemAt(view, static_cast<int32_t>(mp1));
            // Removed once the list view is done with the selection.
            if (item && !fileExists(item->path.c_str())) postWindowMessage(list->window, kPruneMissingMessage, 0, 0);
            return 0;
        }
        case kPruneMissingMessage: pruneMissingItems(view); return 1;
        case listevent::activate: openItemFile(libraryItemAt(view, static_cast<int32_t>(mp1))); return 0;
        case listevent::dragStart: {
            const LibraryItem* item = libraryItemAt(view, static_cast<int32_t>(mp1));
            if (!item) return 0;
            // Marks the drag as the library's own while startFileDrag runs, so that dragOver,
            // dragLeave and drop messages arriving in that time can tell it from a file coming
            // from outside.
            view->draggingOut = 1;
            startFileDrag(list->window, item->path.c_str());
            view->draggingOut = 0;
            return 0;
        }
        case listevent::contextMenu:
            // The close command of the menu deletes the view, so nothing after this call may touch
            // it.
            runGraphicsLibraryMenu(view, static_cast<int32_t>(mp1), static_cast<int32_t>(mp2));
            return 1;
        case kGraphFileSavedMessage: {
            // A save reaches the window for graph files in other folders too; those are answered
            // without touching the list. For a file in this folder the item is renewed or, if new,
            // added.
            const std::string path = reinterpret_cast<const char*>(mp1);
            if (!isSavedIntoLibraryFolder(path, view->library.folder)) return 1;
            updateLibraryItem(view, path);
            refreshListView(list);
            return 1;
        }
        default: return 0;
    }
}

void afterBackground(QplListView* list) {
    if (GraphicsLibraryView* view = viewOfList(list)) setTextAttr(list->vgc, view->labelText);
}

// Called by findWindow for windows of other kinds as well; graphicsLibraryViewOf gives null for
// those, so they simply do not match.
int32_t isLibraryWindowPredicate(QplWindow* w, void* path) {
    GraphicsLibraryView* view = graphicsLibraryViewOf(w);
    return view && sameLibraryIndexPath(view->library.indexPath, *static_cast<const std::string*>(path)) ? 1 : 0;
}

struct ScreenArea {
    int32_t width, usableHeight;
};

ScreenArea screenArea() {
    int16_t w = 0, h = 0;
    getWindowSize(getMainWindow(), &w, &h);
    // The height loses 32 pels here, so the placement functions work with the reduced height and
    // must not subtract the reserve again.
    return {w, h - kScreenReserve};
}

// The client of the default frame for the n-th library window.
Rect defaultClient(QplWindow* window, int32_t n, const ScreenArea& screen) {
    const Rect client{0, 0, kDefaultClientWidth, kDefaultClientHeight};
    Rect frame{};
    calcFrameRect(window, &client, &frame, 0);
    // The calculated frame lends just its height; position and width are replaced. On a screen
    // 1280 wide with n = 2 the frame starts at 24 and is 1280 - 32 - 299 = 949 wide, so it ends at
    // 973. With n = 0 it runs from -8 to the same 973: the right edge stays put while the left one
    // steps in.
    const int32_t edge = kCascadeStep * n + kCascadeStart;
    frame = Rect{edge, edge, screen.width - kCascadeStep * n - kRightMargin, frame.h};
    Rect out{};
    calcFrameRect(window, &frame, &out, 1);
    return out;
}

// A stored rectangle kept inside the screen.
Rect adjustStoredRect(GraphicsLibrary l, const ScreenArea& screen) {
    // Takes the library by value, so the stored numbers change just when placeWindow writes the
    // result back. Size is settled before position, because the last two tests need the final
    // size. A window that would overhang goes to 0 on that axis and is not merely shifted: on a
    // 1024 x 768 screen, usable height 736, x 900 with width 300 gives x 0, and y 500 with height
    // 300 gives y 0.
    if (l.width <= kMinStoredWidth) l.width = kMinStoredWidth;
    l.width = std::min(l.width, screen.width - kWidthMargin);
    if (l.height <= kMinStoredHeight) l.height = kMinStoredHeight;
    l.height = std::min(l.height, screen.usableHeight);
    if (l.x < 1) l.x = 0;
    l.x = std::min(l.x, screen.width);
    if (l.y < kMinStoredY + 1) l.y = kMinStoredY;
    l.y = std::min(l.y, screen.usableHeight);
    if (l.x + l.width > screen.width) l.x = 0;
    if (l.y + l.height > screen.usableHeight) l.y = 0;
    return Rect{l.x, l.y, l.width, l.height};
}

Rect placeWindow(QplWindow* window, GraphicsLibrary& library, int32_t n) {
    const ScreenArea screen = screenArea();
    Rect r =
        library.width > 0 && library.height > 0 ? adjustStoredRect(library, screen) : defaultClient(window, n, screen);
    // Applies to stored and default rectangles alike. A negative start is raised to 0 first, then
    // an overhanging window is shifted back by its excess: x 100 and width 949 on a screen 1024
    // wide gives x 75.
    if (r.w != 0 && r.h != 0) {
        r.x = std::max(r.x, 0);
        r.y = std::max(r.y, 0);
        if (r.x + r.w > screen.width) r.x = screen.width - r.w;
        if (r.y + r.h > screen.usableHeight) r.y = screen.usableHeight - r.h;
    }
    // The rectangle really used is kept in the library, so an index written before the window is
    // moved or sized already holds valid numbers.
    library.x = r.x;
    library.y = r.y;
    library.width = r.w;
    library.height = r.h;
    return r;
}

void setLabelText(GraphicsLibraryView* view) {
    view->labelText = kDefaultTextAttr;
    view->labelText.colour = {0, 0, 0, 0};
    view->labelText.size = kLabelSize;
    view->labelText.fontId = getFontIdByName(kLabelFontFlags, kLabelFontKind, "*", 0, 0);
}

// Gives the folder one spelling before the index path is made from it: "graphs/new//" becomes
// "graphs/new". A lone "/" is kept, as removing it would leave an empty name.
std::string withoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// Turns down each file the dialog asks about, as a folder is wanted and not a file.
int16_t acceptNoFile(const char*, int16_t) { return 0; }

// The folder the user chooses, starting in (and updating) the last
// directory opened; empty when cancelled.
std::string chooseLibraryFolder() {
    const char* filters[1] = {getResString(ids::graph::chooseDirectoryTitle)};
    if (!filters[0]) filters[0] = "";
    FileRequest request;
    initFileRequest(&request);
    request.acceptEmptyName = 1;
    request.title = getResString(ids::graph::chooseLibraryFolderTitle);
    request.filterCount = 1;
    request.filterTexts = filters;
    request.acceptFile = acceptNoFile;
    char name[kMaxPath] = "";
    // The file name that comes back is not used; the answer is the directory the dialog leaves in
    // the program settings. That is also why an empty name has to be accepted.
    if (!selectFile(&request, programSettings.lastOpenDir, kMaxPath, name, kMaxPath)) return {};
    return programSettings.lastOpenDir;
}

} // namespace

GraphicsLibraryView* graphicsLibraryViewOf(QplWindow* window) {
    // The view is two steps away: the window's user data is the list and the list's user data is
    // the view. The kind is tested first because the casts are unchecked and another kind of
    // window may keep something else there.
    if (!isLibraryWindow(window)) return nullptr;
    auto* list = static_cast<QplListView*>(window->userData);
    return list ? viewOfList(list) : nullptr;
}

std::string libraryItemLabel(GraphicsLibraryView* view, const LibraryItem& item) {
    Vgc* vgc = view->list->vgc;
    // Shortening measures the text with the surface's current font, so the label attributes must
    // be set first. They remain set after the call.
    setTextAttr(vgc, view->labelText);
    return shortenLibraryLabel(labelOf(item.path), [vgc](const std::string& text) { return textWidthOf(vgc, text); });
}

LibraryItem* libraryItemAt(GraphicsLibraryView* view, int32_t index) {
    // Out-of-range indexes, such as the -1 for no item, give null, so event handlers can pass on
    // the list's numbers untested.
    if (index < 0 || index >= countLibraryItems(view)) return nullptr;
    return static_cast<LibraryItem*>(getListViewItem(view->list, index));
}

int32_t countLibraryItems(GraphicsLibraryView* view) { return getListViewCount(view->list); }

void removeLibraryItem(GraphicsLibraryView* view, int32_t index) {
    LibraryItem* item = libraryItemAt(view, index);
    if (!item) return;
    deleteListViewItem(view->list, index);
    freePreview(item->preview);
    delete item;
    // Items behind the removed one move down by one, so the next preview to read moves with them.
    // With nextPreview 5, removing item 2 makes it 4, while removing item 5 leaves it at 5, where
    // the following item now stands.
    if (view->nextPreview > index) --view->nextPreview;
}

// Adds new files and marks changed ones for a fresh preview, but does not drop items whose file
// has gone; pruneMissingItems does that. Previews are not read here, so items appear first and
// fillLibraryPreviews completes them. When memory runs out it returns 0, with the items added so
// far kept and sorted.
int16_t scanLibraryFolder(GraphicsLibraryView* view) {
    std::vector<os::DirEntry> entries;
    os::listDirectory(view->library.folder.c_str(), entries);
    // The files shown, by path: a file listed again with another write time
    // replaces its item instead of showing twice.
    std::unordered_map<std::string, int32_t> shown;
    // The indexes stay right during the loop below, because new items go to the end and sorting
    // waits until the loop is over.
    for (int32_t i = 0; i < countLibraryItems(view); ++i) shown.emplace(libraryItemAt(view, i)->path, i);
    int16_t result = 1;
    for (const os::DirEntry& entry : entries) {
        if (!entry.isRegular || entry.nameSubstituted || !os::matchName("*.QGF", entry.name.c_str())) continue;
        const std::string path = view->library.folder + "/" + entry.name;
        auto found = shown.find(path);
        if (found != shown.end()) {
            LibraryItem* item = libraryItemAt(view, found->second);
            if (dateOfFileTime(entry.mtime) == item->date) continue;
            // A pending item must hold no preview, since fillLibraryPreviews assigns the new one
            // without freeing an old one.
            freePreview(item->preview);
            item->previewPending = true;
            setItemDate(*item, entry.mtime);
            view->nextPreview = std::min(view->nextPreview, found->second);
            continue;
        }
        auto* item = new (std::nothrow) LibraryItem;
        if (!item) {
            showMessage(ids::graph::outOfMemory, 1);
            result = 0;
            break;
        }
        item->path = path;
        item->previewPending = true;
        setItemDate(*item, entry.mtime);
        if (!appendItem(view, item)) {
            result = 0;
            break;
        }
    }
    sortLibraryItems(view);
    return result;
}

// Returns 0 just when memory runs out. A path that is no regular file, an item that is up to date
// and a file without readable preview all return 1 with the list unchanged, so 1 does not mean
// that something was added. Sorting is left to the caller.
int16_t addLibraryItem(GraphicsLibraryView* view, const std::string& path) {
    os::PathInfo info;
    if (!os::statPath(path.c_str(), info) || !info.isRegular) return 1;
    const int32_t index = findItemByPath(view, path);
    if (index >= 0 && libraryItemAt(view, index)->date == dateOfFileTime(info.mtime)) return 1;
    PixelImage* preview = readPreview(path);
    if (!preview) return 1;
    if (index >= 0) {
        LibraryItem* item = libraryItemAt(view, index);
        freePreview(item->preview);
        item->preview = preview;
        item->previewPending = false;
        setItemDate(*item, info.mtime);
        return 1;
    }
    auto* item = new (std::nothrow) LibraryItem;
    if (!item) {
        freePreview(preview);
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    item->path = path;
    item->preview = preview;
    setItemDate(*item, info.mtime);
    return appendItem(view, item) ? 1 : 0;
}

int16_t updateLibraryItem(GraphicsLibraryView* view, const std::string& path) {
    const int32_t index = findItemByPath(view, path);
    int16_t result = 1;
    if (index < 0) {
        result = addLibraryItem(view, path);
    } else {
        os::PathInfo info;
        PixelImage* preview = os::statPath(path.c_str(), info) ? readPreview(path) : nullptr;
        // The new preview is read before the old one is freed, so an item whose file cannot be
        // read at the moment keeps its picture and date.
        if (!preview) return 0;
        LibraryItem* item = libraryItemAt(view, index);
        freePreview(item->preview);
        item->preview = preview;
        item->previewPending = false;
        setItemDate(*item, info.mtime);
    }
    sortLibraryItems(view);
    return result;
}

void sortLibraryItems(GraphicsLibraryView* view) {
    DynArray& entries = view->list->items;
    const int32_t n = entries.count;
    std::vector<LibraryItemKey> keys(static_cast<size_t>(n));
    std::vector<ListViewEntry> before(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // Whole list entries are copied, not just the item pointers, so whatever else the list
        // keeps in an entry travels with its item.
        before[static_cast<size_t>(i)] = *static_cast<ListViewEntry*>(getArrayItem(&entries, i));
        const auto* item = static_cast<const LibraryItem*>(before[static_cast<size_t>(i)].item);
        keys[static_cast<size_t>(i)] = {item->path, item->date, i};
    }
    // Each key carries its old position. If the sorted keys have the indexes 2, 0, 1, the first
    // place receives old entry 2, the second old entry 0 and the third old entry 1; reading from
    // the copy keeps overwritten entries available.
    sortLibraryItemKeys(keys, view->library.flags);
    for (int32_t i = 0; i < n; ++i)
        *static_cast<ListViewEntry*>(getArrayItem(&entries, i)) =
            before[static_cast<size_t>(keys[static_cast<size_t>(i)].index)];
    // Items waiting for their preview may stand anywhere now.
    view->nextPreview = 0;
}

// Reads pending previews from nextPreview on and returns 1 when the end is reached. A negative
// time means no limit. The clock is tested between items, so a single slow file can overrun the
// limit, and 0 reads nothing.
int16_t fillLibraryPreviews(GraphicsLibraryView* view, int32_t milliseconds) {
    const auto start = std::chrono::steady_clock::now();
    bool changed = false;
    while (view->nextPreview < countLibraryItems(view)) {
        if (milliseconds >= 0 && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(milliseconds))
            break;
        const int32_t index = view->nextPreview;
        LibraryItem* item = libraryItemAt(view, index);
        if (!item->previewPending) {
            ++view->nextPreview;
            continue;
        }
        // Cleared before reading, so a file is tried once for each time it is marked pending.
        item->previewPending = false;
        item->preview = readPreview(item->path);
        changed = true;
        // A file without readable preview is not listed.
        if (!item->preview)
            removeLibraryItem(view, index);
        else
            ++view->nextPreview;
    }
    if (changed) refreshListView(view->list);
    return view->nextPreview >= countLibraryItems(view) ? 1 : 0;
}

QplWindow* findGraphicsLibraryWindow(const char* indexPath) {
    std::string path = indexPath;
    return findWindow(isLibraryWindowPredicate, &path);
}

QplWindow* openGraphicsLibraryWindow(const GraphicsLibrary& library) {
    // One index has at most one window here: a second one would keep its own copy of the library
    // and write the same index when closing.
    if (QplWindow* open = findGraphicsLibraryWindow(library.indexPath.c_str())) {
        raiseWindow(open);
        return open;
    }
    buildDatePattern();
    auto* view = new (std::nothrow) GraphicsLibraryView;
    if (!view) {
        showMessage(ids::graph::outOfMemory, 1);
        return nullptr;
    }
    view->library = library;
    // Counted before the new window is created, so the first library window gets 0 and the cascade
    // starts at its first step.
    const int32_t n = countWindows(qpltype::document, kGraphicsLibraryWindowKind, 0);
    QplListView* list = createListView(nullptr, kLibraryWindowStyle, kGraphicsLibraryWindowKind, view);
    if (!list) {
        delete view;
        return nullptr;
    }
    view->list = list;
    QplWindow* window = list->window;
    window->helpPanel = kGraphicsLibraryWindowLibraryHelpPanel;
    list->eventCallback = libraryWindowEvent;
    list->paintItem = drawLibraryItem;
    list->paintBackground = paintLibraryGrid;
    list->afterBackground = afterBackground;
    setWindowTitle(window, view->library.indexPath.c_str());
    setLabelText(view);
    const Rect place = placeWindow(window, view->library, n);
    setListViewCellSize(list, kCellWidth, kCellHeight);
    // Redrawing is off while the folder is read, so the list is not painted for each appended
    // item. It is switched on again before the result is tested, so both outcomes leave it on.
    setListViewRedraw(list, 0);
    const int16_t listed = scanLibraryFolder(view);
    setListViewRedraw(list, 1);
    if (!listed || !showWindow(window, &place)) {
        // A window that never showed leaves no index behind, and its going
        // does not end the program as a closed document window would.
        view->shown = false;
        // The view is not deleted here: destroying the window sends the destroy event, which frees
        // the items and the view.
        win::destroyWindow(window->frameHwnd);
        return nullptr;
    }
    addRecentFile(nullptr, view->library.indexPath.c_str());
    startPreviewFilling(view);
    return window;
}

QplWindow* openGraphicsLibrary(const char* indexPath) {
    if (QplWindow* open = findGraphicsLibraryWindow(indexPath)) {
        raiseWindow(open);
        return open;
    }
    std::optional<GraphicsLibrary> library = readGraphicsLibraryIndex(indexPath);
    return library ? openGraphicsLibraryWindow(*library) : nullptr;
}

// A null or empty folder brings up the folder dialog. Returns 0 when that is cancelled or when the
// library cannot be made or opened, and 1 also when an existing library was opened instead of a
// new one.
int16_t newGraphicsLibrary(const char* folder, int16_t writeIndex) {
    std::string chosen = folder && *folder ? std::string(folder) : chooseLibraryFolder();
    if (chosen.empty()) return 0;
    std::optional<GraphicsLibrary> library = newLibraryForFolder(withoutTrailingSlashes(chosen));
    if (!library) return 0;
    // An index that exists is the library's, also when it cannot be read:
    // it is never written over by a new one.
    if (fileExists(library->indexPath.c_str())) return openGraphicsLibrary(library->indexPath.c_str()) ? 1 : 0;
    QplWindow* window = openGraphicsLibraryWindow(*library);
    if (!window) return 0;
    if (writeIndex) {
        // The view's library is preferred over the local one, because opening the window has
        // stored the actual window rectangle in the view's copy.
        GraphicsLibraryView* view = graphicsLibraryViewOf(window);
        writeGraphicsLibraryIndex(view ? view->library : *library);
    }
    return 1;
}

namespace {

// Reduces the window pointer to the 1 or 0 that the operations table expects.
int16_t openLibraryIndexFile(const char* path) { return openGraphicsLibrary(path) ? 1 : 0; }

constexpr GraphicsLibraryOps kGraphicsLibraryOps{
    .createGraphicsLibrary = newGraphicsLibrary,
    .openGraphicsLibrary = openLibraryIndexFile,
};

} // namespace

// Hands over the address of a constant with static lifetime, so the table stays valid for as long
// as the program runs.
void installGraphicsLibraryWindows() { setGraphicsLibraryOps(&kGraphicsLibraryOps); }
