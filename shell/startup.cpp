// Start and end of the program. Every step that started is remembered, so
// that a start that fails half-way and the normal end take down the same.
#include "shell/startup.h"

#include <cstdio>
#include <string>

#include "automation/pipeserver.h"
#include "automation/rexxhandlers.h"
#include "automation/rexxmacro.h"
#include "views/jobwindow.h"
#include "framework/windows/hintnote.h"
#include "framework/windows/jobs.h"
#include "framework/base/national.h"
#include "framework/files/palette.h"
#include "framework/files/programdir.h"
#include "framework/resources/reslib.h"
#include "framework/windows/smallcontrols.h"
#include "framework/files/streamfile.h"
#include "framework/files/textlist.h"
#include "framework/files/workfiles.h"
#include "shell/recovery.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "graph/editor/graphclipboard.h"
#include "analysis/chart/chartanalyses.h"
#include "chart/3d/chartemission.h"
#include "chart/dialogs/numberseparators.h"
#include "chart/model/chartrequests.h"
#include "chart/render/curverendering.h"
#include "chart/render/kindrendering.h"
#include "chart/3d/chartcompute.h"
#include "chart/3d/chartpartclassfill.h"
#include "chart/3d/chartpartfill.h"
#include "chart/3d/plotzoomfill.h"
#include "chart/model/chartclones.h"
#include "chart/model/chartcommands.h"
#include "graph/editor/chartpartops.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcreation.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/graphfilecharts.h"
#include "graph/model/file/graphchartops.h"
#include "chart/model/linkset.h"
#include "framework/base/memory.h"
#include "graph/editor/graphcommandops.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/debuglog.h"
#include "graph/editor/graphdrop.h"
#include "graph/editor/graphfileops.h"
#include "graph/model/file/graphfile.h"
#include "graph/editor/graphload.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/systemtexts.h"
#include "graph/editor/internalclipboard.h"
#include "graph/editor/styles/fillstyle.h"
#include "graph/editor/styles/linestyle.h"
#include "graph/editor/styles/markerstyle.h"
#include "graph/editor/styles/textstyle.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/digitizertool.h"
#include "graph/editor/tools/editorstart.h"
#include "graph/model/graphmodule.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graphics/drivers/drivers.h"
#include "graphics/drivers/filedevice.h"
#include "graphics/drivers/printerqueues.h"
#include "framework/windows/clipboard.h"
#include "graphics/fontman.h"
#include "graphics/progressbar.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "resources/stringids.h"
#include "chart/dialogs/attributecriteria.h"
#include "chart/dialogs/linkoptionspanel.h"
#include "shell/charthooks.h"
#include "table/window/tablecommandops.h"
#include "shell/curvedatachart.h"
#include "shell/columnrolesentry.h"
#include "shell/commandline.h"
#include "shell/graphoutputhooks.h"
#include "io/graphics/bitmaprender.h"
#include "io/graphics/copytool.h"
#include "io/graphics/gemreader.h"
#include "io/graphics/vectorrender.h"
#include "io/graphics/graphicsimport.h"
#include "io/graphics/importplacement.h"
#include "shell/fileopening.h"
#include "shell/graphexportcommand.h"
#include "shell/graphicslibraryops.h"
#include "shell/helppanels.h"
#include "shell/libraryops.h"
#include "shell/mainwindow.h"
#include "shell/preferenceentries.h"
#include "shell/programsettings.h"
#include "shell/exchangeoptions.h"
#include "shell/recentfilecommands.h"
#include "shell/recentfiles.h"
#include "shell/settingsfile.h"
#include "shell/styledialogentries.h"
#include "graph/editor/graphtableops.h"
#include "graph/editor/tools/curvedatachartops.h"
#include "io/table/exportcommand.h"
#include "io/table/importdialog.h"
#include "io/table/importformats.h"
#include "io/table/importhost.h"
#include "io/table/tableexport.h"
#include "io/table/tableimport.h"
#include "table/importformatops.h"
#include "table/tableclipboard.h"
#include "io/graphics/exportrenderers.h"
#include "table/tablewindowops.h"
#include "table/window/tablehostops.h"
#include "table/window/tablewindowservices.h"
#include "platform/win/unattended.h"
#include "text/textcontrol.h"

