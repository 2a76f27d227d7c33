// Creation and opening of graph windows, their titles and file names.
#include "graph/editor/graphwindow.h"

#include <cstdio>
#include <cstring>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/files.h"
#include "framework/files/filetype.h"
#include "framework/files/paths.h"
#include "framework/files/targetname.h"
#include "framework/resources/reslib.h"
#include "framework/resources/systemvalues.h"
#include "framework/windows/canvas.h"
#include "framework/windows/menus.h"
#include "framework/windows/pointers.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphpalettes.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/units.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/vgc.h"
#include "platform/win/sysvalues.h"
#include "platform/os/file.h"
#include "resources/stringids.h"

namespace {

// Global: the installed services (see setGraphServiceOps).
const GraphServiceOps* serviceOps = nullptr;

// It needs static storage, because createGraphWindow hands its address to the model. Through it
// the model can have a changed rectangle redrawn without knowing the windows.
constexpr GraphModelOps kGraphWindowModelOps{.invalidateDocRect = invalidateDocRect};

// File types that a graph window shows as a document of its own.
bool isGraphDocumentType(FileType type) { return type == 1 || type == 2 || type == 40; }

// The type test matters: the inner view is created with the same kind code and the same document,
// and would otherwise count as a second frame. The userData test lets callers follow the document
// pointer without a check of their own.
bool isGraphFrame(const QplWindow* w) {
    return w && w->type == qpltype::document && w->kindCode == kGraphWindowKind && w->userData;
}

// Preference values are copied, so changing a preference later does not alter these fields in
// documents that already exist.
void initDocument(GraphDocument* d, int32_t windowFlags) {
    const GraphPreferences& p = graphPreferences();
    initArrayStep(&d->comment, 1, 16);
    initArrayStep(&d->selectionRefs, 4, 4);
    initArrayStep(&d->charts, sizeof(void*), 4);
    initArrayStep(&d->pendingRects, sizeof(Rect), 16);
    // A savedZoom of 1.0 with no saved scroll is what openGraphWindow takes as "no stored view"
    // after loading, and it then shows the graph at actual size.
    d->zoom = d->savedZoom = 1.0;
    d->showLockedElements = d->showBitmaps = d->marksEnabled = 1;
    d->snapToGrid = 1;
    d->gridStepX = d->gridStepY = p.gridStep;
    d->snapFromStart = p.snapFromStart;
    d->pivotAlignment = 5;
    d->undoEnabled = p.undoOn;
    d->defaultText.colour = p.textColour;
    d->defaultText.fontId = p.textFontId;
    d->defaultText.size = p.textSize;
    d->defaultLine = p.defaultLine;
    d->defaultFill = p.defaultFill;
    d->formatMarker = 1;
    d->colourModel = p.colourModel;
    d->windowFlags = windowFlags;
    d->tool = d->subTool = d->savedTool = d->savedSubTool = -1;
}

// Flags are independent and can be combined: 0x60, for example, clears both the sizing and the
// titled style. noMenu and 0x80 add style bits, the other three remove them.
uint32_t frameStyleFor(uint32_t frameStyle, int32_t flags) {
    uint32_t style = frameStyle;
    if (flags & graphflag::noMenu) style |= qplstyle::bare;
    if (flags & 0x10) style &= ~0x08u;
    if (flags & 0x20) style &= ~qplstyle::sizing;
    if (flags & 0x40) style &= ~qplstyle::titled;
    if (flags & 0x80) style |= 0x10000u;
    return style;
}

// Step 12 of the creation: the n-th graph frame is placed at 16n - 8.
void placeFrame(QplWindow* frame, QplWindow* view) {
    // The new frame already exists and is counted. For the second frame on a 1920 x 1080 screen x
    // is 24 and the size 1888 x 1048, so the right edge lies at 1912: the right and bottom edges
    // stay 8 pixels inside the screen while the top left corner steps by 16.
    const int32_t n = countWindows(qpltype::document, kGraphWindowKind, 0);
    const int32_t x = 16 * n - 8;
    const int32_t screenW = win::querySysValue(win::SysValue::screenWidth);
    const int32_t screenH = win::querySysValue(win::SysValue::screenHeight);
    const Rect frameRect = {x, x, screenW - 8 - x, screenH - 8 - x};
    Rect client{};
    // frameRect is the outer frame; the client area inside its borders comes out in `client`.
    calcFrameRect(frame, &frameRect, &client, 1);
    frame->client = client;
    frame->view = frame->hScrollArea = frame->vScrollArea = Rect{0, 0, client.w, client.h};
    frame->minClientWidth = frame->minClientHeight = 150;
    view->client = Rect{0, 0, client.w, client.h};
    view->view = view->hScrollArea = view->vScrollArea = view->client;
    // Must come after frame->client is set, since the layout is computed from it. It replaces the
    // provisional view rectangle above with one that leaves room for the palettes.
    layoutGraphView(frame);
}

// Step 13: A4 by the portrait preference at zoom 1, scroll 0.
void setInitialPage(GraphDocument* d) {
    // A4 is 210 x 297 mm, so the sizes are in tenths of a millimetre; without the portrait
    // preference the two sides change places.
    const int16_t portrait = graphPreferences().portrait;
    setPageSize(d, portrait ? 2100 : 2970, portrait ? 2970 : 2100, d->unit, 0);
    int32_t pw = 0, ph = 0;
    // The canvas gets the page's size in pixels. viewWindow must already be set when this runs.
    getPagePixels(d, &pw, &ph);
    d->viewWindow->canvasWidth = pw;
    d->viewWindow->canvasHeight = ph;
    d->viewWindow->scrollX = d->viewWindow->scrollY = 0;
    refreshViewMapping(d);
}

// createGraphWindow calls this twice for the same view, for the view and the overlay context, so
// both start with the same outline and colour settings. freeGraphDocument closes them.
Vgc* openViewContext(QplWindow* view, const GraphDocument* d) {
    Vgc* vgc = openVgc(kDeviceScreen, 0, view, nullptr);
    if (!vgc) return nullptr;
    vgc->outlineView = graphPreferences().outlineView;
    vgc->colorModel = d->colourModel;
    return vgc;
}

// Destroys a window that failed half-way; the view's destroy frees the
// document, a frame without view frees it here.
void discardWindow(QplWindow* frame, GraphDocument* d) {
    if (!d->viewWindow) {
        // Cleared before the document is freed, so that anything reached during destroyWindow
        // finds no document instead of a freed one.
        frame->userData = nullptr;
        freeGraphDocument(d);
    }
    destroyWindow(frame);
}

} // namespace

