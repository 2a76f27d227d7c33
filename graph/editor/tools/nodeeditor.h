// The node editor of polylines: the points of one polyline element are
// edited in place (drags of nodes and control points keeping smooth joints
// smooth, arrow moves, the node commands); the whole run is one undo step.
#pragma once
#include <cstdint>
#include <vector>

struct GraphDocument;
struct Point;
struct GraphElement;
struct QplWindow;

// The node commands, by menu and key.
namespace nodecommand {
constexpr int16_t insert = 1;
constexpr int16_t remove = 2;
constexpr int16_t toLine = 3;
constexpr int16_t toCurve = 4;
constexpr int16_t open = 5;
constexpr int16_t join = 6;
constexpr int16_t close = 7;
constexpr int16_t smoothOrCorner = 8;
constexpr int16_t position = 9; // the position dialog for the current node
} // namespace nodecommand

// Starts editing the polyline element (type 9). `argument` with
// kNodeEditChangeRecorded: the caller already recorded the element for
// undo. 1 when the editor runs.
int enterNodeEditor(GraphDocument* document, GraphElement* element, int32_t argument);
// Ends editing: the element gets its points with plain flags and becomes
// an open polyline when no flag is left (3 points or more); selected when
// asked. The caller releases the tool.
void leaveNodeEditor(QplWindow* view, int16_t select);
// Runs one command on the current node; 1 when it ran.
int16_t runNodeCommand(QplWindow* view, int16_t code);
// 1 when the node menu offers command `code` for the current node.
int16_t isNodeCommandEnabled(int16_t code);
// 1 after nodes were toggled with Ctrl or selected by a band.
int16_t nodeEditorMultiSelect();
// The selected nodes in point order (the closing point of a closed path
// counts as node 0).
std::vector<int32_t> selectedNodes();
// The editor's working copy of the points (the element gets them when a
// drag ends or a command has run).
std::vector<Point> workingPoints();
// The element being edited, or null.
GraphElement* nodeEditorElement();
// The current node's index (-1 when no editor runs).
int32_t currentNodeIndex();
// Makes node `index` current; 0 when no editor runs or it is no node.
int16_t setCurrentNode(int32_t index);
