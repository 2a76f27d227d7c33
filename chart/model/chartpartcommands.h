// The commands and context menu of a chart-part element: the property
// panels of the part, the text and 3-D view dialogs, the curve operations,
// the curve data tool, and the switch that lets a registry group of the
// chart be drawn again (one undo step). The command ids are string ids: a
// menu entry shows the text of its command.
#pragma once
#include <cstdint>

struct Chart;
struct ContextMenuSpec;
struct GraphDocument;
struct GraphElement;

// The switch-on of one registry group of a chart; copied into its undo record.
struct PartGroupRequest {
    Chart* chart;
    int16_t groupId;   // 20000, 22000, 23000 or 23100
    int16_t switchBit; // its bit of groupSwitches: 0x02, 0x04, 0x08, 0x10
};

// The chart of a chart-part element in the document, or null.
Chart* chartOfPart(GraphDocument* document, GraphElement* element);

// Runs the command on the element's chart: 1, or the curve data tool's
// result for its command. A changed chart is recomputed at once (never
// after 0x0EA100C0).
int32_t handleChartPartCommand(GraphDocument* document, GraphElement* element, int32_t command);
// Whether the command reaches a filled slot of ChartDialogOps (or needs
// none). The menu shows a command whose slot is empty disabled, and filling
// the slot enables it.
bool offersChartPartCommand(int32_t command);
// Fills the element's context menu (main list; submenu levels in `value`).
// An entry is enabled only when choosing it opens something: its slot is
// filled and, for a panel of one part kind, ChartDialogOps::
// offersChartElement answers yes for that kind on this part.
void addChartPartMenuEntries(GraphDocument* document, GraphElement* element, ContextMenuSpec* menu);
// Adds the submenus of the operations the element's curve offers.
void addCurveOperationEntries(GraphDocument* document, GraphElement* element, ContextMenuSpec* menu);

// Switches on the registry group of the element (undoable).
int16_t enablePartGroup(GraphDocument* document, GraphElement* element);
// Step 0 do, 2 redo: sets the switch; 1 undo: clears it; -1 releases the
// stored request. Do and undo push an undo record while the document keeps
// undo. 1, or 0 when the undo record could not be kept (undo abandoned).
int16_t switchPartGroup(GraphDocument* document, PartGroupRequest* request, int16_t step);
// After the recalculation of a switched-on group: selects the chart's part
// element of that group (a = document, b = chart, c = group id).
void reselectChartPart(intptr_t document, intptr_t chart, intptr_t groupId, intptr_t unused);
