// The 3-D view dialog of a chart: projection, angles, eye, light and
// shading with a live preview; OK changes the chart as one undo step.
#pragma once
#include <cstdint>

struct Chart;
struct QplWindow;
struct ViewDialogState;
struct GraphDocument;

// Item numbers of the dialog (template 0 of "RSCROT").
namespace rotateitem {
constexpr int16_t preview = 4, lightImage = 5, eyeImage = 6, angleY = 7, angleX = 8, projections = 13;
constexpr int16_t lightZ = 16, shading = 18, ok = 19, numbers = 22, distance = 23, unit = 24, cancel = 25;
} // namespace rotateitem

// Items of the numbers dialog (template 1 of "RSCROT").
namespace viewnumberitem {
constexpr int16_t lightX = 3, lightY = 5, lightZ = 7, angleX = 13, angleY = 14, eyeX = 18, eyeHeight = 20;
constexpr int16_t distance = 22, ok = 27, cancel = 28, sceneHeight = 31, sceneWidth = 33, sceneDepth = 34;
} // namespace viewnumberitem

// The dialog on the chart of the graph window: 1 when the user confirmed
// and the change was applied (the chart recomputed), 0 otherwise. The
// chart's primitive list is its own again on every way out.
int16_t rotateViewDialog(QplWindow* window, Chart* chart);

// The numbers dialog on the state: 1 when confirmed (the values that pass
// their tests taken), 0 on Cancel or when the form cannot open.
int16_t runViewNumbers(ViewDialogState* state, GraphDocument* document);
