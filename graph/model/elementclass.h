// ElementClass: the row of operations of one element type, and the table of
// 100 rows indexed by ElementType through which every element is reached.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "framework/base/stringid.h"
#include "graph/model/element.h"

struct GraphDocument;
struct Vgc;
struct Point;
struct Rotation;
struct DistortParams;
struct ElementTransform;
struct ContextMenuSpec;
struct GraphStream;
struct ElementFileHeader;
struct FontTable;

// One class row: 23 operations in this order, then the class name. Any
// operation may be empty (null, the default of a slot left out of a designated
// initialiser): the class does not support it, and the dispatch
// functions (elementdispatch.h) answer 0 or null. Rows are immutable tables
// filled once at the end of each kind's own file.
struct ElementClass {
    // Appends a new element built from the kind's parameter record; null when
    // memory runs out or the parameters are refused.
    GraphElement* (*create)(GraphDocument* document, const void* params) = nullptr;
    // Releases what the element owns outside its record; with a document also
    // marks the record deleted in its element list. 1.
    int (*destroy)(GraphDocument* document, GraphElement* element) = nullptr;
    // Answers an element message (elementmsg); 0 for unknown messages. The
    // argument is pointer-sized: several messages pass addresses.
    int32_t (*handleMessage)(GraphDocument* document, int32_t message, GraphElement* element,
                             intptr_t argument) = nullptr;
    // Copies property `code` to `out`; a null `out` only asks whether the class
    // has it. 0: not supported.
    int (*getProperty)(GraphElement* element, int32_t code, void* out) = nullptr;
    // Sets property `code`; may reallocate and returns the element's address,
    // null when not supported or failed.
    GraphElement* (*setProperty)(GraphDocument* document, GraphElement* element, int32_t code,
                                 const void* in) = nullptr;
    // Starts interactive creation at a snapped page point.
    int (*startCreation)(GraphDocument* document, int16_t mode, int32_t x, int32_t y, int32_t minimumSize) = nullptr;
    // Recomputes bounds and extent.
    GraphElement* (*computeBounds)(GraphDocument* document, GraphElement* element) = nullptr;
    // Draws; `clip` is the window's update rectangle or null.
    int (*draw)(GraphDocument* document, Vgc* vgc, GraphElement* element, const Rect* clip) = nullptr;
    // Gives a fresh byte copy its own copies of owned data; null: failed.
    GraphElement* (*copyOwnedData)(GraphDocument* document, GraphElement* element, int16_t flags) = nullptr;
    GraphElement* (*move)(GraphDocument* document, GraphElement* element, int32_t dx, int32_t dy) = nullptr;
    int (*transform)(GraphDocument* document, GraphElement* element, const ElementTransform* transform) = nullptr;
    // Drag feedback: mode 1 moved by the int32 (dx, dy) pair at `parameter`,
    // mode 2 transformed by the ElementTransform at it. 1 when drawn.
    int16_t (*drawDragOutline)(GraphDocument* document, GraphElement* element, int16_t mode,
                               const void* parameter) = nullptr;
    int (*rotate)(GraphDocument* document, GraphElement* element, const Rotation* rotation) = nullptr;
    // Skew or perspective distortion; the scratch fields of `params` change.
    int (*skew)(GraphDocument* document, GraphElement* element, DistortParams* params) = nullptr;
    // axis 0: about the horizontal line through y; 1: the vertical line through x.
    int (*mirror)(GraphDocument* document, GraphElement* element, int32_t x, int32_t y, int16_t axis) = nullptr;
    // Converts in place into a polyline (type 9); `*element` gets the new address.
    int (*toPolyline)(GraphDocument* document, GraphElement** element) = nullptr;
    // For a point inside the bounds grown by the tolerance: 1 on a hit.
    int (*hitTestEdge)(GraphDocument* document, GraphElement* element, int32_t tolerance, int32_t x,
                       int32_t y) = nullptr;
    // Moves `point` onto a snap point near it; the mode found is written back.
    int (*findSnapPoint)(GraphDocument* document, GraphElement* element, int32_t tolerance, Point* point,
                         int16_t* mode) = nullptr;
    int (*addMenuEntries)(GraphDocument* document, GraphElement* element, ContextMenuSpec* menu,
                          int16_t flag) = nullptr;
    int (*editProperties)(GraphDocument* document, GraphElement* element, int32_t argument) = nullptr;
    int (*readElement)(GraphStream* stream, const ElementFileHeader* header) = nullptr;
    int (*writeElement)(GraphStream* stream, ElementFileHeader* header, GraphElement* element) = nullptr;
    int (*collectFonts)(FontTable* fonts, GraphElement* element) = nullptr;
    StringId nameId = 0;
};

inline constexpr int kElementClassRows = 100;

// The row of `type`; null when the type is 100 or above or its row is not
// installed. An installed row may still have empty operations.
const ElementClass* getElementClass(uint8_t type);
// Installs a class row for `type` (kept by pointer, so it must live as long as
// the module runs). 1, or 0 for a type of 100 or above.
int16_t installElementClass(uint8_t type, const ElementClass* row);
// Empties every row.
void clearElementClasses();
