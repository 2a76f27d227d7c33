// The mouse in a graph view: presses decoded into click flags, what a click
// does with each tool (select, drag, resize, rubber band, create, the tools'
// own clicks) and the pointer shape that follows the pointer.
#pragma once
#include <cstdint>

struct GraphDocument;
struct QplMouseEvent;
struct QplWindow;

// Click flags of a press in the view.
namespace clickflag {
constexpr int16_t select = 0x01;
constexpr int16_t toggle = 0x02; // with select: Ctrl alone was held
constexpr int16_t drag = 0x04;
constexpr int16_t doubleClick = 0x08;
constexpr int16_t contextMenu = 0x10;
constexpr int16_t rubberBand = 0x20;
} // namespace clickflag

// The click flags of a mouse button event from the system's selection, drag
// and context-menu buttons (and their keys).
int16_t decodeClickFlags(const QplMouseEvent* event);

// The view's mouse button messages: returns to the pointer tool where a
// double click or context gesture asks it, sets the pointer and hands the
// click to the current tool.
void graphMouseEvent(QplWindow* view, const QplMouseEvent* event);
// The view's pointer moves: the pointer shape by tool and what lies under
// the pointer, and the position in the status field.
void graphPointerMove(QplWindow* view, const QplMouseEvent* event);

// The pointer tool's click; 0.
int16_t graphMouseClick(GraphDocument* document, int16_t clickFlags, int32_t deviceX, int32_t deviceY);
// A creation tool's press: the element class of `elementType` starts its
// creation at the snapped point.
void startCreationAt(GraphDocument* document, uint8_t elementType, int16_t subTool, int32_t deviceX, int32_t deviceY);
// The shape-editing, distort and rotate tools' click on an element.
void toolClick(GraphDocument* document, int16_t clickFlags, int32_t deviceX, int32_t deviceY);
// The element type that a creation tool (4 to 8) creates with a sub-tool;
// 0 for other tools.
uint8_t creationElementType(int16_t tool, int16_t subTool);
