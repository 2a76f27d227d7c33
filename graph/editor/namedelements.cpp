// Operations on the elements of a name.
#include "graph/editor/namedelements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "graph/editor/units.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elementtransform.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// List positions count from 1. The operations below keep positions instead of pointers and look an
// element up again after changing it, because a change may hand back a different record.
GraphElement* namedListElementAt(RecordList* list, int32_t position) {
    return static_cast<GraphElement*>(getRecord(list, position));
}
// Also covers a null lookup result, so callers can test what namedListElementAt returned without a
// separate null check.
bool isLive(const GraphElement* e) { return e && !isRecordDeleted(e); }
// Members of a group kind carry the group's own number.
int16_t namedOwnGroupOf(const GraphElement* e) { return reinterpret_cast<const GroupElement*>(e)->ownGroupNumber; }

// An empty search name matches nothing, so unnamed elements are not found by it.
bool carriesName(GraphElement* e, const char* name, size_t length) {
    if (length == 0 || e->nameLength <= 0 || static_cast<size_t>(e->nameLength) != length) return false;
    // The property read is given no buffer size. The equal length checked above is what makes
    // length + 1 bytes enough for the name and its closing zero: a 2-byte name is read into 3
    // bytes.
    std::string stored(length + 1, '\0');
    if (!getElementProperty(e, propertycode::name, stored.data())) return false;
    return std::memcmp(stored.data(), name, length) == 0;
}

size_t nameLengthOf(const char* name) { return name ? std::strlen(name) : 0; }

// The positions a walk collected, released at the end of the operation.
struct PositionList {
    DynArray array{};
    PositionList() { initArray(&array, sizeof(int32_t)); }
    // After a failed collection the array has already been through freeArray, so this second call
    // relies on freeArray accepting a released array.
    ~PositionList() { freeArray(&array); }
    // Two owners of one array would release the same storage twice, so copying is ruled out.
    PositionList(const PositionList&) = delete;
    PositionList& operator=(const PositionList&) = delete;
    int32_t count() const { return array.count; }
    // The index i counts from 0, while the value it yields is a list position counted from 1.
    int32_t at(int32_t i) const { return *static_cast<const int32_t*>(getArrayItem(&array, i)); }
};

// A walk over a list: the positions taken in the current round (none
// twice) and, built on the first group met, the members of every group
// number, so that the members of any number of groups are found with one
// pass over the list.
struct Collector {
    RecordList* list;
    // Taken once at construction. Elements appended to the list later lie outside stamps and are
    // not visited.
    int32_t n;
    // Holds for each position the round in which it was last taken. Slot 0 stays unused so that
    // positions index it directly.
    std::vector<uint32_t> stamps;
    uint32_t round = 1;
    // Indexed by group number, each entry holding member positions in ascending order. It is built
    // once, so group numbers and list positions must not change while the collector is in use.
    std::vector<std::vector<int32_t>> members;
    bool indexed = false;

    explicit Collector(RecordList* l) : list(l), n(countRecords(l, 1)), stamps(static_cast<size_t>(n) + 1, 0) {}

