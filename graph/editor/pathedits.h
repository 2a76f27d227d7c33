// Edits of the selection's paths and geometry: joining two paths at their
// nearest ends, merging paths into one polyline of several figures,
// splitting polylines into their figures, and
// mirroring about the centre line of the selection's box, each one undo step.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/point.h"

struct GraphDocument;
struct QplWindow;

// Mirrors the selected, unlocked elements about the vertical (vertical 1)
// or horizontal centre line of their box; one undo step. 1 when done.
int16_t mirrorSelection(GraphDocument* document, int16_t vertical);
// The undo handler of a mirror step: the same step again restores.
int16_t applyMirror(QplWindow* view, void* data, int16_t type);

// Joins the two selected paths (any shape that turns into a polyline) at
// their nearest ends into one polyline; nothing unless exactly two qualify.
int16_t joinSelection(GraphDocument* document);
// Merges the selected paths into the first of them, one figure each;
// nothing with fewer than two.
int16_t mergeSelection(GraphDocument* document);

// Which ends of two paths lie nearest: 0 first-first, 1 first-last,
// 2 last-first, 3 last-last; a tie takes the earlier.
int16_t findClosestEnds(Point firstA, Point lastA, Point firstB, Point lastB);
// Splits every selected polyline into one element per figure; the parts go
// to the end of the drawing order, selected.
int16_t splitSelection(GraphDocument* document);

// Reverses a path in place: Bezier segments start at their former end
// points, figure breaks stay between the same two points.
void reversePath(std::vector<Point>* points, std::vector<uint8_t>* flags);
