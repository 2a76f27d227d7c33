// Mirroring the selection.
#include "graph/editor/pathedits.h"

#include "framework/base/memory.h"
#include "framework/windows/menus.h"
#include "framework/windows/pointers.h"
#include "framework/windows/undolist.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "resources/stringids.h"

namespace {

struct MirrorRecord {
    ElementSelection selection;
    int32_t axisX, axisY;
    int16_t vertical; // 1: about the line x = axisX; 0: about y = axisY
};
constexpr int32_t kMirrorRecordSize = static_cast<int32_t>(sizeof(MirrorRecord));

GraphElement* elementAt(GraphDocument* d, int32_t position) {
    auto* e = static_cast<GraphElement*>(getRecord(d->elements, position));
    return e && !isRecordDeleted(e) ? e : nullptr;
}

int16_t isMirrorable(GraphDocument*, GraphElement* e) {
    if (!isSelectedUnlocked(*e)) return 0;
    const ElementClass* row = getElementClass(e->type);
    return isGroupType(e->type) || (row && row->mirror) ? 1 : 0;
}

int16_t applyMirrorRecord(GraphDocument* d, MirrorRecord* r, int16_t type) {
    setPointer(pointershape::wait);
    Rect before{}, after{};
    const int32_t* positions = r->selection.positions;
    const int32_t n = r->selection.count;
    unionBoundsAt(d->elements, positions, n, &before, 1, 1);
    // Groups take their members' new boxes: they come after them.
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < n; ++i) {
            GraphElement* e = elementAt(d, positions[i]);
            if (!e || isGroupType(e->type) != (pass == 1)) continue;
            mirrorElement(d, e, r->axisX, r->axisY, r->vertical);
        }
    unionBoundsAt(d->elements, positions, n, &after, 1, 1);
    setPointer(pointershape::arrow);
    d->modified = 1;
    extendRect(&before, after);
    invalidateDocRect(d, before);
    if (type == 0 || type == 1) {
        recordUndo(d, r, kMirrorRecordSize, applyMirror, type, ids::grapheditor::undoMirror);
        if (type == 0) r->selection.positions = nullptr;
    }
    return 1;
}

} // namespace

int16_t applyMirror(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<MirrorRecord*>(data);
    if (type == -1) {
        if (d) {
            releaseSelectionRecord(d, &r->selection);
            releaseUndoSize(d, kMirrorRecordSize);
        }
        freeMem(r);
        return 1;
    }
    return d ? applyMirrorRecord(d, r, type) : 0;
}

int16_t mirrorSelection(GraphDocument* d, int16_t vertical) {
    if (!d || !confirmChartPartChange(d)) return 0;
    MirrorRecord r{};
    r.selection.selectionRef = -1;
    if (!snapshotSelection(d, &r.selection, isMirrorable)) return 0;
    Rect box{};
    unionBoundsAt(d->elements, r.selection.positions, r.selection.count, &box, 0, 1);
    r.axisX = box.x + (box.w >> 1);
    r.axisY = box.y + (box.h >> 1);
    r.vertical = vertical ? 1 : 0;
    applyMirrorRecord(d, &r, 0);
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
    return 1;
}