    bool isTaken(int32_t position) const { return stamps[static_cast<size_t>(position)] == round; }
    void mark(int32_t position) { stamps[static_cast<size_t>(position)] = round; }
    // A new round: nothing counts as taken.
    void startOver() { ++round; }
    // The position is marked even when appending fails, so after false the round is incomplete and
    // the caller has to give up the collection.
    bool take(DynArray* out, int32_t position) {
        mark(position);
        return appendArrayItem(out, &position) != 0;
    }
    void indexMembers() {
        indexed = true;
        for (int32_t i = 1; i <= n; ++i) {
            const GraphElement* e = namedListElementAt(list, i);
            // Number 0 marks a top-level element. Negative numbers, which fresh copies carry until
            // their groups are repaired, are left out too.
            if (!isLive(e) || e->groupNumber <= 0) continue;
            const auto number = static_cast<size_t>(e->groupNumber);
            // The table grows to the highest number met. If positions 2 and 5 belong to group 3,
            // it gets four entries and members[3] holds 2 and 5.
            if (members.size() <= number) members.resize(number + 1);
            members[number].push_back(i);
        }
    }
    // The members of the group at `position`, breadth first; a member taken
    // before in this round (and so its members) is not taken again.
    bool takeMembers(DynArray* out, int32_t position) {
        // Callers must mark the starting group beforehand, otherwise a chain of groups leading
        // back to it would add it to its own members.
        if (!indexed) indexMembers();
        std::vector<int32_t> groups{position};
        // The vector serves as a queue that grows while it is read. For a group at 1 with members
        // 2 and 3, where 3 is a group holding 4, the output is 2, 3, 4.
        for (size_t q = 0; q < groups.size(); ++q) {
            const int16_t number = namedOwnGroupOf(namedListElementAt(list, groups[q]));
            // A number outside the table belongs to a group without live members, which simply
            // contributes nothing.
            if (number <= 0 || static_cast<size_t>(number) >= members.size()) continue;
            for (int32_t m : members[static_cast<size_t>(number)]) {
                if (isTaken(m)) continue;
                if (!take(out, m)) return false;
                if (isGroupType(namedListElementAt(list, m)->type)) groups.push_back(m);
            }
        }
        return true;
    }
};

// Releases the whole array, including entries the caller had put in before the call, so after a 0
// the caller has no positions left to use.
int16_t failCollection(DynArray* positions) {
    freeArray(positions);
    return 0;
}

void addBox(Rect* pending, const GraphElement* e) {
    // A null pending area means the caller wants no redraw area, and a null element adds nothing
    // to it.
    if (!pending || !e) return;
    Rect box{};
    getElementBounds(e, &box);
    extendRect(pending, box);
}

// May give null for a type, so users test the result and then the operation's function pointer
// before acting.
const ElementClass* classOf(const GraphElement* e) { return getElementClass(e->type); }

// A page point from centimetres off the page corner; a document without a
// view counts from its own page corner.
void pointFromCm(const GraphDocument* d, double xCm, double yCm, int32_t* x, int32_t* y) {
    if (d->viewVgc) {
        cmPointToUnits(d->viewVgc, xCm, yCm, x, y);
        return;
    }
    *x = cmToUnits(xCm) + d->pageX;
    *y = cmToUnits(yCm) + d->pageY;
}

// Applies `apply` to the members of the group at `position` (those that
// are no group first, then nested groups innermost first) and last to the
// group itself, so that every group fits its members afterwards. false
// when the members could not be collected.
template <typename Apply>
bool applyToGroup(GraphDocument* d, Collector& members, int32_t position, Apply apply) {
    PositionList found;
    // One collector serves several groups in turn. Without a new round, members already taken for
    // an earlier group, or for an outer group holding this one, would be missed.
    members.startOver();
    // The group itself stays out of the found members because it is handled separately at the end.
    members.mark(position);
    if (!members.takeMembers(&found.array, position)) return false;
    std::vector<int32_t> groups;
    for (int32_t i = 0; i < found.count(); ++i) {
        const int32_t p = found.at(i);
        GraphElement* m = namedListElementAt(d->elements, p);
        if (!isLive(m)) continue;
        if (isGroupType(m->type))
            groups.push_back(p);
        else
            apply(m);
    }
    // Members were found breadth first, so deeper groups stand later and the reverse order reaches
    // them first. With group 3 in the outer group and group 4 inside 3, the order is 4, 3, then
    // the outer one.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) apply(namedListElementAt(d->elements, *it));
    apply(namedListElementAt(d->elements, position));
    return true;
}

// An integer size from a double, cut towards zero and kept within the
// coordinate range; a size that is no number stays as it was.
int32_t cutSize(double value, int32_t old) {
    // clamp lets a NaN through, and converting NaN or an out-of-range double to an integer is
    // undefined, so both checks must come before the cast. A value of 12.9 becomes 12 and -3.7
    // becomes -3.
    if (std::isnan(value)) return old;
    value = std::clamp(value, -double(kCoordinateLimit), double(kCoordinateLimit));
    return static_cast<int32_t>(value);
}

