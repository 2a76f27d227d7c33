// Joining, merging and mirroring the selection.
#include "graph/editor/pathedits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/numfunc.h"
#include "framework/windows/menus.h"
#include "framework/windows/pointers.h"
#include "framework/windows/undolist.h"
#include "graph/editor/deletion.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "resources/stringids.h"

namespace {

// Joins, merges, splits and mirrors the selected elements, each as an undoable step. A command
// takes a snapshot of the selection into a record, runs the matching apply function with type 0
// and so records the step. Replaying with type 1 records the opposite step from the same record,
// and type -1 discards a record. Mirroring undoes itself, while the path edits keep copies of the
// old elements for restorePaths and restoreSplit. Records address elements by list position, so
// each step must leave the list in the order its counterpart expects.
struct MirrorRecord {
    ElementSelection selection;
    int32_t axisX, axisY;
    int16_t vertical; // 1: about the line x = axisX; 0: about y = axisY
};
constexpr int32_t kMirrorRecordSize = static_cast<int32_t>(sizeof(MirrorRecord));

// Null both for a missing record and for one marked deleted that still occupies its position.
GraphElement* elementAt(GraphDocument* d, int32_t position) {
    auto* e = static_cast<GraphElement*>(getRecord(d->elements, position));
    return e && !isRecordDeleted(e) ? e : nullptr;
}

int16_t isMirrorable(GraphDocument*, GraphElement* e) {
    if (!isSelectedUnlocked(*e)) return 0;
    const ElementClass* row = getElementClass(e->type);
    // Groups pass without a mirror entry in their class row; other types need one.
    return isGroupType(e->type) || (row && row->mirror) ? 1 : 0;
}

int16_t applyMirrorRecord(GraphDocument* d, MirrorRecord* r, int16_t type) {
    setPointer(pointershape::wait);
    Rect before{}, after{};
    const int32_t* positions = r->selection.positions;
    const int32_t n = r->selection.count;
    // Taken before anything moves, so the repaint below covers the old places as well as the new
    // ones.
    unionBoundsAt(d->elements, positions, n, &before, 1, 1);
    // Groups take their members' new boxes: they come after them.
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < n; ++i) {
            GraphElement* e = elementAt(d, positions[i]);
            // Pass 0 takes the plain elements, pass 1 the groups.
            if (!e || isGroupType(e->type) != (pass == 1)) continue;
            mirrorElement(d, e, r->axisX, r->axisY, r->vertical);
        }
    unionBoundsAt(d->elements, positions, n, &after, 1, 1);
    setPointer(pointershape::arrow);
    d->modified = 1;
    extendRect(&before, after);
    invalidateDocRect(d, before);
    if (type == 0 || type == 1) {
        // A reflection about the same axis undoes itself: x = 10 about axisX 30 goes to 50 and
        // back to 10. The same record and function therefore serve both undo and redo.
        recordUndo(d, r, kMirrorRecordSize, applyMirror, type, ids::grapheditor::undoMirror);
        // The recorded step now owns the positions and releases them when it is discarded, so the
        // command's record on the stack lets go of them.
        if (type == 0) r->selection.positions = nullptr;
    }
    return 1;
}

// Join and merge: the copies of the elements before, and the position of
// the path that holds them afterwards.
struct PathRecord {
    // Must stay the first member: recordUndoWithCopies gets the address of `copies` together with
    // the size of the whole record.
    ElementSelectionCopies copies;
    int32_t position;
    int16_t merge; // 0 join, 1 merge
};
constexpr int32_t kPathRecordSize = static_cast<int32_t>(sizeof(PathRecord));

int16_t applyPathEdit(QplWindow* view, void* data, int16_t type);
int16_t restorePaths(QplWindow* view, void* data, int16_t type);

StringId pathEditText(const PathRecord* r) {
    return r->merge ? ids::grapheditor::undoMerge : ids::grapheditor::undoJoin;
}