namespace {

struct Started {
    bool windowLibrary = false;
    bool jobs = false;
    bool resourceLibrary = false;
    bool undo = false;
    bool graphModule = false;
    bool graphClipboard = false;
    bool tableModule = false;
    bool settings = false;
    bool recentFiles = false;
    bool help = false;
    bool libraries = false;
    bool pipeServer = false;
    bool endSignals = false;
};
// Global: what the program's one start-up has done, for the end to undo.
Started started;

// Flags of the desktop context: 4 makes it the context text is measured through.
constexpr int16_t kDesktopContextFlags = 5;
constexpr int16_t kPageUnitsPerInch = 25400;
// Bit of the preference flags: the recent files marked for it open at start.
constexpr int32_t kReopenAtStartFlag = 0x1;
// The screen's resolution until the settings file says otherwise.
constexpr int32_t kStartScreenResolution = 80;

// User-drawn form items paint through a screen context on the paint's
// presentation space, in pixels with y counted from the item's top.
Vgc* openUserItemContext(gpi::PresSpace* ps, int32_t itemHeight) {
    Vgc* vgc = openVgc(kDeviceScreen, kScreenOnPresSpace, ps, nullptr);
    if (!vgc) return nullptr;
    setVgcValue(vgc, kSetHeight, itemHeight);
    updateVgcTransform(vgc);
    return vgc;
}
void closeUserItemContext(Vgc* vgc) { closeVgc(vgc); }
constexpr UserItemContextOps kUserItemContext{
    .open = openUserItemContext,
    .close = closeUserItemContext,
};

// The screen driver becomes kind 0 of the driver table, and forms paint
// their user-drawn items through it.
void startScreenDriver() {
    installScreenDriver();
    initVgcDrivers();
    setUserItemContextOps(&kUserItemContext);
    setProgressBoxOps(&progressBarOps);
}

constexpr TextListOps kResourceTextListOps{
    .findText = findResString,
};

// The resource library QAVO.LIB beside the program; its texts also serve the
// keyword lookup of text list files.
bool openResourceLibrary() {
    char dir[kMaxPath];
    getProgramDir(dir);
    std::string path = std::string(dir) + "/QAVO.LIB";
    if (!openResLib(path.c_str())) return false;
    setTextListOps(&kResourceTextListOps);
    return true;
}

// The desktop context: on the main window, in micrometres, rounding on. The
// main window's handler closes it when the window goes. Its first open
// builds the table of installed fonts.
bool openDesktopContext(QplWindow* mainWindow) {
    Vgc* vgc = openVgc(kDeviceScreen, kDesktopContextFlags, mainWindow, nullptr);
    if (!vgc) return false;
    setVgcMapping(vgc, 0, 0, kPageUnitsPerInch, kPageUnitsPerInch);
    setVgcRounding(vgc, 1);
    return true;
}

// The start directory of the graph save dialog: the templates directory for
// templates, else the directory last opened.
void getGraphStartDirectory(QplWindow*, int16_t asTemplate, char* out) {
    const char* dir = asTemplate ? programSettings.templateSaveDir : programSettings.lastOpenDir;
    std::snprintf(out, kMaxPath, "%s", dir);
}
void addRecentGraphWindowFile(QplWindow* frame, const char* path) { addRecentFile(frame, path); }
// The GEM metafile chunk of the oldest graph files.
constexpr GraphImportOps kGraphImportOps{
    .importGemChunk = readGemGraphChunk,
};
constexpr GraphFileOps kGraphFileOps{
    .importGraphicsFile = importGraphicsIntoDocument,
    .importGemData = readGemGraphData,
    .getStartDirectory = getGraphStartDirectory,
    .addRecentFile = addRecentGraphWindowFile,
    .announceSavedFile = announceSavedGraphFile,
};

// A file the command line opened goes into the recent-file list with the
// window that shows it, when there is one.
void addCommandLineFile(const char* path) { addRecentFile(findGraphWindow(path), path); }
int16_t recalculatesAfterLoading() { return graphPreferences().recalculateAfterLoad; }
constexpr CommandLineOps kCommandLineOps{
    .openTableWindow = openTableFromShell,
    .openGraphicsLibrary = openGraphicsLibraryFile,
    .runRexxMacro = runRexxMacro,
    .printGraphFiles = printLoadedGraph,
    .addRecentFile = addCommandLineFile,
    .recalculateAfterLoading = recalculatesAfterLoading,
    .importFileIntoGraph = importFileIntoNewDocument,
    .copyGraphFilesTool = copyGraphFilesTool,
    .registerRexxFunctions = registerRexxFunctions,
    .runPipeCommand = runPipeCommand,
};
// The macros' QR_PRINTGRAPH prints on the default printer.
constexpr RexxHostOps kRexxHostOps{
    .printGraph = printLoadedGraph,
};

// The pipe server: the last session of a "-b" or batch start closes the
// program; the name of an element clicked in a session's graph window goes
// to the session.
constexpr PipeServerHostOps kPipeServerHostOps{
    .isUnattendedStart = isBatchMode,
};
constexpr PickNotifyOps kPickNotifyOps{
    .sendPickedObjectName = sendPickedObjectName,
};

// The table windows' file dialogs start in the directory last used for
// tables; their undo lists take the table limits of the preferences.
void getCurrentTableDirectory(char* out) { std::snprintf(out, kMaxPath, "%s", programSettings.importDir); }
void setCurrentTableDirectory(const char* dir) { std::snprintf(programSettings.importDir, kMaxPath, "%s", dir); }
void getTableUndoSettings(int32_t* steps, int32_t* bytes) {
    *steps = programSettings.tableUndoSteps;
    *bytes = programSettings.tableUndoBytes;
}
void addRecentTableWindowFile(QplWindow* window, const char* path) { addRecentFile(window, path); }
constexpr TableHostOps kTableHostOps{
    .getTableDirectory = getCurrentTableDirectory,
    .setTableDirectory = setCurrentTableDirectory,
    .getUndoLimits = getTableUndoSettings,
    .addRecentFile = addRecentTableWindowFile,
};

// The recent-file list and the settings, after every module has set its
// defaults; a first start lists the sample files.
bool loadProgramSettings() {
    char dir[kMaxPath];
    getProgramDir(dir);
    setPreferenceDefaults(dir);
    setDriverValue(kDeviceScreen, kSetResolution, kStartScreenResolution);
    if (!initRecentFileList(&recentFiles)) return false;
    started.recentFiles = true;
    if (!loadSettings() || !fillSampleRecentFiles(dir)) return false;
    settleDialogFolders();
    forgetMissingRecentFiles();
    started.settings = true;
    setGraphFileOps(&kGraphFileOps);
    setGraphImportOps(&kGraphImportOps);
    setCommandLineOps(&kCommandLineOps);
    setRexxHostOps(&kRexxHostOps);
    return true;
}

// A new page gets the system texts that the preferences ask for.
void createPreferredSystemTexts(GraphDocument* d) {
    createSystemTexts(d, {programSettings.fileNameText, programSettings.timeText, programSettings.dateText});
}

// The chart recalculation of the graph windows: one chart (the undo of a
// removed chart, a loaded document) or the chart list of request 283 with
// its completion record; and the release of a chart the undo list gives up.
void recalculateChartInView(QplWindow* view, Chart* chart) { updateCharts(view, chart, nullptr, nullptr, 1); }
void updateChartListInView(QplWindow* view, DynArray* list, intptr_t completion) {
    auto* record = reinterpret_cast<ChartCompletion*>(completion);
    if (!list) {
        freeMem(record);
        return;
    }
    updateCharts(view, nullptr, list, record, 1);
}
void freeChartOfView(QplWindow* view, Chart* chart) {
    freeChartParts(view, chart, chartparts::unplaced | chartparts::fromDocument);
}
// Request 284: the chart part of a chart computation's request, selected.
void selectChartPartInView(QplWindow* view, Chart* chart, int16_t partId) { selectChartPart(view, chart, partId); }
void freeChartOfClosedDocument(Chart* chart) { freeChartParts(nullptr, chart, chartparts::unplaced); }

// The colour model of the window that handles a message becomes the
// program's current one, which the colour model command and the style
// dialogs of the preferences start from.
void setProgramColourModel(int16_t model) {
    if (model >= 0 && model <= 3) graphPreferences().colourModel = model;
}

// What graph windows ask of the program: the graph file reader, the system
// texts, the conversion of computed charts into elements, the chart
// recalculation and the file names of table windows.
constexpr GraphServiceOps kGraphServices{
    .loadGraphDocument = loadGraphWindowFile,
    .createSystemTexts = createPreferredSystemTexts,
    .refreshSystemText = refreshSystemText,
    .chartOutputToElements = emitChartOutput,
    .tableFileName = tableWindowFileName,
    .toolPaletteCallback = toolPaletteCallback,
    .objectPaletteCallback = objectPaletteCallback,
    .takeNewChartFlag = takeNewChartFlag,
    .removeChartElements = removeChartFromPage,
    .recalculateChart = recalculateChartInView,
    .freeChart = freeChartOfView,
    .freeDocumentChart = freeChartOfClosedDocument,
    .importDroppedFile = importDroppedFile,
    .handleChartRequest = handleChartRequest,
    .updateChartList = updateChartListInView,
    .selectChartPart = selectChartPartInView,
    .selectPointerTool = selectPointerTool,
    .refreshPaletteSwitches = refreshPaletteSwitches,
    .setCurrentColourModel = setProgramColourModel,
};

// The macro command of a table window runs the macro for the table window.
int16_t runTableWindowMacro(QplWindow* window) {
    chooseAndRunMacro(window);
    return 1;
}

// The macro command of a graph window runs the macro for its document window.
void runGraphWindowMacro(QplWindow* view) {
    GraphDocument* d = graphDocumentOf(view);
    chooseAndRunMacro(d && d->frameWindow ? d->frameWindow : view);
}

// The Import command starts in the graphics import directory of the settings.
void importGraphicsCommand(QplWindow* view) { cmdImportGraphics(view, programSettings.graphicsImportDir); }

// The graph window commands whose operations have landed above the window.
constexpr GraphCommandOps kGraphCommandOps{
    .importGraphics = importGraphicsCommand,
    .exportGraph = exportGraphCommand,
    .printGraph = printGraphCommand,
    .setupPrinter = setupPrinterCommand,
    .runMacro = runGraphWindowMacro,
    .importClipboardPicture = importPastedPicture,
    .startDigitizer = startDigitizerCommand,
    .editSelectionFont = editSelectionFontCommand,
    .editSelectionLineStyle = editSelectionLineStyleCommand,
    .editSelectionFill = editSelectionFillCommand,
    .editSelectionMarker = editSelectionMarkerCommand,
    .toggleReopenAtStart = toggleGraphReopenAtStart,
    .runChartCommand = runChartCommand,
    .offersChartCommand = offersGraphChartCommand,
    .chartCommandApplies = chartCommandApplies,
    .selectByCriteria = runCriteriaCommand,
};

// The table window's text exchange command edits the program's options.
int16_t editTableExchangeOptions(QplWindow*) { return editExchangeOptions(&programSettings.exchangeOptions); }

// The commands of the library windows, when they are installed.
void manageSymbolLibrariesCommand(QplWindow* view) {
    if (const LibraryWindowOps* ops = getLibraryWindowOps(); ops && ops->manageSymbolLibraries)
        ops->manageSymbolLibraries(view);
}
constexpr GraphCommandOps withSymbolLibraries(GraphCommandOps ops) {
    ops.manageSymbolLibraries = manageSymbolLibrariesCommand;
    return ops;
}
// The same commands with the symbol libraries, for a program whose library
// windows offer them; without, their command stays disabled.
constexpr GraphCommandOps kGraphCommandOpsWithLibraries = withSymbolLibraries(kGraphCommandOps);
const GraphCommandOps* graphCommandsOfThisProgram() {
    const LibraryWindowOps* libraries = getLibraryWindowOps();
    const bool withLibraries = libraries && libraries->manageSymbolLibraries;
    return withLibraries ? &kGraphCommandOpsWithLibraries : &kGraphCommandOps;
}

// The table window's commands that the program above the table window
// brings: its import and export, the dialog of foreign files, the chart
// commands and the charts' refresh after a recalculation.
constexpr TableCommandOps kTableCommandOps{
    .importIntoTable = importIntoTableAtCursor,
    .exportTable = cmdExportTable,
    .importFileWithDialog = importFileThroughDialog,
    .runMacro = runTableWindowMacro,
    .createChart = createTableChart,
    .showStatistics = showTableStatistics,
    .runStatisticalTests = runTableTests,
    .showHistogram = showTableHistogram,
    .chartsFromTemplate = createTableChartsFromTemplate,
    .refreshChartsOfTable = refreshChartsOfTable,
    .openAtStart = flipReopenMark,
    .textExchangeSettings = editTableExchangeOptions,
    .offersCommand = offersTableChartCommand,
};

// The graph clipboard renders its bitmap and metafile by the preferences.
void getGraphClipboardRendering(ClipboardRendering* out) {
    out->bitmapMode = programSettings.clipboardBitmapMode;
    out->resolution = programSettings.clipboardResolution;
    out->renderMetafile = programSettings.renderMetafile;
    out->renderBitmap = programSettings.renderBitmap;
}
// The clipboard's bitmap and metafile come from the renderers of the
// graph exports, drawn from the graph clipboard's list.
int16_t renderGraphClipboardBitmap(GraphDocument* scratch, int16_t depthCode, double resolution) {
    return renderClipboardBitmap(scratch, depthCode, resolution, 1) == 1 ? 1 : 0;
}
int16_t renderGraphClipboardMetafile(GraphDocument* scratch) {
    return renderMetafile(scratch, nullptr, 1) == 1 ? 1 : 0;
}
constexpr GraphClipboardOps kGraphClipboardOps{
    .getRendering = getGraphClipboardRendering,
    .copyChartAside = copyChartAside,
    .renderBitmap = renderGraphClipboardBitmap,
    .renderMetafile = renderGraphClipboardMetafile,
};

// The link options of new charts: every option may be changed.
int16_t editPreferenceLinkOptions(uint16_t* options) { return linkOptionsPanel(options, 1, 1); }
// The separators of chart numbers, offering the country's.
int16_t editPreferenceSeparators(char* decimal, char* thousands) {
    char country[2][2] = {".", ","};
    queryNationalSeparator(national::decimalSeparator, country[0]);
    queryNationalSeparator(national::thousandsSeparator, country[1]);
    // Unset, the preference shows the national characters it follows, and
    // keeps following them unless the user changes one.
    if (*decimal || *thousands) return editNumberSeparators(decimal, thousands, country[0], country[1]);
    char shownDecimal = country[0][0], shownThousands = country[1][0];
    editNumberSeparators(&shownDecimal, &shownThousands, country[0], country[1]);
    if (shownDecimal != country[0][0] || shownThousands != country[1][0]) {
        *decimal = shownDecimal;
        *thousands = shownThousands;
    }
    return 1;
}

// The dialogs of the preferences that other modules own.
constexpr PreferenceDialogOps kPreferenceDialogOps{
    .editLineStyle = editPreferenceLineStyle,
    .editMarker = editPreferenceMarker,
    .editFillPattern = editPreferenceFill,
    .editColourModel = editPreferenceColourModel,
    .editColumnRoles = editPreferenceColumnRoles,
    .editLinkOptions = editPreferenceLinkOptions,
    .editChartTextStyles = editPreferenceTitles,
    .editNumberFormat = editPreferenceSeparators,
};

int16_t helpPanelOfCommand(int16_t command) { return static_cast<int16_t>(getCommandHelpPanel(command)); }
// Every document frame's help on its menu items.
constexpr CommandHelpOps kCommandHelpOps{
    .panelOfCommand = helpPanelOfCommand,
};

// Help for the main window from the help file beside the program; the
// program runs on without help when the file cannot be read.
void startHelp(QplWindow* mainWindow) {
    char dir[kMaxPath];
    getProgramDir(dir);
    const std::string file = std::string(dir) + "/ZOZORO2.HLP";
    started.help = initHelp(mainWindow, "Qavo", file.c_str()) != 0;
    if (!started.help) writeDebugLogLine("no help available");
    setCommandHelpOps(&kCommandHelpOps);
    mainWindow->menuHelpCallback = helpPanelOfCommand;
    mainWindow->helpPanel = static_cast<int16_t>(kDefaultHelpPanel);
}

// A batch print without a printer: the spooler lists no queue. The message
// goes to standard error, as every box of a batch print does.
bool lacksPrinter() {
    win::setUnattendedBoxes(true);
    const bool none = loadQueueList() == 0;
    win::setUnattendedBoxes(false);
    return none;
}

bool startSteps(StartKind kind) {
    if (!initWindowLibrary("Qavo")) return false;
    started.windowLibrary = true;
    registerControlKind(kTextControlKind, textControlHandler);
    startScreenDriver();
    if (!initJobs()) return false;
    started.jobs = true;
    setJobWindowOps(&kJobWindowOps);
    setLibraryHelpIds(21501, 21505, 21506, 21002, 21019, 23508, 23509, 21130);
    registerGpiDrivers();
    registerFileDrivers();
    storeProgramDir();
    // Work files of saves that were killed midway: all of them when no other
    // instance runs (this start takes its instance lock), else those older
    // than a day.
    removeStaleWorkFiles();
    refreshNationalSettings();
    if (!openResourceLibrary()) return false;
    started.resourceLibrary = true;
    // Reading the fonts is most of a start's work; a batch print that has no
    // printer ends before it.
    if (kind == StartKind::batchPrint && lacksPrinter()) return false;
    started.undo = initUndoList(nullptr) != 0;
    QplWindow* mainWindow = createWindow(nullptr, 0, qpltype::main, 0, "", mainWindowProc, nullptr, 1);
    if (!mainWindow) return false;
    startHelp(mainWindow);
    if (!openDesktopContext(mainWindow)) return false;
    if (!initFontLists()) return false;
    if (const char* title = getResString(ids::graph::mainWindowTitle)) setWindowTitle(mainWindow, title);
    registerClipboardFormats();
    started.graphModule = initGraphModule() != 0;
    if (started.graphModule) initGraphEditor();
    if (started.graphModule) started.graphClipboard = initInternalClipboard() != 0;
    setGraphServiceOps(&kGraphServices);
    setGraphCommandOps(graphCommandsOfThisProgram());
    setGraphClipboardOps(&kGraphClipboardOps);
    setPreferenceDialogOps(&kPreferenceDialogOps);
    // Printing and the copy tool of graph files.
    installGraphOutputHooks();
    // The renderers behind the graph exports.
    installGraphExportRenderers();
    // The graphics import for the chart commands and the texts they place.
    installGraphicsImport();
    startTableModule();
    started.tableModule = true;
    // The table windows with the table import in their slots, its formats
    // for the file choices, and its progress boxes and menus.
    setTableWindowOps(tableImportServices());
    setImportFormatOps(&kImportFormatOps);
    setImportHostOps(&kWindowImportHost);
    // The table window's import, export and chart commands, and foreign
    // files dropped on or opened in a table window, through their dialogs.
    setTableCommandOps(&kTableCommandOps);
    setExportProgressOps(&kWindowExportProgress);
    setTableHostOps(&kTableHostOps);
    setGraphTableOps(&kGraphTableServices);
    setCurveDataChartOps(curveDataChartServices());
    installCurveRenderers();
    analysis::installChartAnalyses();
    installChartKindRenderers();
    installChartCompute();
    installChartPartClass();
    installGraphFileCharts();
    installChartPartOps();
    installChartHooks();
    installPlotZoomChartOps();
    // The colour palette and the settings of the settings directory or the
    // program directory; the defaults when neither has a readable one.
    if (!loadProgramSettings()) return false;
    if (const LibraryWindowOps* ops = getLibraryWindowOps(); ops && ops->startLibraries) {
        ops->startLibraries();
        started.libraries = true;
    }
    if (programSettings.jobWindowOpen) showJobWindow();
    // Other programs reach the program once its configuration is read.
    setPipeServerHostOps(&kPipeServerHostOps);
    setPickNotifyOps(&kPickNotifyOps);
    started.pipeServer = startPipeServer() != 0;
    return true;
}

} // namespace

