// Grids for the contour tests: a trace matrix from rows of values with
// evenly spaced coordinates, its levels and the context they are traced
// with, and readers of the traced lines.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/model/chart.h"
#include "chart/render/contourlines.h"

struct ContourGrid {
    TraceMatrix matrix{};
    ContourLevelTable table{};
    TraceContext context{};
    std::unique_ptr<Chart> chart = std::make_unique<Chart>();
    ContourGrid() = default;
    ContourGrid(const ContourGrid&) = delete;
    ContourGrid& operator=(const ContourGrid&) = delete;
    ~ContourGrid();
};

// values[r][c] become nodes (r + 1, c + 1); row r lies at r * step, column c
// at c * step. One level per entry of levels, filled when asked; the border
// nodes are recorded twice as the renderer asks.
std::unique_ptr<ContourGrid> makeContourGrid(const std::vector<std::vector<int32_t>>& values, int32_t step,
                                             const std::vector<int32_t>& levels, bool filled = false);
// Clears the visit marks and traces the level.
int16_t traceGridLevel(ContourGrid& grid, int32_t levelIndex);
// Traces every level in order.
void traceAllLevels(ContourGrid& grid);

// The lines of a level that kept their points.
std::vector<const ContourLine*> keptLines(const ContourGrid& grid, int32_t levelIndex);
// "(first,second) ..." of a line's points.
std::string pointText(const ContourLine& line);
bool isClosed(const ContourLine& line);
bool containsPoint(const ContourLine& line, int32_t first, int32_t second);
