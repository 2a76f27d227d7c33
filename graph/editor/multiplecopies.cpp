// Multiple copies of the selection.
#include "graph/editor/multiplecopies.h"

#include <algorithm>
#include <cstring>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/windows/menus.h"
#include "framework/windows/undolist.h"
#include "graph/editor/deletion.h"
#include "graph/editor/polylineconversion.h"
#include "graph/editor/selection.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elementtransform.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "graphics/transform.h"
#include "resources/stringids.h"

// Starts with the record's own initial values: one copy, without offset, rotation or change of
// scale.
MultiCopyParams multiCopySettings;

namespace {

constexpr int32_t kCopiesInsertRecordSize = static_cast<int32_t>(sizeof(ElementSelectionCopies));

GraphElement* copyElementAt(GraphDocument* d, int32_t position) {
    auto* e = static_cast<GraphElement*>(getRecord(d->elements, position));
    return e && !isRecordDeleted(e) ? e : nullptr;
}

// Limits the value before narrowing it, so sums beyond a channel's range end at 0 or 255 instead
// of wrapping round.
int16_t capColour(int32_t value) { return static_cast<int16_t>(std::clamp(value, 0, 255)); }

// The colour of copy j: red, green and blue change, the black share stays.
ColourRecord recolour(const ColourRecord& c, const MultiCopyParams& p, const ColourRecord& running, int32_t j) {
    ColourRecord out = c;
    // Pointers into the result let one loop treat the three channels alike; the fourth field keeps
    // the value copied from the source.
    int16_t* channels[3] = {&out.red, &out.green, &out.blue};
    const int16_t add[3] = {running.red, running.green, running.blue};
    const int16_t target[3] = {p.colour.red, p.colour.green, p.colour.blue};
    for (int i = 0; i < 3; ++i) {
        const int32_t v = *channels[i];
        switch (p.colourMode) {
            case copycolour::add: *channels[i] = capColour(v + add[i]); break;
            case copycolour::subtract: *channels[i] = capColour(v - add[i]); break;
            // Moves the channel by j / count of the way, multiplying before dividing to keep
            // precision: from 100 toward 200 with four copies, copy 1 gets 125 and copy 4 exactly
            // 200.
            case copycolour::blend: *channels[i] = static_cast<int16_t>(v + (target[i] - v) * j / p.count); break;
            default: break;
        }
    }
    return out;
}

// Setting a property may answer another element pointer, so each step goes on with the latest one
// and the caller must use the result. A null answer leaves the element as it was.
GraphElement* recolourElement(GraphDocument* d, GraphElement* e, const MultiCopyParams& p, const ColourRecord& running,
                              int32_t j) {
    if (e->type == elementtype::text && p.textColour) {
        ElementTextAttr text{};
        if (getElementProperty(e, propertycode::textAttr, &text)) {
            text.colour = recolour(text.colour, p, running, j);
            // Marks the colour as the only changed attribute, so that the text's other attributes
            // are not set along with it.
            text.changeMask = textmask::colour;
            if (GraphElement* changed = setElementProperty(d, e, propertycode::textAttr, &text)) e = changed;
        }
    }
    if (p.fillColour) {
        ElementFillAttr fill{};
        if (getElementProperty(e, propertycode::fill, &fill)) {
            fill.colour = recolour(fill.colour, p, running, j);
            if (GraphElement* changed = setElementProperty(d, e, propertycode::fill, &fill)) e = changed;
        }
    }
    if (p.lineColour) {
        ElementLineAttr line{};
        if (getElementProperty(e, propertycode::line, &line)) {
            line.colour = recolour(line.colour, p, running, j);
            if (GraphElement* changed = setElementProperty(d, e, propertycode::line, &line)) e = changed;
        }
    }
    return e;
}

// Copy j of one element, already at the end of the list: rotated, scaled
// or moved, recoloured.
void shapeCopy(GraphDocument* d, GraphElement* copy, const MultiCopyParams& p, int32_t j, const Rect& box,
               const Rotation* rotation, const ColourRecord& running) {
    // Measured from the original, not from the previous copy: with dx = 500 the third copy lies
    // 1500 away.
    const int32_t ox = j * p.dx, oy = j * p.dy;
    const bool offset = ox != 0 || oy != 0;
    // Comes before the shift, because the rotation's centre refers to the original's place.
    if (rotation) rotateElement(d, copy, rotation);
    // Runs evenly from the original size to finalScale at the last copy: with four copies and 0.5
    // the first gets 0.875 and the fourth 0.5.
    const double scale = double(p.count - j) * (1.0 - p.finalScale) / p.count + p.finalScale;
    const ElementClass* row = getElementClass(copy->type);
    // A class without a transform function is not scaled, but still gets its offset in the branch
    // below.
    if (scale != 1.0 && row && row->transform) {
        ElementTransform t{};
        t.flags = static_cast<int16_t>(transformflag::scale | (offset ? transformflag::shift : 0));
        t.scaleSizes = 1;
        t.scaleLineWidth = p.scaleLineWidth;
        t.dx = ox;
        t.dy = oy;
        // The origin is the shifted corner of the whole selection's box. As all elements of a
        // round share it, they keep their arrangement while being scaled.
        t.originX = box.x + ox;
        t.originY = box.y + oy;
        t.scaleX = t.scaleY = scale;
        transformElement(d, copy, &t);
    } else if (offset) {
        moveElement(d, copy, ox, oy);
    }
    if (p.colourMode != copycolour::none && !isGroupType(copy->type)) copy = recolourElement(d, copy, p, running, j);
    // Done last, after shape and colour have changed. Groups are left out here; their bounds are
    // brought up to date once all copies exist.
    if (!isGroupType(copy->type)) computeElementBounds(d, copy);
}

// Takes every element after `kept` out of the list again and gives the
// elements their former flags back.
void dropCopies(GraphDocument* d, int32_t kept, const uint8_t* flags, int32_t selectedCount) {
    const int32_t n = countRecords(d->elements, 0);
    for (int32_t p = n; p > kept; --p)
        if (GraphElement* e = copyElementAt(d, p)) removeElement(d, e);
    compactRecordList(d->elements);
    // The originals still stand at the front, so position p finds its saved flags at index p - 1.
    for (int32_t p = 1; p <= kept; ++p)
        if (GraphElement* e = copyElementAt(d, p)) e->flags = flags[p - 1];
    d->selectedCount = selectedCount;
}

// Decides whether groups have to be relinked after every round and their bounds updated at the
// end.
bool holdsGroupKind(GraphDocument* d, const ElementSelection& s) {
    for (int32_t i = 0; i < s.count; ++i)
        if (GraphElement* e = copyElementAt(d, s.positions[i]); e && isGroupType(e->type)) return true;
    return false;
}

} // namespace

