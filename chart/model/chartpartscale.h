// Resizing chart parts: when the user resizes a region of the page that
// holds parts of a chart, the chart's stored positions and sizes follow the
// transform; parts whose look the chart computes are then recalculated,
// parts that are only placed (labels, titles) are repainted where they are.
#pragma once
#include <cstdint>

#include "chart/model/partscaling.h"

struct Chart;
struct GraphDocument;

// One chart part of a resized selection. Owned by the caller (the resize
// plan); scaleChartPart sets needsRecalculation to 1 when the part's chart
// must be computed again.
struct RescaleEntry {
    Chart* chart;
    int16_t partId; // ChartElementId
    int16_t needsRecalculation;
    // The whole chart kept inside its new frame after it was resized: the
    // factor all its axes took and how far its origin moved (drawing
    // units). A factor of 0: the chart was not fitted.
    double fitScale;
    int32_t fitDx, fitDy;
};

// Applies the transform to the part of the entry: with the move bit the
// stored position moves (moveChartPart); with the scale bit the stored
// positions and sizes scale about the anchor. A part with no element in the
// document, or an entry without chart, is left alone; so is the scaling when
// a factor is not finite and above 0. A chart never computed is only marked
// for recalculation. A scaled label place or title whose element is at the
// top level is repainted over its old and new bounds; every other scaled
// part is deselected and marked.
void scaleChartPart(GraphDocument* document, RescaleEntry* entry, const PartTransform* transform);
