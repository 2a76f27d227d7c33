// Page-to-device transforms: the four blocks of a context, their integer
// forms and point, rectangle and length functions, the matrix stack, the clip
// calls and rotation about a centre.
#include "graphics/transform.h"

#include <bit>
#include <cmath>
#include <numbers>

#include "framework/base/muldiv.h"
#include "graphics/geometry.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"

namespace {

constexpr int32_t kRatioOne = 2147483647;
constexpr double kMatrixEpsilon = 0.0000001;

// Nearest integer, halves away from zero.
int32_t roundTransformHalfAway(long double v) { return static_cast<int32_t>(v < 0 ? v - 0.5L : v + 0.5L); }

int32_t roundOrTruncate(long double v, int16_t rounding) {
    return rounding ? roundTransformHalfAway(v) : static_cast<int32_t>(v);
}

MatrixRatio makeRatio(double v) {
    if (v >= -1.0 && v <= 1.0) return {roundTransformHalfAway(static_cast<long double>(v) * kRatioOne), kRatioOne};
    return {kRatioOne, roundTransformHalfAway(kRatioOne / static_cast<long double>(v))};
}

void pointGeneral(const VgcTransform* t, int32_t x, int32_t y, int32_t* outX, int32_t* outY) {
    const double* m = t->matrix;
    const long double lx = x, ly = y;
    *outX = roundOrTruncate(lx * m[0] + ly * m[2] + m[4], t->rounding);
    *outY = roundOrTruncate(lx * m[1] + ly * m[3] + m[5], t->rounding);
}

void pointScaleOnly(const VgcTransform* t, int32_t x, int32_t y, int32_t* outX, int32_t* outY) {
    if (t->rounding) {
        *outX = mulDivRound(x, t->m11Ratio.num, t->m11Ratio.den) + t->dxInt;
        *outY = mulDivRound(y, t->m22Ratio.num, t->m22Ratio.den) + t->dyInt;
    } else {
        *outX = mulDiv(x, t->m11Ratio.num, t->m11Ratio.den) + t->dxInt;
        *outY = mulDiv(y, t->m22Ratio.num, t->m22Ratio.den) + t->dyInt;
    }
}

int32_t pointsThrough(const VgcTransform* t, const Point* in, Point* out, int32_t n) {
    for (int32_t i = 0; i < n; ++i) t->point(t, in[i].x, in[i].y, &out[i].x, &out[i].y);
    return n;
}

// One coordinate's scaling by num / den, prepared once for a run of points.
// It gives what mulDiv (truncating) or mulDivRound gives, to the last bit:
// both are sign x floor((|v x num| + h) / |den|), with h = |den| / 2 when
// rounding and 0 when truncating, the sign negative when v x num and den
// differ in sign, saturated to the int32 range. The division is a multiply
// by a prepared reciprocal and a shift, exact for every dividend below 2^63
// (with l = ceil(log2 d) and m = floor(2^(63 + l) / d) + 1, m x n / 2^(63 + l)
// exceeds n / d by less than 1 / d), where the two functions divide in
// extended precision for every coordinate: a long polyline spent a sixth of
// its drawing time there.
struct AxisScale {
    int64_t num = 0;
    uint64_t half = 0;
    uint64_t reciprocal = 0;
    int shift = 63;
    bool negativeDen = false;
};

using WideUnsigned = unsigned __int128;

AxisScale prepareAxisScale(MatrixRatio r, int16_t rounding) {
    AxisScale a;
    const uint64_t divisor = r.den < 0 ? -static_cast<uint64_t>(static_cast<int64_t>(r.den)) : r.den;
    a.num = r.num;
    a.half = rounding ? divisor / 2 : 0;
    a.shift = 63 + std::bit_width(divisor - 1);
    a.reciprocal = static_cast<uint64_t>((WideUnsigned{1} << a.shift) / divisor + 1);
    a.negativeDen = r.den < 0;
    return a;
}

int32_t scaleOnAxis(const AxisScale& a, int32_t v) {
    const int64_t p = v * a.num; // |p| <= 2^62
    const uint64_t magnitude = (p < 0 ? 0 - static_cast<uint64_t>(p) : static_cast<uint64_t>(p)) + a.half;
    const auto q = static_cast<uint64_t>((WideUnsigned{a.reciprocal} * magnitude) >> a.shift);
    if ((p < 0) != a.negativeDen && p != 0) return q >= uint64_t{1} << 31 ? INT32_MIN : -static_cast<int32_t>(q);
    return q >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(q);
}

// The points of a block that only scales and moves (pointScaleOnly for
// every point, in one loop).
int32_t pointsScaleOnly(const VgcTransform* t, const Point* in, Point* out, int32_t n) {
    if (t->m11Ratio.den == 0 || t->m22Ratio.den == 0) return pointsThrough(t, in, out, n);
    const AxisScale sx = prepareAxisScale(t->m11Ratio, t->rounding);
    const AxisScale sy = prepareAxisScale(t->m22Ratio, t->rounding);
    const int32_t dx = t->dxInt, dy = t->dyInt;
    for (int32_t i = 0; i < n; ++i) {
        out[i].x = scaleOnAxis(sx, in[i].x) + dx;
        out[i].y = scaleOnAxis(sy, in[i].y) + dy;
    }
    return n;
}

int32_t lengthAlongX(const VgcTransform* t, int32_t length) {
    return roundOrTruncate(std::fabs(t->scaleX) * static_cast<long double>(length), t->rounding);
}

int32_t lengthAlongY(const VgcTransform* t, int32_t length) {
    return roundOrTruncate(t->scaleY * static_cast<long double>(length), t->rounding);
}

// The corner goes through the general function even for scale-only blocks,
// and width and height are never swapped.
void rectThrough(const VgcTransform* t, const Rect* in, Rect* out) {
    Rect r;
    pointGeneral(t, in->x, in->y, &r.x, &r.y);
    r.w = t->lengthX(t, in->w);
    r.h = t->lengthY(t, in->h);
    *out = r;
}

void computeRotation(VgcTransform* block) {
    const double* m = block->matrix;
    if (m[0] == 0 || m[3] == 0) {
        block->rotation = m[2] < 0 ? 2700 : 900;
        block->scaleX = std::fabs(m[1]);
        block->scaleY = std::fabs(m[2]);
    } else if (m[1] == 0 || m[2] == 0) {
        block->rotation = m[0] < 0 ? 1800 : 0;
        block->scaleX = std::fabs(m[0]);
        block->scaleY = std::fabs(m[3]);
    } else {
        const double a = std::atan(-m[2] / m[0]);
        const double c = std::cos(a);
        block->scaleX = std::fabs(m[0] / c);
        block->scaleY = std::fabs(m[3] / c);
        int32_t rotation = roundTransformHalfAway(-a * 1800.0 / std::numbers::pi);
        if (m[0] < 0) rotation += 1800;
        if (rotation < 0) rotation += 3600;
        block->rotation = static_cast<int16_t>(rotation);
    }
}

// The driver's matrix, or the identity when the driver gives none.
const double* queryDriverMatrix(Vgc* vgc) {
    auto* m = reinterpret_cast<const double*>(queryVgcValue(vgc, kQueryMatrix));
    return m ? m : kIdentityMatrix;
}

void invertMatrix(const double m[6], double out[6]) {
    const double det = m[0] * m[3] - m[1] * m[2];
    if (det == 0) return;
    out[0] = m[3] / det;
    out[1] = -m[1] / det;
    out[2] = -m[2] / det;
    out[3] = m[0] / det;
    out[4] = (m[2] * m[5] - m[3] * m[4]) / det;
    out[5] = (m[1] * m[4] - m[0] * m[5]) / det;
}

void copyMatrix(const double in[6], double out[6]) {
    for (int i = 0; i < 6; ++i) out[i] = in[i];
}

} // namespace

