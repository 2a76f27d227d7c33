// The surface of a matrix surface chart, once its axes, levels and band
// styles are settled: the strips between neighbouring data rows in
// painter's order, each cut into cells between neighbouring value columns,
// with side walls for the subtypes that have them, shaded by height or
// coloured along X or the depth, outlined by contour lines at the levels,
// or filled band by band between the levels (also as colour gradients).
// Everything is emitted in drawing units; nothing of the surface below the
// base level is drawn.
#pragma once
#include <cstdint>

#include "chart/layout/viewprojection.h"

struct Chart;
struct ChartAxis;
struct ChartCurve;
struct SurfacePolygon;

// The bands take curve slots 1..L + 1, so at most 31 levels.
inline constexpr int32_t kMaxSurfaceLevels = 31;
// drawSurfaceStrips's answer when a pass ran to its end.
inline constexpr int32_t kStripsRanToEnd = -2147483600;

// What every strip of one surface shares.
struct SurfaceStrips {
    double** cells;
    // Entries 1..columnCount: the table column of each value column, by its
    // ordinal.
    const int32_t* columnIndex;
    int32_t columnCount;
    int32_t xColumn; // 0: the rows stand at their numbers
    const ChartAxis* xAxis;
    const ChartAxis* valueAxis;
    const ChartAxis* depthAxis;
    int32_t n;             // data rows 1..n
    bool hasCoordinateRow; // row n + 1 holds the depth coordinates
    double fx, fz, fy;     // scale factors; fz is negative
    int32_t base;          // drawing y of the value axis minimum
    int32_t firstRow, lastRow;
    int32_t firstColumn, lastColumn, columnDirection; // value column ordinals
    bool sideWalls;                                   // chart subtypes 3 and 4
    bool bands;                                       // levelBands
    int32_t levelCount;                               // L, at most kMaxSurfaceLevels
    double levels[kMaxSurfaceLevels];                 // cm above the base, ascending
    int32_t bandPolygons[kMaxSurfaceLevels + 2];      // by slot: the last polygon of the band
    ViewProjection projection;
};

// Draws the strips between rows r and r + rowDirection for r = fromRow,
// fromRow + rowDirection, ... up to toRow (excluded). The first pass stops
// before the strip at which the depth axis turns to run leftward on screen
// and returns that row; the second pass, drawn from the other end back,
// stops where it no longer does. kStripsRanToEnd otherwise.
int32_t drawSurfaceStrips(Chart* chart, SurfaceStrips* s, int32_t fromRow, int32_t toRow, int32_t rowDirection,
                          bool secondPass);

// One cell or wall: cut at the base level, stored whole or band by band,
// with its contour lines.
void emitSurfaceCell(Chart* chart, SurfaceStrips* s, const SurfacePolygon& polygon);
// The bands of a triangle (or wall) between the levels, each in its slot's
// style; *finalSlot gets the slot of the last band drawn.
void fillTriangleBands(Chart* chart, SurfaceStrips* s, SurfacePolygon* polygon, int32_t* finalSlot);
// The contour lines of the levels across a triangle (or wall).
void emitTriangleContours(Chart* chart, SurfaceStrips* s, const SurfacePolygon& polygon);
// The band of `slot` between bottom and top as a gradient of gradientSteps
// pieces from its own colour towards that of slot + 1; the polygon keeps
// what lies above the last cut. The count of the last stored piece.
int32_t fillPolygonGradient(Chart* chart, int32_t slot, SurfacePolygon* polygon, int32_t top, int32_t bottom);
// Stores a polygon of at least 3 points (kind 7, not closed): the count of
// the output list, or 0 when nothing was stored.
int32_t emitCellPolygon(Chart* chart, const SurfacePolygon& polygon);

// Curve slot fields under the names of the surface: a band's lower level
// (kMissingValue for a slot that is no band) and its gradient steps.
double getLevelValue(const ChartCurve* curve);
void setLevelValue(ChartCurve* curve, double value);
double getGradientSteps(const ChartCurve* curve);
void setGradientSteps(ChartCurve* curve, double steps);
