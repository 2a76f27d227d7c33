// Rotation of the selection about a pivot, with its undo step.
#include "graph/editor/rotation.h"

#include "framework/base/memory.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/pointers.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// The undo data of one rotation: the elements, the rotation and its
// inverse; useInverse picks the one the next run applies.
struct RotateUndo {
    ElementSelection selection;
    Rotation forward;
    Rotation inverse;
    // 0 applies forward, anything else inverse. rotateUndoHandler flips it in each step it
    // records.
    int16_t useInverse;
};
constexpr int32_t kRotateUndoSize = static_cast<int32_t>(sizeof(RotateUndo));

// Filter for the snapshot. An element selected as a member counts like one selected itself, but a
// locked one is refused, as is a kind without a rotate entry in its class.
int16_t canTurn(GraphDocument*, GraphElement* e) {
    if ((e->flags & (elementflag::selected | elementflag::memberSelected)) == 0) return 0;
    if (e->flags & elementflag::locked) return 0;
    const ElementClass* row = getElementClass(e->type);
    return row && row->rotate ? 1 : 0;
}

void applyRotation(GraphDocument* d, RotateUndo* r) {
    const Rotation& turn = r->useInverse ? r->inverse : r->forward;
    setPointer(pointershape::wait);
    const ElementSelection& s = r->selection;
    Rect area{};
    // Bounds before the turn; joined with those after it, they make the repaint cover the place
    // the elements leave.
    unionBoundsAt(d->elements, s.positions, s.count, &area, 1, 1);
    for (int32_t i = 0; i < s.count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, s.positions[i]));
        // Elements are found by position on every run, and deleted records are skipped.
        if (e && !isRecordDeleted(e)) rotateElement(d, e, &turn);
    }
    Rect after{};
    unionBoundsAt(d->elements, s.positions, s.count, &after, 1, 1);
    extendRect(&area, after);
    d->modified = 1;
    setPointer(pointershape::arrow);
    invalidateDocRect(d, area);
}

} // namespace

int16_t rotationAngleStep() {
    const int16_t step = graphPreferences().rotationStep;
    return step >= 1 && step <= 3600 ? step : 1;
}

// The result lies in 1 to 3600 and so fits 16 bits. For example, -900 becomes 2700, 3700 becomes
// 100 and 3600 stays, while 7200 leaves 0 and becomes 1. 3600 is added just once, so -4000 is
// still negative and also ends as 1.
int16_t normaliseAngleStep(int32_t tenths) {
    if (tenths < 0) tenths += 3600;
    if (tenths > 3600) tenths %= 3600;
    if (tenths <= 0) tenths = 1;
    return static_cast<int16_t>(tenths);
}

int16_t pivotOfSelection(GraphDocument* d, int32_t* x, int32_t* y) {
    Rect b{0, 0, 0, 0};
    if (unionSelectedBounds(d->elements, &b, 1) == 0) return 0;
    // Bits 0x0C choose the horizontal place and bits 0x03 the vertical one; values other than the
    // first two mean the far edge. With b.x = 100 and b.w = 201 the x is 100, 200 or 300. An
    // alignment of 5 (4 and 1) gives the centre of the box.
    const int32_t alignX = d->pivotAlignment & 0x0C, alignY = d->pivotAlignment & 0x03;
    *x = alignX == 0 ? b.x : alignX == 4 ? b.x + ((b.w - 1) >> 1) : b.x + b.w - 1;
    *y = alignY == 0 ? b.y : alignY == 1 ? b.y + ((b.h - 1) >> 1) : b.y + b.h - 1;
    return 1;
}

// Drawn by inverting, so a second call erases the mark only if the tool point and the view's scale
// are the same as at the first.
void drawPivotMark(GraphDocument* d) {
    if (d->tool != graphtool::rotate || !d->viewVgc) return;
    Vgc* vgc = d->viewVgc;
    const int32_t r = viewLength(d, 7), x = d->toolPointX, y = d->toolPointY;
    beginInvertDraw(vgc);
    drawArc(vgc, x, y, r, r, 0, 3600, 0);
    const Point across[2] = {{x - r, y}, {x + r, y}};
    const Point down[2] = {{x, y - r}, {x, y + r}};
    drawPolyline(vgc, 2, across);
    drawPolyline(vgc, 2, down);
}

int16_t rotateSelection(GraphDocument* d, int16_t angle, int32_t x, int32_t y) {
    if (!d || !confirmChartPartChange(d)) return 0;
    RotateUndo r{};
    r.selection.selectionRef = -1;
    if (!snapshotSelection(d, &r.selection, canTurn)) return 0;
    // The mark is erased at the old point before the fields change, then drawn at the new one. In
    // the other order the old mark would stay on the screen.
    if (x != d->toolPointX || y != d->toolPointY) {
        drawPivotMark(d);
        d->toolPointX = x;
        d->toolPointY = y;
        drawPivotMark(d);
    }
    initRotation(x, y, angle, &r.forward);
    // The two angles add up to a full turn: 300 forward goes with 3300 back.
    initRotation(x, y, static_cast<int16_t>(3600 - angle), &r.inverse);
    // The first turn runs through the undo handler too; mode 0 makes it turn the elements and
    // record the step. The record here is a local one, so it must not be passed with mode -1,
    // which frees it.
    rotateUndoHandler(d->viewWindow, &r, 0);
    if (d->frameWindow) updateWindowMenus(d->frameWindow);
    return 1;
}

void rotateByStep(GraphDocument* d) {
    int32_t x = 0, y = 0;
    if (!d || !pivotOfSelection(d, &x, &y)) return;
    rotateSelectionUnmarked(d, rotationAngleStep(), x, y);
}

void rotateSelectionUnmarked(GraphDocument* d, int16_t angle, int32_t x, int32_t y) {
    // The marks (with the pivot) go first; the repaint of the turned
    // elements draws them again at their new place.
    drawSelectionMarks(d, 0);
    // Setting the point beforehand makes rotateSelection find it unchanged and skip its own
    // redrawing of the pivot mark, which was already erased with the marks.
    d->toolPointX = x;
    d->toolPointY = y;
    if (!rotateSelection(d, angle, x, y)) drawSelectionMarks(d, 0);
}

int16_t rotateUndoHandler(QplWindow* view, void* data, int16_t mode) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<RotateUndo*>(data);
    // Discards the step. The selection and the accounted size are given back through the document
    // if there is one; the record itself is freed either way.
    if (mode == -1) {
        if (d) {
            releaseSelectionRecord(d, &r->selection);
            releaseUndoSize(d, kRotateUndoSize);
        }
        freeMem(r);
        return 1;
    }
    if (!d) return 0;
    applyRotation(d, r);
    if (mode == 0 || mode == 1) {
        auto* recorded = static_cast<RotateUndo*>(
            recordUndo(d, r, kRotateUndoSize, rotateUndoHandler, mode, ids::grapheditor::undoRotate));
        // The flag is flipped in the recorded copy, not in r. After a forward turn the step holds
        // 1 and undo applies the inverse; the step recorded by that undo holds 0 again, ready for
        // redo.
        if (recorded) recorded->useInverse = r->useInverse ? 0 : 1;
    }
    return 1;
}
