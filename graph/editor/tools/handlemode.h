// What the handle modes of shapes share (the corner radius of rounded
// rectangles, the centre and angles of ellipses): they run as the view's
// override handler with the node-editing tool current, draw their marks
// inverting and end on Esc, a press beside the handles, a hide query, undo
// or redo, or another tool chosen in the palette.
#pragma once
#include <cstdint>
#include <new>

struct GraphDocument;
struct GraphElement;
struct QplWindow;
struct Rect;

// One mode's own parts of the shared messages.
struct HandleModeOps {
    // Draws the mode's marks inverting (a second call erases them).
    void (*drawMarks)();
    // Ends the mode: with `choose` the palette chose `tool` and `subTool`,
    // else the view returns to the pointer tool.
    void (*leave)(QplWindow* view, bool choose, int16_t tool, int16_t subTool);
    int16_t helpPanel;
};

// Makes node editing the current tool and clears the selection before a
// mode starts on an element.
void prepareHandleMode(GraphDocument* d);

// Tells the user that no memory was left for a mode's state.
void reportNoHandleMode();

// A mode's state for document `d`, allocated and the document prepared
// (prepareHandleMode); null after telling the user when memory ran out.
template <class State>
State* beginHandleMode(GraphDocument* d) {
    auto* state = new (std::nothrow) State;
    if (!state) {
        reportNoHandleMode();
        return nullptr;
    }
    prepareHandleMode(d);
    return state;
}

// Records the element for undo (one step for the whole mode), installs the
// mode's handler and refreshes the menus.
void installHandleMode(GraphDocument* d, GraphElement* e, int32_t (*handler)(QplWindow*, int32_t, intptr_t, intptr_t));

// The end of a mode's tracking once its state is released: the pointer tool,
// or the chosen tool with the element selected.
void endHandleModeTracking(QplWindow* view, GraphDocument* d, GraphElement* e, bool choose, int16_t tool,
                           int16_t subTool);

// After an element's geometry changed: its bounds computed again, the
// union of `before` and the new bounds invalidated, the document modified.
void showElementChange(GraphDocument* d, GraphElement* e, Rect before);

// Answers what every mode answers alike: paint with the marks over it, Esc,
// the command states (the listed view commands keep theirs, the rest wait),
// help, the hide query, undo and redo, a palette choice; other messages go
// to the view's own handler.
int32_t handleModeMessage(QplWindow* view, GraphDocument* d, const HandleModeOps& ops, int32_t msg, intptr_t mp1,
                          intptr_t mp2);