// Accepts both polyline types and whatever else has a toPolyline conversion. startPathEdit counts
// and copies with this same filter, so both see the same elements.
int16_t isPathSource(GraphDocument*, GraphElement* e) {
    if (!(e->flags & elementflag::selected) || (e->flags & elementflag::locked) || isGroupType(e->type)) return 0;
    if (e->type == elementtype::openPolyline || e->type == elementtype::polyline) return 1;
    const ElementClass* row = getElementClass(e->type);
    return row && row->toPolyline ? 1 : 0;
}

struct Path {
    std::vector<Point> points;
    std::vector<uint8_t> flags;
};

// Copies points and flags out of the record, so the result stays valid when the record is later
// resized or moved.
Path pathOf(PolylineElement* p) {
    return {{polylinePoints(p), polylinePoints(p) + p->pointCount},
            {polylineFlags(p), polylineFlags(p) + p->pointCount}};
}

// The polyline with new points and flags, its name kept; null when memory
// runs out or the path would exceed the points a polyline holds.
PolylineElement* rewritePolyline(GraphDocument* d, PolylineElement* p, const Path& path) {
    const auto n = static_cast<int32_t>(path.points.size());
    // Checked before the record is touched, so a refused path leaves the polyline as it was.
    if (n > kMaxPolylinePoints) {
        showMessage(ids::graph::outOfMemory, 1);
        return nullptr;
    }
    // The name lies behind the points and flags and would be overwritten when they grow, so it is
    // saved first. A negative length counts as no name.
    const std::string name(polylineName(p), size_t(std::max<int16_t>(p->header.nameLength, 0)));
    const int32_t size = computePolylineSize(elementtype::polyline, n);
    void* data = p;
    // `size` covers header, points and flags; the name and its terminator are added behind them.
    if (!resizeRecord(d->elements, &data, size + int32_t(name.size()) + 1)) {
        showMessage(ids::graph::outOfMemory, 1);
        return nullptr;
    }
    // Resizing may have moved the record, so the old `p` must not be used any more.
    p = static_cast<PolylineElement*>(data);
    p->pointCount = n;
    std::memcpy(polylinePoints(p), path.points.data(), sizeof(Point) * size_t(n));
    // Clears the whole flag area, which may be longer than n bytes, before the n real flags are
    // copied in.
    std::memset(polylineFlags(p), 0, size_t(size) - sizeof(PolylineElement) - sizeof(Point) * size_t(n));
    std::memcpy(polylineFlags(p), path.flags.data(), size_t(n));
    char* out = reinterpret_cast<char*>(p) + size;
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = 0;
    computeElementBounds(d, &p->header);
    return p;
}

// The element at the position as a polyline, or null.
PolylineElement* polylineAt(GraphDocument* d, int32_t position) {
    GraphElement* e = elementAt(d, position);
    if (!e) return nullptr;
    // The conversion gets the address of `e` and may replace the element, so the type is tested
    // again below.
    if (e->type != elementtype::polyline && !convertToPolyline(d, &e)) return nullptr;
    return e->type == elementtype::polyline ? reinterpret_cast<PolylineElement*>(e) : nullptr;
}

// Keeps selectedCount in step with the removal. The positions of other elements stay valid until
// compactRecordList runs, so callers can drop several elements by position and compact once.
void dropElement(GraphDocument* d, GraphElement* e) {
    if ((e->flags & elementflag::selected) && d->selectedCount > 0) --d->selectedCount;
    removeElement(d, e);
}

