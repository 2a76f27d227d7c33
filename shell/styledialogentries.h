// The line, marker and fill dialogs of the graph editor as the preferences'
// style set pages open them, in the preferences' unit and colour model, and
// the colour model dialog of the preferences' colour model button.
#pragma once
#include <cstdint>

#include "chart/model/stylesets.h"

int16_t editPreferenceLineStyle(LineStyleEntry* line, int16_t unit);
// The dialog's second confirm counts as a confirm: the pages select nothing.
int16_t editPreferenceMarker(MarkerEntry* marker, LineStyleEntry* outline, FillStyleEntry* fill);
int16_t editPreferenceFill(FillStyleEntry* fill, int16_t allowedKinds);
// The colour model of new documents; every model may be chosen.
int16_t editPreferenceColourModel(int16_t* model);