// Calls `apply` with every live element
// of the name, members of named groups included, after adding its box to
// the pending area. 0 when the collection failed.
template <typename Apply>
int16_t forEachNamedMember(GraphDocument* d, const char* name, Rect* pending, Apply apply) {
    PositionList found;
    // All positions are gathered before the first change, so whatever apply does to names or flags
    // cannot alter which elements are visited.
    if (!collectNamedElements(&found.array, d->elements, name, 1)) return 0;
    for (int32_t i = 0; i < found.count(); ++i) {
        GraphElement* e = namedListElementAt(d->elements, found.at(i));
        // Tested again because apply may delete elements while the walk is under way.
        if (!isLive(e)) continue;
        addBox(pending, e);
        apply(e);
    }
    return 1;
}

} // namespace

// The right and lower edges are the last units inside the box, hence the - 1. With x = 10 and w =
// 5 the right edge is 14 and the centre 12; with w = 4 the centre is 11, rounded towards the left.
void getAnchorPoint(const Rect& box, int16_t anchor, int32_t* x, int32_t* y) {
    switch (anchor) {
        case anchorcode::upperRight: *x = box.x + box.w - 1, *y = box.y; break;
        case anchorcode::lowerRight: *x = box.x + box.w - 1, *y = box.y + box.h - 1; break;
        case anchorcode::lowerLeft: *x = box.x, *y = box.y + box.h - 1; break;
        case anchorcode::centre: *x = box.x + (box.w - 1) / 2, *y = box.y + (box.h - 1) / 2; break;
        default: *x = box.x, *y = box.y; break;
    }
}

int16_t collectNamedElements(DynArray* positions, RecordList* list, const char* name, int16_t withMembers) {
    const size_t length = nameLengthOf(name);
    // No list or no name counts as success with nothing appended, so callers must look at the
    // count and not only at the result.
    if (!list || length == 0) return 1;
    Collector c(list);
    for (int32_t i = 1; i <= c.n; ++i) {
        GraphElement* e = namedListElementAt(list, i);
        // A member that was taken along with its group may carry the name as well; the taken test
        // keeps it from being added a second time when the walk reaches it.
        if (!isLive(e) || c.isTaken(i) || !carriesName(e, name, length)) continue;
        if (!c.take(positions, i)) return failCollection(positions);
        if (withMembers && isGroupType(e->type) && !c.takeMembers(positions, i)) return failCollection(positions);
    }
    return 1;
}

// A position out of range, a deleted element or one that is no group gives 1 with nothing
// appended. The group's own position is not part of the result.
int16_t collectGroupMembers(DynArray* positions, RecordList* list, int32_t groupPosition) {
    if (!list) return 1;
    Collector c(list);
    if (groupPosition < 1 || groupPosition > c.n) return 1;
    const GraphElement* g = namedListElementAt(list, groupPosition);
    if (!isLive(g) || !isGroupType(g->type)) return 1;
    c.mark(groupPosition);
    return c.takeMembers(positions, groupPosition) ? 1 : failCollection(positions);
}

int16_t setNamedStyle(GraphDocument* d, const char* name, int16_t kind, const void* style, Rect* pending) {
    // For an unknown kind or a null style the walk still runs and adds the boxes, but no element
    // is changed. The kind is handed on as the property code, so the namedstyle values have to
    // agree with those codes.
    const bool known = kind >= namedstyle::line && kind <= namedstyle::textAttr && style;
    return forEachNamedMember(d, name, pending, [&](GraphElement* e) {
        if (GraphElement* changed = known ? setElementProperty(d, e, kind, style) : nullptr) addBox(pending, changed);
    });
}

