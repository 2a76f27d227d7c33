// The point-label registry: the value labels of the bars collected while a
// bar chart draws, one category per bar position, so that a bar drawn in
// several pieces (over a linked, broken value axis) gets its label placed
// once all its pieces are known. The drawing routine owns the registry for
// the length of one chart.
#pragma once
#include <cstdint>

struct Chart;
struct ChartCurve;

// One collected label: the bar's position and ends in drawing units.
struct BarLabelEntry {
    int32_t x;
    int32_t yBase;
    int32_t z;
    int32_t y;
    int16_t baseInRange; // the curve's reference value lies in the value axis's range
    int32_t width;
    int32_t depth;
    double value;
    double secondValue; // the start value of a range bar, else 0
    int16_t elementId;
    int16_t barKind; // 1 stacked, 2 side by side, 3 and 4 range, -1 a bar of an X-Y curve
    ChartCurve* curve;
};

struct BarLabelCategory {
    BarLabelEntry* entries;
    int32_t key;         // the row
    int32_t positionKey; // the x position (interval bars)
    int32_t count;
    int32_t capacity;
};

struct LabelRegistryIndex; // finds a category by either key

struct LabelRegistry {
    BarLabelCategory* categories;
    int32_t count;
    int32_t capacity;
    LabelRegistryIndex* index;
};

// 1, or 0 with the chart's error bit set when memory ran out. The empty
// registry needs no memory.
int16_t newLabelRegistry(Chart* chart, LabelRegistry* registry);
void freeLabelRegistry(LabelRegistry* registry);
// Files the label under the category of `key`, or of the position x for a
// curve with interval bars, opening a category after the others when there
// is none yet; entries keep the order in which they were filed. 1, or 0 with
// the registry unchanged and the chart's error bit set when memory ran out.
int16_t addBarLabel(Chart* chart, LabelRegistry* registry, int32_t key, int16_t elementId, int16_t barKind, int32_t x,
                    int32_t yBase, int32_t z, int32_t width, int32_t depth, int32_t y, double value, double secondValue,
                    int16_t baseInRange, ChartCurve* curve);
