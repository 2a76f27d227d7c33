// The program settings and the defaults of every record of the settings file.
#include "shell/programsettings.h"

#include <cstring>
#include <string>

#include "chart/model/chartpreferences.h"
#include "chart/model/stylesets.h"
#include "framework/files/directories.h"
#include "framework/files/places.h"
#include "framework/resources/reslib.h"
#include "graph/editor/graphexportoptions.h"
#include "graph/model/graphprefs.h"
#include "graphics/vgc.h"
#include "platform/prf/national.h"
#include "resources/stringids.h"
#include "table/tableprefs.h"

// Sets the program's settings to their defaults and later fits them to the machine they run on.
// setPreferenceDefaults fills this global and also the graph, table and chart preferences, the
// graph export options and the curve style sets, which live elsewhere. settleDialogFolders and
// checkBitmapModes then correct single values in place, against the folders that exist and the
// bitmap depths the screen reports. Both must come after the values they correct are set, because
// setting the defaults again overwrites their result.
ProgramSettings programSettings;

namespace {

// The out buffer must hold kMaxPath bytes. A longer path is cut to kMaxPath - 1 characters, so the
// copy with its terminating zero still fits.
void joinDir(char* out, const char* programDir, StringId folder) {
    std::string path = std::string(programDir) + "/" + getResString(folder);
    if (path.size() >= static_cast<size_t>(kMaxPath)) path.resize(kMaxPath - 1);
    std::memcpy(out, path.c_str(), path.size() + 1);
}

ImportOptions defaultImportOptions(char thousands, char decimal) {
    ImportOptions options;
    options.kind = ImportKind::text;
    options.options = 0x79;
    options.quote1 = 0x22;
    options.quote2 = 0;
    options.separator = 0;
    options.lineStep = 10;
    options.skipLines = 0;
    // The cast keeps a separator character above 127 from turning negative where char is signed.
    options.thousandsChar = static_cast<unsigned char>(thousands);
    options.decimalChar = static_cast<unsigned char>(decimal);
    return options;
}

// The best bitmap colour mode the screen shows: 4, else 2, else 0.
int16_t bestBitmapMode() {
    const intptr_t capabilities = queryDriverValue(kDeviceScreen, kQueryBitmapDepths);
    if (capabilities & 0x10) return 4;
    if (capabilities & 0x4) return 2;
    return 0;
}

} // namespace

// Changes only the folders the dialogs open in; the four base folders stay as they are, even if
// they don't exist.
void settleDialogFolders() {
    ProgramSettings& s = programSettings;
    char start[kMaxPath];
    getStartDirectory(start);
    // Without a start directory there is nothing to fall back on, so every folder keeps its value.
    if (!start[0]) return;
    for (char* dir : {s.lastOpenDir, s.templateSaveDir, s.importDir, s.macroDir, s.graphicsImportDir, s.exportDir,
                      s.tableExportDir})
        if (!dir[0] || !dirExists(dir)) std::memcpy(dir, start, std::strlen(start) + 1);
}

