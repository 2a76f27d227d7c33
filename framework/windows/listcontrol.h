// List boxes of forms reached through small records bound to the form item:
// ControlBlock (attachListControl and its kin) and ListBoxBlock
// (attachListBox and its kin). Both are thin wrappers of the list box
// messages. GUI thread.
#pragma once
#include <cstdint>

#include "framework/windows/form.h"

// In the caller's storage; zeroed with clearControlBlock before it is bound.
// The first field is free for the block's owner (call-backs reach their state
// through it); the last is the list box window.
struct ControlBlock {
    void* owner;
    int32_t reserved[5];
    win::Hwnd window;
};
// A list box bound by attachListBox; only the window field is used.
struct ListBoxBlock {
    int32_t reserved[6];
    win::Hwnd window;
};

void clearControlBlock(ControlBlock* block);

// The item's data pointer becomes the block, the block's window the item's
// window. 1, or 0 when the form has no window of that id.
int16_t attachListControl(ControlBlock* block, QplForm* form, int16_t item);
intptr_t clearListControl(ControlBlock* block);
// Repainting off (0) or on around bulk insertions.
void enableListUpdate(ControlBlock* block, int16_t on);
// 1 when the entry landed at the position asked for; a null text inserts "".
int16_t insertListControlItem(ControlBlock* block, int32_t position, const char* text);
intptr_t deleteListControlItem(ControlBlock* block, int32_t index);
// First selected entry, -1 when none.
int32_t getListControlSelection(ControlBlock* block);
int16_t selectListControlItem(ControlBlock* block, int16_t index, int16_t select);
int32_t countListControlItems(ControlBlock* block);
intptr_t setListControlTop(ControlBlock* block, int32_t index);
int32_t getListControlTop(ControlBlock* block);

int16_t attachListBox(ListBoxBlock* block, QplForm* form, int16_t item);
void clearListBox(ListBoxBlock* block);
int16_t selectListBoxItem(ListBoxBlock* block, int16_t index, int16_t select);
// Kept for callers that bracket refills; does nothing.
void enableListBoxUpdate(ListBoxBlock* block, int16_t on);
int16_t insertListBoxItem(ListBoxBlock* block, int index, const char* text);
void deleteListBoxItem(ListBoxBlock* block, int index);
int32_t getListBoxSelection(ListBoxBlock* block);
