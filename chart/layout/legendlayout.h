// The legend layout: after the renderers built the legend entries
// (legendentry.h), buildLegend arranges them in rows or columns inside the
// legend box beside the chart, draws the frame, moves every entry to its
// place (entries the user dragged keep theirs) and copies the entries into
// the output list. It also drives the fit-result box and the colour scale.
//
// Legend fields under the names of this code: the legend is
// Chart::valueBoxes[0]: legendBox = values (x, top y, width, height in cm),
// legendAutoGaps = mode (0x02 derive the column gap, 0x04 the row gap; any
// bit: placed by the user), legendArrange / legendOptions /
// legendTextOptions = bytes 0 / 1 / 2 of value1 (legendflag), legendMargin
// = value2, legendColumnGap / legendRowGap = values2[0] / [1],
// legendRows / legendColumns / legendLastEntry = words[0] / [1] / [2],
// legendFrame = option, legendFrameLine = frame with fill, legendRelayout
// = workWord. partFlags = groupSwitches; entryPositions = places.
#pragma once
#include <cstdint>

struct Chart;
struct RecordList;

// A box in drawing units: x left, y top (y grows upward), width, height.
struct DrawingBox {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// Places the entries of slots first..last, copies them into the output list
// with the frame, builds the fit-result box and the colour scale. Frees
// every entry list and the fit-result text on every path. 1, or 0 when the
// colour scale failed.
int16_t buildLegend(Chart* chart, int32_t first, int32_t last);
// Arranges and places the entries first..last (already clamped); box gets
// the legend box. 1 when a legend was laid out, 0 when there is no entry or
// the legend is switched off.
int16_t layoutLegend(Chart* chart, int32_t first, int32_t last, DrawingBox* box);
// Copies every record of an entry list to the end of the output list.
void copyEntryPrimitives(Chart* chart, RecordList* list);
// Moves all primitives of an entry list by a drawing-unit offset.
void moveEntryList(Chart* chart, RecordList* list, int32_t dx, int32_t dy, int32_t dz);
// Whether a legend, fit-result or colour-scale part (groups 22000, 23000,
// 23100) may be scaled by these factors: 0 when either is 0.0; 1 for every
// other group.
int16_t canTransformLegendPart(int16_t group, double factorX, double factorY);

// Box helpers: inflateBox moves the corner out by d and grows both sizes by
// 2d (negative d shrinks); the conversions between a box in centimetres
// (x, top y, width, height) and drawing units.
void inflateBox(DrawingBox* box, int32_t d);
DrawingBox boxToDrawing(Chart* chart, const double cm[4]);
void boxFromDrawing(const DrawingBox& box, double cm[4]);
// A closed rectangle through (x + width, y), (x + width, y + height),
// (x, y + height), (x, y) in the current emit state.
void emitRectangle(Chart* chart, int32_t x, int32_t y, int32_t width, int32_t height);
