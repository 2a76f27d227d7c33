// Projection of the turned scene.
#include "chart/layout/scene3dprojection.h"

#include <cmath>
#include <cstdint>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/scene3dbox.h"
#include "chart/layout/scene3dview.h"
#include "chart/layout/viewprojection.h"

namespace {

// Stores v truncated; out of the scene's range it sets overflowSeen.
void storeProjected(ChartView& view, double v, int32_t* out) {
    // NaN fails every comparison below and would reach the cast, which is undefined for it, so it
    // is caught first.
    if (std::isnan(v)) {
        overflowSeen(view) = 1;
        return;
    }
    if (v > kSceneLimit || v < -kSceneLimit) overflowSeen(view) = 1;
    // The clamp comes before the cast because converting a double outside the int32 range is
    // undefined.
    if (v > INT32_MAX) {
        *out = INT32_MAX;
    } else if (v < INT32_MIN) {
        *out = INT32_MIN;
    } else {
        *out = static_cast<int32_t>(v);
    }
}

} // namespace

// projectPoint3D reads these stored factors, so they must be computed again after the eye moves.
// Zero factors make both oblique projections leave x and y unchanged.
void computeObliqueFactors(ChartView& view) {
    const double d = eyeDistance(view);
    const bool usable = d != 0.0 && std::isfinite(d);
    obliqueX(view) = usable ? eyeX(view) / d : 0.0;
    obliqueY(view) = usable ? eyeY(view) / d : 0.0;
    halfObliqueX(view) = obliqueX(view) / 2.0;
    halfObliqueY(view) = obliqueY(view) / 2.0;
}

void projectPoint3D(ChartView& view, ChartPoint* point) {
    const double x = point->x, y = point->y, z = point->z;
    switch (sceneProjection(view)) {
        case projectionkind::oblique:
            storeProjected(view, x - z * obliqueX(view), &point->x);
            storeProjected(view, y - z * obliqueY(view), &point->y);
            break;
        case projectionkind::halfOblique:
            storeProjected(view, x - z * halfObliqueX(view), &point->x);
            storeProjected(view, y - z * halfObliqueY(view), &point->y);
            break;
        case projectionkind::central: {
            const double d = eyeDistance(view);
            double h = d - z;
            // A point level with the eye or behind it would divide by zero or flip sign. With D =
            // 1000, eyeX = 0 and x = 100, z = 500 gives 200, while z = 1000 gives 1e9, which sets
            // overflowSeen.
            if (!(h > 0)) h = 0.0001;
            storeProjected(view, (d * x - z * eyeX(view)) / h, &point->x);
            storeProjected(view, (d * y - z * eyeY(view)) / h, &point->y);
            break;
        }
        default: break;
    }
}
