// Projecting the turned scene onto the drawing plane by the view's
// projection (scene3dview.h names the fields). Unlike the renderers' view
// projection (viewprojection.h), which clamps, the scene keeps the projected
// value and reports a coordinate beyond the scene's limits through the
// view's overflowSeen.
#pragma once

struct ChartPoint;
struct ChartView;

// The oblique factors from the eye: eyeX / eyeDistance, eyeY / eyeDistance
// and their halves; 0 when the eye distance is 0 or not a number.
void computeObliqueFactors(ChartView& view);
// x and y of the point projected in place, z unchanged:
//   0 nothing; 3 x - z obliqueX, y - z obliqueY; 2 the same with the half
//   factors; 1 toward the eye, (D x - z eyeX) / h and (D y - z eyeY) / h
//   with D the eye distance and h = D - z, or 0.0001 unless h > 0.
// Results are truncated. One beyond -6000000..6000000 sets overflowSeen
// and is stored all the same (within the int32 range; a result that is
// not a number leaves the coordinate as it was).
void projectPoint3D(ChartView& view, ChartPoint* point);
