// Hit testing in a graph view: the element under a point (tolerances in
// device pixels turned into document units), the selection handle under a
// device point, the enclosing groups of an element and the element whose
// name a pipe session asks for.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct GraphDocument;
struct GraphElement;
struct Vgc;

// The document length of `pixels` device pixels in the view context.
int32_t viewLength(GraphDocument* document, int32_t pixels);
// h7: the handle size in document units.
int32_t handleSize(GraphDocument* document);
// A device point of the view (y down from the top) in document units.
void deviceToDocPoint(GraphDocument* document, int32_t deviceX, int32_t deviceY, int32_t* x, int32_t* y);

// The topmost element hit at (x, y), searching positions n..1 below
// *position when it names one (then set to the position hit); see the .cpp
// for background elements. Sets lastHitElement.
GraphElement* hitTestElements(GraphDocument* document, int32_t x, int32_t y, int32_t* position, int16_t selectedOnly);
// Handles of selected elements first, then the top-level element hit.
GraphElement* hitTestAt(GraphDocument* document, int32_t deviceX, int32_t deviceY, int16_t* handle,
                        int16_t stopAtChartPart);
// The handle (0..7) of `box` under the device point, or -1.
int16_t findHandle(Vgc* vgc, int32_t deviceX, int32_t deviceY, const Rect& box);
// 1 when the device point lies in the 11 x 11 pixel square of the handle at
// the document point (x, y), right and bottom edges excluded.
int16_t hitTestHandle(Vgc* vgc, int32_t deviceX, int32_t deviceY, int32_t x, int32_t y);
// The top-level element holding `element` (itself when top-level); with
// stopAtChartPart the first enclosing chart part ends the walk.
GraphElement* outermostGroup(GraphDocument* document, GraphElement* element, int16_t stopAtChartPart);
// The element or its first enclosing container with a name; null if none.
GraphElement* firstNamedAncestor(GraphDocument* document, GraphElement* element);
GraphElement* hitTestTopLevel(GraphDocument* document, int32_t x, int32_t y, int16_t stopAtChartPart);
// The topmost selected, unlocked top-level element whose box holds the page
// point (its interior, where its strokes may leave gaps), or null.
GraphElement* selectedElementAround(GraphDocument* document, int32_t x, int32_t y);
// 1 when the element's box lies within `rect` (edges included).
int16_t isElementInside(const GraphElement* element, const Rect& rect);

// Where the name of a clicked element goes: the session that owns the
// window. Filled by the automation server; empty (or no table): nothing is
// sent (0).
struct PickNotifyOps {
    int16_t (*sendPickedObjectName)(GraphDocument* document, const char* name);
};
void setPickNotifyOps(const PickNotifyOps* ops);
// For a window owned by a pipe session: the name of the element under the
// device point (or of its first named ancestor) goes to the session; 1, or
// 0 when there is none.
int16_t notifyClickedElement(GraphDocument* document, int32_t deviceX, int32_t deviceY);
