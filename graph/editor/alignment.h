// Aligning the selected elements to each other or to the page centre, and
// distributing them evenly, one undo step.
#pragma once
#include <cstdint>

#include "graph/editor/alignparams.h"

struct GraphDocument;
struct GraphElement;
struct QplWindow;
struct RecordList;

// More measured elements than this leave the selection as it is.
inline constexpr int32_t kMaxAlignedElements = 32000;

// The reference values of an alignment. A selected, locked element (the
// first in list order) is the only one measured; else every selected,
// unlocked one. Horizontal: left the smallest x, centreX the mean centre
// (rounded, halves away from zero), right the largest x + w, distributeX
// the smallest (h) and largest (hMax) centre, pageCentreX 0; vertical alike
// with y and h. The number of measured elements.
int32_t measureAlignment(RecordList* list, AlignMode horizontal, AlignMode vertical, int32_t* h, int32_t* v,
                         int32_t* hMax, int32_t* vMax);
// Moves the element and, for a group kind, every element inside it.
void moveWithMembers(GraphDocument* document, GraphElement* element, int32_t dx, int32_t dy);
// Aligns or distributes the selection; with one element only the page
// centre modes move it. 1 when a step was made.
int16_t alignSelection(GraphDocument* document, AlignMode horizontal, AlignMode vertical);

// The undo handler: every element back to its recorded corner.
int16_t restoreAlignment(QplWindow* view, void* data, int16_t type);