int16_t copyNamedStyle(GraphDocument* d, const char* source, const char* target, int16_t kind, Rect* pending) {
    if (kind < namedstyle::line || kind > namedstyle::textAttr) return 0;
    PositionList found;
    if (!collectNamedElements(&found.array, d->elements, source, 1)) return 0;
    if (found.count() == 0) return 1;
    // Room for whichever of the three styles is read. The style is held here by value, so it stays
    // the same even if the source element is itself among the targets.
    union {
        ElementLineAttr line;
        ElementFillAttr fill;
        ElementTextAttr text;
    } style{};
    // Only the first element found counts. If it lacks this style, later elements of the source
    // name are not tried.
    GraphElement* first = namedListElementAt(d->elements, found.at(0));
    if (!isLive(first) || !getElementProperty(first, kind, &style)) return 1;
    // The text style read from an element names no parts; the copy takes
    // them all.
    if (kind == namedstyle::textAttr) style.text.changeMask = textmask::all;
    return setNamedStyle(d, target, kind, &style, pending);
}

namespace {

int16_t sendToNamedTexts(GraphDocument* d, const char* name, int32_t message, intptr_t argument, Rect* pending) {
    PositionList found;
    if (!collectNamedElements(&found.array, d->elements, name, 1)) return 0;
    for (int32_t i = 0; i < found.count(); ++i) {
        const int32_t position = found.at(i);
        GraphElement* e = namedListElementAt(d->elements, position);
        // The query passes no destination: only its result matters, and elements that answer zero
        // are passed over.
        if (!isLive(e) || !getElementProperty(e, propertycode::firstTextQuery, nullptr)) continue;
        addBox(pending, e);
        // The element is looked up again by position, since handling the message may have replaced
        // the record. The second box is added only when the message reports a nonzero result.
        if (sendElementMessage(e->type, d, message, e, argument))
            addBox(pending, namedListElementAt(d->elements, position));
    }
    return 1;
}

} // namespace

int16_t setNamedText(GraphDocument* d, const char* name, const char* text, Rect* pending) {
    return sendToNamedTexts(d, name, elementmsg::replaceText, reinterpret_cast<intptr_t>(text ? text : ""), pending);
}

int16_t setNamedTextColor(GraphDocument* d, const char* name, ColourRecord colour, Rect* pending) {
    colour.black = 0;
    // The address of the parameter travels as the message argument, so it is valid only until this
    // call returns.
    return sendToNamedTexts(d, name, elementmsg::textColour, reinterpret_cast<intptr_t>(&colour), pending);
}

int16_t moveNamedElements(GraphDocument* d, const char* name, const MoveRequest& request, Rect* pending) {
    bool absolute = request.mode != placemode::relative;
    bool haveTarget = false;
    int32_t tx = 0, ty = 0, dx = 0, dy = 0;
    if (nameLengthOf(request.reference) > 0) {
        PositionList reference;
        // The target is fixed before anything moves, so it holds even when the reference element
        // is among those being moved. A reference name that finds nothing ends the call with 1 and
        // no move.
        if (!collectNamedElements(&reference.array, d->elements, request.reference, 0)) return 0;
        if (reference.count() == 0) return 1;
        getAnchorPoint(namedListElementAt(d->elements, reference.at(0))->bounds, request.anchor, &tx, &ty);
        absolute = haveTarget = true;
    }
    PositionList found;
    if (!collectNamedElements(&found.array, d->elements, name, 0)) return 0;
    // Shared by all groups in the loop, so the member index is built at most once however many
    // groups are moved.
    Collector groups(d->elements);
    if (!haveTarget) {
        if (absolute)
            pointFromCm(d, request.x, request.y, &tx, &ty);
        else
            dx = cmToUnits(request.x), dy = cmToUnits(request.y);
    }
    for (int32_t i = 0; i < found.count(); ++i) {
        const int32_t position = found.at(i);
        GraphElement* e = namedListElementAt(d->elements, position);
        // Members are skipped since they travel with their group; moving them here as well would
        // shift them twice when both carry the name.
        if (!isLive(e) || e->groupNumber != 0 || !classOf(e) || !classOf(e)->move) continue;
        addBox(pending, e);
        int32_t ox = dx, oy = dy;
        if (absolute) {
            int32_t ax = 0, ay = 0;
            getAnchorPoint(e->bounds, request.anchor, &ax, &ay);
            // The offset is worked out per element, before it moves, and then used for the whole
            // group. With the target at (100, 50) and the element's anchor at (30, 30), it is (70,
            // 20).
            ox = tx - ax;
            oy = ty - ay;
        }
        if (isGroupType(e->type)) {
            // A failed collection stops here, and elements moved earlier in the loop keep their
            // new places.
            if (!applyToGroup(d, groups, position, [&](GraphElement* m) { moveElement(d, m, ox, oy); })) return 0;
        } else {
            moveElement(d, e, ox, oy);
        }
        addBox(pending, namedListElementAt(d->elements, position));
    }
    return 1;
}

