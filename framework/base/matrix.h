// Two-dimensional arrays in one block (MatrixBlock): a table of row pointers
// followed by the zero-filled rows, freed as a whole.
#pragma once
#include <cstdint>

// Allocates a zero-filled array of `rows` x `columns` elements of
// `elementSize` bytes and returns its row-pointer table (cast it to the
// element type, e.g. static_cast<double**>(allocMatrix(r, c, sizeof(double)))).
// Row i starts i x columns x elementSize bytes after row 0. Null when a size
// is negative, when the total size does not fit in memory's address range, or
// when memory is exhausted; shows no message. Free with freeMatrix.
void* allocMatrix(int32_t rows, int32_t columns, int32_t elementSize);

// Releases a block of allocMatrix; null is ignored.
void freeMatrix(void* rowTable);
