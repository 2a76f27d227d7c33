// Forms: the program's dialogs, built from template trees of the resource
// library as a frame of the class "QPLDialogClass" with one control window
// per item, run modally until an exit item or Esc ends them. Item operations
// are in framework/formitems.h, notebook pages in framework/notebookpages.h.
// Everything here runs in the GUI thread.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "framework/resources/formitem.h"
#include "platform/win/types.h"

struct QplForm;
struct QplWindow;

// The window class of form clients.
constexpr const char* kDialogClass = "QPLDialogClass";

// The owner's say in a running form: called with the item concerned; the
// answer is an item id, looked at only by presses of exit items, Enter and
// list-box double clicks (see framework/formproc.cpp).
using QplFormCallback = int16_t (*)(QplForm* form, int16_t item);

// Form flags.
namespace formflag {
constexpr int16_t noCentre = 0x0002;
constexpr int16_t titled = 0x0004; // title bar, system menu and dialog border
constexpr int16_t noInset = 0x0008;
// The callback also runs when an entry field loses the focus, with
// `focusLost` set while it runs (a field whose text is taken only when the
// user leaves it).
constexpr int16_t entryFocusLoss = 0x0010;
// A top-level form shown beside the other windows without disabling them or
// taking the activation; its exit items, Esc and close only hide it.
constexpr int16_t modeless = 0x0020;
} // namespace formflag

// Item flag and state bits read by the engine.
namespace itemflag {
constexpr uint16_t selectable = 0x0001;
constexpr uint16_t defaultItem = 0x0002; // on a kind-18 button also: three-state
constexpr uint16_t exit = 0x0004;
constexpr uint16_t editable = 0x0008;
constexpr uint16_t radio = 0x0010;
constexpr uint16_t touchExit = 0x0040;
constexpr uint16_t hidden = 0x0080;
constexpr uint16_t help = 0x0800;
constexpr uint16_t marked = 0x1000;
constexpr uint16_t literalText = kItemFlagLiteralText; // a static text shown as it is
constexpr uint16_t noPointerFocus = 0x4000;
constexpr uint16_t smallFont = 0x8000;
} // namespace itemflag
namespace itemstate {
constexpr uint16_t checked = 0x0001;
constexpr uint16_t undetermined = 0x0004;
constexpr uint16_t disabled = 0x0008;
constexpr uint16_t fixedScale = 0x0080;
constexpr uint16_t pressed = 0x0400;
} // namespace itemstate

// One form. The caller owns the storage (a local or a field of its record)
// and zero-initialises it; openForm fills it, closeForm releases what it holds.
struct QplForm {
    void* userData;
    char resourceName[20];
    int16_t templateIndex; // -1 when the resource was not found
    QplFormItem* items;    // shared with the resource library
    int16_t flags;         // formflag bits
    int16_t open;
    int16_t visible;
    int16_t helpId;
    int16_t defaultItem;    // -1 none
    int16_t currentDefault; // the item Enter clicks
    int16_t markedItem;
    QplFormCallback callback;
    QplWindow* parentWindow; // forms embedded in a window; null for top-level forms
    int16_t attachFlags;
    QplForm* ownerForm; // notebook pages: the form that holds the notebook
    win::Hwnd frame;
    win::Hwnd client;
    int16_t result; // item that ended the run; -1 for Esc or none
    int16_t helpItem;
    int16_t lastItem;
    void* accelBlock; // {int16 count, int16 0} then count FormAccel entries
    int16_t accelCount;
    uintptr_t accelTable; // the table set on the frame (its block here)
    int16_t focusLost;    // 1 while the callback runs for an entry field left (formflag::entryFocusLoss)
    // Set when the client has taken its close message, whichever loop
    // dispatched it (a step that pumps messages inside the run can).
    int16_t closeTaken;
};

// An Alt+letter entry of a form's accelerator block.
struct FormAccel {
    int16_t flags; // 33: Alt + character
    int16_t key;   // lower-case letter
    int16_t command;
};

// Pre-order walk over a template.
struct QplFormWalk {
    QplFormItem* items;
    int16_t depth;
    int16_t current;
    int16_t next;
};

// Opening and closing.
int16_t openForm(QplForm* form, const char* resourceName, int index, QplFormCallback callback, int16_t flags);
int16_t openFormTemplate(QplForm* form, QplFormItem* items, QplFormCallback callback, QplWindow* parentWindow);
QplForm* closeForm(QplForm* form);
int16_t destroyFormWindows(QplForm* form);

// Showing and running.
int16_t showForm(QplForm* form);
void hideForm(QplForm* form);
int16_t runForm(QplForm* form, int16_t focusItem);
void runFormLoop(QplForm* form);
int16_t pumpFormMessage(QplForm* form);

// Template geometry and walks.
void centerForm(QplFormItem* items);
int32_t formCaptionBand(const QplForm* form);
const char* findFormCaption(QplFormItem* items);
int16_t buildFormAccelTable(QplForm* form);
void getFormItemPos(QplFormItem* items, int index, int16_t* x, int16_t* y);
void getFormItemSize(QplFormItem* items, int16_t index, int16_t* w, int16_t* h);
int16_t parentFormItem(QplFormItem* items, int16_t index);
void formItemClientPos(QplForm* form, int16_t index, int16_t* x, int16_t* y);
void beginFormWalk(QplFormWalk* walk, QplFormItem* items);
int16_t nextFormItem(QplFormWalk* walk);
int16_t seekFormItem(QplFormWalk* walk, int16_t id);
int16_t nextSiblingItem(QplFormItem* items, int16_t index);

// The modal stack of top-level forms.
int16_t beginModal(win::Hwnd frame);
void endModal();
// Takes the frame off the stack wherever it stands (a modal window that is
// destroyed); from the top as endModal does.
void leaveModal(win::Hwnd frame);
void setWindowsEnabled(int16_t enabled);
// Frames on the modal stack, newest first.
int32_t modalDepth();

// Registers "QPLDialogClass" and the small controls; 1 or 0.
int16_t registerFormClass();
void freeModalStack();

// The window of an item (its id is the item index), 0 when it has none.
win::Hwnd formItemWindow(const QplForm* form, int16_t id);
// The form of a dialog client window, null for other windows.
QplForm* formOfClient(win::Hwnd client);
// The form window procedure (class "QPLDialogClass").
win::MsgResult formWindowProc(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2);
// Gives the control's window the subclass procedure that sends Tab and
// Backtab to the form (buttons, entry fields, list boxes and combo boxes).
void subclassFormControl(win::Hwnd control);
