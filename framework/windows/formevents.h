// The behaviour of a running form: keyboard navigation, focus, the owner's
// call-back, notebook pages, and the painting of the form's own buttons.
// GUI thread.
#pragma once
#include <cstdint>

#include "framework/windows/form.h"
#include "platform/gpi/ps.h"
#include "platform/win/controls.h"

// Entry of a registered control (kind 44) to its form: code 41 with mp1 1
// calls the call-back for item mp2; code 4 with mp1 pointing to a key event
// (int16 code, int16 kind) of kind 2 and code 8 (Esc) ends the run with -1.
void forwardToForm(QplForm* form, int16_t code, intptr_t mp1, intptr_t mp2);
// A key of the form (the flags and mp2 of msg::character); 1 when used.
int16_t handleFormKey(QplForm* form, uint16_t flags, win::MsgParam mp2);
// Moves the focus to the next (direction > 0) or previous focusable item.
int16_t moveFormFocus(QplForm* form, int16_t direction);
// Focus to the item's window; an exit item becomes the current default. 0
// for -1 or an item without a window.
int16_t activateFormItem(QplForm* form, int16_t item);
// The id of the focus window (a combo box for its entry field), 0 when none.
int16_t getFocusedFormItem();
bool isFormItemFocusable(QplForm* form, int16_t item);
void showFormHelp(QplForm* form);

// Notebook notifications and the deletion of all pages at close.
void onNotebookNotify(QplForm* form, uint16_t code, win::MsgParam data);
void deleteNotebookPages(QplForm* form);

// Painting: the bevel box (pale grey, raised or pressed; the dark variant on
// dark grey), the user buttons of kinds 37 and 38, and information-bar forms.
void drawBevelBox(gpi::PresSpace* ps, const win::Bounds& box, bool pressed, bool dark, bool innerLine);
void paintFormButton(QplForm* form, int16_t item, const win::UserButtonPaint& paint);

// Colours of the form's own drawing.
constexpr gpi::Colour kFormWhite = 0xFFFFFF, kFormPaleGrey = 0xCCCCCC, kFormDarkGrey = 0x808080, kFormBlack = 0x000000;
