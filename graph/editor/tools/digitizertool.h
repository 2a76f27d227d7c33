// The digitizer tool: reads data values off a picture in the graph window.
// Four reference points (X1, X2 on the x axis, Y1, Y2 on the y axis) are
// placed and given their values in the calibration dialog; every further
// click becomes a data point written into a new table window.
#pragma once
#include <cstdint>

struct DigitizerState;
struct GraphDocument;
struct QplWindow;

// Starts the tool on the document's view: deselects, shows its note and
// takes the view's messages until it ends.
void startDigitizerTool(GraphDocument* document);
// The same, from the view (the graph window command).
void startDigitizerCommand(QplWindow* view);
// Ends the tool: its marks erased, its state freed, the view's own
// handler back.
void endDigitizerTool(QplWindow* view);
// The view's handler while the tool runs.
int32_t digitizerHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);
// The running tool's state, or null.
DigitizerState* activeDigitizer();

// The calibration dialog: the values and scales of the reference points;
// 1 when confirmed (the values stored in `state`).
int16_t runCalibrationDialog(DigitizerState* state);
