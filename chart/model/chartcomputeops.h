// What the recalculation of the chart model asks of the modules above it:
// the column check and the computation of chart/layout, the element builder
// and the view of the graph editor, the chart-part elements of the graph
// document and the results table. chart/3d fills the table at start-up
// (installChartCompute); a test installs a recorder. Each slot's comment
// says what an empty slot (or no table at all) does.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct Chart;
struct ChartDataStore;
struct ColumnTypeCounts;
struct DynArray;
struct KindRoleAllowance;
struct GraphDocument;
struct GraphElement;
struct QplWindow;

struct ChartComputeOps {
    // --- the chart layout ---
    // Checks the chart's columns against its kind and fills `counts` with
    // what the computation needs; 1 when the chart may be computed, 0 after
    // the check's own messages. Empty: the columns pass, the counts stay 0.
    int16_t (*checkColumns)(Chart* chart, ColumnTypeCounts* counts);
    // Checks the columns of one data set of `store` against the chart's
    // kind; 1 when they fit, 0 after the check's own message. Empty: they
    // fit.
    int16_t (*checkDataSet)(Chart* chart, ChartDataStore* store, int16_t dataSet);
    // What the chart's kind allows for the columns of an added table (the
    // most columns of each role and axis; 0 forbids). Empty: everything is
    // allowed.
    void (*getRoleAllowance)(const Chart* chart, KindRoleAllowance* allowed);
    // Begins a computation's output: the output list, the element registry
    // and the layout's work record. 1, or 0 when memory ran out (nothing
    // left allocated). Empty: the chart model makes the output list alone.
    int (*beginOutput)(Chart* chart);
    // Releases what beginOutput made. Empty: the chart model releases the
    // output list and the registry block.
    void (*endOutput)(Chart* chart);
    // Computes the chart into its output list; 1, or 0 when it failed (most
    // failures set the chart's error bits). Empty: every computation fails.
    int16_t (*makeDiagram)(QplWindow* window, Chart* chart, ColumnTypeCounts* counts);
    // Seeds the random generator of the formula language anew. Empty: the
    // seed stays.
    void (*reseedFormulaRandom)();

    // --- the results table ---
    // A new, empty, untitled table window for the results of the computation:
    // its table document, or null. Empty: null (the computation stops).
    void* (*openResultTable)();
    // Sizes the table window to the lines and columns its document holds,
    // which shows what the computation wrote. Empty: nothing.
    void (*showResultTable)(void* table);

    // --- the graph window ---
    // The document of a graph frame or view; null for any other window.
    // Empty: null (no chart belongs to a document; nothing is repainted).
    GraphDocument* (*documentOf)(const QplWindow* window);
    // Repaints a document rectangle (grown by the handle size). Empty:
    // nothing is repainted.
    void (*invalidateArea)(GraphDocument* document, const Rect& area);
    // Turns the chart's output list into chart-part elements of the window's
    // document at element-list position `position` (appended below 1),
    // members of group `groupNumber` (0: top level); a new chart joins the
    // document's charts there. 1, or 0 when nothing could be made. Empty:
    // nothing is made (1).
    int16_t (*buildChartElements)(QplWindow* window, Chart* chart, int32_t position, int16_t groupNumber);
    // Shows the chart's statistics text in a graph window of its own; 1 on
    // success (also when there is nothing to show), 0 after its message.
    // Empty: nothing is shown (1).
    int16_t (*showStatisticsWindow)(Chart* chart);

    // --- the chart-part elements of a graph document ---
    // Removes every chart-part group of the chart with its members; the
    // lowest list position removed, 0 when there was none. Empty: nothing is
    // removed (0).
    int32_t (*removeChartElements)(GraphDocument* document, Chart* chart);
    // The number of the element group that encloses the chart's part group;
    // 0 when none. Empty: 0.
    int16_t (*getEnclosingGroup)(GraphDocument* document, Chart* chart);
    // The union of the bounds of the chart's part groups; an empty rectangle
    // when it has none. Empty: an empty rectangle.
    void (*getChartBounds)(GraphDocument* document, Chart* chart, Rect* bounds);
    // The chart-part element of the chart with that ChartElementId, or null.
    // Empty: null.
    GraphElement* (*findChartPartElement)(GraphDocument* document, const Chart* chart, int16_t id);

    // --- the curve commands of the chart layout ---
    // Appends the command ids (int32) of the operations that the curve of
    // element `elementId` offers, in menu order. Empty: none.
    void (*listCurveCommands)(Chart* chart, int16_t elementId, DynArray* list);
};

// Installs `ops` (kept, not copied); null removes them.
void setChartComputeOps(const ChartComputeOps* ops);
const ChartComputeOps* getChartComputeOps();

// The wrappers through which the chart model calls the table; each gives
// its slot's empty default.
int16_t checkChartColumnsFor(Chart* chart, ColumnTypeCounts* counts);
int16_t showChartStatisticsWindow(Chart* chart);
int16_t checkDataSetColumnsFor(Chart* chart, ChartDataStore* store, int16_t dataSet);
void getKindRoleAllowance(const Chart* chart, KindRoleAllowance* allowed);
int beginComputationOutput(Chart* chart);
void endComputationOutput(Chart* chart);
int16_t computeDiagram(QplWindow* window, Chart* chart, ColumnTypeCounts* counts);
void reseedChartRandom();
void* openChartResultTable();
void showChartResultTable(void* table);
GraphDocument* chartDocumentOf(const QplWindow* window);
void invalidateChartArea(GraphDocument* document, const Rect& area);
int16_t buildChartElements(QplWindow* window, Chart* chart, int32_t position, int16_t groupNumber);
int32_t removeChartElements(GraphDocument* document, Chart* chart);
int16_t getEnclosingGroup(GraphDocument* document, Chart* chart);
void getChartBounds(GraphDocument* document, Chart* chart, Rect* bounds);
GraphElement* findChartPartElement(GraphDocument* document, const Chart* chart, int16_t id);
void listCurveCommandsOf(Chart* chart, int16_t elementId, DynArray* list);
