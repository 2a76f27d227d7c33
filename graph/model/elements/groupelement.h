// Group elements (type 64): the class row, the walks over members and
// groups, relinking of group numbers after elements entered a list, the
// removal of elements that frees their group number, and the insertion of
// a new group.
#pragma once
#include <cstdint>

#include "graph/model/element.h"

struct GraphDocument;
struct ElementClass;

// The parameter record of the group class's create: link must be negative.
struct GroupParams {
    int16_t link;
    const char* name; // null or "" for none
};

extern const ElementClass kGroupClass;

// Appends a zero-filled record of `size` bytes (a group kind's record with
// its name) to the document's list and registers it under its own number;
// null when memory runs out (the list is then as it was).
GroupElement* appendGroupRecord(GraphDocument* document, int32_t size);
// The name stored behind a group record ("" when unnamed).
const char* groupName(const GroupElement* group);

using MemberFunction = int (*)(GraphDocument* document, GraphElement* member, void* userData);
using GroupFunction = void* (*)(GraphDocument* document, GroupElement* group, void* userData);

// Calls `function` for every member of `group` in list order; the first
// nonzero answer stops the walk and is returned; 0 otherwise.
int forEachMember(GraphDocument* document, GroupElement* group, MemberFunction function, void* userData);
// Calls `function` for every registered group in group-number order; the
// last non-null answer (null when all were null).
void* forEachGroup(GraphDocument* document, GroupFunction function, void* userData);
// 1 when a group-kind element is selected and not locked.
int16_t anyGroupSelected(GraphDocument* document);
// Members carrying the group's link get its own number; 1 and link = own
// number when one was found, else 0 and link 0.
int16_t relinkGroup(GraphDocument* document, GroupElement* group);
// Resolves negated group numbers after a load, paste or undo: groups relink
// their members, unmatched members become top-level and unselected, empty
// groups go. The number of elements left.
int32_t fixGroupsAfterLoad(GraphDocument* document);
// A new selected, unnamed group at the 1-based position; its group number,
// or -1 when the insertion or the registration failed.
int16_t insertGroupElement(GraphDocument* document, int32_t position);
// Frees a container's group number and lets the element's class destroy it
// (marking it deleted in the document's list).
void removeElement(GraphDocument* document, GraphElement* element);
// The union of the members' bounds into every group kind of the list (chart
// parts too), nested groups before the groups that hold them wherever they
// lie in the list; linear in the list and the groups. A group without
// members keeps its bounds.
void updateAllGroupBounds(GraphDocument* document);
