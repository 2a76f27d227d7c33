// Test helpers: charts made by initChart and fully populated charts, a walk
// over every owned block of a chart, and the release of the blocks that
// copies share.
#pragma once
#include <cstdint>
#include <vector>

#include "chart/model/chart.h"
#include "framework/base/colourrecord.h"

inline bool operator==(const ColourRecord& a, const ColourRecord& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.black == b.black;
}

// A zero-filled chart run through initChart.
Chart* newDefaultChart();
// A chart with every owned and shared block present: 32 curves with filters,
// fits and texts, 21 axes with tick values, texts and drawn items, titles, a
// numeric data store with names, descriptors and links, a value matrix,
// places, an output list, a registry, user symbols and a word list. `seed`
// varies the contents.
Chart* newPopulatedChart(int seed);
// Releases the work parts of a computation that copies share (output list,
// registry, point buffer, curveObjects) and sets them null.
void releaseWorkParts(Chart* chart);
// A default chart as a computation leaves it: `places` places and place
// offsets with distinct values, axes 1 to 5, 20 and 21 in use at their own
// positions with distinct origins, lengths and offsets.
Chart* newComputedChart(int16_t places);
// Releases what copies share (the work parts, user symbols, word list) and
// sets it null.
void releaseSharedParts(Chart* chart);
// freeChart and the shared parts, then the record.
void destroyChart(Chart* chart);

enum class BlockKind { text, bytes, numberMatrix, container };

// One owned block: the field that holds it, and how to compare its content.
struct CopiedBlock {
    void** slot;
    BlockKind kind;
    int64_t bytes;   // bytes
    int32_t rows;    // numberMatrix: rows + 1 of the store
    int32_t columns; // numberMatrix: columns + 1
};

// Every owned block of the chart that a deep copy must duplicate, in a fixed
// order (null slots included, so that two charts give parallel lists).
std::vector<CopiedBlock> listOwnedBlocks(Chart* chart);
