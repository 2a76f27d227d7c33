// List controls bound to form items.
#include "framework/windows/listcontrol.h"

#include <cstring>

#include "platform/win/controls.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

namespace {

// Each wrapper takes the window handle out of its block and sends one list box message through it,
// so the entries, the selection and the scroll position live in the list box and not in the block.
// An attach call has to fill in the handle first. While it is 0, nothing is sent, and the wrappers
// that pass the list box's answer on give 0, or -1 for the selection.
win::MsgResult send(win::Hwnd h, uint32_t message, win::MsgParam mp1, win::MsgParam mp2) {
    return h ? win::sendMessage(h, message, mp1, mp2) : 0;
}

// Inserts and reports whether the entry landed where it was asked to.
int16_t insertAt(win::Hwnd h, int32_t position, const char* text) {
    auto at = send(h, win::lm::insertItem, position, reinterpret_cast<win::MsgParam>(text ? text : ""));
    // The handle is tested again because send answers 0 without a window, which would pass for a
    // successful insert at position 0. An entry asked for at 3 that lands at 2 gives 0, though it
    // is in the list.
    return h && at == position ? 1 : 0;
}

// Does not go through send: its 0 for a missing window would read as the first entry being
// selected.
int32_t firstSelection(win::Hwnd h) {
    return h ? static_cast<int32_t>(win::sendMessage(h, win::lm::querySelection, win::lit::first, 0)) : -1;
}

} // namespace

void clearControlBlock(ControlBlock* block) { std::memset(block, 0, sizeof *block); }

int16_t attachListControl(ControlBlock* block, QplForm* form, int16_t item) {
    win::Hwnd h = item > 0 ? formItemWindow(form, item) : 0;
    // On failure neither the form nor the block has been touched, so an earlier binding of the
    // block stays.
    if (!h) return 0;
    // The form item keeps this pointer, so the block must live as long as the item's data is used.
    form->items[item].data = block;
    block->window = h;
    return 1;
}

intptr_t clearListControl(ControlBlock* block) { return send(block->window, win::lm::deleteAll, 0, 0); }

void enableListUpdate(ControlBlock* block, int16_t on) {
    // Drawing is deferred to the next paint anyway; switching on repaints once.
    if (on && block->window) win::invalidateRect(block->window, nullptr, true);
}

int16_t insertListControlItem(ControlBlock* block, int32_t position, const char* text) {
    return insertAt(block->window, position, text);
}

intptr_t deleteListControlItem(ControlBlock* block, int32_t index) {
    return send(block->window, win::lm::deleteItem, index, 0);
}

int32_t getListControlSelection(ControlBlock* block) { return firstSelection(block->window); }

int16_t selectListControlItem(ControlBlock* block, int16_t index, int16_t select) {
    send(block->window, win::lm::selectItem, index, select);
    return 1;
}

int32_t countListControlItems(ControlBlock* block) {
    return static_cast<int32_t>(send(block->window, win::lm::queryItemCount, 0, 0));
}

intptr_t setListControlTop(ControlBlock* block, int32_t index) {
    return send(block->window, win::lm::setTopIndex, index, 0);
}

int32_t getListControlTop(ControlBlock* block) {
    return static_cast<int32_t>(send(block->window, win::lm::queryTopIndex, 0, 0));
}

int16_t attachListBox(ListBoxBlock* block, QplForm* form, int16_t item) {
    // Unlike attachListControl, a failed attach overwrites the handle with 0, which unbinds the
    // block, and the item's data pointer is left alone.
    block->window = item > 0 ? formItemWindow(form, item) : 0;
    return block->window ? 1 : 0;
}

void clearListBox(ListBoxBlock* block) { send(block->window, win::lm::deleteAll, 0, 0); }

int16_t selectListBoxItem(ListBoxBlock* block, int16_t index, int16_t select) {
    send(block->window, win::lm::selectItem, index, select);
    return 1;
}

void enableListBoxUpdate(ListBoxBlock*, int16_t) {}

int16_t insertListBoxItem(ListBoxBlock* block, int index, const char* text) {
    return insertAt(block->window, index, text);
}

void deleteListBoxItem(ListBoxBlock* block, int index) { send(block->window, win::lm::deleteItem, index, 0); }

int32_t getListBoxSelection(ListBoxBlock* block) { return firstSelection(block->window); }