// Joins the paths at the two positions; the index of the kept one (0 or
// 1), -1 on failure.
int16_t joinPolylines(GraphDocument* d, int32_t positionA, int32_t positionB) {
    PolylineElement* a = polylineAt(d, positionA);
    PolylineElement* b = polylineAt(d, positionB);
    a = polylineAt(d, positionA); // converting B may have moved A
    if (!a || !b || a->pointCount < 1 || b->pointCount < 1) return -1;
    Path pa = pathOf(a), pb = pathOf(b);
    const int16_t ends = findClosestEnds(pa.points.front(), pa.points.back(), pb.points.front(), pb.points.back());
    // The nearest ends must meet in the middle. When both first ends are closest, A is reversed: A
    // (0,0)-(10,0) and B (0,1)-(0,9) give (10,0), (0,0), (0,1), (0,9). When both last ends are
    // closest, B is reversed instead.
    if (ends == 0) reversePath(&pa.points, &pa.flags);
    if (ends == 3) reversePath(&pb.points, &pb.flags);
    // With A's first end nearest to B's last, no reversal is needed: B simply comes first and its
    // record is the one kept. In the other cases A is kept.
    const bool keepB = ends == 1;
    Path joined = keepB ? pb : pa;
    const Path& tail = keepB ? pa : pb;
    joined.points.insert(joined.points.end(), tail.points.begin(), tail.points.end());
    const size_t first = joined.flags.size();
    joined.flags.insert(joined.flags.end(), tail.flags.begin(), tail.flags.end());
    joined.flags[first] &= static_cast<uint8_t>(~pointflag::newFigure); // a straight segment joins them
    PolylineElement* target = rewritePolyline(d, keepB ? b : a, joined);
    if (!target) return -1;
    // Looked up by position again, because the resize in rewritePolyline may have moved the
    // records.
    dropElement(d, elementAt(d, keepB ? positionA : positionB));
    compactRecordList(d->elements);
    return keepB ? 1 : 0;
}

// Merges the paths at the positions into the first; 1 when done.
int16_t mergePolylines(GraphDocument* d, const int32_t* positions, int32_t n) {
    // All elements are converted before any is read, since a conversion may move the others.
    for (int32_t i = 0; i < n; ++i)
        if (!polylineAt(d, positions[i])) return 0;
    Path merged;
    for (int32_t i = 0; i < n; ++i) {
        const Path p = pathOf(reinterpret_cast<PolylineElement*>(elementAt(d, positions[i])));
        if (p.points.empty()) continue;
        const size_t first = merged.flags.size();
        merged.points.insert(merged.points.end(), p.points.begin(), p.points.end());
        merged.flags.insert(merged.flags.end(), p.flags.begin(), p.flags.end());
        // Marks where each further path begins, so the paths stay separate figures: two paths of
        // three points get the mark at index 3.
        if (first > 0) merged.flags[first] |= pointflag::newFigure;
    }
    if (!rewritePolyline(d, reinterpret_cast<PolylineElement*>(elementAt(d, positions[0])), merged)) return 0;
    // Starts at 1 because the element at positions[0] now holds the merged path.
    for (int32_t i = 1; i < n; ++i) dropElement(d, elementAt(d, positions[i]));
    compactRecordList(d->elements);
    return 1;
}

int16_t applyPathRecord(GraphDocument* d, PathRecord* r, int16_t type) {
    const int32_t* positions = r->copies.selection.positions;
    const int32_t n = r->copies.selection.count;
    Rect before{};
    unionBoundsAt(d->elements, positions, n, &before, 1, 1);
    if (r->merge) {
        if (!mergePolylines(d, positions, n)) return 0;
        // The first element keeps its position as the dropped ones lie behind it, which counts on
        // ascending positions.
        r->position = positions[0];
    } else {
        const int16_t kept = joinPolylines(d, positions[0], positions[1]);
        if (kept < 0) return 0;
        // When the second path is kept, dropping the first moves it down by one: positions 4 and 9
        // leave the joined path at 8.
        r->position = positions[kept] - kept;
    }
    if (GraphElement* e = elementAt(d, r->position)) {
        Rect after{};
        extendRect(&before, *getElementBounds(e, &after));
    }
    invalidateDocRect(d, before);
    d->modified = 1;
    // The first run hands over the copies taken by startPathEdit; a replay records the same record
    // again for the way back.
    if (type == 0) recordUndoWithCopies(d, &r->copies, kPathRecordSize, restorePaths, 0, pathEditText(r));
    if (type == 1) recordUndo(d, r, kPathRecordSize, restorePaths, 1, pathEditText(r));
    return 1;
}

int16_t applyPathEdit(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<PathRecord*>(data);
    // A record being discarded ends here and no edit takes place.
    if (releaseDiscardedCopies(d, &r->copies, kPathRecordSize, type)) return 1;
    return d ? applyPathRecord(d, r, type) : 0;
}

