// The run-length code shared by the PCX and image file writers.
#include "graphics/runlength.h"

int32_t packRunLengthRow(std::span<const uint8_t> row, uint8_t* out) {
    int32_t n = 0;
    size_t i = 0;
    while (i < row.size()) {
        const uint8_t value = row[i];
        size_t run = 1;
        while (run < 63 && i + run < row.size() && row[i + run] == value) ++run;
        if (run > 1 || value >= 0xC0) out[n++] = static_cast<uint8_t>(0xC0 | run);
        out[n++] = value;
        i += run;
    }
    return n;
}
