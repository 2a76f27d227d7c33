// Turning and projecting points by a chart's 3-D view.
#include "chart/layout/viewprojection.h"

#include <algorithm>
#include <cmath>

#include "chart/layout/rotationmatrix.h"
#include "chart/model/chart.h"

namespace {

// Adding or subtracting 0.5 by sign treats mirrored values alike: 2.5 becomes 3 and -2.5 becomes
// -3, where a plain floor(v + 0.5) would give -2 for the latter.
int32_t roundViewProjectionHalfAway(double v) {
    return static_cast<int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// The limits are compared while the value is still a double, because converting one beyond the
// int32_t range is undefined; a value within them loses its fraction toward zero.
int32_t clampProjected(double v) {
    if (v > kProjectionLimit) return kProjectionLimit;
    if (v < -kProjectionLimit) return -kProjectionLimit;
    return static_cast<int32_t>(v);
}

} // namespace

void setupViewProjection(const Chart* chart, ViewProjection* view) {
    const ChartView& v = chart->view;
    view->eyeX = v.extents[0];
    view->eyeY = v.extents[1];
    // The floor of 1.0 keeps the divisions by the eye distance below from dividing by zero.
    view->eyeDistance = v.extents[2] > 1.0 ? v.extents[2] : 1.0;
    view->angleX = v.angles[0];
    view->angleY = v.angles[1];
    view->angleZ = v.angles[2];
    view->projection = v.viewFlag;
    // Slant is the page shift per unit of depth: with eyeX 500 and eyeDistance 1000 it is 0.5, and
    // the half form 0.25.
    view->obliqueX = view->eyeX / view->eyeDistance;
    view->obliqueY = view->eyeY / view->eyeDistance;
    view->halfObliqueX = view->obliqueX / 2;
    view->halfObliqueY = view->obliqueY / 2;
    // Reads the three angles from the record, so it has to follow their assignment.
    buildRotationMatrix(view);
}

void setupFacingView(const Chart* chart, ViewProjection* view) {
    setupViewProjection(chart, view);
    // Has to come after the setup, which overwrites the projection; projectViewPoint then leaves x
    // and y as they were turned.
    if (view->projection == projectionkind::central) view->projection = projectionkind::none;
}

void buildRotationMatrix(ViewProjection* view) {
    int32_t matrix[9];
    fillRotationMatrix(view->angleX, view->angleY, view->angleZ, matrix);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) view->rotationMatrix[i][j] = matrix[i * 3 + j];
    }
}

void rotateViewPoint(const ViewProjection* view, int32_t* x, int32_t* y, int32_t* z) {
    const auto& r = view->rotationMatrix;
    // All three inputs are copied first since the outputs overwrite them, and as doubles because a
    // coordinate times a 16384-scaled entry can exceed int32_t.
    const double px = *x, py = *y, pz = *z;
    double out[3];
    for (int j = 0; j < 3; ++j) out[j] = (px * r[0][j] + py * r[1][j] + pz * r[2][j]) / 16384.0;
    *x = roundViewProjectionHalfAway(out[0]);
    *y = roundViewProjectionHalfAway(out[1]);
    *z = roundViewProjectionHalfAway(out[2]);
}

void projectViewPoint(const ViewProjection* view, int32_t* x, int32_t* y, int32_t z) {
    switch (view->projection) {
        // The shift is truncated before it is subtracted: z = 5 with a slant of 0.25 moves the
        // point by 1, not 1.25.
        case projectionkind::halfOblique:
            *x -= static_cast<int32_t>(z * view->halfObliqueX);
            *y -= static_cast<int32_t>(z * view->halfObliqueY);
            break;
        case projectionkind::oblique:
            *x -= static_cast<int32_t>(z * view->obliqueX);
            *y -= static_cast<int32_t>(z * view->obliqueY);
            break;
        case projectionkind::central: {
            // Points at z = 0 stay in place and larger z spreads them from the eye's axis: with
            // eyeDistance 1000, eyeX 0 and z 500, x = 100 becomes 100 * 1000 / 500 = 200.
            double q = view->eyeDistance - z;
            // A point level with the eye or behind it gets a tiny positive divisor, which avoids a
            // zero division and a flipped sign; the clamp bounds the huge quotients.
            if (!(q > 0)) q = 0.001;
            const double px = (static_cast<double>(*x) * view->eyeDistance - view->eyeX * z) / q;
            const double py = (static_cast<double>(*y) * view->eyeDistance - view->eyeY * z) / q;
            *x = clampProjected(px);
            *y = clampProjected(py);
            break;
        }
        default: break;
    }
}

void rotateAndProjectPoint(const ViewProjection* view, int32_t* x, int32_t* y, int32_t* z) {
    rotateViewPoint(view, x, y, z);
    // Projection needs the turned depth, so z is read after the rotation, and the caller gets that
    // depth back in z.
    projectViewPoint(view, x, y, *z);
}

int16_t isDepthFlippedOnScreen(const Chart* chart, const ViewProjection* view, int32_t x1, int32_t y1, int32_t z1,
                               int32_t x2, int32_t y2, int32_t z2) {
    // The coordinates are by-value parameters, so the caller's points stay unturned; points that
    // land level give 0.
    rotateAndProjectPoint(view, &x1, &y1, &z1);
    rotateAndProjectPoint(view, &x2, &y2, &z2);
    if (chart->stateFlags & chartstate::turned) return y1 > y2 ? 1 : 0;
    return x1 > x2 ? 1 : 0;
}

void projectExtentBox(const Chart* chart, ExtentBox* box) {
    // Halving the difference avoids overflow from adding two large bounds. An odd width truncates:
    // 0 to 101 gives centre 50 and sides -50 and 51.
    const int32_t cx = box->minX + (box->maxX - box->minX) / 2;
    const int32_t cy = box->minY + (box->maxY - box->minY) / 2;
    const int32_t left = box->minX - cx, right = box->maxX - cx;
    const int32_t top = box->maxY - cy, bottom = box->minY - cy;
    // Depth is not centred, so the corners turn about z = 0 rather than the middle of the box's
    // depth.
    const int32_t nearZ = box->maxZ, farZ = box->minZ;
    ViewProjection view{};
    setupViewProjection(chart, &view);
    const int32_t corners[8][3] = {
        {right, bottom, nearZ}, {right, bottom, farZ}, {right, top, farZ}, {right, top, nearZ},
        {left, bottom, nearZ},  {left, bottom, farZ},  {left, top, farZ},  {left, top, nearZ},
    };
    int32_t newLeft = 0, newRight = 0, newTop = 0, newBottom = 0;
    for (int k = 0; k < 8; ++k) {
        int32_t x = corners[k][0], y = corners[k][1], z = corners[k][2];
        rotateAndProjectPoint(&view, &x, &y, &z);
        if (k == 0) {
            newRight = x;
            newBottom = y;
        } else {
            newRight = std::max(newRight, x);
            newBottom = std::min(newBottom, y);
        }
        if (k == 2) {
            newTop = y;
        } else if (k > 2) {
            newTop = std::max(newTop, y);
        }
        if (k == 4) {
            newLeft = x;
        } else if (k > 4) {
            newLeft = std::min(newLeft, x);
        }
    }
    // Adding the centre back returns the result to the box's original coordinates.
    box->minX = newLeft + cx;
    box->maxX = newRight + cx;
    box->maxY = newTop + cy;
    box->minY = newBottom + cy;
}
