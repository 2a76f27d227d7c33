// The one rotation matrix of a chart's 3-D view, shared by the renderers'
// view projection (viewprojection.h) and the scene turns of the output list
// (primitives3d.h, scene3d.h).
#pragma once
#include <cstdint>

// The turn about y by angleY, then about x by angleX, then about z by
// angleZ (radians, right-handed), times 16384, each coefficient rounded
// (halves away from zero). Stored column by column: m[0..2] the
// coefficients of input x for the outputs x, y, z, then those of input y,
// then those of input z. An angle that is not a finite number gives 16384
// times the identity and 0; otherwise 1.
int16_t fillRotationMatrix(double angleX, double angleY, double angleZ, int32_t matrix[9]);