// The joined or merged path goes; the elements come back at their places.
int16_t restorePaths(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<PathRecord*>(data);
    if (releaseDiscardedCopies(d, &r->copies, kPathRecordSize, type)) return 1;
    if (!d || !r->copies.copies) return 0;
    Rect area{};
    if (GraphElement* e = elementAt(d, r->position)) {
        getElementBounds(e, &area);
        // The combined path must be gone and the list compacted before the copies return, because
        // their recorded positions belong to a list without it.
        dropElement(d, e);
        compactRecordList(d->elements);
    }
    if (!putBackSelectionCopies(d, &r->copies, &area)) {
        invalidateDocRect(d, area);
        // Without the old elements the list no longer matches what other recorded steps expect, so
        // the undo is abandoned.
        abandonUndo(d, 0);
        return 0;
    }
    // Returning elements may belong to groups, so the groups are put in order once all are back in
    // the list.
    fixGroupsAfterLoad(d);
    invalidateDocRect(d, area);
    d->modified = 1;
    if (type == 1) recordUndo(d, r, kPathRecordSize, applyPathEdit, 1, pathEditText(r));
    return 1;
}

int16_t startPathEdit(GraphDocument* d, int16_t merge) {
    if (!d) return 0;
    PathRecord r{};
    r.copies.selection.selectionRef = -1;
    r.merge = merge;
    int32_t count = 0;
    int32_t* listed = listSelectedIndexes(d, &count, isPathSource);
    // Only the count is needed here; the snapshot below makes its own list.
    freeMem(listed);
    // A join takes exactly two paths, a merge two or more.
    if (merge ? count < 2 : count != 2) return 0;
    if (!snapshotSelectionCopies(d, &r.copies, isPathSource)) return 0;
    if (!applyPathRecord(d, &r, 0)) {
        // Nothing was recorded: the snapshot is this function's own.
        releaseSelectionRecord(d, &r.copies.selection);
        if (r.copies.copies) freeElementList(r.copies.copies);
        return 0;
    }
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
    return 1;
}

// Split: the copies of the polylines before, and how many parts follow
// them at the end of the list.
struct SplitRecord {
    // First member for the same reason as in PathRecord.
    ElementSelectionCopies copies;
    int32_t results;
};
constexpr int32_t kSplitRecordSize = static_cast<int32_t>(sizeof(SplitRecord));

int16_t applySplit(QplWindow* view, void* data, int16_t type);
int16_t restoreSplit(QplWindow* view, void* data, int16_t type);

// Only the type elementtype::polyline qualifies; unlike in join and merge, nothing is converted.
int16_t isSplittable(GraphDocument*, GraphElement* e) {
    return (e->flags & elementflag::selected) && !(e->flags & elementflag::locked) && e->type == elementtype::polyline
               ? 1
               : 0;
}

// One part of a split: a figure with the attributes of its polyline.
struct SplitPart {
    // Everything is held by value, since the source polylines are removed before the parts are
    // created.
    Path path;
    ElementLineAttr line;
    ElementFillAttr fill;
    std::string name; // the first figure keeps the polyline's name
    uint8_t flags;
    int16_t groupNumber;
};

