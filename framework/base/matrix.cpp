// Two-dimensional arrays in one block.
#include "framework/base/matrix.h"

#include "framework/base/memory.h"

#include <cstddef>
#include <cstdlib>

namespace {

constexpr size_t kSpareBytes = 4;

// Size of the whole block, or 0 when a factor is negative or the sum
// overflows: a wrapped size would hand out a block smaller than its rows.
size_t matrixBytes(int32_t rows, int32_t columns, int32_t elementSize) {
    if (rows < 0 || columns < 0 || elementSize < 0) return 0;
    size_t rowBytes = 0, dataBytes = 0, tableBytes = 0, total = 0;
    if (__builtin_mul_overflow(static_cast<size_t>(columns), static_cast<size_t>(elementSize), &rowBytes)) return 0;
    if (__builtin_mul_overflow(rowBytes, static_cast<size_t>(rows), &dataBytes)) return 0;
    if (__builtin_mul_overflow(sizeof(void*), static_cast<size_t>(rows), &tableBytes)) return 0;
    if (__builtin_add_overflow(dataBytes, tableBytes, &total)) return 0;
    if (__builtin_add_overflow(total, kSpareBytes, &total)) return 0;
    if (total > static_cast<size_t>(PTRDIFF_MAX)) return 0;
    return total;
}

} // namespace

void* allocMatrix(int32_t rows, int32_t columns, int32_t elementSize) {
    size_t total = matrixBytes(rows, columns, elementSize);
    if (total == 0 || !mayAllocate(static_cast<int64_t>(total))) return nullptr;
    void* block = std::calloc(1, total);
    if (!block) return nullptr;
    auto** table = static_cast<char**>(block);
    char* storage = static_cast<char*>(block) + sizeof(void*) * static_cast<size_t>(rows);
    size_t rowBytes = static_cast<size_t>(columns) * static_cast<size_t>(elementSize);
    for (int32_t i = 0; i < rows; ++i) table[i] = storage + rowBytes * static_cast<size_t>(i);
    return block;
}

void freeMatrix(void* rowTable) { std::free(rowTable); }