int16_t startProgram(StartKind kind) {
    if (startSteps(kind)) {
        // A session ended from outside keeps its modified tables.
        if (kind == StartKind::session) {
            startWatchingEndSignals();
            started.endSignals = true;
        }
        return 1;
    }
    endProgram();
    return 0;
}

void endProgram() {
    if (started.endSignals) stopWatchingEndSignals();
    // The pipe's sessions end first: their threads are waited for.
    if (started.pipeServer) stopPipeServer();
    setPickNotifyOps(nullptr);
    setPipeServerHostOps(nullptr);
    // The palette and the settings, with the recent-file list trimmed.
    if (started.settings) saveSettings();
    setCommandLineOps(nullptr);
    setRexxHostOps(nullptr);
    setGraphFileOps(nullptr);
    setGraphImportOps(nullptr);
    setGraphServiceOps(nullptr);
    setChartComputeOps(nullptr);
    setGraphChartOps(nullptr);
    setChartPartOps(nullptr);
    removeChartHooks();
    removePlotZoomChartOps();
    setTableCommandOps(nullptr);
    setGraphCommandOps(nullptr);
    setGraphClipboardOps(nullptr);
    removeGraphOutputHooks();
    removeGraphExportRenderers();
    removeGraphicsImport();
    setPreferenceDialogOps(nullptr);
    setGraphTableOps(nullptr);
    setCurveDataChartOps(nullptr);
    setTableHostOps(nullptr);
    setTableWindowOps(nullptr);
    setImportFormatOps(nullptr);
    setImportHostOps(nullptr);
    if (started.libraries) {
        if (const LibraryWindowOps* ops = getLibraryWindowOps(); ops && ops->endLibraries) ops->endLibraries();
        started.libraries = false;
    }
    // The clipboard's elements go through their classes before the rows go.
    if (started.graphClipboard) freeInternalClipboard();
    if (started.graphModule) exitGraphModule();
    if (started.tableModule) endTableModule();
    // The main window may have gone already; its handler closes the desktop context.
    if (started.help) termHelp(getMainWindow());
    setCommandHelpOps(nullptr);
    if (QplWindow* mainWindow = getMainWindow()) destroyWindow(mainWindow);
    // A hint note still on show holds its template: it goes first.
    closeHintNote();
    if (started.resourceLibrary) {
        setTextListOps(nullptr);
        closeResLib();
    }
    // Print jobs that must finish are waited for; pipe sessions are dropped.
    if (started.jobs) {
        termJobs();
        setJobWindowOps(nullptr);
    }
    if (started.undo) freeUndoList(nullptr);
    if (started.recentFiles) freeRecentFileList(&recentFiles);
    if (started.windowLibrary) {
        freeFontLists();
        // Forms and drivers end before the window classes and the message queue.
        setUserItemContextOps(nullptr);
        setProgressBoxOps(nullptr);
        shutdownVgcDrivers();
        termWindowLibrary();
    }
    started = Started{};
}

void openDefaultDocument() {
    if (isBatchMode()) return;
    offerRecoveryCopies();
    for (int16_t kind : {kTableWindowKind, kGraphWindowKind})
        if (countWindows(qpltype::document, kind, 1) > 0) return;
    if (programSettings.startWithNewTable) {
        auto open = getCommandLineOps().openTableWindow;
        if (open && open("")) return;
    }
    if ((graphPreferences().preferenceFlags & kReopenAtStartFlag) && reopenRecentFiles(recentflag::reopen) >= 1) return;
    openGraphWindow("", 0, 1, 1, 0, 0, 0);
}
