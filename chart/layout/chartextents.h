// Extent boxes of a chart's primitives: the 3-D bounding boxes of records
// of the output list, of each axis and of the whole chart, which the
// layout uses to place legends, titles and the page frame; and the stored
// places of user-placeable texts.
//
// Fields under the names of this code (chartnames.h): chartExtent =
// textExtent, plotFrame = plotExtent, axisFrameExtent = depthExtent;
// an axis's axisExtent = axisExtent, axisLineExtent = itemExtent, axisShift
// = offsetValue; entryPositions = places (placeCount records); box sides:
// left = minX, right = maxX, top = maxY, bottom = minY, near = maxZ, far =
// minZ.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct ExtentBox;
struct RecordList;

// resetExtent3D, which empties a box, is the chart model's
// (chart/model/chartdefaults.h).
// The smaller minima and the larger maxima of both into box.
void unionExtent3D(ExtentBox* box, const ExtentBox* other);
// Widens the boxes by the points of records max(first, 1)..last of the
// list: texts (kind 8) into box only, the others into box and graphicsBox.
// Empty records and records whose |element id| equals skippedId are left
// out. 0 for a null list, else 1.
int16_t accumulateItemExtents(const RecordList* list, int32_t first, int32_t last, int16_t skippedId, ExtentBox* box,
                              ExtentBox* graphicsBox);
// Moves the box by the axis's shift: across for axes 1 to 3 (top and
// bottom), sideways for the others (left and right).
void shiftExtentForAxis(const ChartAxis* axis, int16_t axisNumber, ExtentBox* box);
// After axis `axisNumber` emitted records first..last of the list: widens
// its line and item extents and the chart's plot, axis-frame and chart
// extents (records of element id 0 never count). Nothing in measuring
// passes and on polar charts.
void accumulateAxisExtents(Chart* chart, const RecordList* list, int16_t axisNumber, int32_t first, int32_t last);
// Position record k - 1 of text k: when the user placed the text, x and y
// become its stored place; otherwise the record remembers the computed
// place (drawing units to centimetres). Nothing for k outside the records.
void syncCachedPoint(Chart* chart, int16_t k, int32_t* x, int32_t* y);
