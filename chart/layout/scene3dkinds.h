// The scene operations of each primitive kind: what a kind measures into
// the scene box and how it is projected (the emission runs them through
// this table beside the kind's conversion into graph elements).
//
//   kind          measured points          projection
//   1 line        both                     both; a line whose owner face
//                                          was dropped is dropped too
//   2 quad        all 4                    all 4, then shaded
//   3 marker      the centre               the centre; the size follows the
//                                          eye under central projection
//   4 ellipse     its four axis ends       all 5, then shaded
//   5 polyline,   all                      all, then shaded unless the level
//   7 polygon                              is -1
//   8 text        none                     its 4 corners, then shaded (may
//                                          be dropped as a back face)
//   9 image       the first two            the first two
#pragma once
#include <cstdint>

struct Chart;
struct ChartPrimitive;
struct ExtentBox;

struct SceneKindOps {
    void (*measure)(ExtentBox* box, const ChartPrimitive* primitive);
    // Projects by the chart's view and sets the chart's overflow bit when the
    // view's overflowSeen is set afterwards.
    void (*project)(Chart* chart, ChartPrimitive* primitive);
};

// The operations of a kind, or null for kinds that have none (0, 6, 10..15).
const SceneKindOps* findSceneKindOps(uint32_t kind);
// Through the table; kinds without operations do nothing.
void measurePrimitive3D(ExtentBox* box, const ChartPrimitive* primitive);
void projectPrimitive3D(Chart* chart, ChartPrimitive* primitive);