void setGraphServiceOps(const GraphServiceOps* ops) { serviceOps = ops; }
const GraphServiceOps* getGraphServiceOps() { return serviceOps; }

// Works for the frame and for the view, as both carry the same document. Windows of another kind
// give null, and so does a graph window whose document has been detached.
GraphDocument* graphDocumentOf(const QplWindow* window) {
    if (!window || window->kindCode != kGraphWindowKind) return nullptr;
    return static_cast<GraphDocument*>(window->userData);
}

// Also takes a document that was only partly built: contexts and the event are released only if
// they were made. The palettes are closed first, while the document is still whole.
void freeGraphDocument(GraphDocument* d) {
    if (!d) return;
    closeGraphPalettes(d);
    if (d->viewVgc) closeVgc(d->viewVgc);
    if (d->overlayVgc) closeVgc(d->overlayVgc);
    // The document owns the charts of its list; their records belong to the
    // chart modules.
    if (serviceOps && serviceOps->freeDocumentChart)
        for (int32_t i = 0; i < d->charts.count; ++i)
            serviceOps->freeDocumentChart(static_cast<Chart*>(getArrayPtr(&d->charts, i)));
    // The array holds only pointers to the charts, so it has to stay until the loop above has
    // handed each one over.
    freeArray(&d->charts);
    freeArray(&d->selectionRefs);
    freeArray(&d->comment);
    freeArray(&d->pendingRects);
    freeElementList(d->elements);
    if (d->drawDoneEvent) closeEventSem(d->drawDoneEvent);
    freeMem(d);
}

