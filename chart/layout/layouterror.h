// The exception that ends a chart computation where a floating-point trap
// would have: thrown by the kernels that test for it, caught at the
// computation's entry, which releases what was built and reports once.
#pragma once

struct ChartLayoutError {
    const char* what; // the kernel that met it
};
