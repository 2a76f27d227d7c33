// Dragging files over a graph view and dropping them on it.
#include "graph/editor/graphdrop.h"

#include "framework/base/alert.h"
#include "framework/base/rect.h"
#include "framework/files/filetype.h"
#include "framework/windows/dragdrop.h"
#include "framework/windows/window.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/clipboardpaste.h"
#include "graph/editor/graphfileops.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/insertlist.h"
#include "graph/editor/scratchimport.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementdrop.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// The inset of the drop area, device pixels.
constexpr int32_t kDropInsetPixels = 5;

bool sameRect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool isEmpty(const Rect& r) { return r.w <= 0 || r.h <= 0; }

// The shifts go through int16_t so that each half keeps its sign: 0x000AFFFE gives x = 10, y = -2,
// a point just above the view. Needs d->viewVgc set and its mapping up to date.
Point toDocument(GraphDocument* d, int32_t point) {
    const int32_t x = static_cast<int16_t>(static_cast<uint32_t>(point) >> 16);
    const int32_t y = static_cast<int16_t>(point & 0xFFFF);
    Point out{};
    Vgc* vgc = d->viewVgc;
    vgc->fromLogical.point(&vgc->fromLogical, x, y, &out.x, &out.y);
    return out;
}

// Draws (and, drawn again, erases) the document rectangle in inverting mix.
void drawFeedback(GraphDocument* d, const Rect& doc) {
    // Covers the state with no feedback on screen, kept as a rectangle of zeros.
    if (isEmpty(doc)) return;
    QplWindow* view = d->viewWindow;
    Rect device{};
    d->viewVgc->toLogical.rect(&d->viewVgc->toLogical, &doc, &device);
    // A mapping that flips an axis yields a negative extent, so the rectangle is normalized before
    // its y is turned over below.
    device = normalizedRect(device);
    // The window system counts y from the bottom, with y the top edge.
    const Rect system = {device.x, view->client.h - 1 - device.y, device.w, device.h};
    drawDragFeedback(view, &system);
}

// Erasing inverts the same pixels again, so d->dragFeedback must hold exactly what was drawn last.
// Zeroing it makes a second erase harmless.
void eraseFeedback(GraphDocument* d) {
    drawFeedback(d, d->dragFeedback);
    d->dragFeedback = Rect{0, 0, 0, 0};
}

// The import mode of files dropped on a view.
constexpr int16_t kDropImportMode = 7;

bool isGraphDocumentType(FileType type) { return type == 1 || type == 2; }

// Asks the chart parts (with no element) about the file.
int32_t askChartParts(GraphDocument* d, int32_t message, ElementDropInfo* info) {
    // The parts may write their own rectangle into info->area, which the caller reads after the
    // call.
    return sendElementMessage(elementtype::chartPart, d, message, nullptr, reinterpret_cast<intptr_t>(info));
}

} // namespace

int16_t isTableLikeType(int32_t t) {
    return t == 0 || t == 5 || t == 9 || t == 10 || t == 14 || (t >= 16 && t <= 20) || t == 34 ? 1 : 0;
}

int16_t isGraphDropType(int32_t t) {
    return isTableLikeType(t) || t == 1 || t == 3 || t == 4 || t == 22 || t == 27 || t == 28 ? 1 : 0;
}

