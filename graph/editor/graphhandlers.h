// The two window handlers of a graph window, its commands, its close
// question, the undo dispatch and the filter that keeps events away from a
// drawing pass.
#pragma once
#include <cstdint>

struct Chart;
struct GraphDocument;
struct QplWindow;

int32_t graphFrameHandler(QplWindow* frame, int32_t msg, intptr_t mp1, intptr_t mp2);
int32_t graphViewHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);

// The command table (graphcommands.cpp): 1 handled, 0 not a command the
// window runs (yet).
int32_t runGraphCommand(QplWindow* view, int16_t command);
// Command-state answer (cmdstate bits); 8 for commands that are not the
// window's. A command whose operation is not there yet answers disabled.
int32_t queryGraphCommand(QplWindow* view, int16_t command);
// From the command table: 1 when the command's operation is there (its
// slot filled), 0 when it is not, -1 when the command is not the window's.
int16_t offersGraphCommand(int16_t command);
// The chart test behind the chart commands' enabling: the charts with a
// selected part, else all charts of the document. `any`: there is one;
// `one`: exactly one, or charts with selected parts. With `one` and kind1
// given: 0 when a chart is not of kind1 (allSame) or is of kind 1, 2 or 3
// (that chart in *chartOut); else 1. A failed collection: 0, one and any 0.
int16_t chartCommandCheck(GraphDocument* document, int16_t* one, int16_t* any, int16_t kind1, int16_t kind2,
                          int16_t kind3, int16_t allSame, Chart** chartOut);
// The close question (graphclose.cpp): 1 when the window may close, 0 when
// the user kept it.
int16_t closeQuery(QplWindow* view);
// mode 1 undo, 2 redo, -1 release; the handler's result.
int16_t dispatchGraphUndo(QplWindow* frame, void* record, int16_t mode);
// Sets the document's undo switch and tells every element.
void setDocumentUndo(GraphDocument* document, int16_t on);

// 1 when the view handles the event now, 0 when it is refused.
int16_t filterEventWhileDrawing(GraphDocument* document, int32_t msg, intptr_t mp1, intptr_t mp2);
void waitForDrawing(GraphDocument* document);
void abortDrawing(GraphDocument* document);