// Groups and members are separate list entries and each gets the offset directly. Going through
// applyToGroup would move members once more.
int16_t moveAllElements(GraphDocument* d, int32_t dx, int32_t dy, Rect* pending) {
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* e = namedListElementAt(d->elements, i);
        if (!isLive(e)) continue;
        addBox(pending, e);
        moveElement(d, e, dx, dy);
        addBox(pending, namedListElementAt(d->elements, i));
    }
    return 1;
}

int16_t resizeNamedElements(GraphDocument* d, const char* name, const SizeRequest& request, Rect* pending) {
    bool absolute = request.mode != placemode::relative;
    bool haveTarget = false;
    double targetW = 0, targetH = 0;
    if (nameLengthOf(request.reference) > 0) {
        PositionList reference;
        if (!collectNamedElements(&reference.array, d->elements, request.reference, 0)) return 0;
        if (reference.count() == 0) return 1;
        const Rect& box = namedListElementAt(d->elements, reference.at(0))->bounds;
        targetW = box.w;
        targetH = box.h;
        absolute = haveTarget = true;
    }
    PositionList found;
    if (!collectNamedElements(&found.array, d->elements, name, 0)) return 0;
    Collector groups(d->elements);
    if (!haveTarget && absolute) {
        targetW = cmToUnits(request.width);
        targetH = cmToUnits(request.height);
    }
    for (int32_t i = 0; i < found.count(); ++i) {
        const int32_t position = found.at(i);
        GraphElement* e = namedListElementAt(d->elements, position);
        if (!isLive(e) || e->groupNumber != 0 || !classOf(e) || !classOf(e)->transform) continue;
        addBox(pending, e);
        // A copy and not a reference, because the transform below changes the bounds while the old
        // box is still needed.
        const Rect from = e->bounds;
        double fx = request.width, fy = request.height;
        if (absolute) {
            // A box without width or height keeps that side.
            fx = from.w != 0 ? targetW / from.w : 1.0;
            fy = from.h != 0 ? targetH / from.h : 1.0;
        }
        if (request.proportion == 1) fx = fy;
        if (request.proportion == 2) fy = fx;
        Rect to{from.x, from.y, cutSize(from.w * fx, from.w), cutSize(from.h * fy, from.h)};
        switch (request.anchor) {
            // The opposite edge is held by shifting the origin. Growing from x = 10, w = 40 to w =
            // 100 gives x = -50, so the right side stays at 50; centred, x becomes -20.
            case anchorcode::upperRight: to.x = from.x + from.w - to.w; break;
            case anchorcode::lowerRight:
                to.x = from.x + from.w - to.w;
                to.y = from.y + from.h - to.h;
                break;
            case anchorcode::lowerLeft: to.y = from.y + from.h - to.h; break;
            case anchorcode::centre:
                to.x = from.x - (to.w - from.w) / 2;
                to.y = from.y - (to.h - from.h) / 2;
                break;
            default: break;
        }
        ElementTransform t{};
        // One mapping from old to new box serves the group and all its members, which keeps their
        // places relative to each other.
        makeRectTransform(&t, from, &to, 0);
        if (isGroupType(e->type)) {
            if (!applyToGroup(d, groups, position, [&](GraphElement* m) { transformElement(d, m, &t); })) return 0;
        } else {
            transformElement(d, e, &t);
        }
        addBox(pending, namedListElementAt(d->elements, position));
    }
    return 1;
}