// Builds the document, the frame, the palettes, the view and its two contexts in that order, then
// sets sizes and title. The order decides who cleans up: until the view exists the document is
// freed directly, afterwards by the view's destroy. The frame comes back hidden.
QplWindow* createGraphWindow(uint32_t frameStyle, int32_t windowFlags) {
    auto* d = static_cast<GraphDocument*>(allocMem(sizeof(GraphDocument)));
    if (!d) {
        showMessage(ids::graph::outOfMemory, 1);
        return nullptr;
    }
    d->elements = newRecordList();
    if (!d->elements) {
        freeMem(d);
        showMessage(ids::graph::outOfMemory, 1);
        return nullptr;
    }
    setGraphModelOps(&kGraphWindowModelOps);
    initDocument(d, windowFlags);
    d->drawDoneEvent = createEventSem(1);
    const uint32_t style = frameStyleFor(frameStyle, windowFlags);
    QplWindow* frame = createWindow(getMainWindow(), style | qplstyle::paintPs, qpltype::document, kGraphWindowKind, "",
                                    graphFrameHandler, d, 0);
    if (!d->drawDoneEvent || !frame) {
        freeGraphDocument(d);
        return nullptr;
    }
    d->frameWindow = frame;
    // The window starts as the user's own; openGraphWindow puts the caller's tag here afterwards.
    frame->ownerTag = 0;
    initUndoList(frame);
    if (!(windowFlags & graphflag::noMenu)) {
        if (loadWindowMenu(frame, "SG", 0, 41)) showWindowMenu(frame, 1);
    }
    // The palettes come before the layout in placeFrame, which subtracts their sizes from the
    // view.
    if (!openGraphPalettes(frame, d)) {
        discardWindow(frame, d);
        return nullptr;
    }
    const uint32_t viewStyle =
        (windowFlags & graphflag::viewTakesFrameStyle) ? (style & ~qplstyle::paintPs) : kGraphViewStyle;
    QplWindow* view = createWindow(frame, viewStyle, qpltype::inner, kGraphWindowKind, "", graphViewHandler, d, 0);
    if (!view) {
        discardWindow(frame, d);
        return nullptr;
    }
    // From this line on discardWindow leaves freeing the document to the view's destroy; freeing
    // it here as well would release it twice.
    d->viewWindow = view;
    d->viewVgc = openViewContext(view, d);
    // The overlay is only tried when the view context opened, so the single test below covers both
    // failures.
    d->overlayVgc = d->viewVgc ? openViewContext(view, d) : nullptr;
    if (!d->overlayVgc) {
        discardWindow(frame, d);
        return nullptr;
    }
    const GraphPreferences& p = graphPreferences();
    enableUndo(frame, p.undoOn);
    setUndoLimits(frame, p.undoSteps, p.undoBytes);
    view->lineStepX = view->lineStepY = kRulerSize;
    view->snapToSteps = 0;
    view->stepX = view->stepY = 1;
    placeFrame(frame, view);
    setInitialPage(d);
    // fileName now holds the untitled title, not a path. hasFile tells the two apart, which is why
    // proposeSaveName checks it before using the name.
    nextUntitledTitle(frame, d->fileName);
    d->hasFile = 0;
    if (serviceOps && !(windowFlags & graphflag::noToolPalette) && serviceOps->selectPointerTool)
        serviceOps->selectPointerTool(frame);
    if (serviceOps && d->objectPalette && serviceOps->refreshPaletteSwitches) serviceOps->refreshPaletteSwitches(frame);
    // Only the view is shown here. The frame stays hidden until openGraphWindow shows it, after
    // the file has been loaded.
    showWindow(view, &view->client);
    focusWindow(view);
    return frame;
}

void layoutGraphView(QplWindow* frame) {
    GraphDocument* d = graphDocumentOf(frame);
    if (!d || !d->viewWindow) return;
    // The view's frame (with its scroll bars) fills the client beside the
    // palettes, overlapping the object palette's top row by one pixel.
    const int32_t toolWidth = getToolPaletteWidth(d);
    const int32_t objectHeight = getObjectPaletteHeight(d);
    // With a client of 800 x 600, a tool palette 40 wide and an object palette 30 high, the view's
    // frame starts at 41 and measures 759 x 571. Without palettes it fills the whole client.
    const int32_t left = d->toolPalette ? toolWidth + 1 : 0;
    const int32_t height = d->objectPalette ? frame->client.h - objectHeight + 1 : frame->client.h;
    const Rect outer = {left, 0, frame->client.w - left, height};
    Rect inner{};
    calcFrameRect(d->viewWindow, &outer, &inner, 1);
    setWindowRect(d->viewWindow, &inner);
}

