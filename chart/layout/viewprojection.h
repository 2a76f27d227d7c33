// The view projection of a chart's third dimension: a record prepared from
// the chart's 3-D view that turns a point by the three view angles and
// projects it onto the page (orthographic, central or oblique). The
// renderers use it for painter's-order decisions and for the on-page size
// of 3-D boxes.
//
// View fields under the names of this code (chartnames.h): viewAngles =
// view.angles, viewEyeX, viewEyeY, viewDistance = view.extents[0..2]
// (drawing units), projection = view.viewFlag; horizontalLayout = stateFlags
// 0x8000 (chartstate::turned).
#pragma once
#include <cstdint>

struct Chart;
struct ExtentBox;

// ChartView::viewFlag, the projection of the chart's view.
namespace projectionkind {
constexpr int16_t none = 0;
constexpr int16_t central = 1;
constexpr int16_t halfOblique = 2;
constexpr int16_t oblique = 3;
} // namespace projectionkind

// Filled by setupViewProjection; callers keep it on their stack.
struct ViewProjection {
    double angleX;
    double angleY;
    double angleZ;
    int16_t projection;
    // Times 16384, row i the coefficients of input coordinate i (x, y, z)
    // for the outputs x, y, z.
    int32_t rotationMatrix[3][3];
    double eyeX;
    double eyeY;
    double eyeDistance; // at least 1.0
    double obliqueX;
    double obliqueY;
    double halfObliqueX;
    double halfObliqueY;
};

// The projection's limit: central projection clamps x and y here.
inline constexpr int32_t kProjectionLimit = 6000000;

void setupViewProjection(const Chart* chart, ViewProjection* view);
// The view by which a layout decides which faces of the scene the viewer
// sees (which side of the plot an axis stands on, which walls stand in
// front): the chart's angles and, for an oblique projection, its slant; a
// central projection is looked at from infinitely far. The eye of a central
// projection follows the scene's size, and only once the scene has been
// laid out (adaptViewToExtent, scene3d.h): taken during the layout it is the
// eye of the computation before, so that one view chose one side or the
// other after different earlier views. This one depends on the view alone.
void setupFacingView(const Chart* chart, ViewProjection* view);
// The turn about y by angleY, then about x by angleX, then about z by
// angleZ, times 16384, each entry rounded (halves away from zero): the
// scene's matrix (rotationmatrix.h); angles that are not finite numbers turn
// nothing.
void buildRotationMatrix(ViewProjection* view);
// The point through the matrix, each output rounded from its sum / 16384.
void rotateViewPoint(const ViewProjection* view, int32_t* x, int32_t* y, int32_t* z);
// x and y projected by the view's projection (z unchanged), truncated
// toward zero; central projection clamps to +-6000000.
void projectViewPoint(const ViewProjection* view, int32_t* x, int32_t* y, int32_t z);
void rotateAndProjectPoint(const ViewProjection* view, int32_t* x, int32_t* y, int32_t* z);
// After turning and projecting both points: 1 when the first lies to the
// right of the second (with the chart's axes exchanged: above it).
int16_t isDepthFlippedOnScreen(const Chart* chart, const ViewProjection* view, int32_t x1, int32_t y1, int32_t z1,
                               int32_t x2, int32_t y2, int32_t z2);
// The box becomes the bounding box of its corners turned and projected
// about its centre in x and y; its depth range is kept.
void projectExtentBox(const Chart* chart, ExtentBox* box);
