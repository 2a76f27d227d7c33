// The curve data tool's points and the table they are written into: one
// point per data row of a chart's curve that holds both values, its page
// position and its table line, plus the selection, the frame of the
// selected points and the edits (move, stretch, add, delete) that write the
// changed points back as values.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/base/rect.h"
#include "graphics/point.h"

struct Chart;
struct GraphDocument;
struct TableDocument;

// CurvePoint::flags
namespace curvepoint {
constexpr int32_t hasData = 0x1;
constexpr int32_t selected = 0x2;
constexpr int32_t inRange = 0x4; // the first value lies within the X axis's limits: shown and hit
} // namespace curvepoint

struct CurvePoint {
    int32_t x, y;  // page coordinates
    int32_t line;  // table line, from 1
    int32_t flags; // curvepoint
};

// The frame edges being stretched.
namespace frameedge {
constexpr int16_t none = 0, top = 1, right = 2, bottom = 3, left = 4;
} // namespace frameedge

struct CurveDataState {
    TableDocument* table = nullptr;
    GraphDocument* document = nullptr;
    Chart* chart = nullptr;
    int16_t curve = 0;
    std::vector<CurvePoint> points; // capacity entries
    int32_t capacity = 0;           // data store rows + 1
    int32_t hit = -1;               // the point under the last press
    Rect frame{};                   // the selected points' bounds, two or more selected
    Rect band{};                    // the rubber band while it is dragged
    int32_t selectedCount = 0;
    int16_t dragging = 0;
    int16_t stretching = 0;
    int16_t clickPending = 0;
    int16_t rowNumbers = 0;
    int16_t banding = 0;
    int32_t count = 0; // points + 1: entry count - 1 is the spare
    int32_t firstColumn = 1, secondColumn = 2;
    int16_t edge = frameedge::none;
    int16_t exchanged = 0;
    Point dragFrom{}; // the pointer's page point when the drag last moved the points
};

// Whether point i is shown as a handle (holds data, first value in range).
inline bool isShownPoint(const CurvePoint& p) {
    return (p.flags & (curvepoint::hasData | curvepoint::inRange)) == (curvepoint::hasData | curvepoint::inRange);
}

// Sets up the state for a curve of a chart (table and document not yet
// set); 0 when the chart modules refuse the curve or memory runs out.
int16_t prepareCurveData(CurveDataState* s, Chart* chart, int16_t curve);
// Writes the column names and one table line per data row of the curve that
// holds both values (lines without gaps) and gives each such row a point;
// selects the first point's cells. 0 when a cell cannot be written.
int16_t fillCurveTable(CurveDataState* s, int32_t firstColumn, int32_t secondColumn);
// The values of point i at its page position into its table line; 0 when
// the table window is gone, the position gives no values or a cell cannot
// be written.
int16_t writeCurvePoint(CurveDataState* s, int32_t i);

// The bounds of the selected shown points, and their count.
void computeSelectionFrame(CurveDataState* s);
// Only point i selected (its cells selected in the table); -1 none.
void selectOnlyPoint(CurveDataState* s, int32_t i);
// Toggles point i; after a deselection the first selected point (or cell
// (0, 0)) gives the table selection.
void togglePointSelection(CurveDataState* s, int32_t i);
// Selects every shown point inside the rectangle (any corner order); the
// first of them gives the table selection. The number selected.
int32_t selectPointsInRect(CurveDataState* s, const Rect& area);
// Moves every selected point by (dx, dy) (the row-number coordinate kept)
// and writes it back; 0 when a write fails.
int16_t moveSelectedPoints(CurveDataState* s, int32_t dx, int32_t dy);
// The stretch factor of the frame for a drag of `edge` to the pointer; 1
// along the other direction. `margin` is the page length of 7 pixels. 0
// when the edge does nothing (row numbers) or the factor is refused.
int16_t frameStretchFactors(const CurveDataState* s, int16_t edge, Point pointer, int32_t margin, double* fx,
                            double* fy, Point* anchor);
// Scales the selected points about the anchor by the factors and writes
// them back; 0 when a write fails.
int16_t stretchSelectedPoints(CurveDataState* s, double fx, double fy, Point anchor);
// Adds the spare entry at `at` on the next table line, selected alone and
// written; -1 when there is no spare or the write fails, else its index.
int32_t addCurvePoint(CurveDataState* s, Point at);
// Deletes the selected points and their table lines (in one table edit);
// the later points move down. The index of the point to select next (-1
// when no point is left); 0 when the table refused.
int16_t deleteSelectedPoints(CurveDataState* s, int32_t* nextSelected);
// The point after the last selected one (forward) or before the first;
// when there is none the last shown point. -1 without shown points.
int32_t neighbourPoint(const CurveDataState* s, int16_t forward);
