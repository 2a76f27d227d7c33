// One verb-first wrapper per element class operation. Each finds the row of
// the element's type (or of the given type) and calls the operation; an empty
// operation, a type without a row and a type of 100 or above all give the
// default answer (0 or null), so callers test the answer, not the type.
#pragma once
#include <cstdint>

#include "graph/model/elementclass.h"

// Appends a new element of `type`; null when the type has no create or creation failed.
GraphElement* createElement(uint8_t type, GraphDocument* document, const void* params);
// Releases the element (and with a document marks it deleted); 0 when its class has no destroy.
int destroyElement(GraphDocument* document, GraphElement* element);
// Sends an element message to the class of `type` (the element may be null for class-level queries).
int32_t sendElementMessage(uint8_t type, GraphDocument* document, int32_t message, GraphElement* element,
                           intptr_t argument);
// The class's getProperty; 0 when the class has none.
int getElementProperty(GraphElement* element, int32_t code, void* out);
// The class's setProperty; null when the class has none.
GraphElement* setElementProperty(GraphDocument* document, GraphElement* element, int32_t code, const void* in);
// Starts the creation tool of `type`; 0 when it has none.
int startElementCreation(uint8_t type, GraphDocument* document, int16_t mode, int32_t x, int32_t y,
                         int32_t minimumSize);
GraphElement* computeElementBounds(GraphDocument* document, GraphElement* element);
int drawElement(GraphDocument* document, Vgc* vgc, GraphElement* element, const Rect* clip);
// A class without owned data needs no copy: the element itself is the answer.
GraphElement* copyElementOwnedData(GraphDocument* document, GraphElement* element, int16_t flags);
GraphElement* moveElement(GraphDocument* document, GraphElement* element, int32_t dx, int32_t dy);
int transformElement(GraphDocument* document, GraphElement* element, const ElementTransform* transform);
// 0 (no outline shown) when the class draws none.
int16_t drawElementDragOutline(GraphDocument* document, GraphElement* element, int16_t mode, const void* parameter);
int rotateElement(GraphDocument* document, GraphElement* element, const Rotation* rotation);
// 0 when the class cannot be distorted.
int skewElement(GraphDocument* document, GraphElement* element, DistortParams* params);
int mirrorElement(GraphDocument* document, GraphElement* element, int32_t x, int32_t y, int16_t axis);
// The class's toPolyline; 0 when the class has none.
int convertToPolyline(GraphDocument* document, GraphElement** element);
int hitTestElementEdge(GraphDocument* document, GraphElement* element, int32_t tolerance, int32_t x, int32_t y);
int findElementSnapPoint(GraphDocument* document, GraphElement* element, int32_t tolerance, Point* point,
                         int16_t* mode);
int addElementMenuEntries(GraphDocument* document, GraphElement* element, ContextMenuSpec* menu, int16_t flag);
int editElementProperties(GraphDocument* document, GraphElement* element, int32_t argument);
// Reads one element of `type` from a graph file; 0 when the type has no reader.
int readElementOfType(uint8_t type, GraphStream* stream, const ElementFileHeader* header);
int writeElementRecord(GraphStream* stream, ElementFileHeader* header, GraphElement* element);
int collectElementFonts(FontTable* fonts, GraphElement* element);
// The class name of `type`; 0 when the type has no row.
StringId getElementClassName(uint8_t type);
