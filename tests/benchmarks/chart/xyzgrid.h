// The 1000 x 1000 grid of a smooth field that the XYZ chart benchmarks draw,
// in the layout the renderer reads.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

inline constexpr int32_t kXyzGridSize = 1000;

inline double xyzGridField(int32_t i, int32_t j) {
    const double x = j;
    const double y = i;
    return std::sin(x / 60.0) * std::cos(y / 90.0) +
           std::exp(-((x - 500) * (x - 500) + (y - 400) * (y - 400)) / 20000.0);
}

// Row 0 the column types, rows 1..kXyzGridSize the grid rows with their
// coordinate in the last column, row kXyzGridSize + 1 the column
// coordinates.
struct XyzBigGrid {
    std::vector<std::vector<double>> rows;
    std::vector<double*> pointers;
    XyzBigGrid() : rows(kXyzGridSize + 2, std::vector<double>(kXyzGridSize + 2, 0.0)) {
        for (int32_t c = 1; c <= kXyzGridSize; ++c) {
            rows[0][c] = 1;
            rows[kXyzGridSize + 1][c] = c;
        }
        rows[0][kXyzGridSize + 1] = 2;
        for (int32_t r = 1; r <= kXyzGridSize; ++r) {
            rows[r][kXyzGridSize + 1] = r;
            for (int32_t c = 1; c <= kXyzGridSize; ++c) rows[r][c] = xyzGridField(r - 1, c - 1);
        }
        for (auto& row : rows) pointers.push_back(row.data());
    }
};
