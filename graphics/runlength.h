// The run-length code of PCX and image files: runs of up to 63 equal bytes,
// and single bytes of 192 or more, become the pair 0xC0 | count, value.
#pragma once
#include <cstdint>
#include <span>

// Codes one row into `out`, which holds at least 2 x row.size() bytes; the
// number of bytes of code.
int32_t packRunLengthRow(std::span<const uint8_t> row, uint8_t* out);
