// GraphDocument: the state of a graph window and its document, shared by the
// element classes (which take it as their first argument) and the editor.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "framework/base/rect.h"
#include "framework/base/semaphores.h"
#include "graph/model/element.h"

struct QplWindow;
struct QplForm;
struct RecordList;
struct Vgc;
struct GraphDocument;
struct GraphToolResources;

// How the current tool draws its marks on the selection. The tools of the
// graph editor fill one table each (the pointer tool's draws the handles of
// the selected elements); the tool that becomes current installs its table
// on the document.
struct SelectionMarkOps {
    // Draws the marks in inverting mix, so that drawing them again erases
    // them. Empty (or no table): no marks are drawn.
    void (*drawMarks)(GraphDocument* document, intptr_t argument);
};

// Built by the graph window when it opens and freed when its view is
// destroyed. Owns its element list, its two graphics contexts, its arrays and
// its drawing-done event; the window references belong to the window library.
struct GraphDocument {
    QplWindow* frameWindow;
    QplWindow* viewWindow;
    QplWindow* paintWindow;
    EventSemHandle drawDoneEvent; // signalled while no drawing pass runs
    int16_t drawnByJob;
    double zoom;          // 0.1 .. 100, 1.0 at creation
    double gridStepX;     // centimetres; snapping and grid drawing
    double gridStepY;     // centimetres; stored with the grid only
    int32_t pageX, pageY; // page corner in document units (-W/2, -H/2)
    int32_t pageWidth, pageHeight;
    double printArea[4];       // x, y, width, height in cm from the page corner
    int16_t printerResolution; // dots per inch, 0 without a printer
    RecordList* elements;      // drawing order: position 1 first
    Vgc* viewVgc;
    Vgc* overlayVgc;
    const SelectionMarkOps* selectionMarkHook; // the current tool's; null: none
    char fileName[1024];
    char saveFolder[1024];  // where Save As starts; "": where the program says
    DynArray pendingRects;  // Rect
    DynArray comment;       // char
    DynArray selectionRefs; // SelectionRef
    // The palettes' resource copy and forms; owned, null without palettes.
    GraphToolResources* toolResources;
    QplForm* toolPalette;
    QplForm* objectPalette;
    int32_t nudging;
    int16_t hintsDue; // the hints panel shows once the click that asked for it is done
    int32_t savedScrollX, savedScrollY;
    int32_t windowFlags;
    double savedZoom;
    int16_t tool, subTool;
    int16_t savedTool, savedSubTool;
    int32_t selectedCount; // selected top-level elements
    int16_t orientation;   // 1 portrait, 0 landscape
    int16_t paperFormat;   // index of the paper table
    int16_t unit;          // index of the unit table
    int32_t toolPointX, toolPointY;
    int32_t pivotAlignment;
    Rect dragFeedback;
    int16_t snapToGrid;
    int16_t snapFromStart;
    int16_t keepAspect;
    int16_t rulersShown;
    int16_t gridShown;
    int16_t undoEnabled;
    int16_t untitledNumber;
    int16_t hasFile;
    int16_t modified;
    int16_t showLockedElements;
    int16_t showBitmaps;
    int16_t marksEnabled;
    GraphElement* lastHitElement;
    GraphElement* activeElement;
    ElementLineAttr defaultLine;
    ElementFillAttr defaultFill;
    ElementTextAttr defaultText;
    DynArray charts; // Chart*, owned
    int16_t colourModel;
    int16_t formatMarker;
    int16_t chartComputations; // charts of the document being computed now
};

// Installs the current tool's marks on the document (kept, not copied); null
// draws none.
void setSelectionMarkOps(GraphDocument* document, const SelectionMarkOps* ops);
// Draws (or, drawn again, erases) the current tool's marks on the selection.
void drawToolSelectionMarks(GraphDocument* document, intptr_t argument);

// While a chart of the document is being computed, the chart holds a working
// copy of its data and its output is half made; a progress box may pump
// messages meanwhile. Nothing that a pumped message runs may save the
// document, close it or start another computation in it until the
// computation ends. The marks nest.
void beginChartComputation(GraphDocument* document);
void endChartComputation(GraphDocument* document);
// 1 while a computation runs in the document; 0 for a null document.
int16_t isComputingCharts(const GraphDocument* document);
