// The scene box of the 3-D scene.
#include "chart/layout/scene3dbox.h"

#include "chart/layout/chartprimitive.h"

// Puts the maxima below the minima, which isEmptyRange reads as empty. The first point within the
// scene limits then replaces both ends of each axis, whatever its sign.
void clearExtentBox(ExtentBox* box) {
    box->maxX = box->maxY = box->maxZ = -kSceneLimit;
    box->minX = box->minY = box->minZ = kSceneLimit;
}

void widenExtentBox(ExtentBox* box, const ChartPoint& point) {
    if (point.x > box->maxX) box->maxX = point.x;
    if (point.x < box->minX) box->minX = point.x;
    if (point.y > box->maxY) box->maxY = point.y;
    if (point.y < box->minY) box->minY = point.y;
    if (point.z > box->maxZ) box->maxZ = point.z;
    if (point.z < box->minZ) box->minZ = point.z;
}
