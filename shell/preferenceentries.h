// The dialogs that the preferences open but other modules own: the line,
// fill and marker styles, the colour model, the column roles, the link
// options, the chart text styles and the number format of charts. The
// modules fill this table as they land; a page disables the button of an
// empty slot.
#pragma once
#include <cstdint>
#include <string>

#include "chart/model/stylesets.h"
#include "text/charstyle.h"

struct PreferenceDialogOps {
    // The line style of a curve in the dialog unit; 1 when confirmed.
    int16_t (*editLineStyle)(LineStyleEntry* line, int16_t unit);
    // A curve's marker with its outline and fill; 1 when confirmed.
    int16_t (*editMarker)(MarkerEntry* marker, LineStyleEntry* outline, FillStyleEntry* fill);
    // A fill in the given mode; 1 when confirmed.
    int16_t (*editFillPattern)(FillStyleEntry* fill, int16_t mode);
    // The colour model of new documents (0 to 3); 1 when confirmed.
    int16_t (*editColourModel)(int16_t* model);
    // A column role pattern (at most `limit` bytes with its end) and its
    // flags; 1 when confirmed.
    int16_t (*editColumnRoles)(char* pattern, uint16_t* flags, int32_t limit);
    // The link options of new charts, bits of the chart flags.
    int16_t (*editLinkOptions)(uint16_t* chartFlags);
    // The three text style slots of new charts with their texts.
    int16_t (*editChartTextStyles)(CharStyle styles[3], std::string texts[3]);
    // The decimal and thousands characters of chart numbers, offering the
    // country's.
    int16_t (*editNumberFormat)(char* decimal, char* thousands);
};

// Installs `ops` (kept, not copied); null empties every slot.
void setPreferenceDialogOps(const PreferenceDialogOps* ops);
// The installed table, or an empty one: never null.
const PreferenceDialogOps& getPreferenceDialogOps();

// The wrappers the pages call: 0 (nothing changed) for an empty slot.
int16_t runLineStyleDialog(LineStyleEntry* line, int16_t unit);
int16_t runMarkerDialog(MarkerEntry* marker, LineStyleEntry* outline, FillStyleEntry* fill);
int16_t runFillPatternDialog(FillStyleEntry* fill, int16_t mode);
int16_t runColourModelDialog(int16_t* model);
int16_t runColumnRolesDialog(char* pattern, uint16_t* flags, int32_t limit);
int16_t runLinkOptionsDialog(uint16_t* chartFlags);
int16_t runChartTextStylesDialog(CharStyle styles[3], std::string texts[3]);
int16_t runNumberFormatDialog(char* decimal, char* thousands);
