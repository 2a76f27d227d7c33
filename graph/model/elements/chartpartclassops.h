// What the chart-part class asks of the chart modules and of the graph
// editor above it: the part's commands and menu entries, dropped symbol and
// data files, texts taken over from the page, the scale a resize may give a
// part, the part's panels and styles, moved parts, recalculation, the
// dissolving of charts and the page's hit test and context menu. The chart
// modules install the table at start-up; a test installs its own. Charts are
// named by their identity key (a counter, never an address). Each slot's
// comment says what an empty slot (or no table) does.
#pragma once
#include <cstdint>

struct AttributeSet;
struct Chart;
struct ContextMenuSpec;
struct GraphDocument;
struct GraphElement;

struct ChartPartClassOps {
    // Runs the command of a context-menu entry on the part; nonzero when it
    // handled the identifier. Empty: 0.
    int32_t (*runPartCommand)(GraphDocument* document, GraphElement* part, int32_t command);
    // Appends the part's commands to its context menu. Empty: none.
    void (*addPartMenuEntries)(GraphDocument* document, GraphElement* part, ContextMenuSpec* menu);
    // Loads the file as the point symbol of the part; nonzero when it did.
    // Empty: 0.
    int16_t (*setPartSymbol)(GraphDocument* document, GraphElement* part, const char* path);
    // The chart's kind flag word and whether its template curve has the flag
    // 0x10; 1 when the document holds the chart. Empty: 0 (no such chart).
    int16_t (*getChartKindFlags)(GraphDocument* document, int32_t chartKey, uint32_t* kindFlags, int16_t* templateFlag);
    // Adds the file to the chart as a data source for the drop quadrant
    // 1..4; nonzero on success. Empty: 0.
    int16_t (*addDataFile)(GraphDocument* document, int32_t chartKey, const char* path, int16_t quadrant);
    // The chart takes over a changed text of the part ({text, format});
    // nonzero when it did. Empty: 0.
    int16_t (*takePartText)(GraphDocument* document, GraphElement* part, const void* textAndFormat);
    // Whether a container part (22000, 23000, 23100) may be scaled by these
    // factors. Empty: 1.
    int16_t (*canTransformPart)(int16_t partId, double scaleX, double scaleY);
    // The flag the chart keeps for the part. Empty: 0.
    int16_t (*getPartFlag)(GraphDocument* document, GraphElement* part);
    // The chart's table-links dialog; nonzero when the links changed and the
    // chart should be recalculated. Empty: 0 (nothing opens).
    int16_t (*editLinks)(GraphDocument* document, int32_t chartKey);
    // The chart's lettering dialog; nonzero when something changed. Empty: 0.
    int16_t (*editLettering)(GraphDocument* document, int32_t chartKey);
    // The property panel of the part for the kind bit of its flags; nonzero
    // when something changed. Empty: 0.
    int16_t (*editPart)(GraphDocument* document, GraphElement* part, int32_t kindBit);
    // A new copy of the part's axis with the axes linked to it, and its
    // release. Empty: null (no copy), nothing.
    void* (*copyAxisStyle)(int32_t chartKey, int16_t partId);
    void (*destroyAxisCopy)(void* axisCopy);
    // Applies one style of the set to the part (an attributekind bit: the axis
    // copy, marker with line and fill, fill, line or text style), each with
    // its own undo step; nonzero when applied. Empty: 0.
    int16_t (*applyPartStyle)(GraphDocument* document, GraphElement* part, const AttributeSet* set, int32_t kind);
    // The chart records that the user moved the part. Empty: nothing.
    void (*moveChartPart)(GraphDocument* document, int32_t chartKey, int16_t partId, int32_t dx, int32_t dy);
    // Recalculates the chart now.
    // Empty: nothing.
    void (*updateChart)(GraphDocument* document, int32_t chartKey);
    // Posts the chart's recalculation to the window for later; 0 only
    // when memory ran out. Empty: 1.
    int16_t (*postChartUpdate)(GraphDocument* document, int32_t chartKey);
    // Grows the frame of title part 20001..20003 by page units (x, y,
    // width, height) and marks it set. Empty: nothing.
    void (*growTitleFrame)(GraphDocument* document, int32_t chartKey, int16_t partId, const int32_t* delta);
    // Sets or clears bits of the chart's element-part flags. Empty: nothing.
    void (*setElementParts)(GraphDocument* document, int32_t chartKey, int16_t bits, int16_t on);
    // Frees the chart completely and takes it out of the document. Empty:
    // nothing (the chart stays without elements).
    void (*freeChart)(GraphDocument* document, int32_t chartKey);
    // The chart with that identity key among the document's charts, and the
    // key of a chart. Empty: null, 0.
    Chart* (*findChart)(GraphDocument* document, int32_t chartKey);
    int32_t (*getChartIdentity)(const Chart* chart);
    // The top-level element at the page point, stopping at chart parts.
    // Empty: the last chart part in list order whose bounds hold the point.
    GraphElement* (*hitTopLevel)(GraphDocument* document, int32_t x, int32_t y);
    // The context menu of a chart part for the member under the pointer
    // (pointer position in view pixels). Empty: no menu (0).
    int16_t (*showPartMenu)(GraphDocument* document, GraphElement* member, const int32_t* pointer);
};
// Installs `ops` (kept, not copied); null removes them.
void setChartPartClassOps(const ChartPartClassOps* ops);
const ChartPartClassOps* getChartPartClassOps();

// The wrappers through which the class calls the table; each gives the empty
// slot's default.
int32_t runPartCommand(GraphDocument* document, GraphElement* part, int32_t command);
void addPartMenuEntries(GraphDocument* document, GraphElement* part, ContextMenuSpec* menu);
int16_t setPartSymbol(GraphDocument* document, GraphElement* part, const char* path);
int16_t getPartChartKindFlags(GraphDocument* document, int32_t chartKey, uint32_t* kindFlags, int16_t* templateFlag);
int16_t addPartDataFile(GraphDocument* document, int32_t chartKey, const char* path, int16_t quadrant);
int16_t takePartText(GraphDocument* document, GraphElement* part, const void* textAndFormat);
int16_t canTransformPart(int16_t partId, double scaleX, double scaleY);
int16_t getPartFlag(GraphDocument* document, GraphElement* part);
int16_t editPartLinks(GraphDocument* document, int32_t chartKey);
int16_t editPartLettering(GraphDocument* document, int32_t chartKey);
int16_t editPartPanel(GraphDocument* document, GraphElement* part, int32_t kindBit);
void* copyPartAxisStyle(int32_t chartKey, int16_t partId);
void destroyPartAxisCopy(void* axisCopy);
int16_t applyPartStyle(GraphDocument* document, GraphElement* part, const AttributeSet* set, int32_t kind);
void reportPartMove(GraphDocument* document, int32_t chartKey, int16_t partId, int32_t dx, int32_t dy);
void updatePartChart(GraphDocument* document, int32_t chartKey);
int16_t postPartChartUpdate(GraphDocument* document, int32_t chartKey);
void growPartTitleFrame(GraphDocument* document, int32_t chartKey, int16_t partId, const int32_t* delta);
void setChartElementParts(GraphDocument* document, int32_t chartKey, int16_t bits, int16_t on);
void freePartChart(GraphDocument* document, int32_t chartKey);
Chart* findPartChart(GraphDocument* document, int32_t chartKey);
int32_t getPartChartIdentity(const Chart* chart);
GraphElement* hitPartTopLevel(GraphDocument* document, int32_t x, int32_t y);
int16_t showPartMenu(GraphDocument* document, GraphElement* member, const int32_t* pointer);
