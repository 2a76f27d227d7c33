// The 3-D view of a chart under the names of the scene code. The stored
// view (ChartView) keeps them in fields of its own names:
//
//   sceneOn, shadingOn            workWords[0], workWords[1]
//   projection (ProjectionKind)   viewFlag (projectionkind, viewprojection.h)
//   eyeX, eyeY, eyeDistance       extents[0], [1], [2] (drawing units)
//   obliqueX, obliqueY,           work[0], [1], [2], [3] (derived from the
//     halfObliqueX, halfObliqueY    eye, recomputed by adaptViewToExtent)
//   angleX, angleY, angleZ        angles[0], [1], [2] (radians)
//   lightX, lightY, lightZ        set1[0], [1], [2] (drawing units)
//   shadingPercent                set1[3] (0..100)
//   secondPoint (x, y, z)         set2[0], [1], [2]
//   viewScale                     set2[3]
//   overflowSeen                  workWord
//
// Fields of the Chart: sceneBox = depthExtent (the layout widens it while it
// lays out the axes), sceneCentre = depthWork[0..2], optionFlags =
// stateFlags (0x1000 overflow, 0x800 out of memory), polarFlags =
// layoutMode, pieOptions = the low 16 bits of valueBoxes[0].value1 (the
// legend arrangement and option bytes: 0x1000 labels around the pie, 0x2000
// labels in two columns, 0x8000 a pie of one value). The rotation matrix is
// recomputed whenever it is used; the scene box of the previous preparation
// lives in the chart's scene work record (scene3dwork.h).
#pragma once
#include <cstdint>

#include "chart/model/chart.h"

inline int16_t& sceneOn(ChartView& v) { return v.workWords[0]; }
inline int16_t& shadingOn(ChartView& v) { return v.workWords[1]; }
inline int16_t& sceneProjection(ChartView& v) { return v.viewFlag; }
inline double& eyeX(ChartView& v) { return v.extents[0]; }
inline double& eyeY(ChartView& v) { return v.extents[1]; }
inline double& eyeDistance(ChartView& v) { return v.extents[2]; }
inline double& obliqueX(ChartView& v) { return v.work[0]; }
inline double& obliqueY(ChartView& v) { return v.work[1]; }
inline double& halfObliqueX(ChartView& v) { return v.work[2]; }
inline double& halfObliqueY(ChartView& v) { return v.work[3]; }
inline double* lightPosition(ChartView& v) { return v.set1; }
inline double& shadingPercent(ChartView& v) { return v.set1[3]; }
inline double* secondPoint(ChartView& v) { return v.set2; }
inline double& viewScale(ChartView& v) { return v.set2[3]; }
inline int16_t& overflowSeen(ChartView& v) { return v.workWord; }

inline ExtentBox& sceneBox(Chart* chart) { return chart->depthExtent; }
inline int32_t* sceneCentre(Chart* chart) { return chart->depthWork; }
inline uint16_t pieOptions(const Chart* chart) { return static_cast<uint16_t>(chart->valueBoxes[0].value1 & 0xFFFF); }

// Chart::kindFlags bits the scene reads.
namespace scenekind {
constexpr uint32_t view3D = 0x01;
constexpr uint32_t pie = 0x02;
constexpr uint32_t noAxisBox = 0x80;
} // namespace scenekind

// The whole-scene bits: a pie's label options, and the template curve's
// option bits (of which 0x1000000 keeps the legend parts 10022 and 10023
// upright all the same).
namespace wholescene {
constexpr uint16_t pieBits = 0x1000 | 0x2000 | 0x8000;
constexpr uint32_t templateBits = 0x400000 | 0x800000 | 0x1000000 | 0x2000000;
constexpr uint32_t keepLegendUpright = 0x1000000;
} // namespace wholescene
