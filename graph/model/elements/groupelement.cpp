// The group class (type 64) and the operations on groups and group numbers.
#include "graph/model/elements/groupelement.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/shapeattributes.h"
#include "graph/model/elementtransform.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphstream.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// Keeps groups as records in the same list as their members and ties the two together by numbers.
// A member holds its group's number in groupNumber, and the registry leads from that number to the
// group record. A negative link means that the members still carry that negative number;
// relinkGroup settles one such group and fixGroupsAfterLoad a whole document. Bounds are derived
// from the members, so they are worked out again once numbers are settled or members have changed.
// The class row at the end offers the local functions to the code that works by element type.
constexpr int32_t kGroupRecordHeadSize = static_cast<int32_t>(sizeof(GroupElement));

// The cast works because the header is the first field of GroupElement. It checks no type, so test
// isGroupType before reading group fields; for other elements the result serves just to compare
// addresses.
GroupElement* asGroup(GraphElement* e) { return reinterpret_cast<GroupElement*>(e); }
GraphElement* elementAt(RecordList* list, int32_t position) {
    return static_cast<GraphElement*>(getRecord(list, position));
}
bool isLive(const GraphElement* e) { return e && !isRecordDeleted(e); }

// The record must have length + 1 bytes behind its head. A length of 0 may come with a null name,
// which must not reach memcpy.
void storeName(GroupElement* g, const char* name, int16_t length) {
    char* out = reinterpret_cast<char*>(g) + kGroupRecordHeadSize;
    if (length > 0) std::memcpy(out, name, static_cast<size_t>(length));
    out[length] = 0;
    g->header.nameLength = length;
}

GraphElement* createGroup(GraphDocument* d, const void* params) {
    const auto* p = static_cast<const GroupParams*>(params);
    // The link has to be negative because it names members that are waiting; 0 and positive values
    // are reserved for a group without members and a settled one.
    if (!d || !p || p->link >= 0) return nullptr;
    const int16_t length = elementNameLength(p->name);
    GroupElement* g = appendGroupRecord(d, kGroupRecordHeadSize + length + 1);
    if (!g) return nullptr;
    g->header.type = elementtype::group;
    g->link = p->link;
    storeName(g, p->name, length);
    return &g->header;
}

int destroyGroup(GraphDocument* d, GraphElement* e) {
    // The record is marked and stays in the list until the next compaction. The registry entry is
    // not touched here; removeElement clears it beforehand.
    if (d) markRecordDeleted(d->elements, e);
    return 1;
}

int32_t groupMessage(GraphDocument*, int32_t, GraphElement*, intptr_t) { return 0; }

// With a null out the call merely tells whether the property exists. For the name, out needs room
// for nameLength + 1 bytes, as the terminator is copied too.
int getGroupProperty(GraphElement* e, int32_t code, void* out) {
    GroupElement* g = asGroup(e);
    switch (code) {
        case propertycode::ownGroup:
            if (out) *static_cast<int16_t*>(out) = g->ownGroupNumber;
            return 1;
        case propertycode::groupLink:
            if (out) *static_cast<int16_t*>(out) = g->link;
            return 1;
        case propertycode::name:
            if (out) std::memcpy(out, groupName(g), static_cast<size_t>(e->nameLength) + 1);
            return 1;
        default: return 0;
    }
}

GraphElement* setGroupProperty(GraphDocument* d, GraphElement* e, int32_t code, const void* in) {
    if (code != propertycode::name || !d) return nullptr;
    GraphElement* moved = renameElementRecord(d, e, kGroupRecordHeadSize, static_cast<const char*>(in));
    if (!moved) return nullptr;
    GroupElement* g = asGroup(moved);
    // Renaming can move the record, so the registry must be given the new address, and the caller
    // must go on with the returned pointer instead of e.
    setGroupElement(d->elements, g->ownGroupNumber, g);
    return moved;
}

// Takes in direct members alone: a nested group counts with its stored bounds, which therefore
// have to be current. A group without members ends with a zero rectangle and extent 0.
GraphElement* computeGroupBounds(GraphDocument* d, GraphElement* e) {
    GroupElement* g = asGroup(e);
    Rect bounds{0, 0, 0, 0};
    int32_t extent = 0;
    const int32_t n = countRecords(d->elements, 0);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* m = elementAt(d->elements, i);
        if (!isLive(m) || m == e || m->groupNumber != g->ownGroupNumber) continue;
        extendRect(&bounds, m->bounds);
        if (m->extent > extent) extent = m->extent;
    }
    e->bounds = bounds;
    e->extent = extent;
    return e;
}

