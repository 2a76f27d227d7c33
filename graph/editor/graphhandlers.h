// The two window handlers of a graph window, its commands, its close
// question, the undo dispatch and the filter that keeps events away from a
// drawing pass.
#pragma once
#include <cstdint>

struct GraphDocument;
struct QplWindow;

int32_t graphFrameHandler(QplWindow* frame, int32_t msg, intptr_t mp1, intptr_t mp2);
int32_t graphViewHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);

// 1 handled, 0 not a command of this slice.
int32_t runGraphCommand(QplWindow* view, int16_t command);
// Command-state answer (cmdstate bits); 8 for commands not handled here.
int32_t queryGraphCommand(QplWindow* view, int16_t command);
// 1 when the window may close, 0 when the user refused.
int16_t closeQuery(QplWindow* view);
// mode 1 undo, 2 redo, -1 release; the handler's result.
int16_t dispatchGraphUndo(QplWindow* frame, void* record, int16_t mode);
// Sets the document's undo switch and tells every element.
void setDocumentUndo(GraphDocument* document, int16_t on);

// 1 when the view handles the event now, 0 when it is refused.
int16_t filterEventWhileDrawing(GraphDocument* document, int32_t msg, intptr_t mp1, intptr_t mp2);
void waitForDrawing(GraphDocument* document);
void abortDrawing(GraphDocument* document);
