// The scene box of the 3-D scene: an ExtentBox whose empty form has the
// maxima -6000000 and the minima 6000000, the limits of the scene.
#pragma once
#include <cstdint>

#include "chart/model/chartparts.h"

struct ChartPoint;

// The scene is valid within -6000000..6000000 on every axis.
inline constexpr int32_t kSceneLimit = 6000000;

void clearExtentBox(ExtentBox* box);
// Widens the box by the point: the maximum and the minimum of each axis are
// tested apart, so the first point sets both.
void widenExtentBox(ExtentBox* box, const ChartPoint& point);
// True when the range holds no value (its maximum below its minimum).
inline bool isEmptyRange(int32_t minimum, int32_t maximum) { return maximum < minimum; }