// A group has no picture of its own; it passes on the number of the group around it, if there is
// one, and then its own number.
int drawGroup(GraphDocument*, Vgc* vgc, GraphElement* e, const Rect*) {
    if (e->groupNumber != 0) setVgcGroupId(vgc, e->groupNumber);
    tagVgcObject(vgc, 0, 0, asGroup(e)->ownGroupNumber, 0);
    return 1;
}

GraphElement* copyGroupData(GraphDocument* d, GraphElement* e, int16_t flags) {
    if (!(flags & 0x02) || !d) return e;
    GroupElement* g = asGroup(e);
    // The copy needs a number of its own, because a registry slot leads to one record and the
    // original keeps its slot.
    const int16_t number = registerGroup(d->elements, g);
    if (number < 0) return nullptr;
    g->ownGroupNumber = number;
    // A settled link of 5 becomes -5, so that relinking collects the elements numbered -5 and
    // gives them the copy's new number.
    g->link = static_cast<int16_t>(-g->link);
    return e;
}

GraphElement* moveGroup(GraphDocument*, GraphElement* e, int32_t dx, int32_t dy) {
    e->bounds.x += dx;
    e->bounds.y += dy;
    return e;
}

int transformGroup(GraphDocument* d, GraphElement* e, const ElementTransform* t) {
    // After scaling, the box is read from the members again, so they must be transformed first.
    // When both flags are set this branch covers the shift as well, since the members' bounds
    // already contain it.
    if (t->flags & transformflag::scale)
        computeGroupBounds(d, e);
    else if (t->flags & transformflag::shift)
        moveGroup(d, e, t->dx, t->dy);
    return 1;
}

int rotateGroup(GraphDocument* d, GraphElement* e, const Rotation*) {
    // Turning the old box would not give the union of the turned members, so the members have to
    // be rotated before their group.
    computeGroupBounds(d, e);
    return 1;
}

int mirrorGroup(GraphDocument* d, GraphElement* e, int32_t, int32_t, int16_t) {
    computeGroupBounds(d, e);
    return 1;
}

// File data: the group's own number, which its members carry negated, and
// the name.
int readGroupElement(GraphStream* s, const ElementFileHeader* fileHeader) {
    ElementFileHeader h = *fileHeader;
    int16_t number;
    if (!readInt16(s->stream, &number)) {
        s->readStatus = -2;
        return 0;
    }
    if (!matchDataLength(s, &h, 2)) return 0;
    // A group that claims to be its own member is damaged.
    if (number > 0 && h.groupNumber == -number) return 0;
    // The file holds the name without a terminator; the extra byte supplies it.
    std::string name(size_t(h.nameLength) + 1, '\0');
    if (!readElementName(s, name.data(), h.nameLength)) return 0;
    // A number the group class cannot carry as a link reads as no link.
    const GroupParams params{number > 0 ? int16_t(-number) : int16_t(-32000), name.c_str()};
    // The number from the file becomes the link, not the own number, which is newly registered: a
    // group saved as 7 gets link -7 and waits for fixGroupsAfterLoad to join the members numbered
    // -7.
    return adoptReadElement(s, &h, createGroup(s->document, &params));
}

int writeGroupElement(GraphStream* s, ElementFileHeader* h, GraphElement* e) {
    GroupElement* g = asGroup(e);
    // The length counts the two bytes of the number and the name without its terminator, so the
    // name "Axis" gives 6. The link is not written, as reading derives it from the number.
    h->dataLength = 2 + e->nameLength;
    const char* name = reinterpret_cast<const char*>(g) + kGroupRecordHeadSize;
    return writeElementHeader(s, h) && writeInt16(s->stream, g->ownGroupNumber) &&
           (e->nameLength == 0 || writeBytes(s->stream, name, e->nameLength));
}

} // namespace