int16_t applySplitRecord(GraphDocument* d, SplitRecord* r, int16_t type) {
    const int32_t* positions = r->copies.selection.positions;
    const int32_t n = r->copies.selection.count;
    Rect area{};
    unionBoundsAt(d->elements, positions, n, &area, 1, 1);
    std::vector<SplitPart> parts;
    for (int32_t i = 0; i < n; ++i) {
        auto* p = reinterpret_cast<PolylineElement*>(elementAt(d, positions[i]));
        if (!p || p->header.type != elementtype::polyline) continue;
        const Path whole = pathOf(p);
        size_t begin = 0;
        // k runs one past the last index so that the end of the path closes the last figure. With
        // five points and a mark at index 3 the parts are points 0 to 2 and 3 to 4.
        for (size_t k = 1; k <= whole.points.size(); ++k) {
            if (k < whole.points.size() && !(whole.flags[k] & pointflag::newFigure)) continue;
            SplitPart part{};
            part.path.points.assign(whole.points.begin() + long(begin), whole.points.begin() + long(k));
            part.path.flags.assign(whole.flags.begin() + long(begin), whole.flags.begin() + long(k));
            // The first point of a polyline needs no mark, as nothing comes before it.
            part.path.flags[0] &= static_cast<uint8_t>(~pointflag::newFigure);
            part.line = p->line;
            copyFillAttributes(&part.fill, &p->fill);
            if (begin == 0) {
                part.name.assign(polylineName(p), size_t(std::max<int16_t>(p->header.nameLength, 0)));
                part.flags = p->header.flags;
            } else {
                // Further figures have no name and take over none of the polyline's other flags;
                // they are only selected.
                part.flags = elementflag::selected;
            }
            part.groupNumber = p->header.groupNumber;
            parts.push_back(std::move(part));
            begin = k;
        }
    }
    for (int32_t i = 0; i < n; ++i)
        if (GraphElement* e = elementAt(d, positions[i])) dropElement(d, e);
    // Compacting before the parts are created leaves them as the last records of the list, where
    // restoreSplit looks for them.
    compactRecordList(d->elements);
    int32_t created = 0;
    for (SplitPart& part : parts) {
        // The third value counts coordinates, not points: five points give 10.
        const PolylineParams params{reinterpret_cast<const int32_t*>(part.path.points.data()),
                                    part.path.flags.data(),
                                    static_cast<int16_t>(2 * part.path.points.size()),
                                    &part.line,
                                    &part.fill,
                                    part.name.c_str()};
        GraphElement* e = createElement(elementtype::polyline, d, &params);
        if (!e) {
            showMessage(ids::graph::outOfMemory, 1);
            break;
        }
        e->flags = part.flags;
        e->groupNumber = part.groupNumber;
        // The flags were written directly, so the count of selected elements has to be raised by
        // hand.
        if (e->flags & elementflag::selected) ++d->selectedCount;
        Rect b{};
        extendRect(&area, *getElementBounds(e, &b));
        ++created;
    }
    // Counts the parts really created, so restoreSplit removes no more than these even when memory
    // ran out halfway.
    r->results = created;
    invalidateDocRect(d, area);
    d->modified = 1;
    if (type == 0) recordUndoWithCopies(d, &r->copies, kSplitRecordSize, restoreSplit, 0, ids::grapheditor::undoSplit);
    if (type == 1) recordUndo(d, r, kSplitRecordSize, restoreSplit, 1, ids::grapheditor::undoSplit);
    return created == int32_t(parts.size()) ? 1 : 0;
}

int16_t applySplit(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<SplitRecord*>(data);
    if (releaseDiscardedCopies(d, &r->copies, kSplitRecordSize, type)) return 1;
    return d ? applySplitRecord(d, r, type) : 0;
}

// The parts at the end of the list go; the polylines come back at their places.
int16_t restoreSplit(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<SplitRecord*>(data);
    if (releaseDiscardedCopies(d, &r->copies, kSplitRecordSize, type)) return 1;
    if (!d || !r->copies.copies) return 0;
    Rect area{};
    const int32_t total = countRecords(d->elements, 1);
    // Counts back from the end: with 12 records and 3 results it drops positions 12, 11 and 10.
    // `total` can stay fixed because nothing is compacted inside the loop.
    for (int32_t i = 0; i < r->results && total - i >= 1; ++i)
        if (GraphElement* e = elementAt(d, total - i)) {
            Rect b{};
            extendRect(&area, *getElementBounds(e, &b));
            dropElement(d, e);
        }
    compactRecordList(d->elements);
    // The positions of the copies fit the list only now that the parts have been compacted away.
    if (!putBackSelectionCopies(d, &r->copies, &area)) {
        invalidateDocRect(d, area);
        abandonUndo(d, 0);
        return 0;
    }
    fixGroupsAfterLoad(d);
    invalidateDocRect(d, area);
    d->modified = 1;
    if (type == 1) recordUndo(d, r, kSplitRecordSize, applySplit, 1, ids::grapheditor::undoSplit);
    return 1;
}

