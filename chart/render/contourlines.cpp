// Allocation and release of the contour records. Every array is taken from
// the program's allocator, so that a lack of memory is reported by the caller
// and what was built so far stays valid.
#include "chart/render/contourlines.h"

#include "chart/render/contourindex.h"

#include <cstring>

#include "framework/base/memory.h"

int16_t allocTraceMatrix(TraceMatrix* matrix, int32_t rows, int32_t columns) {
    *matrix = TraceMatrix{};
    // An empty matrix counts as a failure here, while allocLevelTable takes an n of 0 or less as a
    // table without levels and succeeds.
    if (rows <= 0 || columns <= 0) return 0;
    // The product is formed in 64 bits, since rows times columns times the cell size can pass the
    // int32_t that allocMem takes.
    const int64_t bytes = static_cast<int64_t>(rows) * columns * static_cast<int64_t>(sizeof(TraceCell));
    if (bytes > INT32_MAX) return 0;
    matrix->cells = static_cast<TraceCell*>(allocMem(static_cast<int32_t>(bytes)));
    if (!matrix->cells) return 0;
    // The sizes are set once the block exists, so a failed matrix stays 0 x 0 and clearVisitMarks
    // does nothing on it.
    matrix->rows = rows;
    matrix->columns = columns;
    return 1;
}

void freeTraceMatrix(TraceMatrix* matrix) {
    freeMem(matrix->cells);
    *matrix = TraceMatrix{};
}

void clearVisitMarks(TraceMatrix* matrix) {
    const int64_t n = static_cast<int64_t>(matrix->rows) * matrix->columns;
    for (int64_t k = 0; k < n; ++k) {
        matrix->cells[k].visit[0] = 0;
        matrix->cells[k].visit[1] = 0;
    }
}

int16_t allocLevelTable(ContourLevelTable* table, int32_t n) {
    *table = ContourLevelTable{};
    if (n <= 0) return 1;
    const int64_t bytes = static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(ContourLevel));
    if (bytes > INT32_MAX) return 0;
    table->levels = static_cast<ContourLevel*>(allocMem(static_cast<int32_t>(bytes)));
    if (!table->levels) return 0;
    table->count = n;
    for (int32_t k = 0; k < n; ++k) table->levels[k].slot = -1;
    return 1;
}

void freeContourLine(ContourLine* line) {
    freeMem(line->points);
    freeMem(line->labels);
    freeMem(line->hachures);
    // The gapped copy is a whole record with arrays of its own, so its contents go first, by
    // recursion, and then the record. The line itself is not freed, as it may sit inside a level's
    // array.
    if (line->gapped) {
        freeContourLine(line->gapped);
        freeMem(line->gapped);
    }
    *line = ContourLine{};
}

void freeLevelTable(ContourLevelTable* table) {
    for (int32_t k = 0; k < table->count; ++k) {
        ContourLevel& level = table->levels[k];
        for (int32_t n = 0; n < level.lineCount; ++n) freeContourLine(&level.lines[n]);
        freeMem(level.lines);
    }
    freeMem(table->levels);
    freeContourIndex(table->index);
    *table = ContourLevelTable{};
}

int16_t appendLinePoints(ContourLine* line, const LinePoint* points, int32_t n) {
    if (n <= 0) return 1;
    if (line->pointCount > INT32_MAX - n) return 0;
    const int32_t needed = line->pointCount + n;
    if (needed > line->capacity) {
        // Capacity starts at 8 and doubles, or goes straight to the needed count: one point more
        // on a full line of 8 gives 16, while 20 points on an empty line give 20. The points must
        // not lie in the line's own array, which may move before they are copied.
        int64_t grown = line->capacity < 8 ? 8 : static_cast<int64_t>(line->capacity) * 2;
        if (grown < needed) grown = needed;
        const int64_t limit = INT32_MAX / static_cast<int64_t>(sizeof(LinePoint));
        if (grown > limit) grown = limit;
        if (grown < needed) return 0;
        void* block = reallocMem(line->points, static_cast<int32_t>(grown * static_cast<int64_t>(sizeof(LinePoint))),
                                 line->capacity * static_cast<int32_t>(sizeof(LinePoint)));
        if (!block) return 0;
        line->points = static_cast<LinePoint*>(block);
        line->capacity = static_cast<int32_t>(grown);
    }
    std::memcpy(line->points + line->pointCount, points, static_cast<size_t>(n) * sizeof(LinePoint));
    line->pointCount = needed;
    return 1;
}
