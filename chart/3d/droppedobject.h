// Dropped objects: copies of a user graphic of the chart (its embedded
// objects, numbered 1..34) placed where a bar, a marker, an ellipse or a
// frame would be drawn.
//
// Drop records under the names of the chart record: a curve's record is
// ChartCurve::shapeWords {drop flags, tile spacing in percent, object
// number}; the record of the chart part 30101 is {Chart::plotGroup object
// number, plotGroup2 drop flags}, that of the parts 30104..30121
// {secondGroup, secondGroup2}; the axis records tile nothing.
#pragma once
#include <cstdint>

#include "chart/3d/bartiles.h"

struct Chart;
struct ChartPrimitive;

struct DropRecord {
    int16_t objectNumber; // 1..34, 0 none
    uint16_t dropFlags;   // dropflag
    int16_t spacingPercent;
    bool axisRecord;
};

// The drop record of element id `id`; false for an id that has none.
bool findDropRecord(const Chart* chart, int16_t id, DropRecord* record);
// The object number of the id's drop record, or -1: quietly when the record
// names no object (0: nothing was dropped on the part, the usual case of
// every legend marker), after the debug line "Unallowed index %d in
// getDroppedObject() in 3dhelp" when it names one outside 1..34 or the id
// has no record.
int16_t getDroppedObject(const Chart* chart, int16_t id);
// Places copies of the dropped object of the primitive's chart part over
// the rectangle r (drawing units), as members of the emission's current
// group. 1 when the object was placed, 0 otherwise: an id without drop
// record (debug line "undefined groupNr %d in swapObject() in 3dhelp"), an
// object number that names no object, an object without area or a
// rectangle beyond the drawing range (nothing placed), or a tile list that
// could not be made (the chart's out-of-memory bit set).
int16_t swapObject(Chart* chart, const ChartPrimitive* primitive, DropRect r);
// The bounding rectangle (spans + 1) of the primitive's first n points.
DropRect boundingDropRect(const ChartPrimitive* primitive, int32_t n);
