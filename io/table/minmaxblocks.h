// The minimum and maximum of each column over a block of sampled lines,
// which sampling with min/max writes instead of the lines themselves.
#pragma once
#include <cstdint>
#include <vector>

struct TableDocument;

// Per table column, grown on demand; only the columns that took a value
// are emptied again, so a block costs what its lines hold.
struct MinMaxBlocks {
    std::vector<double> minima; // +infinity: empty
    std::vector<double> maxima; // -infinity: empty
    std::vector<int32_t> touched;
};

// Lowers the column's minimum and raises its maximum to the value.
void noteMinMax(MinMaxBlocks* blocks, int32_t column, double value);
// Empties every minimum and maximum.
void emptyMinMax(MinMaxBlocks* blocks);
// Writes the column's minimum ("%.8G", empty for none) into the line and its
// maximum into the next line. 0 after reporting a cell that cannot be
// stored.
int16_t writeMinMaxCells(TableDocument* doc, const MinMaxBlocks* blocks, int32_t line, int32_t column);
// writeMinMaxCells for every column holding a value; the first and last
// of them widen *firstColumn and *lastColumn. 0 as writeMinMaxCells.
int16_t writePendingMinMax(TableDocument* doc, const MinMaxBlocks* blocks, int32_t line, int32_t* firstColumn,
                           int32_t* lastColumn);
