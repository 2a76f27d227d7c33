// Operations on lists of graph elements: release, transfer between lists,
// bounds of the selection and of chosen positions, group bounds, and the
// question before chart parts change.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "framework/base/rect.h"
#include "graph/model/element.h"

struct GraphDocument;
struct RecordList;

// The preference "ask before chart parts are changed" (on by default); the
// settings and the preferences dialog set it.
extern int16_t askBeforeChartPartChange;

// Takes the count with purge, destroys every element (no document) in position
// order, then frees the list. A null list is ignored. 1.
int freeElementList(RecordList* list);

// transferElement flag bits.
namespace transferflag {
constexpr int16_t move = 0x01;   // move the record instead of copying it
constexpr int16_t relink = 0x02; // entering a document: count the selection, negate the group number
} // namespace transferflag

// Moves or copies the element at `position` of `source` to `target` (1-based,
// -1 for the end) of `destination`, lets its class copy what it owns, and with
// transferflag::relink counts it as selected in the document and negates its
// group number for relinking. The element in the destination, or null; when
// the class cannot copy the owned data both lists are left as they were (the
// copy is dropped, a moved element goes back to its place in the source).
GraphElement* transferElement(GraphDocument* document, RecordList* source, RecordList* destination, int32_t position,
                              int16_t flags, int32_t target);

// `bounds` grown on every side by `extent` when it is positive.
Rect* getElementBounds(const GraphElement* element, Rect* out);
// Extends `rect` (not reset first) by the bounds of every selected, unlocked
// element (with their extent when withExtent is nonzero); how many were added.
int32_t unionSelectedBounds(RecordList* list, Rect* rect, int16_t withExtent);
// Extends `rect` (emptied first when reset is 1) by the bounds of the elements
// at the n positions; n.
int32_t unionBoundsAt(RecordList* list, const int32_t* positions, int32_t n, Rect* rect, int16_t withExtent,
                      int16_t reset);
// computeBounds of every selected, unlocked group element; their count.
int32_t updateSelectedGroupBounds(GraphDocument* document, int16_t purge);
// computeBounds of every group element among the positions; n.
int32_t updateGroupBoundsAt(GraphDocument* document, const int32_t* positions, int32_t n);
// When the preference is on and a selected, unlocked chart part exists, asks
// once; 0 when the user does not choose the first button, else 1.
int16_t confirmChartPartChange(GraphDocument* document);
// Entry i of an array of int32 positions goes to `position`; the element there.
GraphElement* elementAtListIndex(RecordList* list, const DynArray* positions, int32_t i, int32_t* position);
