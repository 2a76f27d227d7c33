// The default host callbacks of a TextEditor.
#include "text/texteditor.h"

namespace {

void scrollByNothing(TextEditor*, int32_t, int32_t) {}
void setCaptureNothing(TextEditor*, int16_t) {}
void setTimerNothing(TextEditor*, int32_t) {}
int16_t pushUndoRefused(TextEditor*, DynArray*, int32_t, StringId, int16_t) { return 0; }
DynArray* lastUndoNone(TextEditor*, int32_t) { return nullptr; }
void undoMergedNothing(TextEditor*, int32_t) {}
int32_t notifyNothing(TextEditor*, int32_t, void*) { return 0; }

} // namespace

void setDefaultEditorHost(EditorHost* host) {
    *host = EditorHost{
        .scrollBy = scrollByNothing,
        .extentChanged = nullptr,  // not called
        .setCapture = setCaptureNothing,
        .setTimer = setTimerNothing,
        .resizeBox = nullptr,      // the editor does not grow
        .pushUndo = pushUndoRefused,
        .lastUndo = lastUndoNone,
        .undoMerged = undoMergedNothing,
        .scrollRegion = nullptr,   // lines below an edit are repainted
        .beginDrawing = nullptr,   // nothing to prepare
        .notify = notifyNothing,
    };
}