void combineMatrices(const double a[6], const double b[6], double out[6]) {
    double r[6];
    r[0] = a[0] * b[0] + a[1] * b[2];
    r[1] = a[0] * b[1] + a[1] * b[3];
    r[2] = a[2] * b[0] + a[3] * b[2];
    r[3] = a[2] * b[1] + a[3] * b[3];
    r[4] = a[4] * b[0] + a[5] * b[2] + b[4];
    r[5] = a[4] * b[1] + a[5] * b[3] + b[5];
    copyMatrix(r, out);
}

void initTransformFuncs(const Vgc* vgc, VgcTransform* block) {
    for (double& e : block->matrix)
        if (e > -kMatrixEpsilon && e < kMatrixEpsilon) e = 0;
    computeRotation(block);
    const double* m = block->matrix;
    block->rounding = vgc->roundCoordinates;
    block->m11Ratio = makeRatio(m[0]);
    block->m12Ratio = makeRatio(m[1]);
    block->m21Ratio = makeRatio(m[2]);
    block->m22Ratio = makeRatio(m[3]);
    block->dxInt = roundTransformHalfAway(m[4]);
    block->dyInt = roundTransformHalfAway(m[5]);
    block->axisAligned = block->rotation % 900 == 0;
    const bool scaleOnly = block->m12Ratio.num == 0 && block->m21Ratio.num == 0;
    block->point = scaleOnly ? pointScaleOnly : pointGeneral;
    block->points = scaleOnly ? pointsScaleOnly : pointsThrough;
    block->rect = rectThrough;
    block->lengthX = lengthAlongX;
    block->lengthY = lengthAlongY;
}

