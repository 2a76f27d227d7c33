// The program-wide settings that no lower module owns yet: start directories
// and those of the file dialogs, the defaults of the table import and of the
// clipboard exchange of tables, screen and clipboard rendering, the export
// defaults, the job window and the start-up options. The settings file loads
// and stores them; the modules that read them take them from here once they
// exist. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "framework/files/streamfile.h"
#include "table/importoptions.h"

struct ProgramSettings {
    // Start directories (documents, style templates, tables, macros) and the
    // flags that replace each by the directory last used in its dialog.
    char documentsDir[kMaxPath] = "";
    char templatesDir[kMaxPath] = "";
    char tablesDir[kMaxPath] = "";
    char macrosDir[kMaxPath] = "";
    int16_t rememberTablesDir = 1, rememberDocumentsDir = 1, rememberMacrosDir = 1, rememberTemplatesDir = 1;
    // The directories the dialogs last used.
    char lastOpenDir[kMaxPath] = "";
    char templateSaveDir[kMaxPath] = "";
    char importDir[kMaxPath] = "";
    char macroDir[kMaxPath] = "";
    char graphicsImportDir[kMaxPath] = "";
    char exportDir[kMaxPath] = ""; // export dialog, copy tool, batch print list
    char tableExportDir[kMaxPath] = "";
    char printerQueue[kMaxPath] = ""; // last chosen for printing
    // The Import table dialog's defaults (the second quote character too) and
    // the settings tables are exchanged with over the clipboard.
    ImportOptions importDefaults;
    ImportOptions exchangeOptions;
    int16_t screenResolution = 92; // dots per inch; the settings file sets the screen driver to it
    int16_t jobWindowOpen = 0;
    int32_t jobWindowRect[4] = {0, 0, -1, -1}; // x, y, width, height
    int16_t startWithNewTable = 0;
    int16_t startupOption = 0;
    // Graph defaults beside GraphPreferences: the system texts on new pages,
    // two window defaults and the chart-change question.
    int16_t fileNameText = 0, dateText = 0, timeText = 0;
    int16_t graphWindowDefaults[2] = {0, 0};
    int16_t askBeforeChartChange = 1;
    int16_t objectSnapping = 1;
    // Table defaults beside TablePreferences.
    int16_t tableOption = 1;
    int32_t tableUndoBytes = 50000;
    int32_t tableUndoSteps = 20;
    // Chart defaults beside ChartPreferences.
    int16_t chartOption = 0;
    int32_t shapeImportOption = 1;
    // Graph clipboard rendering.
    int16_t clipboardBitmapMode = 0; // 0, 1, 2 or 4
    int16_t clipboardResolution = 150;
    int16_t renderMetafile = 1, renderBitmap = 1;
    // Graphics export defaults.
    int16_t templateOption = 1;
    int16_t tableExportOption = 0;
    // The colour model of new documents, 0 to 3: RGB, as the screen shows
    // colours, until the user chooses another (3 is CMYK).
    int16_t newDocumentColourModel = 0;
    // The export options themselves are graphExportOptions().
};

// Global: the program's one set of settings, from setPreferenceDefaults to
// the end of the run.
extern ProgramSettings programSettings;

// Bits of GraphPreferences::preferenceFlags (record 71) that the settings
// file sets.
namespace prefflag {
constexpr int32_t olderSettingsRead = 0x1CB;
constexpr int32_t settingsLoaded = 0x200;
} // namespace prefflag

// The built-in defaults of every record the settings file carries: the
// program settings above, the graph, table and chart preferences and the
// curve style sets. The start directories lie below `programDir`; the
// country's number characters come from the national settings.
void setPreferenceDefaults(const char* programDir);
// The folders the file dialogs start in (the last ones used): with fresh
// settings, and wherever a remembered one no longer exists, the folder the
// program was started from.
void settleDialogFolders();

// A bitmap colour mode the screen's capabilities (static query 0 of the
// screen driver) allow: mode 1 with bit 0x2, 2 with 0x4, 4 with 0x10; every
// other case gives 0.
int16_t limitBitmapMode(intptr_t capabilities, int16_t mode);
// Whether the choice of a bitmap colour mode (0, 1, 2 or 4) is offered:
// the capability bit 0x1, 0x2, 0x4 or 0x10 is set.
bool offersBitmapMode(intptr_t capabilities, int16_t mode);
// Limits the clipboard and export bitmap colour modes to what the screen shows.
void checkBitmapModes();