// The size must cover the head, any further fields and the name with its terminator. Type, link
// and name are left to the caller.
GroupElement* appendGroupRecord(GraphDocument* d, int32_t size) {
    auto* g = static_cast<GroupElement*>(appendRecord(d->elements, size));
    if (!g) return nullptr;
    const int16_t number = registerGroup(d->elements, g);
    if (number < 0) {
        // A group without a number could not be found by its members, so the new record is taken
        // out of the list again.
        markRecordDeleted(d->elements, g);
        compactRecordList(d->elements);
        return nullptr;
    }
    g->ownGroupNumber = number;
    return g;
}

const char* groupName(const GroupElement* group) { return reinterpret_cast<const char*>(group) + kGroupRecordHeadSize; }

// Stops at the first answer other than 0 and returns it. The count is taken once and members are
// fetched by position, so the function must not insert records or compact the list during the
// walk.
int forEachMember(GraphDocument* d, GroupElement* group, MemberFunction function, void* userData) {
    const int32_t n = countRecords(d->elements, 0);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* m = elementAt(d->elements, i);
        if (!isLive(m) || m == &group->header || m->groupNumber != group->ownGroupNumber) continue;
        if (int answer = function(d, m, userData)) return answer;
    }
    return 0;
}

// Unlike forEachMember this does not stop at an answer: every live group is visited in number
// order, and the last answer that is not null is returned.
void* forEachGroup(GraphDocument* d, GroupFunction function, void* userData) {
    void* last = nullptr;
    RecordList* list = d->elements;
    for (int16_t number = 1; number <= list->groupSlots; ++number) {
        auto* g = static_cast<GroupElement*>(getGroupElement(list, number));
        if (!g || isRecordDeleted(g)) continue;
        if (void* answer = function(d, g, userData)) last = answer;
    }
    return last;
}

int16_t anyGroupSelected(GraphDocument* d) {
    const int32_t n = countRecords(d->elements, 0);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* e = elementAt(d->elements, i);
        if (isLive(e) && isGroupType(e->type) && (e->flags & elementflag::selected) &&
            !(e->flags & elementflag::locked))
            return 1;
    }
    return 0;
}

// Call this while the link is negative; with a link of 0 it would gather the ungrouped elements.
// For link -7 and own number 3, members numbered -7 become 3 and the link becomes 3.
int16_t relinkGroup(GraphDocument* d, GroupElement* g) {
    bool found = false;
    const int32_t n = countRecords(d->elements, 0);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* m = elementAt(d->elements, i);
        if (!isLive(m) || m == &g->header || m->groupNumber != g->link) continue;
        m->groupNumber = g->ownGroupNumber;
        found = true;
    }
    if (!found) {
        // A link of 0 records that no member was found; the group itself stays in the list and the
        // caller decides about it.
        g->link = 0;
        return 0;
    }
    g->link = g->ownGroupNumber;
    computeGroupBounds(d, &g->header);
    return 1;
}

// Settles all waiting links in one go: choose a group for each negative number, renumber the
// members, settle the links, then drop what found no partner. Elements that already have a
// positive group number keep it.
int32_t fixGroupsAfterLoad(GraphDocument* d) {
    RecordList* list = d->elements;
    const int32_t n = countRecords(list, 1);
    // The group that takes each negated number: the first in group-number
    // order whose link carries it, as a walk over the groups would choose.
    std::vector<GroupElement*> byLink(32769, nullptr);
    std::vector<char> matched(static_cast<size_t>(list->groupSlots) + 1, 0);
    for (int16_t number = 1; number <= list->groupSlots; ++number) {
        auto* g = static_cast<GroupElement*>(getGroupElement(list, number));
        if (!g || isRecordDeleted(g) || g->link >= 0) continue;
        if (g->link == g->header.groupNumber) {
            // It would contain itself: it stays as a top-level group, settled
            // under its own number, so that no later paste joins it.
            g->header.groupNumber = 0;
            g->link = g->ownGroupNumber;
            continue;
        }
        // The negation is done in int, so a link of -32768 gives index 32768, the last one in the
        // table.
        GroupElement*& slot = byLink[static_cast<size_t>(-g->link)];
        // A later group with the same link receives no members, and its link stays as it is.
        if (!slot) slot = g;
    }
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* m = elementAt(list, i);
        if (!isLive(m) || m->groupNumber >= 0) continue;
        GroupElement* g = byLink[static_cast<size_t>(-m->groupNumber)];
        // The member may itself be a group, which is how nesting is restored, but it must not
        // become its own member.
        if (!g || g == asGroup(m)) continue;
        m->groupNumber = g->ownGroupNumber;
        matched[static_cast<size_t>(g->ownGroupNumber)] = 1;
    }
    for (int16_t number = 1; number <= list->groupSlots; ++number) {
        auto* g = static_cast<GroupElement*>(getGroupElement(list, number));
        if (!g || isRecordDeleted(g) || g->link >= 0 || byLink[static_cast<size_t>(-g->link)] != g) continue;
        // Links change after all members are renumbered. The 0 for a group that matched nobody
        // marks it for removal in the next loop.
        g->link = matched[static_cast<size_t>(number)] ? g->ownGroupNumber : 0;
    }
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* e = elementAt(list, i);
        if (!isLive(e)) continue;
        // No group claimed this number, so the element becomes ungrouped and loses its selection
        // marks.
        if (e->groupNumber < 0) {
            e->groupNumber = 0;
            e->flags &= static_cast<uint8_t>(~(elementflag::selected | elementflag::memberSelected));
        }
        if (isGroupType(e->type) && asGroup(e)->link == 0) removeElement(d, e);
    }
    compactRecordList(list);
    // Bounds come last because they need settled numbers and a list without the empty groups.
    updateAllGroupBounds(d);
    return countRecords(list, 1);
}

