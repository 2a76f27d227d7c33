// Installation of the built element kinds.
#include "graph/model/elements/elementkinds.h"

#include "graph/model/elementclass.h"
#include "graph/model/elements/arcelement.h"
#include "graph/model/elements/bitmapelement.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elements/lineelement.h"
#include "graph/model/elements/markerelement.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/elements/polygonelement.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/elements/roundrectelement.h"
#include "graph/model/elements/textelement.h"

// Fills the class table that leads from an element's type to the row of operations for that kind,
// such as creating, drawing, reading and writing. Code that handles elements by type depends on
// these rows, so the call belongs before any element is created or read. Ellipses, arcs and pies
// share the row kArcClass under one type, while the ellipse tool has a type and a row of its own.
// The result is 1 in every case, as the single installations are not checked.
int16_t installElementKinds() {
    installElementClass(elementtype::group, &kGroupClass);
    installElementClass(elementtype::chartPart, &kChartPartClass);
    installElementClass(elementtype::rectangle, &kRectangleClass);
    installElementClass(elementtype::roundRect, &kRoundRectClass);
    installElementClass(elementtype::ellipseTool, &kEllipseToolClass);
    installElementClass(elementtype::ellipse, &kArcClass);
    installElementClass(elementtype::line, &kLineClass);
    installElementClass(elementtype::freehandTool, &kFreehandToolClass);
    installElementClass(elementtype::openPolyline, &kOpenPolylineClass);
    installElementClass(elementtype::polyline, &kPolylineClass);
    installElementClass(elementtype::marker, &kMarkerClass);
    installElementClass(elementtype::bitmap, &kBitmapClass);
    installElementClass(elementtype::text, &kTextClass);
    installElementClass(elementtype::polygon, &kPolygonClass);
    return 1;
}
