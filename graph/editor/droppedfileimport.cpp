// A file dropped on a graph view, imported at the drop point.
#include "graph/editor/droppedfileimport.h"

#include "framework/base/alert.h"
#include "framework/base/rect.h"
#include "framework/files/filetype.h"
#include "framework/files/streamfile.h"
#include "framework/windows/window.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/graphfileops.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/insertlist.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// The import mode of files dropped on a view.
constexpr int16_t kDropImportMode = 7;

// These types go through readGraphElements; any other type goes to the graphics import.
bool isGraphDocumentType(FileType type) { return type == 1 || type == 2; }

// The graph file's elements and charts into the document's current list.
bool readGraphElements(GraphDocument* d, const char* path) {
    // The reader fills d->elements, so the caller must have put the scratch list there first. The
    // stream is closed before the result is looked at, whether or not the read worked.
    StreamFile stream{};
    if (!openStream(&stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return false;
    }
    const int16_t read = readGraphFile(d, &stream, path, graphread::elementsOnly | graphread::withCharts);
    closeStream(&stream);
    return read != 0;
}

Point dropPointOnPage(GraphDocument* d, int32_t point) {
    // The casts to 16 bits keep the sign: 0xFFF60014 gives x = -10 and y = 20.
    const int32_t x = static_cast<int16_t>(static_cast<uint32_t>(point) >> 16);
    const int32_t y = static_cast<int16_t>(point & 0xFFFF);
    Point out{};
    Vgc* vgc = d->viewVgc;
    // Relies on the view's current mapping, which importDroppedFile refreshes before it gets here.
    vgc->fromLogical.point(&vgc->fromLogical, x, y, &out.x, &out.y);
    return out;
}

} // namespace

int16_t importDroppedFile(QplWindow* view, const char* path, int32_t point) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d || !path || !d->viewVgc) return 0;
    const FileType type = getFileType(path);
    refreshViewMapping(d);
    drawSelectionMarks(d, 0);
    deselectAll(d);
    RecordList* scratch = newRecordList();
    if (!scratch) {
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    // Both readers work on the document's current list, so the scratch list takes its place for a
    // while. Every way out from here must put `own` back first.
    RecordList* own = d->elements;
    d->elements = scratch;
    const bool read = isGraphDocumentType(type) ? readGraphElements(d, path)
                                                : importGraphicsFile(d, path, type, kDropImportMode) == 1;
    // A file that was read but holds no element is treated like a failed read: the own list
    // returns and the scratch list is freed.
    if (!read || countRecords(scratch, 1) == 0) {
        d->elements = own;
        d->selectedCount = 0;
        freeElementList(scratch);
        return 0;
    }
    if (d->frameWindow) raiseWindow(d->frameWindow);
    // Groups and charts are put in order while the scratch list is still the document's current
    // one.
    fixGroupsAfterLoad(d);
    if (isGraphDocumentType(type)) attachLoadedCharts(d, 1);
    // Selecting everything lets unionSelectedBounds measure all that was read.
    selectAll(d, 1);
    Rect box{0, 0, 0, 0};
    unionSelectedBounds(scratch, &box, 0);
    d->elements = own;
    // The selection just made belongs to the scratch list; the own list was deselected at the
    // start, so its count is 0.
    d->selectedCount = 0;
    const Point centre = dropPointOnPage(d, point);
    // Puts the centre of the box on the drop point: a 60 by 40 box dropped at (200, 100) gets its
    // corner at (170, 80). The snap then moves that corner, so the centre may end up slightly off
    // the point.
    Rect target{centre.x - box.w / 2, centre.y - box.h / 2, box.w, box.h};
    snapToGrid(d, &target.x, &target.y, 0, 0);
    if (!insertElementList(d->frameWindow ? d->frameWindow : view, scratch, target)) return 0;
    d->modified = 1;
    invalidateDocRect(d, target);
    return 1;
}
