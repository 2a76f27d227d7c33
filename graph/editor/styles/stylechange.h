// The style change of the selection shared by the line, fill and marker
// commands: a snapshot of the elements a kind's predicate takes, their old
// values saved, the new values given, and one undo step whose two handlers
// give the new or the old values and record each other.
#pragma once
#include <cstdint>

#include "framework/base/stringid.h"
#include "graph/model/graphundo.h"

struct GraphDocument;
struct GraphElement;
struct QplWindow;

// The largest block of new values: marker, line and fill of a marker change.
inline constexpr int32_t kStyleValuesSize = 48;

// What one kind of change does.
struct StyleChangeKind {
    ElementPredicate takes;
    int32_t savedSize; // bytes saved per element
    // Reads an element's current values into `saved` (savedSize bytes);
    // `values` are the new ones.
    void (*save)(GraphElement* element, const void* values, void* saved);
    // Gives the element the new values (`saved` null) or its saved ones;
    // `option` is the caller's word kept with the step.
    void (*give)(GraphDocument* document, GraphElement* element, const void* values, const void* saved, int16_t option);
    GraphUndoHandler applyNew;
    GraphUndoHandler restoreOld;
    StringId menuText;
};

// Applies `values` (at most kStyleValuesSize bytes) to the elements the kind
// takes as one undo step. 1 when something changed; 0 for an empty
// selection, a refused chart change, or no memory for the old values (the
// out-of-memory box is shown and nothing changes).
int16_t applyStyleChange(GraphDocument* document, const StyleChangeKind& kind, const void* values, int32_t size,
                         int16_t option);
// The body of a kind's undo handlers.
int16_t runStyleChange(QplWindow* view, void* data, int16_t type, bool restore);
