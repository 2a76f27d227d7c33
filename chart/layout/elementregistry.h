// Element identifiers of the chart parts and the chart's element registry:
// the part groups that the converter creates after a computation.
#pragma once
#include <cstdint>

struct Chart;

// One part group to create. Entries are numbered from 1.
struct ElementRegistryEntry {
    int16_t parentId; // 20000, 22000, 23000, 23100, another id, or 0 (top level)
    int16_t id;       // the group's ChartElementId
    int16_t value;    // kind of part for the converter
    int32_t flags;
};

// The base of an identifier group: 0..3 give group x 10000, 4..10 give
// 30100..30700; other groups have none (0).
int16_t getElementGroupBase(int16_t group);
// currentElementId = group base + index (16-bit arithmetic).
void setElementId(Chart* chart, int16_t index, int16_t group);
// Appends an entry for group base + index unless the index (20000, 22000,
// 23000, 23100) names a part group switched off in groupSwitches. The parent
// adds its flag bit and becomes 0 when switched off. Nothing while measuring;
// a failed allocation sets the error bit.
void registerElement(Chart* chart, int16_t index, int16_t group, int16_t value, int32_t flags, int16_t parentId);
// The group of curve n: index n + 21, group 0, value 3, parent 20000.
void registerCurveElement(Chart* chart, int32_t curve, int32_t flags);
// Makes room for entry `index`; 1, or 0 when memory failed or the count
// would leave the 16-bit range.
int growElementRegistry(Chart* chart, int16_t index);
