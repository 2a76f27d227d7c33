// The rich-text field of dialogs: form control kind 44. Its window wraps a
// TextEditor on a screen context of its own, draws a sunken frame, passes
// mouse, keys, timer and scrolling to the engine, offers the context menu
// and the search form, takes dropped text files, and answers the form's
// requests for its text as markup (messages 100, 101 and 103); a key that
// changes the text is reported to the form's item callback. GUI thread.
#pragma once
#include <cstdint>

#include "text/texteditor.h"

struct QplWindow;
struct Vgc;

constexpr int16_t kTextControlKind = 44;

// One per control window; the window's user data points to it. Created by
// createTextControl, freed with the window (message 15) together with its
// context and editor.
struct TextControl {
    QplWindow* window;
    TextEditor* editor;
    Vgc* vgc;
    QplWindow** slot; // the caller's slot that received the window
    int16_t captured; // the mouse is captured
    int16_t edited;   // the text changed while a key was handled
};

// The control's own messages.
constexpr int32_t kTextControlSetText = 100;    // mp1 markup, mp2 start TextFormat* or null
constexpr int32_t kTextControlGetText = 101;    // mp1 TextControlRequest*
constexpr int32_t kTextControlTextLength = 103; // mp1 int32_t* out, mp2 TextFormat* out or null

// Message 101's record: the markup goes into buffer (size characters; a
// closing zero when it fits), relative to the format `format` receives.
struct TextControlRequest {
    char* buffer;
    int32_t size;
    TextFormat* format;
};

// The record, context and editor of a new control window. 1 or 0.
int16_t createTextControl(QplWindow* window, QplWindow** slot);
int32_t textControlHandler(QplWindow* window, int32_t msg, intptr_t mp1, intptr_t mp2);
// The TextControl of a control window, null for another window.
TextControl* textControlOf(QplWindow* window);
