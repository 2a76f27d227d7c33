// The progress box of a long chart computation: a box without a modal loop
// that shows a caption, the current item and "current of total", with a
// stop button. The computation sends request 289 with its state for every
// update; each update lets the box take one waiting message of its own, so
// that it stays responsive while the computation runs.
//
//     ProgressBoxState state{};
//     state.caption = "...";
//     state.total = n;
//     for (i = 1; i <= n && !state.stopFlag; ++i) {
//         state.current = i;
//         state.itemText = name;
//         sendWindowMessage(view, chartrequest::progress, &state, 0);
//         ...
//     }
//     endProgressBox(&state);
#pragma once
#include <cstdint>

#include "framework/windows/form.h"

// Owned by the sender, zero-initialised by it; the box lives in `form`, whose
// user data points back at the state. The texts belong to the sender and
// must stay valid until the next update or the box's end.
struct ProgressBoxState {
    QplForm form;
    const char* itemText; // the current item, or null
    const char* caption;  // or null
    int16_t stopFlag;     // 1 once the stop button was pressed; never cleared by the box
    int32_t current;
    int32_t total;
};

// Items of the box (template 0 of "RSCFLIST").
namespace progressboxitem {
constexpr int16_t current = 4, total = 5, caption = 7, itemText = 8, stop = 10;
} // namespace progressboxitem

// Opens the box on the first call and shows the state; later calls show the
// current value and item, take the stop button's state and dispatch one
// waiting message of the box. 1, or 0 when the box cannot be opened or shown.
int32_t showProgressBox(ProgressBoxState* state);
// The box's form callback: the stop button (item 10) sets the stop flag and
// is handled (-1); every other item is left to the form.
int16_t progressBoxEvent(QplForm* form, int16_t item);
// Hides and destroys the box, if it is open; the state stays the sender's.
void endProgressBox(ProgressBoxState* state);
