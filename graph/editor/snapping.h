// Snapping of document points: to the grid of the document and onto the
// snap points of elements, with the marker that shows an element snap.
#pragma once
#include <cstdint>

#include "graphics/point.h"

struct GraphDocument;
struct GraphElement;

// Kept by a tool across pointer moves.
struct SnapState {
    Point point;
    int16_t mode; // the snap mode asked for; 0x100: selected elements attract too
    int16_t markerShown;
    int16_t markerKind; // 1 filled, 0 outlined
};

namespace snapmode {
constexpr int16_t includeSelected = 0x100;
} // namespace snapmode

// Global: the object palette's snapping switch, one for the program (on
// until the palette turns it off).
extern int16_t objectSnapping;

// step: the grid step in document units when the grid is shown and snapped
// to, else 0; fromStart: the document's snapFromStart.
void getSnapGrid(GraphDocument* document, int32_t* step, int16_t* fromStart);
// Snaps a document point to the grid in place (see the .cpp).
void snapToGrid(GraphDocument* document, int32_t* x, int32_t* y, int32_t originX, int32_t originY);
// Erases a shown marker; with a point, moves it onto an element's snap
// point, draws the marker and answers 1; 0 without a snap point.
int16_t snapToElement(GraphDocument* document, Point* point, SnapState* state);
// The element whose snap point takes the point (moved), or null.
GraphElement* findSnapElement(GraphDocument* document, Point* point, int16_t* mode, int16_t search);
// The same search on a copy of the point, without a marker.
GraphElement* snapElementAt(GraphDocument* document, Point point, int16_t* mode);
// A circle of radius h7 / 2 in inverting mix, filled or outlined.
void drawSnapMarker(GraphDocument* document, Point point, int16_t filled);
// snapToElement, else snapToGrid (from `from` when snapFromStart is on,
// else the page corner); 1 when an element took it. The editor's snapping
// as the element classes reach it.
int16_t snapDocumentPoint(GraphDocument* document, Point* point, const Point* from);
