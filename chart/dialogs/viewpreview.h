// The preview of the 3-D view dialog: its state, the wireframe or shaded
// scene (the chart's box, a pie's drum) turned and projected by the view
// the dialog holds, the refusal of views that turn a face away, the two
// handles of the light and the eye, and the picture.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct Chart;
struct QplImageData;
struct RecordList;
struct Vgc;

// One handle: its rectangle in item coordinates (y from the item's top).
struct ViewHandle {
    int16_t active;
    Rect box;
};

// Owned by the dialog for its lifetime; points at the chart, owns nothing
// (the preview primitives live in the chart's primitive-list slot).
struct ViewDialogState {
    Rect preview; // item coordinates
    int32_t grabX, grabY;
    ViewHandle light;
    ViewHandle eye;
    int16_t shadingPercent;
    int16_t viewScale;
    double angles[3]; // degrees
    double savedAngles[3];
    int16_t shadingAvailable;
    int16_t projection; // ProjectionKind
    int16_t pie;
    double halfHeight;       // cm
    double halfWidth;        // cm
    double extent;           // cm, the larger side of the scene
    double shownExtent;      // cm, half the span the picture shows: at least the extent, more where the turned
                             // and projected scene needs it to keep clear of the frame
    double depth;            // cm
    double lightPosition[3]; // drawing units
    double secondPoint[3];
    double eyeBlock[7]; // eyeX, eyeY, eyeDistance, the four oblique factors
    double savedEye[7];
    int32_t rimX[33];
    int32_t rimZ[33];
    int32_t primitiveCount;
    Chart* chart;
};

namespace viewfield {
constexpr int eyeX = 0, eyeY = 1, eyeDistance = 2;
} // namespace viewfield

// Fills the state from the chart's view and its saved scene box (the pie's
// rim too); the preview rectangle from the item's size.
void initViewState(ViewDialogState* state, Chart* chart, int32_t itemWidth, int32_t itemHeight);
// A new projection chosen (pies keep 0): the angles and the eye it brings.
// 1 when the projection changed.
int16_t chooseProjection(ViewDialogState* state, int16_t projection);
// Builds the preview anew in the chart's primitive list for the item that
// changed (5 and 6: the light and eye handles); 0 when the view was refused
// and the values before the change came back (built once with them, even
// when they are refused as well), 1 otherwise.
int16_t rebuildViewPreview(ViewDialogState* state, int16_t item);
// Places both handles from the light and the eye; a light handle pushed
// back into the preview gives the light its centre.
void placeViewHandles(ViewDialogState* state, int32_t lightSize[2], int32_t eyeSize[2]);
// The light, and the eye, from the centre of its handle.
void lightFromHandle(ViewDialogState* state);
void eyeFromHandle(ViewDialogState* state);
// Keeps a handle rectangle inside the preview.
void keepInPreview(const ViewDialogState* state, Rect* box);
// Paints the preview at (x, y) of the item: the white framed background,
// the faces, then the handle images (null: not drawn) in their colours. The
// faces are drawn at the scale of the shown extent, which keeps the scene
// clear of the frame at every turn: a scene whose corners reach farther
// from its centre than the extent (a deep one, a pie's drum) is drawn
// smaller, the same at every turn; a projection that draws it larger than
// it is (a near eye) smaller still.
void paintViewPreview(Vgc* vgc, const ViewDialogState* state, const QplImageData* lightImage,
                      const QplImageData* eyeImage, int32_t x, int32_t y);