// Returns the new group's number, or -1 on failure. Own number and link are equal from the start,
// so no relinking follows; the caller has to give the members this number.
int16_t insertGroupElement(GraphDocument* d, int32_t position) {
    auto* g = static_cast<GroupElement*>(insertRecord(d->elements, kGroupRecordHeadSize + 1, position - 1));
    if (!g) return -1;
    const int16_t number = registerGroup(d->elements, g);
    if (number < 0) {
        markRecordDeleted(d->elements, g);
        compactRecordList(d->elements);
        return -1;
    }
    g->header.type = elementtype::group;
    g->header.flags = elementflag::selected;
    g->ownGroupNumber = number;
    g->link = number;
    // The new group is created selected, so the document's count has to rise with the flag.
    ++d->selectedCount;
    return number;
}

// Leaves the members and their group numbers alone and does not compact, so callers can remove
// elements while walking the list and compact afterwards.
void removeElement(GraphDocument* d, GraphElement* e) {
    if (isGroupType(e->type)) {
        int16_t number = 0;
        // The slot is cleared if it really leads to this record; otherwise another group with that
        // number would vanish from the registry.
        if (getElementProperty(e, propertycode::ownGroup, &number) && number > 0 &&
            getGroupElement(d->elements, number) == e)
            unregisterGroup(d->elements, number);
    }
    // When the class cannot destroy the element, it is still marked deleted, so it does not stay
    // live.
    if (!destroyElement(d, e)) markRecordDeleted(d->elements, e);
}

