// Placing imported elements.
#include "io/graphics/importplacement.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "chart/model/chartneighbourops.h"
#include "framework/base/alert.h"
#include "framework/files/paths.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "framework/windows/clipboard.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "framework/windows/windowbusy.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphfilepreview.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/importfilter.h"
#include "graph/editor/insertlist.h"
#include "graph/editor/rubberband.h"
#include "graph/editor/scratchimport.h"
#include "graph/editor/statustext.h"
#include "graph/editor/textplacement.h"
#include "graph/editor/units.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "io/graphics/bmpimport.h"
#include "io/graphics/graphicsimport.h"
#include "io/graphics/metimport.h"
#include "resources/stringids.h"
#include "views/fileselect.h"

namespace {

constexpr FileType kGraphDocumentType = 1;
constexpr FileType kTemplateType = 2;
constexpr FileType kBitmapType = 27;
// Pointers while elements wait and while the band is dragged.
constexpr int16_t kPlacingPointer = 11;
constexpr int16_t kBandPointer = 9;
constexpr int16_t kPlacementHelpPanel = 11007;

// Carries the arguments of one import through the untyped context pointer of importIntoScratchList
// to readImportedFile. The path is borrowed, so it must outlive that call.
struct ImportedFile {
    const char* path;
    FileType type;
    int16_t flags;
};

bool readImportedFile(GraphDocument* d, void* context) {
    const auto* file = static_cast<const ImportedFile*>(context);
    // Only the answer 1 counts as read; the other answers of the dispatcher all become false here.
    return importGraphicsIntoDocument(d, file->path, file->type, file->flags) == 1;
}

// Marks the document changed and repaints where the elements went.
void announceInserted(GraphDocument* d, const Rect& target) {
    d->modified = 1;
    invalidateDocRect(d, target);
}

// The elements waiting on each view for the user's rectangle.
struct PendingImport {
    QplWindow* view;
    // The entry owns this list until takePending hands it on or dropPending frees it.
    RecordList* list;
};
// Global: the imports waiting for placement, one per view at most; the
// views' override handlers find theirs here.
std::vector<PendingImport> pendingImports;

// Removes the view's entry and makes the caller the owner of the list, or returns null when
// nothing waits. The list pointer is copied out before the erase, which invalidates the iterator.
RecordList* takePending(const QplWindow* view) {
    auto it = std::find_if(pendingImports.begin(), pendingImports.end(),
                           [view](const PendingImport& p) { return p.view == view; });
    if (it == pendingImports.end()) return nullptr;
    RecordList* list = it->list;
    pendingImports.erase(it);
    return list;
}

// Only looks: the entry stays and the list still belongs to it. Callers that want to use up the
// list need takePending.
RecordList* pendingOf(const QplWindow* view) {
    for (const PendingImport& p : pendingImports)
        if (p.view == view) return p.list;
    return nullptr;
}

// Drops what waits on the view and gives the view its own handler back.
void dropPending(QplWindow* view) {
    if (RecordList* list = takePending(view)) freeElementList(list);
    // The override is cleared only when it is still the placement handler, so a different override
    // set on the view meanwhile is left alone.
    if (view->overrideHandler == handleImportPlacement) setOverrideHandler(view, nullptr);
}

// The band's end: the elements go into its rectangle, or nowhere when it
// was cancelled. A pointer that moved less than a handle each way made a
// click (a pixel or two of jitter, a step of the grid): the elements keep
// their own size with their corner at the click.
void finishImportPlacement(GraphDocument* d, RubberBand* band, void* userData, int16_t) {
    auto* list = static_cast<RecordList*>(userData);
    // A side of -1 is how the band reports a cancel. The list left pendingImports when the band
    // started, so this function is its last owner and must free it here.
    if (band->rect.w == -1 || band->rect.h == -1 || !d->frameWindow) {
        freeElementList(list);
        return;
    }
    Rect target = normalizedRect(band->rect);
    const int32_t handle = handleSize(d);
    // Both directions must stay below the handle size to count as a click. With a handle of 10, a
    // move of 3 by 4 keeps the elements' own size, while a move of 3 by 12 uses the rectangle that
    // was dragged.
    if (std::abs(band->current.x - band->start.x) < handle && std::abs(band->current.y - band->start.y) < handle) {
        Rect own{0, 0, 0, 0};
        unionSelectedBounds(list, &own, 0);
        target.w = own.w;
        target.h = own.h;
    }
    // The repaint and the modified mark follow only a successful insertion.
    if (insertElementList(d->frameWindow, list, target)) announceInserted(d, target);
}

// The filters of the dialog, in the order of acceptGraphicsImportFile.
constexpr StringId kFilterLabels[] = {
    ids::grapheditor::importAllPictures, ids::grapheditor::importGraphFilter, ids::grapheditor::importMetFilter,
    ids::grapheditor::importWmfFilter,   ids::grapheditor::importGemFilter,   ids::grapheditor::importBmpFilter,
    ids::grapheditor::importTifFilter,   ids::grapheditor::importTextFilter,  ids::grapheditor::importRtfFilter,
    ids::grapheditor::importShapeFilter,
};

// Shared by the Import command and the text placement table. What already waits on the view is
// dropped first, which keeps one entry per view and frees the older list. The menus are updated
// last, when isImportPending already answers 1 for this view.
void startPendingPlacement(QplWindow* view, RecordList* list) {
    dropPending(view);
    pendingImports.push_back(PendingImport{view, list});
    setOverrideHandler(view, handleImportPlacement);
    if (GraphDocument* d = graphDocumentOf(view); d && d->frameWindow) updateWindowMenus(d->frameWindow);
}

constexpr TextPlacementOps kTextPlacement{
    .startPlacement = startPendingPlacement,
};

constexpr GraphicsImportOps kChartGraphicsImport{
    .importFileAt = importFileAt,
    .importFileIntoGraph = importFileIntoGraphWindow,
};

} // namespace