void setPreferenceDefaults(const char* programDir) {
    ProgramSettings& s = programSettings;
    // Clears everything first, so this has to stay ahead of the assignments below.
    s = ProgramSettings{};
    joinDir(s.documentsDir, programDir, ids::graph::graphicsFolderName);
    joinDir(s.templatesDir, programDir, ids::graph::templatesFolderName);
    joinDir(s.tablesDir, programDir, ids::graph::tablesFolderName);
    joinDir(s.macrosDir, programDir, ids::graph::macrosFolderName);
    // The dialog folders are copies of the base folders, which must therefore be joined before
    // this point.
    std::strcpy(s.lastOpenDir, s.documentsDir);
    std::strcpy(s.graphicsImportDir, s.documentsDir);
    std::strcpy(s.exportDir, s.documentsDir);
    std::strcpy(s.templateSaveDir, s.templatesDir);
    std::strcpy(s.importDir, s.tablesDir);
    std::strcpy(s.tableExportDir, s.tablesDir);
    std::strcpy(s.macroDir, s.macrosDir);
    prf::NationalSettings country = prf::queryNationalSettings();
    s.importDefaults = defaultImportOptions(country.thousandsSeparator, country.decimalSeparator);
    // The exchange options share the quotes and the national separators of the import defaults and
    // differ only in the three fields set next.
    s.exchangeOptions = s.importDefaults;
    s.exchangeOptions.options = 0x21;
    s.exchangeOptions.separator = 9;
    s.exchangeOptions.lineStep = 0;
    // The preference keeps its default (92) while the screen driver starts
    // at its own 80; the settings file's value sets both.
    s.clipboardBitmapMode = bestBitmapMode();
    // The export starts at 24 bits per pixel, so that colours come out.
    graphExportOptions() = GraphExportOptions{};

    GraphPreferences& graph = graphPreferences();
    graph.drawingQuality = 1;
    graph.makeBackups = 1;
    graph.undoOn = 1;
    graph.undoBytes = 200000;
    graph.undoSteps = 20;
    graph.unit = 0;
    graph.paperFormat = 0;
    graph.orientation = 1;
    graph.textSize = 12000;
    graph.returnToPointer = 1;
    graph.rotationStep = 50;
    graph.preferenceFlags = 0x4D;
    graph.recalculateAfterLoad = 0;
    // New shapes show: a thin black outline and no fill, until the line and
    // fill style commands choose others.
    graph.defaultLine = ElementLineAttr{{0, 0, 0, 255}, 0, linebits::pack(0, 0, 0, linemode::drawn)};
    graph.defaultFill = ElementFillAttr{};

    TablePreferences& table = tablePreferences;
    table.undoOn = 1;
    table.viewOption = 1;
    table.formulaLine = 1;
    table.formatLine = 1;
    table.autoNaming = 1;
    table.fontSize = 12000;
    table.missingEnabled = 0;
    table.missingMarker[0] = 0;
    table.makeBackups = 1;
    table.missingNumeric = 0;
    table.roleOptions = 0x2601;
    std::strcpy(table.rolePattern, "X/Y");

    ChartPreferences& chart = chartPreferences;
    // A freshly constructed object supplies the built-in values. They are copied field by field,
    // so a chart preference not named here keeps its current value.
    const ChartPreferences builtIn;
    chart.textSize = builtIn.textSize;
    chart.plotAreaColour = builtIn.plotAreaColour;
    chart.secondAreaColour = builtIn.secondAreaColour;
    chart.axisOriginX = builtIn.axisOriginX;
    chart.axisOriginY = builtIn.axisOriginY;
    chart.axisLength = builtIn.axisLength;
    chart.otherAxisLength = builtIn.otherAxisLength;
    chart.zeroInRange = true;
    chart.newChartOptions = 0x263E;
    std::strcpy(chart.rolePattern, "X/Y");
    for (int i = 0; i < 3; ++i) {
        chart.titleStyles[i] = builtIn.titleStyles[i];
        chart.titleTexts[i].clear();
    }

    curveStyleSets = defaultCurveStyleSets();
}

// Bit n of the capabilities stands for mode n, so mode 4 needs 0x10. An unsupported mode drops
// straight to 0, not to the next best: mode 4 with capabilities 0x7 gives 0, although mode 2 is
// offered.
int16_t limitBitmapMode(intptr_t capabilities, int16_t mode) {
    if (mode == 1 && (capabilities & 0x2)) return 1;
    if (mode == 2 && (capabilities & 0x4)) return 2;
    if (mode == 4 && (capabilities & 0x10)) return 4;
    return 0;
}

// Unlike limitBitmapMode, this tests mode 0 too, through bit 0x1. An unknown mode such as 3 gets
// an empty mask and so yields false.
bool offersBitmapMode(intptr_t capabilities, int16_t mode) {
    const intptr_t bit = mode == 0 ? 0x1 : mode == 1 ? 0x2 : mode == 2 ? 0x4 : mode == 4 ? 0x10 : 0;
    return (capabilities & bit) != 0;
}

// A mode that bestBitmapMode chose passes unchanged while the screen reports the same depths; a
// value from another source may fall to 0.
void checkBitmapModes() {
    const intptr_t capabilities = queryDriverValue(kDeviceScreen, kQueryBitmapDepths);
    programSettings.clipboardBitmapMode = limitBitmapMode(capabilities, programSettings.clipboardBitmapMode);
    graphExportOptions().depthCode = limitBitmapMode(capabilities, graphExportOptions().depthCode);
}
