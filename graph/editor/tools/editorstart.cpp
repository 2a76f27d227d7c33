// The graph editor's table for the element classes.
#include "graph/editor/tools/editorstart.h"

#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/statustext.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/arcedit.h"
#include "graph/editor/tools/arctool.h"
#include "graph/editor/tools/bitmapdialog.h"
#include "graph/editor/tools/digitizertool.h"
#include "graph/editor/tools/distorttool.h"
#include "graph/editor/tools/freehandtool.h"
#include "graph/editor/tools/linetool.h"
#include "graph/editor/tools/nodeeditor.h"
#include "graph/editor/tools/polygondialog.h"
#include "graph/editor/tools/polylinetool.h"
#include "graph/editor/tools/radiusedit.h"
#include "graph/editor/tools/recttool.h"
#include "graph/editor/tools/rotatetool.h"
#include "graph/editor/tools/snapmovetool.h"
#include "graph/editor/tools/textdialogs.h"
#include "graph/editor/tools/texttool.h"
#include "graph/editor/tools/pipette.h"
#include "graph/editor/tools/plotzoom.h"
#include "graph/editor/tools/zoomrect.h"
#include "graph/model/element.h"
#include "graph/model/elements/elementkinds.h"
#include "graph/model/grapheditorops.h"

namespace {

// Connects the graph model and the tool selection to the editor's functions through two tables of
// function pointers. initGraphEditor installs the element kinds first and then both tables. The
// small functions here are table entries that choose a tool, a handle mode or a dialog by element
// type, or adapt an argument order. They keep no state; a type without an entry in startTool,
// editGeometry or runElementDialog gives 0, otherwise the result is that of the function called.
int16_t startTool(GraphDocument* d, uint8_t type, int16_t mode, int32_t x, int32_t y, int32_t minimumSize) {
    switch (type) {
        case elementtype::rectangle: return startRectangleTool(d, mode, x, y, minimumSize);
        case elementtype::roundRect: return startRoundRectTool(d, x, y, minimumSize);
        case elementtype::ellipseTool: return startEllipseTool(d, mode, x, y, minimumSize);
        // The names are easily confused here: ellipse starts the quarter-arc tool, while the
        // ellipse tool belongs to ellipseTool. editPoints and editGeometry treat ellipse as an arc
        // in the same way.
        case elementtype::ellipse: return startQuarterArcTool(d, mode, x, y, minimumSize);
        case elementtype::line: return startLineTool(d, mode, x, y, minimumSize);
        case elementtype::freehandTool: return startFreehand(d, mode, x, y, minimumSize);
        case elementtype::openPolyline: return startPolylineTool(d, mode, x, y, minimumSize);
        case elementtype::text: return startTextTool(d, mode, x, y, minimumSize);
        case elementtype::polygon: return startPolygonTool(d, mode, x, y, minimumSize);
        default: return 0;
    }
}

// Rounded rectangles and arcs have handle modes of their own; every other type, and also a null
// element, is handed to the node editor as it is.
int16_t editPoints(GraphDocument* d, GraphElement* e, int32_t argument) {
    if (e && e->type == elementtype::roundRect) return editCornerRadius(d, e);
    if (e && e->type == elementtype::ellipse) return editArcHandles(d, e);
    return static_cast<int16_t>(enterNodeEditor(d, e, argument));
}

int16_t editGeometry(GraphDocument* d, GraphElement* e) {
    if (e && e->type == elementtype::line) return editLineGeometry(d, e);
    if (e && e->type == elementtype::ellipse) return editArcGeometry(d, e);
    return 0;
}

int16_t runElementDialog(GraphDocument* d, GraphElement* e) {
    if (!e) return 0;
    if (e->type == elementtype::polygon) return editPolygonProperties(d, e);
    if (e->type == elementtype::bitmap) return editBitmapProperties(d, e);
    return 0;
}

// setGraphEditorOps receives the address of this table, not a list of functions, so the table is a
// constant at namespace scope that lasts as long as the program. Designated initializers have to
// follow the order of the members in GraphEditorOps.
constexpr GraphEditorOps kGraphEditorOps{
    .startCreationTool = startTool,
    .snapPoint = snapDocumentPoint,
    .checkAutoScroll = checkAutoScroll,
    .showPointerPosition = showPointerPosition,
    .showSizeStatus = showSizeStatus,
    .selectElement = selectElement,
    .editPoints = editPoints,
    .startTextEditing = startTextEditing,
    .endTextEditing = endTextEditing,
    .runTextDialog = runTextDialog,
    .editGeometry = editGeometry,
    .runElementDialog = runElementDialog,
};

// The table's slot passes the flags before the coordinates, pipetteClick takes them last. All are
// integers, so a swapped order would still compile.
void pipettePress(GraphDocument* d, int16_t flags, int32_t x, int32_t y) { pipetteClick(d, x, y, flags); }

// The tools that start on the selection or on a click; the slots left empty
// wait for their tools.
constexpr ToolStartOps kToolStartOps{
    .startDistortTool = startDistortTool,
    .startRotateTool = startRotateTool,
    .startSnapMoveTool = startSnapMoveTool,
    .startDigitizerTool = startDigitizerTool,
    .startZoomRectangle = startZoomRectangle,
    .startPlotZoom = startPlotZoom,
    .startPipette = pipettePress,
    .showChartValues = showChartValues,
};

} // namespace

int16_t initGraphEditor() {
    installElementKinds();
    setGraphEditorOps(&kGraphEditorOps);
    setToolStartOps(&kToolStartOps);
    return 1;
}
