/*
 * Builds small contour grids in memory, runs the tracer over them and reads back the result.
 * makeContourGrid puts values and coordinates into one trace matrix, fills the level table and
 * aims the context at the matrix. The trace functions then work level by level on that shared
 * matrix, and the readers look at the lines this leaves in the table. The grid owns matrix and
 * table and frees both when it is destroyed.
 */
#include "contourfixture.h"

#include "chart/layout/chartgeometry.h"
#include "chart/render/contourtrace.h"

ContourGrid::~ContourGrid() {
    freeLevelTable(&table);
    freeTraceMatrix(&matrix);
}

std::unique_ptr<ContourGrid> makeContourGrid(const std::vector<std::vector<int32_t>>& values, int32_t step,
                                             const std::vector<int32_t>& levels, bool filled) {
    auto grid = std::make_unique<ContourGrid>();
    const int32_t rows = static_cast<int32_t>(values.size());
    const int32_t columns = rows > 0 ? static_cast<int32_t>(values[0].size()) : 0;
    // Row 0 and column 0 hold the coordinates, so 3 rows of 4 values take a 4 by 5 matrix. When
    // the allocation fails the caller still gets a grid, with an empty level table.
    if (!allocTraceMatrix(&grid->matrix, rows + 1, columns + 1)) return grid;
    TraceCell* cells = grid->matrix.cells;
    const int32_t width = columns + 1;
    for (int32_t c = 0; c < columns; ++c) cells[c + 1].value = c * step;
    for (int32_t r = 0; r < rows; ++r) {
        cells[(r + 1) * width].value = r * step;
        for (int32_t c = 0; c < columns; ++c) cells[(r + 1) * width + c + 1].value = values[r][c];
    }
    allocLevelTable(&grid->table, static_cast<int32_t>(levels.size()));
    for (size_t k = 0; k < levels.size(); ++k) {
        grid->table.levels[k].traceLevel = levels[k];
        grid->table.levels[k].value = levels[k];
        grid->table.levels[k].filled = filled ? 1 : 0;
        grid->table.levels[k].mainLevel = 1;
        // Slots run from 1 to 31 and then repeat: level 30 gets 31, level 31 gets 1.
        grid->table.levels[k].slot = static_cast<int16_t>(k % 31 + 1);
    }
    TraceContext& c = grid->context;
    // Points into the grid itself, which stays at one address on the heap and cannot be copied.
    c.matrix = &grid->matrix;
    c.firstI = 1;
    c.lastI = rows;
    c.firstJ = 1;
    c.lastJ = columns;
    c.borderRepeat = 1;
    c.direction = -1;
    c.openLine = -1;
    return grid;
}

int16_t traceGridLevel(ContourGrid& grid, int32_t levelIndex) {
    // The levels share one matrix, so marks left by an earlier trace must go first.
    clearVisitMarks(&grid.matrix);
    return traceLevelContours(grid.chart.get(), &grid.context, &grid.table, levelIndex);
}

void traceAllLevels(ContourGrid& grid) {
    for (int32_t k = 0; k < grid.table.count; ++k) traceGridLevel(grid, k);
}

std::vector<const ContourLine*> keptLines(const ContourGrid& grid, int32_t levelIndex) {
    std::vector<const ContourLine*> out;
    const ContourLevel& level = grid.table.levels[levelIndex];
    for (int32_t n = 0; n < level.lineCount; ++n) {
        if (level.lines[n].pointCount > 0) out.push_back(&level.lines[n]);
    }
    return out;
}

std::string pointText(const ContourLine& line) {
    std::string out;
    for (int32_t k = 0; k < line.pointCount; ++k) {
        if (k) out += ' ';
        out += '(' + std::to_string(line.points[k].first) + ',' + std::to_string(line.points[k].second) + ')';
    }
    return out;
}

bool isClosed(const ContourLine& line) {
    return line.pointCount > 0 && line.points[0].first == line.points[line.pointCount - 1].first &&
           line.points[0].second == line.points[line.pointCount - 1].second;
}

bool containsPoint(const ContourLine& line, int32_t first, int32_t second) {
    // The stride steps over whole LinePoint records. The line needs at least one point; a place on
    // its edge counts as inside.
    return insidePolygon(&line.points[0].first, &line.points[0].second, static_cast<int32_t>(sizeof(LinePoint)),
                         line.pointCount, first, second) != 0;
}
