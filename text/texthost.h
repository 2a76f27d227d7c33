// The engine's calls to its host (EditorHost of text/texteditor.h), each
// with the default of an empty slot or of an editor without host table.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "framework/base/rect.h"
#include "framework/base/stringid.h"

struct TextEditor;

void scrollHostView(TextEditor* editor, int32_t dy, int32_t dx);
void tellHostExtent(TextEditor* editor, int32_t originY, int32_t height, int32_t originX, int32_t width);
void setHostCapture(TextEditor* editor, int16_t on);
void setHostTimer(TextEditor* editor, int32_t milliseconds);
void resizeHostBox(TextEditor* editor, Rect* box);
// 1 when the host took the step list, 0 when it refused (or has no slot).
int16_t pushHostUndo(TextEditor* editor, DynArray* steps, int32_t totalSize, StringId label, int16_t insideChange);
DynArray* getHostLastUndo(TextEditor* editor);
void tellHostUndoMerged(TextEditor* editor);
// Whether the host moves the pixels of lines below an edit; when it does
// not, they are repainted.
bool canHostScrollRegions(const TextEditor* editor);
void scrollHostRegion(TextEditor* editor, Rect* region, int32_t dy);
void beginHostDrawing(TextEditor* editor);
int32_t notifyHost(TextEditor* editor, int32_t what, void* argument);