// The rounded distance of two ends.
int32_t endDistance(Point a, Point b) {
    const int32_t dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    if (dx == 0 && dy == 0) return 0;
    // Ends at most one unit apart on both axes count as distance 1, which is also what the rounded
    // root of 2 gives.
    if (dx < 2 && dy < 2) return 1;
    if (dx == 0) return dy;
    if (dy == 0) return dx;
    // For example dx = 3 and dy = 4 give 5.
    return roundToInt(std::hypot(double(dx), double(dy)));
}

} // namespace

// The result names the pair of ends: 0 first and first, 1 first of A and last of B, 2 last of A
// and first of B, 3 last and last. joinPolylines depends on this numbering.
int16_t findClosestEnds(Point firstA, Point lastA, Point firstB, Point lastB) {
    const int32_t distances[4] = {endDistance(firstA, firstB), endDistance(firstA, lastB), endDistance(lastA, firstB),
                                  endDistance(lastA, lastB)};
    // On equal distances the lower index stays, since only a strictly smaller one replaces it.
    int16_t best = 0;
    for (int16_t i = 1; i < 4; ++i)
        if (distances[i] < distances[best]) best = i;
    return best;
}

void reversePath(std::vector<Point>* points, std::vector<uint8_t>* flags) {
    const auto n = static_cast<int32_t>(points->size());
    std::reverse(points->begin(), points->end());
    std::vector<uint8_t>& f = *flags;
    // A bezier mark sits on the first of a curve's four points, which is the last one after
    // reversal, so it moves three places on. Going downwards keeps a moved mark from being moved
    // again. With seven points, marks at 0 and 3 move to 3 and 6, and the final reversal puts them
    // at 3 and 0.
    for (int32_t i = n - 1; i >= 0; --i)
        if ((f[size_t(i)] & pointflag::bezier) && i < n - 3) {
            f[size_t(i)] &= static_cast<uint8_t>(~pointflag::bezier);
            f[size_t(i + 3)] |= pointflag::bezier;
        }
    // A figure read backwards starts at its old last point, the one before the next figure's mark.
    // With five points and a mark at 3 the mark moves to 2 and is at 2 again after the reversal.
    for (int32_t i = 1; i < n; ++i)
        if (f[size_t(i)] & pointflag::newFigure) {
            f[size_t(i)] &= static_cast<uint8_t>(~pointflag::newFigure);
            f[size_t(i - 1)] |= pointflag::newFigure;
        }
    std::reverse(f.begin(), f.end());
}

int16_t joinSelection(GraphDocument* d) { return startPathEdit(d, 0); }

int16_t mergeSelection(GraphDocument* d) { return startPathEdit(d, 1); }

int16_t splitSelection(GraphDocument* d) {
    if (!d) return 0;
    SplitRecord r{};
    r.copies.selection.selectionRef = -1;
    // Without a snapshot there is nothing to undo with, so the document is left alone.
    if (!snapshotSelectionCopies(d, &r.copies, isSplittable)) return 0;
    applySplitRecord(d, &r, 0);
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
    return 1;
}

int16_t applyMirror(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<MirrorRecord*>(data);
    // Discards the record: its positions and its share of the undo size are given back, then the
    // record itself is freed. It must therefore be the recorded one, never the stack record of
    // mirrorSelection.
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
    // Comes before the snapshot, so a refusal leaves nothing to release.
    if (!d || !confirmChartPartChange(d)) return 0;
    MirrorRecord r{};
    r.selection.selectionRef = -1;
    if (!snapshotSelection(d, &r.selection, isMirrorable)) return 0;
    Rect box{};
    unionBoundsAt(d->elements, r.selection.positions, r.selection.count, &box, 0, 1);
    // The axis runs through the middle of the selection's box, with odd sizes rounded down: x = 10
    // and w = 21 give 20. It is kept in the record so that undo and redo use exactly the same
    // line.
    r.axisX = box.x + (box.w >> 1);
    r.axisY = box.y + (box.h >> 1);
    r.vertical = vertical ? 1 : 0;
    applyMirrorRecord(d, &r, 0);
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
    return 1;
}
