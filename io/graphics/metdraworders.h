// The drawing orders of graphics segments (figures, areas, paths, texts,
// bit-blts): which code of which encoding draws, and the reader that turns it
// into graph elements. An order whose reader slot is empty is skipped by its
// length and counted in MetImportState::skippedOrders.
#pragma once
#include <cstdint>

struct MetCursor;
struct MetImportState;

// One drawing order as its reader gets it: the code (the qualifier of an
// extended order), the parameter byte of a fixed two-byte order, the
// parameters of a long or extended one (null for a fixed order).
struct MetOrderInput {
    uint8_t encoding; // metorder
    uint8_t code;
    uint8_t parameter;
    MetCursor* body;
};

using MetOrderReader = void (*)(MetImportState* s, const MetOrderInput& order);

struct MetDrawingOrder {
    uint8_t encoding;
    uint8_t code;
    const char* name;
    MetOrderReader read; // empty: skipped by its length and counted
};

// The drawing order of that encoding and code, null for an order that does
// not draw.
const MetDrawingOrder* findMetDrawingOrder(uint8_t encoding, uint8_t code);

// The readers of the drawing orders, each taking its order's parameters.
// Figures (metfigures.cpp): the current position, the arc parameters,
// polylines, Bezier curves, relative lines, boxes, full, partial and
// three-point arcs, markers.
void readMetCurrentPosition(MetImportState* s, const MetOrderInput& order);
void readMetArcParameters(MetImportState* s, const MetOrderInput& order);
void readMetPolyline(MetImportState* s, const MetOrderInput& order);
void readMetBezierCurve(MetImportState* s, const MetOrderInput& order);
void readMetRelativeLine(MetImportState* s, const MetOrderInput& order);
void readMetBox(MetImportState* s, const MetOrderInput& order);
void readMetFullArc(MetImportState* s, const MetOrderInput& order);
void readMetPartialArc(MetImportState* s, const MetOrderInput& order);
void readMetThreePointArc(MetImportState* s, const MetOrderInput& order);
void readMetMarkers(MetImportState* s, const MetOrderInput& order);
// Areas and paths (metareas.cpp).
void readMetBeginArea(MetImportState* s, const MetOrderInput& order);
void readMetEndArea(MetImportState* s, const MetOrderInput& order);
void readMetCloseFigure(MetImportState* s, const MetOrderInput& order);
void readMetBeginPath(MetImportState* s, const MetOrderInput& order);
void readMetEndPath(MetImportState* s, const MetOrderInput& order);
void readMetModifyPath(MetImportState* s, const MetOrderInput& order);
void readMetFillPath(MetImportState* s, const MetOrderInput& order);
// Texts (mettexts.cpp): character strings, plain and extended.
void readMetCharacterString(MetImportState* s, const MetOrderInput& order);
void readMetExtendedString(MetImportState* s, const MetOrderInput& order);
// Bitmaps of the image directory (metimages.cpp).
void readMetBitblt(MetImportState* s, const MetOrderInput& order);
