// The current tool of a graph window: the tool numbers and their sub-tools,
// switching tools from the palette, the keyboard and the tools themselves,
// the fly-outs of the tool palette, the object palette's switches and the
// end of an interactive tool's tracking.
#pragma once
#include <cstdint>

struct GraphDocument;
struct QplForm;
struct QplMouseEvent;
struct QplWindow;

// GraphTool numbers (the document's `tool`); 0 is never stored.
namespace graphtool {
constexpr int16_t pointer = 1;
constexpr int16_t nodeEdit = 2;
constexpr int16_t zoom = 3;
constexpr int16_t rectangle = 4;
constexpr int16_t arc = 5;
constexpr int16_t line = 6;
constexpr int16_t polyline = 7;
constexpr int16_t text = 8;
constexpr int16_t distort = 9;
constexpr int16_t rotate = 10;
constexpr int16_t pipette = 11;
constexpr int16_t count = 11;
} // namespace graphtool

// The view message of a palette choice: mp1 the tool, mp2 the sub-tool.
inline constexpr int32_t kToolRequestMessage = 256;
// The view message of a replayed mouse event: mp1 a copy of a QplMouseEvent
// (allocMem) that the receiver frees.
inline constexpr int32_t kReplayedMouseMessage = 257;

// The tools that are built later: each becomes current through selectTool
// and starts through its slot here. The modules of those tools install the
// table; an empty slot (or no table) leaves the tool current without
// starting anything.
struct ToolStartOps {
    // The distort and rotate tools on the current selection (something is
    // selected when they are called).
    void (*startDistortTool)(GraphDocument* document);
    void (*startRotateTool)(GraphDocument* document);
    // The pointer tool's fly-out buttons 1 and 2.
    void (*startSnapMoveTool)(GraphDocument* document);
    void (*startDigitizerTool)(GraphDocument* document);
    // A press in the view (device pixels) with the zoom tool: the zoom
    // rectangle (sub-tool -1) and the plot zoom (sub-tool 4).
    void (*startZoomRectangle)(GraphDocument* document, int32_t deviceX, int32_t deviceY);
    void (*startPlotZoom)(GraphDocument* document, int32_t deviceX, int32_t deviceY);
    // A press or context gesture in the view with the pipette tool.
    void (*startPipette)(GraphDocument* document, int16_t clickFlags, int32_t deviceX, int32_t deviceY);
    // A pointer move in the view before its page position is shown: 1 when
    // the slot showed something else in the status field (the chart value
    // display), 0 to show the position.
    int16_t (*showChartValues)(QplWindow* view, const QplMouseEvent* event);
};
// Installs `ops` (kept, not copied); null removes them.
void setToolStartOps(const ToolStartOps* ops);
const ToolStartOps* getToolStartOps();

// Makes a tool current (tool 0 is the pointer) and runs the immediate
// actions of a fly-out choice. `window` is the frame or the view.
void selectTool(QplWindow* window, int16_t tool, int16_t subTool);
// Tool 1 without sub-tool, its marks, palette button 1, the arrow pointer;
// nothing in a window without tool palette.
void selectPointerTool(QplWindow* window);
void selectShapeEditTool(GraphDocument* document);
void selectTextTool(GraphDocument* document);
// Shows the tool's button pressed and the others up.
void pressToolButton(GraphDocument* document, int16_t tool);
// Ends an interactive tool's tracking: capture and override handler go;
// then the pointer tool when `toPointer` is set, when the preference
// returns to it after each use, or when the tool is 9 or 10.
void endToolTracking(QplWindow* view, int16_t toPointer);
void endTrackingAndSelectTool(QplWindow* view, int16_t tool, int16_t subTool);

// The pointer shape over the view for the current tool without anything
// under the pointer (creation tools: the crosshair).
int16_t toolPointerShape(const GraphDocument* document);
// The help panel of the current tool; 0: the view's own.
int16_t toolHelpPanel(const GraphDocument* document);

// The fly-out of a tool's palette button: the chosen button index, -1 when
// none was chosen or it cannot be built (tools without fly-out as well), -2
// when the palette button was released before it showed.
int16_t runToolFlyout(QplWindow* frame, QplForm* form, int16_t tool);
// The form callbacks of the two palettes.
int16_t toolPaletteCallback(QplForm* form, int16_t item);
int16_t objectPaletteCallback(QplForm* form, int16_t item);
// The check marks of the object palette from their stored values, items 1
// to 4 enabled unless the window is busy, item 5 only while object snapping
// is on. Nothing without an object palette. `window`: frame or view.
void refreshPaletteSwitches(QplWindow* window);
// Makes the tool palette's buttons start their choice on the press (so that
// a fly-out can open while the button is held). Called once the palettes are
// shown; nothing without a tool palette.
void hookToolPaletteButtons(GraphDocument* document);

// Global: the object palette's immediate recalculation switch, one for the
// program (off until switched on). A change made in a chart dialog and its
// undo and redo recalculate the chart whatever it says; the switch decides
// for the plot zoom, whose drag the chart shows only once recalculated.
extern int16_t immediateRecalculation;