int16_t importFileAt(QplWindow* graph, const char* path, int32_t fileType, double x, double y, double width,
                     double height) {
    GraphDocument* d = graph ? graphDocumentOf(graph) : nullptr;
    // The view's drawing context is required because cmPointToUnits converts the position through
    // it further down.
    if (!d || !path || !d->viewVgc) return 0;
    // The mapping is brought up to date before the centimetre position is converted with it.
    refreshViewMapping(d);
    ImportedFile file{path, static_cast<FileType>(fileType), importflag::intoWindow};
    const ScratchImport read = importIntoScratchList(d, readImportedFile, &file, fileType == kGraphDocumentType);
    if (!read.list) return 0;
    // Starts with the imported size, which the given width and height then replace side by side.
    Rect target{0, 0, read.bounds.w, read.bounds.h};
    cmPointToUnits(d->viewVgc, x, y, &target.x, &target.y);
    // Each side is decided on its own: a width that converts to 0 units keeps the imported width
    // even when the height is replaced, so the proportions may change.
    if (const int32_t w = cmToUnits(width); w >= 1) target.w = w;
    if (const int32_t h = cmToUnits(height); h >= 1) target.h = h;
    QplWindow* frame = d->frameWindow ? d->frameWindow : graph;
    if (!insertElementList(frame, read.list, target)) return 0;
    announceInserted(d, target);
    return 1;
}

int16_t importFileIntoGraphWindow(QplWindow* graph, const char* path, int32_t fileType) {
    GraphDocument* d = graph ? graphDocumentOf(graph) : nullptr;
    return d ? importGraphicsIntoDocument(d, path, static_cast<FileType>(fileType), importflag::intoWindow) : 0;
}

int16_t importFileIntoNewDocument(QplWindow* frame, const char* path, int32_t fileType) {
    GraphDocument* d = frame ? graphDocumentOf(frame) : nullptr;
    // A window without a document answers refused, which keeps the case apart from a file that no
    // reader takes.
    if (!d) return importanswer::refused;
    return answerGraphicsImport(d, path, static_cast<FileType>(fileType), importflag::newDocument);
}

