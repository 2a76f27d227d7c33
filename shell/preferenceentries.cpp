// The preferences' entries into the dialogs of other modules.
#include "shell/preferenceentries.h"

namespace {

// Global: the installed table of dialog entries, one for the program.
const PreferenceDialogOps* dialogOps = nullptr;

// Calls one slot of the installed table, or returns 0 when no table or no function is there. The
// slot is named by a member pointer, so one test serves every wrapper below. Arguments go by
// value; results come back through the pointers among them.
template <class Slot, class... Args>
int16_t callSlot(Slot PreferenceDialogOps::*slot, Args... args) {
    if (!dialogOps || !(dialogOps->*slot)) return 0;
    return (dialogOps->*slot)(args...);
}

} // namespace

void setPreferenceDialogOps(const PreferenceDialogOps* ops) { dialogOps = ops; }
// With no table installed this refers to a static table whose slots are all null, so callers can
// test a slot without testing the table first.
const PreferenceDialogOps& getPreferenceDialogOps() {
    static constexpr PreferenceDialogOps kNone{};
    return dialogOps ? *dialogOps : kNone;
}

int16_t runLineStyleDialog(LineStyleEntry* line, int16_t unit) {
    return callSlot(&PreferenceDialogOps::editLineStyle, line, unit);
}
int16_t runMarkerDialog(MarkerEntry* marker, LineStyleEntry* outline, FillStyleEntry* fill) {
    return callSlot(&PreferenceDialogOps::editMarker, marker, outline, fill);
}
int16_t runFillPatternDialog(FillStyleEntry* fill, int16_t mode) {
    return callSlot(&PreferenceDialogOps::editFillPattern, fill, mode);
}
int16_t runColourModelDialog(int16_t* model) { return callSlot(&PreferenceDialogOps::editColourModel, model); }
int16_t runColumnRolesDialog(char* pattern, uint16_t* flags, int32_t limit) {
    return callSlot(&PreferenceDialogOps::editColumnRoles, pattern, flags, limit);
}
int16_t runLinkOptionsDialog(uint16_t* chartFlags) {
    return callSlot(&PreferenceDialogOps::editLinkOptions, chartFlags);
}
// The array parameters are pointers to the caller's first elements, so the dialog edits the
// caller's own three styles and texts.
int16_t runChartTextStylesDialog(CharStyle styles[3], std::string texts[3]) {
    return callSlot(&PreferenceDialogOps::editChartTextStyles, styles, texts);
}
int16_t runNumberFormatDialog(char* decimal, char* thousands) {
    return callSlot(&PreferenceDialogOps::editNumberFormat, decimal, thousands);
}
