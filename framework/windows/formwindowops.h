// How forms and the window library reach each other: one table of
// operations that the form library installs when the window library starts
// it (initFormLibrary); a test installs its own, or none. Every call goes
// through the wrappers below, which supply the default of an empty slot.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/win/types.h"

struct QplForm;
struct QplWindow;

// Frame and client of a top-level window.
using WindowPair = std::pair<win::Hwnd, win::Hwnd>;

struct FormWindowOps {
    // What forms ask of the window library.
    // The client and frame of a window record (embedded forms). Empty: 0,
    // an embedded form has no window above it.
    win::Hwnd (*clientOf)(QplWindow* window);
    win::Hwnd (*frameOf)(QplWindow* window);
    // The client of the last activated document window: owner of top-level
    // forms. Empty: 0, top-level forms have no owner.
    win::Hwnd (*lastActiveClient)();
    // Frame and client of each document window, then of each floating
    // palette window, in registry order: the windows a modal form disables.
    // Empty documentWindows: every other top-level window is disabled
    // instead; empty paletteWindows: no palettes.
    std::vector<WindowPair> (*documentWindows)();
    std::vector<WindowPair> (*paletteWindows)();
    // Registered control kinds (kind 44): creates the control's window on the
    // form's client at (x, y, w, h) with y from the top, stores its record in
    // the item's QplControlData, and answers its client window; 0 on
    // failure. Empty: control items get no window, and the form is built
    // without them.
    win::Hwnd (*createFormControl)(QplForm* form, int16_t item, int32_t x, int32_t y, int32_t w, int32_t h);
    // Sends a message to a control item's window; its answer. Empty: 0.
    int32_t (*sendControl)(QplForm* form, int16_t item, int16_t code, intptr_t mp1, intptr_t mp2);
    // Shows a help panel with the frame as the active window. Empty: the
    // help key shows nothing.
    void (*showHelp)(win::Hwnd frame, int16_t panel);

    // What the window library asks of forms.
    // The client window of a form, where the form's control windows (type
    // 2) go. Empty: 0, so control windows cannot be created.
    win::Hwnd (*formClient)(QplForm* form);
};

// Installs `ops` (kept, not copied); null removes them.
void setFormWindowOps(const FormWindowOps* ops);
// The installed table, or null (a test that replaces it puts it back).
const FormWindowOps* getFormWindowOps();

win::Hwnd windowClientOf(QplWindow* window);
win::Hwnd windowFrameOf(QplWindow* window);
win::Hwnd lastActiveDocumentClient();
// false (out untouched) when no table lists the document windows.
bool listDocumentWindows(std::vector<WindowPair>* out);
std::vector<WindowPair> listPaletteWindows();
// true when the control's window was made, or when no table makes control
// windows (the item then has none); false when making it failed.
bool createFormControlWindow(QplForm* form, int16_t item, int32_t x, int32_t y, int32_t w, int32_t h);
int32_t sendFormControlMessage(QplForm* form, int16_t item, int16_t code, intptr_t mp1, intptr_t mp2);
void showFormHelpPanel(win::Hwnd frame, int16_t panel);
win::Hwnd formClientWindow(QplForm* form);
