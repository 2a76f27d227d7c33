// ElementParams: the parameter records of the element classes' create
// operations, one member per element type; createGraphObject
// (graph/model/elementfactory.h) takes the member of the type it is given.
// Every record ends with the element's name (null or "" for none; at most
// 255 characters are kept).
#pragma once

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

union ElementParams {
    RectParams rectangle;      // type 2
    RoundRectParams roundRect; // type 3
    ArcParams arc;             // type 5: ellipses, arcs and pies
    LineParams line;           // type 6
    FreehandParams freehand;   // type 8
    PolylineParams polyline;   // type 9
    MarkerParams marker;       // type 10
    BitmapParams bitmap;       // type 11
    TextParams text;           // type 12
    PolygonParams polygon;     // type 13
    GroupParams group;         // type 64
    ChartPartParams chartPart; // type 65
};