int16_t makeMultipleCopies(GraphDocument* d, const MultiCopyParams& p) {
    if (!d || p.count < 1) return 0;
    if (p.count > kMaxCopyRounds) {
        showMessage(ids::grapheditor::tooManyCopies, 1, kMaxCopyRounds, kMaxCopiedElements);
        return 0;
    }
    // Must precede the snapshot, so that the recorded positions and the box are those of the
    // converted elements.
    if (p.angleStep != 0) convertSelectionToPolylines(d);
    ElementSelectionCopies s{};
    s.selection.selectionRef = -1;
    if (!snapshotSelection(d, &s.selection, nullptr)) return 0;
    const int32_t k = s.selection.count;
    // Multiplied in 64 bits, so an overflow cannot slip past the limit; the 32-bit total below
    // relies on this test.
    if (int64_t(k) * p.count > kMaxCopiedElements) {
        freeMem(s.selection.positions);
        showMessage(ids::grapheditor::tooManyCopies, 1, kMaxCopyRounds, kMaxCopiedElements);
        return 0;
    }
    RecordList* list = d->elements;
    const int32_t before = countRecords(list, 1);
    const int32_t total = k * p.count;
    auto* positions = static_cast<int32_t*>(allocMem(sizeof(int32_t) * size_t(total)));
    auto* flags = static_cast<uint8_t*>(allocMem(size_t(before)));
    if (!positions || !flags) {
        freeMem(positions);
        freeMem(flags);
        freeMem(s.selection.positions);
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    // Saved before deselectAll so that a failed run can restore the selection. Slots of deleted
    // records stay unset, and dropCopies skips the same records.
    for (int32_t i = 1; i <= before; ++i)
        if (GraphElement* e = copyElementAt(d, i)) flags[i - 1] = e->flags;
    const int32_t selectedBefore = d->selectedCount;
    Rect box{};
    // Taken once from the originals; rotation centre, scaling origin and the repainted area all
    // start from this box.
    unionBoundsAt(list, s.selection.positions, k, &box, 1, 1);
    drawSelectionMarks(d, 0);
    deselectAll(d);
    d->selectedCount = 0;
    const bool groups = holdsGroupKind(d, s.selection);
    ColourRecord running{0, 0, 0, 255};
    Rect area = box;
    for (int32_t j = 1; j <= p.count; ++j) {
        if (p.colourMode == copycolour::add || p.colourMode == copycolour::subtract) {
            // The sum grows by the colour in each round and stops at 255: a red of 100 gives 100,
            // 200 and 255, so from the third copy on the change stays the same.
            running.red = capColour(running.red + p.colour.red);
            running.green = capColour(running.green + p.colour.green);
            running.blue = capColour(running.blue + p.colour.blue);
        }
        Rotation rotation{};
        if (p.angleStep != 0) {
            // Brings the angle into 0 to 3599, for negative steps too, as the remainder in C++
            // keeps the sign: -150 becomes 3450. The rotation then gets 3600 minus that, here 150,
            // while a step of 150 gives 3450.
            const int32_t turned = ((j * p.angleStep) % 3600 + 3600) % 3600;
            const int32_t cx = p.aboutCentre ? box.x + box.w / 2 : p.centreX;
            const int32_t cy = p.aboutCentre ? box.y + box.h / 2 : p.centreY;
            initRotation(cx, cy, static_cast<int16_t>(3600 - turned), &rotation);
        }
        for (int32_t i = 0; i < k; ++i) {
            // Every round copies the original elements again, so rounding in one copy is not
            // passed on to the next. Their positions stay valid because copies are added at the
            // end.
            GraphElement* copy = transferElement(d, list, list, s.selection.positions[i], transferflag::relink, -1);
            if (!copy) {
                // All rounds are undone, not only the current one, so the list never keeps part of
                // the copies.
                dropCopies(d, before, flags, selectedBefore);
                freeMem(positions);
                freeMem(flags);
                freeMem(s.selection.positions);
                showMessage(ids::graph::outOfMemory, 1);
                invalidateDocRect(d, area);
                return 0;
            }
            shapeCopy(d, copy, p, j, box, p.angleStep != 0 ? &rotation : nullptr, running);
        }
        d->modified = 1;
        // The copies of a round find their groups before the next round
        // brings copies that carry the same numbers.
        if (groups) fixGroupsAfterLoad(d);
    }
    fixGroupsAfterLoad(d);
    // Needed because shapeCopy does not compute bounds for groups; theirs depend on members that
    // are in place only now.
    if (groups) updateAllGroupBounds(d);
    freeMem(flags);
    const int32_t after = countRecords(list, 1);
    int32_t made = 0;
    // The test against total keeps the loop within the positions array, which has room for exactly
    // that many entries.
    for (int32_t position = before + 1; position <= after && made < total; ++position) {
        positions[made++] = position;
        if (GraphElement* e = copyElementAt(d, position)) {
            Rect b{};
            // The area began as the originals' box, so a single repaint covers their former marks
            // and all the copies.
            extendRect(&area, *getElementBounds(e, &b));
        }
    }
    invalidateDocRect(d, area);
    // The snapshot listed the originals, but the undo step has to remove the copies, so the new
    // position array replaces the old one and passes to the record.
    freeMem(s.selection.positions);
    s.selection.positions = positions;
    s.selection.count = made;
    // Four bytes for each position: six copies make 24.
    s.selection.byteSize = 4 * made;
    if (!recordUndo(d, &s, kCopiesInsertRecordSize, undoElementInsertion, 0, ids::grapheditor::undoDuplicate))
        freeMem(s.selection.positions); // null when the failed record freed them
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
    return 1;
}
