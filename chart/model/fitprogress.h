// The progress box of a nonlinear fit: a box without a modal loop that shows
// the curve, the iterations so far and the current merit, with a Cancel
// button. The fit sends request 290 with its record for the opening (an
// iteration count of 0) and for every update, and request 291 at its end;
// each update lets the box take one waiting message of its own, so that
// Cancel can be pressed while the fit runs.
#pragma once
#include <cstdint>

#include "framework/windows/form.h"

// Owned by the fit, zero-initialised by it; the box lives in `form`, whose
// user data points back at the record.
struct FitProgress {
    QplForm form;
    int32_t curve;
    int32_t iterations;
    double merit;
    int16_t cancel;    // 1 once Cancel was pressed; never cleared by the box
    int16_t invisible; // the box could not be opened: updates do nothing
};

// Items of the box (template 0 of "RSCNONL").
namespace fitprogressitem {
constexpr int16_t iterations = 3, cancel = 4, merit = 6, curve = 8;
} // namespace fitprogressitem

// Request 290: opens the box for an iteration count of 0, else shows the
// count and the merit and dispatches one waiting message of the box.
// Request 291: hides and closes the box. Always 1.
int32_t handleFitProgressRequest(FitProgress* progress, int32_t request);
// The box's form callback: Cancel (item 4) sets the cancel flag.
int16_t onFitProgressEvent(QplForm* form, int16_t item);