// Finds the smallest number from 1 that no other graph window uses: with 1, 2 and 4 taken it gives
// 3. The frame itself is skipped, so it may keep its own number. Documents with a file carry 0 and
// block nothing. `buffer` must hold 1024 bytes.
void nextUntitledTitle(QplWindow* frame, char* buffer) {
    GraphDocument* own = graphDocumentOf(frame);
    int16_t n = 1;
    for (bool taken = true; taken; ++n) {
        taken = false;
        for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i) {
            if (w == frame || !isGraphFrame(w)) continue;
            if (static_cast<GraphDocument*>(w->userData)->untitledNumber == n) {
                taken = true;
                break;
            }
        }
        // Leaves before the loop's ++n, so n is still the free number.
        if (!taken) break;
    }
    if (own) own->untitledNumber = n;
    const char* text = findResString(ids::grapheditor::untitledTitle);
    std::snprintf(buffer, 1024, "%s %i", text ? text : "Untitled", n);
}

void setGraphFileName(QplWindow* frame, const char* path) {
    GraphDocument* d = graphDocumentOf(frame);
    if (!d) return;
    // Callers may pass the document's own fileName to refresh only the title and the text;
    // formatting a buffer into itself would be undefined. A name longer than the field is cut.
    if (path != d->fileName) std::snprintf(d->fileName, sizeof d->fileName, "%s", path);
    setWindowTitle(frame, d->fileName);
    if (serviceOps && serviceOps->refreshSystemText) serviceOps->refreshSystemText(d, "SysTextFilename");
}

// The comparison is exact, including case and the spelling of the folder. An untitled window is
// compared by its title text, since that is what its fileName holds.
QplWindow* findGraphWindow(const char* path) {
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if (isGraphFrame(w) && std::strcmp(static_cast<GraphDocument*>(w->userData)->fileName, path) == 0) return w;
    return nullptr;
}

// Table documents are not known here, so the name of each table window comes from the service.
// Without that service no table window is ever found.
QplWindow* findTableWindow(const char* path) {
    if (!serviceOps || !serviceOps->tableFileName) return nullptr;
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i) {
        if (w->type != qpltype::document || w->kindCode != kTableWindowKind) continue;
        const char* name = serviceOps->tableFileName(w);
        if (name && std::strcmp(name, path) == 0) return w;
    }
    return nullptr;
}

