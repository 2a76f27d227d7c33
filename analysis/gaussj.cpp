// Gauss-Jordan elimination with full pivoting on 1-based matrices.
#include "analysis/gaussj.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "framework/base/alert.h"

namespace analysis {

int16_t gaussj(double** a, int32_t n, double** b, int32_t m) {
    std::vector<int32_t> indxc, indxr, ipiv;
    try {
        indxc.assign(n + 1, 0);
        indxr.assign(n + 1, 0);
        ipiv.assign(n + 1, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Each pass takes the largest entry among the rows and columns not yet used as pivot, moves it
    // to the diagonal and clears its column in the other rows.
    for (int32_t pass = 1; pass <= n; ++pass) {
        double big = 0.0;
        int32_t irow = 0, icol = 0;
        for (int32_t j = 1; j <= n; ++j) {
            if (ipiv[j] == 1) continue;
            for (int32_t k = 1; k <= n; ++k) {
                if (ipiv[k] == 0) {
                    // With >= even a remainder of zeros yields a pivot; NaN fails the comparison.
                    if (std::fabs(a[j][k]) >= big) {
                        big = std::fabs(a[j][k]);
                        irow = j;
                        icol = k;
                    }
                } else if (ipiv[k] > 1) {
                    debugMessage("gaussj: Singular Matrix-1");
                    return 1;
                }
            }
        }
        // Only NaN entries leave no candidate at all.
        if (icol == 0) {
            debugMessage("gaussj: Singular Matrix-1");
            return 1;
        }
        ++ipiv[icol];
        if (irow != icol) {
            // The contents are swapped, not the row pointers, so the caller's table keeps its
            // order.
            for (int32_t l = 1; l <= n; ++l) std::swap(a[irow][l], a[icol][l]);
            for (int32_t l = 1; l <= m; ++l) std::swap(b[irow][l], b[icol][l]);
        }
        indxr[pass] = irow;
        indxc[pass] = icol;
        // Keeps the division finite: the reciprocal is 1e300 and the elimination goes on.
        if (a[icol][icol] == 0.0) a[icol][icol] = 1e-300;
        double pivinv = 1.0 / a[icol][icol];
        // Setting the pivot to 1 before scaling builds the inverse in place: a 1×1 matrix of 4
        // becomes 1, then 0.25.
        a[icol][icol] = 1.0;
        for (int32_t l = 1; l <= n; ++l) a[icol][l] *= pivinv;
        for (int32_t l = 1; l <= m; ++l) b[icol][l] *= pivinv;
        for (int32_t row = 1; row <= n; ++row) {
            if (row == icol) continue;
            // The multiplier must be saved before its cell is cleared, because the cell then takes
            // up an entry of the inverse.
            double dum = a[row][icol];
            a[row][icol] = 0.0;
            for (int32_t l = 1; l <= n; ++l) a[row][l] -= a[icol][l] * dum;
            for (int32_t l = 1; l <= m; ++l) b[row][l] -= b[icol][l] * dum;
        }
    }
    // The row swaps left the inverse with its columns permuted; they are undone last swap first.
    // The solutions in b are already in order.
    for (int32_t l = n; l >= 1; --l) {
        if (indxr[l] == indxc[l]) continue;
        for (int32_t k = 1; k <= n; ++k) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
    }
    return 1;
}

} // namespace analysis
