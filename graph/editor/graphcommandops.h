// The operations behind graph window commands that modules above the graph
// editor bring: the graphics import and export, printing, macros, pasting
// through the picture imports, the tools, the style dialogs, the symbol
// libraries, the recent-file list and the chart commands. Each module fills
// its slots at start-up; until it does, its commands stay in the menu,
// disabled.
#pragma once
#include <cstdint>

struct GraphDocument;
struct QplWindow;

struct GraphCommandOps {
    // Command 31: imports a graphics file chosen by the user. Empty: disabled.
    void (*importGraphics)(QplWindow* view);
    // Command 32: the export dialog. Empty: disabled.
    void (*exportGraph)(QplWindow* view);
    // Command 33: prints the window's graph. Empty: disabled.
    void (*printGraph)(QplWindow* view);
    // Command 34: the printer set-up. Empty: disabled.
    void (*setupPrinter)(QplWindow* view);
    // Command 36: chooses and runs a macro for the window. Empty: disabled.
    void (*runMacro)(QplWindow* view);
    // Pasting a picture: imports the exchange file at `path` of the
    // clipboard format `format` (kClipMetafile or kClipBitmap) into the
    // document's current element list. 1 imported, 0 failed or cancelled
    // (reported by the import), -1 not a picture it can read. Empty:
    // pictures from the clipboard are not pasted (the user is told).
    int16_t (*importClipboardPicture)(GraphDocument* document, const char* format, const char* path);
    // Command 102: the digitizer. Empty: disabled.
    void (*startDigitizer)(QplWindow* view);
    // Command 121: the symbol libraries. Empty: disabled.
    void (*manageSymbolLibraries)(QplWindow* view);
    // Commands 124 to 127: font, line style, fill and marker of the
    // selection. Each empty slot: its command disabled.
    void (*editSelectionFont)(QplWindow* view);
    void (*editSelectionLineStyle)(QplWindow* view);
    void (*editSelectionFill)(QplWindow* view);
    void (*editSelectionMarker)(QplWindow* view);
    // Command 161: flips the document's reopen-at-start mark in the
    // recent-file list. Empty: disabled.
    void (*toggleReopenAtStart)(QplWindow* view);
    // The chart commands (137, 139-143, 145-151, 153-156, 158, 165): the
    // command's result. Empty: disabled.
    int32_t (*runChartCommand)(QplWindow* view, int16_t command);
    // Whether a chart command reaches a built operation (its dialog may be
    // still to come); false disables it. Empty: every chart command is
    // offered while runChartCommand is filled.
    bool (*offersChartCommand)(int16_t command);
    // Whether an offered chart command would do something on the charts of
    // the view's document as they are now (the settings command: whether a
    // page or panel opens for them); false disables it there. Empty: its
    // rule alone enables it.
    bool (*chartCommandApplies)(QplWindow* view, int16_t command);
    // Commands 168 and 169: the criteria dialog that selects or searches.
    // Empty: disabled.
    void (*selectByCriteria)(QplWindow* view, int16_t command);
    // Command 170: charts from a template. Empty: disabled.
    void (*createChartsFromTemplate)(QplWindow* view);
};
// Installs `ops` (kept, not copied); null removes them.
void setGraphCommandOps(const GraphCommandOps* ops);
const GraphCommandOps* getGraphCommandOps();

// The picture import of pastes: 0 without the operation.
int16_t importClipboardPicture(GraphDocument* document, const char* format, const char* path);
bool canImportClipboardPicture();