// Two paths follow the checks. A file opened as itself returns its existing window or loads into a
// new one; a template or an empty path gives an untitled document with the default page. Any
// failure after creation destroys the new frame and returns null, so a caller never receives a
// half-loaded window.
QplWindow* openGraphWindow(const char* path, int16_t asTemplate, int16_t allowMissing, int16_t show, int32_t ownerTag,
                           uint32_t frameStyle, int32_t windowFlags) {
    const bool hasPath = path && *path;
    // A name given in another case than the file's (a script or stored
    // document of the older platform) opens the file; the exact name wins.
    char found[kMaxPath];
    // `path` may point into `found` from here on, so that buffer must live as long as the function
    // uses the path.
    if (hasPath && !fileExists(path) && findFileInAnyCase(path, found) && fileExists(found)) path = found;
    const bool exists = hasPath && fileExists(path);
    if (!allowMissing && hasPath && !exists) return nullptr;
    // Only a regular file holds a graph or a picture: a device or a pipe
    // would read as empty, or never end.
    if (os::PathInfo info; exists && (!os::statPath(path, info) || !info.isRegular)) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return nullptr;
    }
    if (!asTemplate && hasPath) {
        if (QplWindow* open = findGraphWindow(path)) {
            // A window held under another non-zero tag is not handed over: tag 5 refuses a caller
            // with 7 but accepts 5. A window of the user, tag 0, can be taken by any caller and
            // then carries that caller's tag.
            if (open->ownerTag != 0 && open->ownerTag != ownerTag) return nullptr;
            raiseWindow(open);
            open->ownerTag = ownerTag;
            return open;
        }
    }
    int32_t size = -1;
    // If the size cannot be read, `empty` stays false and the loader decides about the file.
    const bool empty = exists && getFileSize(path, &size) && size == 0;
    const FileType type = hasPath ? getFileType(path) : -1;
    // A graph file without a single byte was cut short: it is no empty graph.
    if (empty && isGraphDocumentType(type)) {
        showMessage(ids::graph::fileDamaged, 1, path);
        return nullptr;
    }
    if (frameStyle == 0) frameStyle = kDefaultGraphFrameStyle;
    // Only a graph type opened as itself, and not empty, keeps the frame style as passed. Without
    // a path the type is -1, so a new graph gets shellPos as well.
    if (!isGraphDocumentType(type) || asTemplate || empty) frameStyle |= qplstyle::shellPos;
    QplWindow* frame = createGraphWindow(frameStyle, windowFlags);
    if (!frame) return nullptr;
    frame->ownerTag = ownerTag;
    GraphDocument* d = graphDocumentOf(frame);
    QplWindow* view = d->viewWindow;
    if (hasPath && !asTemplate) {
        // A graph file gives the document its name. An older graph file
        // stored in another format (a GEM metafile) is read into a document
        // that keeps its untitled title and number: Save asks for a name
        // instead of writing a file called after the title.
        const bool named = isGraphDocumentType(type);
        if (named) setGraphFileName(frame, path);
        // Called only once the user has agreed to a missing file or the load has succeeded, so a
        // window that is about to be destroyed never counts as having a file.
        const auto takeName = [d, named] {
            if (!named) return;
            d->untitledNumber = 0;
            d->hasFile = 1;
        };
        if (!exists) {
            const int16_t answer = showMessage(ids::graph::fileMissingAsk, 0, path);
            setPointer(0);
            if (answer != 1) {
                destroyWindow(frame);
                return nullptr;
            }
            takeName();
        } else {
            // For a document without a name from the file this shows the untitled title that
            // createGraphWindow left in fileName.
            setWindowTitle(frame, d->fileName);
            // An empty file gets this far only with a type that is not a graph's; it opens as a
            // blank untitled document.
            if (!empty) {
                const bool loaded =
                    serviceOps && serviceOps->loadGraphDocument && serviceOps->loadGraphDocument(frame, path, 1) == 1;
                if (!loaded) {
                    destroyWindow(frame);
                    return nullptr;
                }
                // The stored zoom and scroll must be in place before zoomGraph, which is told to
                // keep the scroll. One value that differs from the defaults is enough to restore
                // the view.
                if (d->savedZoom != 1.0 || d->savedScrollX != 0 || d->savedScrollY != 0) {
                    d->zoom = d->savedZoom;
                    view->scrollX = d->savedScrollX;
                    view->scrollY = d->savedScrollY;
                    zoomGraph(view, zoomkind::keepScroll, 0);
                } else {
                    zoomGraph(view, zoomkind::actual, 0);
                }
            }
            takeName();
        }
        if (show) {
            if (!showWindow(frame, &frame->client)) {
                destroyWindow(frame);
                return nullptr;
            }
            focusWindow(view);
        }
        return frame;
    }
    applyDefaultPageFormat(d);
    zoomGraph(view, zoomkind::actual, 0);
    // Passes the document's own buffer, so only the title and the file name text change. hasFile
    // stays 0.
    setGraphFileName(frame, d->fileName);
    // The system texts are created before a template is loaded, so they exist even when there is
    // no template.
    if (serviceOps && serviceOps->createSystemTexts) serviceOps->createSystemTexts(d);
    if (hasPath) {
        if (!allowMissing) zoomGraph(view, zoomkind::fitPage, 0);
        const bool loaded =
            serviceOps && serviceOps->loadGraphDocument && serviceOps->loadGraphDocument(frame, path, 0) == 1;
        // A hidden window that nobody holds would stay for good: it goes.
        if (!loaded) {
            destroyWindow(frame);
            return nullptr;
        }
    }
    if (show) {
        // This is the frame's scrollX, not the view's: it carries a marker and no scroll position,
        // and is set before the frame is first shown.
        if (!allowMissing) frame->scrollX = kFirstSizeMarker;
        if (!showWindow(frame, &frame->client)) {
            destroyWindow(frame);
            return nullptr;
        }
        focusWindow(view);
    }
    return frame;
}
