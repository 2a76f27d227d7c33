// Graph elements: the header every element record starts with, the element
// types and flags, the attribute records elements share with style sets and
// automation, and the codes of the generic property and message operations.
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"
#include "framework/base/rect.h"
#include "graphics/styleentry.h"

// ElementType: the 8-bit type code, index of the element's class row.
namespace elementtype {
constexpr uint8_t rectangle = 2;
constexpr uint8_t roundRect = 3;
constexpr uint8_t ellipseTool = 4; // creation tool only
constexpr uint8_t ellipse = 5;     // ellipses, arcs and pies
constexpr uint8_t line = 6;
constexpr uint8_t freehandTool = 7; // creation tool only
constexpr uint8_t openPolyline = 8;
constexpr uint8_t polyline = 9;
constexpr uint8_t marker = 10;
constexpr uint8_t bitmap = 11;
constexpr uint8_t text = 12;
constexpr uint8_t polygon = 13; // regular polygons and stars
constexpr uint8_t group = 64;
constexpr uint8_t chartPart = 65;
constexpr uint8_t groupBit = 0x40; // set on every group kind
} // namespace elementtype

constexpr bool isGroupType(uint8_t type) { return (type & elementtype::groupBit) != 0; }

// Element flags.
namespace elementflag {
constexpr uint8_t selected = 0x01;
constexpr uint8_t memberSelected = 0x02; // member of a selected group
constexpr uint8_t inserting = 0x04;      // transient mark of an inserting operation
constexpr uint8_t locked = 0x08;
constexpr uint8_t hidden = 0x10;
constexpr uint8_t neverDrawn = 0x20;
constexpr uint8_t notPrinted = 0x40;
constexpr uint8_t storedMask = 0x58; // the flags a graph file keeps
} // namespace elementflag

// Line attributes of an element (12 bytes): colour, width in page units and the
// packed word (bits 0-1 start end style, 2-3 finish end style, 4-10 line style,
// 11-12 line mode). The same record is the line style of style sets.
using ElementLineAttr = LineStyleEntry;
// Fill attributes of an element (28 bytes), laid out as the graphics
// context's fill block. The same record is the fill style of style sets.
using ElementFillAttr = FillStyleEntry;

// Text attributes of text elements and of a document's new texts (20 bytes).
struct ElementTextAttr {
    ColourRecord colour;
    int32_t size; // thousandths of a point
    int16_t fontId;
    int16_t fontStyle;  // 8: the format flag
    int16_t angle;      // tenths of a degree
    int16_t changeMask; // parts that setProperty 3 changes (textmask)
};
static_assert(sizeof(ElementTextAttr) == 20);

namespace textmask {
constexpr int16_t font = 0x03;
constexpr int16_t size = 0x04;
constexpr int16_t colour = 0x08;
constexpr int16_t format = 0x10;
constexpr int16_t all = 31;
} // namespace textmask

// The header of every element record. Shape kinds continue with their own
// data, group kinds with GroupElement's two fields; the zero-terminated name
// (nameLength characters) comes last. Records are copied byte for byte and
// hold no owning pointers; what a kind owns outside its record it copies in
// its copyOwnedData.
struct GraphElement {
    Rect bounds;         // bounding box in page units, kept by computeBounds
    int32_t extent;      // how far drawing reaches beyond bounds (0: no outline)
    uint8_t type;        // elementtype
    uint8_t flags;       // elementflag
    int16_t nameLength;  // without the terminator; 0: no name
    int16_t groupNumber; // 0 top level; negative until relinked
};
static_assert(sizeof(GraphElement) == 28);

// The start of a group kind's record.
struct GroupElement {
    GraphElement header;
    int16_t ownGroupNumber; // registry number in its list; members carry it
    int16_t link;           // < 0: number in the source, negated; > 0 relinked; 0 empty
};

// Element operations on the selection take these elements.
constexpr bool isSelectedUnlocked(const GraphElement& e) {
    return (e.flags & (elementflag::selected | elementflag::memberSelected)) != 0 &&
           (e.flags & elementflag::locked) == 0;
}

// Line modes of ElementLineAttr.
namespace linemode {
constexpr uint16_t none = 0;
constexpr uint16_t drawn = 1;
constexpr uint16_t kept = 2; // kept by the line style command
} // namespace linemode

// PropertyCode: the codes of getProperty and setProperty.
namespace propertycode {
constexpr int32_t line = 1;         // ElementLineAttr
constexpr int32_t fill = 2;         // ElementFillAttr
constexpr int32_t textAttr = 3;     // ElementTextAttr, by its change mask
constexpr int32_t marker = 4;       // int32 size, int32 symbol
constexpr int32_t attributeSet = 5; // AttributeSet
constexpr int32_t ownGroup = 6;     // int16
constexpr int32_t groupLink = 7;    // int16
constexpr int32_t showDragRect = 8; // no data
constexpr int32_t pointEditing = 9; // no data
constexpr int32_t name = 10;        // zero-terminated string
constexpr int32_t chartRef = 11;    // int32 identity key of the chart
constexpr int32_t firstTextQuery = 12;
constexpr int32_t lastTextQuery = 19;
} // namespace propertycode

// ElementMessage: the messages of handleMessage.
namespace elementmsg {
constexpr int32_t menuCommand = 1;
constexpr int32_t ownedBytes = 2;
constexpr int32_t dragOverFile = 3;
constexpr int32_t dragOverFile2 = 4;
constexpr int32_t dropSymbolFile = 5;
constexpr int32_t dropTableFile = 6;
constexpr int32_t memberTextChanged = 7;
constexpr int32_t takeText = 8;
constexpr int32_t insertData = 9;
constexpr int32_t undoOwn = 10;
constexpr int32_t redoOwn = 11;
constexpr int32_t releaseOwnUndo = 12;
constexpr int32_t undoSwitched = 13;
constexpr int32_t editingEnds = 14;
constexpr int32_t textPartQuery = 15;
constexpr int32_t resize = 16;
constexpr int32_t partFlag = 18;
constexpr int32_t snapMoveOne = 19;
constexpr int32_t snapMoveFour = 20;
constexpr int32_t outermostHit = 21;
constexpr int32_t hasOwnMenu = 22;
constexpr int32_t showOwnMenu = 23;
constexpr int32_t replaceText = 24;
constexpr int32_t relayout = 26;
constexpr int32_t textColour = 27;
} // namespace elementmsg

// Expands the 12-byte line record into its three packed fields.
struct ElementLineFields {
    int16_t startEnd;  // bits 0-1
    int16_t finishEnd; // bits 2-3
    int16_t style;     // bits 4-10
    int16_t mode;      // bits 11-12
};
ElementLineFields getLineFields(const ElementLineAttr& line);

// Copies an ElementFillAttr field by field; both return the destination.
ElementFillAttr* copyFillAttributes(ElementFillAttr* destination, const ElementFillAttr* source);
ElementFillAttr* storeFillAttributes(ElementFillAttr* destination, const ElementFillAttr* source);
// Applies fill preset 0..11 (any other index counts as 0): hatch bits, angle
// (kept on a pattern fill, kind 4), spacing and the hatch line widths and
// styles; colours and kind stay.
ElementFillAttr* setFillPreset(ElementFillAttr* fill, int16_t index);