void dragFeedback(QplWindow* view, int16_t over, int32_t fileType, int32_t point) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d || !d->viewVgc) return;
    refreshViewMapping(d);
    if (!over) {
        eraseFeedback(d);
        return;
    }
    Vgc* vgc = d->viewVgc;
    // Converted to document units so that the inset stays 5 pixels on screen at any zoom.
    const int32_t inset = vgc->fromLogical.lengthX(&vgc->fromLogical, kDropInsetPixels);
    Rect visible{};
    vgc->fromLogical.rect(&vgc->fromLogical, &view->view, &visible);
    visible = normalizedRect(visible);
    // With an inset of 10 units, a visible area of 0, 0, 400, 300 becomes 10, 10, 380, 280. A view
    // too small for the inset gives an extent of zero or less, which drawFeedback skips.
    ElementDropInfo info{nullptr, fileType, toDocument(d, point),
                         Rect{visible.x + inset, visible.y + inset, visible.w - 2 * inset, visible.h - 2 * inset}};
    // Kept because parts that refuse the file may still have changed info.area.
    const Rect candidate = info.area;
    if (!askChartParts(d, isTableLikeType(fileType) ? elementmsg::dragOverFile : elementmsg::dragOverFile2, &info))
        info.area = candidate;
    // Drawing the same rectangle again would invert it away, so an unchanged one is left alone
    // while the mouse moves.
    if (sameRect(info.area, d->dragFeedback)) return;
    // Must come before the new area is stored, since it draws from d->dragFeedback and then clears
    // it.
    eraseFeedback(d);
    d->dragFeedback = info.area;
    drawFeedback(d, d->dragFeedback);
}

int32_t dropOnGraphView(QplWindow* view, const char* path, int32_t point) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d || !path) return 0;
    // Done before the type check, so that a refused file leaves no rectangle behind either.
    dragFeedback(view, 0, 0, 0);
    const int32_t type = getFileType(path);
    if (!isGraphDropType(type)) return 0;
    refreshViewMapping(d);
    ElementDropInfo info{path, type, toDocument(d, point), Rect{0, 0, 0, 0}};
    if (isTableLikeType(type)) {
        // Both messages must be answered nonzero. One info serves both, so an area set by the
        // first reaches the second; a 0 from either sends the file on to the import below.
        if (askChartParts(d, elementmsg::dragOverFile, &info) && askChartParts(d, elementmsg::dropTableFile, &info))
            return 1;
    } else if (askChartParts(d, elementmsg::dragOverFile2, &info) &&
               askChartParts(d, elementmsg::dropSymbolFile, &info)) {
        return 1;
    }
    const GraphServiceOps* ops = getGraphServiceOps();
    if (!ops || !ops->importDroppedFile) return 0;
    return ops->importDroppedFile(view, path, point) ? 1 : 0;
}

namespace {

struct DroppedFile {
    const char* path;
    FileType type;
};

// Runs as the callback of importIntoScratchList, with the DroppedFile of importDroppedFile as
// context. A graph file counts as read on any nonzero result, a picture only on exactly 1.
bool readDroppedFile(GraphDocument* d, void* context) {
    const auto* file = static_cast<const DroppedFile*>(context);
    return isGraphDocumentType(file->type) ? readGraphFileElements(d, file->path) != 0
                                           : importGraphicsFile(d, file->path, file->type, kDropImportMode) == 1;
}

} // namespace

int16_t importDroppedFile(QplWindow* view, const char* path, int32_t point) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d || !path || !d->viewVgc) return 0;
    DroppedFile file{path, getFileType(path)};
    refreshViewMapping(d);
    // The marks are taken off while the selection they belong to still exists.
    drawSelectionMarks(d, 0);
    deselectAll(d);
    const ScratchImport read = importIntoScratchList(d, readDroppedFile, &file, isGraphDocumentType(file.type));
    if (!read.list) return 0;
    if (d->frameWindow) raiseWindow(d->frameWindow);
    const Rect& box = read.bounds;
    const Point centre = toDocument(d, point);
    // Only the size of the bounds is used: a 300 by 200 box dropped at 1000, 800 gets its corner
    // at 850, 700. Snapping then moves that corner, so the centre can end up slightly off the drop
    // point.
    Rect target{centre.x - box.w / 2, centre.y - box.h / 2, box.w, box.h};
    snapToGrid(d, &target.x, &target.y, 0, 0);
    if (!insertElementList(d->frameWindow ? d->frameWindow : view, read.list, target)) return 0;
    d->modified = 1;
    invalidateDocRect(d, target);
    return 1;
}
