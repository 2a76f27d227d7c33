// The style dialogs for the preferences.
#include "shell/styledialogentries.h"

#include "graph/editor/colourmodeldialog.h"
#include "graph/editor/styles/fillpatterndialog.h"
#include "graph/editor/styles/linestyle.h"
#include "graph/editor/styles/markerdialog.h"
#include "graph/model/graphprefs.h"

int16_t editPreferenceLineStyle(LineStyleEntry* line, int16_t unit) {
    LineStyleRecord record = lineRecordOf(*line);
    record.secondButton = 0;
    int16_t colourAllowed = 1;
    int16_t model = graphPreferences().colourModel;
    if (!editLineStyle(&model, unit, &record, &colourAllowed, 1)) return 0;
    *line = packLineRecord(record, *line);
    return 1;
}

int16_t editPreferenceMarker(MarkerEntry* marker, LineStyleEntry* outline, FillStyleEntry* fill) {
    MarkerRecord edited{marker->size, marker->symbol};
    int16_t model = graphPreferences().colourModel;
    if (!editMarker(&model, graphPreferences().unit, 0, &edited, outline, fill, 1)) return 0;
    marker->size = edited.size;
    marker->symbol = static_cast<int16_t>(edited.symbol);
    return 1;
}

int16_t editPreferenceFill(FillStyleEntry* fill, int16_t allowedKinds) {
    int16_t model = graphPreferences().colourModel;
    return editFillPattern(&model, graphPreferences().unit, fill, allowedKinds);
}

int16_t editPreferenceColourModel(int16_t* model) { return editColorModel(model, 1); }
