// The rows of a chart's data store put in the order of one column's values
// for the length of one drawing step, and put back when the step ends: the
// row pointers and row names are kept aside and restored, so that the
// stored rows, their order and their names stay as the user gave them.
#pragma once
#include <cstdint>

struct Chart;

struct RowOrderKeeper {
    Chart* chart = nullptr;
    double** cells = nullptr;
    char** names = nullptr;
    int32_t rows = 0;
    RowOrderKeeper() = default;
    RowOrderKeeper(const RowOrderKeeper&) = delete;
    RowOrderKeeper& operator=(const RowOrderKeeper&) = delete;
    // Puts the row order and the row names back.
    ~RowOrderKeeper();
    // Keeps the present order aside; false when memory ran out.
    bool keep(Chart* chart);
};

// Keeps the order aside and sorts the rows ascending by `column` (missing
// values last). Rows already in that order are left alone. False when
// memory ran out (nothing sorted).
bool sortRowsForDrawing(RowOrderKeeper* keeper, Chart* chart, int32_t column);
