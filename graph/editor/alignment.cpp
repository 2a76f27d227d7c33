// Alignment and even distribution of the selection, with the undo record
// that puts every element back at its corner.
#include "graph/editor/alignment.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/sorting.h"
#include "framework/windows/menus.h"
#include "framework/windows/undolist.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "resources/stringids.h"

namespace {

// The corners before (old) and after (new) the step, two int32 per element
// of the selection; the record moves the elements to the ones useOld names.
struct AlignRecord {
    // The corner arrays run parallel to selection.positions: the element at positions[i] has its x
    // at index 2 * i and its y at 2 * i + 1.
    ElementSelection selection;
    int32_t* newCorners;
    int32_t* oldCorners;
    // Nonzero moves the elements to oldCorners (undo), zero to newCorners (redo). A replay of type
    // 1 records a copy with this flipped, so one pair of arrays serves both directions.
    int16_t useOld;
};
constexpr int32_t kAlignRecordSize = static_cast<int32_t>(sizeof(AlignRecord));

// Positions count from 1. A deleted record still takes up a position in the list, so callers must
// expect null in the middle of a scan and skip it.
GraphElement* liveAt(RecordList* list, int32_t position) {
    auto* e = static_cast<GraphElement*>(getRecord(list, position));
    return e && !isRecordDeleted(e) ? e : nullptr;
}

bool isDirectlySelected(const GraphElement& e) { return (e.flags & elementflag::selected) != 0; }
bool isLocked(const GraphElement& e) { return (e.flags & elementflag::locked) != 0; }
// The half is an integer division: x 10 and w 5 give 12. planDistribution, alignDelta and Measure
// halve in the same way, so a centre measured in one agrees with a centre placed by another.
int32_t midX(const GraphElement& e) { return e.bounds.x + e.bounds.w / 2; }
int32_t midY(const GraphElement& e) { return e.bounds.y + e.bounds.h / 2; }

// The elements the step may move: the selection, and the members of selected
// groups even when locked (they move with their group); a selected, locked
// element stays.
int16_t isAligned(GraphDocument*, GraphElement* e) {
    // Direct selection is tested first, so a selected, locked element stays out even if it also
    // carries memberSelected.
    if (isDirectlySelected(*e)) return isLocked(*e) ? 0 : 1;
    return (e->flags & elementflag::memberSelected) ? 1 : 0;
}

struct ElementMove {
    GraphElement* element;
    int32_t dx, dy;
};

// Applies the moves, each to its element and everything inside it, in one
// pass over the list; an element inside two moved containers follows the
// outermost.
void moveAllWithMembers(GraphDocument* d, const std::vector<ElementMove>& moves) {
    if (moves.empty()) return;
    // Keyed by element, so that each step of the climb below is a single lookup instead of a
    // search through all moves.
    std::unordered_map<const GraphElement*, size_t> index;
    index.reserve(moves.size());
    for (size_t i = 0; i < moves.size(); ++i) index.emplace(moves[i].element, i);
    RecordList* list = d->elements;
    const int32_t n = countRecords(list, 0);
    for (int32_t p = 1; p <= n; ++p) {
        GraphElement* e = liveAt(list, p);
        if (!e) continue;
        const ElementMove* found = nullptr;
        GraphElement* up = e;
        // Climbs from the element through its containers. Each match overwrites the one before, so
        // the outermost moved container decides. A group number of 0 or less, a missing parent or
        // a container that is its own parent ends the climb, and the guard stops it if group
        // numbers form a longer ring.
        for (int32_t guard = 0; up && guard <= 32767; ++guard) {
            if (auto it = index.find(up); it != index.end()) found = &moves[it->second];
            if (up->groupNumber <= 0) break;
            auto* parent = static_cast<GraphElement*>(getGroupElement(list, up->groupNumber));
            if (parent == up) break;
            up = parent;
        }
        // One move per element, never a sum: if a group moves by (10, 0) and a member has its own
        // move of (3, 0), the member moves by 10.
        if (found && (found->dx != 0 || found->dy != 0)) moveElement(d, e, found->dx, found->dy);
    }
}

// Compares instead of subtracting, since a difference of two int32 values could overflow or lose
// its sign when cut to int16. The items are pointers, hence the double indirection; compareLow
// does the same for y.
int16_t compareLeft(const void* a, const void* b) {
    const int32_t x = (*static_cast<GraphElement* const*>(a))->bounds.x;
    const int32_t y = (*static_cast<GraphElement* const*>(b))->bounds.x;
    return static_cast<int16_t>((x > y) - (x < y));
}

int16_t compareLow(const void* a, const void* b) {
    const int32_t x = (*static_cast<GraphElement* const*>(a))->bounds.y;
    const int32_t y = (*static_cast<GraphElement* const*>(b))->bounds.y;
    return static_cast<int16_t>((x > y) - (x < y));
}

// The moves that put the centres of the inner elements (by their left or
// lower edge) at even steps between the outer two. False when memory runs out.
bool planDistribution(RecordList* list, bool horizontal, int32_t smallest, int32_t largest, int32_t count,
                      std::vector<ElementMove>* moves) {
    // `count` must be the number measureAlignment returned, taken with no locked reference. The
    // scan below applies the same test, and its k < count keeps it within this array.
    auto** sorted = static_cast<GraphElement**>(allocMem(sizeof(GraphElement*) * size_t(count)));
    if (!sorted) return false;
    int32_t k = 0;
    const int32_t n = countRecords(list, 0);
    for (int32_t p = 1; p <= n && k < count; ++p)
        if (GraphElement* e = liveAt(list, p); e && isDirectlySelected(*e) && !isLocked(*e)) sorted[k++] = e;
    sortItems(sorted, k, sizeof(GraphElement*), horizontal ? compareLeft : compareLow);
    // The difference is taken in 64 bits, as two int32 centres can lie further apart than int32
    // holds. The division drops the remainder, which ends up in the last gap: centres from 0 to
    // 100 with four elements give a step of 33, targets 33 and 66, and a last gap of 34.
    const int32_t step = k > 1 ? static_cast<int32_t>((int64_t(largest) - smallest) / (k - 1)) : 0;
    // The first and last of the sorted elements get no move; with fewer than three there is
    // nothing between them and the plan stays empty.
    for (int32_t i = 1; i + 1 < k; ++i) {
        GraphElement* e = sorted[i];
        const int32_t target = static_cast<int32_t>(smallest + int64_t(i) * step);
        if (horizontal)
            moves->push_back({e, target - midX(*e), 0});
        else
            moves->push_back({e, 0, target - midY(*e)});
    }
    freeMem(sorted);
    return true;
}

// The amount to add to `origin` so that the chosen edge or centre lands on `reference`. For
// centreX with reference 500, origin 100 and size 60 it is 500 - 100 - 30 = 370, which puts the
// centre at 470 + 30 = 500. Distribution and no change give 0, so that axis is left alone.
int32_t alignDelta(AlignMode mode, int32_t reference, int32_t origin, int32_t size, bool horizontal) {
    using namespace alignmode;
    if (mode == (horizontal ? left : bottom)) return reference - origin;
    if (mode == (horizontal ? centreX : centreY) || mode == (horizontal ? pageCentreX : pageCentreY))
        return reference - origin - size / 2;
    if (mode == (horizontal ? right : top)) return reference - origin - size;
    return 0;
}

// A position without a live element still fills its two slots, with zeros, so that the later ones
// keep their index.
void storeCorners(RecordList* list, const ElementSelection& s, int32_t* corners) {
    for (int32_t i = 0; i < s.count; ++i) {
        GraphElement* e = liveAt(list, s.positions[i]);
        corners[2 * i] = e ? e->bounds.x : 0;
        corners[2 * i + 1] = e ? e->bounds.y : 0;
    }
}

void freeCorners(AlignRecord* r) {
    freeMem(r->newCorners);
    freeMem(r->oldCorners);
    r->newCorners = r->oldCorners = nullptr;
}

// One running extreme or sum per axis.
struct Measure {
    // 64 bits, because the centres of thousands of elements can add up to more than an int32
    // holds.
    int64_t sum = 0;
    // The extremes start at the opposite ends of the range, so the first add replaces them all.
    int32_t low = INT32_MAX;
    int32_t high = INT32_MIN;
    int32_t lowCentre = INT32_MAX;
    int32_t highCentre = INT32_MIN;
    void add(int32_t origin, int32_t size) {
        const int32_t c = origin + size / 2;
        sum += c;
        low = std::min(low, origin);
        high = std::max(high, origin + size);
        lowCentre = std::min(lowCentre, c);
        highCentre = std::max(highCentre, c);
    }
    // Writes only what the mode needs: *max is set for distribution alone, and no change leaves
    // both untouched, so the caller must have zeroed them. `count` must not be 0, as the mean
    // divides by it.
    void result(AlignMode mode, bool horizontal, int32_t count, int32_t* value, int32_t* max) const {
        using namespace alignmode;
        if (mode == (horizontal ? left : bottom)) *value = low;
        if (mode == (horizontal ? right : top)) *value = high;
        // Centres 10 and 13 have the mean 11.5, which becomes 12.
        if (mode == (horizontal ? centreX : centreY))
            *value = static_cast<int32_t>(std::llround(double(sum) / double(count)));
        if (mode == (horizontal ? distributeX : distributeY)) {
            *value = lowCentre;
            *max = highCentre;
        }
        // The page centre is the origin of the coordinates, so no element has to be measured for
        // it.
        if (mode == (horizontal ? pageCentreX : pageCentreY)) *value = 0;
    }
};

} // namespace

