// The line, marker and fill dialogs of the graph editor as the preferences'
// style set pages open them, in the preferences' unit and colour model, and
// the colour model dialog of the preferences' colour model button, and the
// title form on the default titles of new charts.
#pragma once
#include <cstdint>

#include <string>

#include "chart/model/stylesets.h"
#include "text/charstyle.h"

int16_t editPreferenceLineStyle(LineStyleEntry* line, int16_t unit);
// The dialog's second confirm counts as a confirm: the pages select nothing.
int16_t editPreferenceMarker(MarkerEntry* marker, LineStyleEntry* outline, FillStyleEntry* fill);
int16_t editPreferenceFill(FillStyleEntry* fill, int16_t allowedKinds);
// The colour model of new documents; every model may be chosen.
int16_t editPreferenceColourModel(int16_t* model);
// The default titles of new charts (plain texts) in the chart title form,
// without angles and boxes; 1 when confirmed (texts and styles replaced).
int16_t editPreferenceTitles(CharStyle styles[3], std::string texts[3]);
