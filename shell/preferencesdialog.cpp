// The preferences notebook ("RSCPREF"). Every page shows the dialog's copies
// of the settings; page handlers and buttons change only the copies, and OK
// reads the pages back and hands the copies over in one go.
#include "shell/preferencesdialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "chart/model/chartpreferences.h"
#include "chart/model/stylesets.h"
#include "framework/files/places.h"
#include "views/colourdialog.h"
#include "views/fileselect.h"
#include "framework/resources/reslib.h"
#include "framework/windows/canvas.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/notebookpages.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphexportoptions.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/units.h"
#include "graph/model/graphprefs.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"
#include "shell/exchangeoptions.h"
#include "shell/fontlistfile.h"
#include "shell/preferenceentries.h"
#include "shell/programsettings.h"
#include "shell/stylesetpages.h"
#include "table/tableprefs.h"
#include "text/textformatdialog.h"

namespace {

constexpr int16_t kPreferencesDialogFormFlags = 5;
constexpr int16_t kNotebookItem = 2, kOkItem = 3;

struct PageSpec {
    int templateIndex;
    int16_t helpPanel;
};
// Indexed by prefpage, not by template number: the third page, for example, uses template 5.
// addPages reads row k here together with row k of kPageHandlers, so the two arrays must keep the
// same order.
constexpr PageSpec kPages[prefpage::count] = {
    {1, 22110}, {2, 22111}, {5, 22112}, {6, 22115}, {9, 22118}, {3, 22114}, {4, 22113}, {7, 22116}, {8, 22117},
};

namespace general {
// Item numbers on the page's form. undoFirst to undoLast, 8 to 12, is a run that is enabled as one
// with the undo box; the fields undoBytes (9) and undoSteps (11) lie inside it.
constexpr int16_t keepTool = 2, askChart = 3, font = 4, pageFormat = 5, undo = 7, undoFirst = 8, undoBytes = 9,
                  undoSteps = 11, undoLast = 12, fileName = 15, date = 16, time = 17, backup = 18, snapping = 19,
                  colourModel = 20;
} // namespace general
namespace directory {
// Three runs of four items, one item per directory k: the field is 2 + k, its chooser 6 + k and
// its "fixed" box 10 + k. For the tables, k = 2, these are 4, 8 and 12.
constexpr int16_t firstField = 2, firstChoose = 6, firstFixed = 10;
} // namespace directory
namespace startup {
constexpr int16_t newGraph = 3, newTable = 4, option = 5, fontList = 8, reopen = 10, noName = 12, numberBehind = 13,
                  numberInFront = 14;
} // namespace startup
namespace clipboard {
// The items 6 to 9, from firstMode on, belong to the four entries of kBitmapModes in order.
constexpr int16_t metafile = 3, bitmap = 4, firstMode = 6, resolution = 10, textAsText = 12, exchange = 13;
} // namespace clipboard
namespace screen {
constexpr int16_t width = 4, resolution = 7, best = 10, normal = 11, fast = 12;
} // namespace screen
namespace table {
// As on the general page, the items undoFirst to undoLast (13 to 17) are enabled together with the
// undo box.
constexpr int16_t formulaLine = 2, defaultText = 4, missing = 5, font = 7, formatLine = 8, naming = 10, undo = 12,
                  undoFirst = 13, undoBytes = 14, undoSteps = 16, undoLast = 17, option = 18, missingNumeric = 19,
                  roles = 20;
} // namespace table
namespace chart {
constexpr int16_t plotColour = 2, secondColour = 3, font = 4, textStyles = 5, originX = 8, axisLength = 11,
                  originY = 14, otherAxes = 17, option = 19, zeroInRange = 20, recalculate = 21, link = 22,
                  numberFormat = 23, sideBySide = 25, stacked = 27, roles = 28;
// Entry k shows the length that chartLength returns for k, so both must keep this order, in which
// axisLength (11) comes after originY (14). The item following each one, 9, 15, 12 and 18, shows
// the unit name.
constexpr int16_t kLengthItems[4] = {originX, originY, axisLength, otherAxes};
} // namespace chart

// The setting holds a value from this array, not a position in it: choosing the fourth item stores
// 4, not 3.
constexpr int16_t kBitmapModes[4] = {0, 1, 2, 4};
constexpr uint16_t kSideBySide = 0x4000, kStacked = 0x8000;
constexpr uint32_t kMetafileTextAsCurves = exportflag::alternativeDriver;
// The undo fields count in steps of 1000 bytes, not 1024.
constexpr int32_t kUndoByteStep = 1000;

// The dialog's copies and the forms that show them.
struct PreferencesEdit {
    // The forms start zeroed because closeAll tests `open` on every page, including those that
    // were never added.
    QplForm book{};
    QplForm pages[prefpage::count]{};
    ProgramSettings settings;
    GraphExportOptions exportOptions;
    GraphPreferences graph;
    TablePreferences table;
    ChartPreferences chart;
    // Both style set pages hold a pointer to this member, so the whole struct must stay at one
    // address while the dialog is open.
    CurveStyleSets styles;
    StyleSetPage lineSetPage{};
    StyleSetPage fillSetPage{};
    // Screen width in pixels, read once when the dialog starts; the screen page converts between
    // width in centimetres and resolution with it.
    int32_t screenPixels = 0;
};

// Global: the page the dialog showed last (first page at start), and the
// running dialog, for its help and for scripts.
int16_t lastPage = 0;
// Set only while runForm is running, and null at any other time.
PreferencesEdit* running = nullptr;

// Valid for the notebook form and for pages whose user data is the edit struct. The line and fill
// set pages carry a StyleSetPage instead, so their handlers must not use this.
PreferencesEdit* editOf(QplForm* form) { return static_cast<PreferencesEdit*>(form->userData); }

// Both ends are included: 8 to 12 switches five items.
void enableRange(QplForm* form, int16_t first, int16_t last, int16_t on) {
    for (int16_t i = first; i <= last; ++i) enableFormItem(form, i, on);
}

// Reads the leading number of a field: "12 abc" gives 12, while text without a number gives the
// fallback. Values outside the 32-bit range are limited to its ends rather than wrapped.
int32_t readInt(QplForm* form, int16_t item, int32_t fallback) {
    char text[32] = {};
    getFormItemText(form, item, text, sizeof text);
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end == text ? fallback : static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// ---- general ----------------------------------------------------------------

void showGeneral(QplForm* f, const PreferencesEdit& e) {
    // The box is the opposite of the preference: it is checked when the tool is kept, that is,
    // when returnToPointer is 0. storeGeneral turns it round again.
    setFormItemChecked(f, general::keepTool, e.graph.returnToPointer ? 0 : 1);
    setFormItemChecked(f, general::snapping, e.settings.objectSnapping);
    setFormItemChecked(f, general::askChart, e.settings.askBeforeChartChange);
    setFormItemChecked(f, general::undo, e.graph.undoOn);
    // The division drops the remainder, so 65536 bytes show as 65, and OK then stores 65000.
    setFormItemInt(f, general::undoBytes, e.graph.undoBytes / kUndoByteStep);
    setFormItemInt(f, general::undoSteps, e.graph.undoSteps);
    // The undo fields start out matching the box; generalItem keeps them matching when the user
    // clicks it.
    enableRange(f, general::undoFirst, general::undoLast, e.graph.undoOn);
    setFormItemChecked(f, general::fileName, e.settings.fileNameText);
    setFormItemChecked(f, general::date, e.settings.dateText);
    setFormItemChecked(f, general::time, e.settings.timeText);
    setFormItemChecked(f, general::backup, e.graph.makeBackups);
    enableFormItem(f, general::colourModel, getPreferenceDialogOps().editColourModel != nullptr);
}

// Reads back only the boxes and number fields. The font, page format and colour model were already
// written to the copies by their dialogs in generalItem.
void storeGeneral(QplForm* f, PreferencesEdit& e) {
    e.graph.returnToPointer = isFormItemChecked(f, general::keepTool) ? 0 : 1;
    e.settings.objectSnapping = isFormItemChecked(f, general::snapping);
    e.settings.askBeforeChartChange = isFormItemChecked(f, general::askChart);
    e.graph.undoOn = isFormItemChecked(f, general::undo);
    // The upper limit, 2147483, keeps the multiplication below within 32 bits. A field without a
    // number keeps the old size.
    const int32_t kilobytes =
        std::clamp(readInt(f, general::undoBytes, e.graph.undoBytes / kUndoByteStep), 0, INT32_MAX / kUndoByteStep);
    e.graph.undoBytes = kilobytes * kUndoByteStep;
    // At least one undo step is kept: an empty field, 0 and negative numbers all give 1.
    e.graph.undoSteps = std::max(1, readInt(f, general::undoSteps, 1));
    e.settings.fileNameText = isFormItemChecked(f, general::fileName);
    e.settings.dateText = isFormItemChecked(f, general::date);
    e.settings.timeText = isFormItemChecked(f, general::time);
    e.graph.makeBackups = isFormItemChecked(f, general::backup);
}

int16_t generalItem(QplForm* f, int16_t item) {
    PreferencesEdit& e = *editOf(f);
    // Built anew for each event from the dialog's copy, so a colour model just chosen on the
    // general page already counts for the next font dialog, before OK is pressed.
    ColourModelPair model{e.settings.newDocumentColourModel, 1};
    switch (item) {
        case general::undo: enableRange(f, general::undoFirst, general::undoLast, isFormItemChecked(f, item)); break;
        case general::font: chooseFont(&model, &e.graph.textFontId, &e.graph.textSize); break;
        case general::pageFormat: pageFormatDialog(&e.graph.orientation, &e.graph.unit, &e.graph.paperFormat); break;
        case general::colourModel: runColourModelDialog(&e.settings.newDocumentColourModel); break;
        default: break;
    }
    return item;
}

// ---- directories ------------------------------------------------------------

// Documents, templates, tables, macros.
void directoryFields(ProgramSettings& s, char* start[4], char* last[4], int16_t* remember[4]) {
    start[0] = s.documentsDir, last[0] = s.lastOpenDir, remember[0] = &s.rememberDocumentsDir;
    start[1] = s.templatesDir, last[1] = s.templateSaveDir, remember[1] = &s.rememberTemplatesDir;
    start[2] = s.tablesDir, last[2] = s.importDir, remember[2] = &s.rememberTablesDir;
    start[3] = s.macrosDir, last[3] = s.macroDir, remember[3] = &s.rememberMacrosDir;
}

// The field and its chooser can be used only while the row's "fixed" box is checked; otherwise the
// program goes on with the directory used last.
void enableDirectory(QplForm* f, int16_t k) {
    const int16_t fixed = isFormItemChecked(f, static_cast<int16_t>(directory::firstFixed + k));
    enableFormItem(f, static_cast<int16_t>(directory::firstField + k), fixed);
    enableFormItem(f, static_cast<int16_t>(directory::firstChoose + k), fixed);
}

void showDirectories(QplForm* f, PreferencesEdit& e) {
    char* start[4];
    char* last[4];
    int16_t* remember[4];
    directoryFields(e.settings, start, last, remember);
    for (int16_t k = 0; k < 4; ++k) {
        const auto field = static_cast<int16_t>(directory::firstField + k);
        // One less than the buffer, leaving room for the closing zero that storeDirectories needs
        // when it reads the text back.
        setFormItemLimit(f, field, kMaxPath - 1);
        // A row that follows the last used directory shows that one; a fixed row shows its start
        // directory.
        setFormItemText(f, field, *remember[k] ? last[k] : start[k]);
        setFormItemChecked(f, static_cast<int16_t>(directory::firstFixed + k), *remember[k] ? 0 : 1);
        enableDirectory(f, k);
    }
}

void storeDirectories(QplForm* f, PreferencesEdit& e) {
    char* start[4];
    char* last[4];
    int16_t* remember[4];
    directoryFields(e.settings, start, last, remember);
    for (int16_t k = 0; k < 4; ++k) {
        *remember[k] = isFormItemChecked(f, static_cast<int16_t>(directory::firstFixed + k)) ? 0 : 1;
        // For a row that is not fixed, the disabled field shows the last directory, which must not
        // overwrite the stored start directory.
        if (*remember[k]) continue;
        getFormItemText(f, static_cast<int16_t>(directory::firstField + k), start[k], kMaxPath);
        // A fixed directory also becomes the last used one, so it is in force at once instead of
        // at the next start. The copy takes the full kMaxPath bytes, so each of these settings
        // must be an array of at least that size.
        std::memcpy(last[k], start[k], kMaxPath);
    }
}

// Refuses every name, so the file selector offers directories but no files.
int16_t listNoFiles(const char*, int16_t) { return 0; }

// Lets the user pick a directory with the ordinary file selector. Only the field on the page
// changes; the copy of the settings follows in storeDirectories on OK.
void choosePreferencesDialogDirectory(QplForm* f, int16_t k) {
    const auto field = static_cast<int16_t>(directory::firstField + k);
    char dir[kMaxPath] = "";
    getFormItemText(f, field, dir, kMaxPath);
    char name[kMaxPath] = "";
    // The request holds plain pointers into this string and the filter text, so both must live
    // until selectFile has returned.
    const std::string title = getResString(ids::graph::chooseDirectoryTitle);
    const std::string filter = getResString(ids::graph::directoryFilter);
    const char* filters[1] = {filter.c_str()};
    FileRequest request;
    initFileRequest(&request);
    // The user picks a directory, not a file, so the selection has to be accepted with the name
    // left empty.
    request.acceptEmptyName = 1;
    request.title = title.c_str();
    request.filterCount = 1;
    request.filterTexts = filters;
    request.acceptFile = listNoFiles;
    // The name is thrown away and only the directory is used. When the selector is cancelled, the
    // field keeps its text.
    if (selectFile(&request, dir, kMaxPath, name, kMaxPath)) setFormItemText(f, field, dir);
}

// A click on a "fixed" box switches its row, a click on a chooser opens the selector for it.
// Subtracting the start of the run gives the row: item 12 is box 2, the tables.
int16_t directoriesItem(QplForm* f, int16_t item) {
    if (item >= directory::firstFixed && item < directory::firstFixed + 4)
        enableDirectory(f, static_cast<int16_t>(item - directory::firstFixed));
    else if (item >= directory::firstChoose && item < directory::firstChoose + 4)
        choosePreferencesDialogDirectory(f, static_cast<int16_t>(item - directory::firstChoose));
    return item;
}

// ---- start-up -----------------------------------------------------------------

void showStartup(QplForm* f, const PreferencesEdit& e) {
    // Two separate choices share these flags: bit 0x1 is reopening, bits 0x20 and 0x40 are the
    // place of the number in names.
    const int32_t flags = e.graph.preferenceFlags;
    int16_t document = startup::newGraph;
    // Reopening wins over a new table when both are set, and a new graph is what remains when
    // neither is.
    if (flags & 0x1)
        document = startup::reopen;
    else if (e.settings.startWithNewTable)
        document = startup::newTable;
    setFormItemChecked(f, document, 1);
    setFormItemChecked(f, startup::option, e.settings.startupOption);
    int16_t naming = startup::noName;
    // If both naming bits were set, the number in front would win, since just one item is checked.
    if (flags & 0x20)
        naming = startup::numberInFront;
    else if (flags & 0x40)
        naming = startup::numberBehind;
    setFormItemChecked(f, naming, 1);
}

void storeStartup(QplForm* f, PreferencesEdit& e) {
    // A reference, so the changes below go straight into the copied graph preferences.
    int32_t& flags = e.graph.preferenceFlags;
    e.settings.startWithNewTable = isFormItemChecked(f, startup::newTable);
    flags = isFormItemChecked(f, startup::reopen) ? flags | 0x1 : flags & ~0x1;
    // Both naming bits are cleared before one is set, so changing the choice cannot leave both.
    // With flags 0x41 and "number in front" checked, 0x41 becomes 0x01, then 0x21, and
    // numberedNames gets 0x20.
    flags &= ~0x60;
    if (isFormItemChecked(f, startup::numberInFront)) flags |= 0x20;
    if (isFormItemChecked(f, startup::numberBehind)) flags |= 0x40;
    // Keeps the separate naming field in step with the two bits; whoever changes one must change
    // the other.
    e.graph.numberedNames = static_cast<int16_t>(flags & 0x60);
    e.settings.startupOption = isFormItemChecked(f, startup::option);
}

// Unlike the other items, the font list button acts at once: the file is written to the settings
// directory when it is pressed, and Cancel does not take it back. Nothing is written when the
// directory is not found or cannot be made.
int16_t startupItem(QplForm* f, int16_t item) {
    if (item == startup::fontList) {
        char dir[kMaxPath] = "";
        if (getSettingsDir(dir) && makeSettingsDir()) writeFontListFile(dir);
    }
    (void)f;
    return item;
}

// ---- clipboard ----------------------------------------------------------------

void showClipboard(QplForm* f, const PreferencesEdit& e) {
    const intptr_t capabilities = queryDriverValue(kDeviceScreen, kQueryBitmapDepths);
    setFormItemChecked(f, clipboard::metafile, e.settings.renderMetafile);
    setFormItemChecked(f, clipboard::bitmap, e.settings.renderBitmap);
    for (int16_t k = 0; k < 4; ++k) {
        const auto item = static_cast<int16_t>(clipboard::firstMode + k);
        // Modes that the screen driver does not offer are disabled. The stored mode is still
        // checked below, even if its item is disabled, so that OK keeps it.
        enableFormItem(f, item, offersBitmapMode(capabilities, kBitmapModes[k]) ? 1 : 0);
        if (e.settings.clipboardBitmapMode == kBitmapModes[k]) setFormItemChecked(f, item, 1);
    }
    setFormItemInt(f, clipboard::resolution, e.settings.clipboardResolution);
    setFormItemChecked(f, clipboard::textAsText, 1);
    enableFormItem(f, clipboard::textAsText, e.settings.renderMetafile);
}

void storeClipboard(QplForm* f, PreferencesEdit& e) {
    ProgramSettings& s = e.settings;
    s.renderMetafile = isFormItemChecked(f, clipboard::metafile);
    s.renderBitmap = isFormItemChecked(f, clipboard::bitmap);
    // With none of the four items checked, the earlier mode stays.
    for (int16_t k = 0; k < 4; ++k)
        if (isFormItemChecked(f, static_cast<int16_t>(clipboard::firstMode + k)))
            s.clipboardBitmapMode = kBitmapModes[k];
    // A field without a number gives 150. The limits 35 and 5000 also make sure that the value
    // fits the 16-bit setting.
    s.clipboardResolution = static_cast<int16_t>(std::clamp(readInt(f, clipboard::resolution, 150), 35, 5000));
    if (s.renderMetafile) {
        if (isFormItemChecked(f, clipboard::textAsText))
            e.exportOptions.flags &= ~kMetafileTextAsCurves;
        else
            e.exportOptions.flags |= kMetafileTextAsCurves;
    }
}

int16_t clipboardItem(QplForm* f, int16_t item) {
    if (item == clipboard::metafile) enableFormItem(f, clipboard::textAsText, isFormItemChecked(f, item));
    // Edits the copy inside the dialog's settings, so the exchange options reach the program only
    // with OK.
    if (item == clipboard::exchange) editExchangeOptions(&editOf(f)->settings.exchangeOptions);
    return item;
}

// ---- screen ---------------------------------------------------------------------

void setQualityChoice(QplForm* f, int16_t quality) {
    // Any quality of 2 or more shows as best and anything below 1 as fast. storeScreen writes back
    // only 2, 1 or 0.
    const int16_t item = quality >= 2 ? screen::best : quality == 1 ? screen::normal : screen::fast;
    setFormItemChecked(f, item, 1);
}

void showScreen(QplForm* f, const PreferencesEdit& e) {
    setQualityChoice(f, e.graph.drawingQuality);
    setFormItemInt(f, screen::resolution, e.settings.screenResolution);
    // The guard avoids a division by zero. For a screen 1920 pixels wide at a resolution of 96,
    // the width is 1920 * 2.54 / 96 = 50.8 cm.
    if (e.settings.screenResolution > 0)
        setFormItemNumber(f, screen::width, "%.1f", e.screenPixels * 2.54 / e.settings.screenResolution);
}

// The width field is not read here: screenItem has already turned a typed width into a resolution,
// and the resolution is what is stored.
void storeScreen(QplForm* f, PreferencesEdit& e) {
    e.graph.drawingQuality = isFormItemChecked(f, screen::best) ? 2 : isFormItemChecked(f, screen::normal) ? 1 : 0;
    const int32_t resolution = readInt(f, screen::resolution, e.settings.screenResolution);
    // A number outside 1 to 32767 is ignored and the earlier resolution kept, since the setting
    // has 16 bits and later serves as a divisor.
    if (resolution > 0 && resolution <= INT16_MAX) e.settings.screenResolution = static_cast<int16_t>(resolution);
}

// A typed screen width (limited to 10 .. 100 cm) gives the resolution.
int16_t screenItem(QplForm* f, int16_t item) {
    PreferencesEdit& e = *editOf(f);
    // Reacts to the width alone, and only while the page is visible.
    if (item != screen::width || !f->visible) return item;
    char text[32] = {};
    getFormItemText(f, screen::width, text, sizeof text);
    char* end = nullptr;
    double width = std::strtod(text, &end);
    // Text that is no number yet, such as an emptied field, leaves the resolution as it stands.
    if (end == text || !std::isfinite(width)) return item;
    width = std::clamp(width, 10.0, 100.0);
    // Rounded to the nearest whole number: 1920 pixels on 50 cm give 97.536, so 98. A typed width
    // of 5 cm counts as 10 and gives 488.
    setFormItemInt(f, screen::resolution, static_cast<int32_t>(std::lround(e.screenPixels * 2.54 / width)));
    return item;
}

// ---- table ------------------------------------------------------------------------

void showTable(QplForm* f, const PreferencesEdit& e) {
    setFormItemChecked(f, table::option, e.settings.tableOption);
    setFormItemChecked(f, table::formulaLine, e.table.formulaLine);
    setFormItemChecked(f, table::formatLine, e.table.formatLine);
    setFormItemChecked(f, table::naming, e.table.autoNaming);
    setFormItemChecked(f, table::missing, e.table.missingEnabled);
    setFormItemChecked(f, table::missingNumeric, e.table.missingNumeric);
    // Thirty characters and the closing zero make the 31 bytes that storeTable asks for.
    setFormItemLimit(f, table::defaultText, 30);
    setFormItemText(f, table::defaultText, e.table.missingMarker);
    setFormItemChecked(f, table::undo, e.table.undoOn);
    // The undo limits of tables are kept in the program settings, while the undo switch is in the
    // table preferences; takeCopies brings them together again.
    setFormItemInt(f, table::undoBytes, e.settings.tableUndoBytes / kUndoByteStep);
    setFormItemInt(f, table::undoSteps, e.settings.tableUndoSteps);
    enableRange(f, table::undoFirst, table::undoLast, e.table.undoOn);
    enableFormItem(f, table::roles, getPreferenceDialogOps().editColumnRoles != nullptr);
}

void storeTable(QplForm* f, PreferencesEdit& e) {
    e.settings.tableOption = isFormItemChecked(f, table::option);
    e.table.formulaLine = isFormItemChecked(f, table::formulaLine);
    e.table.formatLine = isFormItemChecked(f, table::formatLine);
    e.table.autoNaming = isFormItemChecked(f, table::naming);
    e.table.missingEnabled = isFormItemChecked(f, table::missing);
    e.table.missingNumeric = isFormItemChecked(f, table::missingNumeric);
    char text[32] = {};
    getFormItemText(f, table::defaultText, text, 31);
    // Cuts the text to the size of the marker field and always ends it with a zero.
    std::snprintf(e.table.missingMarker, sizeof e.table.missingMarker, "%s", text);
    e.table.undoOn = isFormItemChecked(f, table::undo);
    // Same limits as on the general page: nothing below 0, and no more than the multiplication by
    // 1000 can hold in 32 bits.
    const int32_t kilobytes = std::clamp(readInt(f, table::undoBytes, e.settings.tableUndoBytes / kUndoByteStep), 0,
                                         INT32_MAX / kUndoByteStep);
    e.settings.tableUndoBytes = kilobytes * kUndoByteStep;
    e.settings.tableUndoSteps = std::max(1, readInt(f, table::undoSteps, 1));
}

// The font and column role dialogs write straight into the table copies, so storeTable has no line
// for them.
int16_t tableItem(QplForm* f, int16_t item) {
    PreferencesEdit& e = *editOf(f);
    ColourModelPair model{e.settings.newDocumentColourModel, 1};
    switch (item) {
        case table::undo: enableRange(f, table::undoFirst, table::undoLast, isFormItemChecked(f, item)); break;
        case table::font: chooseFont(&model, &e.table.fontId, &e.table.fontSize); break;
        case table::roles:
            // The size is the limit for the dialog and includes the closing zero. It is right only
            // as long as rolePattern is an array and not a pointer.
            runColumnRolesDialog(e.table.rolePattern, &e.table.roleOptions, sizeof e.table.rolePattern);
            break;
        default: break;
    }
    return item;
}

// ---- chart ------------------------------------------------------------------------

double* chartLength(ChartPreferences& c, int k) {
    double* lengths[4] = {&c.axisOriginX, &c.axisOriginY, &c.axisLength, &c.otherAxisLength};
    return lengths[k];
}

void showChart(QplForm* f, PreferencesEdit& e) {
    setFormItemChecked(f, chart::recalculate, e.graph.recalculateAfterLoad);
    setFormItemChecked(f, chart::zeroInRange, e.chart.zeroInRange ? 1 : 0);
    setFormItemChecked(f, chart::option, e.settings.chartOption);
    char unitName[16] = "";
    getUnitName(e.graph.unit, unitName);
    for (int k = 0; k < 4; ++k) {
        setFormItemNumber(f, chart::kLengthItems[k], "%.4g", cmToUnit(e.graph.unit, *chartLength(e.chart, k)));
        setFormItemText(f, static_cast<int16_t>(chart::kLengthItems[k] + 1), unitName);
    }
    setFormItemChecked(f, chart::sideBySide, (e.chart.newChartOptions & kSideBySide) ? 1 : 0);
    setFormItemChecked(f, chart::stacked, (e.chart.newChartOptions & kStacked) ? 1 : 0);
    // The buttons of dialogs that are not installed are not offered.
    const PreferenceDialogOps& dialogs = getPreferenceDialogOps();
    enableFormItem(f, chart::textStyles, dialogs.editChartTextStyles != nullptr);
    enableFormItem(f, chart::link, dialogs.editLinkOptions != nullptr);
    enableFormItem(f, chart::numberFormat, dialogs.editNumberFormat != nullptr);
    enableFormItem(f, chart::roles, dialogs.editColumnRoles != nullptr);
}

void storeChart(QplForm* f, PreferencesEdit& e) {
    e.graph.recalculateAfterLoad = isFormItemChecked(f, chart::recalculate);
    e.chart.zeroInRange = isFormItemChecked(f, chart::zeroInRange) != 0;
    e.settings.chartOption = isFormItemChecked(f, chart::option);
    for (int k = 0; k < 4; ++k) {
        char text[40] = {};
        getFormItemText(f, chart::kLengthItems[k], text, sizeof text);
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        // An empty field, text that is no number, and an infinite value all leave the length as it
        // was.
        if (end != text && std::isfinite(value)) *chartLength(e.chart, k) = unitToCm(e.graph.unit, value);
    }
    uint16_t& flags = e.chart.newChartOptions;
    // Clears just the two layout bits and sets them again from the boxes, so 0xC001 first becomes
    // 0x0001. The other bits, which the link options dialog may have changed in the same word, are
    // kept.
    flags = static_cast<uint16_t>(flags & ~(kSideBySide | kStacked));
    if (isFormItemChecked(f, chart::sideBySide)) flags |= kSideBySide;
    if (isFormItemChecked(f, chart::stacked)) flags |= kStacked;
}

int16_t chartItem(QplForm* f, int16_t item) {
    PreferencesEdit& e = *editOf(f);
    ColourModelPair model{e.settings.newDocumentColourModel, 1};
    switch (item) {
        // The two layouts exclude each other: checking one clears the other. Clearing a box does
        // not check its partner, so both can be off.
        case chart::sideBySide:
        case chart::stacked:
            if (isFormItemChecked(f, item))
                setFormItemChecked(f, item == chart::sideBySide ? chart::stacked : chart::sideBySide, 0);
            break;
        case chart::plotColour: editColour(model, &e.chart.plotAreaColour); break;
        case chart::secondColour: editColour(model, &e.chart.secondAreaColour); break;
        case chart::font: chooseFont(&model, &e.chart.textFont, &e.chart.textSize); break;
        case chart::textStyles: runChartTextStylesDialog(e.chart.titleStyles, e.chart.titleTexts); break;
        case chart::link: runLinkOptionsDialog(&e.chart.newChartOptions); break;
        case chart::numberFormat: runNumberFormatDialog(&e.chart.decimalSeparator, &e.chart.thousandsSeparator); break;
        case chart::roles:
            runColumnRolesDialog(e.chart.rolePattern, &e.chart.newChartOptions, sizeof e.chart.rolePattern);
            break;
        default: break;
    }
    return item;
}

// ---- the notebook -----------------------------------------------------------------

constexpr QplFormCallback kPageHandlers[prefpage::count] = {
    generalItem, directoriesItem, startupItem,     clipboardItem,   screenItem,
    tableItem,   chartItem,       lineSetPageItem, fillSetPageItem,
};

// Fills the pages from the copies. The pages must have been added to the notebook before, as their
// items are set here.
void showPages(PreferencesEdit& e) {
    showGeneral(&e.pages[prefpage::general], e);
    showDirectories(&e.pages[prefpage::directories], e);
    showStartup(&e.pages[prefpage::startup], e);
    showClipboard(&e.pages[prefpage::clipboard], e);
    showScreen(&e.pages[prefpage::screen], e);
    showTable(&e.pages[prefpage::table], e);
    showChart(&e.pages[prefpage::chart], e);
    prepareLineSetPage(&e.lineSetPage);
    prepareFillSetPage(&e.fillSetPage);
}

// The line and fill set pages have no store step: they were given a pointer to the copied style
// sets and work on those.
void storePages(PreferencesEdit& e) {
    storeGeneral(&e.pages[prefpage::general], e);
    storeDirectories(&e.pages[prefpage::directories], e);
    storeStartup(&e.pages[prefpage::startup], e);
    storeClipboard(&e.pages[prefpage::clipboard], e);
    storeScreen(&e.pages[prefpage::screen], e);
    storeTable(&e.pages[prefpage::table], e);
    storeChart(&e.pages[prefpage::chart], e);
}

// Carries the arguments of applyUndo through the single data pointer of findWindow.
struct UndoSetting {
    int16_t on, changed;
    int32_t steps, bytes;
};
// Takes an array of two: in u[0] the field `on` holds the window kind to look for, and u[1] holds
// the values to set. It returns 0 for every window, so the walk does not end at the first match.
int32_t applyUndoSetting(QplWindow* window, void* data) {
    const auto* u = static_cast<const UndoSetting*>(data);
    if (window->type != qpltype::document || window->kindCode != u[0].on) return 0;
    // The undo switch is touched only when the user changed it, so confirming the dialog for
    // another reason leaves each window's own state alone. The limits are set every time.
    if (u[1].changed) enableUndo(window, u[1].on);
    setUndoLimits(window, u[1].steps, u[1].bytes);
    return 0;
}
// Every open window of that kind gets the undo switch (when it changed) and
// the limits.
void applyUndo(int16_t kind, int16_t on, bool changed, int32_t steps, int32_t bytes) {
    UndoSetting u[2] = {{kind, 0, 0, 0}, {on, static_cast<int16_t>(changed ? 1 : 0), steps, bytes}};
    findWindow(applyUndoSetting, u);
}

// Runs for each window when the resolution or the drawing quality has changed. `data` must point
// to an int16_t. The repaint is needed for both changes, the message carries only the resolution.
int32_t announceResolution(QplWindow* window, void* data) {
    if (!window->visible) return 0;
    sendWindowMessage(window, qplmsg::resolutionChanged, *static_cast<int16_t*>(data), 0);
    invalidateWindow(window, nullptr);
    return 0;
}

// OK: the copies become the program's settings; open windows follow.
void takeCopies(PreferencesEdit& e) {
    // A copy, because the preferences behind graphPreferences() are overwritten below, while the
    // old undo switch is still needed after that.
    const GraphPreferences oldGraph = graphPreferences();
    const TablePreferences oldTable = tablePreferences;
    // Only a reference: once programSettings is assigned it shows the new values, so both
    // comparisons that use it have to come before that line.
    const ProgramSettings& oldSettings = programSettings;
    const bool screenChanged = oldGraph.drawingQuality != e.graph.drawingQuality ||
                               oldSettings.screenResolution != e.settings.screenResolution;
    const bool modelChanged = oldSettings.newDocumentColourModel != e.settings.newDocumentColourModel;
    programSettings = e.settings;
    graphExportOptions() = e.exportOptions;
    // Replaces the colour model too, with the one copied when the dialog opened; the next step
    // puts a newly chosen model in its place and therefore has to follow.
    graphPreferences() = e.graph;
    // A model chosen here is the model of the documents created from now on.
    if (modelChanged) graphPreferences().colourModel = e.settings.newDocumentColourModel;
    tablePreferences = e.table;
    chartPreferences = e.chart;
    curveStyleSets = e.styles;
    applyUndo(kGraphWindowKind, e.graph.undoOn, oldGraph.undoOn != e.graph.undoOn, e.graph.undoSteps,
              e.graph.undoBytes);
    // The switch comes from the table preferences and the limits from the program settings, the
    // way the table page stored them.
    applyUndo(kTableWindowKind, e.table.undoOn, oldTable.undoOn != e.table.undoOn, e.settings.tableUndoSteps,
              e.settings.tableUndoBytes);
    // The driver gets the new resolution before the windows are told, so that they repaint with
    // it.
    if (screenChanged) {
        int16_t resolution = e.settings.screenResolution;
        setDriverValue(kDeviceScreen, kSetResolution, resolution);
        findWindow(announceResolution, &resolution);
    }
}

// Adds the pages in prefpage order and stops at the first that fails, returning 0. Pages added
// until then stay open, and the caller closes them with closeAll.
int16_t addPages(PreferencesEdit& e) {
    for (int16_t k = 0; k < prefpage::count; ++k) {
        QplForm& page = e.pages[k];
        // Most pages get the whole edit struct; the two style set pages get their own
        // StyleSetPage, which is what their handlers work with.
        void* data = &e;
        if (k == prefpage::lineSet) data = &e.lineSetPage;
        if (k == prefpage::fillSet) data = &e.fillSetPage;
        page.userData = data;
        if (!addNotebookPage(&e.book, kNotebookItem, 0, &page, "RSCPREF", kPages[k].templateIndex, kPageHandlers[k]))
            return 0;
        page.userData = data;
        page.helpId = kPages[k].helpPanel;
    }
    return 1;
}

// OK and Cancel: the page showing is remembered; OK reads every page back
// into the copies while the pages still show them.
int16_t notebookItem(QplForm* form, int16_t item) {
    PreferencesEdit& e = *editOf(form);
    const int16_t shown = getNotebookPage(form, kNotebookItem);
    // A negative answer means that no page is showing; the page remembered earlier is kept then,
    // since lastPage is used to turn the notebook at the next start.
    if (shown >= 0) lastPage = shown;
    if (item == kOkItem) storePages(e);
    return item;
}

// Also serves a dialog that was only partly built: pages that were never opened are skipped. The
// pages are closed before the notebook that holds them.
void closeAll(PreferencesEdit& e) {
    for (QplForm& page : e.pages)
        if (page.open) closeForm(&page);
    closeForm(&e.book);
}

} // namespace

// Copies all settings, runs the notebook on the copies, and hands them over only when OK ended it.
// Any other end, or a form that cannot be opened, leaves the program's settings as they were.
void runPreferencesDialog() {
    auto e = std::make_unique<PreferencesEdit>();
    e->settings = programSettings;
    e->exportOptions = graphExportOptions();
    e->graph = graphPreferences();
    e->table = tablePreferences;
    e->chart = chartPreferences;
    e->styles = curveStyleSets;
    e->screenPixels = static_cast<int32_t>(queryDriverValue(kDeviceScreen, kQueryWidth));
    // The style set pages point into the same struct, to their own form and to the copied style
    // sets, so this has to be set before addPages hands them out as user data.
    e->lineSetPage = {&e->pages[prefpage::lineSet], &e->styles, e->graph.unit};
    e->fillSetPage = {&e->pages[prefpage::fillSet], &e->styles, e->graph.unit};
    e->book.userData = e.get();
    // Nothing is open yet when this fails, so it returns without closeAll; a failure after this
    // point has to close the forms.
    if (!openForm(&e->book, "RSCPREF", 0, notebookItem, kPreferencesDialogFormFlags)) return;
    e->book.helpId = 0;
    if (!addPages(*e)) {
        closeAll(*e);
        return;
    }
    showPages(*e);
    // Opens at the page shown last in this run of the program. It comes after showPages, so the
    // page is already filled when it appears.
    turnNotebookPage(&e->book, kNotebookItem, lastPage);
    running = e.get();
    const int16_t result = runForm(&e->book, 0);
    running = nullptr;
    // The pages were read back in notebookItem when OK was pressed, so the copies are complete
    // here. A negative result did not come from a button, so the page showing still has to be
    // remembered.
    if (result == kOkItem)
        takeCopies(*e);
    else if (result < 0 && getNotebookPage(&e->book, kNotebookItem) >= 0)
        lastPage = getNotebookPage(&e->book, kNotebookItem); // Esc
    closeAll(*e);
}

QplForm* getPreferencesForm() { return running ? &running->book : nullptr; }

// Null when no dialog is running or when `order`, counted from 0 in prefpage order, is out of
// range. The form belongs to the running dialog and must not be kept beyond it.
QplForm* getPreferencesPage(int16_t order) {
    if (!running || order < 0 || order >= prefpage::count) return nullptr;
    return &running->pages[order];
}
