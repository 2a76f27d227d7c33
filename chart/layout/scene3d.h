// Preparing a chart's 3-D scene before its output list becomes graph
// elements: the scene is measured into the scene box, its centre fixed, the
// view adapted to the new size, and every point moved so that the centre is
// the origin. The emission then turns the list (rotatePrimitives3D,
// primitives3d.h) and projects and shades each primitive by its kind
// (scene3dkinds.h). The view's fields under the scene's names are listed in
// scene3dview.h.
#pragma once
#include <cstdint>

struct Chart;
struct ExtentBox;

// Measures the scene (pies: their sector polygons; other charts: plot
// items, axes 4..19, the parts 19997 and 19998 and the items above 30200,
// with the vertical and depth axis lines in a box of their own), fixes the
// centre, moves the eye in front of and not below the scene, adapts the
// view (adaptViewToExtent), keeps the box for the next preparation and
// subtracts the centre from every point. A range that nothing widened
// becomes 0..1, so an empty scene is not moved. Stops where a measure or a
// move meets the chart's overflow bit.
void prepareScene3D(Chart* chart);
// The centre (x, y) that prepareScene3D will fix for the scene as it now
// stands; the chart is not changed. False on the overflow bit.
bool findSceneCentre(Chart* chart, int32_t centre[2]);
// Rescales the view by the change of the scene box since the previous
// preparation: the eye's x offset follows the width under central
// projection, the light and the second point's x follow the width, the
// eye's y offset the height (central projection) and the eye distance the
// depth (oblique projections). A scale whose old or new size is 0 or
// unknown (a flat scene has depth 0) keeps the value. Going back to the box
// before the latest rescale, with the view as that rescale left it, gives
// back the view before it exactly (an undone size change leaves no
// rounding behind). Then the oblique factors are derived from the eye.
void adaptViewToExtent(Chart* chart);
// The parts (by element id) that the emission projects with the scene:
// axes and plot items, the page parts 19997 and 19998 and the axis parts.
bool turnsWithScene(int32_t id);
// The box the parts that turn and project with the scene will cover once
// drawn (the scene measured and centred as prepareScene3D will, turned by
// the view angles and projected by the view adapted to the box), in the
// chart's own coordinates, and the box the same points cover as laid out
// (flat). Lines without a level, which the emission leaves out, are not
// measured. The chart is not changed. False when nothing would be drawn or
// the chart's overflow bit is set.
bool measureDrawnScene(Chart* chart, ExtentBox* drawn, ExtentBox* flat);
