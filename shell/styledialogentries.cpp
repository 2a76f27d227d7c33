// The style dialogs for the preferences.
#include "shell/styledialogentries.h"

#include "chart/dialogs/titledialog.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "graph/editor/colourmodeldialog.h"
#include "graph/editor/styles/fillpatterndialog.h"
#include "graph/editor/styles/linestyle.h"
#include "graph/editor/styles/markerdialog.h"
#include "graph/model/graphprefs.h"

// Runs the style dialogs on the entries of the preferences and returns nonzero when the dialog was
// confirmed. The line, marker and fill dialogs start from a local copy of the preferred colour
// model, so a model changed there is not written back here. Line styles, marker size and symbol,
// and titles are edited in copies and stored only after a nonzero result.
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
    // Outline and fill are the caller's own entries, handed straight to the dialog; only size and
    // symbol go through the copy.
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

namespace {

// The default titles are plain texts; the form shows and gives markup, in
// which a slash is written twice.
std::string markupOfPlain(const std::string& text) {
    // Text km/h becomes km//h; plainOfMarkup turns it back.
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '/') out += '/';
    }
    return out;
}
std::string plainOfMarkup(const char* markup) {
    std::string out;
    for (const char* p = markup ? markup : ""; *p; ++p) {
        out += *p;
        // Skips the second slash of a pair; a single slash is kept, so three in a row give two.
        if (p[0] == '/' && p[1] == '/') ++p;
    }
    return out;
}

} // namespace

int16_t editPreferenceTitles(CharStyle styles[3], std::string texts[3]) {
    constexpr int16_t kFirstTitle = 20001;
    char* owned[3] = {};
    bool copied = true;
    // The first failed copy ends the loop, and the form is then not shown.
    for (int i = 0; i < 3 && copied; ++i) copied = setString(&owned[i], markupOfPlain(texts[i]).c_str()) != 0;
    int16_t angles[3] = {kNoTitleAngle, kNoTitleAngle, kNoTitleAngle};
    CharStyle edited[3] = {styles[0], styles[1], styles[2]};
    const int16_t confirmed = copied ? runTitleForm(nullptr, owned, edited, angles, nullptr, kFirstTitle) : 0;
    if (confirmed)
        for (int i = 0; i < 3; ++i) {
            texts[i] = plainOfMarkup(owned[i]);
            styles[i] = edited[i];
        }
    // Frees the strings on both paths, after the confirmed texts have been read from them.
    for (char* text : owned) freeMem(text);
    return confirmed;
}
