// Extent boxes of primitives, axes and the whole chart.
#include "chart/layout/chartextents.h"

#include <algorithm>
#include <cstdlib>

#include "chart/layout/chartprimitive.h"
#include "chart/model/drawingcoord.h"
#include "chart/model/chart.h"
#include "chart/model/chartdefaults.h"
#include "graph/model/recordlist.h"

namespace {

// Grows bounding boxes around drawn primitives, first for the records of one axis and from there
// for the whole chart. Boxes grow by minima and maxima, so each must have been emptied before its
// first use. accumulateItemExtents walks the records; accumulateAxisExtents runs it twice, adds
// the axis line itself and hands shifted copies to the chart's plot and text boxes. Separately,
// syncCachedPoint matches computed text positions with stored places.
void widenByPoint(ExtentBox* box, int32_t x, int32_t y, int32_t z) {
    box->minX = std::min(box->minX, x);
    box->maxX = std::max(box->maxX, x);
    box->minY = std::min(box->minY, y);
    box->maxY = std::max(box->maxY, y);
    box->minZ = std::min(box->minZ, z);
    box->maxZ = std::max(box->maxZ, z);
}

// Covers bits 1 to 8 of layoutMode; a single one of them being set is enough to skip the axis
// extents.
constexpr uint16_t kPolarModes = 0x01FE;
constexpr uint32_t kAxisOffFrame = 0x01; // axisFlags2: the axis stays out of the axis frame

} // namespace

void unionExtent3D(ExtentBox* box, const ExtentBox* other) {
    box->minX = std::min(box->minX, other->minX);
    box->minY = std::min(box->minY, other->minY);
    box->minZ = std::min(box->minZ, other->minZ);
    box->maxX = std::max(box->maxX, other->maxX);
    box->maxY = std::max(box->maxY, other->maxY);
    box->maxZ = std::max(box->maxZ, other->maxZ);
}

int16_t accumulateItemExtents(const RecordList* list, int32_t first, int32_t last, int16_t skippedId, ExtentBox* box,
                              ExtentBox* graphicsBox) {
    if (!list) return 0;
    ExtentBox texts;
    ExtentBox graphics;
    resetExtent3D(&texts);
    resetExtent3D(&graphics);
    last = std::min(last, list->count);
    // Record numbers start at 1 and last is cut to the list's count, so a range reaching too far
    // is shortened and an empty one still returns 1.
    for (int32_t i = std::max(first, 1); i <= last; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(list, i));
        if (!p || primitiveKind(p) == primkind::none) continue;
        // Signs are ignored on both sides: a skippedId of 5 leaves out records of id 5 and -5.
        if (std::abs(static_cast<int32_t>(p->elementId)) == std::abs(static_cast<int32_t>(skippedId))) continue;
        ExtentBox* into = primitiveKind(p) == primkind::text ? &texts : &graphics;
        // A text's points are its four corners and its parameters: only the
        // corners lie on the page.
        const int32_t n = primitiveKind(p) == primkind::text ? std::min(p->pointCount, 4) : p->pointCount;
        const ChartPoint* points = primitivePoints(p);
        for (int32_t k = 0; k < n; ++k) widenByPoint(into, points[k].x, points[k].y, points[k].z);
    }
    // Both unions run even if no record was counted, which relies on an emptied box leaving its
    // target unchanged.
    unionExtent3D(graphicsBox, &graphics);
    unionExtent3D(box, &graphics);
    unionExtent3D(box, &texts);
    return 1;
}

void shiftExtentForAxis(const ChartAxis* axis, int16_t axisNumber, ExtentBox* box) {
    const int32_t shift = axis->offsetValue;
    if (axisNumber >= 1 && axisNumber <= 3) {
        box->maxY += shift;
        box->minY += shift;
    } else {
        box->minX += shift;
        box->maxX += shift;
    }
}

void accumulateAxisExtents(Chart* chart, const RecordList* list, int16_t axisNumber, int32_t first, int32_t last) {
    if (chart->stateFlags & chartstate::measuring) return;
    if (chart->layoutMode & kPolarModes) return;
    if (axisNumber < 1 || axisNumber > kChartAxisCount) return;
    ChartAxis* axis = &chart->axes[axisNumber - 1];
    // Both ends start at the origin; axes 1 to 3 then extend along x and the others below 20 along
    // y.
    double x1 = axis->originX, y1 = axis->originY, x2 = x1, y2 = y1;
    const double z = axis->offset, length = axis->length;
    if (axisNumber <= 3) {
        x2 = x1 + length;
    } else if (axisNumber < 20) {
        y2 = y1 + length;
    }
    ExtentBox all;
    ExtentBox graphics;
    resetExtent3D(&all);
    resetExtent3D(&graphics);
    accumulateItemExtents(list, first, last, 0, &all, &graphics);
    const int32_t depth = toDrawingCoord(chart, z);
    // The axis's own depth is always included, so an axis without graphics records still has a
    // depth range.
    graphics.minZ = std::min(graphics.minZ, depth);
    graphics.maxZ = std::max(graphics.maxZ, depth);

    // This is a reference, so the axis's stored box grows. Of the graphics gathered above only the
    // depth goes in at this point.
    ExtentBox& line = axis->itemExtent;
    widenByPoint(&line, toDrawingCoord(chart, x1), toDrawingCoord(chart, y1), depth);
    widenByPoint(&line, toDrawingCoord(chart, x2), toDrawingCoord(chart, y2), depth);
    line.minZ = std::min(line.minZ, graphics.minZ);
    line.maxZ = std::max(line.maxZ, graphics.maxZ);
    if (!(axis->flags2 & kAxisOffFrame)) unionExtent3D(&chart->depthExtent, &line);
    // Works on a copy: the axis's own boxes stay unshifted, and a later call does not add the
    // shift again. The axis frame above takes the unshifted line.
    ExtentBox shifted = line;
    shiftExtentForAxis(axis, axisNumber, &shifted);
    unionExtent3D(&chart->plotExtent, &shifted);

    // Ticks and other graphics enter the line box only now, after the frame and plot boxes have
    // taken it. Moving this call up would widen those two by the ticks of this pass.
    accumulateItemExtents(list, first, last, 0, &axis->axisExtent, &line);
    shifted = axis->axisExtent;
    shiftExtentForAxis(axis, axisNumber, &shifted);
    unionExtent3D(&chart->textExtent, &shifted);
}

void syncCachedPoint(Chart* chart, int16_t k, int32_t* x, int32_t* y) {
    // k counts from 1, so text k uses places[k - 1]; x and y stay as they are when there is no
    // such record.
    if (k < 1 || k > chart->placeCount || !chart->places) return;
    ChartPlace& place = chart->places[k - 1];
    if (place.flags & 0x01) {
        *x = toDrawingCoord(chart, place.x);
        *y = toDrawingCoord(chart, place.y);
    } else {
        // The floating-point divisor keeps the fraction: 25000 drawing units are stored as 2.5.
        place.x = *x / 10000.0;
        place.y = *y / 10000.0;
    }
}
