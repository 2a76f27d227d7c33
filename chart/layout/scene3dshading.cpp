// Shading and back-face removal of the 3-D scene.
#include "chart/layout/scene3dshading.h"

#include <cmath>
#include <cstdlib>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/scene3dview.h"

namespace {

constexpr int32_t kLevelFull = 255;
constexpr int32_t kNotShaded = -1;
constexpr int32_t kPlainFace = 19998;

int32_t roundLevelHalfAway(double v) { return static_cast<int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

} // namespace

void normalizeVector3D(double* x, double* y, double* z) {
    const double length = std::sqrt(*x * *x + *y * *y + *z * *z);
    if (!(length > 0.0) || !std::isfinite(length)) return;
    *x /= length;
    *y /= length;
    *z /= length;
}

double lightFactor(ChartView& view, const double normal[3], const double centre[3]) {
    double nx = normal[0], ny = normal[1], nz = normal[2];
    normalizeVector3D(&nx, &ny, &nz);
    const double* light = lightPosition(view);
    double lx = light[0] - centre[0], ly = light[1] - centre[1], lz = light[2] - centre[2];
    normalizeVector3D(&lx, &ly, &lz);
    const double d = nx * lx + ny * ly + nz * lz;
    if (!(d > 0.0)) return 1.0;
    return 1.0 - shadingPercent(view) * d / 100.0;
}

void shadePrimitive(ChartView& view, ChartPrimitive* primitive) {
    const uint32_t kind = primitiveKind(primitive);
    const int32_t id = std::abs(static_cast<int32_t>(primitive->elementId));
    const bool openOrClosedLine = kind == primkind::polygon || kind == primkind::polyline;
    if (shadingOn(view) == 0) {
        if (id != kPlainFace && kind != primkind::text && !openOrClosedLine) primitive->level = kLevelFull;
        return;
    }
    if (sceneOn(view) == 0) return;
    const int32_t count = primitive->pointCount;
    // An ellipse's corners are its four axis ends, without the centre.
    const int32_t corners = kind == primkind::ellipse ? count - 1 : count;
    if (corners < 1) return;
    const ChartPoint* p = primitivePoints(primitive);
    float area = 1000.0f;
    float normalX = 0.0f, normalY = 0.0f;
    if (count >= 4) area = 0.0f;
    for (int32_t i = 0; i < corners; ++i) {
        const ChartPoint& a = p[i];
        const ChartPoint& b = p[i + 1 < corners ? i + 1 : 0];
        const auto f = [](int64_t v) { return static_cast<float>(v); };
        if (count >= 4) area += f(int64_t{a.x} - b.x) * f(int64_t{b.y} + a.y);
        normalX += f(int64_t{a.y} - b.y) * f(int64_t{a.z} + b.z);
        normalY += f(int64_t{a.z} - b.z) * f(int64_t{a.x} + b.x);
    }
    // A text that reads from either side has been turned to the viewer; seen
    // edge-on (no area) it is kept as well: its axis runs straight away from
    // the viewer, and its labels stand along it on the page.
    const bool readsFromEitherSide = kind == primkind::text && (primitive->kindAndFlags & kTextReadsFromEitherSide);
    if (area <= 0.0f && !readsFromEitherSide && (primitiveDrawFlags(primitive) & drawflag::cullBackFaces)) {
        primitive->kindAndFlags &= ~0x0Fu;
        return;
    }
    if (id == kPlainFace || kind == primkind::text) return;
    if ((openOrClosedLine || kind == primkind::ellipse) &&
        (!(primitiveDrawFlags(primitive) & drawflag::filled) || primitive->level == kNotShaded))
        return;
    if (shadingPercent(view) == 0.0) {
        primitive->level = kLevelFull;
        return;
    }
    // The centre: each corner's share divided apart, by the point count.
    double centre[3] = {0, 0, 0};
    for (int32_t i = 0; i < corners; ++i) {
        centre[0] += p[i].x / count;
        centre[1] += p[i].y / count;
        centre[2] += p[i].z / count;
    }
    const double normal[3] = {normalX, normalY, area};
    const double level = primitive->level * lightFactor(view, normal, centre);
    if (!std::isfinite(level)) return;
    primitive->level = level <= 0.0 ? 0 : level >= kLevelFull ? kLevelFull : roundLevelHalfAway(level);
}
