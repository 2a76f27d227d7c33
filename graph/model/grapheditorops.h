// What the element classes ask of the graph editor: their creation tools,
// snapping, auto-scroll, the status texts and the selection. The editor
// installs its table at start-up; a test installs a recorder.
#pragma once
#include <cstdint>

struct GraphDocument;
struct GraphElement;
struct Point;

struct GraphEditorOps {
    // Starts the creation tool of element `type` at a snapped page point; 1
    // when a tool runs. Empty: no tool starts (0).
    int16_t (*startCreationTool)(GraphDocument* document, uint8_t type, int16_t mode, int32_t x, int32_t y,
                                 int32_t minimumSize);
    // Snaps a page point onto an element's snap point or else the grid
    // (origin: the previous point `from` when snapping from the start). 1
    // when an element took it. Empty: the point stays (0).
    int16_t (*snapPoint)(GraphDocument* document, Point* point, const Point* from);
    // Starts or stops auto-scrolling for a device point of the view; 1 with
    // the step in dx, dy. Empty: no scrolling (0, steps 0).
    int16_t (*checkAutoScroll)(GraphDocument* document, int32_t x, int32_t y, int32_t* dx, int32_t* dy);
    // Status texts of the window (page units). Empty: nothing is shown.
    void (*showPointerPosition)(GraphDocument* document, int32_t x, int32_t y, int16_t devicePoint);
    void (*showSizeStatus)(GraphDocument* document, int32_t width, int32_t height);
    // Selects or deselects an element and draws its handles. Empty: only
    // the element's flag and the count change.
    void (*selectElement)(GraphDocument* document, GraphElement* element, int16_t on);
    // Starts the point editing of an element: the nodes of a polyline, the
    // corner radius of a rounded rectangle, the centre and angles of an
    // ellipse; 1 when it runs. Empty: nothing is edited (0).
    int16_t (*editPoints)(GraphDocument* document, GraphElement* element, int32_t argument);
    // Starts editing a text element in place with the cursor at the text
    // under the page point; 1 when it runs. Empty: nothing is edited (0).
    int16_t (*startTextEditing)(GraphDocument* document, GraphElement* element, int32_t x, int32_t y);
    // Ends the document's in-place editing, if any, and returns the view to
    // the pointer tool; 1 when editing ran. Empty: 0.
    int16_t (*endTextEditing)(GraphDocument* document);
    // Runs a text element's dialog (command 0x0F850000 the text, 0x16950067
    // the margins); 1 after OK. Empty: nothing opens (0).
    int16_t (*runTextDialog)(GraphDocument* document, GraphElement* element, int32_t command);
    // Opens the dimensions dialog of an element (a line's length and angle,
    // an ellipse's radii and angles); 1 when it opened. Empty: nothing
    // opens (0).
    int16_t (*editGeometry)(GraphDocument* document, GraphElement* element);
    // Runs the properties dialog of a regular polygon or a bitmap element; 1
    // when the element changed. Empty: nothing opens (0).
    int16_t (*runElementDialog)(GraphDocument* document, GraphElement* element);
};
// Installs `ops` (kept, not copied); null removes them.
void setGraphEditorOps(const GraphEditorOps* ops);

int16_t startCreationTool(GraphDocument* document, uint8_t type, int16_t mode, int32_t x, int32_t y,
                          int32_t minimumSize);
int16_t snapEditorPoint(GraphDocument* document, Point* point, const Point* from);
int16_t checkEditorAutoScroll(GraphDocument* document, int32_t x, int32_t y, int32_t* dx, int32_t* dy);
void showEditorPointerPosition(GraphDocument* document, int32_t x, int32_t y, int16_t devicePoint);
void showEditorSizeStatus(GraphDocument* document, int32_t width, int32_t height);
void selectEditorElement(GraphDocument* document, GraphElement* element, int16_t on);
int16_t editEditorPoints(GraphDocument* document, GraphElement* element, int32_t argument);
int16_t startEditorTextEditing(GraphDocument* document, GraphElement* element, int32_t x, int32_t y);
int16_t endEditorTextEditing(GraphDocument* document);
int16_t runEditorTextDialog(GraphDocument* document, GraphElement* element, int32_t command);
int16_t editEditorGeometry(GraphDocument* document, GraphElement* element);
int16_t runEditorElementDialog(GraphDocument* document, GraphElement* element);
