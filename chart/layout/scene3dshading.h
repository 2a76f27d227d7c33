// Shading of the projected faces of the 3-D scene by the view's light, and
// the removal of faces seen from the back.
#pragma once

struct ChartPrimitive;
struct ChartView;

// Scales the vector to unit length; a vector of length 0 stays as it is.
void normalizeVector3D(double* x, double* y, double* z);
// The brightness factor of a face with the normal and the centre: 1.0 when
// the light lies behind the face (or the normal or the way to the light has
// no length), else 1 - shadingPercent * cos / 100 with cos the cosine
// between the normal and the way from the centre to the light.
double lightFactor(ChartView& view, const double normal[3], const double centre[3]);
// Applied to a face after its projection. Without shading every face but
// polygons, polylines, texts and element 19998 gets level 255 (full
// colour). With the scene on, a face whose corners run clockwise (twice
// signed area 0 or below; a face of fewer than 4 points counts as front) is
// dropped when it has draw flag 0x0004. Quadrilaterals, and filled
// polygons, polylines and ellipses whose level is not -1, then get their
// level times lightFactor, rounded and held in 0..255 (shadingPercent 0:
// 255). Texts are never shaded (their level is their length).
void shadePrimitive(ChartView& view, ChartPrimitive* primitive);
