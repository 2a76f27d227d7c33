// Charts refilled from a template graph file: the charts of the file take
// the data of a table window's selection and are computed together, in a
// new graph window made from the template or placed as a block of elements
// in an existing one.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "framework/base/rect.h"

struct QplWindow;
struct RecordList;

// Bits of the template option word (the REXX and pipe callers', and the
// template options dialog's).
namespace templateoption {
constexpr int16_t tableTitles = 0x01;  // the charts take the table's titles
constexpr int16_t columnTitles = 0x02; // axis titles from column names
constexpr int16_t rescaleAll = 0x04;   // set all three rescale requests, else clear them
constexpr int16_t copyName = 0x08;     // the charts keep the table's file name
constexpr int16_t rescaleX = 0x10;
constexpr int16_t rescaleY = 0x20;
constexpr int16_t rescaleZ = 0x40;
} // namespace templateoption

// A template on its way into a graph window. Owned by the road that made it
// until releaseTemplateRequest.
struct TemplateRequest {
    QplWindow* graph; // the frame; null: a new one is opened
    QplWindow* table;
    RecordList* scratch;     // the template's elements while they wait to be placed
    RecordList* ownElements; // the document's list, saved while the scratch list stands in
    DynArray charts;         // Chart*, the template's charts
    Rect rect;               // x or y -1: nothing to place
    char path[1024];
    int16_t copyName;
    uint32_t stateBits; // stateFlags bits set in each chart
};

// The stateFlags bits an option word sets in each chart.
uint32_t templateStateBits(int16_t options);

// For REXX and pipe requests: opens the template in a new graph window and
// refills its charts from the table's selection. The graph window, or null
// when the template cannot be opened.
QplWindow* createChartsFromTemplateFile(QplWindow* table, const char* path, int16_t options, int16_t hide, int16_t zoom,
                                        int16_t placeOnScreen, int16_t session);
// The interactive form: the file selection and the template options, then
// a new window or the placement in the chosen one. 1 when the command ran.
int16_t createChartsFromTemplate(QplWindow* table);
// Imports the template into the request's window without showing it; with
// placeNow drops it at the request's rectangle, else waits for a click.
int16_t placeTemplateCharts(TemplateRequest* request, int16_t placeNow);
// Copies the selection into every chart of the request and computes the
// ones that took it, together.
void refillTemplateCharts(TemplateRequest* request);
// Fills the template's charts and merges its elements into the document
// with their corner at (x, y).
void dropTemplateAt(TemplateRequest* request, int32_t x, int32_t y);
void releaseTemplateRequest(TemplateRequest* request);
// The override handler of a graph view while a template waits for its click.
int32_t templatePlacementHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);
// The template waiting in the graph view, or null.
TemplateRequest* pendingTemplate(QplWindow* view);
