// What the matrix surface chart hands on to the XYZ renderers above the
// chart layout: the gridding of scattered X, Y, Z data into the chart's
// ValueMatrix, and the full 3-D surface of such a matrix (kind-flag byte 0
// bit 0x08). Both reach them through SurfaceGridOps.
#pragma once
#include <cstdint>

struct Chart;
struct ColumnTypeCounts;

// Each slot returns 1 when it did its work and 0 when it failed (after its
// own message). An empty slot (or no table): the chart's error bit is set
// and the chart fails; its data store is not touched.
struct SurfaceGridOps {
    // Grids the scattered data of the chart's working store into
    // chart->valueMatrix. *rescaleX and rescaleY are prepareChart's; the
    // gridding sets *rescaleX when the row coordinate's date state changed
    // the row axis, which must then take the new range.
    int16_t (*gridScatteredData)(Chart* chart, ColumnTypeCounts* counts, int16_t* rescaleX, int16_t rescaleY);
    // Lays out the full 3-D surface of `cells` (the ValueMatrix layout:
    // rows 1..rows data, columns 1..columns - 1 values, column `columns`
    // the X values). The titles may be null.
    int16_t (*drawSurface3D)(Chart* chart, ColumnTypeCounts* counts, double** cells, int32_t rows, int32_t columns,
                             const char* xTitle, const char* valueTitle, const char* depthTitle, int16_t rescaleX,
                             int16_t rescaleY);
};
// Installs `ops` (kept, not copied); null takes the empty table.
void setSurfaceGridOps(const SurfaceGridOps* ops);

int16_t gridScatteredData(Chart* chart, ColumnTypeCounts* counts, int16_t* rescaleX, int16_t rescaleY);
int16_t drawSurface3D(Chart* chart, ColumnTypeCounts* counts, double** cells, int32_t rows, int32_t columns,
                      const char* xTitle, const char* valueTitle, const char* depthTitle, int16_t rescaleX,
                      int16_t rescaleY);
