// Dispatch to the host call-backs of a TextEditor, with the defaults of
// empty slots.
#include "text/texthost.h"

#include "text/texteditor.h"

namespace {
// One shared table of empty slots stands in for an editor without a host, so the wrappers below
// test a slot and need no test of the table pointer. It is static because a reference to it leaves
// the function.
const EditorHost& hostOf(const TextEditor* editor) {
    static constexpr EditorHost none{};
    return editor->callbacks ? *editor->callbacks : none;
}
} // namespace

// The pointer is kept, not the table's contents, so the table must outlive its use by the editor.
// Null brings back the defaults.
void setEditorHost(TextEditor* editor, const EditorHost* host) { editor->callbacks = host; }

void scrollHostView(TextEditor* editor, int32_t dy, int32_t dx) {
    if (hostOf(editor).scrollBy) hostOf(editor).scrollBy(editor, dy, dx);
}

void tellHostExtent(TextEditor* editor, int32_t originY, int32_t height, int32_t originX, int32_t width) {
    if (hostOf(editor).extentChanged) hostOf(editor).extentChanged(editor, originY, height, originX, width);
}

void setHostCapture(TextEditor* editor, int16_t on) {
    if (hostOf(editor).setCapture) hostOf(editor).setCapture(editor, on);
}

void setHostTimer(TextEditor* editor, int32_t milliseconds) {
    if (hostOf(editor).setTimer) hostOf(editor).setTimer(editor, milliseconds);
}

void resizeHostBox(TextEditor* editor, Rect* box) {
    if (hostOf(editor).resizeBox) hostOf(editor).resizeBox(editor, box);
}

int16_t pushHostUndo(TextEditor* editor, DynArray* steps, int32_t totalSize, StringId label, int16_t insideChange) {
    return hostOf(editor).pushUndo ? hostOf(editor).pushUndo(editor, steps, totalSize, label, insideChange) : 0;
}

// Null means no earlier step list to merge with, which is also the answer without a slot.
DynArray* getHostLastUndo(TextEditor* editor) {
    return hostOf(editor).lastUndo ? hostOf(editor).lastUndo(editor, 0) : nullptr;
}

void tellHostUndoMerged(TextEditor* editor) {
    if (hostOf(editor).undoMerged) hostOf(editor).undoMerged(editor, 1);
}

// Tests the very slot that scrollHostRegion calls, so after a true answer that call reaches the
// host.
bool canHostScrollRegions(const TextEditor* editor) { return hostOf(editor).scrollRegion != nullptr; }

void scrollHostRegion(TextEditor* editor, Rect* region, int32_t dy) {
    if (hostOf(editor).scrollRegion) hostOf(editor).scrollRegion(editor, region, 0, dy);
}

void beginHostDrawing(TextEditor* editor) {
    if (hostOf(editor).beginDrawing) hostOf(editor).beginDrawing(editor);
}

// Without a slot the result is 0, which a caller can't tell from a host that answered 0.
int32_t notifyHost(TextEditor* editor, int32_t what, void* argument) {
    return hostOf(editor).notify ? hostOf(editor).notify(editor, what, argument) : 0;
}