void updateVgcTransform(Vgc* vgc) {
    double p[6];
    copyMatrix(vgc->matrixTop >= 0 ? vgc->matrixStack[vgc->matrixTop] : kIdentityMatrix, p);

    const auto resX = static_cast<double>(queryVgcValue(vgc, kQueryResolutionX));
    const auto resY = static_cast<double>(queryVgcValue(vgc, kQueryResolutionY));
    const double upiX = vgc->unitsPerInch[0], upiY = vgc->unitsPerInch[1];
    const double sx = upiX != 0 ? resX / upiX : 1.0;
    const double sy = upiY != 0 ? resY / upiY : 1.0;
    const double s[6] = {sx, 0, 0, sy, vgc->pageOrigin.x * sx, vgc->pageOrigin.y * sy};
    combineMatrices(p, s, p);
    combineMatrices(p, vgc->userMatrix, p);
    copyMatrix(p, vgc->toLogical.matrix);

    const double* d = queryDriverMatrix(vgc);
    copyMatrix(d, vgc->driverMatrix.matrix);
    combineMatrices(p, d, vgc->toDevice.matrix);

    invertMatrix(vgc->toLogical.matrix, vgc->fromLogical.matrix);

    initTransformFuncs(vgc, &vgc->toDevice);
    initTransformFuncs(vgc, &vgc->toLogical);
    initTransformFuncs(vgc, &vgc->fromLogical);
    initTransformFuncs(vgc, &vgc->driverMatrix);
}

void setVgcMapping(Vgc* vgc, int32_t originX, int32_t originY, int16_t unitsPerInchX, int16_t unitsPerInchY) {
    vgc->pageOrigin = {originX, originY};
    vgc->unitsPerInch[0] = unitsPerInchX;
    vgc->unitsPerInch[1] = unitsPerInchY;
    updateVgcTransform(vgc);
}

void setVgcMatrix(Vgc* vgc, const double matrix[6]) {
    copyMatrix(matrix, vgc->userMatrix);
    updateVgcTransform(vgc);
}

void setVgcRounding(Vgc* vgc, int16_t flag) {
    vgc->roundCoordinates = flag;
    updateVgcTransform(vgc);
}

void pushVgcMatrix(Vgc* vgc, const double matrix[6]) {
    if (vgc->matrixTop + 1 >= kMatrixStackSize) return;
    ++vgc->matrixTop;
    copyMatrix(matrix, vgc->matrixStack[vgc->matrixTop]);
    updateVgcTransform(vgc);
}

void popVgcMatrix(Vgc* vgc) {
    if (vgc->matrixTop < 0) return;
    --vgc->matrixTop;
    updateVgcTransform(vgc);
}

void replaceTopMatrix(Vgc* vgc, const double matrix[6]) {
    if (vgc->matrixTop < 0) return;
    copyMatrix(matrix, vgc->matrixStack[vgc->matrixTop]);
    updateVgcTransform(vgc);
}

void setVgcDrawBounds(Vgc* vgc, const Rect* rect) {
    if (vgc->noClip) return;
    Rect device;
    vgc->driverMatrix.rect(&vgc->driverMatrix, rect, &device);
    sendVgcEscape(vgc, kEscapeDrawBounds, reinterpret_cast<intptr_t>(&device));
}

void setVgcClipRect(Vgc* vgc, const Rect* rect) {
    if (vgc->noClip) return;
    if (!rect) {
        sendVgcEscape(vgc, kEscapeClip, 0);
        return;
    }
    Point outline[5];
    rectToPolygon(*rect, outline);
    vgc->toDevice.points(&vgc->toDevice, outline, vgc->clipPolygon, 5);
    sendVgcEscape(vgc, kEscapeClip, 1);
}

void initRotation(int32_t cx, int32_t cy, int16_t angle, Rotation* out) {
    const double radians = angle / 10.0 * std::numbers::pi / 180.0;
    out->sin = std::sin(radians);
    out->cos = std::cos(radians);
    out->cx = cx;
    out->cy = cy;
    out->angle = angle;
}

void rotatePoint(int32_t* x, int32_t* y, const Rotation& r) {
    const double dx = *x - r.cx;
    const double dy = *y - r.cy;
    const double nx = dx * r.cos + dy * r.sin + r.cx;
    const double ny = -dx * r.sin + dy * r.cos + r.cy;
    *x = static_cast<int32_t>(nx);
    *y = static_cast<int32_t>(ny);
}