int32_t measureAlignment(RecordList* list, AlignMode horizontal, AlignMode vertical, int32_t* h, int32_t* v,
                         int32_t* hMax, int32_t* vMax) {
    *h = *v = *hMax = *vMax = 0;
    const int32_t n = countRecords(list, 0);
    GraphElement* reference = nullptr;
    // This pass comes first because one selected, locked element anywhere in the list changes
    // which elements the next pass counts.
    for (int32_t p = 1; p <= n && !reference; ++p)
        if (GraphElement* e = liveAt(list, p); e && isDirectlySelected(*e) && isLocked(*e)) reference = e;
    Measure mx, my;
    int32_t count = 0;
    for (int32_t p = 1; p <= n; ++p) {
        GraphElement* e = liveAt(list, p);
        // With a reference only that element passes, so the count is 1 and its own edges and
        // centre become the values the others are aligned to.
        if (!e || (reference ? e != reference : !isDirectlySelected(*e) || isLocked(*e))) continue;
        mx.add(e->bounds.x, e->bounds.w);
        my.add(e->bounds.y, e->bounds.h);
        ++count;
    }
    if (count == 0) return 0;
    mx.result(horizontal, true, count, h, hMax);
    my.result(vertical, false, count, v, vMax);
    return count;
}

void moveWithMembers(GraphDocument* d, GraphElement* e, int32_t dx, int32_t dy) {
    if (d && e) moveAllWithMembers(d, {{e, dx, dy}});
}

