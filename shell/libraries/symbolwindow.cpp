// The symbol library window: listing, drawing, the window's messages, the
// context menu, pasting and dropping files into the library.
#include "shell/libraries/symbolwindow.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/filetype.h"
#include "framework/files/files.h"
#include "framework/files/streamfile.h"
#include "framework/files/targetname.h"
#include "framework/resources/reslib.h"
#include "views/fileselect.h"
#include "views/listview.h"
#include "framework/windows/canvas.h"
#include "framework/windows/clipboard.h"
#include "framework/windows/dragdrop.h"
#include "framework/windows/menus.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/clipboardpaste.h"
#include "graph/editor/graphdrop.h"
#include "graph/editor/graphclipboard.h"
#include "graph/editor/graphfilepreview.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/internalclipboard.h"
#include "graph/editor/selection.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"
#include "graphics/textout.h"
#include "graphics/vgc.h"
#include "platform/os/file.h"
#include "platform/win/sysvalues.h"
#include "resources/stringids.h"
#include "shell/libraries/librarygrid.h"
#include "shell/libraries/libraryitemlayout.h"
#include "shell/libraries/symbollibraries.h"
#include "shell/libraryops.h"
#include "shell/safewrite.h"

namespace {

constexpr uint32_t kWindowStyle = 0x59;
constexpr int16_t kSymbolWindowHelpPanel = 10008;
constexpr int32_t kGraphFileSaved = 282;
// Side of the square, in the upper part of a cell, in which a symbol's picture is centred.
constexpr int32_t kPreviewSide = 146;
// The owner tag of the graph windows the library opens for itself.
constexpr int32_t kInternalOwner = -1;

// One row of the list view, which holds a plain pointer to it. The item owns its preview, and
// freeItem releases both. Rows are kept in ascending order of path, on which lowerBound depends.
struct SymbolItem {
    std::string path;
    PixelImage* preview = nullptr;
    int64_t written = 0; // write time and size when the preview was read
    int64_t size = 0;
};

// State of one library window, reached through the list view's userData. openSymbolLibraryWindow
// creates it and destroySymbolWindow deletes it. The library is remembered by name, not by
// pointer, because the vector of libraries can move or lose its entries while the window is open.
struct SymbolLibraryView {
    QplListView* list = nullptr;
    std::string name; // of the library shown; names are unique
    int16_t draggingOut = 0;
    TextAttr label{};
    LibraryDropFeedback feedback{};
};

SymbolLibraryView* stateOf(QplListView* v) { return v ? static_cast<SymbolLibraryView*>(v->userData) : nullptr; }
SymbolItem* itemAt(QplListView* v, int32_t index) { return static_cast<SymbolItem*>(getListViewItem(v, index)); }

// Looks the library up afresh on each call and gives null once its entry is gone. The pointer
// holds only until the vector next grows or shrinks.
SymbolLibrary* libraryOf(const SymbolLibraryView* s) {
    for (SymbolLibrary& library : symbolLibraries())
        if (library.name == s->name) return &library;
    return nullptr;
}

void freeSymbolWindowPreview(PixelImage* image) {
    if (!image) return;
    freeImageData(image);
    freeMem(image);
}

void freeItem(SymbolItem* item) {
    freeSymbolWindowPreview(item->preview);
    delete item;
}

struct FileStamp {
    int64_t written = 0, size = 0;
};
FileStamp stampOf(const std::string& path) {
    os::PathInfo info;
    // A file that cannot be queried gets the stamp 0, 0.
    if (!os::statPath(path.c_str(), info)) return {};
    return {info.mtime, info.size};
}

std::string fileNameOfSymbolWindow(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinSymbolWindowPath(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// The path as a graph file's: a graph file's name kept as it is, any other
// with ".qgf" (setFormatExtension).
std::string withGraphExtension(const std::string& name) {
    // Leaves room for the four characters of ".qgf" and the terminating zero. A longer name is
    // returned unchanged and not cut, since a cut path would name another file.
    if (name.size() + 5 >= static_cast<size_t>(kMaxPath)) return name;
    char path[kMaxPath];
    std::snprintf(path, sizeof path, "%s", name.c_str());
    setFormatExtension(path, "QGF");
    return path;
}

// The first index whose path compares greater than or equal to `path`.
int32_t lowerBound(QplListView* v, const std::string& path) {
    // Items before low compare less than the path, and those from high on do not. With a, c, e and
    // the path d: mid 1 is c, so low becomes 2; mid 2 is e, so high becomes 2; the answer is 2,
    // where d would be inserted. An empty list gives 0.
    int32_t low = 0, high = getListViewCount(v);
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        if (itemAt(v, mid)->path < path)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

int32_t findItem(QplListView* v, const std::string& path) {
    // The lower bound may be the count itself, when every path is smaller, so the range is tested
    // before the item is read.
    const int32_t at = lowerBound(v, path);
    return at < getListViewCount(v) && itemAt(v, at)->path == path ? at : -1;
}

void removeItem(QplListView* v, int32_t index) {
    SymbolItem* item = itemAt(v, index);
    if (!item) return;
    // The row goes before the item is freed, so the list never holds a pointer to freed memory.
    deleteListViewItem(v, index);
    freeItem(item);
    refreshListView(v);
}

// Finds the row by path, for callers whose row number may be out of date after a dialog. A path
// that is not listed is no error.
void removeItemOf(QplListView* v, const std::string& path) {
    if (const int32_t at = findItem(v, path); at >= 0) removeItem(v, at);
}

bool deleteSymbolFile(const std::string& path) {
    if (deleteFile(path.c_str())) return true;
    showMessage(ids::grapheditor::fileCannotDelete, 1, path.c_str());
    return false;
}

void listSymbolFiles(QplListView* v, const std::string& folder, bool* ok) {
    std::vector<os::DirEntry> entries;
    std::vector<std::string> paths;
    // A folder that cannot be listed gives an empty window, not a failure: ok is cleared only when
    // an item cannot be inserted.
    if (os::listDirectory(folder.c_str(), entries))
        for (const os::DirEntry& entry : entries)
            if (entry.isRegular && !entry.nameSubstituted && os::matchName("*.QGF", entry.name.c_str()))
                paths.push_back(joinSymbolWindowPath(folder, entry.name));
    // In order, so that every item is appended.
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths)
        if (!addSymbolItem(v, path)) {
            *ok = false;
            return;
        }
}

// The graph window that `copyGraphFileToClipboard` and the imports work in;
// closed without a question about changes.
void closeScratchWindow(QplWindow* frame) {
    if (!frame) return;
    // Clearing the mark is what keeps the closing from asking about changes, so it must come
    // before destroyWindow.
    if (GraphDocument* d = graphDocumentOf(frame)) d->modified = 0;
    destroyWindow(frame);
}

// Writes the document as a graph file at `path`; a failed write leaves no
// file behind.
GraphDocument* documentBeingWritten = nullptr;
// writeFileSafely takes a plain function with no argument for data, so the document and the path
// travel through these two variables. They are set just for the length of one call, and a second
// write must not begin inside the first. The path pointer borrows the caller's string.
const char* pathBeingWritten = nullptr;
int16_t writeDocument(StreamFile* stream) { return writeGraphFile(documentBeingWritten, stream, pathBeingWritten); }
bool writeSymbolFile(GraphDocument* d, const std::string& path, StringId openFailed) {
    documentBeingWritten = d;
    pathBeingWritten = path.c_str();
    const int16_t written = writeFileSafely(path.c_str(), writeDocument, openFailed);
    documentBeingWritten = nullptr;
    pathBeingWritten = nullptr;
    return written != 0;
}

// The file selection for a symbol's name in the library folder: the name
// placed in the folder with the extension QGF, or "" when cancelled.
std::string askSymbolName(const std::string& folder) {
    FileRequest request;
    initFileRequest(&request);
    request.saveMode = 1;
    request.title = getResString(ids::graph::saveGraphTitle);
    const char* filters[] = {getResString(ids::grapheditor::graphFilesFilter)};
    request.filterCount = 1;
    request.filterTexts = filters;
    request.acceptFile = isGraphFileName;
    std::vector<char> dir(kMaxPath, 0), name(kFileNameLimit + 1, 0);
    folder.copy(dir.data(), std::min(folder.size(), dir.size() - 1));
    std::snprintf(name.data(), name.size(), "*.QGF");
    // On entry the buffers hold the library folder and the pattern "*.QGF"; on success the name
    // buffer holds the choice.
    if (!selectFile(&request, dir.data(), static_cast<int32_t>(dir.size()), name.data(),
                    static_cast<int32_t>(name.size())))
        return "";
    // The directory buffer is not read again. Whatever directory was browsed to, the last
    // component of the name is joined to the library folder, so the symbol lands in the library.
    const std::string chosen = fileNameOfSymbolWindow(name.data());
    if (chosen.empty()) return "";
    return withGraphExtension(joinSymbolWindowPath(folder, chosen));
}

bool confirmsReplace(const std::string& path) { return showMessage(ids::graph::replaceFileAsk, 0, path.c_str()) == 1; }

// The target of a dropped file: its name in the folder, else names asked
// for until one is free or its replacement confirmed. "" when cancelled.
std::string chooseSymbolFileName(const std::string& folder, const std::string& dropped) {
    // With the folder "/lib", a dropped "/tmp/a.qgf" gets the target "/lib/a.qgf". A picture's
    // name gets the graph extension here, as it will be converted.
    std::string target = withGraphExtension(joinSymbolWindowPath(folder, fileNameOfSymbolWindow(dropped)));
    // A refusal leads to the name dialog, and the name given there goes through the same test
    // again. An empty name ends the loop as a cancel.
    while (fileExists(target.c_str()) && !confirmsReplace(target)) {
        target = askSymbolName(folder);
        if (target.empty()) return "";
    }
    return target;
}

// A picture imported into a new graph file at `target`.
bool importIntoSymbolLibrary(const std::string& picture, const std::string& target) {
    // Tested before any window is opened, so a target that cannot be replaced costs no import.
    if (isReadOnlyFile(target.c_str())) {
        showMessage(ids::graph::fileReadOnly, 1, target.c_str());
        return false;
    }
    // The import needs a graph window to work in. This one belongs to the library itself and is
    // closed below whether or not the import succeeded.
    QplWindow* frame = openGraphWindow("", 0, 1, 0, kInternalOwner, 0, 0);
    GraphDocument* d = graphDocumentOf(frame);
    bool written = false;
    // The file is written only after a successful import, so a picture that cannot be read leaves
    // an existing target as it was.
    if (d && d->viewWindow && importDroppedFile(d->viewWindow, picture.c_str(), 0)) {
        setGraphFileName(frame, target.c_str());
        written = writeSymbolFile(d, target, ids::graph::fileCannotCreate);
    }
    closeScratchWindow(frame);
    return written;
}

// The file types a library takes. Type 1 is a graph file, which is copied as it is; the others are
// converted by importIntoSymbolLibrary.
bool isSymbolDropType(FileType type) {
    return type == 1 || type == 3 || type == 4 || type == 22 || type == 27 || type == 28;
}

void addDroppedSymbolFile(QplListView* v, const std::string& dropped) {
    const SymbolLibrary* library = libraryOf(stateOf(v));
    if (!library) return;
    const std::string target = chooseSymbolFileName(library->folder, dropped);
    if (target.empty()) return;
    if (getFileType(dropped.c_str()) == 1) {
        int32_t size = 0;
        // An empty graph file, or one whose size cannot be read, is refused before the copy can
        // replace the target.
        if (!getFileSize(dropped.c_str(), &size) || size == 0) {
            showMessage(ids::graph::fileCannotOpen, 1, dropped.c_str());
            return;
        }
        // A file dropped from the library's own folder can be its own target. It is then not
        // copied, since copying a file onto itself could destroy it.
        if (dropped != target && !copyFile(dropped.c_str(), target.c_str(), size)) return;
    } else if (!importIntoSymbolLibrary(dropped, target)) {
        return;
    }
    // If the target was listed already and has been replaced, addSymbolItem sees the changed stamp
    // and reads its picture again.
    addSymbolItem(v, target);
    refreshListView(v);
}

// Looks at the formats alone, to enable Paste in the menu. The content may still turn out
// unusable, which addClipboardAsSymbol finds out when it pastes.
bool clipboardHoldsSymbol() {
    return isClipboardFormatAvailable(kClipMetafile) || isClipboardFormatAvailable(kClipBitmap) ||
           isClipboardFormatAvailable(kClipText) || isClipboardFormatAvailable(kGraphClipboardFormat);
}

void addClipboardAsSymbol(QplListView* v) {
    const SymbolLibrary* library = libraryOf(stateOf(v));
    if (!library) return;
    std::string target;
    // Asks until the name is free or its replacement is confirmed. A read-only file is reported
    // and the question put again; cancelling leaves the function with nothing changed.
    for (;;) {
        target = askSymbolName(library->folder);
        if (target.empty()) return;
        if (isReadOnlyFile(target.c_str())) {
            showMessage(ids::graph::fileReadOnly, 1, target.c_str());
            continue;
        }
        if (fileExists(target.c_str()) && !confirmsReplace(target)) continue;
        break;
    }
    QplWindow* frame = openGraphWindow("", 0, 1, 0, kInternalOwner, 0, 0);
    GraphDocument* d = graphDocumentOf(frame);
    if (!d) {
        closeScratchWindow(frame);
        return;
    }
    // Elements on the program's own clipboard take precedence; the system clipboard is used when
    // there are none.
    const int16_t pasted = countClipboardElements() > 0 ? pasteInternalClipboard(d) : pasteFromClipboard(d);
    // Nothing usable, or an empty drawing: no file is made and an existing
    // one stays as it was.
    if (!pasted || countRecords(d->elements, 1) == 0) {
        closeScratchWindow(frame);
        return;
    }
    const bool written = writeSymbolFile(d, target, ids::graph::fileNotSaved);
    closeScratchWindow(frame);
    if (!written) return;
    // The old row goes first, so the picture is read anew even if the replaced file has the same
    // time and size as before, which addSymbolItem would take for unchanged.
    removeItemOf(v, target);
    // When the row cannot be inserted the new file is deleted, so no file stays behind that the
    // window failed to list.
    if (!addSymbolItem(v, target)) deleteFile(target.c_str());
    refreshListView(v);
}

void openInGraphWindow(const std::string& path) { openGraphWindow(path.c_str(), 0, 0, 1, 0, 0, 0); }

void runSymbolMenu(QplListView* v, int32_t index, int32_t point) {
    // A click beside the items has no valid index: Cut, Copy, Delete and Edit are then disabled,
    // while Paste depends on the clipboard alone.
    const bool onItem = index >= 0 && index < getListViewCount(v);
    PopupMenu* menu = createPopupMenu();
    if (!menu) return;
    struct Entry {
        StringId text;
        int16_t command;
        bool enabled;
    };
    const Entry entries[] = {
        {ids::grapheditor::menuCut, symbolcommand::cut, onItem},
        {ids::grapheditor::menuCopy, symbolcommand::copy, onItem},
        {ids::grapheditor::menuPaste, symbolcommand::paste, clipboardHoldsSymbol()},
        {ids::grapheditor::menuDelete, symbolcommand::remove, onItem},
    };
    for (const Entry& e : entries) addPopupMenuItem(menu, 0, getResString(e.text), e.command, e.enabled ? 1 : 0);
    addPopupMenuItem(menu, 0, "---", 0, 0);
    addPopupMenuItem(menu, 0, getResString(ids::grapheditor::menuEditSymbol), symbolcommand::edit, onItem ? 1 : 0);
    // The point is packed with x in the upper and y in the lower 16 bits, both signed. 0x00640032
    // is x 100, y 50, and gives 90 and 60 after the shift. The casts to int16_t keep negative
    // coordinates negative.
    int32_t x = static_cast<int16_t>(static_cast<uint32_t>(point) >> 16) - 10;
    int32_t y = static_cast<int16_t>(point & 0xFFFF) + 10;
    mapWindowPoint(nullptr, v->window, &x, &y);
    const int32_t chosen = runPopupMenu(menu, static_cast<int16_t>(x), static_cast<int16_t>(y));
    destroyPopupMenu(menu);
    // A negative result means that nothing was chosen. The menu is destroyed before the command
    // runs, as commands may open dialogs and windows of their own.
    if (chosen >= 0) runSymbolCommand(v, static_cast<int16_t>(chosen), index);
}

// Called when a graph file has been saved. The path may belong to any graph, so one that is not
// listed in this window is ignored.
void refreshSymbolPreview(QplListView* v, const char* path) {
    if (!path) return;
    const int32_t at = findItem(v, path);
    if (at < 0) return;
    PixelImage* image = nullptr;
    // When the new picture cannot be read, the old one and its stamp stay. The old one is freed
    // only once its replacement is in hand.
    if (!readGraphPreview(path, &image) || !image) return;
    SymbolItem* item = itemAt(v, at);
    freeSymbolWindowPreview(item->preview);
    item->preview = image;
    // The stamp must follow the picture; otherwise the next addSymbolItem for this path would read
    // the same file again.
    const FileStamp stamp = stampOf(item->path);
    item->written = stamp.written;
    item->size = stamp.size;
    refreshListView(v);
}

void drawSymbolItem(QplListView* v, int32_t, int16_t x, int16_t y, int16_t, void* data) {
    const auto* item = static_cast<const SymbolItem*>(data);
    SymbolLibraryView* s = stateOf(v);
    if (!item || !s) return;
    Vgc* vgc = v->vgc;
    if (item->preview) {
        const PreviewSize size = fitSymbolPreview(item->preview->width, item->preview->height);
        // Centres the fitted picture in the square that begins 2 below the top of the cell. A
        // height of 50 gives y + 2 + (146 - 50) / 2 = y + 50.
        const Rect at{x + (kSymbolCellWidth - size.width) / 2, y + 2 + (kPreviewSide - size.height) / 2, size.width,
                      size.height};
        drawImage(vgc, at, item->preview, 0);
    }
    std::string label = fileNameOfSymbolWindow(item->path);
    // Cuts at the last dot, so "a.b.qgf" is shown as "a.b".
    if (const size_t dot = label.find_last_of('.'); dot != std::string::npos) label.resize(dot);
    setTextAttr(vgc, s->label);
    int32_t width = 0;
    getTextWidth(vgc, label.c_str(), &width, nullptr, nullptr);
    // The label is drawn in mode 2, and mode 1 is set again afterwards for whatever is drawn next.
    vgc->drawMode = 2;
    drawText(vgc, x + (kSymbolCellWidth - width) / 2, y + 157, label.c_str());
    vgc->drawMode = 1;
}

void paintSymbolBackground(QplListView* v, const Rect* update) { paintLibraryGrid(v, update); }

void destroySymbolWindow(QplListView* v) {
    SymbolLibraryView* s = stateOf(v);
    if (!s) return;
    // The place is saved if the library still has an entry. After a deletion there is none, and no
    // descriptor is written that would bring the library back.
    if (SymbolLibrary* library = libraryOf(s)) {
        const Rect& r = v->window->client;
        library->x = r.x;
        library->y = r.y;
        library->width = r.w;
        library->height = r.h;
        writeSymbolLibrary(*library);
    }
    for (int32_t i = getListViewCount(v) - 1; i >= 0; --i) freeItem(itemAt(v, i));
    // Cleared so that a message arriving after this finds no state and is answered with 0 by
    // symbolLibraryWindowProc.
    v->userData = nullptr;
    delete s;
}

// What `a` carries depends on the code: the file type for dragOver, a path for drop and for
// kGraphFileSaved, the row for the list events. For the context menu, `b` is the packed point.
int16_t symbolLibraryWindowProc(QplListView* v, int32_t code, intptr_t a, intptr_t b) {
    SymbolLibraryView* s = stateOf(v);
    if (!s) return 0;
    switch (code) {
        case qplmsg::destroy: destroySymbolWindow(v); return 0;
        case qplmsg::dragOver:
            // Refuses unsuitable files, and also the window's own item while it is being dragged,
            // so no drop feedback appears for it.
            if (s->draggingOut || !isSymbolDropType(static_cast<FileType>(a))) return 0;
            showDropFeedback(v, &s->feedback, true);
            return 1;
        case qplmsg::dragLeave:
            if (!s->draggingOut) showDropFeedback(v, &s->feedback, false);
            return 1;
        case qplmsg::drop: {
            // One of the window's own items dropped on it: nothing happens.
            if (s->draggingOut) return 0;
            // The feedback is taken away before the file is added, since that may stop at a
            // dialog.
            showDropFeedback(v, &s->feedback, false);
            const auto* path = reinterpret_cast<const char*>(a);
            if (path && isSymbolDropType(getFileType(path))) addDroppedSymbolFile(v, path);
            return 1;
        }
        case listevent::selected: {
            const auto index = static_cast<int32_t>(a);
            // Selecting a symbol whose file has disappeared in the meantime removes it from the
            // list.
            if (const SymbolItem* item = itemAt(v, index); item && !fileExists(item->path.c_str()))
                removeItem(v, index);
            return 0;
        }
        case listevent::activate:
            if (const SymbolItem* item = itemAt(v, static_cast<int32_t>(a))) openInGraphWindow(item->path);
            return 0;
        case listevent::dragStart:
            if (const SymbolItem* item = itemAt(v, static_cast<int32_t>(a))) {
                // A copy, because the item can be freed while the drag runs, for example when its
                // file is removed.
                const std::string path = item->path;
                // Holds for the whole of startFileDrag, so the drag messages that reach this
                // window meanwhile are known to concern its own item.
                s->draggingOut = 1;
                startFileDrag(v->window, path.c_str());
                s->draggingOut = 0;
            }
            return 0;
        case listevent::contextMenu: runSymbolMenu(v, static_cast<int32_t>(a), static_cast<int32_t>(b)); return 0;
        case kGraphFileSaved: refreshSymbolPreview(v, reinterpret_cast<const char*>(a)); return 1;
        default: return 0;
    }
}

// The default place of the n-th window: its frame 16n - 8 from the screen's
// left and top edges and 156 short of its right edge, the client 160 high.
Rect defaultSymbolWindowRect(QplWindow* w, int32_t n) {
    const int32_t screenWidth = win::querySysValue(win::SysValue::screenWidth);
    const Rect client{0, 0, kSymbolCellWidth, kSymbolCellHeight};
    Rect frame{};
    // First enlarges a client of one cell to get the frame's height, then turns the placed frame
    // back into a client rectangle. With n = 2 the frame's left and top are 16 * 2 - 8 = 24.
    calcFrameRect(w, &client, &frame, 0);
    frame = Rect{16 * n - 8, 16 * n - 8, screenWidth - 16 * n - kSymbolCellWidth, frame.h};
    Rect out{};
    calcFrameRect(w, &frame, &out, 1);
    return out;
}

// A stored place moved onto the screen.
Rect clampToScreen(Rect r) {
    const int32_t screenWidth = win::querySysValue(win::SysValue::screenWidth);
    const int32_t screenHeight = win::querySysValue(win::SysValue::screenHeight);
    // The size is kept and only the corner moves. On a screen 1024 wide, x = 900 with width 300
    // becomes 724. A window wider than the screen starts at 0 and runs over the right edge.
    r.x = std::max(r.x, 0);
    r.y = std::max(r.y, 0);
    if (r.x + r.w > screenWidth) r.x = std::max(0, screenWidth - r.w);
    if (r.y + r.h > screenHeight) r.y = std::max(0, screenHeight - r.h);
    return r;
}

int32_t isSymbolWindowNamed(QplWindow* w, void* data) {
    if (w->kindCode != kSymbolWindowKind) return 0;
    // symbolListViewOf may give null, which stateOf passes on, so a window that is only half set
    // up does not match.
    const SymbolLibraryView* s = stateOf(symbolListViewOf(w));
    return s && s->name == *static_cast<const std::string*>(data) ? 1 : 0;
}

int32_t isSymbolWindow(QplWindow* w, void*) { return symbolListViewOf(w) ? 1 : 0; }

} // namespace

QplListView* symbolListViewOf(QplWindow* window) {
    // The kind, the handler and, below, the callback are all checked, because userData may be cast
    // to a list view only when the window really is one. Until openSymbolLibraryWindow has set the
    // callback, the result is null.
    if (!window || window->kindCode != kSymbolWindowKind || window->handler != listViewHandler) return nullptr;
    auto* v = static_cast<QplListView*>(window->userData);
    return v && v->eventCallback == symbolLibraryWindowProc ? v : nullptr;
}

std::string symbolItemPath(QplWindow* window, int32_t index) {
    QplListView* v = symbolListViewOf(window);
    const SymbolItem* item = v ? itemAt(v, index) : nullptr;
    return item ? item->path : std::string();
}

// The picture still belongs to the item. The pointer becomes invalid when the item is removed or
// its preview is read again.
const PixelImage* symbolItemPreview(QplWindow* window, int32_t index) {
    QplListView* v = symbolListViewOf(window);
    const SymbolItem* item = v ? itemAt(v, index) : nullptr;
    return item ? item->preview : nullptr;
}

QplWindow* findSymbolLibraryWindow(const std::string& name) {
    // findWindow hands its data on as a non-const pointer, so a local copy of the name is passed.
    std::string key = name;
    return findWindow(isSymbolWindowNamed, &key);
}

QplWindow* openSymbolLibraryWindow(size_t index) {
    std::vector<SymbolLibrary>& libraries = symbolLibraries();
    if (index >= libraries.size()) return nullptr;
    // A library has one window at most: an open one is raised and returned.
    if (QplWindow* open = findSymbolLibraryWindow(libraries[index].name)) {
        raiseWindow(open);
        return open;
    }
    // Counted before the new window exists, so it does not count itself when its default place is
    // worked out.
    const int32_t n = countWindows(qpltype::document, kSymbolWindowKind, 0);
    auto* s = new SymbolLibraryView;
    s->name = libraries[index].name;
    s->label = kDefaultTextAttr;
    s->label.size = 8000;
    QplListView* v = createListView(nullptr, kWindowStyle, kSymbolWindowKind, s);
    if (!v) {
        // The view did not take over the state, so it is freed here. From now on
        // destroySymbolWindow frees it when the window is destroyed.
        delete s;
        return nullptr;
    }
    s->list = v;
    // Set before the items are listed, so that a failure below can leave the whole cleanup to
    // destroyWindow.
    v->eventCallback = symbolLibraryWindowProc;
    v->paintItem = drawSymbolItem;
    v->paintBackground = paintSymbolBackground;
    QplWindow* w = v->window;
    w->helpPanel = kSymbolWindowHelpPanel;
    setWindowTitle(w, s->name.c_str());
    SymbolLibrary& library = libraries[index];
    Rect place = defaultSymbolWindowRect(w, n);
    if (library.width != 0 && library.height != 0) {
        place = clampToScreen(Rect{library.x, library.y, library.width, library.height});
        // The corrected corner is kept in memory; the descriptor receives the window's place when
        // it closes.
        library.x = place.x;
        library.y = place.y;
    }
    setListViewCellSize(v, kSymbolCellWidth, kSymbolCellHeight);
    bool listed = true;
    listSymbolFiles(v, library.folder, &listed);
    // Items are listed before the window is shown. On failure destroyWindow sends the destroy
    // message, which frees the items and the state, so nothing is deleted here.
    if (!listed || !showWindow(w, &place)) {
        destroyWindow(w);
        return nullptr;
    }
    return w;
}

// Searches from the start after each window, as destroying one changes the list being searched.
void closeSymbolLibraryWindows() {
    while (QplWindow* w = findWindow(isSymbolWindow, nullptr)) destroyWindow(w);
}

// Brings the row of one file up to date: inserts it in path order, reads its picture again, leaves
// it alone or removes it. The result is 0 only when a new row could not be inserted. Apart from a
// removal nothing is redrawn, so callers refresh the view themselves.
int16_t addSymbolItem(QplListView* v, const std::string& path) {
    const int32_t at = lowerBound(v, path);
    const FileStamp stamp = stampOf(path);
    SymbolItem* same = at < getListViewCount(v) && itemAt(v, at)->path == path ? itemAt(v, at) : nullptr;
    // The same time and size count as an unchanged file, which saves reading its preview again.
    if (same && same->written == stamp.written && same->size == stamp.size) return 1;
    PixelImage* preview = nullptr;
    // A file without a readable preview is not listed, yet this counts as success, so that one
    // such file does not stop listSymbolFiles.
    if (!readGraphPreview(path.c_str(), &preview) || !preview) {
        // No longer a symbol: a listed item of the file goes.
        if (same) removeItem(v, at);
        return 1;
    }
    if (same) {
        // The file changed since it was listed: its item shows it anew.
        freeSymbolWindowPreview(same->preview);
        same->preview = preview;
        same->written = stamp.written;
        same->size = stamp.size;
        return 1;
    }
    // The position found above still holds, since no row has been added or removed since. The item
    // takes over the preview, and freeItem releases both when the insertion fails.
    auto* item = new SymbolItem{path, preview, stamp.written, stamp.size};
    if (!insertListViewItem(v, at, item)) {
        freeItem(item);
        return 0;
    }
    return 1;
}

int16_t copyGraphFileToClipboard(const char* path) {
    if (!path) return 0;
    // A graph the user has open is copied from its window, including changes not yet saved.
    // Otherwise the file is opened in a window of the library's own, which is closed again on each
    // way out; the user's window stays open.
    QplWindow* shown = findGraphWindow(path);
    QplWindow* frame = shown ? shown : openGraphWindow(path, 0, 0, 0, kInternalOwner, 0, 0);
    GraphDocument* d = graphDocumentOf(frame);
    if (!d) {
        if (!shown) closeScratchWindow(frame);
        return 0;
    }
    if (shown) raiseWindow(shown);
    selectAll(d, 1);
    const int16_t copied = copySelection(d, 0);
    if (!shown) closeScratchWindow(frame);
    return copied ? 1 : 0;
}

// Has the form that FileRequest::acceptFile needs, which is why there is a second parameter that
// is not used. A null name is not accepted.
int16_t isGraphFileName(const char* name, int16_t) { return name && getFileType(name) == 1 ? 1 : 0; }

void runSymbolCommand(QplListView* v, int16_t command, int32_t index) {
    const SymbolItem* item = itemAt(v, index);
    // Copied before the command runs, because the item is freed when its row is removed. Rows are
    // removed by path afterwards, as dialogs may have let the row numbers shift.
    const std::string path = item ? item->path : std::string();
    switch (command) {
        case symbolcommand::cut:
            // The file goes only once its elements are safe on the clipboard.
            if (item && copyGraphFileToClipboard(path.c_str()) && deleteSymbolFile(path)) removeItemOf(v, path);
            break;
        case symbolcommand::copy:
            if (item) copyGraphFileToClipboard(path.c_str());
            break;
        case symbolcommand::paste: addClipboardAsSymbol(v); break;
        // The row goes only after the file has been deleted. If the deletion fails, the error is
        // reported and the symbol stays listed.
        case symbolcommand::remove:
            if (item &&
                showMessage(ids::grapheditor::confirmDeleteSymbol, 0, fileNameOfSymbolWindow(path).c_str()) == 1 &&
                deleteSymbolFile(path))
                removeItemOf(v, path);
            break;
        case symbolcommand::edit:
            if (item) openInGraphWindow(path);
            break;
        default: break;
    }
}