int16_t importPastedPicture(GraphDocument* d, const char* format, const char* path) {
    if (!d || !format || !path) return 0;
    const bool metafile = std::strcmp(format, kClipMetafile) == 0;
    // Other clipboard formats are turned away before the file is opened, and without a message.
    if (!metafile && std::strcmp(format, kClipBitmap) != 0) return 0;
    StreamFile stream{};
    if (!openStream(&stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return 0;
    }
    // The program's own metafiles, read with no name and no progress box.
    const int16_t read = metafile ? importOs2Metafile(d, &stream, nullptr, importflag::noProgress)
                                  : importBitmapFile(d, &stream, nullptr, importflag::noProgress);
    // The stream is closed before the answer is examined, so all the returns below leave it
    // closed.
    closeStream(&stream);
    if (read == 1) return 1;
    // The metafile reader has shown its lack of memory itself.
    if (metafile) return read == -1 ? -1 : 0;
    // For bitmaps both -1 and 0 become -1, which leaves the message to the paste; other answers
    // except 1 become 0.
    return read == -1 || read == 0 ? -1 : 0;
}

int16_t cmdImportGraphics(QplWindow* view, char* directory) {
    GraphDocument* d = view ? graphDocumentOf(view) : nullptr;
    if (!d || !d->viewWindow || !d->viewVgc) return 0;
    // From here on the document's own view window is used, whichever window the command came with,
    // so the pending entry and the override handler land on that view.
    view = d->viewWindow;
    const char* filters[std::size(kFilterLabels)];
    for (size_t i = 0; i < std::size(kFilterLabels); ++i) {
        filters[i] = getResString(kFilterLabels[i]);
        // A missing text becomes an empty one instead of being left out, so the filter numbers
        // stay in step with the order that acceptGraphicsImportFile expects.
        if (!filters[i]) filters[i] = "";
    }
    FileRequest request;
    initFileRequest(&request);
    request.title = getResString(ids::grapheditor::importGraphicsTitle);
    request.filterCount = static_cast<int16_t>(std::size(filters));
    request.filterTexts = filters;
    request.acceptFile = acceptGraphicsImportFile;
    request.previewPainter = drawGraphFilePreview;
    char name[kMaxPath] = "";
    // Nothing has been read or changed yet when the user cancels the dialog.
    if (!selectFile(&request, directory, kMaxPath, name, kMaxPath)) return 0;
    char path[kMaxPath];
    // A name typed as an absolute path replaces the directory: "/tmp/a.bmp" is used as it stands,
    // while "a.bmp" is joined to the chosen directory.
    if (name[0] == '/')
        std::snprintf(path, kMaxPath, "%s", name);
    else
        joinPath(path, directory, name);
    ImportedFile file{path, getFileType(path), importflag::intoWindow};
    QplWindow* frame = d->frameWindow ? d->frameWindow : view;
    setWindowBusy(frame, 1);
    const bool graphFile = file.type == kGraphDocumentType || file.type == kTemplateType;
    const ScratchImport read = importIntoScratchList(d, readImportedFile, &file, graphFile);
    // Busy is switched off before the result is tested, so a failed import does not leave the
    // window busy.
    setWindowBusy(frame, 0);
    if (!read.list) return 0;
    // The list now belongs to the pending entry. The elements enter the document only when
    // finishImportPlacement inserts them.
    startImportPlacement(view, read.list);
    return 1;
}

void startImportPlacement(QplWindow* view, RecordList* list) {
    if (!view || !list) return;
    startPendingPlacement(view, list);
}

int16_t isImportPending(const QplWindow* view) { return pendingOf(view) ? 1 : 0; }

// Stands in front of the view's own handler while elements wait. A press of button 1 starts the
// band, Esc gives up, and messages not handled here go on to the view's own handler.
int32_t handleImportPlacement(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = graphDocumentOf(view);
    auto ownHandler = [&]() { return view->handler ? view->handler(view, msg, mp1, mp2) : 0; };
    // With nothing waiting the override removes itself and passes the current message on, so that
    // message is not lost.
    if (!d || !pendingOf(view)) {
        setOverrideHandler(view, nullptr);
        return ownHandler();
    }
    if (!filterEventWhileDrawing(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            // Other buttons and button releases are answered here, so the view's own handler does
            // not act on them during placement.
            if (!ev || ev->button != 1 || !ev->down) return 1;
            // Ownership moves from the pending entry to this list and then, as the band's user
            // data, to finishImportPlacement, which inserts or frees it.
            RecordList* list = takePending(view);
            Rect box{0, 0, 0, 0};
            unionSelectedBounds(list, &box, 0);
            // The bounds come first and supply the size; the click then overwrites only the
            // corner. In the opposite order the bounds would overwrite the click.
            deviceToDocPoint(d, ev->x, ev->y, &box.x, &box.y);
            // The override goes before the band starts. The entry is already taken, so this
            // handler has nothing left to place.
            setOverrideHandler(view, nullptr);
            if (d->frameWindow) updateWindowMenus(d->frameWindow);
            // The band keeps the aspect of the waiting elements.
            startRubberBand(d, box, kBandPointer, 1, finishImportPlacement, list);
            return 1;
        }
        case qplmsg::key: {
            const auto* key = reinterpret_cast<const QplKeyEvent*>(mp1);
            // Only Esc has an effect; the other keys are swallowed so that they cannot edit the
            // document while elements wait.
            if (key && key->kind == qplkey::named && key->code == qplkey::esc) {
                dropPending(view);
                if (d->frameWindow) updateWindowMenus(d->frameWindow);
                setPointer(pointershape::arrow);
            }
            return 1;
        }
        case qplmsg::mouseMove: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            setPointer(kPlacingPointer);
            if (ev) showPointerPosition(d, ev->x, ev->y, 1);
            return 1;
        }
        // Answered with 0 without asking the view's own handler.
        case qplmsg::commandState: return 0;
        case qplmsg::hideQuery:
        // The list is freed and the override cleared before the view's handler sees the message.
        // Without this, pendingImports would keep a pointer to a destroyed window.
        case qplmsg::destroy: dropPending(view); return ownHandler();
        case qplmsg::help: showHelpPanel(kPlacementHelpPanel); return 1;
        default: return ownHandler();
    }
}

// Both tables are constants with static lifetime, so the registered pointers stay valid until
// removeGraphicsImport clears them.
void installGraphicsImport() {
    setGraphicsImportOps(&kChartGraphicsImport);
    setTextPlacementOps(&kTextPlacement);
}

void removeGraphicsImport() {
    setGraphicsImportOps(nullptr);
    setTextPlacementOps(nullptr);
}