int16_t restoreAlignment(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<AlignRecord*>(data);
    // Type -1 discards the record, and `data` must not be used afterwards. Without a document only
    // the record's own block is freed, since releasing the selection and the undo size needs one.
    if (type == -1) {
        if (d) {
            // The corners go only when releaseSelectionRecord answers nonzero: an inverse recorded
            // below is a plain copy holding the same pointers, and freeing them earlier would
            // leave it with dead arrays.
            if (releaseSelectionRecord(d, &r->selection)) freeCorners(r);
            releaseUndoSize(d, kAlignRecordSize);
        }
        freeMem(r);
        return 1;
    }
    if (!d || !r->newCorners || !r->oldCorners) return 0;
    const int32_t* corners = r->useOld ? r->oldCorners : r->newCorners;
    // The area is taken before and after the moves and joined, so that both the places left and
    // the places reached are redrawn.
    Rect area{};
    unionBoundsAt(d->elements, r->selection.positions, r->selection.count, &area, 1, 1);
    // The step is the recorded corner minus the present one, so the element lands on the corner
    // wherever it is now: recorded x 100 and present x 130 give -30.
    for (int32_t i = 0; i < r->selection.count; ++i)
        if (GraphElement* e = liveAt(d->elements, r->selection.positions[i]))
            moveElement(d, e, corners[2 * i] - e->bounds.x, corners[2 * i + 1] - e->bounds.y);
    Rect after{};
    unionBoundsAt(d->elements, r->selection.positions, r->selection.count, &after, 1, 1);
    extendRect(&area, after);
    invalidateDocRect(d, area);
    d->modified = 1;
    if (type == 1) {
        AlignRecord inverse = *r;
        inverse.useOld = static_cast<int16_t>(!r->useOld);
        recordUndo(d, &inverse, kAlignRecordSize, restoreAlignment, 1, ids::grapheditor::undoAlign);
    }
    return 1;
}

