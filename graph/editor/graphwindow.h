// The graph window: a document frame with a view window that shows one
// graph document. Creation, opening of graph files, window titles and the
// services other subsystems fill in later.
#pragma once
#include <cstdint>

#include "framework/windows/form.h"

struct DynArray;
struct GraphDocument;
struct QplWindow;
struct Chart;

// The kind value of graph frames and views.
inline constexpr int16_t kGraphWindowKind = 7;
// The default document frame style: title bar, sizing border, shell position.
inline constexpr uint32_t kDefaultGraphFrameStyle = 25;
// Style of the view: both scroll bars and live scrolling.
inline constexpr uint32_t kGraphViewStyle = 0x860;
// The frame's horizontal scroll field while it waits for its first sizing.
inline constexpr int32_t kFirstSizeMarker = -1000;

// windowFlags bits of a graph window.
namespace graphflag {
constexpr int32_t noToolPalette = 0x01;
constexpr int32_t noMenu = 0x02;
constexpr int32_t noObjectPalette = 0x04;
constexpr int32_t viewTakesFrameStyle = 0x08;
constexpr int32_t bareWindow = 0x07; // windows with any of these have no palettes or menu
} // namespace graphflag

// What the graph window asks of subsystems that are built above it or later:
// the graph file reader, the system texts of the automation server and the
// conversion of chart output into elements. The shell installs the table at
// start-up; a test installs its own.
struct GraphServiceOps {
    // Reads the graph file into the document (merge 1: the document is new,
    // 0: a template into an untitled document). 1 on success. Empty (or no
    // table): every non-empty file fails to load.
    int16_t (*loadGraphDocument)(QplWindow* frame, const char* path, int16_t merge);
    // Puts the system texts of a new page into the document. Empty: none.
    void (*createSystemTexts)(GraphDocument* document);
    // Refreshes the system texts of the given name. Empty: nothing.
    void (*refreshSystemText)(GraphDocument* document, const char* name);
    // Converts the chart's output list into elements of the document's
    // current element list; 1, or 0 on failure. Empty: converts nothing (1).
    int16_t (*chartOutputToElements)(GraphDocument* document, Chart* chart);
    // The file name of the table document that a table window shows; null
    // for a window without one. Empty: null, so no table window is found.
    const char* (*tableFileName)(const QplWindow* window);
    // The form callbacks of the tool palette and of the object palette.
    // Empty: the palette's clicks do nothing.
    QplFormCallback toolPaletteCallback;
    QplFormCallback objectPaletteCallback;
    // When the chart's new-chart flag is set: clears it, makes the chart its
    // own source chart and answers 1; else 0. Empty: 0, no chart is new.
    int16_t (*takeNewChartFlag)(Chart* chart);
    // Removes the chart's chart-part elements from the document, remembers
    // the lowest removed position in the chart and repaints the chart's
    // former bounds. Empty: nothing is removed.
    void (*removeChartElements)(GraphDocument* document, Chart* chart);
    // Computes the chart into the document again. Empty: nothing.
    void (*recalculateChart)(QplWindow* view, Chart* chart);
    // Frees the chart with all its parts and takes it out of the document's
    // chart list. Empty: the chart is only taken out of the list.
    void (*freeChart)(QplWindow* view, Chart* chart);
    // Frees a chart of a document that is being freed, with all its parts;
    // the document is not touched. Empty: the chart is not freed.
    void (*freeDocumentChart)(Chart* chart);
    // Imports a file dropped on the view at the point (x in the high, y from
    // the top in the low 16 bits). 1 when it was taken. Empty: 0, refused.
    int16_t (*importDroppedFile)(QplWindow* view, const char* path, int32_t point);
    // Handles a request that a chart computation posted to the view (275,
    // 277 to 281, 286 to 291) and answers it. Empty: 0.
    int32_t (*handleChartRequest)(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);
    // Recomputes the charts of the list (Chart pointers) with the flags and
    // repaints them. Empty: nothing is recomputed.
    void (*updateChartList)(QplWindow* view, DynArray* list, intptr_t flags);
    // Selects a part of a chart with its handles. Empty: nothing.
    void (*selectChartPart)(QplWindow* view, Chart* chart, int16_t partId);
    // Makes the pointer tool current in a new window. Empty: the tool stays
    // unset.
    void (*selectPointerTool)(QplWindow* frame);
    // Sets the object palette's switches from their stored values. Empty:
    // the switches keep their template's state.
    void (*refreshPaletteSwitches)(QplWindow* frame);
    // Makes the colour model the program's current one (the model its colour
    // and style dialogs start from); a view passes its context's model with
    // every message it handles. Empty: the program keeps no current model.
    void (*setCurrentColourModel)(int16_t model);
};
// Installs `ops` (kept, not copied); null removes them.
void setGraphServiceOps(const GraphServiceOps* ops);
const GraphServiceOps* getGraphServiceOps();

// The document of a graph frame or view; null for any other window.
GraphDocument* graphDocumentOf(const QplWindow* window);

// Builds an empty document in a new, hidden graph window; the frame or null
// (after a message box).
QplWindow* createGraphWindow(uint32_t frameStyle, int32_t windowFlags);
// Opens a graph file, a template or a new document (empty path); the frame
// or null.
QplWindow* openGraphWindow(const char* path, int16_t asTemplate, int16_t allowMissing, int16_t show, int32_t ownerTag,
                           uint32_t frameStyle, int32_t windowFlags);
// The first graph frame whose document's file name is exactly `path`.
QplWindow* findGraphWindow(const char* path);
// The kind value of table frames.
inline constexpr int16_t kTableWindowKind = 2;
// The first table frame whose document's file name is exactly `path`.
QplWindow* findTableWindow(const char* path);
// Sets the document's file name and the frame's title; refreshes the file
// name system texts.
void setGraphFileName(QplWindow* frame, const char* path);
// Gives the document the lowest untitled number no other graph document
// has and writes its title into `buffer` (1024 bytes).
void nextUntitledTitle(QplWindow* frame, char* buffer);
// Places the view in the frame's client beside the palettes.
void layoutGraphView(QplWindow* frame);
// Frees a document and everything it owns (no windows are touched).
void freeGraphDocument(GraphDocument* document);
