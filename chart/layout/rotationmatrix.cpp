// The fixed-point rotation matrix of the 3-D view.
#include "chart/layout/rotationmatrix.h"

#include <cmath>

namespace {

// Halves move away from zero on both sides: 2.5 gives floor(3.0) = 3 and -2.5 gives ceil(-3.0) =
// -3, so opposite values round to opposite results.
int32_t roundHalfAway(double v) { return static_cast<int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

} // namespace

int16_t fillRotationMatrix(double angleX, double angleY, double angleZ, int32_t matrix[9]) {
    if (!std::isfinite(angleX) || !std::isfinite(angleY) || !std::isfinite(angleZ)) {
        // Indices 0, 4 and 8 are the diagonal, so the caller still gets a usable matrix that turns
        // nothing.
        for (int k = 0; k < 9; ++k) matrix[k] = k % 4 == 0 ? 16384 : 0;
        return 0;
    }
    const double sX = std::sin(angleX), cX = std::cos(angleX);
    const double sY = std::sin(angleY), cY = std::cos(angleY);
    const double sZ = std::sin(angleZ), cZ = std::cos(angleZ);
    // Rows: outputs x, y, z; columns: inputs x, y, z.
    const double r[3][3] = {
        {cY * cZ - sX * sY * sZ, -cX * sZ, sX * cY * sZ + sY * cZ},
        {sX * sY * cZ + cY * sZ, cX * cZ, sY * sZ - sX * cY * cZ},
        {-cX * sY, sX, cX * cY},
    };
    // r is written row by row but stored transposed: r[0][2], the share of input z in output x,
    // lands in matrix[2 * 3 + 0] = matrix[6].
    for (int input = 0; input < 3; ++input) {
        for (int output = 0; output < 3; ++output)
            matrix[input * 3 + output] = roundHalfAway(16384.0 * r[output][input]);
    }
    return 1;
}
