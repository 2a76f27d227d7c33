// Page-to-device transforms of a graphics context, the matrix stack, the two
// clip calls and the rotation of points about a centre.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "graphics/point.h"

struct Vgc;
struct VgcTransform;

// An integer fraction num / den standing for one matrix element.
struct MatrixRatio {
    int32_t num;
    int32_t den;
};

using TransformPointFn = void (*)(const VgcTransform* t, int32_t x, int32_t y, int32_t* outX, int32_t* outY);
using TransformPointsFn = int32_t (*)(const VgcTransform* t, const Point* in, Point* out, int32_t n);
using TransformRectFn = void (*)(const VgcTransform* t, const Rect* in, Rect* out);
using TransformLengthFn = int32_t (*)(const VgcTransform* t, int32_t length);

// A 2x3 affine matrix (m11, m12, m21, m22, dx, dy; x' = x m11 + y m21 + dx,
// y' = x m12 + y m22 + dy) with the integer forms and functions chosen for it
// by initTransformFuncs. Part of the context; holds no resources.
struct VgcTransform {
    double matrix[6];
    int16_t rounding; // 1 round to nearest, 0 truncate
    int16_t rotation; // tenths of a degree, 0..3599
    double scaleX;
    double scaleY;
    MatrixRatio m11Ratio;
    MatrixRatio m12Ratio;
    MatrixRatio m21Ratio;
    MatrixRatio m22Ratio;
    int32_t dxInt;
    int32_t dyInt;
    int16_t axisAligned; // rotation is a multiple of 900
    TransformPointFn point;
    TransformPointsFn points;
    TransformRectFn rect;
    TransformLengthFn lengthX;
    TransformLengthFn lengthY;
};

// A rotation about a centre, as the graph elements use it.
struct Rotation {
    double sin;
    double cos;
    int32_t cx;
    int32_t cy;
    int16_t angle; // tenths of a degree
};

// The matrix that changes nothing.
inline constexpr double kIdentityMatrix[6] = {1, 0, 0, 1, 0, 0};

void setVgcMapping(Vgc* vgc, int32_t originX, int32_t originY, int16_t unitsPerInchX, int16_t unitsPerInchY);
void setVgcMatrix(Vgc* vgc, const double matrix[6]);
void setVgcRounding(Vgc* vgc, int16_t flag);
// Pushes a matrix; only the top entry of the stack takes part in the transform.
// A push onto a full stack (5 entries) and a pop of an empty one are ignored.
void pushVgcMatrix(Vgc* vgc, const double matrix[6]);
void popVgcMatrix(Vgc* vgc);
void replaceTopMatrix(Vgc* vgc, const double matrix[6]);
// Recomputes toLogical, toDevice, fromLogical and driverMatrix.
void updateVgcTransform(Vgc* vgc);
// Prepares `block` from its matrix with the context's rounding.
void initTransformFuncs(const Vgc* vgc, VgcTransform* block);

// Drawing bounds in logical device units (screen escape 0); nothing with noClip.
void setVgcDrawBounds(Vgc* vgc, const Rect* rect);
// A rectangular clip in page units (escape 11); null clears it; nothing with noClip.
void setVgcClipRect(Vgc* vgc, const Rect* rect);

void initRotation(int32_t cx, int32_t cy, int16_t angle, Rotation* out);
void rotatePoint(int32_t* x, int32_t* y, const Rotation& rotation);

// Combines two matrices: a point goes through `first`, then through `second`.
void combineMatrices(const double first[6], const double second[6], double out[6]);
