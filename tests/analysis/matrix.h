// 1-based row-pointer matrices on vectors, for calling the numerical routines.
#pragma once
#include <vector>

struct TestMatrix {
    TestMatrix(int rows, int cols) : data((rows + 1) * (cols + 1), 0.0), rows(rows + 1) {
        for (int i = 0; i <= rows; ++i) this->rows[i] = &data[i * (cols + 1)];
    }
    double** get() { return rows.data(); }
    double* operator[](int i) { return rows[i]; }

    std::vector<double> data;
    std::vector<double*> rows;
};
