// The point buffer of an OS/2 metafile import, in which the figure orders
// gather their points, and the elements made from it: polylines of one or
// more figures, markers, texts and bitmaps all go into the import's group.
#pragma once
#include <cstdint>

#include "graph/model/element.h"
#include "graphics/point.h"

struct MetImportState;

// The most points one polyline element holds.
inline constexpr int32_t kMetMaxElementPoints = 16383;

// The buffer's first block (512 points); false when memory runs out.
bool startMetPoints(MetImportState* s);
// Grows the buffer until `more` further points fit. When growing fails the
// lack of memory is shown and the buffer keeps the room it has; the points
// that do not fit are dropped by appendMetPoint.
void reserveMetPoints(MetImportState* s, int32_t more);
// Appends a point of that type (kPointBezier, kPointNewFigure); false when
// the buffer is full (the point is dropped).
bool appendMetPoint(MetImportState* s, Point p, uint8_t type);
// Clears the types of the used points and leaves the current position as
// the buffer's only point.
void resetMetPoints(MetImportState* s);
// Starts a figure at `p`, which becomes the current position: a lone
// current point is dropped, and in a buffer that holds figures `p` starts a
// new one. Room for the point must be reserved.
void startMetFigure(MetImportState* s, Point p);
// The figure orders' end outside an area and a path: with at least two
// points one element of the whole buffer, with line width 1 and no fill,
// then the buffer is reset.
void flushMetFigure(MetImportState* s);
// Whether an area or a path gathers the figures.
bool gatheringMetFigures(const MetImportState* s);

// Elements of `count` points and their types with those attributes, in the
// import's group: type 9 when any point has a type, else type 8. A shape
// without fill longer than one element holds is split into elements that
// share their joins; a filled one is cut to kMetMaxElementPoints points.
// false with the status set when an element cannot be made.
bool makeMetShape(MetImportState* s, const Point* points, const uint8_t* types, int32_t count,
                  const ElementLineAttr& line, const ElementFillAttr& fill);
// The line attributes with line kind `kind` (0 none, 1 drawn).
ElementLineAttr withMetLineKind(ElementLineAttr line, unsigned kind);