int16_t alignSelection(GraphDocument* d, AlignMode horizontal, AlignMode vertical) {
    using namespace alignmode;
    if (!d) return 0;
    AlignRecord r{};
    r.selection.selectionRef = -1;
    // The first use of the record is an undo, which must go back to the old corners.
    r.useOld = 1;
    if (!snapshotSelection(d, &r.selection, isAligned)) return 0;
    RecordList* list = d->elements;
    // Every later exit goes through here and frees what r still holds. After a successful
    // recording the pointers have been cleared, so the arrays now owned by the undo step are not
    // freed.
    const auto end = [&](int16_t result) {
        freeMem(r.selection.positions);
        freeCorners(&r);
        return result;
    };
    int32_t h = 0, v = 0, hMax = 0, vMax = 0;
    const int32_t measured = measureAlignment(list, horizontal, vertical, &h, &v, &hMax, &vMax);
    if (measured == 0) return end(0);
    if (measured > kMaxAlignedElements) {
        showMessage(ids::grapheditor::tooManyToAlign, 1, kMaxAlignedElements);
        return end(0);
    }
    // Both corner arrays are taken before anything moves, so that a step
    // that cannot be recorded changes nothing.
    if (d->undoEnabled) {
        // Two int32 values per element make 8 bytes in each array. For three elements that is 24
        // bytes each and 48 for both, the 16 per element entered as byteSize below.
        const size_t bytes = sizeof(int32_t) * 2 * size_t(r.selection.count);
        r.oldCorners = static_cast<int32_t*>(allocMem(bytes));
        r.newCorners = static_cast<int32_t*>(allocMem(bytes));
        if (!r.oldCorners || !r.newCorners) {
            showMessage(ids::graph::outOfMemory, 1);
            return end(0);
        }
        storeCorners(list, r.selection, r.oldCorners);
    }
    Rect area{};
    unionBoundsAt(list, r.selection.positions, r.selection.count, &area, 1, 1);
    // Fewer than three elements have none between the outer two. A locked reference also rules
    // spreading out, as it makes the measured count 1.
    const bool spreadX = horizontal == distributeX && measured >= 3;
    const bool spreadY = vertical == distributeY && measured >= 3;
    std::vector<ElementMove> spreadXMoves, spreadYMoves, alignMoves;
    // Both axes are planned before either is moved, so running out of memory on the second leaves
    // the document unchanged.
    if ((spreadX && !planDistribution(list, true, h, hMax, measured, &spreadXMoves)) ||
        (spreadY && !planDistribution(list, false, v, vMax, measured, &spreadYMoves))) {
        showMessage(ids::graph::outOfMemory, 1);
        return end(0);
    }
    moveAllWithMembers(d, spreadXMoves);
    moveAllWithMembers(d, spreadYMoves);
    // Skipped only when both axes distribute. Otherwise this pass handles the remaining axis: with
    // distributeX and top, the spread has set x, alignDelta gives 0 for x here, and only y
    // changes.
    if (horizontal != distributeX || vertical != distributeY) {
        const int32_t n = countRecords(list, 0);
        for (int32_t p = 1; p <= n; ++p) {
            GraphElement* e = liveAt(list, p);
            // A locked reference is passed over too, so the others come to it and it stays in
            // place.
            if (!e || !isDirectlySelected(*e) || isLocked(*e)) continue;
            // A single element aligned to itself gets 0 in every mode but page centring, because
            // the reference is its own edge or centre.
            alignMoves.push_back({e, alignDelta(horizontal, h, e->bounds.x, e->bounds.w, true),
                                  alignDelta(vertical, v, e->bounds.y, e->bounds.h, false)});
        }
        moveAllWithMembers(d, alignMoves);
    }
    d->modified = 1;
    Rect after{};
    unionBoundsAt(list, r.selection.positions, r.selection.count, &after, 1, 1);
    extendRect(&area, after);
    invalidateDocRect(d, area);
    if (d->undoEnabled) {
        // Read after the spread and the alignment pass, so that a redo reaches the final corners
        // in one move.
        storeCorners(list, r.selection, r.newCorners);
        r.selection.byteSize = 16 * r.selection.count;
        // Once recorded the step owns positions and corners; a failed
        // record has freed the positions or left them to end().
        if (recordUndo(d, &r, kAlignRecordSize, restoreAlignment, 0, ids::grapheditor::undoAlign)) {
            r.selection.positions = nullptr;
            r.newCorners = r.oldCorners = nullptr;
        }
    }
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
    return end(1);
}