int16_t rotateNamedElements(GraphDocument* d, const char* name, int16_t angle, int16_t anchor, Rect* pending) {
    PositionList found;
    if (!collectNamedElements(&found.array, d->elements, name, 0)) return 0;
    Collector groups(d->elements);
    bool memberTurned = false;
    for (int32_t i = 0; i < found.count(); ++i) {
        const int32_t position = found.at(i);
        GraphElement* e = namedListElementAt(d->elements, position);
        // Unlike moving and sizing, members of groups are not skipped here, which is why their
        // groups need refitting after the loop.
        if (!isLive(e) || !classOf(e) || !classOf(e)->rotate) continue;
        addBox(pending, e);
        int32_t px = 0, py = 0;
        getAnchorPoint(e->bounds, anchor, &px, &py);
        Rotation rotation{};
        // The pivot comes from the box before turning and is shared by all members of a group, so
        // the group turns as one body.
        initRotation(px, py, angle, &rotation);
        if (e->groupNumber != 0) memberTurned = true;
        if (isGroupType(e->type)) {
            if (!applyToGroup(d, groups, position, [&](GraphElement* m) { rotateElement(d, m, &rotation); })) return 0;
        } else {
            rotateElement(d, e, &rotation);
        }
        addBox(pending, namedListElementAt(d->elements, position));
    }
    // The groups of a turned member fit their members again.
    if (memberTurned) updateAllGroupBounds(d);
    return 1;
}

int16_t copyNamedElements(GraphDocument* d, const char* name, const char* newName, Rect* pending) {
    PositionList found;
    // The positions are collected before the first copy is appended, so the new copies are not
    // copied in turn.
    if (!collectNamedElements(&found.array, d->elements, name, 1)) return 0;
    const size_t length = nameLengthOf(name);
    int32_t copies = 0;
    int16_t result = 1;
    for (int32_t i = 0; i < found.count(); ++i) {
        GraphElement* e = namedListElementAt(d->elements, found.at(i));
        if (!isLive(e)) continue;
        addBox(pending, e);
        GraphElement* copy = transferElement(d, d->elements, d->elements, found.at(i), transferflag::relink, -1);
        if (!copy) {
            showMessage(ids::graph::outOfMemory, 1);
            result = 0;
            // Leaves the loop without returning, so that the copies already made still get their
            // group numbers repaired below.
            break;
        }
        ++copies;
        // Copied groups are left out, as they are joined to their copied members only after the
        // loop. When no fitted element comes back, the copy is used as it is.
        if (!isGroupType(copy->type))
            if (GraphElement* fitted = computeElementBounds(d, copy)) copy = fitted;
        // Members taken along only because of their group keep their own names; just the copies
        // with the searched name are renamed.
        if (carriesName(copy, name, length)) setElementProperty(d, copy, propertycode::name, newName ? newName : "");
    }
    // The copies carry their groups' numbers negated: copied groups take
    // their copied members, the others become top-level.
    if (copies > 0) fixGroupsAfterLoad(d);
    return result;
}

int16_t hideNamedElements(GraphDocument* d, const char* name, int16_t flag, Rect* pending) {
    // One box per element is enough, since only the flag changes and the bounds stay.
    return forEachNamedMember(d, name, pending, [&](GraphElement* e) {
        if (flag)
            e->flags |= elementflag::hidden;
        else
            e->flags &= static_cast<uint8_t>(~elementflag::hidden);
    });
}

int16_t deleteNamedElements(GraphDocument* d, const char* name, Rect* pending) {
    const int16_t result = forEachNamedMember(d, name, pending, [&](GraphElement* e) { removeElement(d, e); });
    // Done after the walk, because closing the gaps shifts positions and the collected ones would
    // then point at other elements. Positions a caller noted before this call must not be used
    // afterwards.
    compactRecordList(d->elements);
    return result;
}
