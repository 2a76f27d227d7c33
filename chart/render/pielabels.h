// The labels of a pie (piechart.h): outside labels that name the sectors,
// around the pie or in two columns beside it, joined to their sectors by
// leader lines, and the value labels the sectors' slots ask for. Labels the
// user dragged keep their place (the slot's position record and anchor).
//
// Fields under the names of this code (besides those of piechart.h):
// legendTextStyle = Chart::legendStyle; legendLastEntry =
// valueBoxes[0].words[2]; entryPositions, entryAnchors = places,
// placeOffsets; the clipBox of axis 4 = axes[3].endPoints; the tilt and the
// second view angle = view.angles[0], [1].
#pragma once
#include <cstdint>

struct Chart;
struct ChartCurve;
struct PieSector;

// Points of the label geometry (drawing units; z is the depth of the pie's
// plane).
struct PiePoint {
    int32_t x;
    int32_t z;
};

// Places every label of sectors 1..n. 1, or 0 when a text could not be
// made or measured (the chart's error bit).
int16_t placePieLabels(Chart* chart, PieSector* sectors, int32_t n, int16_t solid, int32_t pieX, int32_t pieZ);
// The outside label of a sector in a new heap text: the name, and with
// labelOptions 0x400 "/sn/u0 " and the value (labelFormat places), "/sn/u0%"
// with 0x8000, the suffix in the legend text style. 1, or 0 (*out null)
// when memory ran out.
int16_t buildPieLabelText(Chart* chart, const ChartCurve* curve, char** out, const char* name, double value);

// Stacking of the labels whose mid angle lies between from and to (bounds
// included), from the sector findStartSector gives, in the direction of the
// pie (reversed when to < from), at most n labels. Going down each label is
// at most `spacing` below the previous one (the first below *bound); going
// up at least `spacing` above. The first label's place is written into
// *bound. 0 when no sector lies there (a downward pass then sets *bound to
// -6000000), else 1.
int16_t stackLabelsDown(Chart* chart, PieSector* sectors, int32_t n, double from, double to, int16_t direction,
                        int32_t spacing, int32_t pieZ, double factor, int32_t* bound);
int16_t stackLabelsUp(Chart* chart, PieSector* sectors, int32_t n, double from, double to, int16_t direction,
                      int32_t spacing, int32_t pieZ, double factor, int32_t* bound);
// Among the sectors whose mid angle lies between from and to, the one of
// the smallest mid angle when to > from, of the largest otherwise (ties:
// the higher index); -1 when there is none.
int32_t findStartSector(const PieSector* sectors, double from, double to, int32_t n);
// i + direction, wrapping from last to first and from first to last.
int32_t stepIndex(int32_t first, int32_t last, int16_t direction, int32_t i);

// The extra spacing of stacked labels of height h at a tilt (radians): h/2
// when the tilt's sine is not above 0 or too small to count.
int32_t pieLabelSpacingTerm(Chart* chart, int32_t h, double tilt);

// Geometry of leader lines.
int32_t interpolateX(int32_t x1, int32_t z1, int32_t x2, int32_t z2, int32_t z);
PiePoint nearerPoint(int32_t x0, int32_t z0, PiePoint a, PiePoint b);
int32_t boxCornerDistance(int32_t x0, int32_t z0, int32_t left, int32_t bottom, int32_t width, int32_t height);
// 0 when (x0, z0) lies in the box or the segment to *end crosses no edge;
// else 1 with *end the crossing nearer to (x0, z0).
int16_t lineEntersBox(int32_t x0, int32_t z0, int32_t left, int32_t bottom, int32_t width, int32_t height,
                      PiePoint* end);
// *end becomes the nearer of two edge crossings of the segment from (x0,
// z0) to *end, or the box corner nearest (x0, z0) when it crosses fewer; 1
// when the new end lies farther than minDistance from (cx, cz).
int16_t lineEntersBoxFrom(int32_t minDistance, int32_t x0, int32_t z0, int32_t cx, int32_t cz, int32_t left,
                          int32_t bottom, int32_t width, int32_t height, PiePoint* end);
