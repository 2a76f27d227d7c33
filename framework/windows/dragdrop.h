// Drag and drop of files for the library's windows: the answers to the
// drag-over, drag-leave and drop notifications through the handler's
// messages 21, 22 and 23, the drag of one file out of a window, the drag
// feedback rectangle, and the warning tone. GUI thread.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "framework/windows/window.h"
#include "platform/drag/drag.h"

// The answer to a drag over the window: makeParam(drop indicator, default
// operation). Every file is offered to the handler (message 21 with its file
// type and the drop point); a copy (or the default operation) of files that
// can be copied and that the handler takes may drop; move, link and create
// never drop; an unknown operation beeps and may not drop.
intptr_t dragOverWindow(QplWindow* window, drag::DragInfo* info);
// Message 22; 0.
intptr_t dragLeaveWindow(QplWindow* window);
// Delivers the dropped files (message 23 with each full path and the drop
// point) until the handler answers 0; 0, or 2 when the information or a name
// cannot be read.
intptr_t dropOnWindow(QplWindow* window, drag::DragInfo* info);
// Accesses the information, deletes its names and frees it; 1, or 0 when
// that fails (nothing is freed then).
int16_t freeDragInfo(drag::DragInfo* info);
// Drags one file (full path) out of the window until the mouse button is
// released; 1 when the drag ran, 0 after message
// ids::framework::systemRefused when it cannot start.
int16_t startFileDrag(QplWindow* window, const char* path);
// Draws a rectangle outline in inverting mix into the window's client: the
// rectangle's y is its top edge, in the client's system coordinates, so the
// outline runs from (x, y - h + 1) to (x + w - 1, y). Drawing it twice
// removes it.
void drawDragFeedback(QplWindow* window, const Rect* rect);
// Called by the graph tools around their tracking feedback; they do nothing.
void beginFeedbackDraw();
void endFeedbackDraw();
// The warning tone: 1380 Hz for 100 ms.
void beep();
// The drop point of the information for the window: x in the high 16 bits,
// y (down from the top of the client) in the low 16 bits.
int32_t dropPoint(QplWindow* window, const drag::DragInfo* info);
