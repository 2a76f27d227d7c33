// The traced levels of a contour chart as chart primitives: for every level
// the filled plane of the region at or above it (an outer line with the hole
// lines it encloses, one polygon) or its contour lines alone, labels written
// along the lines, Bezier smoothing, hachures on the hole lines, and the
// stepped colours of the levels that subdivision inserts between two main
// levels. In the 3-D view each plane lies at its level's height.
#pragma once
#include <cstdint>
#include <string>

#include "chart/render/contourlines.h"

struct Chart;
struct TickList;

// Where a level's curve slot keeps its three lengths (cm), the fields the
// surface options page edits.
namespace contourfield {
constexpr int hachureSpacing = 8; // smoothingParameter
constexpr int hachureLength = 9;  // auxLength2
constexpr int labelSpacing = 10;  // barStylePercent
} // namespace contourfield

// Turns the lines of every level of the table into primitives, with the
// scales, origins and frame of the context (the lines are scaled to drawing
// units first). 1, or 0 with the chart's error bit set when memory ran out.
int16_t isoPlanesToHeap(Chart* chart, ContourLevelTable* table, TraceContext* context);

// The colour step from a main level's slot to the next slot: hue, saturation,
// value and black share of the main slot's colour and their differences.
struct LevelColourStep {
    bool set;
    int16_t hue;
    int16_t saturation;
    int16_t value;
    int16_t black;
    double dHue;
    double dSaturation;
    double dValue;
    double dBlack;
};
// The step from slot's colour toward slot + 1's (fill colours of filled
// levels, line colours otherwise).
LevelColourStep slotColourStep(const Chart* chart, int16_t slot, bool filled);

// Draws the level at *levelIndex in the style of slot, and on the first pass
// (pass 0) with level subdivision the intermediate levels after it, leaving
// *levelIndex at the last level drawn. *labelIndex carries the tick-list
// index from level to level; redrawIndex >= 0 holds the main level's labels
// back for its redraw. 1, or 0 when memory ran out.
int16_t drawLevelPlanes(Chart* chart, int16_t slot, ContourLevelTable* table, const TickList* ticks,
                        int32_t* levelIndex, int16_t* labelIndex, TraceContext* context, int32_t redrawIndex,
                        const LevelColourStep& step, int16_t pass);

// Emits every hole line of the level into one polygon with the outer line
// that encloses it most closely (or alone when none does), marking them
// drawn; the remaining lines are left to the caller.
void emitPlanesWithHoles(Chart* chart, ContourLevel* level, const TraceContext* context);

// The horizontal distance from (x, y) to the polygon's boundary along the
// ray toward larger x when the point lies inside (0 on the boundary), else
// -1. The last point is joined to the first.
int32_t insideDistance(const LinePoint* points, int32_t n, int32_t x, int32_t y);

// The Bezier form of a run of n points into out (room for 3n - 2 points):
// each point (flag 1) with its two control points (flag 0) at a third of the
// distances to its neighbours, along the direction between them; the last
// control and the last point have flag 0. A closed run (first point equal to
// last) takes the controls of its ends from the wrap-around neighbours. The
// number of points written.
int32_t buildBezierRun(const LinePoint* run, int32_t n, LinePoint* out);

// Emits the line (its label-gapped copy when labels are on) as the points of
// the chart's polyline buffer, smoothed when the context asks and the Bezier
// form stays within 2044 points; with newFigure its first point starts a
// sub-path (every line of a plane does, the holes after the first one, so
// that the plane reads as a path of closed figures). Marks the line drawn.
void emitLevelLine(Chart* chart, ContourLine* line, const TraceContext* context, bool newFigure);

// Writes the level's label at every label place of the line.
void drawLineLabels(Chart* chart, const ContourLine* line, const TraceContext* context, int16_t slot,
                    const std::string& text);