// Gathers the boxes of plain members in one pass over the list, then carries nested groups upwards
// through their parents, instead of walking the whole list once for each group.
void updateAllGroupBounds(GraphDocument* d) {
    RecordList* list = d->elements;
    if (countGroups(list) == 0) return;
    const int32_t n = countRecords(list, 1);
    const size_t slots = static_cast<size_t>(list->groupSlots) + 1;
    // Gives null for 0, negative numbers, empty slots and deleted records, so a result that is not
    // null can be used as a group directly.
    auto groupAt = [list](int16_t number) -> GroupElement* {
        auto* g = number > 0 ? static_cast<GroupElement*>(getGroupElement(list, number)) : nullptr;
        return g && !isRecordDeleted(g) && isGroupType(g->header.type) ? g : nullptr;
    };
    // The union of every member that is not a group itself, by group.
    std::vector<Rect> box(slots);
    std::vector<int32_t> extent(slots, 0);
    std::vector<char> started(slots, 0);
    auto add = [&](int16_t number, const Rect& bounds, int32_t reach) {
        const size_t i = static_cast<size_t>(number);
        // The first box is copied, so the initial content of the vector does not enter the union.
        if (!started[i]) {
            box[i] = bounds;
            extent[i] = reach;
            started[i] = 1;
            return;
        }
        extendRect(&box[i], bounds);
        if (reach > extent[i]) extent[i] = reach;
    };
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* m = elementAt(list, i);
        if (!isLive(m) || m->groupNumber <= 0 || !groupAt(m->groupNumber)) continue;
        // The stored bounds of a registered nested group may be out of date; it is left out here
        // and added to its parent after its own box is settled.
        if (isGroupType(m->type) && groupAt(asGroup(m)->ownGroupNumber) == asGroup(m)) continue;
        if (&groupAt(m->groupNumber)->header == m) continue;
        add(m->groupNumber, m->bounds, m->extent);
    }
    // Nested groups, wherever they lie in the list, are settled before the
    // group that holds them: by depth, deepest first. A chain that runs in a
    // circle (damaged numbers) is cut where it closes.
    std::vector<int16_t> parent(slots, 0);
    std::vector<int32_t> depth(slots, -1);
    int32_t deepest = 0;
    for (int16_t number = 1; number <= list->groupSlots; ++number) {
        GroupElement* g = groupAt(number);
        if (!g || g->ownGroupNumber != number) continue;
        const int16_t up = g->header.groupNumber;
        if (up != number && groupAt(up)) parent[static_cast<size_t>(number)] = up;
    }
    std::vector<int16_t> chain;
    for (int16_t number = 1; number <= list->groupSlots; ++number) {
        // A depth of -1 means not visited, -2 on the present chain, and 0 or more settled.
        if (!groupAt(number) || depth[static_cast<size_t>(number)] >= 0) continue;
        chain.clear();
        int16_t at = number;
        int32_t base = -1;
        while (at > 0 && depth[static_cast<size_t>(at)] < 0) {
            depth[static_cast<size_t>(at)] = -2; // on the chain being walked
            chain.push_back(at);
            at = parent[static_cast<size_t>(at)];
            // If 3 lies in 5 and 5 in 3, the walk from 3 comes back to 3; the parent of 5 is then
            // cleared, so 5 gets depth 0 and 3 depth 1.
            if (at > 0 && depth[static_cast<size_t>(at)] == -2) {
                parent[static_cast<size_t>(chain.back())] = 0;
                at = 0;
            }
        }
        // The walk met a group settled earlier, so the depths continue from there; otherwise base
        // stays -1 and the outermost group gets 0.
        if (at > 0) base = depth[static_cast<size_t>(at)];
        // Depths are given from the outer end inwards: with 2 in 4 and 4 in 9 the chain is 2, 4,
        // 9, and the depths are 9 at 0, 4 at 1 and 2 at 2.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            depth[static_cast<size_t>(*it)] = ++base;
            if (base > deepest) deepest = base;
        }
    }
    std::vector<std::vector<int16_t>> byDepth(static_cast<size_t>(deepest) + 1);
    for (int16_t number = 1; number <= list->groupSlots; ++number)
        if (depth[static_cast<size_t>(number)] >= 0)
            byDepth[static_cast<size_t>(depth[static_cast<size_t>(number)])].push_back(number);
    // Deepest first means that a group has received the boxes of all its nested groups before its
    // own turn comes.
    for (auto level = byDepth.rbegin(); level != byDepth.rend(); ++level)
        for (int16_t number : *level) {
            GroupElement* g = groupAt(number);
            // A group that gathered nothing keeps its stored bounds, and these still count towards
            // its parent.
            if (started[static_cast<size_t>(number)]) {
                g->header.bounds = box[static_cast<size_t>(number)];
                g->header.extent = extent[static_cast<size_t>(number)];
            }
            const int16_t up = parent[static_cast<size_t>(number)];
            if (up > 0) add(up, g->header.bounds, g->header.extent);
        }
}

const ElementClass kGroupClass{
    .create = createGroup,
    .destroy = destroyGroup,
    .handleMessage = groupMessage,
    .getProperty = getGroupProperty,
    .setProperty = setGroupProperty,
    .computeBounds = computeGroupBounds,
    .draw = drawGroup,
    .copyOwnedData = copyGroupData,
    .move = moveGroup,
    .transform = transformGroup,
    .rotate = rotateGroup,
    .mirror = mirrorGroup,
    .readElement = readGroupElement,
    .writeElement = writeGroupElement,
    .nameId = ids::grapheditor::group,
};
